// The environment dialog, the sound settings dialog and the About box, driven as a user
// would while they are shown modally: each test queues what the user does, then runs the
// menu command.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include "gui/AboutBox.h"
#include "gui/EnvironmentDialog.h"
#include "gui/SoundSettingsDialog.h"
#include "gui/Windows.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/SettingsFolder.h"

namespace fs = std::filesystem;

namespace {
// Q turns a UTF-8 literal into a QString, so expected captions can carry the Czech and Slovak
// diacritics and be compared with widget text directly.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
// Cp turns a UTF-8 literal into a cp1250 byte string, for comparing with runtime strings such as
// Text(0) that come back in that encoding.
std::string Cp(const char* utf8) { return Utf8ToCp1250(utf8); }

// Each test gets a fresh FakeHost and a settings folder; dialogs are created into the shared
// windows struct, and TearDown destroys whatever is still there.
class ShellDialogs : public ::testing::Test {
protected:
    FakeHost host;
    // writeFile and fileText go through this folder, and tests check fs::exists(settingsFileName)
    // to prove that nothing was stored.
    SettingsFolder settings{"kvshell"};

    void SetUp() override {
        // The start-up values, for when the tests share one process.
        languageBase = 1000;
        // Voice off, Kvatra sounds on, volume 0 and braille keys off; tests that need other values
        // set them after this.
        voiceAllowed = false;
        soundsEnabled = true;
        soundVolume = 0;
        brailleKeys = false;
    }
    // Deleting nullptr does nothing, so a test that already freed a dialog and cleared its pointer
    // is fine; clearing the pointers keeps the next test from reusing a dangling dialog.
    void TearDown() override {
        delete windows.environment;
        delete windows.soundSettings;
        delete windows.about;
        windows.environment = nullptr;
        windows.soundSettings = nullptr;
        windows.about = nullptr;
    }
    // What the sound dialog's command is handed for the main window's Voice menu item.
    std::function<void(bool)> setVoiceMenuEnabled;

    // Replaces the whole settings file, so it must come before the dialog that reads it is built
    // or shown.
    void writeFile(const std::string& text) { settings.writeSettings(text); }
    std::string fileText() const { return settings.settingsText(); }

    // Runs `user` once `dialog` is shown and active, inside its modal loop.
    static void WhenActive(QDialog* dialog, std::function<void()> user) {
        // A zero-delay single shot runs only once an event loop spins, here the modal loop that
        // the following Run...Command call starts, so WhenActive has to be queued before that
        // call; with dialog as context the shot is dropped if the dialog dies first.
        QTimer::singleShot(0, dialog, [dialog, user] {
            // Waiting for activation puts keyboard focus inside the dialog, so the key clicks that
            // follow reach the widget under test.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            user();
            // A user step that forgot to close the dialog must not hang the test.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialog->reject();
            }
        });
    }

    // Fails for each focusable widget the window shows that has an empty accessible name,
    // reporting it by objectName, and then checks the window itself.
    static void ExpectAccessibleNames(QWidget* window) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Widgets with NoFocus are skipped because the keyboard never lands on them;
            // isVisibleTo judges visibility relative to window, so the check works whether or not
            // the window is on screen.
            if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(window)) {
                EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
            }
        }
        EXPECT_FALSE(window->accessibleName().isEmpty());
    }
};

// ---- environment dialog ----

