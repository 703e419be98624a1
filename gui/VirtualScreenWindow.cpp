/*
 * Shows a read-only copy of the screen text in a modal memo and speaks caret movement through it.
 * setScreenText keeps the copy twice: as text_, and split at CR LF into lines_. The memo holds the
 * same lines joined by single LF, and caretPosition, lineFromChar and lineText convert between the
 * two ways of counting. Key presses and releases on the memo reach the handlers through
 * eventFilter, and the handlers speak only while voiceSelected. ShowVirtualScreen reloads the text
 * on every opening, so the window shows the screen as it is at that moment.
 */
#include "gui/VirtualScreenWindow.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "gui/CaretSpeech.h"
#include "gui/Windows.h"
#include "platform/QtKeys.h"
#include "platform/QtModal.h"
#include "platform/QtText.h"
#include "runtime/Host.h"
#include "runtime/Input.h"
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

bool reviewAtEdge = false;

namespace {

// When the memory value at this address is 1, ShowVirtualScreen returns without opening the
// window.
constexpr double kReviewDisabledAddress = 50730;

// The two notes of the opening and closing signal.
void ReviewSignal() { PlaySound({300, 450}, 100, 5); }

}  // namespace

VirtualScreenWindow::VirtualScreenWindow(QWidget* parent) : QDialog(parent) {
    resize(511, 381);
    move(242, 119);

    virtualscrmemo = new QPlainTextEdit(this);
    virtualscrmemo->setObjectName("virtualscrmemo");
    virtualscrmemo->setGeometry(0, 0, 500, 304);
    virtualscrmemo->setReadOnly(true);
    // Keyboard navigation stays on in read-only mode, so the caret moves as in an editor.
    virtualscrmemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // One screen line is one memo line, so line and column always match the screen.
    virtualscrmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    virtualscrmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    virtualscrmemo->setTabChangesFocus(true);
    virtualscrmemo->installEventFilter(this);

    closebitbtn = new QPushButton(this);
    closebitbtn->setObjectName("closebitbtn");
    closebitbtn->setGeometry(208, 320, 75, 25);
    closebitbtn->setDefault(true);
    closebitbtn->setAutoDefault(false);
    closebitbtn->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    connect(closebitbtn, &QPushButton::clicked, this, &VirtualScreenWindow::reject);

    FormCreate();
}

void VirtualScreenWindow::FormCreate() {
    const QString screen = ToQt(Text(kTextScreen));
    setWindowTitle(screen);
    closebitbtn->setText(ToQt(Text(kTextClose)));
    virtualscrmemo->setAccessibleName(screen);
    closebitbtn->setAccessibleName(closebitbtn->text().remove('&'));
}

void VirtualScreenWindow::reject() { done(kModalCancel); }

// Splits at each CR LF, so text ending in a break leaves an empty last line: "AB\r\nC\r\n" gives
// "AB", "C" and "", and empty text gives one empty line.
void VirtualScreenWindow::setScreenText(const std::string& text) {
    text_ = text;
    lines_.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text_.find("\r\n", start);
        if (end == std::string::npos) {
            lines_.push_back(text_.substr(start));
            break;
        }
        lines_.push_back(text_.substr(start, end - start));
        start = end + 2;
    }
    QStringList qtLines;
    for (const std::string& line : lines_) qtLines << ToQt(line);
    virtualscrmemo->setPlainText(qtLines.join('\n'));
    virtualscrmemo->moveCursor(QTextCursor::Start);
}

// Example: in "AB\r\nC" the caret before C is memo position 3 in block 1, giving 3 + 1 = 4, the
// index of C in the screen text.
int VirtualScreenWindow::caretPosition() const {
    const int position = virtualscrmemo->textCursor().selectionStart();
    // Every line break before the caret counts two characters here and one in the memo.
    return position + virtualscrmemo->document()->findBlock(position).blockNumber();
}

int VirtualScreenWindow::lineFromChar(int position) const {
    int lineStart = 0;
    for (int line = 0; line < static_cast<int>(lines_.size()); ++line) {
        const int next = lineStart + static_cast<int>(lines_[line].size()) + 2;
        if (position < next) return line;
        lineStart = next;
    }
    return lines_.empty() ? 0 : static_cast<int>(lines_.size()) - 1;
}

