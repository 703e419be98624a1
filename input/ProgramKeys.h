#pragma once
// The codes a running program reads for the keys pressed in the main window: control
// characters for Backspace, Enter, Escape and a few function keys, and for the arrows one
// byte that says which arrows are held together (128 + 1 Up, 2 Down, 4 Left, 8 Right), with
// 16 added while Shift is held and 32 while Space is.

#include <optional>
#include <string>

// The keys held down that change an arrow's code.
struct HeldKeys {
    bool up = false, down = false, left = false, right = false;
    bool shift = false, space = false;
};

// The keys held now, as the key table knows them.
HeldKeys HeldKeysNow();

bool IsArrowKey(int virtualKey);
// The arrows' code without Shift and Space: 128 plus the arrows held.
char ArrowCode(const HeldKeys& held);
// An arrows' code with 16 for a held Shift and 32 for a held Space added.
char WithHeldModifiers(char code, const HeldKeys& held);

// What a key going down leaves in the program's one-key buffer: a code, an empty text for a
// modifier key (Shift, Ctrl, Alt clear the buffer), or nothing for a key that leaves the
// buffer as it was (letters arrive as characters instead). `shiftHeld` is the event's own
// Shift state.
std::optional<std::string> ProgramKeyCode(int virtualKey, bool shiftHeld, const HeldKeys& held);
