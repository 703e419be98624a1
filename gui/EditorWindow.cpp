/*
 * The program editor: a QPlainTextEdit whose key presses and releases go through eventFilter.
 * Presses reach keyDown, which runs commands or echoes the key. Releases reach keyUp, which speaks
 * where the caret landed. Edits mark the caret's line as changed, and caretMoved turns a changed
 * line that the caret leaves into a pending check, which checkLeftLine runs through
 * basic::CheckLine. Breakpoints are kept as BASIC line numbers, and FindBasicLine maps a number to
 * an editor block. Saving writes UTF-8 and, when the text loads, passes the file to the main
 * window.
 */
#include "gui/EditorWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "basic/Debugger.h"
#include "basic/LineNumbers.h"
#include "basic/Loader.h"
#include "gui/AskLine.h"
#include "gui/AskQuestion.h"
#include "gui/CaretSpeech.h"
#include "gui/KeyEcho.h"
#include "gui/MainWindow.h"
#include "gui/Windows.h"
#include "platform/QtKeys.h"
#include "platform/QtText.h"
#include "runtime/FileLocations.h"
#include "runtime/Host.h"
#include "runtime/KeyTable.h"
#include "runtime/KvError.h"
#include "runtime/ProgramSave.h"
#include "runtime/Sounds.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"

namespace {

// Key codes compared against the key passed to keyDown, alongside the vk names used for F2, F7 and
// F8.
constexpr int kF5 = 116, kF9 = 120;

// The sounds of the editor's own, each unlike the edge click: a line that does not load
// (two low notes), a breakpoint set (rising) or removed (falling), and the caret reaching a
// breakpoint line (one short high note).
void LineFaultSound() {
    PlaySound({200}, 80, 3);
    PlaySound({150}, 120, 3);
}
void BreakpointSetSound() {
    PlaySound({500}, 50, 3);
    PlaySound({700}, 50, 3);
}
void BreakpointRemovedSound() {
    PlaySound({700}, 50, 3);
    PlaySound({500}, 50, 3);
}
void BreakpointLineSound() { PlaySound({900}, 40, 3); }

// Strips spaces and tabs at both ends, and all-blank text gives an empty string. For example, "
// 12 " has first 2 and last 3, so substr(2, 2) gives "12".
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A name typed with its extension is the same name.
std::string WithoutExtension(const std::string& name) {
    // Only names longer than four characters can lose the tail, so ".bas" alone stays as typed.
    // The tail is lowered first, so "GAME.BAS" gives "GAME".
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (tail == ".bas") return name.substr(0, name.size() - 4);
    }
    return name;
}

// Reports only whether basic::Load accepts the text; the program it builds is dropped. Only
// LoadError is caught here.
bool Loads(const std::string& cp1250Text) {
    try {
        basic::Load(cp1250Text);
        return true;
    } catch (const basic::LoadError&) {
        return false;
    }
}

}  // namespace

EditorWindow::EditorWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("EditorWindow");
    resize(640, 480);
    editor = new QPlainTextEdit(this);
    editor->setObjectName("editor");
    // One program line is one editor line: line and column are the program's.
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setCentralWidget(editor);
    // The message line: what the line check, a save or the debugger said last, for the eyes
    // and for a screen reader.
    messageLine_ = new QLabel(this);
    messageLine_->setObjectName("messageLine");
    statusBar()->addWidget(messageLine_, 1);
    // Keys typed into the text reach eventFilter before the editor handles them.
    editor->installEventFilter(this);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { caretMoved(); });
    // Any edit anywhere in the document sets the flag, and a report with nothing removed or added
    // does not.
    connect(editor->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed != 0 || added != 0) caretLineChanged_ = true;
    });
    createMenus();
    // Starts as an empty new program, with no path and no name.
    setProgramText({});
    showCaption();
}

