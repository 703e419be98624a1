// The espeak-ng engine behind the SAPI 4 interfaces, with real synthesis played through
// OpenAL's null output (which consumes samples at the real rate).
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "platform/EspeakEngine.h"
#include "platform/EspeakStream.h"
#include "platform/EspeakVoices.h"
#include "platform/OpenAlDevice.h"
#include "runtime/InProcessVoice.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "tests/fakes/QtWait.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps only the audio start and stop notifications, as one character each in the order they
// arrived. Tests compare the whole string, so "+-" means one uninterrupted utterance and "+-+-"
// means two separate ones. The other notifications are accepted and ignored.
class RecordingSink : public ITTSNotifySink {
public:
    HRESULT AttribChanged(uint32_t) override { return S_OK; }
    HRESULT AudioStart(uint64_t) override {
        events.push_back('+');
        speaking = true;
        return S_OK;
    }
    HRESULT AudioStop(uint64_t) override {
        events.push_back('-');
        speaking = false;
        stoppedAt = Clock::now();
        return S_OK;
    }
    HRESULT Visual(uint64_t, char, char, uint32_t, const void*) override { return S_OK; }

    std::string events;  // '+' audio start, '-' audio stop
    bool speaking = false;
    Clock::time_point stoppedAt;
};

// Runs the Qt event loop for at least the given time. The loop ends only once the single-shot
// timer has fired and the steady clock has also passed the end. The timer wakes the blocking wait,
// and the clock check covers a timer that fires early. Because the loop waits for the timer, the
// lambda has always run before the local flag it writes goes out of scope.
void PumpFor(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    bool expired = false;
    QTimer::singleShot(duration, [&] { expired = true; });
    while (!expired || Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Converts to fractional seconds, so 1500 ms gives 1.5.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Held in Windows-1250, the encoding the tests hand both to TextData and to EspeakRender.
const std::string kSlovakText = Utf8ToCp1250("Dobrý deň, toto je skúška slovenskej reči.");

class EspeakEngineTest : public ::testing::Test {
protected:
    // The factory is used only after InstallEspeakEngine. The destination made here is the one
    // every Select in these tests receives.
    void SetUp() override {
        InstallEspeakEngine();
        ASSERT_EQ(S_OK, inProcessVoiceFactory.createAudioDestination(&destination));
        ASSERT_EQ(S_OK, inProcessVoiceFactory.createEnumerator(&enumerator));
    }

    // The attributes and central are released before the engine is shut down and the OpenAL device
    // closed. The enumerator, destination and sink live on until the fixture itself is destroyed.
    void TearDown() override {
        attributes.reset();
        central.reset();
        ShutdownEspeakEngine();
        OpenAlClose();
    }

    // Fetches one mode per Next call after a Reset, and stops at the first call that does not
    // answer S_OK with exactly one mode fetched. An empty enumerator gives an empty vector.
    std::vector<TTSMODEINFO> ListModes() {
        std::vector<TTSMODEINFO> modes;
        EXPECT_EQ(S_OK, enumerator->Reset());
        TTSMODEINFO mode;
        uint32_t fetched = 0;
        while (enumerator->Next(1, &mode, &fetched) == S_OK && fetched == 1) modes.push_back(mode);
        return modes;
    }

    // Connects the first voice (Slovak) with a recording sink.
    void Connect() {
        const auto modes = ListModes();
        ASSERT_FALSE(modes.empty());
        // The name is kept for AudioSeconds, which renders through EspeakRender by voice name
        // without going through the central.
        voiceName = modes[0].szModeName;
        ASSERT_EQ(S_OK, enumerator->Select(modes[0].gModeID, &central, destination));
        // The key is kept so that a test can unregister this sink later.
        ASSERT_EQ(S_OK, central->Register(sink, &key));
        ASSERT_EQ(S_OK, central->QueryAttributes(&attributes));
    }

    // The size counts the terminating NUL that c_str guarantees, so "a" is passed with a size of
    // 2.
    HRESULT Say(const std::string& text) { return central->TextData(CHARSET_TEXT, 0, text.c_str(), text.size() + 1); }

    // Renders the text offline and divides the sample count by the engine's rate. For example,
    // 33000 samples at 22000 samples per second give 1.5 s. This is the expected playback length
    // that the timing checks compare against.
    double AudioSeconds(const std::string& text, uint32_t speed_wpm) {
        return static_cast<double>(EspeakRender(voiceName, text, speed_wpm).size()) / EspeakSampleRate();
    }

    // Speaks a text and answers how long it took until AudioStop arrived.
    double SpokenSeconds(const std::string& text) {
        // The events are cleared so the check covers only this utterance.
        sink->events.clear();
        const auto start = Clock::now();
        EXPECT_EQ(S_OK, Say(text));
        // Speaking is already true when Say returns, which shows AudioStart is sent before
        // TextData returns. The length is measured to the time the sink recorded at AudioStop, not
        // to the moment PumpUntil notices it.
        EXPECT_TRUE(sink->speaking);
        EXPECT_TRUE(PumpUntil([&] { return !sink->speaking; }));
        return Seconds(sink->stoppedAt - start);
    }

    std::shared_ptr<IAudioMultiMediaDevice> destination;
    std::shared_ptr<ITTSEnum> enumerator;
    std::shared_ptr<ITTSCentral> central;
    std::shared_ptr<ITTSAttributes> attributes;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    uint32_t key = 0;
    std::string voiceName;
};

TEST_F(EspeakEngineTest, ListsSlovakThenCzechThenTheInterfaceLanguageWithUniqueModes) {
    // The interface language is set before listing, because the third mode is expected to be the
    // English one.
    languageBase = 2000;
    const auto modes = ListModes();
    ASSERT_GT(modes.size(), 3u);
    EXPECT_STREQ("Slovak", modes[0].szModeName);
    EXPECT_STREQ("Czech", modes[1].szModeName);
    // rfind with position 0 tests only for the prefix "English", so a variant name such as
    // "English (America)" also passes.
    EXPECT_EQ(0, std::string(modes[2].szModeName).rfind("English", 0)) << modes[2].szModeName;
    std::set<std::string> ids, names;
    for (const TTSMODEINFO& mode : modes) {
        // Each GUID's raw bytes become a string key. Two modes with equal GUIDs collapse into one
        // entry, which makes the set smaller than the list.
        ids.insert(std::string(reinterpret_cast<const char*>(&mode.gModeID), sizeof(GUID)));
        names.insert(mode.szModeName);
    }
    EXPECT_EQ(modes.size(), ids.size());
    EXPECT_EQ(modes.size(), names.size());

    // The end of the list answers S_FALSE with nothing fetched.
    TTSMODEINFO mode;
    // The count starts nonzero so the check proves that Next writes 0 rather than leaving the
    // value untouched.
    uint32_t fetched = 7;
    EXPECT_EQ(S_FALSE, enumerator->Next(1, &mode, &fetched));
    EXPECT_EQ(0u, fetched);
}

// espeak-ng names its voices in UTF-8; the list shows each in Windows-1250, the letters the
// code page lacks spelled without their marks, and every listed voice speaks.
TEST_F(EspeakEngineTest, VoiceNamesAreWindows1250) {
    std::set<std::string> names;
    for (const TTSMODEINFO& mode : ListModes()) {
        const std::string name = mode.szModeName;
        names.insert(name);
        // A name survives the round trip through UTF-8 and back only if every character is
        // representable in Windows-1250. The name must also contain no '?'.
        EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(name)), name) << name;
        EXPECT_EQ(name.find('?'), std::string::npos) << name;
    }
    EXPECT_TRUE(names.count("Norwegian Bokmal"));
    EXPECT_TRUE(names.count("Maori"));
    // Rendering by the listed, mark-free name shows that EspeakRender accepts that spelling.
    EXPECT_FALSE(EspeakRender("Maori", "kia ora", 175).empty());
}

