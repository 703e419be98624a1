#pragma once
// The virtual screen: a modal window over a read-only copy of the text screen, in which the
// caret keys speak what the caret reaches (a line for Up and Down, a character for Left,
// Right, Home and End, a word for Ctrl+Left and Ctrl+Right, the position for F2).
// Positions are counted as the screen text counts them: each line break is the two
// characters CR LF.

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

// True once the caret has been reported at an edge and has not left it since; kept from
// one opening to the next.
extern bool reviewAtEdge;

class VirtualScreenWindow : public QDialog {
    Q_OBJECT
public:
    // Every way of closing the window gives this result.
    static constexpr int kModalCancel = 2;

    explicit VirtualScreenWindow(QWidget* parent = nullptr);

    // Published parts.
    QPlainTextEdit* virtualscrmemo = nullptr;  // read-only, no line wrapping
    QPushButton* closebitbtn = nullptr;        // Cancel, default, not a tab stop

    // Handlers.
    void FormCreate();
    void virtualscrmemoKeyDown(int key, Qt::KeyboardModifiers shift);
    void virtualscrmemoKeyUp(int key, Qt::KeyboardModifiers shift);

    // Puts a copy of the screen text (Windows-1250, each line break CR LF) into the memo and
    // the caret at its start.
    void setScreenText(const std::string& text);
    const std::string& screenText() const { return text_; }
    // The caret position (the selection's start) as the screen text counts it.
    int caretPosition() const;
    // The memo line that holds the character at `position`, counting from 0.
    int lineFromChar(int position) const;
    // The number of memo lines, a last line left empty after the final line break not
    // counted.
    int memoLineCount() const;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string lineText(int line) const;

    std::string text_;                // the copy, Windows-1250, line breaks CR LF
    std::vector<std::string> lines_;  // the same, line by line
};

// Opens the virtual screen modally over a copy of the text screen; returns when it closes.
void ShowVirtualScreen();
