// Speaking, waiting, key echo and silencing on both engines, against the fake engines.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iconv.h>

#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"

namespace {

using Lines = std::vector<std::string>;

// The capital tone: note 2000 plays the first channel of sound set 1 at 2000 x 64 Hz.
const char* const kCapitalTone = "snd11 rate 128000";

// Each test gets its own fake host and fake engines, and SetUp puts six names into echoKeys slots
// 0 to 5: plain letters, the single-byte codes of Č, č and §, and one name that is speech markup,
// so SAPI 5 key echo can be checked with the markup passed through.
class SpeechOutputTest : public ::testing::Test {
protected:
    FakeHost host;
    // The fake engines are built on the host's pump, the same pump that SpeakWait and waitWhile
    // run, so engine reports arrive while a wait is in progress.
    FakeSpeech speech{host.pump};

    void SetUp() override {
        echoKeys[0] = {'A', "big a"};
        echoKeys[1] = {'a', "a"};
        echoKeys[2] = {0xC8, "big c caron"};  // Č
        echoKeys[3] = {0xE8, "c caron"};      // č
        echoKeys[4] = {0xA7, "section"};      // §
        echoKeys[5] = {'<', "<emphasis>less</emphasis>"};
    }

    // Connecting an engine logs calls of its own, so forget clears both the speech log and the
    // wave log. Each test then sees only the calls it makes itself.
    void connectSapi4() {
        speech.connectSapi4();
        forget();
    }
    void useSapi5() {
        speech.useSapi5Voice();
        forget();
    }
    void forget() {
        speech.clearLog();
        host.waves.log.clear();
    }
    // The capital tone is recognised by its rate line alone: 2000 × 64 = 128000 Hz on snd11.
    bool toneSounded() const {
        return std::find(host.waves.log.begin(), host.waves.log.end(), kCapitalTone) != host.waves.log.end();
    }
};

TEST_F(SpeechOutputTest, SpeakWaitHoldsWhileTheEngineReportsAudio) {
    connectSapi4();
    bool speakingDuringWait = false;
    // This queued event runs inside SpeakWait's wait. It records the flag at that moment, proving
    // the wait held while the engine reported audio.
    host.pump.events.push_back([&] { speakingDuringWait = sapi4Speaking; });
    SpeakWait("Hello");
    EXPECT_TRUE(speakingDuringWait);
    EXPECT_FALSE(sapi4Speaking);
    EXPECT_EQ(speech.log(), Lines{"TextData Hello"});
}

TEST_F(SpeechOutputTest, Sapi4WaitIsNotRaisedBeforehand) {
    connectSapi4();
    // An engine that never reports the start of audio: the wait ends after its first pass.
    ASSERT_EQ(ttsCentral->UnRegister(notifyKey), S_OK);
    SpeakWait("Hello");
    EXPECT_FALSE(sapi4Speaking);
    EXPECT_EQ(speech.spoken(), Lines{"Hello"});
}

TEST_F(SpeechOutputTest, EmptyTextReturnsAtOnceOnBothEngines) {
    connectSapi4();
    SpeakWait("");
    Speak("");
    EXPECT_FALSE(sapi4Speaking);
    useSapi5();
    SpeakWait("");
    EXPECT_FALSE(sapi5Speaking);
    // Neither engine logs anything, so empty text never reaches TextData or SpVoice.Speak.
    EXPECT_TRUE(speech.log().empty());
}

TEST_F(SpeechOutputTest, Sapi4SpeaksOnlyWhenVoiceIsAllowedButKeysAlways) {
    connectSapi4();
    voiceAllowed = false;
    Speak("one");
    SpeakWait("two");
    SpeakKey("a");
    // With voiceAllowed false, Speak and SpeakWait send nothing to SAPI 4, but SpeakKey still
    // speaks the key's name.
    EXPECT_EQ(speech.spoken(), Lines{"a"});
    EXPECT_FALSE(sapi4Speaking);
}

TEST_F(SpeechOutputTest, Sapi5SpeaksWhateverVoiceAllowedSays) {
    useSapi5();
    voiceAllowed = false;
    Speak("one");
    bool speakingDuringWait = false;
    host.pump.events.push_back([&] { speakingDuringWait = sapi5Speaking; });
    SpeakWait("two");
    EXPECT_TRUE(speakingDuringWait);
    EXPECT_FALSE(sapi5Speaking);
    SpeakKey("<");
    StopSpeech();
    // The key's echo name goes to SAPI 5 unchanged, markup included, and StopSpeech shows up as a
    // Speak call with empty text.
    EXPECT_EQ(speech.log(), (Lines{"SpVoice.Speak 1 one", "SpVoice.Speak 1 two",
                                   "SpVoice.Speak 9 <emphasis>less</emphasis>", "SpVoice.Speak 2 "}));
}

struct KeyCase {
    std::string text;
    bool tone;
    Lines spoken;
};

TEST_F(SpeechOutputTest, SpeakKeyTonesCapitalsAndSpeaksTheFirstCharactersName) {
    const KeyCase cases[] = {
        {"A", true, {"big a"}},
        {"a", false, {"a"}},
        {"\xC8", true, {"big c caron"}},  // Č
        {"\xE8", false, {"c caron"}},     // č
        {"\xA7", false, {"section"}},     // §
        {"AB", false, {"big a"}},         // two characters: the first only, no tone
        {"Z", true, {}},                  // no name: the tone all the same
        {"\x01", false, {}},
        {std::string(1, '\0'), false, {}},
        {"", false, {}},
    };
    connectSapi4();
    // Clearing the logs before each key means the tone check and the spoken list reflect that key
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        forget();
        SpeakKey(c.text);
        EXPECT_EQ(toneSounded(), c.tone);
        EXPECT_EQ(speech.spoken(), c.spoken);
        EXPECT_FALSE(sapi4Speaking);
    }
}

