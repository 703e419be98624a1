// The OpenAL device playing through our own PipeWire stream, against a private server (run
// by scripts/with-private-pipewire.sh): what is played reaches the sink's monitor whole, and
// the stream stops being scheduled while nothing plays.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <chrono>
#include <cmath>
#include <cstdlib>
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
                                 "--latency-msec=5", "--raw"});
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

// The tones heard, as milliseconds of sound each: loud stretches less than 50 ms apart make
// one tone. A stream the server finds late for a cycle (no real-time priority here, a busy
// machine) puts a gap of silence into a tone but loses none of it, so the sum is the
// tone's length whenever its first samples were played.
std::vector<double> HeardTones_ms(const std::vector<int16_t>& samples) {
    std::vector<double> tones;
    std::size_t lastLoud = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < kLoud) continue;
        if (tones.empty() || i - lastLoud > kRecordRate_hz / 20) tones.push_back(0);
        // A sine's samples near zero are quiet: count the time from the last loud one.
        const std::size_t since = tones.back() == 0 || i - lastLoud > kRecordRate_hz / 500 ? 1 : i - lastLoud;
        tones.back() += double(since) * 1000 / kRecordRate_hz;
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
    ALuint buffer_ = 0;
    ALuint source_ = 0;
};

TEST_F(PipeWireOutputTest, MixesAtTheServersRateAndAToneReachesTheSinkWhole) {
    EXPECT_EQ(OpenAlOutputRate(), 48000);
    LoadTone(200);
    MonitorRecording monitor;
    PlayToEnd();
    const auto tones = HeardTones_ms(monitor.stop());
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0], 200, 1.0);
    EXPECT_GT(OpenAlPipeWireCycleFrames(), 0);
}

// Soon after the last sound the device stops mixing and the stream plays silence; later
// the server stops scheduling the stream at all. A tone played in either state is played
// from its first sample.
TEST_F(PipeWireOutputTest, StopsMixingThenStopsBeingScheduledAndPlaysTheNextToneWhole) {
    LoadTone(100);
    MonitorRecording monitor;
    OpenAlSetIdleTime(50ms);
    OpenAlSetRestTime(1h);
    ASSERT_TRUE(Until([] { return !OpenAlIsMixing(); }));
    const long silentCycles = OpenAlPipeWireCycles();
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(OpenAlPipeWireCycles(), silentCycles) << "no longer scheduled while it should still be";
    PlayToEnd();

    OpenAlSetRestTime(50ms);
    ASSERT_TRUE(Until([] { return !OpenAlIsMixing(); }));
    std::this_thread::sleep_for(200ms);
    const long restingCycles = OpenAlPipeWireCycles();
    std::this_thread::sleep_for(200ms);
    EXPECT_LE(OpenAlPipeWireCycles() - restingCycles, 1) << "still scheduled while resting";
    PlayToEnd();

    const auto tones = HeardTones_ms(monitor.stop());
    ASSERT_EQ(tones.size(), 2u);
    for (double heard_ms : tones) EXPECT_NEAR(heard_ms, 100, 1.0);
}

}  // namespace
