// How exactly SOUND keeps time: the game's closing sweep (72 notes of 25 ms) and its tie
// fanfare (8 runs of 13 notes of 15 ms), played through the real PlaySound, sound bank and
// SOUND timer on OpenAL's null output with the program's own OpenAL settings (its
// alsoft.conf: 256-frame mixing periods), or with --desktop through the output the program
// takes on a desktop (run it under scripts/with-private-pipewire.sh). Prints the total time
// against the nominal one, how far each note's length strays, and the processor time of the
// whole process and of its user-interface thread while waiting (CLOCK_PROCESS_CPUTIME_ID and
// CLOCK_THREAD_CPUTIME_ID over the rounds' wall time). Ratios are the median of the rounds;
// jitter is over every note of every round.
// The null output's mixing thread polls: it sleeps half a period (2 ms) at a time until a
// period is due, about 325 wake-ups a second for 172 periods, where a sound card's back end
// is woken once a period. Its processor time is therefore more than a card's would be.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/OpenAlDevice.h"
#include "platform/QtPump.h"
#include "platform/QtSoundTimer.h"
#include "platform/SoundDevice.h"
#include "runtime/Host.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"

namespace {

struct Note {
    double note;
    double duration_ms;
};

struct Result {
    double total_ratio;
    std::vector<double> deviations_ms;  // |actual - nominal| length of every note
    double process_cpu_s;
    double thread_cpu_s;
    double wall_s;
};

Result Play(const std::vector<Note>& tune) {
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> starts;
    const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (const Note& n : tune) {
        starts.push_back(Clock::now());
        PlaySound({n.note}, n.duration_ms, 3);
    }
    starts.push_back(Clock::now());
    Result r{};
    r.process_cpu_s = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    r.thread_cpu_s = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    double nominal_ms = 0;
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const double actual_ms = std::chrono::duration<double, std::milli>(starts[i + 1] - starts[i]).count();
        r.deviations_ms.push_back(std::abs(actual_ms - tune[i].duration_ms));
        nominal_ms += tune[i].duration_ms;
    }
    r.wall_s = std::chrono::duration<double>(starts.back() - starts.front()).count();
    r.total_ratio = r.wall_s * 1000.0 / nominal_ms;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // --desktop: whatever output the program takes on a desktop (our PipeWire stream when a
    // server answers; run it under scripts/with-private-pipewire.sh).
    const bool desktop = argc > 1 && std::strcmp(argv[1], "--desktop") == 0;
    if (!desktop) setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program's own mixing period (its alsoft.conf), not OpenAL's default.
    setenv("ALSOFT_CONF", KV_BINARY_DIR "/alsoft.conf", 0);
    QApplication app(argc, argv);

    SoundDevice device;
    device.Initialize();
    SoundBank waveList;
    waveList.SetDevice(&device);
    waveList.Items.LoadFromFile(KV_SOURCE_DIR "/data/sounds.dat");
    QtSoundTimer timer;
    timer.setHandler(EndSoundWait);
    QtPump pump;
    runtimeHost.pump = &pump;
    runtimeHost.timer = &timer;
    runtimeHost.waves = &waveList.Items;
    soundsEnabled = true;

    std::vector<Note> sweep, fanfare;
    for (int note = 3600; note >= 50; note -= 50) sweep.push_back({double(note), 25});
    for (int run = 1; run <= 8; ++run)
        for (int note = 200; note <= 1400; note += 100) fanfare.push_back({double(note), 15});

    constexpr int kRounds = 5;
    std::vector<double> deviations, sweepRatios, fanfareRatios;
    double cpu = 0, threadCpu = 0, wall = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (auto [tune, ratios] : {std::pair{&sweep, &sweepRatios}, std::pair{&fanfare, &fanfareRatios}}) {
            const Result r = Play(*tune);
            ratios->push_back(r.total_ratio);
            deviations.insert(deviations.end(), r.deviations_ms.begin(), r.deviations_ms.end());
            cpu += r.process_cpu_s;
            threadCpu += r.thread_cpu_s;
            wall += r.wall_s;
        }
    }
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("output: %s\n", OpenAlUsesPipeWire() ? "pipewire" : "openal");
    std::printf("rounds: %d\n", kRounds);
    std::printf("load_average: %.2f\n", load[0]);
    std::printf("sweep_total_ratio: %.4f\n", Percentile(sweepRatios, 0.5));
    std::printf("sweep_total_ratio_max: %.4f\n", *std::max_element(sweepRatios.begin(), sweepRatios.end()));
    std::printf("fanfare_total_ratio: %.4f\n", Percentile(fanfareRatios, 0.5));
    std::printf("fanfare_total_ratio_max: %.4f\n", *std::max_element(fanfareRatios.begin(), fanfareRatios.end()));
    std::printf("note_start_jitter_ms: %.3f\n", *std::max_element(deviations.begin(), deviations.end()));
    std::printf("note_start_jitter_p50_ms: %.3f\n", Percentile(deviations, 0.5));
    std::printf("note_start_jitter_p95_ms: %.3f\n", Percentile(deviations, 0.95));
    std::printf("wait_cpu_percent: %.2f\n", 100.0 * cpu / wall);
    std::printf("wait_cpu_ui_thread_percent: %.2f\n", 100.0 * threadCpu / wall);

    runtimeHost = RuntimeHost{};
    return 0;
}