TEST_F(ShellDialogs, ChoosingEnglishRecaptionsAtOnceAndOkStoresIt) {
    // At base 1000 the dialog comes up in Czech, with the three languages listed as Czech,
    // English, Slovak.
    windows.environment = new EnvironmentDialog;
    EXPECT_EQ(languageBase, 1000);
    EXPECT_EQ(windows.environment->windowTitle(), Q("Nastavení prostředí"));
    ASSERT_EQ(windows.environment->itemCount(), 3);
    EXPECT_EQ(windows.environment->item(0)->text(), Q("Čeština"));
    EXPECT_EQ(windows.environment->item(1)->text(), Q("English"));
    EXPECT_EQ(windows.environment->item(2)->text(), Q("Slovenčina"));

    // The Down arrow inside the radio group checks English, and the switch takes effect at once:
    // languageBase becomes 2000 and every caption is English before OK is pressed.
    WhenActive(windows.environment, [&] {
        EXPECT_TRUE(windows.environment->item(0)->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), windows.environment->item(0));
        QTest::keyClick(windows.environment->item(0), Qt::Key_Down);  // the user moves to English
        EXPECT_TRUE(windows.environment->item(1)->isChecked());
        EXPECT_EQ(languageBase, 2000);
        EXPECT_EQ(windows.environment->windowTitle(), "environment settings");
        EXPECT_EQ(windows.environment->languagergroup->title(), "&Language");
        EXPECT_EQ(windows.environment->languagergroup->accessibleName(), "Language");
        EXPECT_EQ(windows.environment->okbitbtn->text(), "&OK");
        EXPECT_EQ(windows.environment->cancelbitbtn->text(), "Cancel");
        ExpectAccessibleNames(windows.environment);
        // Return on the focused radio button accepts the dialog, as OK would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // Shows the dialog modally and returns once it closes, so the checks below see the state after
    // OK.
    RunEnvironmentCommand();

    // Only a real language change brings the restart message, and the file gets an [environment]
    // section holding the base in decimal.
    EXPECT_EQ(host.shell.messages,
              std::vector<std::string>{"Your changes will be applied after you restart the program."});
    EXPECT_EQ(fileText(), "[environment]\nlanguage=2000\n");
}

// Clicking Slovak switches the language at once, and Escape then rejects: no message and no
// settings file, yet base 3000 stays current.
TEST_F(ShellDialogs, CancelStoresNothingButTheChosenLanguageStaysCurrent) {
    windows.environment = new EnvironmentDialog;
    WhenActive(windows.environment, [&] {
        windows.environment->item(2)->click();
        EXPECT_EQ(windows.environment->windowTitle(), Q("Nastavenie prostredia"));
        QTest::keyClick(windows.environment, Qt::Key_Escape);
    });
    RunEnvironmentCommand();
    EXPECT_TRUE(host.shell.messages.empty());
    EXPECT_FALSE(fs::exists(settingsFileName));
    EXPECT_EQ(languageBase, 3000);
    // Text(0) now gives the Slovak name, so the runtime's text lookups follow the switch as well.
    EXPECT_EQ(Text(0), Cp("Slovenčina"));
}

TEST_F(ShellDialogs, OkWithoutAChangeStoresAgainAndSaysNothing) {
    // The differently cased section and key and the hex value 0x7D0 are still read, and give base
    // 2000.
    writeFile("[Environment]\nLanguage=0x7D0\n");
    windows.environment = new EnvironmentDialog;
    // Creation selects the first item, then the stored language is read again.
    EXPECT_EQ(languageBase, 2000);
    EXPECT_EQ(windows.environment->itemIndex(), 0);
    EXPECT_EQ(windows.environment->windowTitle(), "environment settings");

    // By the time the dialog is active, the selection has moved to item 1 to match base 2000.
    WhenActive(windows.environment, [&] {
        EXPECT_EQ(windows.environment->itemIndex(), 1);
        windows.environment->okbitbtn->click();
    });
    RunEnvironmentCommand();
    EXPECT_TRUE(host.shell.messages.empty());
    // OK writes the value again in decimal under the stored spelling of section and key; no
    // message, since the language is unchanged.
    EXPECT_EQ(fileText(), "[Environment]\nLanguage=2000\n");
}

// Creation applies the stored base as it stands; showing the dialog then maps it to an item, e.g.
// 9000 picks index 2 and snaps the base to 3000, while 500 picks no item (-1) and stays 500.
TEST_F(ShellDialogs, StoredBasesOutsideTheListLimitTheSelection) {
    struct Case {
        int storedBase, expectedIndex, expectedBase;
    };
    // Above the last item: the last one, whose language becomes current at once. Below the
    // first: no item, and the language stays as it was.
    const Case cases[] = {{4000, 2, 3000}, {9000, 2, 3000}, {500, -1, 500}, {-7000, -1, -7000}};
    for (const Case& c : cases) {
        // Each case overwrites the file so the new dialog reads that case's base.
        writeFile("[environment]\nlanguage=" + std::to_string(c.storedBase) + "\n");
        windows.environment = new EnvironmentDialog;
        EXPECT_EQ(languageBase, c.storedBase);
        WhenActive(windows.environment, [&] {
            EXPECT_EQ(windows.environment->itemIndex(), c.expectedIndex) << c.storedBase;
            EXPECT_EQ(languageBase, c.expectedBase) << c.storedBase;
            windows.environment->cancelbitbtn->click();
        });
        RunEnvironmentCommand();
        // Each case frees its own dialog so the next starts from a fresh one; TearDown then finds
        // nullptr.
        delete windows.environment;
        windows.environment = nullptr;
    }
}

// ---- sound settings dialog ----

TEST_F(ShellDialogs, VolumePositions) {
    // Each case gives the volume before opening, the expected track bar position, and the volume
    // the opening leaves in soundVolume.
    struct Case {
        int volume, position, volumeShown;
    };
    // The track bar starts at position 0 at the first opening, so a volume below -10000
    // leaves it there and keeps its value.
    const Case cases[] = {{0, 100, 0},         {-10000, 0, -10000}, {-2550, 74, -2600},  {500, 100, 0},
                          {-10050, 0, -10050}, {-20000, 0, -20000}, {INT32_MAX, 100, 0}, {INT32_MIN, 0, INT32_MIN}};
    for (const Case& c : cases) {
        windows.soundSettings = new SoundSettingsDialog;
        // The volume is set after construction, so the position is taken from soundVolume when the
        // dialog is shown.
        soundVolume = c.volume;
        WhenActive(windows.soundSettings, [&] {
            EXPECT_EQ(windows.soundSettings->sndvoltrackbar->value(), c.position) << c.volume;
            EXPECT_EQ(soundVolume, c.volumeShown) << c.volume;
            windows.soundSettings->cancelbitbtn->click();
        });
        RunSoundsCommand(setVoiceMenuEnabled);
        // Cancel keeps the volume in effect when the dialog opened, after the rounding.
        EXPECT_EQ(soundVolume, c.volumeShown) << c.volume;
        delete windows.soundSettings;
        windows.soundSettings = nullptr;
    }
    EXPECT_TRUE(host.waves.log.empty());  // loading the dialog plays no tone
    // Cancel writes nothing, so no settings file is ever created.
    EXPECT_FALSE(fs::exists(settingsFileName));
}

TEST_F(ShellDialogs, RoundedVolumeIsStoredOnOk) {
    windows.soundSettings = new SoundSettingsDialog;
    // OK stores the snapped value: -2550 becomes -2600 both in soundVolume and under
    // sounds/sndvolume.
    soundVolume = -2550;
    WhenActive(windows.soundSettings, [&] { windows.soundSettings->okbitbtn->click(); });
    RunSoundsCommand(setVoiceMenuEnabled);
    EXPECT_EQ(soundVolume, -2600);
    EXPECT_EQ(ReadIniInteger("sounds", "sndvolume", 0), -2600);
}

TEST_F(ShellDialogs, MovingTheTrackBarPlaysTheToneAndCancelRestoresTheVolume) {
    windows.soundSettings = new SoundSettingsDialog;
    soundVolume = -2600;
    WhenActive(windows.soundSettings, [&] {
        // Alt+L uses the volume label's mnemonic to move focus to the track bar.
        QTest::keyClick(windows.soundSettings, Qt::Key_L, Qt::AltModifier);  // "Sound vo&lume"
        EXPECT_EQ(QApplication::focusWidget(), windows.soundSettings->sndvoltrackbar);
        // Each Right press moves one position and changes soundVolume by 100 at once, -2600 to
        // -2500 to -2400.
        QTest::keyClick(windows.soundSettings->sndvoltrackbar, Qt::Key_Right);
        EXPECT_EQ(soundVolume, -2500);
        QTest::keyClick(windows.soundSettings->sndvoltrackbar, Qt::Key_Right);
        EXPECT_EQ(soundVolume, -2400);
        // Escape rejects, which puts back the -2600 held at opening and leaves no settings file.
        QTest::keyClick(windows.soundSettings, Qt::Key_Escape);
    });
    RunSoundsCommand(setVoiceMenuEnabled);
    EXPECT_EQ(soundVolume, -2600);
    EXPECT_FALSE(fs::exists(settingsFileName));
    // Each step played the tone (note 1000 in sound set 1) at its new volume.
    const auto& log = host.waves.log;
    EXPECT_NE(std::find(log.begin(), log.end(), "snd11 volume -2500"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "snd11 volume -2400"), log.end());
    // The rate 64000 is 64 times note 1000; two presses give two plays.
    EXPECT_EQ(std::count(log.begin(), log.end(), "snd11 rate 64000"), 2);
    // Each tone is timed with a 100 interval on the main timer.
    EXPECT_EQ(host.timer.startedIntervals, (std::vector<int>{100, 100}));
}

TEST_F(ShellDialogs, UncheckingKvatraSoundsDisablesTheTrackBarAndOkStoresTheFourKeys) {
    windows.soundSettings = new SoundSettingsDialog;
    voiceAllowed = false;
    soundsEnabled = true;
    soundVolume = 0;
    brailleKeys = false;
    std::vector<bool> menuStates;
    setVoiceMenuEnabled = [&](bool enabled) { menuStates.push_back(enabled); };
    WhenActive(windows.soundSettings, [&] {
        EXPECT_TRUE(windows.soundSettings->kvatrasoundschk->isChecked());
        EXPECT_TRUE(windows.soundSettings->sndvoltrackbar->isEnabled());
        // Focus starts on the voice checkbox and Tab moves it to the Kvatra sounds box.
        EXPECT_EQ(QApplication::focusWidget(), windows.soundSettings->voicecheckbox);
        QTest::keyClick(windows.soundSettings, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), windows.soundSettings->kvatrasoundschk);
        // Space unticks Kvatra sounds, and the track bar is disabled while the dialog is still
        // open.
        QTest::keyClick(windows.soundSettings->kvatrasoundschk, Qt::Key_Space);
        EXPECT_FALSE(windows.soundSettings->sndvoltrackbar->isEnabled());
        ExpectAccessibleNames(windows.soundSettings);
        windows.soundSettings->okbitbtn->click();
    });
    RunSoundsCommand(setVoiceMenuEnabled);
    EXPECT_FALSE(soundsEnabled);
    // OK calls the menu callback once with the voice state, even though voice was never touched.
    EXPECT_EQ(menuStates, std::vector<bool>{false});
    // All four keys are written, in three sections and in this order, even the ones left
    // unchanged.
    EXPECT_EQ(fileText(),
              "[voice]\nvoiceallowed=0\n[sounds]\nkvatrasounds=0\nsndvolume=0\n[keyboard]\nbraillekeys=0\n");
    // The next opening shows the track bar disabled.
    WhenActive(windows.soundSettings, [&] {
        EXPECT_FALSE(windows.soundSettings->sndvoltrackbar->isEnabled());
        windows.soundSettings->cancelbitbtn->click();
    });
    RunSoundsCommand(setVoiceMenuEnabled);
}

