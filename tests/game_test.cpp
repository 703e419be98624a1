// The dance memory game, run whole against the fake host and the fake SAPI 4 engine: keys
// and answers in, the timeline of speech and sounds and the screen out.

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "program/DanceGame.h"
#include "runtime/Input.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/GameScript.h"
#include "tests/fakes/Joined.h"

using game::Answer;
using game::GameScript;
using Lines = std::vector<std::string>;

namespace {

// ---- expected pieces of the timeline ----
Lines Repeat(const std::string& line, int times) { return Lines(times, line); }
// Formats a SOUND note the way the timeline records it, with the frequency at 64 times the note.
// For example, note 2 gives "sound snd10 128Hz 1000ms" and note 200 gives 12800Hz.
std::string Sound(const std::string& wave, int note, int duration_ms) {
    return "sound " + wave + " " + std::to_string(note * 64) + "Hz " + std::to_string(duration_ms) + "ms";
}
// The signal before each prompt and between the rule lines is ten beeps in a row, one timeline
// line each.
const Lines kSignal = Repeat("beep", 10);
// Five notes on snd10, 140 ms each except the last, which lasts 200 ms; it plays after the
// greeting and again before the summary.
const Lines kIntroTune = {Sound("snd10", 200, 140), Sound("snd10", 249, 140), Sound("snd10", 300, 140),
                          Sound("snd10", 150, 140), Sound("snd10", 200, 200)};
// The same five-note shape as the intro tune, on snd15 with higher notes and 90 ms steps; it opens
// the rules and the worked example.
const Lines kRulesTune = {Sound("snd15", 500, 90), Sound("snd15", 600, 90), Sound("snd15", 720, 90),
                          Sound("snd15", 360, 90), Sound("snd15", 500, 300)};
// A falling run from note 3600 down to note 50 in steps of 50, which is 72 notes of 25 ms. The
// first is 3600 × 64 = 230400 Hz and the last is 50 × 64 = 3200 Hz, the numbers the sweep test
// checks.
Lines ClosingSweep() {
    Lines out;
    for (int note = 3600; note >= 50; note -= 50) out.push_back(Sound("snd13", note, 25));
    return out;
}
// Eight passes over notes 200 to 1400 in steps of 100, so 8 × 13 = 104 notes of 15 ms on snd13.
Lines TieFanfare() {
    Lines out;
    for (int repeat = 1; repeat <= 8; ++repeat)
        for (int note = 200; note <= 1400; note += 100) out.push_back(Sound("snd13", note, 15));
    return out;
}
// Fourteen snd10 notes played when a game beats the standing record.
const Lines kRecordFanfare = {Sound("snd10", 200, 380), Sound("snd10", 270, 380), Sound("snd10", 200, 190),
                              Sound("snd10", 335, 190), Sound("snd10", 270, 190), Sound("snd10", 200, 190),
                              Sound("snd10", 270, 380), Sound("snd10", 270, 380), Sound("snd10", 300, 190),
                              Sound("snd10", 335, 190), Sound("snd10", 300, 190), Sound("snd10", 255, 190),
                              Sound("snd10", 270, 380), Sound("snd10", 270, 380)};

// These texts are compared both as speech and as screen lines, so one changed letter breaks both
// kinds of check.
const std::string kRulesPrompt = "keď chceš pravidlá stlač hociktorú klávesu okrem medzerníka.";
const std::string kContinuePrompt = "keď chceš pokračovať v hre stlač hociktorú klávesu okrem medzerníka.";
const std::string kThirdRule =
    "na začiatku predstavím jeden taňečný pár. tvojou úlohou buďe napísať mená oboch taňečníkov. "
    "k napísaňiu ťa vyzve takýto signál.";
// With its leading ";", this text is 81 characters on screen, so the last one wraps to the next
// line.
const std::string kRulesAgain = "keď chceš ešťe raz zopakovať pravidlá, stlač hociktorú klávesu okrem medzerníka.";

// `count` correct answers and then a wrong one: a game that scores `level` needs
// 1 + 2 + ... + level correct answers.
std::deque<Answer> GameScoring(int level) {
    // Stage k asks k couples, so a game that scores `level` takes 1 + 2 + … + level correct
    // answers. For example, level 2 gives 3 correct answers and then the wrong "x"; level 0 gives
    // only the "x", so the game is lost at once.
    std::deque<Answer> out(static_cast<std::size_t>(level * (level + 1) / 2), Answer::Correct());
    out.push_back(Answer::Typed("x"));
    return out;
}
// Joins the answers of consecutive games into one queue, in play order.
void Append(std::deque<Answer>& to, const std::deque<Answer>& more) { to.insert(to.end(), more.begin(), more.end()); }

// The first `count` characters of a UTF-8 text and the rest, as the screen cuts it.
std::string Head(const std::string& utf8, std::size_t count) {
    // Cuts in CP1250, where each letter is one byte, so the count matches screen columns even for
    // č or á. These take two bytes in UTF-8, so a plain UTF-8 substr would cut at the wrong place.
    return Cp1250ToUtf8(Utf8ToCp1250(utf8).substr(0, count));
}
std::string Tail(const std::string& utf8, std::size_t count) { return Cp1250ToUtf8(Utf8ToCp1250(utf8).substr(count)); }

std::size_t Count(const Lines& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}
// The lines from the first one equal to `from`, `count` of them.
Lines Slice(const Lines& lines, const std::string& from, std::size_t count) {
    // When `from` is absent, returns a marker line instead of an empty list, so the failing
    // comparison shows what was missing. The count is clamped to the lines that remain.
    auto it = std::find(lines.begin(), lines.end(), from);
    if (it == lines.end()) return {"(missing) " + from};
    const auto left = static_cast<std::size_t>(lines.end() - it);
    return Lines(it, it + static_cast<std::ptrdiff_t>(std::min(count, left)));
}

// The timeline from the last game's score on, as many lines as `expected` has.
Lines FromLastScore(const Lines& timeline, const Lines& expected) {
    // Searches backwards so that with several games the match is the last game's score.
    auto score = std::find(timeline.rbegin(), timeline.rend(), "say počet správnych odpovedí,");
    if (score == timeline.rend()) return {"(no score)"};
    // base() points one past the element the reverse iterator found, so subtracting one gives the
    // forward iterator to the score line itself.
    const auto from = score.base() - 1;
    const auto left = static_cast<std::size_t>(timeline.end() - from);
    return Lines(from, from + static_cast<std::ptrdiff_t>(std::min(expected.size(), left)));
}

// `host` is declared before `speech`, so it is built first and `speech` can take `host.pump`.
// `script` refers to both and is created last, in SetUp.
class GameTest : public ::testing::Test {
protected:
    FakeHost host;
    FakeSpeech speech{host.pump};
    std::unique_ptr<GameScript> script;

