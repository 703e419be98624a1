#pragma once
// The program editor: a window of its own over one BASIC program's text, line by line, that
// speaks for itself. Every key is echoed as in the input dialog; Up and Down speak the line,
// Left, Right, Home, End and Ctrl+Left/Right a character or a word as the virtual screen
// does, F2 the position; a changed line is checked when the caret leaves it. Save writes the
// user's own copy as UTF-8. The run and debug keys (F5, F8, F7, Shift+F7, Ctrl+T) are handed
// to whoever drives runs from the editor (the hooks below); F9 marks breakpoint lines here.

#include <QMainWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

class QAction;
class QMenu;
class QLabel;
class QPlainTextEdit;

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);

    QPlainTextEdit* editor = nullptr;  // the program text, no line wrapping

    // Opens the program file at `path` (UTF-8 or Windows-1250), named `name` (Windows-1250),
    // shows the window and speaks its name; false, with the reason spoken and shown, when it
    // cannot be read.
    bool openProgram(const std::string& path, const std::string& name);
    // An empty program without a file yet; Save asks for its name.
    void newProgram();

    // The text as it stands (Windows-1250, lines joined by "\n"), saved or not.
    std::string programText() const;
    const std::string& path() const { return path_; }  // empty for a new program
    const std::string& name() const { return name_; }
    bool modified() const;

    // Closing or running with unsaved changes: asks, spoken, whether to save (Yes saves, No
    // keeps the file as it is). False when the user cancelled, or the save failed.
    bool askToSaveChanges();

    // Brings the window up with the caret at the start of the line numbered `line`; speaks
    // nothing. False when no line has that number (the caret stays).
    bool showBasicLine(int64_t line);
    // The line as written, number first; empty when there is none.
    std::string basicLineText(int64_t line) const;
    // The number of the caret's line; -1 when it has none.
    int64_t currentBasicLine() const;
    // The lines F9 has marked, by their numbers.
    const std::set<int64_t>& breakpoints() const { return breakpoints_; }

    // Shows the window with the focus in the text and speaks the program's name.
    void bringUp();
    // The message line under the text (Windows-1250): what the line check, a save or the
    // debugger said last; speaks nothing.
    void showMessage(const std::string& text);
    std::string message() const;

    // The editor's commands, as its menu and keys run them.
    bool save();              // Ctrl+S; a new program asks for its name
    bool saveAs();            // Ctrl+Shift+S
    void speakPosition();     // F2
    void goToLine();          // Ctrl+G
    void numberLines();       // Ctrl+R
    void toggleBreakpoint();  // F9

    QMenu* fileMenu = nullptr;
    QAction* saveItem = nullptr;
    QAction* saveAsItem = nullptr;
    QAction* closeItem = nullptr;
    QMenu* linesMenu = nullptr;
    QAction* goToLineItem = nullptr;
    QAction* numberLinesItem = nullptr;
    QAction* breakpointItem = nullptr;
    QAction* positionItem = nullptr;

    // What the run and debug keys do; each may be left empty.
    std::function<void()> onRun;             // F5
    std::function<void()> onStep;            // F8
    std::function<void()> onStop;            // Ctrl+T
    std::function<void()> onSpeakVariables;  // F7
    std::function<void()> onAskVariable;     // Shift+F7

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void showCaption();
    void setProgramText(const std::string& cp1250);
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);
    void keyUp(int key, Qt::KeyboardModifiers modifiers);
    void caretMoved();
    void markCaretLine(const QTextBlock& block);
    void checkLeftLine();
    void speakCaretLine();
    bool writeProgram(const std::string& path, const std::string& name);
    std::string lineText(int line) const;
    int caretLine() const;

    std::string path_, name_;
    std::set<int64_t> breakpoints_;
    QLabel* messageLine_ = nullptr;
    // The caret's line since it came there, held by a cursor so that edits elsewhere keep it;
    // whether it has changed since; a line left changed and not yet checked.
    int pressedKey_ = 0;  // the last key down but Ctrl, and whether Ctrl was held with it
    bool pressedWithCtrl_ = false;
    QTextCursor caretLineStart_;  // the start of the caret's line, to know the line it leaves
    bool caretLineChanged_ = false;
    std::optional<std::string> lineToCheck_;
    bool keyDown_ = false;  // between a key's press and its release in the text
    bool atEdge_ = false;   // the caret has been reported at an end of the text
};
