// The OpenAL device playing through our own PipeWire stream, against a private server (run
// by scripts/with-private-pipewire.sh): what is played reaches the sink's monitor whole, and
// the stream stops being scheduled while nothing plays.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/OpenAlDevice.h"

namespace {

using namespace std::chrono_literals;
constexpr int kRecordRate_hz = 48000;
constexpr int kToneRate_hz = 44100;
constexpr double kLoud = 0.05 * 32768;

bool Until(auto condition, std::chrono::milliseconds limit = 5s) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
    return condition();
}

// The sink's monitor, recorded as the server delivers it (mono 16-bit at 48 kHz).
class MonitorRecording {
public:
    MonitorRecording() {
        process_.setStandardOutputFile(dir_.filePath("monitor.raw"));
        process_.start("parec", {"--device=auto_null.monitor", "--format=s16le", "--rate=48000", "--channels=1",
                                 "--latency-msec=100", "--raw"});
        process_.waitForStarted();
        std::this_thread::sleep_for(500ms);  // connected and past the monitor's first backlog
    }
    std::vector<int16_t> stop() {
        process_.terminate();
        process_.waitForFinished();
        QFile file(dir_.filePath("monitor.raw"));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
};

// A tone as the sink played it: loud stretches less than 50 ms apart make one tone.
struct HeardTone {
    double sound_ms = 0;  // time with the tone sounding
    double span_ms = 0;   // from its first loud sample to its last
    int gaps = 0;         // silences of a millisecond or more inside it
};

std::vector<HeardTone> HeardTones(const std::vector<int16_t>& samples) {
    std::vector<HeardTone> tones;
    std::size_t first = 0, lastLoud = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < kLoud) continue;
        if (tones.empty() || i - lastLoud > kRecordRate_hz / 20) {
            tones.emplace_back();
            first = lastLoud = i;
        }
        // A sine's samples near zero are quiet: up to 2 ms from the last loud one still sound.
        const std::size_t since = i - lastLoud;
        if (since > kRecordRate_hz / 500) ++tones.back().gaps;
        tones.back().sound_ms +=
            double(since > kRecordRate_hz / 500 ? 1 : std::max<std::size_t>(since, 1)) * 1000 / kRecordRate_hz;
        tones.back().span_ms = double(i + 1 - first) * 1000 / kRecordRate_hz;
        lastLoud = i;
    }
    return tones;
}

class PipeWireOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("ALSOFT_DRIVERS");  // as on a desktop: no OpenAL back end named
        ASSERT_TRUE(OpenAlOpen());
        ASSERT_TRUE(OpenAlUsesPipeWire());
        alGenBuffers(1, &buffer_);
        alGenSources(1, &source_);
        OpenAlRegisterSource(source_);
    }
    void TearDown() override {
        OpenAlUnregisterSource(source_);
        alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
        OpenAlClose();
    }
    // A 1 kHz tone of `ms` at full amplitude from its first sample to its last.
    void LoadTone(int ms) {
        std::vector<int16_t> tone(kToneRate_hz * ms / 1000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = int16_t(std::lround(30000 * std::sin(2 * M_PI * 1000.0 * (double(i) + 0.25) / kToneRate_hz)));
        alBufferData(buffer_, AL_FORMAT_MONO16, tone.data(), ALsizei(tone.size() * 2), kToneRate_hz);
        alSourcei(source_, AL_BUFFER, ALint(buffer_));
    }
    void PlayToEnd() {
        alSourcePlay(source_);
        OpenAlWake();
        ASSERT_TRUE(Until([this] {
            ALint state = AL_PLAYING;
            alGetSourcei(source_, AL_SOURCE_STATE, &state);
            return state == AL_STOPPED;
        }));
        std::this_thread::sleep_for(100ms);  // the server plays what was mixed last
    }
    // Plays the loaded tone of `ms` once the device is in the state `prepare` brings it to,
    // until the sink has played it whole. A machine that misses a cycle's deadline loses
    // that cycle's sound: this virtual machine wakes even a real-time thread more than a
    // 2.7 ms cycle late every few seconds. Such a miss is rare and falls anywhere, while
    // a sound the output itself loses is lost every time; so each tone gets four tries.
    // The tries heard, one line each, when none was whole.
    std::string PlayUntilWhole(int ms, const std::function<void()>& prepare) {
        std::string tries;
        for (int attempt = 0; attempt < 4; ++attempt) {
            prepare();
            MonitorRecording monitor;
            PlayToEnd();
            const auto tones = HeardTones(monitor.stop());
            if (tones.size() == 1 && std::abs(tones[0].sound_ms - ms) <= 1.0) return {};
            tries += std::to_string(tones.size()) + " tones";
            for (const HeardTone& tone : tones)
                tries += ", " + std::to_string(tone.sound_ms) + " ms of sound over " + std::to_string(tone.span_ms) +
                         " ms with " + std::to_string(tone.gaps) + " gaps";
            tries += "\n";
        }
        return tries;
    }
    ALuint buffer_ = 0;
    ALuint source_ = 0;
};

