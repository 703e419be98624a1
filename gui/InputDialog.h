#pragma once
// The data-entry dialog through which the running program receives its INPUT answers.
// Every key in the edit box first silences speech; typed keys are echoed by name, caret
// movement is spoken, the ends of the text are marked by sounds, focus changes are
// announced, and with the braille keyboard on, dot-key chords are inserted as text.

#include <QDialog>
#include <string>

#include "runtime/Host.h"

class QLineEdit;
class QPushButton;

// When false, the next focus on the edit box is silent (the first one after opening).
extern bool announceFocus;
// Left or Right has already announced that the caret stands at an end of the text.
extern bool atEdge;

class InputDialog : public QDialog, public InputDialogPort {
    Q_OBJECT
public:
    explicit InputDialog(QWidget* parent = nullptr);

    // Published parts.
    QLineEdit* inputedit = nullptr;
    QPushButton* Enterbitbtn = nullptr;     // the default button, closes with OK
    QPushButton* exitprogrambtn = nullptr;  // saves the memory image and ends the process

    // Handlers. The key handlers take virtual-key codes; inputeditKeyPress takes the
    // Windows-1250 character and returns false when it cancels the character.
    void FormCreate();
    void inputeditEnter();
    void EnterbitbtnEnter();
    void exitprogrambtnEnter();
    void FormClose();
    void inputeditKeyDown(int key, Qt::KeyboardModifiers shift);
    bool inputeditKeyPress(char character);
    void inputeditKeyUp(int key, Qt::KeyboardModifiers shift);
    void exitprogrambtnClick();

    // What InputItem needs of the dialog. showModal gives 1 for OK, 2 for the close box.
    void setEditText(const std::string& text) override;
    std::string editText() const override;
    void activateEdit() override;
    int showModal() override;

    // The caret position: the number of characters before the selection's start.
    int caretPosition() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void controlEntered(QWidget* control);
    void insertAtCaret(const std::string& text);
    [[noreturn]] void endProgram();

    // The control whose Enter handler ran last since the dialog opened: focus coming back
    // to it (after the virtual screen, say) is no new entry.
    QWidget* enteredControl_ = nullptr;
};
