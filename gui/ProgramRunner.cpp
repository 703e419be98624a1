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
    program_ = basic::LoadFile(path);
    path_ = path;
    name_ = name;
}

void ProgramRunner::useBuiltinGame() {
    program_.reset();
    path_.clear();
    name_.clear();
}

void ProgramRunner::run() {
    // The run keeps its program even if another is loaded meanwhile.
    const std::shared_ptr<const basic::Program> program = program_;
    // The optional data file, open for the duration of the run.
    std::ifstream dataFile;
    if (std::filesystem::exists("data.dta")) dataFile.open("data.dta");
    programStarted = true;
    RuntimeReset();
    if (program)
        basic::Run(*program);
    else
        embeddedProgram();
    PrintText(Text(kTextReady), 0);
}
