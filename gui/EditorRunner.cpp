#include "gui/EditorRunner.h"

#include <QMetaObject>
#include <memory>
#include <optional>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "basic/Program.h"
#include "gui/AskLine.h"
#include "gui/EditorWindow.h"
#include "gui/MainWindow.h"
#include "runtime/Host.h"
#include "runtime/Sounds.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "speech/SpeechOutput.h"

namespace {

// The pause at a breakpoint: one short high note before the statement is spoken.
void BreakpointReached() { PlaySound({880}, 60, 3); }
// A fault of the program: two low notes before its message.
void FaultSignal() { PlaySound({220, 165}, 120, 3); }

}  // namespace

EditorRunner::EditorRunner(EditorWindow& editor, MainWindow& main) : editor_(editor), main_(main) {}

void EditorRunner::run() { start(false); }
void EditorRunner::step() { start(true); }

void EditorRunner::start(bool stepping) {
    if (isPaused()) {
        stepping_ = stepping;
        waiting_ = false;
        return;
    }
    if (basic::Running()) {
        // F8 during a run pauses it before its next statement; F5 lets it run on.
        if (stepping) stepping_ = true;
        return;
    }
    if (main_.programRunning() || starting_) return;  // the built-in game runs, or a run is on its way
    // The run goes out from the event loop, not from inside the key's handler: keys that come
    // while a key handler waits are held back until it returns, and the program must have them.
    starting_ = true;
    QMetaObject::invokeMethod(
        &editor_, [this, stepping] { startNow(stepping); }, Qt::QueuedConnection);
}

void EditorRunner::startNow(bool stepping) {
    starting_ = false;
    std::shared_ptr<const basic::Program> program;
    try {
        program = basic::Load(editor_.programText());
    } catch (const basic::LoadError& error) {
        reportFault(error.what(), error.line());
        return;
    }
    stepping_ = stepping;
    lastLine_ = -1;
    program_ = program.get();
    try {
        main_.RunEdited(program, this);
    } catch (const basic::RunError& error) {
        program_ = nullptr;
        reportFault(error.what(), error.line());
        return;
    }
    program_ = nullptr;
    editor_.showMessage({});  // the last pause's statement has run
}

void EditorRunner::stop() {
    if (!basic::Running()) return;
    waiting_ = false;
    main_.StopsubmenuClick();
}

bool EditorRunner::pauseBefore(const basic::Program& program, int32_t statement) {
    const int64_t line = program.statements[static_cast<std::size_t>(statement)].line;
    // A breakpoint stops the run where it enters the line: from another line, or by a jump to
    // the line's start (a loop on one line stops once each time round).
    const bool entering = line != lastLine_ || basic::StartsLine(program, statement);
    lastLine_ = line;
    if (stepping_) return true;
    if (entering && editor_.breakpoints().count(line) != 0) {
        BreakpointReached();
        return true;
    }
    return false;
}

void EditorRunner::paused(const basic::PausedRun& run) {
    pausedRun_ = &run;
    editor_.showBasicLine(run.line());
    const std::string statement =
        Text(kTextLine) + " " + std::to_string(run.line()) + ": " + basic::StatementText(*program_, run.statement());
    editor_.showMessage(statement);
    StopSpeech();
    Speak(statement);
    waiting_ = true;
    if (runtimeHost.pump) runtimeHost.pump->waitWhile(waiting_);
    waiting_ = false;
    pausedRun_ = nullptr;
}

void EditorRunner::speakVariables() {
    StopSpeech();
    if (!isPaused()) {
        SpeakWait(Text(kTextNotPaused));
        return;
    }
    const std::string said = pausedRun_->usedVariables();
    SpeakWait(said.empty() ? Text(kTextNoVariables) : said);
}

void EditorRunner::askVariable() {
    StopSpeech();
    if (!isPaused()) {
        SpeakWait(Text(kTextNotPaused));
        return;
    }
    const std::optional<std::string> name = AskLine(&editor_, Text(kTextVariableName), std::string());
    if (!name || name->empty() || !isPaused()) return;
    const std::optional<std::string> value = pausedRun_->valueOf(*name);
    StopSpeech();
    SpeakWait(value ? TextWith(kTextVariableIs, *name, *value) : Text(kTextNoSuchVariable));
}

void EditorRunner::reportFault(const std::string& message, int64_t line) {
    if (line >= 0) editor_.showBasicLine(line);
    editor_.showMessage(message);
    StopSpeech();
    FaultSignal();
    SpeakWait(message);
    if (line >= 0) SpeakWait(editor_.basicLineText(line));
}
