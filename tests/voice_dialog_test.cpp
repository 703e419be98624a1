// The voice settings window and the two speech commands, driven as a user would while the
// window is shown modally, against the fake engines: what is spoken, what is stored, what
// the engine is told.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include "gui/VoiceSettingsWindow.h"
#include "gui/Windows.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/TextTable.h"
#include "speech/SpeechOutput.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/SettingsFolder.h"

namespace fs = std::filesystem;

// The error box shows nothing in these tests (weak: the runtime's own one wins wherever it
// is linked in).
__attribute__((weak)) void ShowErrorBox(const std::string&) {}

namespace {

using Lines = std::vector<std::string>;

const char* const kMainCaption = "interpret - Kvatra Basic Interpreter";

class VoiceDialogTest : public ::testing::Test {
protected:
    // FakeHost is declared before FakeSpeech so that its pump exists when the speech fake is built
    // from it; members are built in the order they are declared.
    FakeHost host;
    FakeSpeech speech{host.pump};
    // Gives each test its own settings folder; writeSettings and settingsText work on
    // settingsFileName, which the fixture never sets itself.
    SettingsFolder settings{"kvvoicedlg"};
    std::unique_ptr<VoiceSettingsWindow> form;

    // The flags and settings below are globals shared by every test in the program, so each test
    // starts from the same known values rather than from what the previous test left.
    void SetUp() override {
        languageBase = 2000;
        voiceAllowed = false;
        useSapi5 = false;
        voiceSelected = false;
        voiceDialogAnnounced = false;
        wordDelimiters.clear();
    }
    void TearDown() override {
        // Clears the global pointer before the window is destroyed, so no later code can reach a
        // deleted window through it.
        windows.voiceSettings = nullptr;
        form.reset();
    }

    // As at start-up: the main window's creation prepares the engine, then the window is made.
    void createForm() {
        // The engine has to be prepared before the window is built, because building the window
        // lists the voices through that engine.
        PrepareSpeech();
        form = std::make_unique<VoiceSettingsWindow>();
        windows.voiceSettings = form.get();
    }
    // Writes in binary mode, so each "\n" reaches the file unchanged and the file text can be
    // compared byte for byte.
    void writeSettings(const std::string& text) { std::ofstream(settingsFileName, std::ios::binary) << text; }
    std::string settingsText() const {
        std::ifstream in(settingsFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the Voice command; `script` runs inside the modal window once its opening
    // announcement is over, and must close it.
    void voiceCommand(const std::function<void()>& script) {
        // RunVoiceCommand stays inside the modal window's event loop until the window closes. The
        // script therefore runs from a 1 ms timer on that nested loop, and the ran flag makes sure
        // it runs only once.
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Waits until the window is shown and its opening announcement is over, so that what
            // was spoken at opening is already in the log.
            if (ran || !form->isVisible() || !voiceDialogAnnounced) return;
            ran = true;
            script();
        });
        poll.start(1);
        // Never hang the test run on a window that does not close.
        QTimer guard;
        guard.setSingleShot(true);
        // If the script never closes the window, this timer cancels it after 20 seconds, so
        // RunVoiceCommand can return and the test can fail instead of hanging.
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (form->isVisible()) {
                ADD_FAILURE() << "the voice settings window stayed open";
                form->done(VoiceSettingsWindow::kModalCancel);
            }
        });
        guard.start(20000);
        RunVoiceCommand(kMainCaption);
        EXPECT_TRUE(ran) << "the window never announced itself";
    }
    static void press(int key) {
        // Sends each key to whichever widget holds the focus inside the modal window, as a real
        // keystroke would go.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
    }
};

