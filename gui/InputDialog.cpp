#include "gui/InputDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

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

bool announceFocus = false;
bool atEdge = false;

namespace {

constexpr int kEdgeClick = 2;
constexpr int kModalCancel = 2;

std::string CharacterAt(const std::string& text, int position) {
    return position >= 0 && position < static_cast<int>(text.size()) ? text.substr(position, 1) : std::string();
}

}  // namespace

InputDialog::InputDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("InputDialog");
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
    savedPrefix.clear();

    setAccessibleName(windowTitle());
    inputedit->setAccessibleName(windowTitle());
    Enterbitbtn->setAccessibleName(Enterbitbtn->text().remove('&'));
    exitprogrambtn->setAccessibleName(exitprogrambtn->text().remove('&'));
}

// ---- focus ----

void InputDialog::inputeditEnter() {
    currentPrefix.clear();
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
    FormClose();
    enteredControl_ = nullptr;
    QDialog::done(result);
}

// ---- keys ----

void InputDialog::inputeditKeyDown(int key, Qt::KeyboardModifiers shift) {
    StopSpeech();
    const bool alt = shift.testFlag(Qt::AltModifier);
    const std::string text = editText();
    const int caret = caretPosition();
    if (key == vk::Back) {
        Click(kEdgeClick);
        if (caret > 0)
            SpeakKey(CharacterAt(text, caret - 1));  // the character about to be deleted
        else
            Beep();
    } else if (key == vk::Delete) {
        Click(kEdgeClick);
        if (caret < static_cast<int>(text.size()))
            SpeakKey(CharacterAt(text, caret));
        else
            Beep();
    } else if (key == vk::Up && alt) {
        SpeakWait(text.empty() ? Text(kTextEmptyLine) : text);
    } else if (!brailleKeys) {
        SpeakKey(KeyToChar(key));
    }
    if ((key == vk::Up || key == vk::Down) && !alt) ShowVirtualScreen();
    if (key == vk::F4 && alt) {
        SaveRam();
        endProgram();
    }
}

bool InputDialog::inputeditKeyPress(char character) {
    if (!brailleKeys) return true;
    // The preview: the cell of the dot keys held so far, spoken from the committed prefix.
    chordDots.clear();
    const bool keep = static_cast<unsigned char>(character) < 32;  // Backspace and the like still edit
    chordDots = ReadChord();
    currentPrefix = savedPrefix;
    const std::string cell = ChordToText(chordDots);
    if (!cell.empty()) SpeakKey(cell.substr(0, 1));
    return keep;
}

void InputDialog::inputeditKeyUp(int key, Qt::KeyboardModifiers shift) {
    if (brailleKeys) {
        // The commit: the first release of a chord inserts its cell.
        currentPrefix = savedPrefix;
        const std::string cell = ChordToText(chordDots);
        savedPrefix = currentPrefix;
        chordDots.clear();
        if (!cell.empty()) insertAtCaret(cell);
    }
    const std::string text = editText();
    const int caret = caretPosition();
    const int length = static_cast<int>(text.size());
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    switch (key) {
        case vk::Left:
            if (text.empty())
                atEdge = true;
            else if (ctrl)
                readWord(text, caret);
            else
                SpeakKey(CharacterAt(text, caret));
            if (caret > 0)
                atEdge = false;
            else if (!atEdge)
                atEdge = true;
            else
                Beep();
            break;
        case vk::Right:
            if (caret < length) {
                if (ctrl) {
                    readWord(text, caret);
                } else {
                    atEdge = false;
                    SpeakKey(CharacterAt(text, caret));
                }
            } else {
                Click(kEdgeClick);
                if (atEdge)
                    Beep();
                else
                    atEdge = true;
            }
            break;
        case vk::Home: SpeakKey(CharacterAt(text, caret)); break;
        case vk::End:
            Click(kEdgeClick);
            Beep();
            break;
        default: break;
    }
}

void InputDialog::readWord(const std::string& text, int caret) {
    const std::string word = WordAt(text, static_cast<std::size_t>(caret));
    if (!word.empty()) SpeakWait(word);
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
    if (!ownControl) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        controlEntered(static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    TrackKeyEvent(keyEvent);  // on the buttons too, so that no key stays down in the table
    if (watched != inputedit) return false;
    const int key = VirtualKeyFromQt(keyEvent);
    if (event->type() == QEvent::KeyRelease) {
        // The edit box has already moved the caret for this key.
        if (IsRealKeyRelease(keyEvent)) RunGuarded([&] { inputeditKeyUp(key, keyEvent->modifiers()); });
        return false;
    }
    // Enter presses the default button and Tab moves the focus: dialog keys that the edit
    // box's handlers never see.
    if (key == vk::Return || key == vk::Tab) return false;
    bool keep = true;
    RunGuarded([&] { inputeditKeyDown(key, keyEvent->modifiers()); });
    if (IsMenuKey(keyEvent)) return true;  // Alt+letter types nothing
    const std::string character = KeyEventText(keyEvent);
    if (!character.empty()) RunGuarded([&] { keep = inputeditKeyPress(character[0]); });
    return !keep;  // a cancelled character never reaches the edit box
}

void InputDialog::keyPressEvent(QKeyEvent* event) {
    // There is no Cancel button: Escape closes nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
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
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