void EditorWindow::createMenus() {
    // Makes a menu item that runs a member command through RunGuarded, with an optional shortcut,
    // and returns the item so it can be kept in a member.
    auto command = [this](QMenu* menu, int text, const char* keys, void (EditorWindow::*run)()) {
        QAction* item = menu->addAction(ToQt(Text(text)));
        if (keys) item->setShortcut(QKeySequence(keys));
        connect(item, &QAction::triggered, this, [this, run] { RunGuarded([this, run] { (this->*run)(); }); });
        return item;
    };
    fileMenu = menuBar()->addMenu(ToQt(Text(kTextFileMenu)));
    saveItem = fileMenu->addAction(ToQt(Text(kTextSave)));
    saveItem->setShortcut(QKeySequence("Ctrl+S"));
    connect(saveItem, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    saveAsItem = fileMenu->addAction(ToQt(Text(kTextSaveAs)));
    saveAsItem->setShortcut(QKeySequence("Ctrl+Shift+S"));
    connect(saveAsItem, &QAction::triggered, this, [this] { RunGuarded([this] { saveAs(); }); });
    closeItem = fileMenu->addAction(ToQt(Text(kTextClose)));
    // close() goes through closeEvent, so unsaved changes are asked about there.
    connect(closeItem, &QAction::triggered, this, [this] { close(); });
    linesMenu = menuBar()->addMenu(ToQt(Text(kTextLinesMenu)));
    goToLineItem = command(linesMenu, kTextGoToLine, "Ctrl+G", &EditorWindow::goToLine);
    numberLinesItem = command(linesMenu, kTextNumberLines, "Ctrl+R", &EditorWindow::numberLines);
    breakpointItem = command(linesMenu, kTextBreakpoint, "F9", &EditorWindow::toggleBreakpoint);
    positionItem = command(linesMenu, kTextPosition, "F2", &EditorWindow::speakPosition);
    editor->setAccessibleName(ToQt(Text(kTextProgramText)));
}

void EditorWindow::showCaption() {
    setWindowTitle(ToQt(Text(kTextProgramEditor) + " - " + (name_.empty() ? Text(kTextNewProgram) : name_)));
    setAccessibleName(windowTitle());
}

// ---- the program ----

void EditorWindow::setProgramText(const std::string& cp1250) {
    editor->setPlainText(ToQt(cp1250));
    editor->moveCursor(QTextCursor::Start);
    editor->document()->setModified(false);
    markCaretLine(editor->document()->firstBlock());
    // setPlainText itself reports a content change, which sets the flag. It is cleared only after
    // the mark is placed, so a freshly loaded text never counts as a changed line to check.
    caretLineChanged_ = false;
    lineToCheck_.reset();
    atEdge_ = false;
}

bool EditorWindow::openProgram(const std::string& path, const std::string& name) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A file that cannot be opened, or that fails while being read, leaves the current program,
    // path and name untouched.
    if (!file.is_open() || file.bad()) {
        const std::string message = TextWith(kTextCannotRead, name);
        StopSpeech();
        Speak(message);
        if (runtimeHost.shell) runtimeHost.shell->showMessage(message);
        return false;
    }
    std::string text = basic::SourceToCp1250(bytes);
    // Every carriage return is dropped, so a CRLF file gives one editor line per program line.
    std::erase(text, '\r');
    path_ = path;
    name_ = name;
    // Breakpoints are line numbers of the old program, so they go with it.
    breakpoints_.clear();
    setProgramText(text);
    showCaption();
    bringUp();
    return true;
}

void EditorWindow::newProgram() {
    path_.clear();
    name_.clear();
    breakpoints_.clear();
    setProgramText({});
    showCaption();
    bringUp();
}

void EditorWindow::bringUp() {
    show();
    raise();
    activateWindow();
    editor->setFocus();
    StopSpeech();
    Speak(name_.empty() ? Text(kTextNewProgram) : name_);
}

std::string EditorWindow::programText() const { return FromQt(editor->toPlainText()); }

bool EditorWindow::modified() const { return editor->document()->isModified(); }

std::string EditorWindow::lineText(int line) const {
    const QTextBlock block = editor->document()->findBlockByNumber(line);
    // A line past the end has an invalid block and gives an empty string.
    return block.isValid() ? FromQt(block.text()) : std::string();
}

int EditorWindow::caretLine() const { return editor->textCursor().blockNumber(); }

// ---- lines by their numbers ----

namespace {

// The editor line that starts with BASIC line number `line`; -1 when none does.
int FindBasicLine(const QTextDocument& document, int64_t line) {
    // The scan starts at the first block, so when two lines share a number the first one wins. A
    // line without a leading number never matches.
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
        if (basic::LeadingLineNumber(FromQt(block.text())) == line) return block.blockNumber();
    return -1;
}

}  // namespace

bool EditorWindow::showBasicLine(int64_t line) {
    const int found = FindBasicLine(*editor->document(), line);
    if (found < 0) return false;
    show();
    raise();
    activateWindow();
    editor->setFocus();
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(found)));
    lineToCheck_.reset();  // whoever moved the caret speaks
    return true;
}

