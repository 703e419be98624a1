// The example BASIC programs shipped in data/programs, each loaded from the source tree and
// played through to its end against the fakes: keys and answers in, the timeline of speech,
// sounds and keys out. And the example programs of the language guide all load.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basic/Interpreter.h"
#include "basic/Keywords.h"
#include "basic/Loader.h"
#include "runtime/Builtins.h"
#include "runtime/Input.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "tests/fakes/BasicScript.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/Joined.h"

using game::Answer;
using Lines = std::vector<std::string>;

namespace {

// Builds `times` copies of one timeline entry; zero gives an empty list. For example,
// Repeat("click 6", 3) gives the three entries for a die showing three pips.
Lines Repeat(const std::string& line, int times) { return Lines(static_cast<std::size_t>(times), line); }
// Say, Key and Input spell entries the way the script's timeline records them, so the expected
// lists can be compared with it as plain strings.
std::string Say(const std::string& text) { return "say " + text; }
// The key is quoted, so a space press shows as key " " and stays distinct from an empty key.
std::string Key(const std::string& key) { return "key \"" + key + "\""; }
std::string Input(const std::string& line) { return "input " + line; }
// One SOUND of one note: sound set `set` plays the wave snd1<set>.
std::string Sound(int note, int duration_ms, int set) {
    // The entry's text comes from game::Sound, so its format is kept in one place. For example,
    // Sound(150, 200, 1) passes the wave name "snd11", note 150 and 200 ms.
    return game::Sound("snd1" + std::to_string(set), note, duration_ms);
}

// The single Escape character, one of the keys that end the piano and the dice programs.
const std::string kEscape = "\x1b";

// The numbers the programs draw after RANDOMIZE, in the order they draw them: the fake
// clock's seed is the same for the test and for the program's RANDOMIZE.
class Draws {
public:
    // Seeding in the constructor starts each Draws at the head of the sequence the program draws
    // after its own RANDOMIZE. So the values line up only if the test calls next() in the same
    // order as the program draws.
    Draws() { RandomizeFromClock(); }
    // A draw of 0.537 with count 100 and from 1 gives floor(53.7) + 1 = 54. So next(100, 1) yields
    // 1 to 100 and next(6, 1) a die face.
    int next(int count, int from) { return static_cast<int>(std::floor(Rnd(1) * count)) + from; }
};

// Each test gets a new host, a new speech fake and a new script, so no queue or log carries over
// between tests.
class ExampleTest : public ::testing::Test {
protected:
    FakeHost host;
    // Members are built in declaration order, so host and its pump exist before speech is given
    // the pump. Moving this field above host would hand speech an unbuilt pump.
    FakeSpeech speech{host.pump};
    // Built in SetUp rather than here, so it is created only after the runtime resets below.
    std::unique_ptr<BasicScript> script;

    void SetUp() override {
        // The guide-message tests compare exact English texts, which rely on this base.
        languageBase = 2000;  // the interpreter's own words in English
        speech.connectSapi4();
        // The screen and the runtime state are cleared before each program runs.
        ClearScreen();
        RuntimeReset();  // as Start does before a program
        // A key left pending from an earlier test would otherwise reach the program's first
        // INKEY$.
        pendingKey.clear();
        // The log is cleared after the resets above, so only what the program produces is
        // compared.
        speech.clearLog();
        // The script is made last, on host and speech as they stand after all the resets.
        script = std::make_unique<BasicScript>(host, speech);
    }
    // The script is destroyed while host and speech, which it was built on, still exist.
    void TearDown() override { script.reset(); }

