#pragma once
// Windows virtual-key codes and the key-down table that answers GetKeyState-style
// questions. The windows feed it from their own key events (platform/QtKeys.h); the
// braille chords and the arrow codes read it.

#include <cstdint>

namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32, PageUp = 33,
              PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46, F1 = 112,
              F2 = 113, F4 = 115, F6 = 117, F7 = 118, F8 = 119, Oem2 = 191;
}  // namespace vk

// Bit 0x80 is set while the key is down.
int16_t GetKeyState(int virtualKey);
bool IsKeyDown(int virtualKey);
void KeyTablePress(int virtualKey);
void KeyTableRelease(int virtualKey);  // a release never seen pressed is harmless
void KeyTableClear();
