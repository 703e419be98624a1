// Dead keys pressed for real: under Xvfb, xdotool presses dead keys and letters through XTEST,
// and Qt's compose input method turns each pair into committed text (the letter key's own
// press never reaches the window). Each such letter must behave as its
// key would in the input dialog and in the main window. Run by dead_keys.sh, which starts the
// display; without one every test is skipped.

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "gui/InputDialog.h"
#include "gui/MainWindow.h"
#include "input/BrailleTables.h"
#include "input/Chords.h"
#include "platform/QtPump.h"
#include "platform/QtSoundTimer.h"
#include "runtime/Input.h"
#include "runtime/KeyTable.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/QtWait.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Runs xdotool while the event loop runs, so the keys are handled as they come.
bool Xdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForStarted()) return false;
    PumpUntil([&] { return process.state() == QProcess::NotRunning; });
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Real keys: dead keys and letters at a typist's pace.
bool Type(const QStringList& keys) { return Xdotool(QStringList{"key", "--delay", "80"} + keys); }

// Gives `widget`'s window the X input focus and waits until Qt sees it active.
bool Focus(QWidget* widget) {
    widget->window()->show();
    if (!QTest::qWaitForWindowExposed(widget->window())) return false;
    if (!Xdotool({"windowfocus", "--sync", QString::number(widget->window()->winId())})) return false;
    if (!QTest::qWaitForWindowActive(widget->window())) return false;
    widget->setFocus();
    return true;
}

// Lets the events of keys already typed arrive and be handled.
void Settle() {
    bool done = false;
    QTimer::singleShot(400, [&] { done = true; });
    PumpUntil([&] { return done; });
}

std::string Utf8(const std::string& cp1250) { return Cp1250ToUtf8(cp1250); }

// A folder of its own, made current, with the data files the main window reads at its
// creation and its settings file; the folder before comes back at the end.
class DataFolder {
public:
    explicit DataFolder(const std::string& name)
        : dir_(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))), previous_(fs::current_path()) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        settingsFileName = (dir_ / "interpret.ini").string();
        for (const char* file : {"sounds.dat", "czech.ebt", "czech.eky", "english.eky", "slovak.eky"})
            fs::copy_file(fs::path(KV_SOURCE_DIR) / "data" / file, dir_ / file);
    }
    ~DataFolder() {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

private:
    fs::path dir_, previous_;
};

class RealDeadKeys : public ::testing::Test {
protected:
    FakeHost host;
    FakeSpeech speech{host.pump};
    QtPump pump;
    QtSoundTimer timer;

    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display (run by dead_keys.sh)";
        languageBase = 3000;
        announceFocus = false;
        atEdge = false;
        currentPrefix.clear();
        chordDots.clear();
        wordDelimiters = "\r ,";
        KeyTableClear();
        // Waits run on the real event loop; a SOUND (the capital tone) ends on the real timer.
        runtimeHost.pump = &pump;
        runtimeHost.timer = &timer;
        timer.setHandler(EndSoundWait);
    }

    void LoadSlovakKeyNames() {
        echoKeys.fill(echokeytype{});
        echoKeysName = std::string(KV_SOURCE_DIR) + "/data/slovak.eky";
        LoadEchoKeys();
    }
    // Types ď ó ô ä Ď by `keys` into a new input dialog: each letter once, in order, each cutting
    // the echo of the one before and echoed by its Slovak name.
    void TypeFiveLettersIntoTheDialog(const QStringList& keys) {
        LoadSlovakKeyNames();
        speech.connectSapi4();
        speech.speakInRealTime(300);
        speech.clearLog();
        InputDialog form;
        form.setEditText("");
        ASSERT_TRUE(Focus(form.inputedit));
        ASSERT_TRUE(Type(keys));
        EXPECT_TRUE(PumpUntil([&] { return form.editText().size() >= 5 && speech.heard().size() >= 5; }));
        Settle();
        EXPECT_EQ(Utf8(form.editText()), "ďóôäĎ");
        EXPECT_EQ(Heard(), (Lines{"cut ďé", "cut dlhé ó", "cut o s vokáňom", "cut široké e", "whole ďé"}));
    }
    Lines Heard() const {
        Lines out;
        for (const auto& line : speech.heard()) out.push_back(Utf8(line));
        return out;
    }
};

// Each composed letter cuts the echo of the one before, is echoed by its Slovak name and typed,
// in the order typed.
TEST_F(RealDeadKeys, InputDialogEchoesAndTypesEveryComposedLetterInOrder) {
    TypeFiveLettersIntoTheDialog(
        {"dead_caron", "d", "dead_acute", "o", "dead_circumflex", "o", "dead_diaeresis", "a", "dead_caron", "D"});
}