std::string EditorWindow::basicLineText(int64_t line) const {
    const int found = FindBasicLine(*editor->document(), line);
    return found < 0 ? std::string() : lineText(found);
}

int64_t EditorWindow::currentBasicLine() const { return basic::LeadingLineNumber(lineText(caretLine())).value_or(-1); }

// ---- the caret ----

void EditorWindow::caretMoved() {
    const QTextBlock block = editor->textCursor().block();
    // Moves within one line do nothing; only leaving the line is looked at.
    if (block == caretLineStart_.block()) return;
    // The mark is a cursor that follows edits, so this reads the left line as it now stands.
    if (caretLineChanged_) lineToCheck_ = FromQt(caretLineStart_.block().text());
    // From here the new line is the one being watched, with no changes yet.
    markCaretLine(block);
    caretLineChanged_ = false;
    // A key's release checks the line it left; a click or a command has no release to wait for.
    if (!keyDown_ && lineToCheck_) QTimer::singleShot(0, this, [this] { RunGuarded([this] { checkLeftLine(); }); });
}

void EditorWindow::markCaretLine(const QTextBlock& block) {
    caretLineStart_ = QTextCursor(block);
    // Typing into a line that was empty inserts at this very position: the mark stays at the
    // line's start instead of moving on with the text (and past the line's end on Enter).
    caretLineStart_.setKeepPositionOnInsert(true);
}

void EditorWindow::showMessage(const std::string& text) { messageLine_->setText(ToQt(text)); }

std::string EditorWindow::message() const { return FromQt(messageLine_->text()); }

void EditorWindow::checkLeftLine() {
    // The pending line is taken and cleared before the check, so a second call from keyUp or the
    // timer finds nothing and stays silent. An empty message clears the message line and says
    // nothing.
    if (!lineToCheck_) return;
    const std::string line = *lineToCheck_;
    lineToCheck_.reset();
    const std::string message = basic::CheckLine(line);
    showMessage(message);
    if (message.empty()) return;
    StopSpeech();
    LineFaultSound();
    SpeakWait(message);
}

void EditorWindow::speakCaretLine() {
    const int64_t number = currentBasicLine();
    // The breakpoint tone comes before the line is spoken.
    if (number >= 0 && breakpoints_.count(number)) BreakpointLineSound();
    SpeakLine(lineText(caretLine()));
}

void EditorWindow::speakPosition() {
    StopSpeech();
    const QTextCursor caret = editor->textCursor();
    // Text that ends in a line break has an empty last block: "10 A\n20 B\n" has three blocks.
    // That becomes two unless the caret is on the last block.
    int lines = editor->document()->blockCount();
    // The empty line after the last line break is no program line, unless the caret is on it.
    if (lines > 1 && editor->document()->lastBlock().text().isEmpty() && caret.blockNumber() < lines - 1) --lines;
    SpeakWait(TextWith(kTextLineOfLines, std::to_string(caret.blockNumber() + 1), std::to_string(lines)) + ", " +
              Text(kTextColumn) + " " + std::to_string(caret.positionInBlock() + 1));
}

void EditorWindow::goToLine() {
    StopSpeech();
    const std::optional<std::string> answer = AskLine(this, Text(kTextLineNumberQuestion));
    if (!answer) return;
    const std::string typed = Trimmed(*answer);
    const std::optional<int64_t> number = basic::LeadingLineNumber(typed);
    // Only an all-digit answer is looked up. "20" finds the line numbered 20, while "20 PRINT"
    // fails the digit test and is spoken as no such line.
    const int found = number && typed.find_first_not_of("0123456789") == std::string::npos
                          ? FindBasicLine(*editor->document(), *number)
                          : -1;
    if (found < 0) {
        StopSpeech();
        Speak(TextWith(kTextNoSuchLine, typed));
        return;
    }
    // With keyDown_ set, caretMoved posts no timer, so the check of the left line runs right here,
    // before the new line is spoken.
    keyDown_ = true;  // the check below speaks first, then the line
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(found)));
    keyDown_ = false;
    checkLeftLine();
    speakCaretLine();
}

