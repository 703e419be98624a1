// Runs one BASIC program headless, for bench/basic_compare.py: the runtime's screen is kept
// in memory (every PRINT still goes through the screen writes), speech, sounds, the sound
// timer and the event loop are absent, and the clock is the real one. At the end the printed
// lines, including those that scrolled off the top, go to standard output with their
// trailing blanks removed; the harness sends them to /dev/null when it times a run.
//
//     basic_run PROGRAM.bas
//
// A load or runtime error goes to standard error and the exit status is 1.

#include <cstdio>
#include <string>
#include <vector>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "runtime/Host.h"
#include "runtime/KvError.h"
#include "runtime/Screen.h"
#include "runtime/SystemClock.h"

namespace {

// The 24 screen lines, and every line that scrolled off above them.
class CollectingScreen : public ScreenMemo {
public:
    std::vector<std::string> lines = std::vector<std::string>(kScreenLines);
    std::vector<std::string> scrolledOff;
    int lineCount() const override { return static_cast<int>(lines.size()); }
    std::string line(int index) const override { return lines.at(static_cast<std::size_t>(index)); }
    void setLine(int index, const std::string& text) override { lines.at(static_cast<std::size_t>(index)) = text; }
    void deleteFirstLine() override {
        scrolledOff.push_back(lines.front());
        lines.erase(lines.begin());
    }
    void appendLine(const std::string& text) override { lines.push_back(text); }
    void clear() override {
        scrolledOff.insert(scrolledOff.end(), lines.begin(), lines.end());
        lines.clear();
    }
    std::string text() const override {
        std::string out;
        for (const auto& l : lines) out += l + "\r\n";
        return out;
    }
};

// With no eventInterval nothing is pending, so a pass has nothing to do.
class IdlePump : public MessagePump {
public:
    void processMessages() override {}
    void waitWhile(const bool&) override {}
    void waitForEvent(int) override {}
};

// INPUT gets a cancelled dialog: the benchmark programs never ask for anything.
class CancelledDialog : public InputDialogPort {
public:
    void setEditText(const std::string& text) override { edit_ = text; }
    std::string editText() const override { return edit_; }
    void activateEdit() override {}
    int showModal() override { return 0; }

private:
    std::string edit_;
};

class StderrShell : public Shell {
public:
    void showMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    [[noreturn]] void endProcess() override { std::exit(1); }
};

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM.bas\n", argv[0]);
        return 2;
    }
    CollectingScreen screen;
    IdlePump pump;
    SystemClock clock;
    CancelledDialog dialog;
    StderrShell shell;
    runtimeHost.screen = &screen;
    runtimeHost.pump = &pump;
    runtimeHost.clock = &clock;
    runtimeHost.inputDialog = &dialog;
    runtimeHost.shell = &shell;
    runtimeHost.speech = nullptr;  // PRINT writes the screen and speaks nothing
    runtimeHost.timer = nullptr;
    runtimeHost.waves = nullptr;

    try {
        const auto program = basic::LoadFile(argv[1]);
        basic::Run(*program, {0, 0});
    } catch (const KvError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    std::vector<std::string> printed = screen.scrolledOff;
    printed.insert(printed.end(), screen.lines.begin(), screen.lines.end());
    for (auto& line : printed) line = WithoutTrailingBlanks(line);
    while (!printed.empty() && printed.back().empty()) printed.pop_back();
    for (const auto& line : printed) std::printf("%s\n", line.c_str());
    return 0;
}