    void SetUp() override {
        // Before each test the engine is connected, sounds are on, the screen and runtime are
        // reset and no key is pending. The speech log is cleared last, so the timeline starts at
        // the game's greeting.
        speech.connectSapi4();
        soundsEnabled = true;
        soundVolume = 0;
        ClearScreen();
        RuntimeReset();  // as Start does before the program
        pendingKey.clear();
        speech.clearLog();
        script = std::make_unique<GameScript>(host, speech);
    }
    void TearDown() override { script.reset(); }

    // Keys and answers, then the whole game.
    void Play(std::deque<std::string> keys, std::deque<Answer> answers) {
        script->keys = std::move(keys);
        script->answers = std::move(answers);
        // Leftover keys or answers afterwards mean the game stopped asking sooner than the test
        // planned, so both are checked after the run.
        ASSERT_NO_THROW(script->run());
        EXPECT_TRUE(script->keys.empty()) << "unused keys";
        EXPECT_TRUE(script->answers.empty()) << "unused answers";
    }
};

TEST_F(GameTest, ShortGameSaysAndPlaysExactlyThis) {
    // The first blank skips the rules and the second ends the run at the continue prompt; the
    // single "x" loses the first question.
    Play({" ", " "}, {Answer::Typed("x")});
    ASSERT_EQ(script->shownCouples.size(), 1u);
    const std::string couple = script->shownCouples[0];

    const Lines expected = Lines{"say dobrý ďeň;"} + kIntroTune +
                           Lines{"say hra taňec.",
                                 "say " + kRulesPrompt,
                                 "click 19",
                                 "click 6",
                                 "key \" \"",
                                 Sound("snd10", 2, 1000),
                                 "say na zábave tancovali:",
                                 Sound("snd10", 2, 2000),
                                 "say " + couple,
                                 Sound("snd10", 2, 2000),
                                 "say zapíš pár."} +
                           kSignal +
                           Lines{"say  ",
                                 "input x",
                                 "say chyba! správna odpoveď je:",
                                 Sound("snd10", 2, 1000),
                                 "say " + couple,
                                 Sound("snd10", 2, 2000),
                                 "say počet správnych odpovedí,",
                                 "say 0"} +
                           kSignal + Lines{"say čas:,;", "say 10 30"} + kSignal +
                           Lines{"say " + kContinuePrompt, "click 19", "click 6", "key \" \""} + kIntroTune +
                           Lines{"say počet hier", "say 1"} + kSignal +
                           Lines{"say najdlhšia hra", "say 0", "say správňe zapísaných párov."} + ClosingSweep();
    EXPECT_EQ(script->timeline, expected);

    // The couples went off the screen before the question; the rest stays.
    const Lines screen = script->screen();
    const Lines expectedScreen = {"zapíš pár.",
                                  "",
                                  ";chyba! správna odpoveď je:",
                                  couple,
                                  "počet správnych odpovedí, 0",
                                  ";čas:,; 10 30",
                                  ";" + kContinuePrompt,
                                  ";počet hier     1",
                                  ";najdlhšia hra",
                                  "0 správňe zapísaných párov."};
    // Only the first ten lines are compared; the rest of the screen is not checked here.
    EXPECT_EQ(Lines(screen.begin(), screen.begin() + 10), expectedScreen);
    // The score stands at column 26, the number of games at column 16.
    EXPECT_EQ(host.screen.lines[4][26], '0');
    EXPECT_EQ(host.screen.lines[7][16], '1');
}

// Counts the GOSUB return entries by walking the `next` links. The stack is taken by value, so the
// walk leaves the global `gosubStack` where it was.
int StackDepth(IntStack stack) {
    int depth = 0;
    for (; stack; stack = stack->next) ++depth;
    return depth;
}

// Every GOSUB finds its RETURN: the stack is empty at every wait for a key and at every
// question, through the rules, three games, a tie and a new record.
TEST_F(GameTest, GosubStackIsEmptyAtEveryKeyWaitAndQuestion) {
    std::vector<int> depths;
    // The wrapper records the depth just before the original delivery, that is, while the game is
    // waiting for that key.
    auto deliver = script->deliverKey;
    script->deliverKey = [&, deliver](const std::string& key) {
        depths.push_back(StackDepth(gosubStack));
        deliver(key);
    };
    std::deque<Answer> answers = GameScoring(1);
    Append(answers, GameScoring(1));
    Append(answers, GameScoring(2));
    // Each question calls this once and its depth is recorded before the empty check. A question
    // beyond the queue would therefore add an extra depth and fail the size check below.
    script->moreAnswers = [&]() -> std::optional<Answer> {
        depths.push_back(StackDepth(gosubStack));
        if (answers.empty()) return std::nullopt;
        Answer next = answers.front();
        answers.pop_front();
        return next;
    };
    // "a" plays the rules and the blank starts game one; each "x" continues after games one and
    // two, and the last blank ends the run. The games score 1, 1 (a tie) and 2 (a new record).
    Play({"a", " ", "x", "x", " "}, {});
    EXPECT_TRUE(answers.empty());
    // Five key waits, plus 2 + 2 + 4 questions from GameScoring(1), GameScoring(1) and
    // GameScoring(2).
    ASSERT_EQ(depths.size(), 5u + 2 + 2 + 4);
    EXPECT_EQ(depths, std::vector<int>(depths.size(), 0));
}

TEST_F(GameTest, ClosingSweepAsksForRatesAboveTheDeviceRange) {
    Play({" ", " "}, {Answer::Typed("x")});
    Lines rates;
    // Only the rate changes of snd13, the closing sweep's wave, are taken; the prefix "snd13 rate
    // " is 11 characters.
    for (const auto& entry : host.waves.log)
        if (entry.rfind("snd13 rate ", 0) == 0) rates.push_back(entry.substr(11));
    ASSERT_EQ(rates.size(), 72u);
    EXPECT_EQ(rates.front(), "230400");
    EXPECT_EQ(rates.back(), "3200");
    // The real layer refuses the ten notes whose rate passes 200000 Hz; the wave keeps its rate.
    EXPECT_EQ(std::count_if(rates.begin(), rates.end(), [](const std::string& r) { return std::stoi(r) > 200000; }),
              10);
}

struct GreetingCase {
    int hour, minute;
    const char* greeting;
};
class GreetingTest : public GameTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(GreetingTest, DependsOnTheHour) {
    host.clock.now = {GetParam().hour, GetParam().minute, 0};
    Play({" ", " "}, {Answer::Typed("x")});
    EXPECT_EQ(script->said().at(0), GetParam().greeting);
}

// Each boundary is tried on both sides: 8:59 and 9:00, 17:59 and 18:00, 2:30 and 3:00.
INSTANTIATE_TEST_SUITE_P(Hours, GreetingTest,
                         ::testing::Values(GreetingCase{8, 59, "dobré ráno;"}, GreetingCase{9, 0, "dobrý ďeň;"},
                                           GreetingCase{17, 59, "dobrý ďeň;"}, GreetingCase{18, 0, "dobrý večer;"},
                                           GreetingCase{2, 30, "dobrý večer;"}, GreetingCase{3, 0, "dobré ráno;"}));

TEST_F(GameTest, AnyKeyButTheBlankPlaysTheRulesAgain) {
    // "a" and "b" each play the rules, the first blank starts the game and the second ends the
    // run.
    Play({"a", "b", " ", " "}, {Answer::Typed("x")});

    const Lines rules = Lines{"key \"a\"", "say stručné pravidlá."} + kRulesTune +
                        Lines{"say táto hra precvičí tvoju pameť na mená."} + kSignal + Lines{"say " + kThirdRule} +
                        kSignal + Lines{"say keď mená napíšeš správňe pridám ďalší pár."} + kSignal +
                        Lines{"say príklad zapísaňia taňečného páru:"} + kRulesTune +
                        Lines{"say jozef,;",     "beep", "say medzerník,;", "beep", "say s, alebo ,so,;",      "beep",
                              "say medzerník,;", "beep", "say zuzanou,;",   "beep", "say pravá horná klávesa."} +
                        kSignal + Lines{"say " + kRulesAgain, "click 19", "click 6"};
    // The slice ends at the clicks of the "rules again" wait, just before "b" is delivered.
    EXPECT_EQ(Slice(script->timeline, "key \"a\"", rules.size()), rules);
    // The second key repeats them, the blank starts the game.
    EXPECT_EQ(Count(script->said(), "stručné pravidlá."), 2u);
    EXPECT_EQ(script->only("key "), (Lines{"\"a\"", "\"b\"", "\" \"", "\" \""}));
    EXPECT_EQ(Count(script->said(), "na zábave tancovali:"), 1u);

    // On the screen the texts stand unchanged, marks included; the long one wraps at 80.
    const Lines& screen = script->keyWaitScreens.at(1);
    const std::string third = ";" + kThirdRule;
    const Lines expected = {";stručné pravidlá.",
                            ";táto hra precvičí tvoju pameť na mená.",
                            Head(third, 80),
                            Tail(third, 80),
                            ";keď mená napíšeš správňe pridám ďalší pár.",
                            ";príklad zapísaňia taňečného páru:",
                            ";jozef,;",
                            ";,medzerník,;",
                            ";,s, alebo ,so,;",
                            ";,medzerník,;",
                            ";,zuzanou,;",
                            ";,pravá horná klávesa.",
                            Head(";" + kRulesAgain, 80),
                            Tail(";" + kRulesAgain, 80)};  // 81 characters: the full stop wraps
    EXPECT_EQ(Lines(screen.begin() + 3, screen.begin() + 17), expected);
}

TEST_F(GameTest, FirstGameLostAtOnceScoresZeroAndTheNextSetsTheRecordSilently) {
    std::deque<Answer> answers = GameScoring(0);
    // Game one is lost at once. Game two answers stage 1 right and the first of stage 2's two
    // couples right, then fails the second, so it scores 1.
    Append(answers, {Answer::Correct(), Answer::Correct(), Answer::Typed("x")});  // 1, then wrong at 2 of 2
    Play({" ", "x", " "}, answers);

    const Lines said = script->said();
    EXPECT_EQ(Count(said, "zapíš pár."), 1u);  // the first stage of the first game only
    EXPECT_EQ(Count(said, "správňe!"), 1u);
    EXPECT_EQ(Count(said, "vyrovnaňie doterajšieho rekordu."), 0u);
    EXPECT_EQ(Count(said, "nový rekord. doterajší bol"), 0u);
    EXPECT_EQ(Slice(said, "počet správnych odpovedí,", 2), (Lines{"počet správnych odpovedí,", "0"}));
    // The second game: its two couples are read out after the wrong answer, score 1.
    const Lines& couples = script->shownCouples;
    ASSERT_EQ(couples.size(), 2u);
    const Lines readOut = {"chyba! správna odpoveď je:", couples[0], couples[1],
                           "počet správnych odpovedí,",  "1",        "čas:,;"};
    auto secondWrong = std::find(said.rbegin(), said.rend(), readOut[0]);
    ASSERT_NE(secondWrong, said.rend());
    // base() − 1 is the found line, and six lines from there cover the correction through
    // "čas:,;".
    EXPECT_EQ(Lines(secondWrong.base() - 1, secondWrong.base() + 5), readOut);
    // Two games were played; the record of 1 is spoken as the word "jeden" with the singular form.
    EXPECT_EQ(Slice(said, "počet hier", 4), (Lines{"počet hier", "2", "najdlhšia hra", "jeden správňe zapísaný pár."}));
}

TEST_F(GameTest, TieWithTheRecordPlaysTheTieFanfare) {
    std::deque<Answer> answers = GameScoring(1);
    Append(answers, GameScoring(1));
    // Two games of score 1: the second equals the standing record, which gives the tie path.
    Play({" ", "x", " "}, answers);

    const Lines expected = Lines{"say počet správnych odpovedí,", "say 1"} + TieFanfare() +
                           Lines{"say vyrovnaňie doterajšieho rekordu."} + kSignal + Lines{"say čas:,;"};
    EXPECT_EQ(FromLastScore(script->timeline, expected), expected);
    EXPECT_EQ(Count(script->said(), "vyrovnaňie doterajšieho rekordu."), 1u);
    EXPECT_EQ(Count(script->said(), "nový rekord. doterajší bol"), 0u);
}

TEST_F(GameTest, BetterGameAnnouncesTheNewRecordWithTheOldOne) {
    std::deque<Answer> answers = GameScoring(1);
    Append(answers, GameScoring(2));
    Play({" ", "x", " "}, answers);

    const Lines expected = Lines{"say počet správnych odpovedí,", "say 2"} + kRecordFanfare +
                           Lines{"say nový rekord. doterajší bol", "say 1"} + kSignal + Lines{"say čas:,;"};
    EXPECT_EQ(FromLastScore(script->timeline, expected), expected);
    // The old record stands on the same line, at the next tab stop.
    const Lines& screen = script->keyWaitScreens.back();
    EXPECT_NE(std::find(screen.begin(), screen.end(), "nový rekord. doterajší bol      1"), screen.end());
    EXPECT_EQ(Slice(script->said(), "najdlhšia hra", 2), (Lines{"najdlhšia hra", "dva správňe zapísané páry."}));
}

// A game worse than the standing record: no fanfare, nothing said about the record, and the
// record stays.
TEST_F(GameTest, WorseGameThanTheRecordSaysNothingAboutIt) {
    // A game of 2 sets the record, then a game of 1 falls short of it. The summary still names 2
    // as the longest game.
    std::deque<Answer> answers = GameScoring(2);
    Append(answers, GameScoring(1));
    Play({" ", "x", " "}, answers);

    const Lines expected = Lines{"say počet správnych odpovedí,", "say 1"} + kSignal + Lines{"say čas:,;"};
    EXPECT_EQ(FromLastScore(script->timeline, expected), expected);
    EXPECT_EQ(Count(script->said(), "vyrovnaňie doterajšieho rekordu."), 0u);
    EXPECT_EQ(Count(script->said(), "nový rekord. doterajší bol"), 0u);
    EXPECT_EQ(Slice(script->said(), "najdlhšia hra", 2), (Lines{"najdlhšia hra", "dva správňe zapísané páry."}));
}

// The expected words for the longest game after "najdlhšia hra". Records 1 to 4 are spoken as
// words, with "pár" for one and "páry" for two to four. Records 0 and 7 are spoken as digits
// followed by "párov".
struct SummaryCase {
    int record;
    Lines said;        // after "najdlhšia hra"
    std::string line;  // the last screen line
};
class SummaryTest : public GameTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryTest, NamesTheLongestGame) {
    // One game that scores the record, then the blank that ends the run.
    Play({" ", " "}, GameScoring(GetParam().record));
    const Lines said = script->said();
    EXPECT_EQ(Lines(said.end() - static_cast<std::ptrdiff_t>(GetParam().said.size()), said.end()), GetParam().said);
    const Lines screen = script->screen();
    auto last = std::find_if(screen.rbegin(), screen.rend(), [](const std::string& l) { return !l.empty(); });
    ASSERT_NE(last, screen.rend());
    EXPECT_EQ(*last, GetParam().line);
    // Adding one to a reverse iterator moves to the line above the last non-empty line, which must
    // be the "najdlhšia hra" heading.
    EXPECT_EQ(*(last + 1), ";najdlhšia hra");
}

