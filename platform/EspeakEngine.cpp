#include "platform/EspeakEngine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <espeak-ng/speak_lib.h>

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

#include "runtime/SharedFlags.h"
#include "platform/OpenAlDevice.h"
#include "runtime/cp1250.h"

namespace {

constexpr uint32_t kSpeedMin_wpm = 80, kSpeedMax_wpm = 450, kSpeedDefault_wpm = 175;
constexpr uint16_t kPitchMin = 0, kPitchMax = 100, kPitchDefault = 50;
constexpr uint32_t kVolumeDefault = 0xFFFFFFFF;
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
constexpr int kEspeakBuffer_ms = 20;

struct EspeakVoice {
    std::string name;        // espeak-ng's name, UTF-8
    std::string modeName;    // the name in the voice list: its nearest Windows-1250 spelling
    std::string identifier;  // "zlw/sk"
    std::string language;    // primary language, "sk", "en-gb"
    int priority = 0;        // espeak-ng's preference for that language, lower first
    GUID modeId;
};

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

// espeak-ng, initialised once per process; then called on the synthesis thread only.
bool espeakTried = false;
bool espeakReady = false;
int espeakRate_hz = 0;
std::vector<EspeakVoice> espeakVoices;  // in espeak-ng's order
std::string espeakLoadedVoice;          // synthesis thread

// The synthesis thread and what it shares with the user-interface thread.
std::mutex engineMutex;  // guards everything below up to engineReceiver
std::condition_variable engineWake;
std::deque<Job> engineQueue;
std::shared_ptr<VoiceState> engineCurrent;  // whose text is being synthesized or played
bool engineQuit = false;
QObject* engineReceiver = nullptr;  // on the user-interface thread; posted calls go to it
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
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint64_t Fnv1a(const std::string& text, uint64_t hash) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A mode identifier that stays the same from run to run: a hash of the voice identifier.
GUID ModeIdOf(const std::string& identifier) {
    const uint64_t a = Fnv1a(identifier, 0xcbf29ce484222325ull);
    const uint64_t b = Fnv1a(identifier, a ^ 0x9e3779b97f4a7c15ull);
    GUID id;
    id.Data1 = static_cast<uint32_t>(a >> 32);
    id.Data2 = static_cast<uint16_t>(a >> 16);
    id.Data3 = static_cast<uint16_t>(a);
    for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<uint8_t>(b >> (8 * i));
    return id;
}

bool SpeaksLanguage(const EspeakVoice& voice, const std::string& language) {
    return voice.language == language ||
           (voice.language.size() > language.size() &&
            voice.language.compare(0, language.size(), language) == 0 &&
            voice.language[language.size()] == '-');
}

std::string InterfaceLanguage() {
    switch (languageBase) {
    case 1000: return "cs";
    case 2000: return "en";
    default: return "sk";
    }
}

int SynthCallback(short* samples, int count, espeak_EVENT* events);

bool InitEspeak() {
    if (espeakTried) return espeakReady;
    espeakTried = true;
    espeakRate_hz = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kEspeakBuffer_ms, nullptr,
                                      espeakINITIALIZE_DONT_EXIT);
    if (espeakRate_hz <= 0) {
        espeakRate_hz = 0;
        return false;
    }
    espeak_SetSynthCallback(SynthCallback);
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        EspeakVoice voice;
        voice.name = list[i]->name ? list[i]->name : "";
        voice.identifier = list[i]->identifier ? list[i]->identifier : voice.name;
        voice.modeName = Utf8ToCp1250Nearest(voice.name);
        if (list[i]->languages && list[i]->languages[0]) {
            voice.priority = static_cast<unsigned char>(list[i]->languages[0]);
            voice.language = list[i]->languages + 1;
        }
        voice.modeId = ModeIdOf(voice.identifier);
        // Identifiers are unique; should two hash alike, the later one moves on.
        while (std::any_of(espeakVoices.begin(), espeakVoices.end(),
                           [&](const EspeakVoice& v) { return v.modeId == voice.modeId; }))
            ++voice.modeId.Data1;
        if (!voice.name.empty()) espeakVoices.push_back(voice);
    }
    espeakReady = !espeakVoices.empty();
    return espeakReady;
}

