// INPUT on arbitrary typed lines: the first byte chooses how many items are read (low four
// bits, plus one) and whether the dialog is cancelled (bit 4); then one mode byte per item;
// the rest is the line that the user confirms each time the dialog opens. Every item must be
// a piece of the line, and the screen must keep its shape while the prompts are printed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/SilentHost.h"
#include "runtime/Host.h"
#include "runtime/Input.h"
#include "runtime/Screen.h"

namespace {

class Dialog : public InputDialogPort {
public:
    std::string line;
    std::string edit;
    int result = 1;
    void setEditText(const std::string& text) override { edit = text; }
    std::string editText() const override { return edit; }
    void activateEdit() override {}
    int showModal() override {
        edit = line;
        return result;
    }
};

MemoryScreen screen;
EventlessPump pump;
Dialog dialog;
StillClock clock;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    runtimeHost = RuntimeHost{&screen, &pump, nullptr, nullptr, &dialog, &clock, nullptr};
    screen.lines.assign(kScreenLines, std::string());
    screenCursor->SetColumn(0);
    screenCursor->SetLine(0);
    pendingInput.clear();

    const std::size_t calls = (data[0] & 15u) + 1;
    dialog.result = (data[0] & 16u) ? 2 : 1;
    std::vector<uint8_t> modes;
    std::size_t at = 1;
    for (; at < size && modes.size() < calls; ++at) modes.push_back(data[at]);
    dialog.line.assign(reinterpret_cast<const char*>(data + at), size - at);

    std::string variable;
    for (uint8_t mode : modes) {
        InputItem(variable, mode);
        if (variable.size() > dialog.line.size() || dialog.line.find(variable) == std::string::npos) std::abort();
        if (pendingInput.size() > dialog.line.size()) std::abort();
        if (dialog.result != 1 && !(variable.empty() && pendingInput.empty())) std::abort();
    }
    if (screen.lines.size() != static_cast<std::size_t>(kScreenLines)) std::abort();
    if (screenCursor->GetColumn() > kScreenWidth || screenCursor->GetLine() >= kScreenLines) std::abort();
    return 0;
}
