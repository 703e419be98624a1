#pragma once
// The BASIC interpreter: a program's text is loaded once into a prepared form (statements
// in order, variables resolved to slots, every jump and call resolved to a statement) and
// then run on the runtime: its screen and PRINT, INPUT and INKEY$, sounds, built-in
// functions and integer stack. A program reaches nothing else: no file, process or network.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/KvError.h"

namespace basic {

struct Program;  // the prepared program; never changes once loaded

// A program that cannot be loaded. The message names the line and what is wrong, in the
// interface language ("Syntax error in line 120: THEN expected").
class LoadError : public KvError {
public:
    LoadError(const std::string& message, int64_t line) : KvError(message), line_(line) {}
    int64_t line() const { return line_; }  // -1 when the fault is not on one line

private:
    int64_t line_;
};

// A program file's bytes as the Windows-1250 text the runtime works in: UTF-8 is converted,
// and bytes that are not valid UTF-8 are taken as Windows-1250 already.
std::string SourceToCp1250(std::string_view fileBytes);

// Prepares a program from its Windows-1250 text; throws LoadError.
std::shared_ptr<const Program> Load(std::string_view cp1250Source);
// Reads and prepares the program file at `path`; throws LoadError (also when the file
// cannot be read).
std::shared_ptr<const Program> LoadFile(const std::string& path);

struct RunOptions {
    // Ends the run with an error after this many statements; 0: no limit (fuzzing sets one).
    uint64_t maxSteps = 0;
    // A busy program lets the event loop run at least this often, so Stop and Exit work and
    // the window answers; 0: never (tests that compare event order exactly).
    int eventInterval_ms = 10;
};

// Runs the program from its first line, on the user-interface thread. Returns at END,
// STOP, after the last line or when a stop was requested; a runtime error throws KvError
// whose message names the line ("Division by zero in line 120").
void Run(const Program& program, const RunOptions& options = {});

// The Stop command: the running program ends at its next statement. Safe to call when no
// program runs (the next run starts afresh).
void RequestStop();
// Whether a program is running now.
bool Running();

}  // namespace basic