const EspeakVoice* VoiceByName(const std::string& name) {
    for (const EspeakVoice& voice : espeakVoices)
        if (voice.modeName == name) return &voice;
    return nullptr;
}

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
    const auto remaining = std::chrono::milliseconds(1000LL * std::max(unplayed, 0) / espeakRate_hz);
    return std::clamp(remaining - kEndPollMin, kEndPollMin, kEndPollMax);
}

// Whether the OpenAL calls since the last look all succeeded.
bool AudioCallsSucceeded() { return alGetError() == AL_NO_ERROR && !engineRefuseBuffers; }

// Hands samples to OpenAL, waiting while enough audio is queued ahead. False when the
// voice was reset meanwhile or OpenAL refused the samples (context.audioFailed).
bool QueueSamples(const int16_t* samples, int count, SynthContext& context) {
    const int aheadLimit = static_cast<int>(kQueuedAhead_s * espeakRate_hz);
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
    alBufferData(id, AL_FORMAT_MONO16, samples, count * static_cast<ALsizei>(sizeof(int16_t)),
                 espeakRate_hz);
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
    espeak_SetParameter(espeakVOLUME, static_cast<int>((left * kEspeakVolumeNormal + 0x7FFF) / 0xFFFF),
                        0);
    SynthContext context;
    context.memory = job.memory;
    context.trimLeft = espeakRate_hz * kLeadingTrim_ms / 1000;
    const unsigned int options = espeakCHARS_UTF8 | (job.ssml ? espeakSSML : 0);
    espeak_Synth(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0, options, nullptr,
                 &context);
    if (context.cancelled) espeak_Cancel();
    if (context.audioFailed) return SynthResult::AudioFailed;
    return context.cancelled ? SynthResult::Reset : SynthResult::Complete;
}

void DeliverStop(const std::shared_ptr<VoiceState>& state, uint64_t session);

