/*
 * Keeps the braille display showing the line of the control the user works with. An
 * application-wide event filter and the text and caret signals of the print area, the input edit
 * and the virtual screen all call scheduleRefresh, which queues one zero-delay refresh per burst;
 * refresh takes currentLine's text and caret to `runtimeHost.braille`. currentLine tries, in
 * order, a popup menu, a modal message box, the input edit, other plain text edits, lists, combo
 * boxes, buttons, accessible names outside the main window, and finally the screen line printed
 * last. command turns the display's keys into posted key events, dot typing or caret routing, then
 * schedules a refresh.
 */
#include "gui/BrailleFollower.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include "gui/InputDialog.h"
#include "gui/MainWindow.h"
#include "gui/VirtualScreenWindow.h"
#include "gui/Windows.h"
#include "input/Chords.h"
#include "platform/QtText.h"
#include "runtime/KvError.h"
#include "runtime/Screen.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr int kDotCount = 6;  // the chord table knows dots 1 to 6

std::string WithoutAccessKey(const QString& caption) { return FromQt(QString(caption).remove('&')); }

// The character at `column`, for speaking a caret move; empty past the end.
std::string CharacterAt(const std::string& text, int column) {
    // For "abc", column 3 or -1 gives an empty string.
    return column >= 0 && column < static_cast<int>(text.size()) ? text.substr(static_cast<std::size_t>(column), 1)
                                                                 : std::string();
}

}  // namespace

int LastPrintedLine(int cursorLine, int cursorColumn) {
    return cursorColumn == 0 && cursorLine > 0 ? cursorLine - 1 : cursorLine;
}

BrailleFollower::BrailleFollower() {
    // Sees events for every widget of the application; removed again in the destructor.
    qApp->installEventFilter(this);
    // Printing changes the screen without any event of the user's.
    if (windows.main)
        connect(windows.main->printmemo, &QPlainTextEdit::textChanged, this, [this] { scheduleRefresh(); });
    if (windows.input) {
        connect(windows.input->inputedit, &QLineEdit::textChanged, this, [this] { scheduleRefresh(); });
        connect(windows.input->inputedit, &QLineEdit::cursorPositionChanged, this, [this] { scheduleRefresh(); });
    }
    if (windows.virtualScreen)
        connect(windows.virtualScreen->virtualscrmemo, &QPlainTextEdit::cursorPositionChanged, this,
                [this] { scheduleRefresh(); });
}

BrailleFollower::~BrailleFollower() { qApp->removeEventFilter(this); }

bool BrailleFollower::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::KeyRelease:
        // Events that can change the focus or what is shown; none is consumed.
        case QEvent::MouseButtonRelease: scheduleRefresh(); break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

void BrailleFollower::scheduleRefresh() {
    // Once the event has been handled, and once for a burst of them.
    if (refreshPending_ || !runtimeHost.braille) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refreshing, so a change made during the refresh can schedule another.
        refreshPending_ = false;
        refresh();
    });
}

void BrailleFollower::refresh() {
    if (!runtimeHost.braille) return;
    const Line line = currentLine();
    runtimeHost.braille->showLine(line.text, line.caret);
}

BrailleFollower::Line BrailleFollower::currentLine() const {
    // An open popup menu wins: its highlighted item, or its title when none is highlighted.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (menu->activeAction()) return {WithoutAccessKey(menu->activeAction()->text()), -1};
        return {WithoutAccessKey(menu->title()), -1};
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return {FromQt(box->text()), -1};

    QWidget* focus = QApplication::focusWidget();
    if (windows.input && focus == windows.input->inputedit)
        return {windows.input->editText(), windows.input->caretPosition()};
    // The print area is excluded so the main window falls through to the screen line; the caret is
    // the column within the cursor's block.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(focus); memo && (!windows.main || memo != windows.main->printmemo)) {
        const QTextCursor cursor = memo->textCursor();
        return {FromQt(cursor.block().text()), cursor.positionInBlock()};
    }
    if (auto* list = qobject_cast<QAbstractItemView*>(focus))
        return {FromQt(list->currentIndex().data(Qt::DisplayRole).toString()), -1};
    if (auto* combo = qobject_cast<QComboBox*>(focus)) return {FromQt(combo->currentText()), -1};
    if (auto* button = qobject_cast<QAbstractButton*>(focus)) return {WithoutAccessKey(button->text()), -1};
    // Widgets of the main window are skipped here so they reach the screen line below.
    if (focus && !focus->accessibleName().isEmpty() && (!windows.main || focus->window() != windows.main))
        return {FromQt(focus->accessibleName()), -1};

    // The main window: the line the program printed last.
    if (!runtimeHost.screen || runtimeHost.screen->lineCount() == 0) return {};
    // Clamped so a cursor below the last line still names an existing line.
    const int line = std::min(LastPrintedLine(screenCursor->GetLine(), screenCursor->GetColumn()),
                              runtimeHost.screen->lineCount() - 1);
    return {runtimeHost.screen->line(line), -1};
}

