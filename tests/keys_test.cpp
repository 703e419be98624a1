// Qt key events as virtual-key codes, the key-down table with Windows auto-repeat
// semantics, and the text that a key produces.

#include <QKeyEvent>
#include <gtest/gtest.h>

#include "platform/QtKeys.h"
#include "runtime/KeyTable.h"

namespace {

// A key press whose text is what the key types; autoRepeat marks the presses sent while a key is
// held.
QKeyEvent press(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                bool autoRepeat = false) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text, autoRepeat);
}

QKeyEvent release(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  bool autoRepeat = false) {
    return QKeyEvent(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
}

// A key counts as down when bit 0x80 of the value GetKeyState returns is set.
bool down(int code) { return (GetKeyState(code) & 0x80) != 0; }

struct KeyCase {
    int qtKey;
    // When set, the event carries Qt::KeypadModifier, which can change the code. For example,
    // Key_5 gives 101 and Key_Slash gives 111 on the keypad, but 191 off it.
    bool keypad;
    int code;
};
// gtest uses this to name a failing parameter, with the Qt key in hex and the code in decimal.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "Qt key 0x" << std::hex << c.qtKey << " -> " << std::dec << c.code;
}

class QtKeyCodes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(QtKeyCodes, MapToVirtualKeys) {
    const auto& c = GetParam();
    auto event = press(c.qtKey, {}, c.keypad ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(VirtualKeyFromQt(&event), c.code) << std::hex << c.qtKey;
}

// Several Qt keys share one code: Backtab gives Tab's 9, keypad Enter gives Return's 13, and
// Question and the dead acute and caron give Slash's 191. Character keys such as Key_Exclam,
// 0x011A and Key_Eacute give the digit codes '1', '2' and '0'.
INSTANTIATE_TEST_SUITE_P(
    Keys, QtKeyCodes,
    ::testing::Values(
        KeyCase{Qt::Key_Backspace, false, 8}, KeyCase{Qt::Key_Tab, false, 9}, KeyCase{Qt::Key_Backtab, false, 9},
        KeyCase{Qt::Key_Return, false, 13}, KeyCase{Qt::Key_Enter, true, 13}, KeyCase{Qt::Key_Shift, false, 16},
        KeyCase{Qt::Key_Control, false, 17}, KeyCase{Qt::Key_Alt, false, 18}, KeyCase{Qt::Key_Escape, false, 27},
        KeyCase{Qt::Key_Space, false, 32}, KeyCase{Qt::Key_PageUp, false, 33}, KeyCase{Qt::Key_PageDown, false, 34},
        KeyCase{Qt::Key_End, false, 35}, KeyCase{Qt::Key_Home, false, 36}, KeyCase{Qt::Key_Left, false, 37},
        KeyCase{Qt::Key_Up, false, 38}, KeyCase{Qt::Key_Right, false, 39}, KeyCase{Qt::Key_Down, false, 40},
        KeyCase{Qt::Key_Left, true, 37}, KeyCase{Qt::Key_Delete, false, 46}, KeyCase{Qt::Key_0, false, 48},
        KeyCase{Qt::Key_9, false, 57}, KeyCase{Qt::Key_A, false, 65}, KeyCase{Qt::Key_F, false, 70},
        KeyCase{Qt::Key_Z, false, 90}, KeyCase{Qt::Key_F1, false, 112}, KeyCase{Qt::Key_F4, false, 115},
        KeyCase{Qt::Key_F12, false, 123}, KeyCase{Qt::Key_5, true, 101}, KeyCase{Qt::Key_Slash, true, 111},
        KeyCase{Qt::Key_Slash, false, 191}, KeyCase{Qt::Key_Question, false, 191},
        KeyCase{Qt::Key_Dead_Acute, false, 191}, KeyCase{Qt::Key_Dead_Caron, false, 191},
        KeyCase{Qt::Key_Semicolon, false, 186}, KeyCase{Qt::Key_Equal, false, 187}, KeyCase{Qt::Key_Comma, false, 188},
        KeyCase{Qt::Key_Minus, false, 189}, KeyCase{Qt::Key_Period, false, 190}, KeyCase{Qt::Key_QuoteLeft, false, 192},
        KeyCase{Qt::Key_BracketLeft, false, 219}, KeyCase{Qt::Key_Apostrophe, false, 222},
        KeyCase{Qt::Key_Exclam, false, '1'}, KeyCase{0x011A /* Ě */, false, '2'}, KeyCase{Qt::Key_Eacute, false, '0'},
        KeyCase{Qt::Key_Dead_Diaeresis, false, 223}),
    [](const auto& info) { return "Key" + std::to_string(info.index); });

TEST(QtKeys, KeysWithoutACodeCountAsCharacterKeysWhenTheyTypeSomething) {
    // A key with no code of its own still yields 223 if it types text, and 0 if it types nothing.
    auto typing = press(Qt::Key_unknown, "x");
    auto silent = press(Qt::Key_unknown);
    EXPECT_EQ(VirtualKeyFromQt(&typing), 223);
    EXPECT_EQ(VirtualKeyFromQt(&silent), 0);
}

TEST(QtKeys, SlashIsKey191OnlyRightOfTheFullStop) {
    // Both events have the same Qt key and text but different native scan codes and modifiers,
    // giving 191 for one and 223 for the other. The Qt key alone therefore does not decide the
    // code.
    QKeyEvent usSlash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, 61, '/', 0, "/");
    QKeyEvent czechSlash(QEvent::KeyPress, Qt::Key_Slash, Qt::ShiftModifier, 34, '/', 0, "/");
    EXPECT_EQ(VirtualKeyFromQt(&usSlash), 191);
    EXPECT_EQ(VirtualKeyFromQt(&czechSlash), 223);
}