// Posts the end of a session's audio to the user-interface thread.
void PostStopLocked(const std::shared_ptr<VoiceState>& state, uint64_t session) {
    if (!engineReceiver) return;
    std::weak_ptr<VoiceState> weak = state;
    QMetaObject::invokeMethod(
        engineReceiver, [weak, session] { DeliverStop(weak.lock(), session); },
        Qt::QueuedConnection);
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

bool StartEngine() {
    if (engineRunning) return true;
    if (!InitEspeak() || !OpenAlOpen()) return false;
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
        auto* receiver = new QObject(QCoreApplication::instance());
        QObject::connect(receiver, &QObject::destroyed, [] {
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

// ---- notifications, on the user-interface thread ----

void NotifySinks(VoiceState& state, bool start) {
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
    NotifySinks(*state, false);
}

// ---- the SAPI 4 objects ----

class EspeakCentral : public ITTSCentral,
                      public ITTSAttributes,
                      public std::enable_shared_from_this<EspeakCentral> {
public:
    explicit EspeakCentral(const std::string& voiceName) : state_(std::make_shared<VoiceState>()) {
        state_->voiceName = voiceName;
    }
    ~EspeakCentral() override { Silence(); }

    HRESULT TextData(int characterSet, uint32_t flags, const char* data, std::size_t size) override {
        if (characterSet != CHARSET_TEXT || !data) return E_INVALIDARG;
        if (!engineRunning) return E_FAIL;
        Job job;
        job.owner = state_;
        job.text = Cp1250ToUtf8(std::string(data, strnlen(data, size)));
        job.ssml = (flags & kEspeakTextSsml) != 0;
        job.voiceName = state_->voiceName;
        job.speed_wpm = state_->speed_wpm;
        job.pitch = state_->pitch;
        job.volume = state_->volume;
        bool stopFirst = false, startNew = false;
        {
            std::lock_guard lock(engineMutex);
            // While its audio plays the text joins the session; else a new one begins (and
            // an ended one whose AudioStop is still on its way is closed first).
            if (!state_->started || state_->endedSession == state_->session) {
                stopFirst = state_->started;
                startNew = true;
                ++state_->session;
            }
            job.session = state_->session;
            engineQueue.push_back(std::move(job));
        }
        engineWake.notify_all();
        if (stopFirst) {
            state_->started = false;
            NotifySinks(*state_, false);
        }
        if (startNew) {
            state_->started = true;
            NotifySinks(*state_, true);
        }
        return S_OK;
    }

    HRESULT Inject(const char* tag) override {
        if (!tag) return E_INVALIDARG;
        // "\Name=value\" tags, one after another; unknown ones are ignored.
        const char* p = tag;
        while ((p = std::strchr(p, '\\')) != nullptr) {
            const char* equals = std::strchr(p + 1, '=');
            const char* end = equals ? std::strchr(equals + 1, '\\') : nullptr;
            if (!end) break;
            const std::string name(p + 1, equals);
            const uint32_t value = static_cast<uint32_t>(std::strtoul(equals + 1, nullptr, 10));
            if (strcasecmp(name.c_str(), "Spd") == 0) {
                SpeedSet(value);
            } else if (strcasecmp(name.c_str(), "Pit") == 0) {
                PitchSet(static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF)));
            } else if (strcasecmp(name.c_str(), "Vol") == 0) {
                VolumeSet(value <= 0xFFFF ? (value | (value << 16)) : value);
            }
            p = end + 1;
        }
        return S_OK;
    }

    HRESULT AudioReset() override {
        {
            std::lock_guard lock(engineMutex);
            std::erase_if(engineQueue, [&](const Job& job) { return job.owner == state_; });
            if (engineCurrent == state_) {
                engineCancel = true;
                alSourceStop(engineSource);  // silent from the next mixing period on
            }
            if (state_->started && state_->endedSession != state_->session) {
                state_->endedSession = state_->session;
                PostStopLocked(state_, state_->session);
            }
        }
        engineWake.notify_all();
        return S_OK;
    }

    HRESULT Register(std::shared_ptr<ITTSNotifySink> sink, uint32_t* key) override {
        if (!sink || !key) return E_INVALIDARG;
        *key = state_->nextKey++;
        state_->sinks[*key] = std::move(sink);
        return S_OK;
    }

    HRESULT UnRegister(uint32_t key) override {
        return state_->sinks.erase(key) ? S_OK : E_INVALIDARG;
    }

    HRESULT QueryAttributes(std::shared_ptr<ITTSAttributes>* attributes) override {
        if (!attributes) return E_INVALIDARG;
        *attributes = std::shared_ptr<ITTSAttributes>(shared_from_this(),
                                                      static_cast<ITTSAttributes*>(this));
        return S_OK;
    }

    HRESULT SpeedGet(uint32_t* speed) override {
        if (!speed) return E_INVALIDARG;
        *speed = state_->speed_wpm;
        return S_OK;
    }
    HRESULT SpeedSet(uint32_t speed) override {
        state_->speed_wpm = std::clamp(speed, kSpeedMin_wpm, kSpeedMax_wpm);
        return S_OK;
    }
    HRESULT PitchGet(uint16_t* pitch) override {
        if (!pitch) return E_INVALIDARG;
        *pitch = state_->pitch;
        return S_OK;
    }
    HRESULT PitchSet(uint16_t pitch) override {
        state_->pitch = std::clamp(pitch, kPitchMin, kPitchMax);
        return S_OK;
    }
    HRESULT VolumeGet(uint32_t* volume) override {
        if (!volume) return E_INVALIDARG;
        *volume = state_->volume;
        return S_OK;
    }
    HRESULT VolumeSet(uint32_t volume) override {
        state_->volume = volume;
        return S_OK;
    }

private:
    // A released voice falls silent; its sinks hear nothing more.
    void Silence() {
        {
            std::lock_guard lock(engineMutex);
            std::erase_if(engineQueue, [&](const Job& job) { return job.owner == state_; });
            if (engineCurrent == state_) {
                engineCancel = true;
                if (engineSource) alSourceStop(engineSource);
            }
        }
        engineWake.notify_all();
        state_->sinks.clear();
    }

    std::shared_ptr<VoiceState> state_;
};

class EspeakAudioDestination : public IAudioMultiMediaDevice {};

class EspeakEnum : public ITTSEnum {
public:
    HRESULT Reset() override {
        Order();
        next_ = 0;
        return S_OK;
    }

    HRESULT Next(uint32_t count, TTSMODEINFO* modes, uint32_t* fetched) override {
        if (!modes && count > 0) return E_INVALIDARG;
        Order();
        uint32_t n = 0;
        while (n < count && next_ < order_.size()) {
            const EspeakVoice& voice = espeakVoices[order_[next_++]];
            TTSMODEINFO& mode = modes[n++];
            mode = TTSMODEINFO{};
            mode.gModeID = voice.modeId;
            std::strncpy(mode.szModeName, voice.modeName.c_str(), sizeof mode.szModeName - 1);
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }

    HRESULT Select(const GUID& modeId, std::shared_ptr<ITTSCentral>* central,
                   std::shared_ptr<IAudioMultiMediaDevice>) override {
        if (!central) return E_INVALIDARG;
        const auto voice = std::find_if(espeakVoices.begin(), espeakVoices.end(),
                                        [&](const EspeakVoice& v) { return v.modeId == modeId; });
        if (voice == espeakVoices.end()) return E_INVALIDARG;
        if (!StartEngine()) return E_FAIL;
        *central = std::make_shared<EspeakCentral>(voice->name);
        return S_OK;
    }

private:
    // The order is fixed at the first look, once the settings (and so the user-interface
    // language) are known, and kept, so that list positions stay valid.
    void Order() {
        if (!order_.empty() || espeakVoices.empty()) return;
        const std::string interfaceLanguage = InterfaceLanguage();
        auto rank = [&](const EspeakVoice& voice) {
            if (SpeaksLanguage(voice, "sk")) return 0;
            if (SpeaksLanguage(voice, "cs")) return 1;
            if (SpeaksLanguage(voice, interfaceLanguage)) return 2;
            return 3;
        };
        for (std::size_t i = 0; i < espeakVoices.size(); ++i) order_.push_back(i);
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            const EspeakVoice &va = espeakVoices[a], &vb = espeakVoices[b];
            const int ra = rank(va), rb = rank(vb);
            if (ra != rb) return ra < rb;
            return ra < 3 && va.priority < vb.priority;
        });
    }

    std::vector<std::size_t> order_;
    std::size_t next_ = 0;
};

}  // namespace