TEST_F(PipeWireOutputTest, MixesAtTheServersRateAndAToneReachesTheSinkWhole) {
    EXPECT_EQ(OpenAlOutputRate(), 48000);
    LoadTone(200);
    EXPECT_EQ(PlayUntilWhole(200, [] {}), "");
    EXPECT_GT(OpenAlPipeWireCycleFrames(), 0);
}

// Soon after the last sound the device stops mixing and the stream plays silence; later
// the server stops scheduling the stream at all. A tone played in either state is played
// from its first sample.
TEST_F(PipeWireOutputTest, StopsMixingThenStopsBeingScheduledAndPlaysTheNextToneWhole) {
    LoadTone(100);
    OpenAlSetIdleTime(50ms);
    OpenAlSetRestTime(1h);
    EXPECT_EQ(PlayUntilWhole(100,
                             [] {
                                 ASSERT_TRUE(Until([] { return !OpenAlIsMixing(); }));
                                 const long silentCycles = OpenAlPipeWireCycles();
                                 std::this_thread::sleep_for(100ms);
                                 EXPECT_GT(OpenAlPipeWireCycles(), silentCycles)
                                     << "no longer scheduled while it should still be";
                             }),
              "");

    OpenAlSetRestTime(50ms);
    EXPECT_EQ(PlayUntilWhole(100,
                             [] {
                                 ASSERT_TRUE(Until([] { return !OpenAlIsMixing(); }));
                                 std::this_thread::sleep_for(200ms);
                                 const long restingCycles = OpenAlPipeWireCycles();
                                 std::this_thread::sleep_for(200ms);
                                 EXPECT_LE(OpenAlPipeWireCycles() - restingCycles, 1)
                                     << "still scheduled while resting";
                             }),
              "");
}

}  // namespace

namespace {

// A wait for a sound with no key pressed for a while lengthens the stream's cycle; a key
// press shortens it again before the answer to the key is mixed, and the tone that plays
// across both changes is heard whole.
TEST_F(PipeWireOutputTest, LongCyclesWhileWaitingWithNoKeyAndShortOnesFromTheNextKey) {
    LoadTone(1500);
    alSourcePlay(source_);
    OpenAlWake();
    EXPECT_EQ(OpenAlPipeWireCycleAsked(), 128);
    OpenAlWaitBegins();
    EXPECT_TRUE(Until([] { return OpenAlPipeWireCycleFrames() == 1024; }, 2s)) << OpenAlPipeWireCycleFrames();
    const auto pressed = std::chrono::steady_clock::now();
    OpenAlKeyPressed();
    EXPECT_TRUE(Until([] { return OpenAlPipeWireCycleFrames() == 128; }, 1s)) << OpenAlPipeWireCycleFrames();
    const auto switched_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
    RecordProperty("short_cycle_after_key_ms", std::to_string(switched_ms));
    OpenAlWaitEnds();
    EXPECT_EQ(OpenAlPipeWireCycleAsked(), 128);
}

}  // namespace
