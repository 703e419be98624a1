// The SAPI 4 voice choice: listing, recording and connecting voices, level ranges and control
// tags, and the voice keys of the settings file, against the fake engine.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdlib.h>

#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/TextTable.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/SettingsFolder.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

class VoiceSelectionTest : public ::testing::Test {
protected:
    FakeHost host;
    FakeSpeech speech{host.pump};
    SettingsFolder settings{"kvvoice"};

    // The globals below are shared across tests; each test starts with speech allowed, SAPI 5 off
    // and no voice connected.
    void SetUp() override {
        languageBase = 2000;
        voiceAllowed = true;
        useSapi5 = false;
        voiceSelected = false;
        // Each test gets a new notify sink, so nothing registered in an earlier test carries over.
        notifySink = std::make_shared<TTTSNotifySink>();
    }
    // PrepareSpeech and EnumerateVoices over `voices`, then forget the calls so far.
    void listVoices(const Lines& voices) {
        speech.voices() = voices;
        PrepareSpeech();
        EnumerateVoices();
        speech.clearLog();
    }
    // With the default list the preferred voice is at index 1, so SelectVoice connects it; the log
    // is cleared afterwards so each test sees only its own calls.
    void connect(const Lines& voices = {"Adam", "Jakub", "Eliska"}) {
        listVoices(voices);
        SelectVoice();
        speech.clearLog();
    }
    // "(none)" stands for the case where no mode is recorded, so a missing record can be compared
    // as a string.
    std::string recordedVoice() const { return currentMode ? currentMode->szModeName : "(none)"; }