void EditorWindow::numberLines() {
    StopSpeech();
    std::vector<std::string> lines;
    for (QTextBlock block = editor->document()->firstBlock(); block.isValid(); block = block.next())
        lines.push_back(FromQt(block.text()));
    const std::vector<std::string> before = lines;
    // NumberLines rewrites the strings in place; the copy in before shows which lines changed.
    const basic::LineNumbering done = basic::NumberLines(lines);
    // When the numbers do not fit, nothing is edited, and done.after and done.before go into the
    // spoken message.
    if (!done.fits) {
        Speak(TextWith(kTextNoRoomForNumbers, std::to_string(done.after), std::to_string(done.before)));
        return;
    }
    if (done.numbered == 0) {
        Speak(Text(kTextAllLinesNumbered));
        return;
    }
    // Line by line in one undo step, the caret kept on its line and character.
    const int caretBlock = caretLine();
    const int caretColumn = editor->textCursor().positionInBlock();
    int shift = 0;
    QTextCursor edit(editor->document());
    edit.beginEditBlock();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i] == before[i]) continue;
        const QTextBlock block = editor->document()->findBlockByNumber(i);
        edit.setPosition(block.position());
        // Each changed block is selected up to its length minus one, which leaves out the block
        // separator. Line breaks and the block count stay as they are, so index i keeps naming
        // block i.
        edit.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        edit.insertText(ToQt(lines[i]));
        // How far the caret's line grew. For example, "PRINT" becoming "10 PRINT" gives 3, so a
        // caret at column 2 ends at column 5.
        if (i == caretBlock) shift = static_cast<int>(lines[i].size()) - static_cast<int>(before[i].size());
    }
    edit.endEditBlock();
    QTextCursor caret(editor->document()->findBlockByNumber(caretBlock));
    // A line that shrank past the caret puts the caret at the line's start instead of before it.
    caret.setPosition(caret.block().position() + std::max(0, caretColumn + shift));
    editor->setTextCursor(caret);
    Speak(TextWith(kTextLinesNumbered, std::to_string(done.numbered)));
}

void EditorWindow::toggleBreakpoint() {
    StopSpeech();
    // Breakpoints go by BASIC line number, so a line with no number cannot carry one.
    const int64_t number = currentBasicLine();
    if (number < 0) {
        Speak(Text(kTextLineHasNoNumber));
        return;
    }
    // erase returns how many it removed, so one call both tests for the mark and removes it.
    if (breakpoints_.erase(number)) {
        BreakpointRemovedSound();
        Speak(Text(kTextBreakpointRemoved));
    } else {
        breakpoints_.insert(number);
        BreakpointSetSound();
        Speak(Text(kTextBreakpointSet));
    }
}

// ---- saving ----

bool EditorWindow::save() {
    // A program with no file yet is named first.
    if (path_.empty()) return saveAs();
    // The path goes through SavePathFor with the program folders, so the file written can differ
    // from the one opened. writeProgram then reports it as the user's own copy.
    return writeProgram(SavePathFor(path_, fileLocations.programFolders), name_);
}

bool EditorWindow::saveAs() {
    StopSpeech();
    const std::optional<std::string> answer = AskLine(this, Text(kTextProgramNameQuestion), name_);
    if (!answer) return false;
    // The name is trimmed and its extension dropped before IsProgramName judges it.
    const std::string name = WithoutExtension(Trimmed(*answer));
    if (!IsProgramName(name)) {
        StopSpeech();
        Speak(Text(kTextBadProgramName));
        return false;
    }
    return writeProgram(UserProgramPath(Cp1250ToUtf8(name), fileLocations.programFolders), name);
}

bool EditorWindow::writeProgram(const std::string& path, const std::string& name) {
    // A nonzero result is an error code for strerror; zero means the file was written.
    const int error = SaveProgramFile(path, Cp1250ToUtf8(programText()));
    StopSpeech();
    if (error != 0) {
        const std::string message = TextWith(kTextCannotSave, Utf8ToCp1250(path), Utf8ToCp1250(std::strerror(error)));
        showMessage(message);
        Speak(message);
        if (runtimeHost.shell) runtimeHost.shell->showMessage(message);
        return false;
    }
    // True when a program that has a file is saved under the same name to another path, as
    // SavePathFor may choose.
    const bool ownCopy = !path_.empty() && name == name_ && path != path_;
    path_ = path;
    name_ = name;
    // Clearing the modified flag stops askToSaveChanges from asking until the next edit.
    editor->document()->setModified(false);
    showCaption();
    const std::string saved = TextWith(ownCopy ? kTextSavedOwnCopy : kTextSaved, name);
    showMessage(saved);
    SpeakWait(saved);
    // Start runs what was saved. A program that does not load yet is left to the line check
    // and the run: an error box on every save of unfinished work would only be in the way.
    if (windows.main && !windows.main->programRunning() && Loads(programText())) windows.main->LoadProgram(path, name);
    return true;
}

