#pragma once
// The audio stream of the espeak-ng voices: one synthesis thread takes the texts in order,
// streams their samples through one OpenAL source of the shared device, and reports the
// end of each session's audio to its voice's sinks on the user-interface thread. Its state
// (the queue, the thread, the source and its buffers) lives in EspeakStream.cpp only.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/InProcessVoice.h"

constexpr uint32_t kSpeedMin_wpm = 80, kSpeedMax_wpm = 450, kSpeedDefault_wpm = 175;
constexpr uint16_t kPitchMin = 0, kPitchMax = 100, kPitchDefault = 50;
constexpr uint32_t kVolumeDefault = 0xFFFFFFFF;

// A connected voice's state, shared with its queued texts so that it outlives them.
struct VoiceState {
    std::string voiceName;
    std::atomic<uint32_t> speed_wpm{kSpeedDefault_wpm};
    std::atomic<uint16_t> pitch{kPitchDefault};
    std::atomic<uint32_t> volume{kVolumeDefault};
    // User-interface thread only.
    std::map<uint32_t, std::shared_ptr<ITTSNotifySink>> sinks;
    uint32_t nextKey = 1;
    bool started = false;  // the sinks heard AudioStart and no AudioStop since
    // Written under engineMutex. A session runs from an AudioStart to its AudioStop; texts
    // given while it runs join it.
    uint64_t session = 0;
    uint64_t endedSession = 0;  // the session whose end is decided (played out or reset)
};

// One text for the synthesis thread: spoken for a voice, or rendered to memory.
struct Job {
    std::shared_ptr<VoiceState> owner;  // null for a rendering
    uint64_t session = 0;
    std::string text;  // UTF-8
    bool ssml = false;
    std::string voiceName;
    uint32_t speed_wpm = kSpeedDefault_wpm;
    uint16_t pitch = kPitchDefault;
    uint32_t volume = kVolumeDefault;
    std::vector<int16_t>* memory = nullptr;
    std::promise<void>* rendered = nullptr;
};

// Starts the synthesis thread (and espeak-ng and the audio device) unless it runs; whether
// it runs.
bool StartEspeakStream();
bool EspeakStreamRunning();

// What queueing a text did to its voice's session: the ended one must be closed first, and
// a new one has begun.
struct SessionChange {
    bool stopFirst = false;
    bool startNew = false;
};
// Queues a text of the voice `job.owner`: it joins the session while its audio plays, else
// begins a new one.
SessionChange QueueEspeakText(Job job);
// Drops the voice's queued texts and cuts the one playing; with `reportStop` the end of its
// session is posted to its sinks.
void CancelEspeakVoice(const std::shared_ptr<VoiceState>& voice, bool reportStop);
// Synthesizes a rendering job (job.memory) after the texts queued before it, and waits.
void RenderEspeakJob(Job job);

// On the user-interface thread: AudioStart (start) or AudioStop to every sink of the voice.
void NotifySinks(VoiceState& state, bool start);

// Ends the synthesis thread and releases the OpenAL source and buffers. Call it before
// OpenAlClose; it also runs by itself at process exit. A later voice starts them again.
void ShutdownEspeakEngine();

// For tests: OpenAL's buffer calls fail from now on (true) as on a device that has run out
// of memory, or work again (false).
void EspeakRefuseAudioBuffers(bool refuse);

// For the latency benchmark: when the first samples of the latest text were handed to
// OpenAL, and the device's buffering in seconds as OpenAL reports it for the source.
std::chrono::steady_clock::time_point EspeakFirstSampleTime();
double EspeakDeviceLatency_s();