TEST_F(SpeechOutputTest, CapitalToneIsNoteTwoThousandForTwentyMilliseconds) {
    connectSapi4();
    SpeakKey("A");
    // The tone is set up in this order: looped, rate 2000 × 64, volume 0, play. It then stops
    // after one timer tick of 20 ms.
    EXPECT_EQ(host.waves.log,
              (Lines{"snd11 looped 1", "snd11 rate 128000", "snd11 volume 0", "snd11 play", "snd11 stop"}));
    EXPECT_EQ(host.timer.startedIntervals, std::vector<int>{20});
}

TEST_F(SpeechOutputTest, NothingBeforeAVoiceIsConnected) {
    // This test connects through the fake directly and clears the logs only after Speak, so that
    // the speech flag stays raised. With voiceSelected false, the later SpeakKey and StopSpeech
    // must then log nothing at all.
    speech.connectSapi4();
    Speak("busy");
    ASSERT_TRUE(sapi4Speaking);
    forget();
    voiceSelected = false;
    SpeakKey("A");
    StopSpeech();
    EXPECT_TRUE(speech.log().empty());
    EXPECT_TRUE(host.waves.log.empty());
}

TEST_F(SpeechOutputTest, StopSpeechResetsSapi4AudioOnlyWhileItPlays) {
    connectSapi4();
    // With nothing playing, StopSpeech sends no AudioReset. It sends one only after Speak has
    // started audio.
    StopSpeech();
    EXPECT_TRUE(speech.log().empty());
    Speak("long text");
    StopSpeech();
    EXPECT_EQ(speech.log(), (Lines{"TextData long text", "AudioReset"}));
    // The flag falls with the engine's own stop report, not with the request.
    EXPECT_TRUE(sapi4Speaking);
    // The flag is lowered only when the pump delivers the engine's stop report.
    host.pump.waitWhile(sapi4Speaking);
    EXPECT_FALSE(sapi4Speaking);
}

// A wait ends when the engine reports the end of its audio; an engine that can no longer
// report (none connected, released, or no longer the chosen one) must not leave it hanging.
TEST_F(SpeechOutputTest, WaitsNeverOutliveTheirEngine) {
    // A raised flag with no voice connected: nothing would ever lower it.
    voiceSelected = true;
    voiceAllowed = true;
    sapi4Speaking = true;
    // No voice is connected to lower the stale flag, so these calls must neither throw nor wait on
    // it. SpeakWait lowers the flag itself.
    EXPECT_NO_THROW(SpeakKey("a"));
    sapi4Speaking = true;
    EXPECT_NO_THROW(SpeakWait("Hello"));
    EXPECT_FALSE(sapi4Speaking);
}

