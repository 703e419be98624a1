// The text screen: writing, wrapping, scrolling, the PRINT modes, the tab stops, the pauses
// before speech and the printed form of numbers.

#include "runtime/Screen.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Input.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"

namespace {

// A test name from a case's text: letters and digits kept, other characters dropped.
std::string CaseName(std::size_t index, const std::string& text) {
    // The index prefix keeps names apart that the filter would merge: "12" and "-12" both keep
    // only "12", "INF" and "-INF" both "INF", and "0,5" becomes "05".
    std::string name = "Case" + std::to_string(index) + "_";
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
    return name;
}

// The text followed by blanks up to column 80.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

class ScreenTest : public ::testing::Test {
protected:
    // The host is declared first because speech takes host.pump when it is built, and members are
    // built in declaration order.
    FakeHost host;
    FakeSpeech speech{host.pump};

    void SetUp() override {
        screenCursor->SetColumn(0);
        screenCursor->SetLine(0);
        printMode = 0;
        decimalSeparator = ',';
        voiceAllowed = true;
        speech.useSapi5Voice();
    }
    // Drops voice5 and clears useSapi5, so the next test does not start with them still set.
    void TearDown() override {
        voice5.reset();
        useSapi5 = false;
    }

    // The casts to uint8_t limit the column and line to 0 through 255.
    void setCursor(int col, int line) {
        screenCursor->SetColumn(static_cast<uint8_t>(col));
        screenCursor->SetLine(static_cast<uint8_t>(line));
    }
    // ScreenWrite takes no mode and reads it from the global printMode, so the mode is set first.
    void write(const std::string& text, uint8_t mode) {
        printMode = mode;
        ScreenWrite(text);
    }
    void expectCursor(int col, int line) {
        EXPECT_EQ(screenCursor->GetColumn(), col);
        EXPECT_EQ(screenCursor->GetLine(), line);
    }
};

// The alphabet repeats every 26 characters, so text from different offsets differs and a wrap in
// the wrong place shows as wrong letters; Letters(28) is "a" to "z" then "ab".
std::string Letters(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('a' + i % 26);
    return out;
}

// Runs first, so that the defaults are seen even when the whole file runs in one process.
TEST(ScreenStartTest, ModuleStartDefaults) {
    // A plain TEST with no ScreenTest fixture, so nothing is reset beforehand and the values
    // checked are the module's own starting ones.
    EXPECT_EQ(screenCursor->GetColumn(), 0);
    EXPECT_EQ(screenCursor->GetLine(), 0);
    EXPECT_EQ(printMode, 0);
    EXPECT_EQ(pendingInput, "");
    EXPECT_EQ(lastSoundSet, 1);
    EXPECT_EQ(lastDuration, 1);
}

// ---- writing and wrapping ----

struct WriteCase {
    const char* name;
    int col, line;
    std::string before;  // what the cursor's line holds before the write
    std::string text;
    uint8_t mode;
    int endCol, endLine;
    // Lines not listed are not checked; a line the write touched comes back padded to 80 blanks,
    // and an untouched line stays "".
    std::vector<std::pair<int, std::string>> lines;  // expected lines, exactly
};

class ScreenWriteTest : public ScreenTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ScreenWriteTest, WritesWrapsAndMovesTheCursor) {
    const WriteCase& c = GetParam();
    // `before` is placed straight into the fake screen so that the write meets existing text on
    // its line.
    host.screen.lines[c.line] = c.before;
    setCursor(c.col, c.line);
    write(c.text, c.mode);
    for (const auto& [index, expected] : c.lines) EXPECT_EQ(host.screen.lines[index], expected) << "line " << index;
    expectCursor(c.endCol, c.endLine);
    // However far the text wraps or scrolls, the screen keeps exactly 24 lines.
    EXPECT_EQ(host.screen.lines.size(), 24u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenWriteTest,
    ::testing::Values(
        WriteCase{"OverwritesAfterPadding",
                  10,
                  3,
                  "abc",
                  "xyz",
                  1,
                  13,
                  3,
                  {{3, "abc" + std::string(7, ' ') + "xyz" + std::string(67, ' ')}}},
        WriteCase{"OverwritesInPlace", 2, 0, "abcdef", "XY", 1, 4, 0, {{0, Padded("abXYef")}}},
        WriteCase{"HundredCharactersWrapOnce",
                  0,
                  5,
                  "",
                  Letters(100),
                  0,
                  0,
                  7,
                  {{5, Letters(80)}, {6, Padded(Letters(100).substr(80))}, {7, ""}}},
        WriteCase{"ExactFitDoesNotWrap",
                  10,
                  2,
                  "",
                  Letters(70),
                  1,
                  80,
                  2,
                  {{2, std::string(10, ' ') + Letters(70)}, {3, ""}}},
        WriteCase{"FullLineThenStay", 0, 1, "", Letters(80), 1, 80, 1, {{1, Letters(80)}, {2, ""}}},
        WriteCase{"TwoFullLinesEndAtColumn80",
                  0,
                  1,
                  "",
                  Letters(160),
                  1,
                  80,
                  2,
                  {{1, Letters(80)}, {2, Letters(160).substr(80)}, {3, ""}}},
        WriteCase{"OneBeyondTheLine",
                  0,
                  1,
                  "",
                  Letters(81),
                  1,
                  1,
                  2,
                  {{1, Letters(80)}, {2, Padded(Letters(81).substr(80))}}},
        WriteCase{"EmptyTextOnlyPads", 4, 6, "ab", "", 1, 4, 6, {{6, Padded("ab")}}},
        WriteCase{"EmptyTextModeZeroPadsAndMovesOn", 4, 6, "", "", 0, 0, 7, {{6, std::string(80, ' ')}, {7, ""}}},
        WriteCase{"UnknownModeStays", 0, 0, "", "ab", 7, 2, 0, {{0, Padded("ab")}}},
        WriteCase{"LongerLineKeepsItsLength", 0, 0, Letters(90), "XY", 1, 2, 0, {{0, "XY" + Letters(90).substr(2)}}},
        WriteCase{"LongTextFillsLineAfterLine",
                  0,
                  0,
                  "",
                  Letters(1000),
                  1,
                  40,
                  12,
                  {{11, Letters(960).substr(880)}, {12, Padded(Letters(1000).substr(960))}, {13, ""}}},
        WriteCase{"VeryLongTextScrollsManyTimes",
                  0,
                  0,
                  "",
                  Letters(4000),
                  1,
                  80,
                  23,
                  {{22, Letters(4000).substr(3840, 80)}, {23, Letters(4000).substr(3920)}}},
        WriteCase{"WrapOnTheLastLineScrolls",
                  0,
                  22,
                  "",
                  Letters(200),
                  1,
                  40,
                  23,
                  {{21, Letters(80)}, {22, Letters(160).substr(80)}, {23, Padded(Letters(200).substr(160))}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, FromColumn80ANonEmptyWriteStartsOnTheNextLine) {
    setCursor(0, 4);
    write(Letters(80), 1);
    write("xy", 1);
    EXPECT_EQ(host.screen.lines[4], Letters(80));
    EXPECT_EQ(host.screen.lines[5], Padded("xy"));
    expectCursor(2, 5);
}

// An empty write at column 80 neither moves the cursor nor touches the next line.
TEST_F(ScreenTest, AtColumn80AnEmptyWriteStays) {
    setCursor(0, 4);
    write(Letters(80), 1);
    write("", 1);
    expectCursor(80, 4);
    EXPECT_EQ(host.screen.lines[5], "");
}

TEST_F(ScreenTest, NewLineOnTheLastLineScrollsUp) {
    for (int i = 0; i < 24; ++i) host.screen.lines[i] = "line " + std::to_string(i);
    setCursor(0, 23);
    write("", 0);
    ASSERT_EQ(host.screen.lines.size(), 24u);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(host.screen.lines[i], "line " + std::to_string(i + 1));
    EXPECT_EQ(host.screen.trimmed(22), "line 23");
    EXPECT_EQ(host.screen.lines[23], "");
    expectCursor(0, 23);
    write("next", 1);
    EXPECT_EQ(host.screen.trimmed(23), "next");
}

// ---- tab stops of mode 2 ----

struct TabCase {
    int fromCol;
    int endCol, endLineDelta;
};

class TabStopTest : public ScreenTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabStopTest, MovesToTheNextStop) {
    const TabCase& c = GetParam();
    setCursor(c.fromCol, 10);
    write("", 2);
    expectCursor(c.endCol, 10 + c.endLineDelta);
}

INSTANTIATE_TEST_SUITE_P(Columns, TabStopTest,
                         ::testing::Values(TabCase{0, 0, 0}, TabCase{1, 2, 0}, TabCase{2, 8, 0}, TabCase{7, 8, 0},
                                           TabCase{9, 10, 0}, TabCase{11, 16, 0}, TabCase{16, 16, 0},
                                           TabCase{25, 26, 0}, TabCase{71, 72, 0}, TabCase{72, 72, 0},
                                           TabCase{73, 0, 1}, TabCase{79, 0, 1}, TabCase{80, 0, 1}),
                         [](const auto& info) { return "From" + std::to_string(info.param.fromCol); });

TEST_F(ScreenTest, TabAfterOneCharacterAtColumnZeroGoesToColumnTwo) {
    setCursor(0, 0);
    // "x" leaves the cursor at column 1, and from there the tab goes to 2, as in the case from
    // column 1.
    write("x", 2);
    expectCursor(2, 0);
}

// ---- PRINT of texts and the pauses before speech ----

TEST_F(ScreenTest, EmptyTextWithModeZeroMovesToTheNextLineSilently) {
    setCursor(5, 3);
    PrintText("", 0);
    expectCursor(0, 4);
    EXPECT_TRUE(speech.spoken().empty());
    EXPECT_TRUE(host.clock.sleeps.empty());
}

struct PauseCase {
    const char* name;
    std::string text;  // UTF-8
    // Each pause is one 300 ms sleep of the fake clock.
    int pauses;
    std::vector<std::string> spoken;  // UTF-8
};

class LeadingPauseTest : public ScreenTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(LeadingPauseTest, ShowsTheTextAndPausesBeforeSpeaking) {
    const PauseCase& c = GetParam();
    // The cases are written in UTF-8 but the screen and speech work in Windows-1250, so the text
    // and the expected speech are converted first.
    const std::string text = Utf8ToCp1250(c.text);
    PrintText(text, 0);
    EXPECT_EQ(host.screen.lines[0], Padded(text));
    EXPECT_EQ(host.clock.sleeps, std::vector<int>(c.pauses, 300));
    std::vector<std::string> expected;
    for (const auto& s : c.spoken) expected.push_back(Utf8ToCp1250(s));
    EXPECT_EQ(speech.spoken(), expected);
    expectCursor(0, 1);
}

// Each leading mark gives one pause and is not spoken, and blanks or a control character before a
// mark are dropped with it: "  .abc" pauses once and says "abc", ";;" pauses twice and says
// nothing, and "\t;x" says "x". A blank after a mark ends the run, so ". ;x" says " ;x"; "  hello"
// has no mark, so its blanks are spoken.
INSTANTIATE_TEST_SUITE_P(Texts, LeadingPauseTest,
                         ::testing::Values(PauseCase{"BlanksThenFullStop", "  .abc", 1, {"abc"}},
                                           PauseCase{"MarkInside", "a.b", 0, {"a.b"}},
                                           PauseCase{"BlankEndsTheMarks", ". ;x", 1, {" ;x"}},
                                           PauseCase{"TwoMarks", ";,medzerník,;", 2, {"medzerník,;"}},
                                           PauseCase{"QuestionMark", "?ok", 1, {"ok"}},
                                           PauseCase{"OnlyMarks", ";;", 2, {}},
                                           PauseCase{"LeadingBlanksSpoken", "  hello", 0, {"  hello"}},
                                           PauseCase{"OnlyBlanks", "   ", 0, {"   "}},
                                           PauseCase{"ControlCharacterBeforeMark", "\t;x", 1, {"x"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, NationalLettersAreNotControlCharacters) {
    // "ž" is byte 0x9E in Windows-1250: above 32, so no pause rule applies.
    const std::string text = Utf8ToCp1250("ž;");
    // The mark comes after the letter, so the text is spoken whole, mark included, without a
    // pause.
    PrintText(text, 0);
    EXPECT_TRUE(host.clock.sleeps.empty());
    EXPECT_EQ(speech.spoken(), std::vector<std::string>{text});
}

TEST_F(ScreenTest, PrintTextSetsThePrintMode) {
    // Mode 2 stays in printMode, and "ab" leaves the cursor at column 2, from which the tab goes
    // to 8.
    PrintText("ab", 2);
    EXPECT_EQ(printMode, 2);
    expectCursor(8, 0);
}

// ---- numbers ----

TEST_F(ScreenTest, PrintNumberShowsAndSpeaksTheNumber) {
    PrintNumber(0, 12);
    PrintNumber(2, -0.5);
    EXPECT_EQ(host.screen.trimmed(0), "12");
    EXPECT_EQ(host.screen.trimmed(1), "-0,5");
    EXPECT_EQ(speech.spoken(), (std::vector<std::string>{"12", "-0,5"}));
    expectCursor(8, 1);
    EXPECT_TRUE(host.clock.sleeps.empty());
}

struct NumberCase {
    double value;
    const char* text;  // with a comma as the decimal separator
};

class FormatNumberTest : public ScreenTest, public ::testing::WithParamInterface<NumberCase> {};

// FormatNumber reads the global decimalSeparator, which SetUp sets to a comma.
TEST_P(FormatNumberTest, GeneralFormWith15Digits) { EXPECT_EQ(FormatNumber(GetParam().value), GetParam().text); }

// Fifteen significant digits are kept and trailing zeros dropped: 1/3 gives fifteen threes, 2/3
// rounds its last digit up to 7, and 999999999999999.9 rounds up to 1E15. In these cases 1e14 and
// 0.00001 stay in fixed form, while 1e15 and 0.000009 switch to an exponent; -0.0 prints as "0".
INSTANTIATE_TEST_SUITE_P(
    Values, FormatNumberTest,
    ::testing::Values(NumberCase{0, "0"}, NumberCase{-0.0, "0"}, NumberCase{12, "12"}, NumberCase{-12, "-12"},
                      NumberCase{100, "100"}, NumberCase{-0.5, "-0,5"}, NumberCase{0.1, "0,1"},
                      NumberCase{12.5, "12,5"}, NumberCase{0.1 + 0.2, "0,3"}, NumberCase{1.0 / 3, "0,333333333333333"},
                      NumberCase{2.0 / 3, "0,666666666666667"}, NumberCase{1234567890.123456789, "1234567890,12346"},
                      NumberCase{1e14, "100000000000000"}, NumberCase{999999999999999, "999999999999999"},
                      NumberCase{123456789012345.6, "123456789012346"}, NumberCase{999999999999999.9, "1E15"},
                      NumberCase{1e15, "1E15"}, NumberCase{1234567890123456.123, "1,23456789012346E15"},
                      NumberCase{123456789012345678.0, "1,23456789012346E17"}, NumberCase{1e20, "1E20"},
                      NumberCase{-1e20, "-1E20"}, NumberCase{1e100, "1E100"}, NumberCase{0.0001, "0,0001"},
                      NumberCase{0.00001, "0,00001"}, NumberCase{0.0000123, "0,0000123"}, NumberCase{0.000009, "9E-6"},
                      NumberCase{1e-6, "1E-6"}, NumberCase{0.000001234, "1,234E-6"}, NumberCase{-1.5e-7, "-1,5E-7"},
                      NumberCase{5e-324, "4,94065645841247E-324"},
                      NumberCase{std::numeric_limits<double>::infinity(), "INF"},
                      NumberCase{-std::numeric_limits<double>::infinity(), "-INF"}, NumberCase{std::nan(""), "NAN"}),
    [](const auto& info) { return CaseName(info.index, info.param.text); });

TEST_F(ScreenTest, FormatNumberUsesTheDecimalSeparator) {
    // SetUp puts the comma back, so this change does not carry into later tests.
    decimalSeparator = '.';
    EXPECT_EQ(FormatNumber(12.5), "12.5");
    EXPECT_EQ(FormatNumber(1.5e-7), "1.5E-7");
}

// ---- clearing and resetting ----

TEST_F(ScreenTest, ClearScreenEmptiesTheScreenWhileSpeechIsAllowed) {
    // The extra 25th line proves that ClearScreen brings the screen back to exactly 24 empty
    // lines, not only blanking the existing ones.
    host.screen.lines.push_back("extra");
    host.screen.lines[3] = "text";
    setCursor(7, 9);
    ClearScreen();
    EXPECT_EQ(host.screen.lines, std::vector<std::string>(24));
    expectCursor(0, 0);
}

TEST_F(ScreenTest, ClearScreenWithoutSpeechChangesNothing) {
    // With voiceAllowed false, ClearScreen leaves both the screen and the cursor as they were.
    voiceAllowed = false;
    host.screen.lines[3] = "text";
    setCursor(7, 9);
    ClearScreen();
    EXPECT_EQ(host.screen.lines[3], "text");
    expectCursor(7, 9);
}

TEST_F(ScreenTest, RuntimeResetKeepsTheLineAndTheScreen) {
    host.screen.lines[11] = "old";
    setCursor(33, 12);
    pendingInput = "rest";
    lastSoundSet = 5;
    lastDuration = 300;
    RuntimeReset();
    expectCursor(0, 12);
    EXPECT_EQ(host.screen.lines[11], "old");
    EXPECT_EQ(pendingInput, "");
    EXPECT_EQ(lastSoundSet, 1);
    EXPECT_EQ(lastDuration, 1);
}

}  // namespace