void BrailleFollower::command(const BrailleCommand& command) {
    QWidget* focus = QApplication::focusWidget();
    switch (command.kind) {
        case BrailleCommand::LineUp: sendKey(Qt::Key_Up); break;
        case BrailleCommand::LineDown: sendKey(Qt::Key_Down); break;
        case BrailleCommand::Enter: sendKey(Qt::Key_Return); break;
        case BrailleCommand::Backspace: sendKey(Qt::Key_Backspace); break;
        case BrailleCommand::Dots:
            // The braille keyboard types only into the input edit; elsewhere dots are ignored.
            if (windows.input && focus == windows.input->inputedit) RunGuarded([&] { typeDots(command.value); });
            break;
        case BrailleCommand::Route:
            if (windows.input && focus == windows.input->inputedit) {
                // The caret moves to the cell, and the character it reaches is spoken as
                // for Left and Right.
                const std::string text = windows.input->editText();
                // Routing past the end puts the caret after the last character.
                const int column = std::min(command.value, static_cast<int>(text.size()));
                windows.input->inputedit->deselect();
                windows.input->inputedit->setCursorPosition(column);
                RunGuarded([&] {
                    StopSpeech();
                    const std::string character = CharacterAt(text, column);
                    if (!character.empty()) SpeakKey(character);
                });
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focus);
                       memo && memo->isReadOnly() && (!windows.main || memo != windows.main->printmemo)) {
                QTextCursor cursor = memo->textCursor();
                const QTextBlock block = cursor.block();
                // A block's length counts its trailing separator, so length - 1 is the position
                // after its last character.
                const int column = std::min(command.value, block.length() - 1);
                cursor.setPosition(block.position() + column);
                memo->setTextCursor(cursor);
                RunGuarded([&] {
                    StopSpeech();
                    const std::string character = CharacterAt(FromQt(block.text()), column);
                    if (!character.empty()) SpeakKey(character);
                });
            }
            break;
    }
    scheduleRefresh();
}

void BrailleFollower::typeDots(int dots) {
    // The same table, prefix state and echo as a chord of the six dot keys.
    StopSpeech();
    std::string chord;
    // Bit n-1 is dot n: dots 0b000101 give the chord "13".
    for (int dot = 1; dot <= kDotCount; ++dot)
        if (dots & (1 << (dot - 1))) chord += static_cast<char>('0' + dot);
    // No dots at all types a space.
    std::string cell = " ";
    if (!chord.empty()) {
        // The prefix left by the previous chord is restored first and the new one kept afterwards,
        // so prefixes carry across cells.
        currentPrefix = savedPrefix;
        cell = ChordToText(chord);
        savedPrefix = currentPrefix;
    }
    // An empty cell types nothing, e.g. a chord that only sets a prefix.
    if (cell.empty()) return;
    SpeakKey(cell.substr(0, 1));
    QLineEdit* edit = windows.input->inputedit;
    // Any selection is kept: the cell goes in at its start, not in its place.
    const int position = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    edit->deselect();
    edit->setCursorPosition(position);
    edit->insert(ToQt(cell));
}

void BrailleFollower::sendKey(int qtKey) {
    // As a key of the keyboard: through the control's own key handlers, after this one.
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // Posted rather than sent, so the key is handled after this command returns, by the control's
    // own handlers and then this filter, whose KeyRelease schedules a refresh.
    QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
    QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, qtKey, Qt::NoModifier));
}
