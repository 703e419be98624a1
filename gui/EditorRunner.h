#pragma once
// The runs the editor starts, and the talking debugger over them. F5 runs the text being
// edited (saved or not, the file untouched) in the main window, or goes on to the next
// breakpoint while the run is paused; F8 starts a run paused before its first statement, or
// runs one statement; at each pause the editor shows the line and the statement about to
// run is spoken. F7 speaks the variables that statement uses, Shift+F7 asks for any variable,
// Ctrl+T ends the run. A program that does not load or fails while it runs brings the editor
// up on the failing line, with the message and the line spoken.

#include <cstdint>
#include <string>

#include "basic/Debugger.h"

class EditorWindow;
class MainWindow;

class EditorRunner : public basic::Debugger {
public:
    EditorRunner(EditorWindow& editor, MainWindow& main);

    // The editor's keys.
    void run();             // F5
    void step();            // F8
    void stop();            // Ctrl+T
    void speakVariables();  // F7
    void askVariable();     // Shift+F7

    // Whether a run of the editor's is paused before a statement.
    bool isPaused() const { return pausedRun_ != nullptr; }
    // Ends a pause without a key of the editor's (the main window's Stop).
    void endPause() { waiting_ = false; }

    bool pauseBefore(const basic::Program& program, int32_t statement) override;
    void paused(const basic::PausedRun& run) override;

private:
    void start(bool stepping);
    void startNow(bool stepping);
    void reportFault(const std::string& message, int64_t line);

    EditorWindow& editor_;
    MainWindow& main_;
    const basic::Program* program_ = nullptr;  // the run's, while it runs
    const basic::PausedRun* pausedRun_ = nullptr;
    bool stepping_ = false;
    bool waiting_ = false;
    bool starting_ = false;  // a run is posted and has not begun
    int64_t lastLine_ = -1;  // the line of the statement before, so a breakpoint stops once on entry
};
