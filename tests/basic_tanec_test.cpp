// The dance game written in BASIC (data/programs/tanec.bas) against the built-in routine: both
// run with the same clock, seed, keys and answers through the recording fakes, from the same
// start, and everything each did must match the other's in kind, content and order: what
// was spoken, every sound, beep and click, the keys and answers taken, every write to the
// screen and the screen at each key wait and at the end, the pauses, the polls and the
// dialogs.

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "program/DanceGame.h"
#include "runtime/Host.h"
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

// The screen memo with a log of every change, in order, passed on to the fake screen.
class RecordingScreen : public ScreenMemo {
public:
    explicit RecordingScreen(ScreenMemo& inner) : inner_(inner) {}
    Lines writes;
    int lineCount() const override { return inner_.lineCount(); }
    std::string line(int index) const override { return inner_.line(index); }
    void setLine(int index, const std::string& text) override {
        writes.push_back("set " + std::to_string(index) + " \"" + Cp1250ToUtf8(text) + "\"");
        inner_.setLine(index, text);
    }
    void deleteFirstLine() override {
        writes.push_back("delete first");
        inner_.deleteFirstLine();
    }
    void appendLine(const std::string& text) override {
        writes.push_back("append \"" + Cp1250ToUtf8(text) + "\"");
        inner_.appendLine(text);
    }
    void clear() override {
        writes.push_back("clear");
        inner_.clear();
    }
    std::string text() const override { return inner_.text(); }

private:
    ScreenMemo& inner_;
};

// Hands the keys of the key waits to their polls. A key waits for `pollsBeforeKey` polls that
// find nothing before it comes. Without the Kvatra sounds no click starts a key wait, so the
// key is then taken from the script by the first poll that finds none.
class KeyPump : public MessagePump {
public:
    KeyPump(FakePump& inner, GameScript& script, int pollsBeforeKey, bool keysFromScript)
        : inner_(inner),
          script_(script),
          pollsBeforeKey_(pollsBeforeKey),
          keysFromScript_(keysFromScript),
          deliver_(script.deliverKey) {
        script.deliverKey = [this](const std::string& key) { held_.push_back(key); };
    }
    void processMessages() override { inner_.processMessages(); }
    void waitWhile(const bool& flag) override { inner_.waitWhile(flag); }
    void waitForEvent(int maxWait_ms) override {
        if (inner_.events.empty() && pendingKey.empty()) {
            if (held_.empty() && keysFromScript_) {
                if (script_.keys.empty()) throw game::ScriptError("a key wait with no key scripted");
                held_.push_back(script_.keys.front());
                script_.keys.pop_front();
            }
            if (!held_.empty() && ++polls_ > pollsBeforeKey_) {
                polls_ = 0;
                deliver_(held_.front());
                held_.pop_front();
            }
        }
        inner_.waitForEvent(maxWait_ms);
    }
    std::size_t held() const { return held_.size(); }

private:
    FakePump& inner_;
    GameScript& script_;
    const int pollsBeforeKey_;
    const bool keysFromScript_;
    const std::function<void(const std::string&)> deliver_;
    std::deque<std::string> held_;
    int polls_ = 0;
};

struct Scenario {
    const char* name;
    std::deque<std::string> keys;
    std::deque<Answer> answers;
    bool correctForever = false;  // after `answers`, every answer is the couple asked
    LocalTime time{10, 30, 0};
    bool sounds = true;
    int pollsBeforeKey = 0;
};
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Everything one run did, as text lines (UTF-8).
struct Record {
    Lines timeline;        // speech, sounds, beeps, clicks, keys, answers
    Lines keyWaitScreens;  // the screen at each key wait, one after the other
    Lines finalScreen;
    Lines screenWrites;
    Lines speechLog;    // every call the speech engine got
    Lines waveLog;      // every call a wave got
    Lines soundTimers;  // the interval of every SOUND wait
    Lines sleeps;
    Lines eventWaits;  // the limit of every poll's wait for an event
    Lines pumpPasses;
    Lines dialogs;      // the number of questions, the message boxes
    std::string error;  // what ended the run, if anything did
    std::size_t unusedKeys = 0, unusedAnswers = 0;
};

template <typename T>
Lines AsLines(const std::vector<T>& values) {
    Lines out;
    for (const T& v : values) out.push_back(std::to_string(v));
    return out;
}

