/*
 * Builds the data-entry dialog and sends every focus and key event of its three controls through
 * one event filter. FocusIn reaches controlEntered, which runs the matching Enter handler only
 * when the focused control changes. Key events in the edit box go through RouteEchoKey to
 * inputeditKeyDown, inputeditKeyPress and inputeditKeyUp, which speak the keys and the caret moves
 * and insert braille cells. done resets the focus state on every close, so each opening starts the
 * same way. Both the exit button and Alt+F4 in the edit box save the memory image before the
 * process ends.
 */
#include "gui/InputDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

#include "gui/KeyEcho.h"
#include "gui/VirtualScreenWindow.h"
#include "input/Chords.h"
#include "platform/QtKeys.h"
#include "platform/QtModal.h"
#include "platform/QtText.h"
#include "runtime/KeyTable.h"
#include "runtime/KvError.h"
#include "runtime/Memory.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "speech/VoiceSelection.h"

// FormClose clears it on every close, so the first edit-box focus of each opening is silent; any
// control's Enter handler sets it again.
bool announceFocus = false;
// Nothing resets it on close, so it carries from one opening to the next; EchoCaretKeyUp updates
// it through a reference.
bool atEdge = false;

namespace {

// showModal returns this for every result other than Accepted.
constexpr int kModalCancel = 2;

}  // namespace

InputDialog::InputDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("InputDialog");
    // FormCreate replaces this title and the exit button's caption with text from the text table.
    setWindowTitle(ToQt(Utf8ToCp1250("Vlož data")));
    move(248, 24);
    resize(379, 71);

    inputedit = new QLineEdit(this);
    inputedit->setObjectName("inputedit");
    inputedit->setGeometry(8, 16, 153, 21);

    Enterbitbtn = new QPushButton(this);
    Enterbitbtn->setObjectName("Enterbitbtn");
    Enterbitbtn->setGeometry(176, 16, 75, 25);
    Enterbitbtn->setDefault(true);

    exitprogrambtn = new QPushButton(ToQt(Utf8ToCp1250("Ukončit program")), this);
    exitprogrambtn->setObjectName("exitprogrambtn");
    exitprogrambtn->setGeometry(264, 16, 97, 25);

    setTabOrder(inputedit, Enterbitbtn);
    setTabOrder(Enterbitbtn, exitprogrambtn);
    // The dialog sees focus and key events of all three controls before the controls do.
    for (QWidget* control :
         {static_cast<QWidget*>(inputedit), static_cast<QWidget*>(Enterbitbtn), static_cast<QWidget*>(exitprogrambtn)})
        control->installEventFilter(this);

    connect(Enterbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitprogrambtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { exitprogrambtnClick(); }); });

    FormCreate();
}

void InputDialog::FormCreate() {
    setWindowTitle(ToQt(Text(kTextEnterData)));
    Enterbitbtn->setText(ToQt(Text(kTextOk)));
    exitprogrambtn->setText(ToQt(Text(kTextExitProgram)));
    // A caption wider than the button in this font widens the button and the window.
    const int exitWidth = std::max(exitprogrambtn->width(), exitprogrambtn->sizeHint().width());
    exitprogrambtn->resize(exitWidth, exitprogrambtn->height());
    resize(std::max(width(), exitprogrambtn->x() + exitWidth + 18), height());
    // Clears savedPrefix, the committed prefix from which every braille chord is converted.
    savedPrefix.clear();

    setAccessibleName(windowTitle());
    inputedit->setAccessibleName(windowTitle());
    // Strips the mnemonic ampersand so it is not part of the name a screen reader speaks.
    Enterbitbtn->setAccessibleName(Enterbitbtn->text().remove('&'));
    exitprogrambtn->setAccessibleName(exitprogrambtn->text().remove('&'));
}

// ---- focus ----

void InputDialog::inputeditEnter() {
    // Entering the edit box drops any chord prefix in progress.
    currentPrefix.clear();
    // The first entry after each opening only sets the flag; later entries, such as Shift+Tab back
    // from a button, read the text, or the empty-line text when it is empty.
    if (!announceFocus) {
        announceFocus = true;
        return;
    }
    StopSpeech();
    const std::string text = editText();
    SpeakWait(text.empty() ? Text(kTextEmptyLine) : text);
}

void InputDialog::EnterbitbtnEnter() {
    StopSpeech();
    announceFocus = true;
    SpeakWait(FromQt(Enterbitbtn->text()));
}

void InputDialog::exitprogrambtnEnter() {
    StopSpeech();
    announceFocus = true;
    SpeakWait(FromQt(exitprogrambtn->text()));
}

void InputDialog::FormClose() {
    announceFocus = false;
    currentPrefix.clear();
}

