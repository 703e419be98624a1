#pragma once
// Running a prepared BASIC program on the runtime: its screen and PRINT, INPUT and INKEY$,
// sounds, built-in functions and integer stack. A program reaches nothing else: no file,
// process or network.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/KvError.h"

namespace basic {

struct Program;
class Debugger;

// A fault of the running program; the message names the line ("Division by zero in line
// 120"), and so does line().
class RunError : public KvError {
public:
    RunError(const std::string& message, int64_t line) : KvError(message), line_(line) {}
    int64_t line() const { return line_; }

private:
    int64_t line_;
};

// The run used up RunOptions::maxSteps.
class StepLimitReached : public RunError {
public:
    using RunError::RunError;
};

struct RunOptions {
    // Ends the run with an error after this many statements; 0: no limit (fuzzing sets one).
    uint64_t maxSteps = 0;
    // A busy program lets the event loop run at least this often, so Stop and Exit work and
    // the window answers; 0: never (tests that compare event order exactly).
    int eventInterval_ms = 10;
    // What the program's arrays and texts may take together; beyond it the run ends with
    // "Out of memory". 0: no limit.
    std::size_t memoryBudget_bytes = std::size_t{256} << 20;
    // Asked before each statement whether to pause there (basic/Debugger.h); the statements
    // are then checked one by one instead of every so often. Null: a run at full speed.
    Debugger* debugger = nullptr;
};

// Runs the program from its first line, on the user-interface thread. Returns at END,
// STOP, after the last line or when a stop was requested; a runtime error throws KvError
// whose message names the line ("Division by zero in line 120"): a RunError.
void Run(const Program& program, const RunOptions& options = {});

// The Stop command: the running program ends at its next statement. Safe to call when no
// program runs (the next run starts afresh).
void RequestStop();
// Whether a program is running now.
bool Running();

}  // namespace basic