// Runs `entry` (either game) through the fakes from the state a Start gives it.
Record Play(const Scenario& scenario, const std::function<void()>& entry) {
    ResetSharedFlags();
    FakeHost host;
    host.clock.now = scenario.time;
    FakeSpeech speech{host.pump};
    speech.connectSapi4();
    soundsEnabled = scenario.sounds;
    soundVolume = 0;
    RecordingScreen screen{host.screen};
    runtimeHost.screen = &screen;
    ClearScreen();
    RuntimeReset();  // as Start does before the program
    pendingKey.clear();
    speech.clearLog();
    screen.writes.clear();
    host.waves.log.clear();

    GameScript script(host, speech);
    std::optional<KeyPump> keyPump;
    if (!scenario.sounds || scenario.pollsBeforeKey > 0) {
        keyPump.emplace(host.pump, script, scenario.pollsBeforeKey, !scenario.sounds);
        runtimeHost.pump = &*keyPump;
    }
    script.keys = scenario.keys;
    script.answers = scenario.answers;
    if (scenario.correctForever) script.moreAnswers = [] { return std::optional<Answer>(Answer::Correct()); };

    Record record;
    try {
        script.runThrough(entry);
    } catch (const std::exception& e) {
        record.error = e.what();
    }
    record.timeline = script.timeline;
    for (std::size_t i = 0; i < script.keyWaitScreens.size(); ++i) {
        record.keyWaitScreens.push_back("--- key wait " + std::to_string(i + 1));
        const Lines& lines = script.keyWaitScreens[i];
        record.keyWaitScreens.insert(record.keyWaitScreens.end(), lines.begin(), lines.end());
    }
    record.finalScreen = script.screen();
    record.screenWrites = screen.writes;
    record.speechLog = speech.log();
    record.waveLog = host.waves.log;
    record.soundTimers = AsLines(host.timer.startedIntervals);
    record.sleeps = AsLines(host.clock.sleeps);
    record.eventWaits = AsLines(host.pump.eventWaits_ms);
    record.pumpPasses = {std::to_string(host.pump.passes)};
    record.dialogs = {"questions " + std::to_string(script.answersGiven)};
    for (const auto& message : host.shell.messages) record.dialogs.push_back("message " + Cp1250ToUtf8(message));
    record.unusedKeys = script.keys.size() + (keyPump ? keyPump->held() : 0);
    record.unusedAnswers = script.answers.size();
    return record;
}

// Equal logs, or where they part with a few entries around it from both.
::testing::AssertionResult SameLog(const char* what, const Lines& builtin, const Lines& program) {
    if (builtin == program) return ::testing::AssertionSuccess();
    const auto at = static_cast<std::size_t>(
        std::mismatch(builtin.begin(), builtin.end(), program.begin(), program.end()).first - builtin.begin());
    auto failure = ::testing::AssertionFailure();
    failure << what << " part at entry " << at << " (the built-in game has " << builtin.size() << ", tanec.bas "
            << program.size() << "):\n";
    for (std::size_t i = at >= 3 ? at - 3 : 0; i < at + 4; ++i) {
        if (i >= builtin.size() && i >= program.size()) break;
        failure << (i == at ? "> " : "  ") << i << ": " << (i < builtin.size() ? builtin[i] : "(end)") << "   |   "
                << (i < program.size() ? program[i] : "(end)") << "\n";
    }
    return failure;
}

std::shared_ptr<const basic::Program> Tanec() {
    static const auto program = basic::LoadFile(KV_SOURCE_DIR "/data/programs/tanec.bas");
    return program;
}

// `level` correct answers in all the rounds up to it, then a wrong one: the game scores `level`.
std::deque<Answer> Scoring(int level) {
    std::deque<Answer> out(static_cast<std::size_t>(level * (level + 1) / 2), Answer::Correct());
    out.push_back(Answer::Typed("x"));
    return out;
}
// Without its last `count` answers.
std::deque<Answer> operator-(std::deque<Answer> a, std::size_t count) {
    a.resize(a.size() - count);
    return a;
}

class TanecTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(TanecTest, PlaysExactlyAsTheBuiltInGame) {
    const Scenario& scenario = GetParam();
    const Record builtin = Play(scenario, RunDanceGame);
    // The scenario must be what it claims for the built-in game before it can judge the other.
    ASSERT_EQ(builtin.error, "");
    ASSERT_EQ(builtin.unusedKeys, 0u);
    ASSERT_EQ(builtin.unusedAnswers, 0u);

