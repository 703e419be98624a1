// How quickly key echo is heard and silenced, and what a speech wait costs, with the real
// espeak-ng engine on OpenAL's null output (paced like a sound card) and the program's own
// OpenAL settings (alsoft.conf beside the executable); with --desktop, through the output
// the program takes on a desktop (run it under scripts/with-private-pipewire.sh).
//
// For each of 200 keys, while the previous key's name is still sounding: AudioReset (as
// StopSpeech does) and TextData of one letter (as SpeakKey does). Measured:
// - key to audible: from AudioReset to the first samples handed to OpenAL, plus the device's
//   own buffering as OpenAL reports it (AL_SOFT_source_latency);
// - key to silence: from AudioReset until the source is stopped, plus that buffering;
// - the user-interface thread's processor time while it waits, blocked in the event loop,
//   for a text of more than 10 seconds to be spoken (and the whole process's, which
//   includes synthesis and OpenAL's mixing). The waits are the program's own (QtPump).
#include <QApplication>
#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/EspeakEngine.h"
#include "platform/EspeakStream.h"
#include "platform/EspeakVoices.h"
#include "platform/OpenAlDevice.h"
#include "platform/QtPump.h"
#include "runtime/InProcessVoice.h"
#include "runtime/cp1250.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kKeys = 200;
constexpr double kWait_s = 10.0;

class FlagSink : public ITTSNotifySink {
public:
    HRESULT AttribChanged(uint32_t) override { return S_OK; }
    HRESULT AudioStart(uint64_t) override {
        speaking = true;
        return S_OK;
    }
    HRESULT AudioStop(uint64_t) override {
        speaking = false;
        return S_OK;
    }
    HRESULT Visual(uint64_t, char, char, uint32_t, const void*) override { return S_OK; }
    bool speaking = false;
};

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void WaitWhile(const bool& flag) {
    QtPump pump;
    pump.waitWhile(flag);
}

void PumpFor(std::chrono::milliseconds duration) {
    const auto end = Steady::now() + duration;
    while (Steady::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

HRESULT Say(ITTSCentral& central, const std::string& text) {
    return central.TextData(CHARSET_TEXT, 0, text.c_str(), text.size() + 1);
}

}  // namespace

int main(int argc, char** argv) {
    const bool desktop = argc > 1 && std::strcmp(argv[1], "--desktop") == 0;
    if (!desktop) setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ALSOFT_CONF", KV_BINARY_DIR "/alsoft.conf", 0);
    QApplication app(argc, argv);

    InstallEspeakEngine();
    std::shared_ptr<IAudioMultiMediaDevice> destination;
    std::shared_ptr<ITTSEnum> enumerator;
    if (Failed(inProcessVoiceFactory.createAudioDestination(&destination)) ||
        Failed(inProcessVoiceFactory.createEnumerator(&enumerator))) {
        std::fprintf(stderr, "no espeak-ng or no audio device\n");
        return 1;
    }
    TTSMODEINFO mode;
    uint32_t fetched = 0;
    enumerator->Reset();
    enumerator->Next(1, &mode, &fetched);
    std::shared_ptr<ITTSCentral> central;
    if (fetched != 1 || Failed(enumerator->Select(mode.gModeID, &central, destination))) {
        std::fprintf(stderr, "no voice\n");
        return 1;
    }
    auto sink = std::make_shared<FlagSink>();
    uint32_t key = 0;
    central->Register(sink, &key);

    // The first text loads the voice.
    Say(*central, "a");
    WaitWhile(sink->speaking);

    const std::string letters = Utf8ToCp1250("abcdeéfghiíjklľmnňoôprsštuúvyýzž");
    std::vector<double> toFirstSample_ms, toAudible_ms, toSilence_ms, deviceLatency_ms;
    for (int i = 0; i < kKeys; ++i) {
        const std::string letter(1, letters[std::size_t(i) % letters.size()]);
        // The previous key is still being named: the new key cuts it short.
        PumpFor(std::chrono::milliseconds(20 + (i * 7) % 40));
        const Steady::time_point pressed = Steady::now();
        central->AudioReset();
        const Steady::time_point stopped = Steady::now();
        Say(*central, letter);
        while (EspeakFirstSampleTime() <= pressed) std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double latency_ms = EspeakDeviceLatency_s() * 1000.0;
        const double firstSample_ms = Ms(EspeakFirstSampleTime() - pressed);
        toFirstSample_ms.push_back(firstSample_ms);
        deviceLatency_ms.push_back(latency_ms);
        toAudible_ms.push_back(firstSample_ms + latency_ms);
        toSilence_ms.push_back(Ms(stopped - pressed) + latency_ms);
    }
    WaitWhile(sink->speaking);

    // A text of more than 10 s, waited for in the event loop.
    const std::string sentence = Utf8ToCp1250("Toto je dlhší text, ktorý číta hlas, kým program čaká na jeho koniec. ");
    std::string text;
    double audio_s = 0.0;
    const double sentence_s = double(EspeakRender(mode.szModeName, sentence, 175).size()) / EspeakSampleRate();
    while (audio_s < kWait_s + 0.5) {
        text += sentence;
        audio_s += sentence_s;
    }
    const Steady::time_point waitStart = Steady::now();
    const double cpu0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processCpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    Say(*central, text);
    WaitWhile(sink->speaking);
    const double waitCpu_s = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    const double processCpu_s = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpu0;
    const double wait_s = Ms(Steady::now() - waitStart) / 1000.0;

    std::printf("keys: %d\n", kKeys);
    std::printf("first_sample_ms_median: %.2f\n", Percentile(toFirstSample_ms, 0.5));
    std::printf("first_sample_ms_p95: %.2f\n", Percentile(toFirstSample_ms, 0.95));
    std::printf("device_latency_ms_median: %.2f\n", Percentile(deviceLatency_ms, 0.5));
    std::printf("key_to_audible_ms_median: %.2f\n", Percentile(toAudible_ms, 0.5));
    std::printf("key_to_audible_ms_p95: %.2f\n", Percentile(toAudible_ms, 0.95));
    std::printf("key_to_silence_ms_median: %.2f\n", Percentile(toSilence_ms, 0.5));
    std::printf("speakwait_s: %.2f\n", wait_s);
    std::printf("speakwait_cpu_percent: %.3f\n", 100.0 * waitCpu_s / wait_s);
    std::printf("speakwait_process_cpu_percent: %.3f\n", 100.0 * processCpu_s / wait_s);

    central.reset();
    ShutdownEspeakEngine();
    OpenAlClose();
    return 0;
}
