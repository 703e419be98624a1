/*
 * Keeps the loaded program as a shared pointer, which is null for the built-in game. Start's runs
 * and the editor's runs both go through runWith, which opens data.dta if it exists, sets
 * programStarted, resets the runtime, runs the body and then prints the ready text.
 */
#include "gui/ProgramRunner.h"

#include <filesystem>
#include <fstream>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "program/DanceGame.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"

std::function<void()> embeddedProgram = RunDanceGame;

void ProgramRunner::load(const std::string& path, const std::string& name) {
    // LoadFile finishes before any field is assigned, so a load that throws leaves the earlier
    // program, path and name together.
    program_ = basic::LoadFile(path);
    path_ = path;
    name_ = name;
}

void ProgramRunner::useBuiltinGame() {
    program_.reset();
    path_.clear();
    name_.clear();
}

template <typename Body>
void ProgramRunner::runWith(Body body) {
    // The optional data file, open for the duration of the run.
    std::ifstream dataFile;
    if (std::filesystem::exists("data.dta")) dataFile.open("data.dta");
    programStarted = true;
    RuntimeReset();
    body();
    // The ready text is printed only when the body returns normally. An exception skips it, and
    // dataFile still closes as it leaves scope.
    PrintText(Text(kTextReady), 0);
}

void ProgramRunner::run() {
    // The run keeps its program even if another is loaded meanwhile.
    const std::shared_ptr<const basic::Program> program = program_;
    runWith([&] {
        if (program)
            basic::Run(*program);
        else
            embeddedProgram();
    });
}

void ProgramRunner::runEdited(const std::shared_ptr<const basic::Program>& program, basic::Debugger* debugger) {
    basic::RunOptions options;
    options.debugger = debugger;
    runWith([&] { basic::Run(*program, options); });
}