    std::shared_ptr<const basic::Program> program;
    ASSERT_NO_THROW(program = Tanec());
    basic::RunOptions options;
    options.eventInterval_ms = 0;  // no pumping of its own: the events come in the same order
    const Record tanec = Play(scenario, [&] { basic::Run(*program, options); });
    EXPECT_EQ(tanec.error, "");
    EXPECT_EQ(tanec.unusedKeys, 0u);
    EXPECT_EQ(tanec.unusedAnswers, 0u);

    EXPECT_TRUE(SameLog("timelines", builtin.timeline, tanec.timeline));
    EXPECT_TRUE(SameLog("screens at the key waits", builtin.keyWaitScreens, tanec.keyWaitScreens));
    EXPECT_TRUE(SameLog("final screens", builtin.finalScreen, tanec.finalScreen));
    EXPECT_TRUE(SameLog("screen writes", builtin.screenWrites, tanec.screenWrites));
    EXPECT_TRUE(SameLog("speech engine calls", builtin.speechLog, tanec.speechLog));
    EXPECT_TRUE(SameLog("wave calls", builtin.waveLog, tanec.waveLog));
    EXPECT_TRUE(SameLog("SOUND waits", builtin.soundTimers, tanec.soundTimers));
    EXPECT_TRUE(SameLog("pauses", builtin.sleeps, tanec.sleeps));
    EXPECT_TRUE(SameLog("polls", builtin.eventWaits, tanec.eventWaits));
    EXPECT_TRUE(SameLog("pump passes", builtin.pumpPasses, tanec.pumpPasses));
    EXPECT_TRUE(SameLog("dialogs", builtin.dialogs, tanec.dialogs));
}

const Answer kWrong = Answer::Typed("x");

INSTANTIATE_TEST_SUITE_P(
    Runs, TanecTest,
    ::testing::Values(
        Scenario{"RulesThenFirstGameLostAtOnce", {"a", " ", " "}, {kWrong}},
        Scenario{"RulesTwice", {"a", "b", " ", " "}, {kWrong}},
        // 0, then 2 (the first record, set silently), then a closed dialog at the first
        // question: the key that started the game is compared (0), not the answer before it,
        // which is the couple this seed draws first in that game; then 4 (a new record) with
        // an empty line standing for the couple answered just before.
        Scenario{"FourGamesWithASilentRecord",
                 {" ", "n", "n", "n", " "},
                 Scoring(0) + Scoring(2) - 1 + std::deque<Answer>{Answer::Typed("filip s cecíliou"), Answer::Closed()} +
                     std::deque<Answer>{Answer::Correct(), Answer::Typed(""), Answer::Correct()} +
                     std::deque<Answer>(3 + 4, Answer::Correct()) + std::deque<Answer>{kWrong}},
        Scenario{"Tie", {" ", "x", " "}, Scoring(1) + Scoring(1)},
        Scenario{"NewRecordAndSummary", {" ", "x", " "}, Scoring(2) + Scoring(7)},
        Scenario{"WorseGame", {" ", "x", " "}, Scoring(2) + Scoring(1)}, Scenario{"SummaryOne", {" ", " "}, Scoring(1)},
        Scenario{"SummaryTwo", {" ", " "}, Scoring(2)}, Scenario{"SummaryThree", {" ", " "}, Scoring(3)},
        Scenario{"SummaryFour", {" ", " "}, Scoring(4)}, Scenario{"SummaryFive", {" ", " "}, Scoring(5)},
        Scenario{"LevelHundred", {" ", " "}, {}, true},
        Scenario{"Morning0859", {" ", " "}, {kWrong}, false, {8, 59, 0}},
        Scenario{"Day0900", {" ", " "}, {kWrong}, false, {9, 0, 0}},
        Scenario{"Day1759", {" ", " "}, {kWrong}, false, {17, 59, 30}},
        Scenario{"Evening1800", {" ", " "}, {kWrong}, false, {18, 0, 0}},
        Scenario{"Night0230", {" ", " "}, {kWrong}, false, {2, 30, 0}},
        Scenario{"Morning0300", {" ", " "}, {kWrong}, false, {3, 0, 0}},
        Scenario{"Midnight", {" ", " "}, {kWrong}, false, {0, 0, 0}},
        Scenario{"SoundsOff", {"a", " ", "x", " "}, Scoring(1) + Scoring(1), false, {10, 30, 0}, false},
        Scenario{"KeysAfterThreePolls", {"a", " ", "x", " "}, Scoring(1) + Scoring(0), false, {10, 30, 0}, true, 3},
        Scenario{"SoundsOffKeysAfterTwoPolls", {" ", " "}, Scoring(2), false, {10, 30, 0}, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