bool EditorWindow::askToSaveChanges() {
    if (!modified()) return true;
    switch (AskYesNoCancel(this, TextWith(kTextSaveChanges, name_.empty() ? Text(kTextNewProgram) : name_))) {
        case Answer::Yes: return save();
        case Answer::No: return true;
        case Answer::Cancel: break;
    }
    // Cancel ends here, and so does any answer outside the three.
    return false;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    bool close = true;
    RunGuarded([&] { close = askToSaveChanges(); });
    // An accepted event closes the window; an ignored one keeps it open with its text.
    if (close)
        event->accept();
    else
        event->ignore();
}

// ---- keys ----

bool EditorWindow::keyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Stays set until keyUp, so caret moves during this key are checked on its release rather than
    // by caretMoved's timer.
    keyDown_ = true;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Ctrl on its own is not recorded, so pressedKey_ still holds the key pressed with it.
    if (key != vk::Control) {
        pressedKey_ = key;
        pressedWithCtrl_ = ctrl;
    }
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // The run and debug keys belong to whoever drives runs; they run from the event loop,
    // after this key, so that the keys a running program reads are not held behind it.
    auto hand = [this](const std::function<void()>& hook) {
        // Every run or debug key stops speech and returns true, so the editor never receives it,
        // even when its hook is empty. The hook runs from a zero-delay timer.
        StopSpeech();
        if (hook) QTimer::singleShot(0, this, [hook] { RunGuarded(hook); });
        return true;
    };
    if (key == kF5 && !ctrl) return hand(onRun);
    if (key == vk::F8 && !ctrl) return hand(onStep);
    if (key == vk::F7 && !ctrl) return hand(shift ? onAskVariable : onSpeakVariables);
    if (key == 'T' && ctrl && !shift) return hand(onStop);
    if (key == vk::F2 && !ctrl) return speakPosition(), true;
    if (key == kF9 && !ctrl) return toggleBreakpoint(), true;
    if (key == 'G' && ctrl) return goToLine(), true;
    if (key == 'R' && ctrl) return numberLines(), true;
    if (key == 'S' && ctrl) return (shift ? saveAs() : save()), true;
    // Keys not taken here are echoed with the text and the caret position as they stand before the
    // editor applies the key; false lets the editor handle it.
    EchoKeyDown(key, programText(), editor->textCursor().position());
    return false;
}

void EditorWindow::keyUp(int key, Qt::KeyboardModifiers modifiers) {
    keyDown_ = false;
    const std::string cell = BrailleCellReleased();
    // Whatever BrailleCellReleased returns is typed at the caret; an empty string inserts nothing.
    if (!cell.empty()) editor->insertPlainText(ToQt(cell));
    // The left line is checked before the new position is spoken.
    checkLeftLine();
    // Ctrl as it was when the key went down: it is often let go first (Ctrl+Home), and its
    // release then comes before this key's.
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier) || (key == pressedKey_ && pressedWithCtrl_);
    const int line = caretLine();
    const int lines = editor->document()->blockCount();
    if (key == vk::Up || key == vk::Down) {
        EdgeTest(line > 0 && line < lines - 1, atEdge_);
        speakCaretLine();
    } else if (key == vk::PageUp || key == vk::PageDown || ((key == vk::Home || key == vk::End) && ctrl)) {
        // Page keys and Ctrl+Home or Ctrl+End speak the line without an edge test.
        speakCaretLine();
    } else {
        const QTextCursor caret = editor->textCursor();
        const int position = caret.position();
        // The document's character count includes one final paragraph separator, so "AB" counts 3
        // and ends at 2. A caret at 0 or at that end is at an edge.
        const int end = editor->document()->characterCount() - 1;
        // The character or word comes from the caret's own line, at the caret's position within
        // it.
        SpeakCaretMove(key, ctrl, position > 0 && position < end, lineText(line), caret.positionInBlock(), atEdge_);
    }
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses and releases on the text are handled here; everything else goes to the base
    // class.
    if (watched != editor || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QMainWindow::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    TrackKeyEvent(keyEvent);
    // The handlers given are keyDown, EchoKeyPress and keyUp, with the last slot left empty; what
    // RouteEchoKey returns is what the filter returns.
    return RouteEchoKey(keyEvent, {[this](int key, Qt::KeyboardModifiers modifiers) { return keyDown(key, modifiers); },
                                   [](char character) { return EchoKeyPress(character); },
                                   [this](int key, Qt::KeyboardModifiers modifiers) { keyUp(key, modifiers); },
                                   {}});
}