TEST_F(ShellDialogs, SwitchingSpeechOnWithoutSapi4ShowsText40) {
    // Base 2000 before construction makes every caption English.
    languageBase = 2000;
    windows.soundSettings = new SoundSettingsDialog;
    EXPECT_EQ(windows.soundSettings->windowTitle(), "Sounds settings");
    EXPECT_EQ(windows.soundSettings->voicecheckbox->text(), "Use the &voice");
    EXPECT_EQ(windows.soundSettings->kvatrasoundschk->text(), "&Kvatra sounds");
    EXPECT_EQ(windows.soundSettings->sndvolstatic->text(), "Sound vo&lume");
    EXPECT_EQ(windows.soundSettings->okbitbtn->text(), "&OK");
    EXPECT_EQ(windows.soundSettings->cancelbitbtn->text(), "Cancel");
    // With ttsEnum reset there is no voice enumerator, so ticking voice and pressing OK is
    // refused.
    ttsEnum.reset();
    voiceAllowed = false;
    std::vector<bool> menuStates;
    setVoiceMenuEnabled = [&](bool enabled) { menuStates.push_back(enabled); };
    WhenActive(windows.soundSettings, [&] {
        windows.soundSettings->voicecheckbox->click();
        windows.soundSettings->okbitbtn->click();
    });
    RunSoundsCommand(setVoiceMenuEnabled);
    EXPECT_EQ(host.shell.messages, std::vector<std::string>{"Can't allow voice, no voices are available"});
    // After the refusal the box is unticked again, the menu stays off and voiceallowed=0 is
    // stored.
    EXPECT_FALSE(windows.soundSettings->voicecheckbox->isChecked());
    EXPECT_FALSE(voiceAllowed);
    EXPECT_EQ(menuStates, std::vector<bool>{false});
    EXPECT_FALSE(ReadIniBool("voice", "voiceallowed", true));
}