TEST_F(VoiceDialogTest, CreationConnectsSapi5ListsTheVoicesAndCaptions) {
    createForm();
    ASSERT_FALSE(speech.log().empty());
    // The first call to SpVoice must be this one; the test below shows that when it fails, the
    // later creation steps are skipped.
    EXPECT_EQ(speech.calls("SpVoice").front(), "SpVoice.EventInterests 33790");
    ASSERT_TRUE(voice5);
    EXPECT_TRUE(notifySink);
    EXPECT_TRUE(voiceAllowed);  // voice/voiceallowed defaults to true
    EXPECT_EQ(wordDelimiters, "\r ,");
    ASSERT_EQ(form->voicelist->count(), 3);
    // The list holds the fake engine's three voices, and row 1 is the preferred name.
    EXPECT_EQ(form->voicelist->currentRow(), 1);  // Jakub
    EXPECT_EQ(currentMode ? std::string(currentMode->szModeName) : "", "Jakub");
    // Creating the window only records the chosen voice; the engine receives no Select until the
    // Voice command runs.
    EXPECT_FALSE(voiceSelected);  // recorded, not connected
    EXPECT_TRUE(speech.calls("Select").empty());

    EXPECT_EQ(form->windowTitle(), "Voice settings");
    EXPECT_EQ(form->voicestatic->text(), "&Voices");
    EXPECT_EQ(form->pitchstatic->text(), "&Pitch");
    EXPECT_EQ(form->speedstatic->text(), "&Speed");
    EXPECT_EQ(form->volumestatic->text(), "Vo&lume");
    EXPECT_EQ(form->vyberhlasbitbtn->text(), "&Choose voice");
    EXPECT_EQ(form->closebitbtn->text(), "&Close");
    // The level controls stay disabled until a voice is connected, because connecting is what
    // reads their ranges.
    for (QWidget* w : {static_cast<QWidget*>(form->pitchtb), static_cast<QWidget*>(form->speedtb),
                       static_cast<QWidget*>(form->volumetb), static_cast<QWidget*>(form->pitchstatic),
                       static_cast<QWidget*>(form->speedstatic), static_cast<QWidget*>(form->volumestatic)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Every control carries a name for the screen reader.
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
}

TEST_F(VoiceDialogTest, CreationWithSpeechNotAllowedListsNothing) {
    // A lowercase section name is still read here, so the section name is matched without regard
    // to case.
    writeSettings("[voice]\nvoiceallowed=0\n");
    createForm();
    EXPECT_FALSE(voiceAllowed);
    EXPECT_EQ(form->voicelist->count(), 0);
    EXPECT_TRUE(speech.calls("Reset").empty());
    EXPECT_EQ(wordDelimiters, "\r ,");
}

TEST_F(VoiceDialogTest, CreationStopsWhenTheSapi5VoiceCannotBeReached) {
    // Making this first SpVoice call fail stops every creation step after it.
    speech.failures()["SpVoice.EventInterests"] = E_FAIL;
    createForm();
    // The later creation steps are skipped; the window exists all the same.
    EXPECT_FALSE(notifySink);
    EXPECT_EQ(form->voicelist->count(), 0);
}

TEST_F(VoiceDialogTest, VoiceCommandWithSpeechNotAllowedOnlyShowsTheMessage) {
    createForm();
    // Speech is turned off after the window exists, so the command alone must decide to show the
    // message and leave the window closed.
    voiceAllowed = false;
    speech.clearLog();
    RunVoiceCommand(kMainCaption);
    EXPECT_EQ(host.shell.messages,
              Lines{"The voice is turned off. You can turn it on in the Sounds dialog, menu Settings"});
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(speech.log().empty());
}

TEST_F(VoiceDialogTest, OpeningAnnouncesTitleAndVoiceAndCancelSaysTheMainCaption) {
    createForm();
    speech.clearLog();
    voiceCommand([&] {
        // The list's first focus said nothing of its own.
        EXPECT_EQ(speech.spoken(), (Lines{"Voice settings", "&Voices Jakub"}));
        press(Qt::Key_Escape);
    });
    // Escape cancels the window, and closing speaks the caption that was passed to
    // RunVoiceCommand.
    EXPECT_EQ(speech.spoken(), (Lines{"Voice settings", "&Voices Jakub", kMainCaption}));
    // The first command connected and stored the preselected voice, then loaded it again,
    // before opening.
    EXPECT_EQ(speech.calls("Select"), (Lines{"Select Jakub", "Select Jakub"}));
    // With no voice stored yet, the preselected voice and its default levels are written: pitch
    // 100, speed 150, volume 255.
    EXPECT_EQ(settingsText(), "[Voice]\nperson=Jakub\npitch=100\nspeed=150\nvolume=255\n");
    // Both flags are cleared once the window closes, so later announcements are not treated as
    // belonging to the window.
    EXPECT_FALSE(voiceDialogAnnounced);
    EXPECT_FALSE(voiceControls.dialogActive);
}

TEST_F(VoiceDialogTest, AStoredVoiceIsConnectedWithItsLevelsNotOverwritten) {
    const std::string stored = "[Voice]\nperson=Eliska\npitch=120\nspeed=200\nvolume=128\n";
    writeSettings(stored);
    createForm();
    speech.clearLog();
    voiceCommand([&] {
        EXPECT_EQ(speech.spoken(), (Lines{"Voice settings", "&Voices Eliska"}));
        press(Qt::Key_Escape);
    });
    // A stored voice is connected only once, while the levels are loaded, and the settings file
    // stays byte for byte as it was written.
    EXPECT_EQ(speech.calls("Select"), Lines{"Select Eliska"});
    EXPECT_EQ(settingsText(), stored);
}

TEST_F(VoiceDialogTest, ArrowingSpeaksEachVoiceAndOkStoresAndConnectsIt) {
    writeSettings("[Voice]\nperson=Jakub\n");
    createForm();
    voiceCommand([&] {
        speech.clearLog();
        // Starting from row 1, Down moves to row 2, then Up returns to row 1 and Up again reaches
        // row 0. Each new row is spoken.
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        EXPECT_EQ(speech.spoken(), (Lines{"Eliska", "Jakub", "Adam"}));
        EXPECT_EQ(speech.calls("Select"), Lines{}) << "a choice is only recorded";
        ASSERT_FALSE(speech.log().empty());
        // Each spoken item silences the voice first, so the log starts with AudioReset.
        EXPECT_EQ(speech.log().front(), "AudioReset");
        speech.clearLog();
        // Return confirms the choice. Only now is the voice stored and connected.
        press(Qt::Key_Return);
    });
    // The levels loaded after closing are applied silently.
    EXPECT_EQ(speech.spoken(), Lines{"Voice selected."});
    EXPECT_EQ(speech.calls("Select"), Lines{"Select Adam"});
    EXPECT_NE(settingsText().find("person=Adam\n"), std::string::npos);
}

TEST_F(VoiceDialogTest, FocusMovesAnnounceEachControlWithItsValue) {
    writeSettings("[Voice]\nperson=Jakub\npitch=120\nspeed=200\nvolume=128\n");
    createForm();
    voiceCommand([&] {
        speech.clearLog();
        // Six Tab presses go through all six focusable controls and wrap round to the list, so
        // every control is announced once.
        for (int i = 0; i < 6; ++i) press(Qt::Key_Tab);
        EXPECT_EQ(speech.spoken(),
                  (Lines{"&Pitch 120", "&Speed 200", "Vo&lume 128", "&Choose voice", "&Close", "&Voices Jakub"}));
        // Each announcement silences the voice first.
        EXPECT_EQ(speech.calls("AudioReset").size(), 6u);
        press(Qt::Key_Escape);
    });
}

TEST_F(VoiceDialogTest, MovingATrackBarAppliesTheLevelAndSpeaksIt) {
    writeSettings("[Voice]\nperson=Jakub\nvolume=200\n");
    createForm();
    voiceCommand([&] {
        ASSERT_TRUE(form->volumetb->isEnabled());
        EXPECT_EQ(form->volumetb->value(), 200);
        EXPECT_EQ(form->volumetb->maximum(), 255);
        // The expected speed tick of 30 is a tenth of the 300-wide range from 50 to 350.
        EXPECT_EQ(form->speedtb->tickInterval(), 30);
        speech.clearLog();
        form->volumetb->setValue(128);
        // The volume position is a high byte and the tag carries the full value, so 128 becomes
        // 128 × 256 = 32768.
        EXPECT_EQ(speech.log(), (Lines{"AudioReset", "Inject \\Vol=32768\\", "TextData 128"}));
        form->volumetb->setFocus(Qt::TabFocusReason);
        speech.clearLog();
        press(Qt::Key_Right);
        // Right raises the position by one step, so 129 × 256 = 33024 is injected and "129" is
        // spoken.
        EXPECT_EQ(speech.log(), (Lines{"AudioReset", "Inject \\Vol=33024\\", "TextData 129"}));
        press(Qt::Key_Escape);
    });
    // Cancel stores nothing; the level stays on the voice.
    EXPECT_NE(settingsText().find("volume=200"), std::string::npos);
    // Cancel does not undo a level change: the track bar keeps 129 while the file still holds 200.
    EXPECT_EQ(voiceControls.volumetb.position, 129);
}

// Describes one press of the SAPI 5 command: the check state before it, the rate lines of the two
// tones expected, and the Voice menu state expected after it.
struct Sapi5Case {
    bool checkedBefore;
    Lines tones;
    bool voiceMenuEnabled;
};

TEST_F(VoiceDialogTest, Sapi5CommandSwitchesEnginesWithARisingOrFallingSignal) {
    const Sapi5Case cases[] = {
        {false, {"snd13 rate 25600", "snd13 rate 38400"}, false},
        {true, {"snd13 rate 38400", "snd13 rate 25600"}, true},
    };
    for (const auto& c : cases) {
        host.waves.log.clear();
        bool checked = c.checkedBefore;
        // Starts with the opposite of the expected menu state, so the test passes only if the
        // callback is actually called.
        bool menuEnabled = !c.voiceMenuEnabled;
        RunSapi5Command(checked, [&](bool enabled) { menuEnabled = enabled; });
        EXPECT_EQ(checked, !c.checkedBefore);
        EXPECT_EQ(useSapi5, checked);
        EXPECT_EQ(voiceSelected, checked);
        EXPECT_EQ(menuEnabled, c.voiceMenuEnabled);
        Lines rates;
        // Keeps only the tone lines that name a rate, so the check follows the order of the two
        // pitches and ignores other wave calls.
        std::copy_if(host.waves.log.begin(), host.waves.log.end(), std::back_inserter(rates),
                     [](const std::string& line) { return line.find(" rate ") != std::string::npos; });
        EXPECT_EQ(rates, c.tones);
        // The default is the opposite of the expected value, so the test passes only if the key
        // was really written to the file.
        EXPECT_EQ(ReadIniBool("Voice", "sapi5", !checked), checked);
    }
}

TEST_F(VoiceDialogTest, Sapi5OffEnablesTheVoiceCommandEvenWithSpeechNotAllowed) {
    createForm();
    voiceAllowed = false;
    bool checked = true;
    bool menuEnabled = false;
    RunSapi5Command(checked, [&](bool enabled) { menuEnabled = enabled; });
    EXPECT_TRUE(menuEnabled);
    RunVoiceCommand(kMainCaption);
    // Switching SAPI 5 off enables the menu item, but the command still finds speech turned off
    // and shows only its message.
    EXPECT_EQ(host.shell.messages.size(), 1u);
}

}  // namespace