void InstallEspeakEngine() {
    sapi4Factory.createAudioDestination = [](std::shared_ptr<IAudioMultiMediaDevice>* destination) {
        if (!destination || !OpenAlOpen()) return E_FAIL;
        *destination = std::make_shared<EspeakAudioDestination>();
        return S_OK;
    };
    sapi4Factory.createEnumerator = [](std::shared_ptr<ITTSEnum>* enumerator) {
        if (!enumerator || !InitEspeak()) return E_FAIL;
        *enumerator = std::make_shared<EspeakEnum>();
        return S_OK;
    };
}

HRESULT CreateEspeakCentral(const std::string& language, std::shared_ptr<ITTSCentral>* central) {
    if (!central) return E_INVALIDARG;
    if (!InitEspeak()) return E_FAIL;
    const EspeakVoice* chosen = nullptr;
    for (const EspeakVoice& voice : espeakVoices) {
        if (!SpeaksLanguage(voice, language)) continue;
        if (!chosen || voice.language == language) chosen = &voice;
        if (voice.language == language) break;
    }
    if (!chosen) return E_INVALIDARG;
    if (!StartEngine()) return E_FAIL;
    *central = std::make_shared<EspeakCentral>(chosen->name);
    return S_OK;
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
    if (!engineBuffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(engineBuffers.size()), engineBuffers.data());
    engineBuffers.clear();
    engineFreeBuffers.clear();
    espeakLoadedVoice.clear();
}

int EspeakSampleRate() { return espeakRate_hz; }

std::vector<int16_t> EspeakRender(const std::string& modeName, const std::string& text,
                                  uint32_t speed_wpm) {
    std::vector<int16_t> samples;
    const EspeakVoice* voice = InitEspeak() ? VoiceByName(modeName) : nullptr;
    if (!voice || !StartEngine()) return samples;
    std::promise<void> rendered;
    Job job;
    job.text = Cp1250ToUtf8(text);
    job.voiceName = voice->name;
    job.speed_wpm = std::clamp(speed_wpm, kSpeedMin_wpm, kSpeedMax_wpm);
    job.memory = &samples;
    job.rendered = &rendered;
    {
        std::lock_guard lock(engineMutex);
        engineQueue.push_back(std::move(job));
    }
    engineWake.notify_all();
    rendered.get_future().wait();
    return samples;
}

std::chrono::steady_clock::time_point EspeakFirstSampleTime() {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(engineFirstSample_ns.load()));
}

double EspeakDeviceLatency_s() {
    if (!engineRunning || !engineSource) return 0.0;
    if (alIsExtensionPresent("AL_SOFT_source_latency")) {
        auto getSourcedv =
            reinterpret_cast<LPALGETSOURCEDVSOFT>(alGetProcAddress("alGetSourcedvSOFT"));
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