// The keys of a Slovak or Czech keyboard, pressed by key code with that layout in effect, as a
// typist presses them: the dead key right of the zero row (acute, with Shift caron), AltGr
// with Shift on 3 for the circumflex, and the diaeresis (Slovak: AltGr with Shift right of
// the zero; Czech: the key above Enter), in the input dialog and in the main window.
// dead_keys.sh sets the layout and names it in KV_XKB_LAYOUT; with the server's default
// layout the test is skipped.
struct LayoutKeys {
    const char* layout;
    QStringList keys;
};
const LayoutKeys kLayoutKeys[] = {
    {"sk",
     {"shift+21", "d", "21", "o", "ISO_Level3_Shift+shift+12", "o", "ISO_Level3_Shift+shift+20", "a", "shift+21",
      "shift+d"}},
    {"cz", {"shift+21", "d", "21", "o", "ISO_Level3_Shift+shift+12", "o", "51", "a", "shift+21", "shift+d"}},
};

TEST_F(RealDeadKeys, TheLayoutsOwnDeadKeysTypeTheirLettersOnceInOrder) {
    const QString layout = qEnvironmentVariable("KV_XKB_LAYOUT");
    const LayoutKeys* keys = nullptr;
    for (const LayoutKeys& candidate : kLayoutKeys)
        if (layout == candidate.layout) keys = &candidate;
    if (!keys) GTEST_SKIP() << "runs with the Slovak or Czech layout in effect (dead_keys.sh)";
    TypeFiveLettersIntoTheDialog(keys->keys);

    // The same keys in the main window: each letter reaches the program once, as its
    // Windows-1250 character, when its key comes up.
    const DataFolder folder("kv_layout_keys");
    {
        MainWindow window;
        runtimeHost.pump = &pump;
        runtimeHost.timer = &timer;
        ASSERT_TRUE(Focus(window.printmemo));
        const std::string expected = "\xEF\xF3\xF4\xE4\xCF";  // ď ó ô ä Ď
        for (int letter = 0; letter < 5; ++letter) {
            pendingKey.clear();
            if (letter < 4) {
                ASSERT_TRUE(Type({keys->keys[2 * letter], keys->keys[2 * letter + 1]}));
            } else {
                // The capital with Shift let go after its letter, as a typist does (xdotool
                // lets go of the modifiers first, and a Shift let go first empties the key's
                // character).
                ASSERT_TRUE(Type({keys->keys[2 * letter]}));
                ASSERT_TRUE(Xdotool({"keydown", "Shift_L", "key", "d", "keyup", "Shift_L"}));
            }
            EXPECT_TRUE(PumpUntil([&] { return !pendingKey.empty(); })) << letter;
            Settle();
            EXPECT_EQ(Utf8(pendingKey), Utf8(expected.substr(letter, 1))) << letter;
        }
    }
}

// With the braille keyboard on, letters do not type, composed ones included; the space cell
// still does.
TEST_F(RealDeadKeys, InputDialogBrailleModeRefusesComposedLetters) {
    LoadSlovakKeyNames();
    speech.connectSapi4();
    speech.speakInRealTime(50);
    speech.clearLog();
    InputDialog form;
    form.setEditText("");
    ASSERT_TRUE(Focus(form.inputedit));
    brailleKeys = true;

    ASSERT_TRUE(Type({"dead_circumflex", "o", "dead_acute", "a", "dead_diaeresis", "a", "space"}));
    EXPECT_TRUE(PumpUntil([&] { return !form.editText().empty(); }));
    Settle();
    EXPECT_EQ(form.editText(), " ");
    EXPECT_EQ(Heard(), (Lines{"whole medzera"}));  // the space cell's preview only
}

// In the main window a composed letter stops speech and reaches the program as its
// Windows-1250 character when its key comes up; Alt with a letter delivers no key.
TEST_F(RealDeadKeys, MainWindowDeliversTheComposedLetter) {
    const DataFolder folder("kv_dead_keys");
    {
        MainWindow window;
        runtimeHost.pump = &pump;
        runtimeHost.timer = &timer;
        speech.connectSapi4();
        speech.speakInRealTime(5000);
        ASSERT_TRUE(Focus(window.printmemo));
        Speak("long text");
        pendingKey = "untouched";

        ASSERT_TRUE(Type({"dead_caron", "d"}));
        EXPECT_TRUE(PumpUntil([] { return pendingKey == "\xEF"; })) << Utf8(pendingKey);
        EXPECT_EQ(Heard(), (Lines{"cut long text"}));

        // The capital with Shift let go after its letter (a Shift let go first empties the
        // key's character, on Windows too).
        ASSERT_TRUE(Xdotool({"key", "dead_acute", "keydown", "Shift_L", "key", "e", "keyup", "Shift_L"}));
        EXPECT_TRUE(PumpUntil([] { return pendingKey == "\xC9"; })) << Utf8(pendingKey);

        ASSERT_TRUE(Type({"alt+q"}));
        Settle();
        EXPECT_EQ(pendingKey, "");
    }
}

}  // namespace
