// INPUT items taken from lines typed into the input dialog, and the one-key buffer of INKEY$.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Input.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"

namespace {

// The input dialog that also notes, in one log with the speech, when it was shown and in what
// state.
class WatchedDialog : public FakeInputDialog {
public:
    // Both references must outlive the dialog; in InputTest the speech and the log are declared
    // before the dialog, so they already exist when it is built from them.
    WatchedDialog(FakeSpeech& speech, std::vector<std::string>& log) : speech_(speech), log_(log) {}
    int showModal() override {
        // Each text spoken since the last showing goes into the shared log just ahead of the
        // "show" entry. The log's order then proves the prompt was spoken before the dialog
        // opened.
        for (const auto& text : speech_.spoken()) log_.push_back("speak " + text);
        // The speech log is emptied so that the next showing copies only what was spoken after
        // this one.
        speech_.clearLog();
        // Records the edit box's state at the moment of showing, for example "show empty active"
        // for a box that is empty and focused.
        log_.push_back(std::string("show") + (edit.empty() ? " empty" : " filled") + (editActive ? " active" : ""));
        // Cleared after each showing, so a second showing reports "active" only if the code
        // activates the box again before that line.
        editActive = false;
        // The base fake supplies the next queued answer as the dialog's result.
        return FakeInputDialog::showModal();
    }

private:
    FakeSpeech& speech_;
    std::vector<std::string>& log_;
};

class InputTest : public ::testing::Test {
protected:
    FakeHost host;
    FakeSpeech speech{host.pump};
    std::vector<std::string> log;
    // Declared after speech and log because its constructor binds references to both.
    WatchedDialog dialog{speech, log};

    // pendingInput and pendingKey are shared between tests, so they are emptied here. Otherwise a
    // rest left by one test would feed the next test's InputItem.
    void SetUp() override {
        runtimeHost.inputDialog = &dialog;
        screenCursor->SetColumn(0);
        screenCursor->SetLine(0);
        pendingInput.clear();
        pendingKey.clear();
        // 2000 gives the English prompt "Enter data"; PromptInCzech switches to 1000.
        languageBase = 2000;
        voiceAllowed = true;
        speech.useSapi5Voice();
    }
    // Undoes SAPI5 state that the voice setup in SetUp may leave behind, so later tests start
    // without it.
    void TearDown() override {
        voice5.reset();
        useSapi5 = false;
    }

    // A result of 1 confirms the line and 2 cancels it, as CancelKeepsTheVariable shows.
    void type(const std::string& line, int result = 1) { dialog.answers.push_back({line, result}); }
};

// ---- INKEY$ ----

TEST_F(InputTest, InKeyWithoutAKeyGivesEmptyTextAtOnce) {
    std::string key = "old";
    // With no key queued, InKey empties the variable after a single pump pass instead of waiting.
    InKey(key);
    EXPECT_EQ(key, "");
    EXPECT_EQ(host.pump.passes, 1);
}

TEST_F(InputTest, InKeyTakesTheLastOfTheQueuedKeys) {
    // Both events run before InKey reads, so the second key overwrites the first. Reading also
    // consumes the key, so a second InKey gives empty text.
    host.pump.events.push_back([] { pendingKey = "a"; });
    host.pump.events.push_back([] { pendingKey = "b"; });
    std::string key;
    InKey(key);
    EXPECT_EQ(key, "b");
    EXPECT_EQ(pendingKey, "");
    InKey(key);
    EXPECT_EQ(key, "");
}

// ---- INPUT items ----

struct Call {
    // Passed to InputItem; modes 0 and 2 discard any pending rest, while other values such as 1, 3
    // or 200 use it.
    uint8_t mode;
    std::string item;  // the variable afterwards
};

struct ItemCase {
    const char* name;
    std::vector<FakeInputDialog::Answer> lines;  // what the user confirms, in order
    // Run in order against one variable, each followed by the value expected afterwards.
    std::vector<Call> calls;
    // Counts the lines that had to be read, which shows whether a pending rest was used or a new
    // dialog was opened.
    int dialogsShown;
};

class InputItemTest : public InputTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(InputItemTest, GivesTheItemsOfTheTypedLines) {
    const ItemCase& c = GetParam();
    for (const auto& line : c.lines) dialog.answers.push_back(line);
    // The variable is not reset between calls, so a call that leaves it alone shows the earlier
    // value or "before".
    std::string variable = "before";
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
        InputItem(variable, c.calls[i].mode);
        EXPECT_EQ(variable, c.calls[i].item) << "call " << i;
    }
    EXPECT_EQ(dialog.shown, c.dialogsShown);
}