TEST_F(ShellDialogs, SwitchingSpeechOnWithSapi4StoresThePreselectedVoice) {
    FakeSpeech speech(host.pump);
    speech.voices() = {"Adam", "Jakub", "Eva"};
    // PrepareSpeech builds ttsEnum from the fake's three voices; the dialog needs it before voice
    // can be switched on.
    PrepareSpeech();
    ASSERT_TRUE(ttsEnum);
    windows.soundSettings = new SoundSettingsDialog;
    voiceAllowed = false;
    std::vector<bool> menuStates;
    setVoiceMenuEnabled = [&](bool enabled) { menuStates.push_back(enabled); };
    WhenActive(windows.soundSettings, [&] {
        windows.soundSettings->voicecheckbox->click();
        windows.soundSettings->okbitbtn->click();
    });
    RunSoundsCommand(setVoiceMenuEnabled);
    EXPECT_TRUE(host.shell.messages.empty());
    EXPECT_TRUE(voiceAllowed);
    EXPECT_TRUE(voiceSelected);
    EXPECT_EQ(menuStates, std::vector<bool>{true});
    // Enabling voice stores the preselected voice, here the second in the list, Jakub, as person.
    EXPECT_EQ(ReadIniString("Voice", "person", ""), "Jakub");
    EXPECT_TRUE(ReadIniBool("voice", "voiceallowed", false));
}

