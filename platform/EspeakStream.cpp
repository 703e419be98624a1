#include "platform/EspeakStream.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <QCoreApplication>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <espeak-ng/speak_lib.h>
#include <mutex>
#include <thread>

#include "platform/EspeakEngine.h"
#include "platform/EspeakVoices.h"
#include "platform/OpenAlDevice.h"
#include "platform/PostedCalls.h"

namespace {

constexpr int kEspeakVolumeNormal = 100;  // espeak-ng's 100 is full volume without clipping

// The voices begin with up to 16 ms of near-silence, and a stop consonant at the start (the
// names of c, k, p, t) with some tens of milliseconds of closure silence: skipped, so that
// key echo is heard at once.
constexpr int kNearSilence = 128;
constexpr int kLeadingTrim_ms = 80;
// Synthesis runs far ahead of real time; it pauses while this much audio waits in OpenAL.
constexpr double kQueuedAhead_s = 0.3;
// While synthesis is ahead it looks again after this long; the end of the audio is watched
// more closely as it nears.
constexpr auto kAheadPoll = std::chrono::milliseconds(20);
constexpr auto kEndPollMin = std::chrono::milliseconds(2);
constexpr auto kEndPollMax = std::chrono::milliseconds(50);

// What the synth callback works on during one espeak_Synth.
struct SynthContext {
    std::vector<int16_t>* memory = nullptr;  // rendering; else the samples go to OpenAL
    int trimLeft = 0;                        // samples of leading near-silence still to skip
    bool firstQueued = false;
    bool cancelled = false;
    bool audioFailed = false;  // OpenAL refused a buffer or the source
};

// How a text's synthesis ended.
enum class SynthResult { Complete, Reset, AudioFailed };

// A buffer queued on the source, in play order.
struct QueuedBuffer {
    ALuint id = 0;
    int samples = 0;
};

std::string espeakLoadedVoice;  // synthesis thread

// The synthesis thread and what it shares with the user-interface thread.
std::mutex engineMutex;  // guards everything below up to engineReceiver
std::condition_variable engineWake;
std::deque<Job> engineQueue;
std::shared_ptr<VoiceState> engineCurrent;  // whose text is being synthesized or played
bool engineQuit = false;
PostedCalls* engineReceiver = nullptr;  // on the user-interface thread; posted calls go to it
std::atomic<bool> engineCancel{false};
std::thread engineThread;
bool engineRunning = false;  // user-interface thread
bool engineExitHook = false;
std::atomic<int64_t> engineFirstSample_ns{0};
std::atomic<bool> engineRefuseBuffers{false};  // tests: a device that takes no more audio

// OpenAL: one streaming source. The synthesis thread queues and recycles; the
// user-interface thread only stops it, under engineMutex.
ALuint engineSource = 0;
std::vector<ALuint> engineBuffers;      // every buffer made
std::vector<ALuint> engineFreeBuffers;  // not queued
std::deque<QueuedBuffer> engineQueued;
int engineQueuedSamples = 0;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int SynthCallback(short* samples, int count, espeak_EVENT* events);

// ---- OpenAL, on the synthesis thread (stopping also on the user-interface thread) ----

// Takes back the buffers the source has played.
void RecycleProcessedLocked() {
    ALint processed = 0;
    alGetSourcei(engineSource, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !engineQueued.empty()) {
        ALuint id = 0;
        alSourceUnqueueBuffers(engineSource, 1, &id);
        engineQueuedSamples -= engineQueued.front().samples;
        engineQueued.pop_front();
        engineFreeBuffers.push_back(id);
    }
}

// Stops the source and takes back every buffer.
void ClearSourceLocked() {
    alSourceStop(engineSource);
    alSourcei(engineSource, AL_BUFFER, 0);
    for (const QueuedBuffer& buffer : engineQueued) engineFreeBuffers.push_back(buffer.id);
    engineQueued.clear();
    engineQueuedSamples = 0;
}

// Everything queued has been played.
bool SourceDrainedLocked() {
    ALint state = AL_STOPPED;
    alGetSourcei(engineSource, AL_SOURCE_STATE, &state);
    return engineQueued.empty() || state != AL_PLAYING;
}

// How long to wait before looking again for the end of the queued audio: until shortly
// before it should have played out.
std::chrono::milliseconds UntilNearlyPlayedLocked() {
    ALint offset = 0;
    alGetSourcei(engineSource, AL_SAMPLE_OFFSET, &offset);
    const int unplayed = engineQueuedSamples - offset;
    const auto remaining = std::chrono::milliseconds(1000LL * std::max(unplayed, 0) / EspeakSampleRate());
    return std::clamp(remaining - kEndPollMin, kEndPollMin, kEndPollMax);
}

// Whether the OpenAL calls since the last look all succeeded.
bool AudioCallsSucceeded() { return alGetError() == AL_NO_ERROR && !engineRefuseBuffers; }

// Hands samples to OpenAL, waiting while enough audio is queued ahead. False when the
// voice was reset meanwhile or OpenAL refused the samples (context.audioFailed).
bool QueueSamples(const int16_t* samples, int count, SynthContext& context) {
    const int aheadLimit = static_cast<int>(kQueuedAhead_s * EspeakSampleRate());
    std::unique_lock lock(engineMutex);
    for (;;) {
        if (engineCancel || engineQuit) return false;
        RecycleProcessedLocked();
        if (engineQueuedSamples < aheadLimit) break;
        engineWake.wait_for(lock, kAheadPoll, [] { return engineCancel || engineQuit; });
    }
    alGetError();
    ALuint id = 0;
    if (!engineFreeBuffers.empty()) {
        id = engineFreeBuffers.back();
        engineFreeBuffers.pop_back();
    } else {
        alGenBuffers(1, &id);
        if (!AudioCallsSucceeded()) {
            context.audioFailed = true;
            return false;
        }
        engineBuffers.push_back(id);
    }
    alBufferData(id, AL_FORMAT_MONO16, samples, count * static_cast<ALsizei>(sizeof(int16_t)), EspeakSampleRate());
    if (AudioCallsSucceeded()) alSourceQueueBuffers(engineSource, 1, &id);
    if (!AudioCallsSucceeded()) {
        engineFreeBuffers.push_back(id);
        context.audioFailed = true;
        return false;
    }
    engineQueued.push_back({id, count});
    engineQueuedSamples += count;
    ALint state = AL_STOPPED;
    alGetSourcei(engineSource, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        // Not started yet, or it ran dry before this buffer came: everything before it has
        // been played, so only this buffer stays queued.
        alSourcei(engineSource, AL_BUFFER, 0);
        for (const QueuedBuffer& buffer : engineQueued)
            if (buffer.id != id) engineFreeBuffers.push_back(buffer.id);
        engineQueued.clear();
        alSourceQueueBuffers(engineSource, 1, &id);
        engineQueued.push_back({id, count});
        engineQueuedSamples = count;
        alSourcePlay(engineSource);
        if (!AudioCallsSucceeded()) {
            context.audioFailed = true;
            return false;
        }
        OpenAlWake();
    }
    if (!context.firstQueued) {
        context.firstQueued = true;
        engineFirstSample_ns = NowNs();
    }
    return true;
}

int SynthCallback(short* samples, int count, espeak_EVENT* events) {
    auto* context = events ? static_cast<SynthContext*>(events->user_data) : nullptr;
    if (!context) return 0;
    if (!context->memory && (engineCancel || engineQuit)) {
        context->cancelled = true;
        return 1;
    }
    if (!samples || count <= 0) return 0;
    int start = 0;
    while (context->trimLeft > 0 && start < count && std::abs(samples[start]) <= kNearSilence) {
        ++start;
        --context->trimLeft;
    }
    if (start < count) context->trimLeft = 0;
    if (start == count) return 0;
    if (context->memory) {
        context->memory->insert(context->memory->end(), samples + start, samples + count);
        return 0;
    }
    if (!QueueSamples(samples + start, count - start, *context)) {
        context->cancelled = true;
        return 1;
    }
    return 0;
}

// Synthesizes one text.
SynthResult Synthesize(const Job& job) {
    if (job.voiceName != espeakLoadedVoice) {
        if (espeak_SetVoiceByName(job.voiceName.c_str()) != EE_OK) return SynthResult::Complete;
        espeakLoadedVoice = job.voiceName;
    }
    espeak_SetParameter(espeakRATE, static_cast<int>(job.speed_wpm), 0);
    espeak_SetParameter(espeakPITCH, job.pitch, 0);
    const uint32_t left = job.volume & 0xFFFF;
    espeak_SetParameter(espeakVOLUME, static_cast<int>((left * kEspeakVolumeNormal + 0x7FFF) / 0xFFFF), 0);
    SynthContext context;
    context.memory = job.memory;
    context.trimLeft = EspeakSampleRate() * kLeadingTrim_ms / 1000;
    const unsigned int options = espeakCHARS_UTF8 | (job.ssml ? espeakSSML : 0);
    espeak_Synth(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0, options, nullptr, &context);
    if (context.cancelled) espeak_Cancel();
    if (context.audioFailed) return SynthResult::AudioFailed;
    return context.cancelled ? SynthResult::Reset : SynthResult::Complete;
}

void DeliverStop(const std::shared_ptr<VoiceState>& state, uint64_t session);

// Posts the end of a session's audio to the user-interface thread.
void PostStopLocked(const std::shared_ptr<VoiceState>& state, uint64_t session) {
    if (!engineReceiver) return;
    std::weak_ptr<VoiceState> weak = state;
    engineReceiver->post([weak, session] { DeliverStop(weak.lock(), session); });
}

void EngineLoop() {
    std::unique_lock lock(engineMutex);
    for (;;) {
        engineWake.wait(lock, [] { return engineQuit || !engineQueue.empty(); });
        if (engineQuit) break;
        Job job = std::move(engineQueue.front());
        engineQueue.pop_front();
        engineCurrent = job.owner;
        engineCancel = false;
        lock.unlock();
        const SynthResult result = Synthesize(job);
        lock.lock();
        if (job.rendered) {
            job.rendered->set_value();
            continue;
        }
        // Audio that cannot be played ends the text and the rest of its session, as a reset
        // would, so that nothing waits for an end that would never be reported.
        if (result == SynthResult::AudioFailed) {
            std::erase_if(engineQueue, [&](const Job& queued) {
                return queued.owner == job.owner && queued.session == job.session;
            });
            if (job.owner->endedSession != job.session) {
                job.owner->endedSession = job.session;
                PostStopLocked(job.owner, job.session);
            }
        }
        // Wait until the device has played the last sample, unless the voice's next text
        // follows at once.
        for (;;) {
            if (engineCancel || engineQuit || result != SynthResult::Complete) {
                ClearSourceLocked();
                break;
            }
            if (!engineQueue.empty() && engineQueue.front().owner == job.owner &&
                engineQueue.front().session == job.session)
                break;
            RecycleProcessedLocked();
            if (SourceDrainedLocked()) {
                job.owner->endedSession = job.session;
                PostStopLocked(job.owner, job.session);
                break;
            }
            engineWake.wait_for(lock, UntilNearlyPlayedLocked());
        }
        engineCurrent = nullptr;
        engineCancel = false;
    }
    ClearSourceLocked();
    engineCurrent = nullptr;
}

void NotifySinksHere(VoiceState& state, bool start) {
    const auto sinks = state.sinks;  // a sink may unregister itself
    const uint64_t timeStamp = static_cast<uint64_t>(NowNs());
    for (const auto& [key, sink] : sinks) {
        if (start)
            sink->AudioStart(timeStamp);
        else
            sink->AudioStop(timeStamp);
    }
}

void DeliverStop(const std::shared_ptr<VoiceState>& state, uint64_t session) {
    if (!state || !state->started || state->session != session) return;
    state->started = false;
    NotifySinksHere(*state, false);
}

}  // namespace

