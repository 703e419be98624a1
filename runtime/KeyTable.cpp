#include "runtime/KeyTable.h"

#include <array>

namespace {
std::array<bool, 256> keyDown{};
}

int16_t GetKeyState(int virtualKey) {
    return (virtualKey >= 0 && virtualKey < 256 && keyDown[virtualKey]) ? int16_t(0x80) : int16_t(0);
}
bool IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x80) != 0; }
void KeyTablePress(int virtualKey) {
    if (virtualKey >= 0 && virtualKey < 256) keyDown[virtualKey] = true;
}
void KeyTableRelease(int virtualKey) {
    if (virtualKey >= 0 && virtualKey < 256) keyDown[virtualKey] = false;
}
void KeyTableClear() { keyDown.fill(false); }