TEST_F(ShellDialogs, SwitchingSpeechOffKeepsTheVoiceKeys) {
    // The stored voice keys must outlast switching speech off.
    writeFile("[Voice]\nperson=Jakub\npitch=120\n");
    windows.soundSettings = new SoundSettingsDialog;
    voiceAllowed = true;
    std::vector<bool> menuStates;
    setVoiceMenuEnabled = [&](bool enabled) { menuStates.push_back(enabled); };
    WhenActive(windows.soundSettings, [&] {
        EXPECT_TRUE(windows.soundSettings->voicecheckbox->isChecked());
        windows.soundSettings->voicecheckbox->click();
        windows.soundSettings->okbitbtn->click();
    });
    RunSoundsCommand(setVoiceMenuEnabled);
    EXPECT_FALSE(voiceAllowed);
    EXPECT_EQ(menuStates, std::vector<bool>{false});
    // The key spellings voice/Voice differ between reads yet reach the same section, so only
    // voiceallowed changes while person and pitch are kept.
    EXPECT_FALSE(ReadIniBool("voice", "voiceallowed", true));
    EXPECT_EQ(ReadIniString("Voice", "person", ""), "Jakub");
    EXPECT_EQ(ReadIniInteger("Voice", "pitch", 0), 120);
}

// ---- About box ----

TEST_F(ShellDialogs, AboutBoxShowsNameAndVersionInTheStartupLanguage) {
    struct Case {
        int base;
        // Expected captions for one language base, with the Czech and Slovak texts in UTF-8.
        const char *caption, *product, *version, *ok;
        // The further label, and the accessible names of the panel, the icon and the comments.
        const char *tagline, *panel, *icon, *comments;
    };
    for (const Case& c :
         {Case{2000, "About", "Kvatra Basic Interpreter", "version 1.7", "&OK", "A talking BASIC for blind users",
               "Product information", "Program icon", "Comments"},
          Case{1000, "O programu", "Překladač Kvatra Basicu", "verze 1.7", "&Ok", "Mluvící BASIC pro nevidomé",
               "Informace o programu", "Ikona programu", "Poznámky"},
          Case{3000, "O programe", "Prekladač Kvatra Basicu", "verzia 1.7", "&Ok", "Hovoriaci BASIC pre nevidiacich",
               "Informácie o programe", "Ikona programu", "Poznámky"}}) {
        languageBase = c.base;
        windows.about = new AboutBox;
        // For 2000 this sets 3000, for 3000 it sets 2000, and for 1000 it sets 4000, so the checks
        // below prove the captions were fixed at construction.
        languageBase = 2000 + 3000 - c.base;  // a later change does not touch the captions
        EXPECT_EQ(windows.about->windowTitle(), Q(c.caption));
        EXPECT_EQ(windows.about->ProductName->text(), Q(c.product));
        EXPECT_EQ(windows.about->Version->text(), Q(c.version));
        EXPECT_EQ(windows.about->OKButton->text(), Q(c.ok));
        // The Comments label shows no text yet still has an accessible name, checked below.
        EXPECT_TRUE(windows.about->Comments->text().isEmpty());
        EXPECT_EQ(windows.about->Copyright->text(), Q(c.tagline));
        EXPECT_EQ(windows.about->Copyright->accessibleName(), Q(c.tagline));
        EXPECT_EQ(windows.about->Panel1->accessibleName(), Q(c.panel));
        EXPECT_EQ(windows.about->ProgramIcon->accessibleName(), Q(c.icon));
        EXPECT_EQ(windows.about->Comments->accessibleName(), Q(c.comments));
        // The icon has a pixmap loaded.
        EXPECT_FALSE(windows.about->ProgramIcon->pixmap().isNull());
        WhenActive(windows.about, [&] {
            ExpectAccessibleNames(windows.about);
            // Return on whatever has focus closes the box, and the box is hidden afterwards.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        RunAboutCommand();
        EXPECT_FALSE(windows.about->isVisible());
        delete windows.about;
        windows.about = nullptr;
    }
}
}  // namespace