void NotifySinks(VoiceState& state, bool start) { NotifySinksHere(state, start); }

bool StartEspeakStream() {
    if (engineRunning) return true;
    if (!InitEspeakVoices() || !OpenAlOpen()) return false;
    espeak_SetSynthCallback(SynthCallback);
    alGetError();
    alGenSources(1, &engineSource);
    if (alGetError() != AL_NO_ERROR) {
        engineSource = 0;
        return false;
    }
    // A plain mono voice at the listener, unaffected by distance.
    alSourcei(engineSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(engineSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    OpenAlRegisterSource(engineSource);
    if (QCoreApplication::instance() && !engineReceiver) {
        auto* receiver = new PostedCalls(QCoreApplication::instance());
        receiver->whenDestroyed([] {
            std::lock_guard lock(engineMutex);
            engineReceiver = nullptr;
        });
        std::lock_guard lock(engineMutex);
        engineReceiver = receiver;
    }
    engineQuit = false;
    engineCancel = false;
    engineThread = std::thread(EngineLoop);
    engineRunning = true;
    if (!engineExitHook) {
        engineExitHook = true;
        std::atexit(ShutdownEspeakEngine);
    }
    return true;
}

bool EspeakStreamRunning() { return engineRunning; }

SessionChange QueueEspeakText(Job job) {
    SessionChange change;
    VoiceState& state = *job.owner;
    {
        std::lock_guard lock(engineMutex);
        // While its audio plays the text joins the session; else a new one begins (and
        // an ended one whose AudioStop is still on its way is closed first).
        if (!state.started || state.endedSession == state.session) {
            change.stopFirst = state.started;
            change.startNew = true;
            ++state.session;
        }
        job.session = state.session;
        engineQueue.push_back(std::move(job));
    }
    engineWake.notify_all();
    return change;
}

void CancelEspeakVoice(const std::shared_ptr<VoiceState>& voice, bool reportStop) {
    {
        std::lock_guard lock(engineMutex);
        std::erase_if(engineQueue, [&](const Job& job) { return job.owner == voice; });
        if (engineCurrent == voice) {
            engineCancel = true;
            if (engineSource) alSourceStop(engineSource);  // silent from the next mixing period on
        }
        if (reportStop && voice->started && voice->endedSession != voice->session) {
            voice->endedSession = voice->session;
            PostStopLocked(voice, voice->session);
        }
    }
    engineWake.notify_all();
}

void RenderEspeakJob(Job job) {
    std::promise<void> rendered;
    job.rendered = &rendered;
    {
        std::lock_guard lock(engineMutex);
        engineQueue.push_back(std::move(job));
    }
    engineWake.notify_all();
    rendered.get_future().wait();
}

void EspeakRefuseAudioBuffers(bool refuse) { engineRefuseBuffers = refuse; }

void ShutdownEspeakEngine() {
    if (!engineRunning) return;
    {
        std::lock_guard lock(engineMutex);
        engineQuit = true;
        engineCancel = true;
        engineQueue.clear();
        alSourceStop(engineSource);
    }
    engineWake.notify_all();
    engineThread.join();
    engineRunning = false;
    std::lock_guard lock(engineMutex);
    OpenAlUnregisterSource(engineSource);
    alDeleteSources(1, &engineSource);
    engineSource = 0;
    if (!engineBuffers.empty()) alDeleteBuffers(static_cast<ALsizei>(engineBuffers.size()), engineBuffers.data());
    engineBuffers.clear();
    engineFreeBuffers.clear();
    espeakLoadedVoice.clear();
}

std::chrono::steady_clock::time_point EspeakFirstSampleTime() {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(engineFirstSample_ns.load()));
}

double EspeakDeviceLatency_s() {
    if (!engineRunning || !engineSource) return 0.0;
    if (alIsExtensionPresent("AL_SOFT_source_latency")) {
        auto getSourcedv = reinterpret_cast<LPALGETSOURCEDVSOFT>(alGetProcAddress("alGetSourcedvSOFT"));
        if (getSourcedv) {
            ALdouble offsetAndLatency[2] = {0.0, 0.0};
            getSourcedv(engineSource, AL_SEC_OFFSET_LATENCY_SOFT, offsetAndLatency);
            return offsetAndLatency[1];
        }
    }
    // No latency report: two mixing periods of the device.
    ALCint refresh_hz = 0;
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    if (device) alcGetIntegerv(device, ALC_REFRESH, 1, &refresh_hz);
    return refresh_hz > 0 ? 2.0 / refresh_hz : 0.0;
}
