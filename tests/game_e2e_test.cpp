// The whole program end to end, headless: the seven windows created as at start-up in a
// folder holding the data files, Start chosen from the menu, the game run by the runtime on
// the main window's screen memo, keys pressed on the memo and answers typed into the input
// dialog's edit box as Qt key events. The fake speech engine, the recording wave bank, a
// fixed clock and a fixed seed stand in for the platform.

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/InputDialog.h"
#include "gui/MainWindow.h"
#include "gui/Windows.h"
#include "runtime/Input.h"
#include "runtime/KeyTable.h"
#include "runtime/Settings.h"
#include "runtime/Sounds.h"
#include "runtime/cp1250.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/GameScript.h"
#include "tests/fakes/Joined.h"

namespace fs = std::filesystem;
using game::Answer;
using game::GameScript;
using Lines = std::vector<std::string>;

namespace {

const std::string kRulesPrompt = "keď chceš pravidlá stlač hociktorú klávesu okrem medzerníka.";
const std::string kContinuePrompt = "keď chceš pokračovať v hre stlač hociktorú klávesu okrem medzerníka.";
const std::string kRulesAgain = "keď chceš ešťe raz zopakovať pravidlá, stlač hociktorú klávesu okrem medzerníka.";

// Types a line as the keyboard does: ASCII through keyClicks; a national letter (á, š, ň...)
// as the key of its capital carrying the letter, as the Czech and Slovak layouts send it.
void Type(QWidget* edit, const QString& line) {
    for (QChar c : line) {
        if (c.unicode() < 0x80)
            QTest::keyClicks(edit, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// `level` correct stages, then a wrong answer: the game scores `level`.
std::deque<Answer> GameScoring(int level) {
    std::deque<Answer> out(static_cast<std::size_t>(level * (level + 1) / 2), Answer::Correct());
    out.push_back(Answer::Typed("x"));
    return out;
}

// The wave bank's log as the sounds played: "snd10 12800Hz" for a SOUND note (at the rate set
// last), "beep", "click19".
Lines PlayedByBank(const Lines& waveLog) {
    Lines out;
    std::map<std::string, std::string> rate;
    for (const auto& entry : waveLog) {
        const std::size_t blank = entry.find(' ');
        const std::string wave = entry.substr(0, blank), what = entry.substr(blank + 1);
        if (what.rfind("rate ", 0) == 0) rate[wave] = what.substr(5);
        if (what == "play") out.push_back(wave + " " + rate[wave] + "Hz");
        if (what == "play wait") out.push_back(wave);
    }
    return out;
}
// The same from timeline lines.
Lines PlayedInTimeline(const Lines& timeline) {
    Lines out;
    for (const auto& line : timeline) {
        if (line.rfind("sound ", 0) == 0) out.push_back(line.substr(6, line.rfind(' ') - 6));
        if (line == "beep") out.push_back(line);
        if (line.rfind("click ", 0) == 0) out.push_back("click" + line.substr(6));
    }
    return out;
}
Lines Said(const Lines& timeline) {
    Lines out;
    for (const auto& line : timeline)
        if (line.rfind("say ", 0) == 0) out.push_back(line.substr(4));
    return out;
}

class GameE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kv_e2e_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* name : {"sounds.dat", "czech.ebt", "czech.eky"})
            fs::copy_file(fs::path(KV_SOURCE_DIR) / "data" / name, dir / name);
        previous = fs::current_path();
        fs::current_path(dir);
        settingsFileName = (dir / "interpret.ini").string();
        KeyTableClear();
        pendingKey.clear();
        keyChar.clear();
        host.clock.now = {10, 30, 0};
        host.clock.seed = 12345;

        CreateWindows();  // as at start-up: the main window first, then the input dialog...
        windows.main->show();
        speech.clearLog();

        // The pump is FakeHost's, not Qt's: the fake engine reports the end of speech when a
        // wait finds that pump idle, and the SOUND waits end on FakeHost's timer the same way
        // (the main window's Timer would count real milliseconds), so a run takes no real
        // time. Keys for the main window are pump events, so they arrive in the game's own
        // InKey pass; the input dialog's modal loop is Qt's, so each answer is typed from a
        // zero-delay Qt timer once the dialog is up.
        // The script points runtimeHost's waves (at the recording bank host.waves), timer and
        // input dialog through itself, to keep the timeline.
        script = std::make_unique<GameScript>(host, speech);
        script->pressKey = [](const std::string& key) {
            QTest::keyPress(windows.main->printmemo, key[0]);
            QTest::keyRelease(windows.main->printmemo, key[0]);
        };
        script->dialog = windows.input;
        script->typeAnswer = [](const std::string& line, bool ok) {
            QTimer::singleShot(0, windows.input, [line = QString::fromStdString(Cp1250ToUtf8(line)), ok] {
                EXPECT_TRUE(QTest::qWaitForWindowActive(windows.input));
                if (!ok) {
                    windows.input->close();
                    return;
                }
                Type(windows.input->inputedit, line);
                QTest::keyClick(windows.input->inputedit, Qt::Key_Return);
            });
        };
    }
    void TearDown() override {
        script.reset();
        delete windows.main;  // the other windows go with it
        windows.main = nullptr;
        windows.input = nullptr;
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // Start from the menu with these keys and answers; the run must end on its own.
    void Start(std::deque<std::string> keys, std::deque<Answer> answers) {
        script->keys = std::move(keys);
        script->answers = std::move(answers);
        script->runThrough([] { windows.main->Startsubmenu->trigger(); });
        EXPECT_EQ(host.shell.messages, Lines{}) << "an error box";
        EXPECT_TRUE(script->keys.empty()) << "unused keys";
        EXPECT_TRUE(script->answers.empty()) << "unused answers";
        EXPECT_TRUE(windows.main->Startsubmenu->isEnabled());
        EXPECT_FALSE(windows.input->isVisible());
    }

    // The main window's memo as shown, UTF-8, trailing blanks removed.
    static Lines Shown() {
        Lines out;
        for (const QString& line : windows.main->printmemo->toPlainText().split('\n')) {
            std::string text = line.toStdString();
            text.erase(text.find_last_not_of(' ') + 1);  // all of it when it is all blanks
            out.push_back(text);
        }
        return out;
    }
    Lines Spoken() const {
        Lines out;
        for (const auto& text : speech.spoken()) out.push_back(Cp1250ToUtf8(text));
        return out;
    }

    fs::path dir, previous;
    FakeHost host;
    FakeSpeech speech{host.pump};
    std::unique_ptr<GameScript> script;
};

TEST_F(GameE2ETest, RulesThenAGameLostAtOnceSaysAndPlaysExactlyThis) {
    Start({"a", " ", " "}, {Answer::Typed("x")});
    ASSERT_EQ(script->shownCouples.size(), 1u);
    const std::string couple = script->shownCouples[0];

    using game::Signal, game::Sound, game::RulesTune;
    const Lines expected =
        Lines{"say dobrý ďeň;"} + game::IntroTune() +
        Lines{"say hra taňec.", "say " + kRulesPrompt, "click 19", "click 6", "key \"a\"", "say stručné pravidlá."} +
        RulesTune() + Lines{"say táto hra precvičí tvoju pameť na mená."} + Signal() +
        Lines{
            "say na začiatku predstavím jeden taňečný pár. tvojou úlohou buďe napísať mená oboch taňečníkov. "
            "k napísaňiu ťa vyzve takýto signál."} +
        Signal() + Lines{"say keď mená napíšeš správňe pridám ďalší pár."} + Signal() +
        Lines{"say príklad zapísaňia taňečného páru:"} + RulesTune() +
        Lines{"say jozef,;",     "beep", "say medzerník,;", "beep", "say s, alebo ,so,;",      "beep",
              "say medzerník,;", "beep", "say zuzanou,;",   "beep", "say pravá horná klávesa."} +
        // The pauses keep the sound set of the rules tune.
        Signal() +
        Lines{"say " + kRulesAgain,
              "click 19",
              "click 6",
              "key \" \"",
              Sound("snd15", 2, 1000),
              "say na zábave tancovali:",
              Sound("snd15", 2, 2000),
              "say " + couple,
              Sound("snd15", 2, 2000),
              "say zapíš pár."} +
        Signal() +
        // The blank line, then the answer typed into the dialog, its key echoed by name.
        Lines{"say  ",
              "input x",
              "say iks",
              "say chyba! správna odpoveď je:",
              Sound("snd15", 2, 1000),
              "say " + couple,
              Sound("snd15", 2, 2000),
              "say počet správnych odpovedí,",
              "say 0"} +
        Signal() + Lines{"say čas:,;", "say 10 30"} + Signal() +
        Lines{"say " + kContinuePrompt, "click 19", "click 6", "key \" \""} + game::IntroTune() +
        Lines{"say počet hier", "say 1"} + Signal() +
        Lines{"say najdlhšia hra", "say 0", "say správňe zapísaných párov."} + game::ClosingSweep() +
        Lines{"say hotovo"};
    EXPECT_EQ(script->timeline, expected);
    EXPECT_EQ(Spoken(), Said(expected));
    EXPECT_EQ(PlayedByBank(host.waves.log), PlayedInTimeline(expected));

    // The couple went off the screen before the question; "hotovo" is the last line written.
    Lines screen = {"zapíš pár.",
                    "",
                    ";chyba! správna odpoveď je:",
                    couple,
                    "počet správnych odpovedí, 0",
                    ";čas:,; 10 30",
                    ";" + kContinuePrompt,
                    ";počet hier     1",
                    ";najdlhšia hra",
                    "0 správňe zapísaných párov.",
                    "hotovo"};
    screen.resize(24);
    EXPECT_EQ(Shown(), screen);
}

// Four games in one run: lost at once (0, no record), 1 (the record, silently), 1 again
// (the tie), 2 (a new record); then the summary.
TEST_F(GameE2ETest, RecordsOfFourGamesAndTheSummary) {
    std::deque<Answer> answers = GameScoring(0);
    for (int level : {1, 1, 2})
        for (const Answer& answer : GameScoring(level)) answers.push_back(answer);
    Start({" ", "x", "x", "x", " "}, answers);

    const Lines score = {"say počet správnych odpovedí,"};
    const Lines time = game::Signal() + Lines{"say čas:,;"};
    const std::vector<Lines> expected = {
        score + Lines{"say 0"} + time, score + Lines{"say 1"} + time,
        score + Lines{"say 1"} + game::TieFanfare() + Lines{"say vyrovnaňie doterajšieho rekordu."} + time,
        score + Lines{"say 2"} + game::RecordFanfare() + Lines{"say nový rekord. doterajší bol", "say 1"} + time};
    std::vector<Lines> games;
    const Lines& t = script->timeline;
    for (auto at = std::find(t.begin(), t.end(), score[0]); at != t.end(); at = std::find(at + 1, t.end(), score[0]))
        games.emplace_back(at, std::find(at, t.end(), time.back()) + 1);
    EXPECT_EQ(games, expected);

    const Lines summary = Lines{"say " + kContinuePrompt, "click 19", "click 6", "key \" \""} + game::IntroTune() +
                          Lines{"say počet hier", "say 4"} + game::Signal() +
                          Lines{"say najdlhšia hra", "say dva správňe zapísané páry."} + game::ClosingSweep() +
                          Lines{"say hotovo"};
    ASSERT_GE(t.size(), summary.size());
    EXPECT_EQ(Lines(t.end() - static_cast<std::ptrdiff_t>(summary.size()), t.end()), summary);
    EXPECT_EQ(std::count(t.begin(), t.end(), "say zapíš pár."), 1);
    EXPECT_EQ(script->only("input ").size(), answers.size());
    EXPECT_EQ(Spoken(), Said(t));
    EXPECT_EQ(PlayedByBank(host.waves.log), PlayedInTimeline(t));

    // The last game's three couples read out after the wrong answer, the new record beside
    // the old one, the summary and "hotovo" last.
    const Lines& couples = script->shownCouples;
    ASSERT_EQ(couples.size(), 3u);
    Lines screen = {"",  // the blank line of its first question, answered wrong
                    ";chyba! správna odpoveď je:",
                    couples[0],
                    couples[1],
                    couples[2],
                    "počet správnych odpovedí, 2",
                    "nový rekord. doterajší bol      1",
                    ";čas:,; 10 30",
                    ";" + kContinuePrompt,
                    ";počet hier     4",
                    ";najdlhšia hra",
                    "dva správňe zapísané páry.",
                    "hotovo"};
    screen.resize(24);
    EXPECT_EQ(Shown(), screen);
}

}  // namespace