INSTANTIATE_TEST_SUITE_P(
    Records, SummaryTest,
    ::testing::Values(SummaryCase{0, {"0", "správňe zapísaných párov."}, "0 správňe zapísaných párov."},
                      SummaryCase{1, {"jeden správňe zapísaný pár."}, "jeden správňe zapísaný pár."},
                      SummaryCase{2, {"dva správňe zapísané páry."}, "dva správňe zapísané páry."},
                      SummaryCase{3, {"tri správňe zapísané páry."}, "tri správňe zapísané páry."},
                      SummaryCase{4, {"štyri správňe zapísané páry."}, "štyri správňe zapísané páry."},
                      SummaryCase{7, {"7", "správňe zapísaných párov."}, "7 správňe zapísaných párov."}));

// ---- answers ----
std::string Upper(const std::string& couple) {
    std::string s = couple;
    // Only ASCII bytes are uppercased. Bytes from 0x80 up, the parts of national letters, are left
    // as they are, so only the plain letters change case.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string TwoBlanks(const std::string& couple) {
    // Doubles the first blank, between the first name and the rest.
    return couple.substr(0, couple.find(' ')) + " " + couple.substr(couple.find(' '));
}
std::string OtherPreposition(const std::string& couple) {
    std::string s = couple;
    // Swaps " so " for " s ", or " s " for " so ", whichever the couple holds.
    if (auto at = s.find(" so "); at != std::string::npos) return s.replace(at, 4, " s ");
    return s.replace(s.find(" s "), 3, " so ");
}
std::string CommaAfterBoy(const std::string& couple) {
    // Puts a comma straight after the first word, before the blank.
    return couple.substr(0, couple.find(' ')) + "," + couple.substr(couple.find(' '));
}
// Three blanks before and two after; the game trims these, so this answer still counts as right.
std::string Surrounded(const std::string& couple) { return "   " + couple + "  "; }