    // Binary mode keeps "\n" as it is, so the file text can be compared exactly.
    void writeSettings(const std::string& text) { std::ofstream(settingsFileName, std::ios::binary) << text; }
    std::string settingsText() const {
        std::ifstream in(settingsFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(VoiceSelectionTest, PrepareSpeechCreatesTheDestinationThenTheEnumerator) {
    PrepareSpeech();
    EXPECT_EQ(speech.log(), (Lines{"createAudioDestination", "createEnumerator"}));
    EXPECT_TRUE(audioDestination);
    EXPECT_TRUE(ttsEnum);
}

TEST_F(VoiceSelectionTest, PrepareSpeechFailsSilently) {
    speech.failures()["createAudioDestination"] = E_FAIL;
    EXPECT_NO_THROW(PrepareSpeech());
    // When the destination cannot be created, the enumerator is never tried.
    EXPECT_EQ(speech.log(), Lines{"createAudioDestination"});
    EXPECT_FALSE(ttsEnum);

    // Assigning a new map drops the earlier failure, so this time only the enumerator fails.
    speech.failures() = {{"createEnumerator", E_FAIL}};
    EXPECT_NO_THROW(PrepareSpeech());
    EXPECT_TRUE(audioDestination);
    EXPECT_FALSE(ttsEnum);
}

TEST_F(VoiceSelectionTest, PrepareSpeechReleasesTheConnectedVoice) {
    connect();
    PrepareSpeech();
    // Preparing again drops the connected voice and its attributes, but creates a new enumerator.
    EXPECT_FALSE(ttsCentral);
    EXPECT_FALSE(ttsAttributes);
    EXPECT_FALSE(currentMode);
    EXPECT_TRUE(ttsEnum);
}

struct PreferredCase {
    Lines voices;
    int index;
};

TEST(VoiceList, PrefersTheFirstJakubElseTheFirstVoice) {
    const PreferredCase cases[] = {
        {{"Adam", "Jakub", "Eliska"}, 1},
        {{"Adam", "Eliska"}, 0},
        {{"Adam", "Jakub", "Jakub"}, 1},
        {{"jakub", "Jakub "}, 0},  // an exact, case-sensitive comparison
        {{}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.voices));
        FakeHost host;
        FakeSpeech speech(host.pump);
        speech.voices() = c.voices;
        // The voice list and item index are globals that EnumerateVoices adds to, so each case
        // resets them before listing.
        voiceControls.voicelist.clear();
        voiceControls.itemIndex = -1;
        PrepareSpeech();
        EnumerateVoices();
        EXPECT_EQ(voiceControls.voicelist, c.voices);
        EXPECT_EQ(voiceControls.itemIndex, c.index);
        if (c.index < 0) {
            EXPECT_FALSE(currentMode);
            // With no voices, enumeration calls Reset once and Next once, gets nothing back, and
            // records no mode.
            EXPECT_EQ(speech.log(), (Lines{"createAudioDestination", "createEnumerator", "Reset", "Next"}));
        } else {
            ASSERT_TRUE(currentMode);
            EXPECT_EQ(currentMode->gModeID.Data1, static_cast<uint32_t>(c.index + 1));  // the fake's mode ids
        }
    }
}

TEST_F(VoiceSelectionTest, EnumerateVoicesAppendsToTheList) {
    listVoices({"Adam", "Jakub"});
    EnumerateVoices();
    // A second listing adds the voices again instead of replacing them, and the index stays at the
    // first matching name.
    EXPECT_EQ(voiceControls.voicelist, (Lines{"Adam", "Jakub", "Adam", "Jakub"}));
    EXPECT_EQ(voiceControls.itemIndex, 1);
}

TEST_F(VoiceSelectionTest, ChoosingAnItemFetchesItsRecordWithoutSpeaking) {
    listVoices({"Adam", "Jakub", "Eliska"});
    voiceControls.itemIndex = 2;
    voicelistClick();
    // The record is found by walking from the start: Reset, then index + 1 calls to Next. Index 2
    // gives three calls to Next, and index 0 below gives one.
    EXPECT_EQ(speech.log(), (Lines{"Reset", "Next", "Next", "Next"}));
    EXPECT_EQ(recordedVoice(), "Eliska");
}

TEST_F(VoiceSelectionTest, ChoosingAnItemInTheActiveWindowSilencesAndSpeaksIt) {
    connect();
    voiceControls.dialogActive = true;
    voiceControls.itemIndex = 0;
    voicelistClick();
    // Inside the active window the voice is silenced before the walk, and the chosen name is
    // spoken after it.
    EXPECT_EQ(speech.log(), (Lines{"AudioReset", "Reset", "Next", "TextData Adam"}));
    EXPECT_EQ(recordedVoice(), "Adam");
    EXPECT_FALSE(sapi4Speaking);
}

// Allowing speech again lists the voices a second time; each item of the second copy is
// spoken and recorded as its twin in the first.
TEST_F(VoiceSelectionTest, SecondListingSpeaksAndRecordsEachVoiceLikeTheFirst) {
    connect({"Adam", "Jakub", "Eliska"});
    EnumerateVoices();
    ASSERT_EQ(voiceControls.voicelist.size(), 6u);
    voiceControls.dialogActive = true;
    // Indices 3 to 5 belong to the second copy of the list; each must be spoken, recorded and
    // connected under the same name as its twin in the first copy.
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        speech.clearLog();
        voiceControls.itemIndex = index;
        voicelistClick();
        EXPECT_EQ(speech.spoken(), Lines{voiceControls.voicelist[index]});
        EXPECT_EQ(recordedVoice(), voiceControls.voicelist[index]);
        SelectVoice();
        EXPECT_EQ(speech.calls("Select"), Lines{"Select " + voiceControls.voicelist[index]});
    }
}

TEST_F(VoiceSelectionTest, NoSelectedItemKeepsTheRecordedVoice) {
    listVoices({"Adam", "Jakub"});
    // An index of -1 means nothing is selected, so the click calls no engine and the voice
    // recorded during listing stays.
    voiceControls.itemIndex = -1;
    voicelistClick();
    EXPECT_TRUE(speech.log().empty());
    EXPECT_EQ(recordedVoice(), "Jakub");
}

TEST_F(VoiceSelectionTest, NoEnumeratorNoRecording) {
    // With no enumerator, clicking, listing and selecting all do nothing, and no voice ends up
    // recorded or connected.
    speech.failures()["createEnumerator"] = E_FAIL;
    PrepareSpeech();
    voiceControls.voicelist = {"Adam"};
    voiceControls.itemIndex = 0;
    voicelistClick();
    EnumerateVoices();
    SelectVoice();
    EXPECT_FALSE(currentMode);
    EXPECT_FALSE(voiceSelected);
}

TEST_F(VoiceSelectionTest, SelectVoiceConnectsProbesTheRangesAndRegisters) {
    listVoices({"Adam", "Jakub"});
    SelectVoice();
    // Each range is found by setting a value, reading what the engine kept, and then restoring the
    // original. Speed and volume are tried at 0 and at the largest 32-bit value; pitch is tried at
    // 0 and at 65535.
    EXPECT_EQ(speech.log(), (Lines{
                                "Select Jakub",         "QueryAttributes",    "SpeedGet 150",
                                "SpeedSet 150",         "SpeedSet 0",         "SpeedGet 50",
                                "SpeedSet 4294967295",  "SpeedGet 350",       "SpeedSet 150",
                                "AudioReset",           "Inject \\Spd=50\\",  // the minimum pulls the position up
                                "AudioReset",           "Inject \\Spd=150\\", "PitchGet 100",
                                "PitchSet 100",         "PitchSet 0",         "PitchGet 50",
                                "PitchSet 65535",       "PitchGet 200",       "PitchSet 100",
                                "AudioReset",           "Inject \\Pit=50\\",  "AudioReset",
                                "Inject \\Pit=100\\",   "VolumeGet 65535",    "VolumeSet 65535",
                                "VolumeSet 0",          "VolumeGet 0",        "VolumeSet 4294967295",
                                "VolumeGet 65535",      "VolumeSet 65535",    "AudioReset",
                                "Inject \\Vol=65280\\", "Register",
                            }));
    EXPECT_TRUE(voiceSelected);
    const auto& c = voiceControls;
    EXPECT_EQ((std::vector<int>{c.speedtb.min, c.speedtb.max, c.speedtb.position, c.speedtb.frequency}),
              (std::vector<int>{50, 350, 150, 30}));
    EXPECT_EQ((std::vector<int>{c.pitchtb.min, c.pitchtb.max, c.pitchtb.position, c.pitchtb.frequency}),
              (std::vector<int>{50, 200, 100, 15}));
    // Volume steps are the high byte; its tick frequency stays.
    EXPECT_EQ((std::vector<int>{c.volumetb.min, c.volumetb.max, c.volumetb.position, c.volumetb.frequency}),
              (std::vector<int>{0, 255, 255, 1}));
    for (bool enabled : {c.speedtb.enabled, c.pitchtb.enabled, c.volumetb.enabled, c.speedstaticEnabled,
                         c.pitchstaticEnabled, c.volumestaticEnabled})
        EXPECT_TRUE(enabled);
}

TEST_F(VoiceSelectionTest, ReconnectingUnregistersTheConnectedVoiceFirst) {
    connect();
    SelectVoice();
    ASSERT_GE(speech.log().size(), 2u);
    // Reconnecting first unregisters the current voice, and only then selects the new one.
    EXPECT_EQ(speech.log().front(), "UnRegister 1");
    EXPECT_EQ(speech.log()[1], "Select Jakub");
    // After SAPI 5 was switched on and off the old connection goes without UnRegister.
    speech.clearLog();
    // With voiceSelected cleared, SelectVoice treats the old connection as gone and does not call
    // UnRegister.
    voiceSelected = false;
    SelectVoice();
    EXPECT_EQ(speech.log().front(), "Select Jakub");
}

TEST_F(VoiceSelectionTest, SelectVoiceWithoutARecordedVoiceCallsNoEngine) {
    // An empty list records no voice, so SelectVoice calls no engine and leaves the level controls
    // disabled.
    listVoices({});
    SelectVoice();
    EXPECT_TRUE(speech.log().empty());
    EXPECT_FALSE(voiceSelected);
    EXPECT_FALSE(voiceControls.speedtb.enabled);
}

struct NotImplCase {
    const char* attribute;  // "Speed", "Pitch" or "Volume"
    bool get;               // Get answers E_NOTIMPL, else the test Set
};

TEST(LevelRanges, AnAttributeTheEngineLacksLeavesItsTrackBar) {
    const NotImplCase cases[] = {{"Speed", true},  {"Speed", false}, {"Pitch", true},
                                 {"Pitch", false}, {"Volume", true}, {"Volume", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + (c.get ? " Get" : " Set"));
        FakeHost host;
        FakeSpeech speech(host.pump);
        const std::string name = c.attribute;
        FakeAttribute& attribute = name == "Speed"   ? speech.speed()
                                   : name == "Pitch" ? speech.pitch()
                                                     : speech.volume();
        TrackBar& tb = name == "Speed"   ? voiceControls.speedtb
                       : name == "Pitch" ? voiceControls.pitchtb
                                         : voiceControls.volumetb;
        (c.get ? attribute.getNotImpl : attribute.setNotImpl) = true;
        tb.min = 3;
        tb.max = 7;
        tb.position = 5;
        tb.frequency = 2;
        tb.enabled = false;
        voiceControls.voicelist.clear();
        // The fake's connectSapi4 performs the connection. The preset track bar values show
        // whether the probe changed anything.
        speech.connectSapi4();
        // A missing Get or Set leaves min, max, position and frequency exactly as they were, yet
        // the control is still enabled.
        EXPECT_EQ((std::vector<int>{tb.min, tb.max, tb.position, tb.frequency}), (std::vector<int>{3, 7, 5, 2}));
        EXPECT_TRUE(tb.enabled);
        // When Get fails the probe stops there. When Set fails, only the first Get comes before
        // it.
        const Lines expected = c.get ? Lines{name + "Get E_NOTIMPL"}
                                     : Lines{name + "Get " + std::to_string(attribute.value), name + "Set E_NOTIMPL"};
        EXPECT_EQ(speech.calls(name), expected);
    }
}

TEST_F(VoiceSelectionTest, VolumeRangeBecomesStepsAndStepsBecomeTags) {
    connect();
    // Before the window is active a move only injects the tag (200 × 256 = 51200). Once the window
    // is active, each move also speaks its value.
    voiceControls.volumetb.SetPosition(200);
    voiceControls.dialogActive = true;
    voiceControls.volumetb.SetPosition(128);
    voiceControls.speedtb.SetPosition(120);
    voiceControls.pitchtb.SetPosition(60);
    EXPECT_EQ(speech.log(), (Lines{"AudioReset", "Inject \\Vol=51200\\", "AudioReset", "Inject \\Vol=32768\\",
                                   "TextData 128", "AudioReset", "Inject \\Spd=120\\", "TextData 120", "AudioReset",
                                   "Inject \\Pit=60\\", "TextData 60"}));
    EXPECT_FALSE(sapi4Speaking);
}

// Tracing the steps: the position starts at 0 and SetMax(350) leaves it there. SetMin(50) pulls it
// to 50 (change 1). Moving to 50 again counts nothing. 1000 is clamped to 350 (change 2).
// SetMax(100) pulls it to 100 (change 3).
TEST(TrackBarModel, KeepsThePositionInRangeAndReportsEveryChange) {
    TrackBar tb;
    int changes = 0;
    tb.onChange = [&] { ++changes; };
    tb.SetMax(350);
    EXPECT_EQ(changes, 0);
    tb.SetMin(50);
    EXPECT_EQ(tb.position, 50);
    EXPECT_EQ(changes, 1);
    tb.SetPosition(50);
    EXPECT_EQ(changes, 1);
    tb.SetPosition(1000);
    EXPECT_EQ(tb.position, 350);
    tb.SetMax(100);
    EXPECT_EQ(tb.position, 100);
    EXPECT_EQ(changes, 3);
    // A maximum below the minimum takes the minimum with it, and the other way round.
    tb.SetMax(20);
    EXPECT_EQ((std::vector<int>{tb.min, tb.max, tb.position}), (std::vector<int>{20, 20, 20}));
    tb.SetMin(40);
    EXPECT_EQ((std::vector<int>{tb.min, tb.max, tb.position}), (std::vector<int>{40, 40, 40}));
    EXPECT_EQ(changes, 5);
}

TEST_F(VoiceSelectionTest, LoadVoiceSettingsEndsTheProcessForAMissingVoice) {
    listVoices({"Adam", "Jakub"});
    writeSettings("[Voice]\nperson=Zuzana\npitch=120\n");
    const std::string before = settingsText();
    // An unknown stored name shows a message and ends the process through ProcessEnded. Neither
    // the settings nor the engine are touched.
    EXPECT_THROW(LoadVoiceSettings(), ProcessEnded);
    EXPECT_EQ(host.shell.messages, Lines{"Can't find the voice specified in the ini file: Zuzana"});
    EXPECT_EQ(settingsText(), before);
    EXPECT_TRUE(speech.log().empty());
}

struct NameCase {
    Lines voices;
    std::string stored;  // Windows-1250
    int index;
};

TEST_F(VoiceSelectionTest, LoadVoiceSettingsMatchesNamesWithoutRegardToCase) {
    const NameCase cases[] = {
        {{"Adam", "Jakub"}, "JAKUB", 1},
        {{"Adam", "Eli\x9Aka"}, "ELI\x8AKA", 1},  // Eliška / ELIŠKA
        {{"Adam", "Jakub"}, "adam", 0},
    };
    for (const auto& c : cases) {
        // listVoices adds to the global list, so it is cleared first; that way each case's indices
        // count from 0.
        voiceControls.voicelist.clear();
        listVoices(c.voices);
        writeSettings("[Voice]\nperson=" + c.stored + "\n");
        LoadVoiceSettings();
        EXPECT_EQ(voiceControls.itemIndex, c.index) << c.stored;
        EXPECT_EQ(speech.calls("Select"), Lines{"Select " + c.voices[c.index]}) << c.stored;
    }
}

TEST_F(VoiceSelectionTest, LoadVoiceSettingsAppliesPitchSpeedAndVolume) {
    // Starting the volume away from 255 means the default of 255 must be injected as 255 × 256 =
    // 65280.
    speech.volume().value = 0x8000;  // step 128 until the settings say otherwise
    listVoices({"Adam", "Jakub"});
    // Key names and the section name are matched regardless of case: both "voice" and "Person" are
    // read.
    writeSettings("[voice]\nvoiceallowed=1\nPerson=Adam\npitch=120\nspeed=200\n");
    LoadVoiceSettings();
    // Only the last seven entries are checked. They are the registration and the three level tags,
    // applied in the order pitch, speed, volume.
    Lines tail(speech.log().end() - 7, speech.log().end());
    EXPECT_EQ(tail, (Lines{"Register", "AudioReset", "Inject \\Pit=120\\", "AudioReset", "Inject \\Spd=200\\",
                           "AudioReset", "Inject \\Vol=65280\\"}));  // volume defaults to 255
    EXPECT_EQ(recordedVoice(), "Adam");
    EXPECT_TRUE(voiceSelected);
}

TEST_F(VoiceSelectionTest, LoadVoiceSettingsWithoutVoiceOrWithoutNameDoesNothing) {
    listVoices({"Adam", "Jakub"});
    writeSettings("[Voice]\nperson=Adam\n");
    voiceAllowed = false;
    // Nothing is loaded when speech is off. Nothing is loaded either when no person is stored,
    // even if levels are present.
    LoadVoiceSettings();
    voiceAllowed = true;
    writeSettings("[Voice]\npitch=3\n");
    LoadVoiceSettings();
    EXPECT_TRUE(speech.log().empty());
    // The index still holds the preferred voice from the listing, so neither call changed the
    // selection.
    EXPECT_EQ(voiceControls.itemIndex, 1);
}

TEST_F(VoiceSelectionTest, SaveVoiceSettingsStoresVoiceThenLevels) {
    connect();
    SaveVoiceSettings();
    // The voice name is written first, then pitch, speed and volume, read from the connected
    // voice's track bars.
    EXPECT_EQ(settingsText(), "[Voice]\nperson=Jakub\npitch=100\nspeed=150\nvolume=255\n");
}

}  // namespace