TEST_F(EspeakEngineTest, AttributesClampToTheEngineRanges) {
    Connect();
    uint32_t speed = 0, volume = 0;
    uint16_t pitch = 0;
    struct Case {
        uint32_t set;
        uint32_t speed_wpm;
    };
    // 0 clamps up to the 80 wpm floor, 0xFFFFFFFF clamps down to the 450 wpm ceiling, and 200
    // passes through unchanged. Pitch saturates at 100, while the full volume word is kept as
    // given.
    for (const Case& c : {Case{0, 80}, Case{0xFFFFFFFF, 450}, Case{200, 200}}) {
        EXPECT_EQ(S_OK, attributes->SpeedSet(c.set));
        EXPECT_EQ(S_OK, attributes->SpeedGet(&speed));
        EXPECT_EQ(c.speed_wpm, speed) << c.set;
    }
    EXPECT_EQ(S_OK, attributes->PitchSet(0xFFFF));
    EXPECT_EQ(S_OK, attributes->PitchGet(&pitch));
    EXPECT_EQ(100, pitch);
    EXPECT_EQ(S_OK, attributes->VolumeSet(0xFFFFFFFF));
    EXPECT_EQ(S_OK, attributes->VolumeGet(&volume));
    EXPECT_EQ(0xFFFFFFFFu, volume);
}