class KeyTracking : public ::testing::Test {
protected:
    // The key table is shared state, so each test starts with no key down.
    void SetUp() override { KeyTableClear(); }
};

TEST_F(KeyTracking, AutoRepeatKeepsTheKeyDownUntilTheRealRelease) {
    auto first = press(Qt::Key_F, "f");
    TrackKeyEvent(&first);
    EXPECT_TRUE(down('F'));
    for (int i = 0; i < 3; ++i) {
        // An auto-repeated release is not a real release, so the key stays down through every
        // repeat pair. Only the final release without the repeat flag clears it.
        auto repeatUp = release(Qt::Key_F, "f", Qt::NoModifier, true);
        EXPECT_FALSE(IsRealKeyRelease(&repeatUp));
        TrackKeyEvent(&repeatUp);
        EXPECT_TRUE(down('F'));
        auto repeatDown = press(Qt::Key_F, "f", Qt::NoModifier, true);
        TrackKeyEvent(&repeatDown);
        EXPECT_TRUE(down('F'));
    }
    auto up = release(Qt::Key_F, "f");
    EXPECT_TRUE(IsRealKeyRelease(&up));
    TrackKeyEvent(&up);
    EXPECT_FALSE(down('F'));
}

TEST_F(KeyTracking, ChordKeysStayDownTogether) {
    auto f = press(Qt::Key_F, "f");
    auto j = press(Qt::Key_J, "j");
    TrackKeyEvent(&f);
    TrackKeyEvent(&j);
    EXPECT_TRUE(down('F') && down('J'));
    auto fUp = release(Qt::Key_F, "f");
    // Keys are tracked one by one: releasing F clears only F, and J stays down.
    TrackKeyEvent(&fUp);
    EXPECT_FALSE(down('F'));
    EXPECT_TRUE(down('J'));
}

TEST_F(KeyTracking, AReleaseNeverSeenPressedIsHarmless) {
    auto up = release(Qt::Key_K);
    // A release that has no matching press leaves the key up and does not fail.
    TrackKeyEvent(&up);
    EXPECT_FALSE(down('K'));
}

TEST_F(KeyTracking, ModifiersFollowTheEventsState) {
    // The Shift key-down went to a menu short-cut; the next key still sees Shift held.
    auto shiftedA = press(Qt::Key_A, "A", Qt::ShiftModifier | Qt::ControlModifier);
    TrackKeyEvent(&shiftedA);
    EXPECT_TRUE(down(16));
    EXPECT_TRUE(down(17));
    EXPECT_FALSE(down(18));
    auto plainUp = release(Qt::Key_A, "a");
    TrackKeyEvent(&plainUp);
    EXPECT_FALSE(down(16));
    EXPECT_FALSE(down(17));
}

TEST_F(KeyTracking, AModifierKeysOwnEventsDecide) {
    // For a modifier key's own event, the key itself decides. An Alt press with no Alt flag still
    // sets 18. A Shift press whose flags show only Alt sets 16, and the Shift release clears 16
    // while its Alt flag keeps 18 down.
    auto altDown = press(Qt::Key_Alt);
    TrackKeyEvent(&altDown);
    EXPECT_TRUE(down(18));
    // The release of Shift still carries Shift in its modifiers.
    auto shiftDown = press(Qt::Key_Shift, {}, Qt::AltModifier);
    auto shiftUp = release(Qt::Key_Shift, {}, Qt::ShiftModifier | Qt::AltModifier);
    TrackKeyEvent(&shiftDown);
    EXPECT_TRUE(down(16));
    TrackKeyEvent(&shiftUp);
    EXPECT_FALSE(down(16));
    EXPECT_TRUE(down(18));
}

struct TextCase {
    int qtKey;
    QString text;
    // The bytes KeyToChar should give back in the code page, for example "\xE9" for the press
    // whose text is "é".
    std::string produced;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << "text \"" << c.text.toStdString() << "\""; }

class KeyTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(KeyTexts, AreTheLastPressesTextInTheCodePage) {
    const auto& c = GetParam();
    auto event = press(c.qtKey, c.text);
    // The text is stored when the press is tracked and read back by the key's code. Left and the
    // dead acute type nothing, and the Delete, Slash and Key_unknown cases also give empty text.
    TrackKeyEvent(&event);
    EXPECT_EQ(KeyToChar(VirtualKeyFromQt(&event)), c.produced);
}

INSTANTIATE_TEST_SUITE_P(Texts, KeyTexts,
                         ::testing::Values(TextCase{Qt::Key_A, "a", "a"}, TextCase{Qt::Key_A, "A", "A"},
                                           TextCase{Qt::Key_Eacute, QString::fromUtf8("é"), "\xE9"},
                                           TextCase{0x0158, QString::fromUtf8("ř"), "\xF8"},
                                           TextCase{Qt::Key_Backspace, "\b", "\b"},
                                           TextCase{Qt::Key_Escape, "\x1b", "\x1b"},
                                           TextCase{Qt::Key_Delete, "\x7f", ""}, TextCase{Qt::Key_Left, "", ""},
                                           TextCase{Qt::Key_unknown, QString::fromUtf8("Ж"), ""},
                                           TextCase{Qt::Key_A, "abc", "ab"}, TextCase{Qt::Key_Slash, "/", ""},
                                           TextCase{Qt::Key_Dead_Acute, "", ""}),
                         [](const auto& info) { return "Text" + std::to_string(info.index); });

// A key that was never tracked has no stored text.
TEST(KeyTexts, KeyNeverPressedGivesNothing) { EXPECT_EQ(KeyToChar('Q'), ""); }

// Alt with a character key is a menu key: no text, and so no character for the windows.
// Alt with Ctrl (AltGr on Windows) and Alt with a control character keep theirs.
TEST(KeyTexts, AltWithACharacterKeyTypesNothing) {
    auto altX = press(Qt::Key_X, "x", Qt::AltModifier);
    auto altShiftX = press(Qt::Key_X, "X", Qt::AltModifier | Qt::ShiftModifier);
    // Ctrl with Alt is not a menu key and keeps its "\\". Alt with Backspace also keeps its
    // control character.
    auto ctrlAltQ = press(Qt::Key_Q, "\\", Qt::AltModifier | Qt::ControlModifier);
    auto altBackspace = press(Qt::Key_Backspace, "\b", Qt::AltModifier);
    EXPECT_TRUE(IsMenuKey(&altX));
    EXPECT_EQ(KeyEventText(&altX), "");
    EXPECT_EQ(KeyEventText(&altShiftX), "");
    EXPECT_FALSE(IsMenuKey(&ctrlAltQ));
    EXPECT_EQ(KeyEventText(&ctrlAltQ), "\\");
    EXPECT_EQ(KeyEventText(&altBackspace), "\b");
    // Tracking the menu key stores no text, so KeyToChar('X') gives nothing afterwards.
    TrackKeyEvent(&altX);
    EXPECT_EQ(KeyToChar('X'), "");
}

// A letter composed with a dead key counts as its base letter's key.
struct ComposedCase {
    char32_t character;
    int qtKey;
};
void PrintTo(const ComposedCase& c, std::ostream* os) { *os << "U+" << std::hex << int(c.character); }

class ComposedKeys : public ::testing::TestWithParam<ComposedCase> {};

// A composed letter maps to its base letter's key, as ď gives Key_D and ů gives Key_U. Characters
// with no base letter map to their own key, as ´ gives Key_acute and ß gives Key_ssharp.
TEST_P(ComposedKeys, AreTheirBaseLettersKey) { EXPECT_EQ(QtKeyOfCharacter(GetParam().character), GetParam().qtKey); }

INSTANTIATE_TEST_SUITE_P(
    Characters, ComposedKeys,
    ::testing::Values(ComposedCase{U'\u010F' /* ď */, Qt::Key_D}, ComposedCase{U'\u010E' /* Ď */, Qt::Key_D},
                      ComposedCase{U'\u00F4' /* ô */, Qt::Key_O}, ComposedCase{U'\u00E4' /* ä */, Qt::Key_A},
                      ComposedCase{U'\u00C9' /* É */, Qt::Key_E}, ComposedCase{U'\u016F' /* ů */, Qt::Key_U},
                      ComposedCase{U'x', Qt::Key_X}, ComposedCase{U'7', Qt::Key_7},
                      ComposedCase{U'\u00B4' /* ´ */, Qt::Key_acute}, ComposedCase{U'\u00DF' /* ß */, Qt::Key_ssharp}),
    [](const auto& info) { return "Character" + std::to_string(info.index); });

}  // namespace
