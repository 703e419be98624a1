#pragma once
// Debugging a run: the interpreter asks a Debugger before each statement whether to pause,
// and while it is paused the debugger reads the statement and the variables through
// PausedRun. The stepping lives in the interpreter's own checks between statements; a run
// without a debugger pays nothing for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace basic {

struct Program;

// A run paused before a statement, as the debugger sees it while the run waits.
class PausedRun {
public:
    virtual ~PausedRun() = default;
    virtual int32_t statement() const = 0;  // index into Program::statements
    virtual int64_t line() const = 0;       // the program line it stands on
    // The variables the statement about to run uses, with their values, in the interface
    // language: "A is 5, B$ is hello, D(3) is 7" (Windows-1250), each once, in the order they
    // are written; an IF's with those of its THEN and ELSE parts. Empty when it uses none. An
    // element is left out when its array is not made yet, its index is outside it, or working
    // the index out would change something (RND, INKEY$, TIME$, FN).
    virtual std::string usedVariables() const = 0;
    // The value of the variable or array element `name` ("A", "b$", "D(3)", "E$(1, 2)") as
    // PRINT would show it, a text as it is. Nothing when the program has no such variable,
    // its array is not made yet, or an index is outside it.
    virtual std::optional<std::string> valueOf(std::string_view name) const = 0;
};

// Told before each statement of a debugged run, on the user-interface thread.
class Debugger {
public:
    virtual ~Debugger() = default;
    // Whether the run pauses before `statement`. Not asked for the jumps the parser adds
    // (THEN's or ELSE's line number, the way over ELSE), so a step goes from statement to
    // statement as written.
    virtual bool pauseBefore(const Program& program, int32_t statement) = 0;
    // The run waits until this returns (the debugger runs the event loop meanwhile). A stop
    // requested meanwhile ends the run before the statement.
    virtual void paused(const PausedRun& run) = 0;
};

// The statement's text as written ("IF A > B THEN 100"), Windows-1250: one statement of a
// line with several, an IF with its THEN and ELSE parts; a jump the parser adds has its IF's
// text. Empty for an empty line.
std::string StatementText(const Program& program, int32_t statement);
// Whether the statement is the first of its program line.
bool StartsLine(const Program& program, int32_t statement);

// The check of one program line as typed in the editor ("20 IF X = 1 PRINT 2"): empty when it
// loads, else what is wrong, in the interface language, without the line number
// ("THEN expected"). An empty line is fine; a line without a number is not.
std::string CheckLine(std::string_view cp1250Line);

}  // namespace basic