TEST_F(EspeakEngineTest, ControlTagsSetTheLevelsInTheAttributeUnits) {
    Connect();
    struct Case {
        const char* tag;
        uint32_t speed_wpm;
        uint16_t pitch;
        uint32_t volume;
    };
    // Levels the tag leaves alone read as their defaults: 175 wpm, pitch 50 and full volume. Spd=5
    // clamps to 80. Vol=51200 is 0xC800, which reads back repeated in both 16-bit halves as
    // 0xC800C800. The last case applies two tags from a single string.
    const Case cases[] = {
        {"\\Spd=300\\", 300, 50, 0xFFFFFFFF},
        {"\\Spd=5\\", 80, 50, 0xFFFFFFFF},
        {"\\Pit=70\\", 175, 70, 0xFFFFFFFF},
        {"\\Vol=51200\\", 175, 50, 0xC800C800},
        {"\\Spd=120\\\\Pit=30\\", 120, 30, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // A fresh central per case keeps an earlier tag's levels from carrying over into the next
        // case.
        std::shared_ptr<ITTSCentral> fresh;
        std::shared_ptr<ITTSAttributes> levels;
        const auto modes = ListModes();
        ASSERT_EQ(S_OK, enumerator->Select(modes[0].gModeID, &fresh, destination));
        ASSERT_EQ(S_OK, fresh->QueryAttributes(&levels));
        EXPECT_EQ(S_OK, fresh->Inject(c.tag));
        uint32_t speed = 0, volume = 0;
        uint16_t pitch = 0;
        levels->SpeedGet(&speed);
        levels->PitchGet(&pitch);
        levels->VolumeGet(&volume);
        EXPECT_EQ(c.speed_wpm, speed) << c.tag;
        EXPECT_EQ(c.pitch, pitch) << c.tag;
        EXPECT_EQ(c.volume, volume) << c.tag;
    }
}

TEST_F(EspeakEngineTest, AudioStartsBeforeTextDataReturnsAndStopsWhenTheAudioHasPlayed) {
    Connect();
    const double audio_s = AudioSeconds(kSlovakText, 175);
    // At least one second of audio gives the timing bounds room. For 3 s of audio, the stop must
    // come between 2.1 s and 4.7 s. That holds only if the null output consumes samples at the
    // real rate.
    ASSERT_GT(audio_s, 1.0);
    const double spoken_s = SpokenSeconds(kSlovakText);
    EXPECT_EQ("+-", sink->events);
    EXPECT_GT(spoken_s, 0.7 * audio_s);
    EXPECT_LT(spoken_s, 1.5 * audio_s + 0.2);
}

TEST_F(EspeakEngineTest, TextAfterTheDeviceStoppedMixingIsPlayedToItsEnd) {
    Connect();
    const double audio_s = AudioSeconds(kSlovakText, 175);
    // With a 50 ms idle time, the loop waits up to 500 rounds of 10 ms for the device to stop
    // mixing. The text spoken afterwards must then restart the device and play in full.
    OpenAlSetIdleTime(std::chrono::milliseconds(50));
    for (int look = 0; look < 500 && OpenAlIsMixing(); ++look) PumpFor(std::chrono::milliseconds(10));
    ASSERT_FALSE(OpenAlIsMixing());
    const double spoken_s = SpokenSeconds(kSlovakText);
    EXPECT_EQ("+-", sink->events);
    EXPECT_GT(spoken_s, 0.7 * audio_s);
    EXPECT_LT(spoken_s, 1.5 * audio_s + 0.2);
}

TEST_F(EspeakEngineTest, TextGivenWhileSpeakingFollowsInTheSameAudio) {
    Connect();
    const std::string second = Utf8ToCp1250("Druhá veta.");
    // The expected length is the sum of both texts. Both are given before any pumping, so the
    // second arrives while the first is still playing, and a single "+-" pair must cover both.
    const double audio_s = AudioSeconds(kSlovakText, 175) + AudioSeconds(second, 175);
    const auto start = Clock::now();
    ASSERT_EQ(S_OK, Say(kSlovakText));
    ASSERT_EQ(S_OK, Say(second));
    ASSERT_TRUE(PumpUntil([&] { return !sink->speaking; }));
    EXPECT_EQ("+-", sink->events);
    EXPECT_GT(Seconds(sink->stoppedAt - start), 0.7 * audio_s);
}

TEST_F(EspeakEngineTest, AudioResetEndsTheSpeechAtOnce) {
    Connect();
    const double audio_s = AudioSeconds(kSlovakText, 175);
    ASSERT_EQ(S_OK, Say(kSlovakText));
    // After 300 ms the voice is mid-sentence. The stop must then arrive within a quarter of the
    // text's length instead of at its natural end.
    PumpFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(sink->speaking);
    const auto reset = Clock::now();
    ASSERT_EQ(S_OK, central->AudioReset());
    ASSERT_TRUE(PumpUntil([&] { return !sink->speaking; }));
    EXPECT_EQ("+-", sink->events);
    EXPECT_LT(Seconds(sink->stoppedAt - reset), 0.25 * audio_s);
}

// OpenAL refusing the samples (at the first buffer, or in the middle of a text) ends the
// text with its AudioStop, and the voice speaks again once the device takes audio.
TEST_F(EspeakEngineTest, AudioTheDeviceRefusesEndsTheText) {
    Connect();
    const double audio_s = AudioSeconds(kSlovakText, 175);
    // With 0, refusal is set before Say, so the very first buffer is refused. With 300, the text
    // plays for 300 ms before buffers are refused. Refusal is lifted at the end of each round so
    // the next round, and the final "Znova.", can play.
    for (const int refusedAfter_ms : {0, 300}) {
        SCOPED_TRACE(refusedAfter_ms);
        sink->events.clear();
        EspeakRefuseAudioBuffers(refusedAfter_ms == 0);
        ASSERT_EQ(S_OK, Say(kSlovakText));
        if (refusedAfter_ms > 0) {
            PumpFor(std::chrono::milliseconds(refusedAfter_ms));
            ASSERT_TRUE(sink->speaking);
            EspeakRefuseAudioBuffers(true);
        }
        const auto refused = Clock::now();
        ASSERT_TRUE(PumpUntil([&] { return !sink->speaking; }));
        EXPECT_EQ("+-", sink->events);
        EXPECT_LT(Seconds(sink->stoppedAt - refused), 0.5 * audio_s);
        EspeakRefuseAudioBuffers(false);
    }
    const double spoken_s = SpokenSeconds(Utf8ToCp1250("Znova."));
    EXPECT_EQ("+-", sink->events);
    EXPECT_GT(spoken_s, 0.1);
}

TEST_F(EspeakEngineTest, TextRightAfterAResetIsSpokenInAFreshStartAndStop) {
    Connect();
    ASSERT_EQ(S_OK, Say(kSlovakText));
    PumpFor(std::chrono::milliseconds(100));
    ASSERT_EQ(S_OK, central->AudioReset());
    // The letter is given right after AudioReset, with no pumping in between.
    const std::string letter = Utf8ToCp1250("á");
    const double audio_s = AudioSeconds(letter, 175);
    const auto start = Clock::now();
    ASSERT_EQ(S_OK, Say(letter));
    EXPECT_TRUE(sink->speaking);
    ASSERT_TRUE(PumpUntil([&] { return !sink->speaking; }));
    // The first pair is the cut text's start and stop, and the second pair belongs to the letter.
    // The later 100 ms of pumping checks that no delayed stop from the cut text arrives
    // afterwards.
    EXPECT_EQ("+-+-", sink->events);
    EXPECT_GT(Seconds(sink->stoppedAt - start), 0.7 * audio_s);
    // Nothing else arrives afterwards.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ("+-+-", sink->events);
}

TEST_F(EspeakEngineTest, SpeedTagMakesTheSameTextShorter) {
    Connect();
    const std::string text = Utf8ToCp1250("Dobrý deň, ako sa máš?");
    ASSERT_EQ(S_OK, central->Inject("\\Spd=80\\"));
    const double slow_s = SpokenSeconds(text);
    ASSERT_EQ(S_OK, central->Inject("\\Spd=450\\"));
    const double fast_s = SpokenSeconds(text);
    // The ideal ratio is 80/450, or about 0.18. The bound of 0.6 leaves room for fixed pauses, and
    // it is checked both in real time and on the offline render.
    EXPECT_LT(fast_s, 0.6 * slow_s);
    EXPECT_LT(AudioSeconds(text, 450), 0.6 * AudioSeconds(text, 80));
}

TEST_F(EspeakEngineTest, UnregisteredSinkHearsNothing) {
    Connect();
    ASSERT_EQ(S_OK, central->UnRegister(key));
    // A key that is already unregistered answers E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, central->UnRegister(key));
    auto other = std::make_shared<RecordingSink>();
    uint32_t otherKey = 0;
    ASSERT_EQ(S_OK, central->Register(other, &otherKey));
    ASSERT_EQ(S_OK, Say(Utf8ToCp1250("a")));
    ASSERT_TRUE(PumpUntil([&] { return !other->speaking; }));
    EXPECT_EQ("+-", other->events);
    // The first sink was unregistered before anything was spoken, so it must stay empty while the
    // new sink hears the whole utterance.
    EXPECT_EQ("", sink->events);
}

TEST_F(EspeakEngineTest, ALanguageVoiceSpeaksWithoutTheEnumerator) {
    std::shared_ptr<ITTSCentral> voice;
    // A central is created straight from a language code, without an enumerator or an audio
    // destination. An unknown code answers E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, CreateEspeakCentral("xx-nonexistent", &voice));
    ASSERT_EQ(S_OK, CreateEspeakCentral("sk", &voice));
    ASSERT_EQ(S_OK, voice->Register(sink, &key));
    const std::string text = Utf8ToCp1250("Áno");
    ASSERT_EQ(S_OK, voice->TextData(CHARSET_TEXT, 0, text.c_str(), text.size() + 1));
    EXPECT_TRUE(sink->speaking);
    ASSERT_TRUE(PumpUntil([&] { return !sink->speaking; }));
    EXPECT_EQ("+-", sink->events);
}

}  // namespace