int VirtualScreenWindow::memoLineCount() const {
    int count = static_cast<int>(lines_.size());
    if (count > 0 && lines_.back().empty()) --count;
    return count;
}

std::string VirtualScreenWindow::lineText(int line) const {
    if (line < 0 || line >= static_cast<int>(lines_.size())) return {};
    return lines_[line];
}

void VirtualScreenWindow::virtualscrmemoKeyDown(int key, Qt::KeyboardModifiers) {
    if (voiceSelected) {
        StopSpeech();
        if (key == vk::F2) {
            const int position = caretPosition();
            const int line = lineFromChar(position);
            int column;
            if (line == 0) {
                column = position + 1;
            } else {
                int before = 0;
                for (int i = 0; i < line; ++i) before += static_cast<int>(lineText(i).size()) + 2;
                column = position - before + 1;
            }
            SpeakWait(Text(kTextLine) + " " + std::to_string(line + 1) + ", " + Text(kTextColumn) + " " +
                      std::to_string(column));
        }
    }
    if (key == vk::Escape) done(kModalCancel);
}

// Runs on the release, after the caret has moved. Up and Down speak the whole line reached,
// telling EdgeTest whether that line is neither the first nor beyond the counted lines. Other keys
// go to SpeakCaretMove, along with whether the caret lies strictly inside the text.
void VirtualScreenWindow::virtualscrmemoKeyUp(int key, Qt::KeyboardModifiers shift) {
    if (!voiceSelected) return;
    const int position = caretPosition();
    const int line = lineFromChar(position);

    if (key == vk::Up || key == vk::Down) {
        EdgeTest(line > 0 && line < memoLineCount(), reviewAtEdge);
        SpeakLine(lineText(line));
        return;
    }
    SpeakCaretMove(key, shift.testFlag(Qt::ControlModifier), position > 0 && position != static_cast<int>(text_.size()),
                   text_, position, reviewAtEdge);
}

bool VirtualScreenWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != virtualscrmemo) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        TrackKeyEvent(keyEvent);
        const int key = VirtualKeyFromQt(keyEvent);
        // The filter runs before the memo handles the key, so key-down speech comes before the
        // caret moves and key-up speech after it.
        RunGuarded([&] { virtualscrmemoKeyDown(key, keyEvent->modifiers()); });
        // Escape has closed the window; Enter belongs to the memo, which ignores it.
        if (key == vk::Escape || key == vk::Return) return true;
        // Ctrl+Up and Ctrl+Down move the caret a line like the plain keys (an edit control
        // does so); the memo would only scroll its view.
        if ((key == vk::Up || key == vk::Down) && keyEvent->modifiers().testFlag(Qt::ControlModifier)) {
            const bool shift = keyEvent->modifiers().testFlag(Qt::ShiftModifier);
            virtualscrmemo->moveCursor(key == vk::Up ? QTextCursor::Up : QTextCursor::Down,
                                       shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        TrackKeyEvent(keyEvent);
        // A held key repeats its press only: its one release comes when it is let go.
        if (IsRealKeyRelease(keyEvent))
            RunGuarded([&] { virtualscrmemoKeyUp(VirtualKeyFromQt(keyEvent), keyEvent->modifiers()); });
    }
    return QDialog::eventFilter(watched, event);
}

// Clears pendingKey before opening. The opening signal and the word for the screen are spoken
// before the modal loop. When ExecModal returns kModalCancel, as reject and Escape give, the
// closing signal and end-of-screen message follow.
void ShowVirtualScreen() {
    if (Peek(kReviewDisabledAddress) == 1) return;
    pendingKey.clear();
    if (!windows.virtualScreen) return;
    windows.virtualScreen->virtualscrmemo->setFocus();
    windows.virtualScreen->setScreenText(runtimeHost.screen ? runtimeHost.screen->text() : std::string());
    ReviewSignal();
    Speak(Text(kTextScreen));
    if (ExecModal(*windows.virtualScreen) == VirtualScreenWindow::kModalCancel) {
        ReviewSignal();
        SpeakWait(Text(kTextEndOfScreen));
    }
}