void InputDialog::controlEntered(QWidget* control) {
    // A FocusIn on the control that already has it runs no handler and speaks nothing.
    if (control == enteredControl_) return;
    enteredControl_ = control;
    if (control == inputedit)
        RunGuarded([this] { inputeditEnter(); });
    else if (control == Enterbitbtn)
        RunGuarded([this] { EnterbitbtnEnter(); });
    else if (control == exitprogrambtn)
        RunGuarded([this] { exitprogrambtnEnter(); });
}

void InputDialog::done(int result) {
    // Every way of closing, whether OK, the close box or a reject, passes through done. Clearing
    // enteredControl_ makes the first focus of the next opening run its Enter handler.
    FormClose();
    enteredControl_ = nullptr;
    QDialog::done(result);
}

// ---- keys ----

void InputDialog::inputeditKeyDown(int key, Qt::KeyboardModifiers shift) {
    const bool alt = shift.testFlag(Qt::AltModifier);
    const std::string text = editText();
    // Alt+Up rereads the whole line instead of echoing the key.
    if (key == vk::Up && alt) {
        StopSpeech();
        SpeakWait(text.empty() ? Text(kTextEmptyLine) : text);
    } else {
        EchoKeyDown(key, text, caretPosition());
    }
    // Plain Up or Down, which a one-line edit box has no use for, opens the virtual screen once
    // the key has been echoed.
    if ((key == vk::Up || key == vk::Down) && !alt) ShowVirtualScreen();
    if (key == vk::F4 && alt) {
        // closeEvent also sends Alt+F4 here. The memory image is saved first, because endProgram
        // does not return.
        SaveRam();
        endProgram();
    }
}

bool InputDialog::inputeditKeyPress(char character) { return EchoKeyPress(character); }

void InputDialog::inputeditKeyUp(int key, Qt::KeyboardModifiers shift) {
    const std::string cell = BrailleCellReleased();
    // The released chord's cell is inserted before the caret echo, so the echo reads text that
    // already contains it.
    if (!cell.empty()) insertAtCaret(cell);
    EchoCaretKeyUp(key, shift.testFlag(Qt::ControlModifier), editText(), caretPosition(), atEdge);
}

void InputDialog::insertAtCaret(const std::string& text) {
    // At the selection's start, without replacing the selection; the caret ends after it.
    const int position = inputedit->hasSelectedText() ? inputedit->selectionStart() : inputedit->cursorPosition();
    inputedit->deselect();
    inputedit->setCursorPosition(position);
    inputedit->insert(ToQt(text));
}

void InputDialog::exitprogrambtnClick() {
    SaveRam();
    endProgram();
}

void InputDialog::endProgram() { EndProcess(); }

// ---- the edit box ----

void InputDialog::setEditText(const std::string& text) { inputedit->setText(ToQt(text)); }

std::string InputDialog::editText() const { return FromQt(inputedit->text()); }

int InputDialog::caretPosition() const {
    const int position = inputedit->hasSelectedText() ? inputedit->selectionStart() : inputedit->cursorPosition();
    // Counted in Windows-1250 characters, one per character whatever its UTF-16 length.
    return static_cast<int>(FromQt(inputedit->text().left(position)).size());
}

void InputDialog::activateEdit() { inputedit->setFocus(); }

int InputDialog::showModal() { return ExecModal(*this) == QDialog::Accepted ? 1 : kModalCancel; }

// ---- events ----

bool InputDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool ownControl = watched == inputedit || watched == Enterbitbtn || watched == exitprogrambtn;
    // Events of any other watched object go to the base class unchanged.
    if (!ownControl) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        controlEntered(static_cast<QWidget*>(watched));
        // Returning false lets the control take the focus as usual.
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    TrackKeyEvent(keyEvent);  // on the buttons too, so that no key stays down in the table
    // Keys on the buttons are tracked and then pass through, so Space still presses them.
    if (watched != inputedit) return false;
    return RouteEchoKey(keyEvent, {[this](int key, Qt::KeyboardModifiers modifiers) {
                                       inputeditKeyDown(key, modifiers);
                                       return false;
                                   },
                                   [this](char character) { return inputeditKeyPress(character); },
                                   [this](int key, Qt::KeyboardModifiers modifiers) { inputeditKeyUp(key, modifiers); },
                                   // Enter presses the default button and Tab moves the focus: dialog keys
                                   // that the edit box's handlers never see.
                                   [](int key) { return key == vk::Return || key == vk::Tab; }});
}

void InputDialog::keyPressEvent(QKeyEvent* event) {
    // There is no Cancel button: Escape closes nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event without calling the base class keeps QDialog from rejecting on
        // Escape. Escape with a modifier still reaches the base class.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InputDialog::closeEvent(QCloseEvent* event) {
    // The window manager takes Alt+F4 before the edit box sees F4 and asks to close the
    // window instead; in the edit box that key ends the program, as it does there.
    if (event->spontaneous() && IsKeyDown(vk::Menu) && inputedit->hasFocus()) {
        RunGuarded([this] { inputeditKeyDown(vk::F4, Qt::AltModifier); });
        // Ignored so that the close does not go through as a rejection.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