struct AnswerCase {
    const char* name;
    // Builds the typed answer from the couple the game showed.
    std::string (*make)(const std::string&);
    bool right;
};
class AnswerTest : public GameTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, MustMatchTheCoupleByteForByte) {
    std::deque<Answer> answers = {Answer::From(GetParam().make)};
    // A right answer passes stage 1, so a wrong "x" must follow to end the game at stage 2.
    if (GetParam().right) answers.push_back(Answer::Typed("x"));
    Play({" ", " "}, answers);
    const Lines said = script->said();
    const Lines input = script->only("input ");
    ASSERT_FALSE(input.empty());
    // The couple spoken after "na zábave tancovali:" goes through `make`; the first recorded input
    // must equal the result, which shows that exactly this text reached the game.
    EXPECT_EQ(input[0], GetParam().make(Slice(said, "na zábave tancovali:", 2).at(1)));
    auto after = std::find(said.begin(), said.end(), "počet správnych odpovedí,");
    ASSERT_NE(after, said.end());
    EXPECT_EQ(*(after + 1), GetParam().right ? "1" : "0");
    EXPECT_EQ(Count(said, "správňe!"), GetParam().right ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest,
                         ::testing::Values(AnswerCase{"UpperCase", Upper, false},
                                           AnswerCase{"TwoBlanks", TwoBlanks, false},
                                           AnswerCase{"OtherPreposition", OtherPreposition, false},
                                           AnswerCase{"CutAtTheComma", CommaAfterBoy, false},
                                           AnswerCase{"BlanksAroundAreTrimmed", Surrounded, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is true for a closed dialog and false for an empty line.
class UnchangedAnswerTest : public GameTest, public ::testing::WithParamInterface<bool> {};

// An empty line or a closed dialog leaves the answer as it was: at a game's first question
// that is the key that started it, later the previous correct couple.
TEST_P(UnchangedAnswerTest, ComparesThePreviousAnswerAgain) {
    const Answer nothing = GetParam() ? Answer::Closed() : Answer::Typed("");
    // Game one gets nothing, game two gets a correct answer and then nothing twice; the blank and
    // "x" start the two games and the last blank ends the run.
    Play({" ", "x", " "}, {nothing, Answer::Correct(), nothing, nothing});
    const Lines& couples = script->shownCouples;
    ASSERT_EQ(couples.size(), 2u);
    // If both couples were equal, the repeated answer would also pass the second couple and the
    // score would not be 1.
    ASSERT_NE(couples[0], couples[1]) << "this seed draws the same couple twice";
    const Lines said = script->said();
    Lines scores;
    for (auto it = said.begin(); it != said.end(); ++it)
        if (*it == "počet správnych odpovedí,") scores.push_back(*(it + 1));
    // Game 1: " " against the couple; game 2: the first couple again is right, then wrong.
    EXPECT_EQ(scores, (Lines{"0", "1"}));
    EXPECT_EQ(script->only("input ").size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(EmptyOrClosed, UnchangedAnswerTest, ::testing::Values(false, true));

TEST_F(GameTest, LevelHundredIsTheLast) {
    // Every question is answered right, so the only end to the game is the last level.
    script->moreAnswers = [] { return std::optional<Answer>(Answer::Correct()); };
    Play({" ", " "}, {});
    // 5050 answers cover levels 1 to 100 (1 + 2 + … + 100). One more answer is counted and 101
    // couples were shown, with no "chyba!" at all.
    EXPECT_EQ(script->shownCouples.size(), 101u);
    EXPECT_EQ(script->answersGiven, 5050 + 1);
    const Lines said = script->said();
    EXPECT_EQ(Count(said, "správňe!"), 100u);
    EXPECT_EQ(Count(said, "chyba! správna odpoveď je:"), 0u);
    EXPECT_EQ(Slice(said, "vyčerpal si všetky možnosti!", 3),
              (Lines{"vyčerpal si všetky možnosti!", "počet správnych odpovedí,", "100"}));
    // With one game only, the summary names its score of 100 as the longest game.
    EXPECT_EQ(Lines(said.end() - 3, said.end()), (Lines{"najdlhšia hra", "100", "správňe zapísaných párov."}));
    // The first game's score becomes the record silently.
    EXPECT_EQ(Count(said, "nový rekord. doterajší bol"), 0u);
}

TEST_F(GameTest, EveryRunStartsAfresh) {
    Play({" ", " "}, GameScoring(1));
    // Clearing the timeline makes `said()` cover only the second run. RuntimeReset does what a new
    // Start does.
    script->timeline.clear();
    RuntimeReset();
    Play({" ", " "}, GameScoring(1));
    const Lines said = script->said();
    // Same score as the run before, but no record to tie; one game; the first-stage prompt again.
    EXPECT_EQ(Count(said, "vyrovnaňie doterajšieho rekordu."), 0u);
    EXPECT_EQ(Count(said, "zapíš pár."), 1u);
    EXPECT_EQ(Slice(said, "počet hier", 2), (Lines{"počet hier", "1"}));
}

}  // namespace
