#pragma once
// The program that Start runs: the BASIC program loaded last, or the built-in game while
// none is. A run resets the runtime, keeps the optional data file open while it lasts, and
// prints "ready" at its end.

#include <functional>
#include <memory>
#include <string>

namespace basic {
class Debugger;
struct Program;
}  // namespace basic

class ProgramRunner {
public:
    // Loads the BASIC program at `path`, named `name` (Windows-1250). A program that does
    // not load throws basic::LoadError and the one loaded before stays.
    void load(const std::string& path, const std::string& name);
    // Start runs the built-in game again.
    void useBuiltinGame();
    bool basicLoaded() const { return program_ != nullptr; }
    const std::string& name() const { return name_; }  // empty for the built-in game
    const std::string& path() const { return path_; }
    // Runs the program to its end; its errors reach the caller.
    void run();
    // Runs `program` (the editor's) the same way, `debugger` told before each statement.
    void runEdited(const std::shared_ptr<const basic::Program>& program, basic::Debugger* debugger);

private:
    // What every run does first: the data file open for its duration, the runtime reset.
    template <typename Body>
    void runWith(Body body);

    std::shared_ptr<const basic::Program> program_;  // null: the built-in game
    std::string name_, path_;
};

// The routine that Start runs while no BASIC program is loaded: the game. Tests put a
// routine of their own here.
extern std::function<void()> embeddedProgram;