    // Loads the shipped program and plays it whole with the scripted keys and answers.
    void Play(const std::string& file, std::deque<std::string> keys, std::deque<Answer> answers) {
        std::shared_ptr<const basic::Program> program;
        // ASSERT_NO_THROW returns from this void method on failure, so PlayProgram is never
        // reached with a null program. For example, "guess.bas" resolves to
        // KV_SOURCE_DIR/data/programs/guess.bas.
        ASSERT_NO_THROW(program = basic::LoadFile(std::string(KV_SOURCE_DIR) + "/data/programs/" + file));
        PlayProgram(*program, std::move(keys), std::move(answers));
    }
    // Keys and answers default to empty, which suits the guide examples that read nothing.
    void PlayProgram(const basic::Program& program, std::deque<std::string> keys = {},
                     std::deque<Answer> answers = {}) {
        // The script takes keys and answers from the front of these queues as the program asks for
        // them.
        script->keys = std::move(keys);
        script->answers = std::move(answers);
        // Any exception out of the run fails the test here, including a KvError from a runtime
        // fault.
        ASSERT_NO_THROW(script->run(program));
        // Entries left over mean the program ended before it asked for everything the test
        // scripted.
        EXPECT_TRUE(script->keys.empty()) << "unused keys";
        EXPECT_TRUE(script->answers.empty()) << "unused answers";
    }
};

// ---- guess.bas ----

const std::string kGuessIntro = "I am thinking of a number from 1 to 100. Can you guess it?";
const std::string kGuessPrompt = "Your guess";
const std::string kPlayAgain = "Play again? Type y for yes or n for no";
// Notes 200, 250, 300, 350 and 400, each 100 ms in set 1: five sounds that play after each right
// guess.
Lines RightTune() {
    Lines out;
    for (int note = 200; note <= 400; note += 50) out.push_back(Sound(note, 100, 1));
    return out;
}

TEST_F(ExampleTest, GuessAsksAgainForNumbersAndSaysTooLowTooHighAndRight) {
    // The first two draws are the program's numbers for game one and game two. This holds only if
    // guess.bas draws exactly once per game.
    Draws draws;
    const int secret = draws.next(100, 1);
    const int second = draws.next(100, 1);
    // The secret must not be 1 or 100, so that secret - 1 and secret + 1 are valid guesses that
    // bring "Too low." and "Too high.".
    ASSERT_GT(secret, 1);
    ASSERT_LT(secret, 100);
    const std::string low = std::to_string(secret - 1), high = std::to_string(secret + 1);

    // "abc" is not a number and "0" is out of range. Neither counts as a guess, so low, high and
    // the secret make the three guesses the program reports. Then "y" starts game two, solved at
    // the first guess, and "n" ends it.
    Play("guess.bas", {},
         {Answer::Typed("abc"), Answer::Typed("0"), Answer::Typed(low), Answer::Typed(high),
          Answer::Typed(std::to_string(secret)), Answer::Typed("y"), Answer::Typed(std::to_string(second)),
          Answer::Typed("n")});

    // Lines joined with + are concatenated in order, so the tune lands between the right answer's
    // input and the "Right!" line.
    const Lines expected =
        Lines{Say(kGuessIntro),
              Say(kGuessPrompt),
              Input("abc"),
              Say("Redo from start"),
              Say(kGuessPrompt),
              Input("0"),
              Say("From 1 to 100, please."),
              Say(kGuessPrompt),
              Input(low),
              Say("Too low."),
              Sound(150, 200, 1),
              Say(kGuessPrompt),
              Input(high),
              Say("Too high."),
              Sound(400, 200, 1),
              Say(kGuessPrompt),
              Input(std::to_string(secret))} +
        RightTune() +
        Lines{Say("Right! My number was " + std::to_string(secret) + "."), Say("You needed 3 guesses."),
              Say(kPlayAgain), Input("y"),
              // a second game, from a new number and a fresh count
              Say(kGuessIntro), Say(kGuessPrompt), Input(std::to_string(second))} +
        RightTune() +
        Lines{Say("Right! My number was " + std::to_string(second) + "."), Say("You got it at the first guess!"),
              Say(kPlayAgain), Input("n"), Say("Thank you for playing. Goodbye!")};
    // The whole timeline is compared, so an extra, missing or reordered speech, sound or key fails
    // the test.
    EXPECT_EQ(script->timeline, expected);
}

// ---- piano.bas ----

const Lines kPianoIntro = {Say("Little piano. Play with the keys a, s, d, f, g, h, j and k."),
                           Say("The keys 0 to 9 change the sound. Escape or q ends.")};
const std::string kPianoGoodbye = "The piano is closed. Goodbye!";

TEST_F(ExampleTest, PianoKeysPlayTheScale) {
    // Each home-row key maps to its note. The program plays the note for 400 ms in set 1 until a
    // digit changes the set.
    const std::vector<std::pair<std::string, int>> scale = {{"a", 131}, {"s", 147}, {"d", 165}, {"f", 175},
                                                            {"g", 196}, {"h", 220}, {"j", 247}, {"k", 262}};
    std::deque<std::string> keys;
    Lines expected = kPianoIntro;
    // Each press is logged as a key, followed by the note it plays.
    for (const auto& [key, note] : scale) {
        keys.push_back(key);
        expected.push_back(Key(key));
        expected.push_back(Sound(note, 400, 1));
    }
    // "q" is still logged as a key before the goodbye is spoken.
    keys.push_back("q");
    Play("piano.bas", keys, {});
    EXPECT_EQ(script->timeline, (expected + Lines{Key("q"), Say(kPianoGoodbye)}));
}

TEST_F(ExampleTest, PianoDigitsChangeTheSoundSetCapitalsPlayAndOtherKeysAreQuiet) {
    // "3" selects set 3 and says so. Capital "D" plays d's note, 165, in set 3. "x" and the space
    // are logged but make no sound. Then "0" and "9" switch the set before "j" and "a" play in it.
    Play("piano.bas", {"3", "D", "x", " ", "0", "j", "9", "a", "q"}, {});
    const Lines expected =
        kPianoIntro + Lines{Key("3"), Say("Sound 3"),     Key("D"), Sound(165, 400, 3), Key("x"), Key(" "),
                            Key("0"), Say("Sound 0"),     Key("j"), Sound(247, 400, 0), Key("9"), Say("Sound 9"),
                            Key("a"), Sound(131, 400, 9), Key("q"), Say(kPianoGoodbye)};
    EXPECT_EQ(script->timeline, expected);
}

struct PianoEnd {
    const char* name;
    std::string key;
    // Gives gtest a readable parameter name in failure messages.
    friend void PrintTo(const PianoEnd& end, std::ostream* out) { *out << end.name; }
};
class PianoEndTest : public ExampleTest, public ::testing::WithParamInterface<PianoEnd> {};

TEST_P(PianoEndTest, EndsThePiano) {
    Play("piano.bas", {"a", GetParam().key}, {});
    const Lines expected = kPianoIntro + Lines{Key("a"), Sound(131, 400, 1), Key(GetParam().key), Say(kPianoGoodbye)};
    EXPECT_EQ(script->timeline, expected);
}
// The names become test names, which gtest needs as identifiers, hence "CapitalQ" and "Escape"
// instead of the keys themselves.
INSTANTIATE_TEST_SUITE_P(Keys, PianoEndTest,
                         ::testing::Values(PianoEnd{"q", "q"}, PianoEnd{"CapitalQ", "Q"}, PianoEnd{"Escape", kEscape}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- times.bas ----

struct Question {
    int a = 0, b = 0;
};
// The question being asked, read off the last "Question n: what is a times b?" spoken.
std::optional<Question> LastQuestion(const Lines& said) {
    // The search runs from the newest text backwards, so the question asked last wins over earlier
    // ones.
    for (auto it = said.rbegin(); it != said.rend(); ++it) {
        Question q;
        int number = 0;
        // Only a text that fills all three numbers counts. A line such as "Right!" fails the match
        // and is skipped.
        if (std::sscanf(it->c_str(), "Question %d: what is %d times %d?", &number, &q.a, &q.b) == 3) return q;
    }
    // Before any question is spoken there is nothing to answer.
    return std::nullopt;
}

struct QuizRun {
    const char* name;
    // Whether question 1, 2, … 10 gets the right product. The test asserts exactly ten entries.
    std::vector<bool> right;  // one per question
    // The last thing the quiz says, chosen by the score.
    std::string verdict;
    friend void PrintTo(const QuizRun& run, std::ostream* out) { *out << run.name; }
};
class TimesTest : public ExampleTest, public ::testing::WithParamInterface<QuizRun> {};

TEST_P(TimesTest, ScoresRightAnswersAndTellsTheWrongOnes) {
    const QuizRun& run = GetParam();
    // The callback reads `right` with at(), so a list shorter than the quiz would throw partway
    // through instead of failing cleanly here.
    ASSERT_EQ(run.right.size(), 10u);
    Draws draws;
    std::vector<Question> questions;
    // For each question, a is drawn before b, in the same order the program must draw them. Each
    // factor is next(9, 2), so it falls in 2 to 10.
    for (int i = 0; i < 10; ++i) {
        Question q;
        q.a = draws.next(9, 2);
        q.b = draws.next(9, 2);
        questions.push_back(q);
    }

    // Before the first real answer a word: the quiz must ask for a number again.
    bool askedAgain = false;
    // Counts only the numeric answers. The "seven" word is not included.
    std::size_t given = 0;
    // The answer is worked out from the question last said, not from the precomputed list. A
    // mismatch in the draws therefore shows up in the timeline comparison.
    script->moreAnswers = [&]() -> std::optional<Answer> {
        const auto q = LastQuestion(script->said());
        // No question has been said yet, so no answer is given.
        if (!q) return std::nullopt;
        // Only the first call answers with a word. The quiz says "Redo from start" without
        // repeating the question, so the next call still finds question 1 as the latest.
        if (!askedAgain) {
            askedAgain = true;
            return Answer::Typed("seven");
        }
        const int product = q->a * q->b;
        // A wrong answer is the product plus one, so for 3 times 4 the answer is "13". at() throws
        // if the quiz asks more than ten questions.
        return Answer::Typed(std::to_string(run.right.at(given++) ? product : product + 1));
    };
    Play("times.bas", {}, {});
    // Exactly ten numeric answers prove the quiz asked ten questions and no more.
    EXPECT_EQ(given, 10u);

    int points = 0;
    Lines expected = {Say("Times-table quiz. 10 questions. Here we go!")};
    for (int i = 0; i < 10; ++i) {
        const Question& q = questions[static_cast<std::size_t>(i)];
        const std::string a = std::to_string(q.a), b = std::to_string(q.b), product = std::to_string(q.a * q.b);
        expected.push_back(Say("Question " + std::to_string(i + 1) + ": what is " + a + " times " + b + "?"));
        // The rejected word and "Redo from start" stand between question 1 and its real answer,
        // with no second asking of the question.
        if (i == 0) expected = expected + Lines{Input("seven"), Say("Redo from start")};
        if (run.right[static_cast<std::size_t>(i)]) {
            ++points;
            // A right answer brings two rising notes in set 5. A wrong one gets the spoken
            // correction and one low note of 300 ms.
            expected = expected + Lines{Input(product), Say("Right!"), Sound(262, 150, 5), Sound(330, 150, 5)};
        } else {
            expected =
                expected + Lines{Input(std::to_string(q.a * q.b + 1)),
                                 Say("Not quite. " + a + " times " + b + " is " + product + "."), Sound(110, 300, 5)};
        }
    }
    // From these runs: 10 right gives "Excellent!…", 7 gives "Well done!", and both 6 and 0 give
    // "Keep practising!".
    expected = expected + Lines{Say("You scored " + std::to_string(points) + " out of 10."), Say(run.verdict)};
    EXPECT_EQ(script->timeline, expected);
}

// The first `count` questions are answered right and the rest wrong. RightAtFirst(6) gives six
// trues, then four falses.
std::vector<bool> RightAtFirst(int count) {
    std::vector<bool> out(10, false);
    for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = true;
    return out;
}
// SevenRight scatters its seven right answers, so the score does not depend on where the right
// answers fall.
INSTANTIATE_TEST_SUITE_P(Scores, TimesTest,
                         ::testing::Values(QuizRun{"AllRight", RightAtFirst(10), "Excellent! All of them right!"},
                                           QuizRun{"SevenRight",
                                                   {false, true, true, false, true, true, true, false, true, true},
                                                   "Well done!"},
                                           QuizRun{"SixRight", RightAtFirst(6), "Keep practising!"},
                                           QuizRun{"NoneRight", RightAtFirst(0), "Keep practising!"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- dice.bas ----

TEST_F(ExampleTest, DiceRollsTicksEveryPipAndCountsTheRounds) {
    const int rounds = 6;
    Draws draws;
    std::deque<std::string> keys;
    Lines expected = {Say("Dice duel. Press a key to roll your die, Escape to stop.")};
    int won = 0, lost = 0;
    bool sawWin = false, sawLoss = false;
    for (int round = 0; round < rounds; ++round) {
        // Round 0 uses the space key and odd rounds use "r", so any key is shown to roll.
        const std::string key = round % 2 ? "r" : " ";
        // The player's die is drawn before the computer's, matching the program's order of draws.
        const int mine = draws.next(6, 1), computer = draws.next(6, 1);
        keys.push_back(key);
        // One "click 6" per pip is heard before each number is spoken. A roll of 4 gives four
        // clicks.
        expected = expected + Lines{Key(key)} + Repeat("click 6", mine) +
                   Lines{Say("You rolled"), Say(std::to_string(mine))} + Repeat("click 6", computer) +
                   Lines{Say("I rolled"), Say(std::to_string(computer))};
        if (mine > computer) {
            ++won;
            sawWin = true;
            expected = expected + Lines{Say("You win this round!"), Sound(300, 150, 3), Sound(400, 150, 3)};
        } else if (mine < computer) {
            ++lost;
            sawLoss = true;
            expected = expected + Lines{Say("I win this round."), Sound(200, 150, 3), Sound(150, 150, 3)};
        } else {
            // A draw counts for neither side.
            expected.push_back(Say("A draw. Nobody wins this round."));
        }
        expected.push_back(Say("Press a key to roll again, Escape to stop."));
    }
    // Checked before Play: with this seed at least one round is won and one is lost, so both the
    // win and the loss sound pairs are tested.
    ASSERT_TRUE(sawWin && sawLoss) << "the seed should give both a won and a lost round";
    keys.push_back(kEscape);
    // Draws are not counted, so 2 won and 2 lost over 6 rounds is even.
    const std::string champion = won > lost   ? "You are the champion!"
                                 : won < lost ? "I am the champion this time."
                                              : "Nobody is the champion: we are even.";
    expected = expected + Lines{Key(kEscape),
                                Say("You won"),
                                Say(std::to_string(won)),
                                Say("rounds and I won"),
                                Say(std::to_string(lost)),
                                Say("rounds."),
                                Say(champion)};

    Play("dice.bas", keys, {});
    EXPECT_EQ(script->timeline, expected);
}

// ---- the language guide ----

// The guide's code blocks that are programs: every line starts with a line number and a
// statement (other blocks are commands, messages or lists of values).
std::vector<std::string> GuidePrograms() {
    // The guide's code blocks are the lines indented by four spaces. Any other line, blank ones
    // included, closes the current block.
    std::ifstream file(std::string(KV_SOURCE_DIR) + "/docs/basic-language.md");
    std::vector<std::string> programs;
    std::string block;
    bool program = true;
    // A finished block is kept only if it is non-empty and none of its lines marked it as a
    // non-program. The flag is then reset for the next block.
    auto finish = [&] {
        if (!block.empty() && program) programs.push_back(block);
        block.clear();
        program = true;
    };
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("    ", 0) != 0) {
            finish();
            continue;
        }
        // start is the first character after the indentation, and digits walks past the line
        // number.
        const std::size_t start = line.find_first_not_of(' ');
        std::size_t digits = start;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        const std::size_t statement = line.find_first_not_of(' ', digits);
        // A program line needs a number, a space after it, and a statement that starts with a
        // letter, "?" or "'". "    10 PRINT 1" passes. "    RUN" fails at digits == start, and "
        // 10" fails at npos.
        if (digits == start || statement == digits || statement == std::string::npos ||
            !(std::isalpha(static_cast<unsigned char>(line[statement])) || line[statement] == '?' ||
              line[statement] == '\''))
            program = false;
        // Even a failing line is added to the block, but the flag already excludes the whole
        // block. The indentation is stripped, deeper indentation included.
        block += line.substr(start) + "\n";
    }
    // Keeps a block that runs to the end of the file.
    finish();
    return programs;
}

TEST(LanguageGuide, EveryExampleProgramLoads) {
    const std::vector<std::string> programs = GuidePrograms();
    // Fewer than thirty blocks means the file was not found or its layout changed, and then the
    // loop below would prove nothing.
    ASSERT_GE(programs.size(), 30u) << "the guide's examples were not found";
    for (const auto& source : programs) {
        try {
            // The guide is converted to Windows-1250 first, like a program file.
            basic::Load(basic::SourceToCp1250(source));
        } catch (const basic::LoadError& error) {
            // The failure is recorded and the loop goes on, so every example that does not load is
            // reported. Other exception types are not caught.
            ADD_FAILURE() << error.what() << "\n" << source;
        }
    }
}

// The guide's list of words is the interpreter's table: every statement and function with
// what it does, in the table's order, and every word that stands inside statements.
TEST(LanguageGuide, ListsEveryWordOfTheTable) {
    std::ifstream file(std::string(KV_SOURCE_DIR) + "/docs/basic-language.md");
    std::string line, words;
    std::vector<std::string> rows;
    bool inList = false;
    while (std::getline(file, line)) {
        // Reading starts at the heading that begins "## 17." and runs to the end of the file.
        if (line.rfind("## 17.", 0) == 0) inList = true;
        if (!inList) continue;
        // Table rows start with "| `". Every line of the section also goes into `words` for the
        // backtick search below.
        if (line.rfind("| `", 0) == 0) rows.push_back(line);
        words += line + " ";
    }
    std::vector<std::string> expected;
    for (const basic::Keyword& k : basic::Keywords()) {
        // Words and operators only need to appear in backticks somewhere in the section. Every
        // other keyword needs the exact row "| `NAME` | summary |".
        if (k.role == basic::Role::Word || k.role == basic::Role::Operator)
            EXPECT_NE(words.find(std::string("`") + k.name + "`"), std::string::npos) << k.name;
        else
            expected.push_back(std::string("| `") + k.name + "` | " + k.summary + " |");
    }
    // Rows must equal the table in order, so a missing, extra or reordered row fails, and so does
    // a row written for a word or operator.
    EXPECT_EQ(rows, expected);
}

// What the guide says its examples print, and the messages it lists, are what the
// interpreter does (English interface).
struct GuideExample {
    const char* name;
    std::string source;
    Lines said;
    Lines answers = {};  // typed into the input dialog, one per opening
    friend void PrintTo(const GuideExample& example, std::ostream* out) { *out << example.name; }
};
class GuideExampleTest : public ExampleTest, public ::testing::WithParamInterface<GuideExample> {};

TEST_P(GuideExampleTest, SaysWhatTheGuideSays) {
    std::shared_ptr<const basic::Program> program;
    // Loaded without conversion from UTF-8, so these sources stay within ASCII.
    ASSERT_NO_THROW(program = basic::Load(GetParam().source));
    std::deque<Answer> answers;
    // Each answer is typed into one opening of the input dialog, in order.
    for (const auto& line : GetParam().answers) answers.push_back(Answer::Typed(line));
    PlayProgram(*program, {}, answers);
    // Only the spoken texts are compared, not the full timeline, so sounds and keys play no part
    // here.
    EXPECT_EQ(script->said(), GetParam().said);
}
// In InputNumbers, four answers serve three INPUT statements. "" keeps A at 5, "abc" brings "Redo
// from start" and a second asking, then "%FF" gives 255 and "1,5" gives 1.
INSTANTIATE_TEST_SUITE_P(
    Guide, GuideExampleTest,
    ::testing::Values(
        GuideExample{"Precedence", "10 PRINT 2 + 3 * 4\n20 PRINT (2 + 3) * 4\n30 PRINT -2 ^ 2", {"14", "20", "-4"}},
        GuideExample{"Arithmetic", "10 PRINT 17 MOD 5\n20 PRINT -7 MOD 2\n30 PRINT 2 ^ 3", {"2", "-1", "8"}},
        GuideExample{"ComparisonsAndLogic",
                     "10 PRINT \"a\" < \"b\"\n20 PRINT \"Z\" < \"a\"\n30 PRINT NOT 0\n40 PRINT NOT -1\n"
                     "50 PRINT 3 = 4\n60 A = 5\n70 IF A > 0 AND A < 10 THEN PRINT \"A one-digit number\"",
                     {"-1", "-1", "-1", "0", "0", "A one-digit number"}},
        GuideExample{"PauseMarks", "10 PRINT \";;and now the winner\"", {"and now the winner"}},
        GuideExample{"PrintSeparators",
                     "10 PRINT \"Score: \"; 12\n20 PRINT \"A\", \"B\"\n30 PRINT\n40 ? \"Hi\"",
                     {"Score: ", "12", "A", "B", "Hi"}},
        GuideExample{"IfThenElse",
                     "10 N = 3\n20 IF N MOD 2 = 0 THEN PRINT \"Even\" ELSE PRINT \"Odd\"\n"
                     "30 IF N > 1 GOTO 50\n40 PRINT \"Not here\"\n50 PRINT \"Big!\"",
                     {"Odd", "Big!"}},
        GuideExample{"GosubReturn",
                     "10 GOSUB 100\n20 PRINT \"Back again\"\n30 END\n100 PRINT \"In the subroutine\"\n110 RETURN",
                     {"In the subroutine", "Back again"}},
        GuideExample{"ForStepDown",
                     "10 FOR N = 10 TO 0 STEP -2\n20 PRINT N\n30 NEXT\n40 FOR I = 5 TO 1\n50 PRINT I\n60 NEXT I",
                     {"10", "8", "6", "4", "2", "0"}},
        GuideExample{"NextClosesTwoLoops",
                     "10 FOR R = 1 TO 2\n20 FOR C = 1 TO 3\n30 PRINT R * C; \" \";\n40 NEXT C\n50 PRINT\n60 NEXT R\n"
                     "70 FOR I = 1 TO 2\n80 FOR J = 1 TO 2\n90 PRINT I * 10 + J\n100 NEXT J, I",
                     {"1", " ", "2", " ", "3", " ", "2", " ", "4", " ", "6", " ", "11", "12", "21", "22"}},
        GuideExample{"Trace",
                     "10 TRON\n20 FOR I = 1 TO 2\n30 PRINT I\n40 NEXT I\n50 TROFF",
                     {"20", "30", "1", "40", "30", "2", "40", "50"}},
        GuideExample{"Arrays",
                     "10 DIM T(10)\n20 FOR I = 0 TO 10\n30 T(I) = I * I\n40 NEXT I\n50 PRINT T(7)\n60 PRINT T(2.7)",
                     {"49", "4"}},
        GuideExample{"TextFunctions",
                     "10 PRINT LEFT$(\"Butterfly\", 6)\n20 PRINT RIGHT$(\"Butterfly\", 3)\n"
                     "30 PRINT MID$(\"Butterfly\", 4, 3)\n40 PRINT MID$(\"Butterfly\", 7)\n50 PRINT LEN(\"Hello\")\n"
                     "60 PRINT \"The answer is\" + STR$(42)\n70 PRINT CHR$(65); ASC(\"A\")\n"
                     "80 PRINT \"He said \" + CHR$(34) + \"yes\" + CHR$(34)",
                     {"Butter", "fly", "ter", "fly", "5", "The answer is 42", "A", "65", "He said \"yes\""}},
        GuideExample{"DefFn",
                     "10 DEF FNA(X) = X * X + 1\n20 DEF FNB$(A$, N) = LEFT$(A$, N) + \"!\"\n"
                     "30 PRINT FNA(3); FNB$(\"Hello\", 2)",
                     {"10", "He!"}},
        GuideExample{"Data",
                     "10 FOR I = 1 TO 3\n20 READ N$, AGE\n30 PRINT N$; \" is\"; AGE\n40 NEXT I\n50 RESTORE\n"
                     "60 READ N$ : PRINT \"The first was \"; N$\n70 DATA Eva, 12, \"Smith, Adam\", 13\n80 DATA Tom, 9",
                     {"Eva", " is", "12", "Smith, Adam", " is", "13", "Tom", " is", "9", "The first was ", "Eva"}},
        GuideExample{"Functions",
                     "10 PRINT SIN(0); COS(0); ATN(1) * 4\n20 PRINT LOG(EXP(2)); INT(LOG(1000) / LOG(10) + .5)",
                     {"0", "1", "3.141593", "2", "3"}},
        GuideExample{"OnGoto",
                     "10 INPUT \"1, 2 or 3\"; N\n20 ON N GOTO 100, 200, 300\n30 PRINT \"Not 1, 2 or 3\" : END\n"
                     "100 PRINT \"One\" : END\n200 PRINT \"Two\" : END\n300 PRINT \"Three\"",
                     {"1, 2 or 3", "Two"},
                     {"2"}},
        GuideExample{"Val",
                     "10 PRINT VAL(\"12.5\") + 1\n20 PRINT VAL(\"%FF\")\n30 PRINT VAL(\"-%10\")\n"
                     "40 PRINT VAL(\"abc\")\n50 PRINT VAL(\"12 \")",
                     {"13.5", "255", "-16", "0", "0"}},
        GuideExample{"Numbers",
                     "10 PRINT INT(3.7); INT(-3.7)\n20 PRINT ABS(-5); SGN(-8); SQR(81)\n30 PRINT 2.50",
                     {"3", "-4", "5", "-1", "9", "2.5"}},
        GuideExample{"Time", "10 PRINT \"The time is \" + LEFT$(TIME$, 5)", {"The time is 10 30"}},
        GuideExample{"InputItems",
                     "10 INPUT \"Your name and your age\", N$, AGE\n20 PRINT N$; AGE\n"
                     "30 INPUT \"Two\"; B, C\n40 PRINT B; C",
                     {"Your name and your age", "Smith, Eva", "12", "Two", "Enter data", "1", "2"},
                     {"\"Smith, Eva\", 12", "1", "2"}},
        GuideExample{"InputNumbers",
                     "10 A = 5\n20 INPUT A\n30 PRINT A\n40 INPUT A\n50 PRINT A\n60 INPUT A\n70 PRINT A",
                     {"5", "Redo from start", "255", "1"},
                     {"", "abc", "%FF", "1,5"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GuideMessage {
    const char* name;
    std::string source;
    std::string message;
    friend void PrintTo(const GuideMessage& message, std::ostream* out) { *out << message.name; }
};
// Two fixtures share one parameter type, so load-time and run-time messages form separate suites
// with separate test bodies.
class GuideLoadMessageTest : public ExampleTest, public ::testing::WithParamInterface<GuideMessage> {};
class GuideRunMessageTest : public ExampleTest, public ::testing::WithParamInterface<GuideMessage> {};

// The message of the `Error` that `action` throws.
template <typename Error, typename Action>
std::string MessageOf(Action action) {
    try {
        // Only `Error` is caught, and any other exception leaves the helper.
        action();
    } catch (const Error& error) {
        return error.what();
    }
    // The run returned normally. This text matches no expected message, so the comparison fails
    // and shows what happened.
    return "(no error)";
}

TEST_P(GuideLoadMessageTest, RefusesTheProgramWithTheGuidesMessage) {
    // Load alone must throw; the program never runs.
    EXPECT_EQ(MessageOf<basic::LoadError>([] { basic::Load(GetParam().source); }), GetParam().message);
}
INSTANTIATE_TEST_SUITE_P(
    Guide, GuideLoadMessageTest,
    ::testing::Values(
        GuideMessage{"ThenExpected", "10 A = 1\n120 IF A = 1 PRINT \"x\"", "Syntax error in line 120: THEN expected"},
        GuideMessage{"ExpressionExpected", "10 PRINT 1 +", "Syntax error in line 10: expression expected"},
        GuideMessage{"VariableExpected", "10 INPUT 5", "Syntax error in line 10: variable expected"},
        GuideMessage{"LineNumberExpected", "10 GOTO", "Syntax error in line 10: line number expected"},
        GuideMessage{"LineNumberTooLarge", "10 PRINT 1\n\n3000000000 PRINT 2",
                     "Syntax error in line 3: line number expected"},
        GuideMessage{"NothingAfterThen", "10 PRINT \"a\"\n20 IF X = 1 THEN\n30 PRINT \"b\"",
                     "Syntax error in line 20: nothing after THEN"},
        GuideMessage{"LineOrder", "20 PRINT 1\n10 PRINT 2", "Syntax error in line 10: line numbers must increase"},
        GuideMessage{"UnknownStatement", "10 PRIN \"x\"", "Syntax error in line 10: unknown statement PRIN"},
        GuideMessage{"UnclosedText", "10 PRINT \"abc", "Syntax error in line 10: text without closing quote"},
        GuideMessage{"Unexpected", "10 A = (1))", "Syntax error in line 10: unexpected )"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(GuideRunMessageTest, EndsTheRunWithTheGuidesMessage) {
    std::shared_ptr<const basic::Program> program;
    // These programs must load; the fault must arise only while they run.
    ASSERT_NO_THROW(program = basic::Load(GetParam().source));
    // script->run is called directly rather than through PlayProgram, so its KvError reaches
    // MessageOf and is not turned into an assertion failure.
    EXPECT_EQ(MessageOf<KvError>([&] { script->run(*program); }), GetParam().message);
}
INSTANTIATE_TEST_SUITE_P(
    Guide, GuideRunMessageTest,
    ::testing::Values(
        GuideMessage{"NoSuchLine", "10 GOTO 500", "line 500 does not exist in line 10"},
        GuideMessage{"DivisionByZero", "10 A = 0\n120 PRINT 1 / A", "Division by zero in line 120"},
        GuideMessage{"ModZero", "10 PRINT 5 MOD 0", "Division by zero in line 10"},
        GuideMessage{"ReturnWithoutGosub", "10 RETURN", "RETURN without GOSUB in line 10"},
        GuideMessage{"IndexOutsideDim", "10 DIM A(3)\n20 A(4) = 1", "Index outside its DIM in line 20"},
        GuideMessage{"IndexBelowZero", "10 PRINT B(-1)", "Index outside its DIM in line 10"},
        GuideMessage{"TypeMismatch", "10 PRINT \"a\" + 1", "Type mismatch in line 10"},
        GuideMessage{"TextCondition", "10 IF \"a\" THEN 10", "Type mismatch in line 10"},
        GuideMessage{"NextWithoutFor", "10 NEXT", "NEXT without FOR in line 10"},
        GuideMessage{"ForWithoutNext", "10 FOR I = 5 TO 1\n20 PRINT I", "FOR without NEXT in line 10"},
        GuideMessage{"AlreadyDimensioned", "10 DIM A(3)\n20 DIM A(4)", "Array already dimensioned in line 20"},
        GuideMessage{"DimAfterUse", "10 A(1) = 1\n20 DIM A(4)", "Array already dimensioned in line 20"},
        GuideMessage{"MidStart", "10 PRINT MID$(\"abc\", 0)", "Invalid argument in line 10"},
        GuideMessage{"ChrCode", "10 PRINT CHR$(256)", "Invalid argument in line 10"},
        GuideMessage{"AscEmpty", "10 PRINT ASC(\"\")", "Invalid argument in line 10"},
        GuideMessage{"SqrNegative", "10 PRINT SQR(-1)", "Invalid argument in line 10"},
        GuideMessage{"GosubTooDeep", "10 GOSUB 10", "Too many nested GOSUBs in line 10"},
        GuideMessage{"TextTooLong", "10 A$ = \"ab\"\n20 A$ = A$ + A$\n30 GOTO 20", "Text too long in line 20"},
        GuideMessage{"ArrayTooBig", "10 DIM A(3000, 3000)", "Array too big in line 10"},
        GuideMessage{"ValHex", "10 PRINT VAL(\"%xyz\")", "'$xyz' is not a valid integer value in line 10"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