// A voice let go while it speaks reports nothing more: the wait on it ends there and then.
TEST_F(SpeechOutputTest, WaitOnAVoiceLetGoEndsAtOnce) {
    // Each case lets go of the voice from inside the wait, through a pump event. The event then
    // records whether the flag fell at once.
    struct Case {
        const char* name;
        std::function<void()> letGo;
    };
    const Case cases[] = {
        {"another voice connected", [] { SelectVoice(); }},
        {"speech prepared again", [] { PrepareSpeech(); }},
        {"voice gone, then StopSpeech",
         [] {
             ttsCentral.reset();
             StopSpeech();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connectSapi4();
        bool speakingAfter = true;
        host.pump.events.push_back([&] {
            c.letGo();
            speakingAfter = sapi4Speaking;
        });
        SpeakWait("Hello");
        EXPECT_FALSE(speakingAfter);
        // Any events left unrun are dropped, so none of this case's events can run during the next
        // case.
        host.pump.events.clear();
    }
}

TEST_F(SpeechOutputTest, StopSpeechEndsAWaitOnTheEngineJustSwitchedAway) {
    connectSapi4();
    // The switch to SAPI 5 happens during a wait on SAPI 4. The AudioReset in the log shows that
    // StopSpeech still reset the SAPI 4 audio, and so ended the wait.
    host.pump.events.push_back([] {
        ::useSapi5 = voiceSelected = true;
        StopSpeech();
    });
    SpeakWait("long text");
    EXPECT_EQ(speech.log(), (Lines{"TextData long text", "AudioReset"}));
}

TEST_F(SpeechOutputTest, EngineFailureRaisesAnErrorCarryingTheCode) {
    connectSapi4();
    // The injected E_FAIL makes the error text carry the result code in hex, 0x80004005.
    // CheckResult accepts S_FALSE, a success code other than S_OK.
    speech.failures()["TextData"] = E_FAIL;
    try {
        SpeakWait("Hello");
        FAIL() << "no error";
    } catch (const KvError& error) {
        EXPECT_STREQ(error.what(), "Speech engine error 0x80004005");
    }
    EXPECT_NO_THROW(CheckResult(S_FALSE));
}

struct CapitalCase {
    uint8_t character;
    int row;
    bool capital;
};

TEST(NationalLetters, IsCapitalLetter) {
    const CapitalCase cases[] = {
        {'A', 2, true},
        {'Z', 7, true},
        {'a', 2, false},
        {'1', 2, false},
        {'@', 0, false},
        {0xC8, 2, true},
        {0xE8, 2, false},
        {0xA7, 2, false},
        {0x8A, 2, true},
        {0x9A, 2, false},
        {0x80, 2, false},  // not a letter of
                           // the table
        {0xA9, 3, true},
        {0xB9, 3, false},
        {0x8F, 0, true},
        {0xA0, 0, false},
        {0xE1, 4, true},
        {0xC1, 4, false},
        {0x83, 4, false},
        {0xE7, 5, true},
        {0x87, 5, false},
        {0x8E, 6, true},
        {0xAD, 6, false},
    };
    // A byte counts as a capital only within the chosen row. Digits, punctuation and bytes outside
    // a row's letters give false, as 0x80 in row 2 shows.
    for (const auto& c : cases)
        EXPECT_EQ(IsCapitalLetter(c.character, c.row), c.capital) << std::hex << int(c.character) << " row " << c.row;
}

// Rows 1-3 are standard code pages: they must encode the 22 pairs and the section sign exactly
// as the system's converter does.
TEST(NationalLetters, RowsMatchTheirCodePages) {
    // The string holds the 22 small and capital letter pairs, then §, all in UTF-8. Each code
    // page's conversion must equal that row of nationalLetters byte for byte.
    const std::string letters = "áÁäÄčČďĎéÉěĚíÍĺĹľĽňŇóÓôÔöÖŕŔřŘšŠťŤúÚůŮüÜýÝžŽ§";
    const std::pair<const char*, int> pages[] = {{"CP852", 1}, {"CP1250", 2}, {"ISO-8859-2", 3}};
    for (const auto& [page, row] : pages) {
        iconv_t cd = iconv_open(page, "UTF-8");
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << page;
        std::string in = letters;
        // The buffer is twice the table length, leaving room to spare. It is then cut back by
        // outLeft to the bytes iconv actually wrote.
        std::string out(kNationalLength * 2, '\0');
        char* inPtr = in.data();
        char* outPtr = out.data();
        size_t inLeft = in.size(), outLeft = out.size();
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << page;
        iconv_close(cd);
        out.resize(out.size() - outLeft);
        const auto& expected = nationalLetters[row];
        EXPECT_EQ(out, std::string(expected.begin(), expected.end())) << page;
    }
}

// Slots 7 and 9 lie outside the fixture's 0 to 5, and both hold 'x'. EchoText returns the first
// match, and returns an empty string for a code with no entry.
TEST(EchoKeys, FirstEntryWithTheCodeWinsAndMissingIsEmpty) {
    echoKeys[7] = {'x', "first"};
    echoKeys[9] = {'x', "second"};
    EXPECT_EQ(EchoText('x'), "first");
    EXPECT_EQ(EchoText('y'), "");
}

}  // namespace
