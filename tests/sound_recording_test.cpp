// The intro tune of the game, played through the real sound layer and timer and recorded
// by OpenAL's wave-file output: every note sounds at its pitch for its duration. The output
// is chosen before this process opens the device, so this file is a test program of its own.
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sndfile.h>
#include <string>
#include <vector>

#include "platform/OpenAlDevice.h"
#include "platform/QtPump.h"
#include "platform/QtSoundTimer.h"
#include "platform/SoundDevice.h"
#include "runtime/Host.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"

namespace {

struct Segment {
    double frequency_hz;
    double duration_ms;
};

// Splits a recording into stretches of steady pitch. The pitch of each cycle comes from the
// rising zero crossings (a crossing counts after the signal has been clearly negative, so the
// harmonics of a timbre add none); a jump of more than 3% or a gap of quiet starts a new
// stretch, and stretches of fewer than four cycles (the joins between notes) are dropped.
std::vector<Segment> SteadyPitches(const std::vector<float>& samples, int rate_hz) {
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    const float arm = 0.2f * peak;
    std::vector<double> crossings;
    bool armed = false;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i] < -arm) armed = true;
        if (armed && samples[i - 1] < 0 && samples[i] >= 0) {
            crossings.push_back(double(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]));
            armed = false;
        }
    }
    std::vector<Segment> segments;
    std::size_t first = 0;
    auto close = [&](std::size_t last) {
        const std::size_t cycles = last - first;
        if (cycles < 4) return;
        const double span = crossings[last] - crossings[first];
        segments.push_back({cycles * rate_hz / span, 1000.0 * (span + span / cycles) / rate_hz});
    };
    for (std::size_t j = 1; j + 1 < crossings.size(); ++j) {
        const double before = crossings[j] - crossings[j - 1];
        const double after = crossings[j + 1] - crossings[j];
        if (after > rate_hz / 50.0 || std::abs(after - before) > 0.03 * before) {
            close(j);
            first = j;
        }
    }
    if (!crossings.empty()) close(crossings.size() - 1);
    return segments;
}

std::vector<float> ReadMono(const std::string& path, int& rate_hz) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<float> mono;
    for (std::size_t i = 0; i < frames.size(); i += info.channels) mono.push_back(frames[i]);
    rate_hz = info.samplerate;
    return mono;
}

}  // namespace

TEST(SoundRecording, IntroTunePlaysItsNotesForTheirDurations) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string recording = folder + "/out.wav";
    std::ofstream(folder + "/alsoft.conf") << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = mono\n"
                                              "sample-type = int16\nperiod_size = 256\nperiods = 2\n"
                                              "[wave]\nfile = "
                                           << recording << "\n";
    setenv("ALSOFT_CONF", (folder + "/alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    SoundDevice device;
    device.Initialize();
    // Resetting the device, as a pause does, would start the wave file over.
    OpenAlSetIdleTime(std::chrono::minutes(1));
    auto waveList = std::make_unique<SoundBank>();
    waveList->SetDevice(&device);
    waveList->Items.LoadFromFile(KV_SOURCE_DIR "/data/sounds.dat");
    QtSoundTimer timer;
    timer.setHandler([&timer] {
        soundWaiting = false;
        timer.setEnabled(false);
    });
    QtPump pump;
    runtimeHost.pump = &pump;
    runtimeHost.timer = &timer;
    runtimeHost.waves = &waveList->Items;
    soundsEnabled = true;

    PlaySound({}, 100, 0);
    PlaySound({200}, 140, 0);
    PlaySound({249}, 140, 10);
    PlaySound({300}, 140, 10);
    PlaySound({150}, 140, 10);
    PlaySound({200}, 200, 10);
    PlaySound({}, 100, 10);

    runtimeHost = RuntimeHost{};
    waveList.reset();
    OpenAlClose();  // the wave output completes its file here

    int rate_hz = 0;
    const std::vector<float> samples = ReadMono(recording, rate_hz);
    ASSERT_EQ(rate_hz, 44100);
    const std::vector<Segment> heard = SteadyPitches(samples, rate_hz);
    const Segment expected[] = {{400, 140}, {498, 140}, {600, 140}, {300, 140}, {400, 200}};
    ASSERT_EQ(heard.size(), std::size(expected));
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].frequency_hz, expected[i].frequency_hz, 0.02 * expected[i].frequency_hz) << "note " << i;
        EXPECT_NEAR(heard[i].duration_ms, expected[i].duration_ms, 30) << "note " << i;
    }
}
