/*
 * Asks a one-line question in a small modal dialog whose edit box echoes keys as the input dialog
 * does. LineQuestion's event filter sends every key press and release of its edit through
 * RouteEchoKey with four handlers: key-down echo, character echo, key-up handling that inserts a
 * finished braille cell and reports the caret's move, and a test that leaves Return and Escape to
 * the dialog. AskLine builds the dialog, preselects the proposed answer, speaks the question, runs
 * it modally and returns the edit's text, or speaks a cancellation and returns nothing.
 */
#include "gui/AskLine.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/KeyEcho.h"
#include "platform/QtKeys.h"
#include "platform/QtModal.h"
#include "platform/QtText.h"
#include "runtime/KeyTable.h"
#include "runtime/KvError.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "speech/SpeechOutput.h"

namespace {

class LineQuestion : public QDialog {
public:
    LineQuestion(QWidget* parent, const std::string& question, const std::string& initial) : QDialog(parent) {
        setObjectName("LineQuestion");
        setWindowTitle(ToQt(question));
        setAccessibleName(ToQt(question));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(ToQt(question), this);
        edit = new QLineEdit(ToQt(initial), this);
        edit->setObjectName("answer");
        edit->setAccessibleName(ToQt(question));
        // The label's accelerator then moves the focus to the edit.
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
        // The dialog sees the edit's keys before the edit does.
        edit->installEventFilter(this);
        // Return accepts; Escape takes QDialog's own reject path.
        connect(edit, &QLineEdit::returnPressed, this, &QDialog::accept);
    }

    QLineEdit* edit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Anything but a key event of the edit goes on unchanged.
        if (watched != edit || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return QDialog::eventFilter(watched, event);
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        TrackKeyEvent(keyEvent);
        // The routed result becomes the filter's result, so it decides whether the edit still
        // receives the key.
        return RouteEchoKey(keyEvent, {[this](int key, Qt::KeyboardModifiers) {
                                           EchoKeyDown(key, text(), caret());
                                           return false;
                                       },
                                       [](char character) { return EchoKeyPress(character); },
                                       [this](int key, Qt::KeyboardModifiers modifiers) {
                                           const std::string cell = BrailleCellReleased();
                                           if (!cell.empty()) edit->insert(ToQt(cell));
                                           // atEdge_ is a member, so its state carries from one
                                           // key release to the next.
                                           EchoCaretKeyUp(key, modifiers.testFlag(Qt::ControlModifier), text(), caret(),
                                                          atEdge_);
                                       },
                                       // Enter answers and Escape cancels: the window's keys.
                                       [](int key) { return key == vk::Return || key == vk::Escape; }});
    }

private:
    std::string text() const { return FromQt(edit->text()); }
    // The caret is the length of the converted text left of the cursor, so it indexes text(): for
    // "ab|c" it is 2.
    int caret() const { return static_cast<int>(FromQt(edit->text().left(edit->cursorPosition())).size()); }

    bool atEdge_ = false;
};

}  // namespace

std::optional<std::string> AskLine(QWidget* parent, const std::string& question, const std::string& initial) {
    LineQuestion dialog(parent, question, initial);
    dialog.edit->setFocus();
    // A proposed answer is heard after the question and goes as soon as a character is typed.
    dialog.edit->selectAll();
    // Whatever was being spoken is cut off before the question starts.
    StopSpeech();
    // Question "Name" with answer "prog" is spoken as "Name, prog".
    Speak(initial.empty() ? question : question + ", " + initial);
    const bool answered = ExecModal(dialog) == QDialog::Accepted;
    // Escape and the close box both end without Accepted.
    if (!answered) {
        StopSpeech();
        Speak(Text(kTextCancelled));
        return std::nullopt;
    }
    return FromQt(dialog.edit->text());
}
