// The codes a running program reads for keys pressed in the main window.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "input/ProgramKeys.h"
#include "runtime/KeyTable.h"

namespace {

// In `code`, an empty string is the answer the Shift, Ctrl and Alt cases call clearing, and
// std::nullopt the answer for keys whose cases say they leave the buffer.
struct KeyCase {
    const char* what;
    HeldKeys held;
    int key;
    bool shift;
    std::optional<std::string> code;
};

TEST(ProgramKeys, KeysHeldKeyAndShiftGiveTheCode) {
    const HeldKeys none;
    HeldKeys up;
    up.up = true;
    HeldKeys upLeft = up;
    upLeft.left = true;
    HeldKeys downShift;
    downShift.down = downShift.shift = true;
    HeldKeys rightSpace;
    rightSpace.right = rightSpace.space = true;
    // All six flags are set, so the order of HeldKeys' members does not matter here.
    HeldKeys allArrowsShiftSpace{true, true, true, true, true, true};
    // The arrow codes in these cases add up from 0x80: Up alone gives 0x81, Up with Left 0x85,
    // Down with Shift 0x92, Right with Space 0xa8, everything 0xbf, and nothing held 0x80.
    const KeyCase cases[] = {
        {"Backspace", none, vk::Back, false, std::string(1, '\x08')},
        {"Shift+Backspace", none, vk::Back, true, std::string(1, '\x19')},
        {"F6", none, vk::F6, false, std::string(1, '\x08')},
        {"Shift+F6", none, vk::F6, true, std::string(1, '\x19')},
        {"Enter", none, vk::Return, false, std::string(1, '\r')},
        {"F8", none, vk::F8, true, std::string(1, '\r')},
        {"Escape", none, vk::Escape, false, std::string(1, '\x1b')},
        {"F7", none, vk::F7, false, std::string(1, '\x07')},
        {"Shift clears", none, vk::Shift, true, std::string()},
        {"Ctrl clears", none, vk::Control, false, std::string()},
        {"Alt clears", none, vk::Menu, false, std::string()},
        {"a letter leaves the buffer", none, 'A', false, std::nullopt},
        {"F2 leaves the buffer", none, vk::F2, false, std::nullopt},
        {"Up", up, vk::Up, false, std::string(1, '\x81')},
        {"Up with Left held", upLeft, vk::Left, false, std::string(1, '\x85')},
        {"Down with Shift held", downShift, vk::Down, true, std::string(1, '\x92')},
        {"Right with Space held", rightSpace, vk::Right, false, std::string(1, '\xa8')},
        {"every arrow, Shift and Space", allArrowsShiftSpace, vk::Up, true, std::string(1, '\xbf')},
        // The arrow's own key need not be in the table yet: the code counts what is held.
        {"an arrow not yet held", none, vk::Left, false, std::string(1, '\x80')},
    };
    // Each case runs through ProgramKeyCode with its own key, Shift flag and held set; a failure
    // is labelled by `what`.
    for (const KeyCase& c : cases) EXPECT_EQ(ProgramKeyCode(c.key, c.shift, c.held), c.code) << c.what;
}

TEST(ProgramKeys, ModifiersAddToAnArrowCodeAsHeldWhenAsked) {
    HeldKeys held;
    held.down = true;
    // With only Down held ArrowCode gives 0x82; WithHeldModifiers adds 0x10 for Shift, then 0x20
    // more once Space is held, giving 0x92 and 0xb2.
    const char code = ArrowCode(held);
    EXPECT_EQ(code, '\x82');
    held.shift = true;
    EXPECT_EQ(WithHeldModifiers(code, held), '\x92');
    held.space = true;
    EXPECT_EQ(WithHeldModifiers(code, held), '\xb2');
}

TEST(ProgramKeys, HeldKeysComeFromTheKeyTable) {
    // The key table is shared state, so it is emptied before the presses and again afterwards,
    // keeping them out of other tests.
    KeyTableClear();
    KeyTablePress(vk::Up);
    KeyTablePress(vk::Space);
    const HeldKeys held = HeldKeysNow();
    EXPECT_TRUE(held.up);
    EXPECT_TRUE(held.space);
    EXPECT_FALSE(held.down || held.left || held.right || held.shift);
    KeyTableClear();
}

}  // namespace