// In ModeTwoDiscardsThePendingRest, mode 2 on "1,2" gives "1" and leaves "2" pending. The next
// mode 2 drops that rest and reads "3,4", giving "3", and mode 1 then takes "4", for two dialogs
// in all.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputItemTest,
    ::testing::Values(
        ItemCase{"ModeOneUsesThePendingRest", {{"12, abc"}}, {{2, "12"}, {1, "abc"}}, 1},
        ItemCase{"ModeZeroDiscardsThePendingRest", {{"12, abc"}, {"12, abc"}}, {{0, "12"}, {0, "12"}}, 2},
        ItemCase{"ModeTwoDiscardsThePendingRest", {{"1,2"}, {"3,4"}}, {{2, "1"}, {2, "3"}, {1, "4"}}, 2},
        ItemCase{"OtherModesUseThePendingRest", {{"1,2,3"}}, {{2, "1"}, {3, "2"}, {200, "3"}}, 1},
        ItemCase{"LeadingCommaGivesAnEmptyFirstItem", {{",abc"}}, {{2, ""}, {1, "abc"}}, 1},
        ItemCase{"EmptyItemBetweenCommasIsLost", {{"a,,b"}, {"z"}}, {{2, "a"}, {1, "b"}, {1, "z"}}, 2},
        ItemCase{"QuotedItemKeepsItsComma", {{"\"x, y\", c"}}, {{2, "x, y"}, {1, "c"}}, 1},
        ItemCase{"TextAfterTheClosingQuoteIsTheNextItem", {{"\"q\"rest, c"}}, {{2, "q"}, {1, "rest"}, {1, "c"}}, 1},
        ItemCase{"UnclosedQuoteTakesTheRest", {{"\"abc, d"}}, {{2, "abc, d"}}, 1},
        ItemCase{"QuoteInsideAnItemIsOrdinary", {{"a\"b\",c"}}, {{2, "a\"b\""}, {1, "c"}}, 1},
        ItemCase{"BlanksBeforeTheCommaStay", {{"a ,b"}}, {{2, "a "}, {1, "b"}}, 1},
        ItemCase{"LineIsTrimmed", {{" \t x y \r"}}, {{0, "x y"}}, 1},
        ItemCase{"TrailingCommaEndsTheLine", {{"a,"}, {"n"}}, {{2, "a"}, {1, "n"}}, 2},
        ItemCase{"BlankItemBetweenCommasIsLost", {{"a, ,b"}}, {{2, "a"}, {1, "b"}}, 1},
        ItemCase{"LoneLastCommaGivesAnEmptyItem", {{"a, ,"}}, {{2, "a"}, {1, ""}}, 1},
        ItemCase{"EmptyLineKeepsTheVariable", {{""}}, {{0, "before"}}, 1},
        ItemCase{"BlankLineKeepsTheVariable", {{"   "}}, {{0, "before"}}, 1},
        ItemCase{"CancelKeepsTheVariable", {{"zzz", 2}, {"yes"}}, {{0, "before"}, {1, "yes"}}, 2},
        ItemCase{"NationalLettersAreKept", {{"\x9e\xe1k, \x8a"}}, {{2, "\x9e\xe1k"}, {1, "\x8a"}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, CancelledDialogLeavesNothingPending) {
    type("abc, def", 2);
    std::string variable = "keep";
    // The cancelled line is dropped entirely: the variable keeps "keep" and no rest is left
    // pending.
    InputItem(variable, 1);
    EXPECT_EQ(variable, "keep");
    EXPECT_EQ(pendingInput, "");
}

TEST_F(InputTest, PromptIsPrintedAndSpokenBeforeTheDialogOpens) {
    type("x");
    std::string variable;
    InputItem(variable, 1);
    EXPECT_EQ(host.screen.trimmed(0), "Enter data");
    EXPECT_EQ(log, (std::vector<std::string>{"speak Enter data", "show empty active"}));
    // The prompt is printed on row 0 and the cursor ends on the next line.
    EXPECT_EQ(screenCursor->GetLine(), 1);
}

TEST_F(InputTest, PromptInCzech) {
    languageBase = 1000;
    type("x");
    std::string variable;
    InputItem(variable, 2);
    // The screen holds code-page bytes, so the expected prompt is converted from UTF-8 before
    // comparing.
    EXPECT_EQ(host.screen.trimmed(0), Utf8ToCp1250("Vlož data"));
}

TEST_F(InputTest, ModeZeroPrintsNoPrompt) {
    type("x");
    std::string variable;
    InputItem(variable, 0);
    // Mode 0 leaves all 24 screen lines empty and speaks nothing; only the dialog appears.
    EXPECT_EQ(host.screen.lines, std::vector<std::string>(24));
    EXPECT_EQ(log, std::vector<std::string>{"show empty active"});
}

TEST_F(InputTest, PendingTextOpensNoDialogAndPrintsNoPrompt) {
    type("1,2");
    std::string variable;
    InputItem(variable, 2);
    // The log is cleared so that only the second call is checked: it must neither speak nor show
    // the dialog.
    log.clear();
    InputItem(variable, 1);
    EXPECT_EQ(variable, "2");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dialog.shown, 1);
}

TEST_F(InputTest, TheEditBoxIsEmptiedBeforeEachLine) {
    type("first");
    type("second");
    std::string variable;
    InputItem(variable, 0);
    InputItem(variable, 0);
    EXPECT_EQ(variable, "second");
    // Both showings report an empty box, so the first line's text was cleared before the second
    // line was read.
    EXPECT_EQ(log, (std::vector<std::string>{"show empty active", "show empty active"}));
}

}  // namespace
