#include "input/ProgramKeys.h"

#include <cstdint>

#include "runtime/KeyTable.h"

HeldKeys HeldKeysNow() {
    return {IsKeyDown(vk::Up),    IsKeyDown(vk::Down),  IsKeyDown(vk::Left),
            IsKeyDown(vk::Right), IsKeyDown(vk::Shift), IsKeyDown(vk::Space)};
}

bool IsArrowKey(int virtualKey) {
    return virtualKey == vk::Left || virtualKey == vk::Up || virtualKey == vk::Right || virtualKey == vk::Down;
}

char ArrowCode(const HeldKeys& held) {
    const int code = 128 + (held.up ? 1 : 0) + (held.down ? 2 : 0) + (held.left ? 4 : 0) + (held.right ? 8 : 0);
    return static_cast<char>(code);
}

char WithHeldModifiers(char code, const HeldKeys& held) {
    int withModifiers = static_cast<uint8_t>(code);
    if (held.shift) withModifiers += 16;
    if (held.space) withModifiers += 32;
    return static_cast<char>(withModifiers);
}

std::optional<std::string> ProgramKeyCode(int virtualKey, bool shiftHeld, const HeldKeys& held) {
    switch (virtualKey) {
        case vk::Back:
        case vk::F6: return std::string(1, shiftHeld ? char(25) : char(8));
        case vk::Return:
        case vk::F8: return std::string(1, '\r');
        case vk::Escape: return std::string(1, '\x1b');
        case vk::F7: return std::string(1, '\x07');
        case vk::Shift:
        case vk::Control:
        case vk::Menu: return std::string();
        default: break;
    }
    if (IsArrowKey(virtualKey)) return std::string(1, WithHeldModifiers(ArrowCode(held), held));
    return std::nullopt;
}
