// Running BASIC programs made of arbitrary bytes, on a silent host, each with a budget of
// statements: a run ends, or ends with a message naming its line (the budget's own message
// included); nothing else may happen. INPUT is answered by turns with a few typical lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "fuzz/SilentHost.h"
#include "runtime/Host.h"
#include "runtime/Input.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"

namespace {

class Dialog : public InputDialogPort {
public:
    std::string edit;
    unsigned turn = 0;
    void setEditText(const std::string& text) override { edit = text; }
    std::string editText() const override { return edit; }
    void activateEdit() override {}
    int showModal() override {
        static const char* const kLines[] = {"12", "abc, 3", "\"q,r\", -1e3", "", "%ff", ",x"};
        edit = kLines[turn++ % (sizeof kLines / sizeof *kLines)];
        return turn % 7 == 0 ? 2 : 1;
    }
};

class Quiet : public Shell {
public:
    void showMessage(const std::string&) override {}
    [[noreturn]] void endProcess() override { std::abort(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryScreen screen;
    static EventlessPump pump;
    static Dialog dialog;
    static StillClock clock;
    static Quiet shell;
    runtimeHost = RuntimeHost{&screen, &pump, nullptr, nullptr, &dialog, &clock, &shell, nullptr};
    soundsEnabled = false;
    voiceAllowed = true;
    screen.lines.assign(kScreenLines, std::string());
    screenCursor->SetLine(0);
    RuntimeReset();
    pendingKey = size % 2 ? "a" : "";

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const basic::Program> program;
    try {
        program = basic::Load(basic::SourceToCp1250(bytes));
    } catch (const basic::LoadError&) {
        return 0;
    }
    try {
        basic::Run(*program, {5000, 0});
    } catch (const KvError& error) {
        if (std::string_view(error.what()).find(' ') == std::string_view::npos) std::abort();
    }
    if (screen.lines.size() != kScreenLines) std::abort();
    return 0;
}
