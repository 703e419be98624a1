/*
 * Fakes the speech engines behind the SAPI 4 and SAPI 5 voice code. A single FakeSpeechState holds
 * the voice list, attribute ranges, scripted failures, call log and registered sinks. The
 * enumerator, centrals, attributes and desktop voices all share it through shared_ptr. FakeSpeech
 * installs factories that capture the state weakly and adds a pump idle handler that holds it
 * strongly. Audio notifications reach the sinks from that idle handler or, in real-time mode, from
 * a Qt timer.
 */
#include "tests/fakes/FakeSpeech.h"

#include <QTimer>
#include <algorithm>
#include <cstring>

#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"

namespace {
class FakeDesktopVoice;
}

struct FakeSpeechState {
    std::vector<std::string> voices{"Adam", "Jakub", "Eliska"};
    FakeAttribute speed{50, 350, 150};
    FakeAttribute pitch{50, 200, 100};
    FakeAttribute volume{0, 0xFFFF, 0xFFFF};
    // Keyed by call name, such as "TextData" or "Select". A call with no entry succeeds.
    std::map<std::string, HRESULT> failures;
    std::vector<std::string> log;
    std::vector<std::string> spoken;

    std::vector<std::pair<uint32_t, std::shared_ptr<ITTSNotifySink>>> sinks;
    uint32_t nextKey = 1;
    bool audible = false;
    // Each FakeDesktopVoice adds itself here in its constructor and removes itself in its
    // destructor.
    std::vector<FakeDesktopVoice*> spVoices;

    // Speaking in real time: each text lasts text_ms on a timer, an AudioReset cuts it.
    int text_ms = 0;
    QTimer textTimer;
    std::string sounding;  // the text being heard
    // Lets a delayed stop tell whether the text it belongs to has since been followed by a new
    // one.
    int generation = 0;    // counts the texts that started audio
    std::vector<std::string> heard;

    HRESULT failure(const std::string& call) const {
        auto it = failures.find(call);
        return it == failures.end() ? S_OK : it->second;
    }
    void record(const std::string& line) { log.push_back(line); }

    void notify(bool start) {
        // The loop iterates over a copy, so a sink that registers or unregisters inside its
        // callback does not disturb the iteration. Null sinks are skipped.
        auto targets = sinks;
        for (auto& [key, sink] : targets) {
            if (!sink) continue;
            if (start)
                sink->AudioStart(0);
            else
                sink->AudioStop(0);
        }
    }
    // A second text while audio is already playing sends no second AudioStart, so consecutive
    // texts share one start and stop pair.
    void startAudio() {
        if (audible) return;
        audible = true;
        ++generation;
        notify(true);
    }
    void startRealTime(const std::string& text) {
        // With text_ms at 0, the stop comes from idle() instead of a timer. Otherwise a new text
        // restarts the timer and replaces the sounding text, so the earlier text is never recorded
        // as heard whole.
        if (text_ms <= 0) return;
        sounding = text;
        textTimer.start(text_ms);
    }
    void endRealTime() {
        if (!audible) return;
        heard.push_back("whole " + sounding);
        audible = false;
        notify(false);
    }
    // The engine reports the stop from its own thread: it arrives as a posted event, unless
    // a new text has started meanwhile.
    void resetRealTime(const std::shared_ptr<FakeSpeechState>& self) {
        if (text_ms <= 0 || !audible) return;
        textTimer.stop();
        heard.push_back("cut " + sounding);
        audible = false;
        // A cut at generation 3 posts a stop tagged 3. If TextData starts audio before the stop
        // runs, the generation becomes 4 and the stale stop is dropped. The weak pointer drops it
        // as well once the state is gone.
        const int cutGeneration = generation;
        std::weak_ptr<FakeSpeechState> weak = self;
        QTimer::singleShot(0, [weak, cutGeneration] {
            auto state = weak.lock();
            if (state && state->generation == cutGeneration) state->notify(false);
        });
    }
    bool idle();
};

namespace {

class FakeAttributes : public ITTSAttributes {
public:
    explicit FakeAttributes(std::shared_ptr<FakeSpeechState> state) : state_(std::move(state)) {}
    HRESULT SpeedGet(uint32_t* v) override { return get("SpeedGet", state_->speed, v); }
    HRESULT SpeedSet(uint32_t v) override { return set("SpeedSet", state_->speed, v); }
    // The value is narrowed to 16 bits and written only on success, so *v is untouched on
    // E_NOTIMPL.
    HRESULT PitchGet(uint16_t* v) override {
        uint32_t wide = 0;
        HRESULT hr = get("PitchGet", state_->pitch, &wide);
        if (hr == S_OK) *v = static_cast<uint16_t>(wide);
        return hr;
    }
    HRESULT PitchSet(uint16_t v) override { return set("PitchSet", state_->pitch, v); }
    HRESULT VolumeGet(uint32_t* v) override { return get("VolumeGet", state_->volume, v); }
    HRESULT VolumeSet(uint32_t v) override { return set("VolumeSet", state_->volume, v); }

private:
    HRESULT get(const std::string& call, const FakeAttribute& a, uint32_t* v) {
        if (a.getNotImpl) {
            state_->record(call + " E_NOTIMPL");
            return E_NOTIMPL;
        }
        *v = a.value;
        state_->record(call + " " + std::to_string(a.value));
        return S_OK;
    }
    HRESULT set(const std::string& call, FakeAttribute& a, uint32_t v) {
        if (a.setNotImpl) {
            state_->record(call + " E_NOTIMPL");
            return E_NOTIMPL;
        }
        state_->record(call + " " + std::to_string(v));
        // The requested value is logged, but the clamped value is stored. With a range of 10 to
        // 20, SetX(30) logs 30 and a later get reads 20.
        a.value = std::clamp(v, a.min, a.max);
        return S_OK;
    }
    std::shared_ptr<FakeSpeechState> state_;
};

class FakeCentral : public ITTSCentral {
public:
    explicit FakeCentral(std::shared_ptr<FakeSpeechState> state) : state_(std::move(state)) {}

    HRESULT TextData(int characterSet, uint32_t flags, const char* data, std::size_t size) override {
        // Plain text, NUL included in the size.
        if (characterSet != CHARSET_TEXT || flags != 0 || !data || size == 0 || data[size - 1] != '\0' ||
            std::strlen(data) != size - 1) {
            state_->record("TextData invalid");
            return E_INVALIDARG;
        }
        const std::string text(data, size - 1);
        state_->record("TextData " + text);
        // A scripted failure is returned after logging, so the text is recorded in the log but
        // neither spoken nor made audible.
        if (HRESULT hr = state_->failure("TextData"); hr != S_OK) return hr;
        state_->spoken.push_back(text);
        state_->startAudio();
        state_->startRealTime(text);
        return S_OK;
    }
    HRESULT Inject(const char* tag) override {
        // Only logs the tag, so tags never change the fake attribute values.
        state_->record(std::string("Inject ") + tag);
        return state_->failure("Inject");
    }
    HRESULT AudioReset() override {
        state_->record("AudioReset");
        if (HRESULT hr = state_->failure("AudioReset"); hr != S_OK) return hr;
        state_->resetRealTime(state_);
        return S_OK;
    }
    HRESULT Register(std::shared_ptr<ITTSNotifySink> sink, uint32_t* key) override {
        state_->record("Register");
        if (HRESULT hr = state_->failure("Register"); hr != S_OK) return hr;
        *key = state_->nextKey++;
        state_->sinks.emplace_back(*key, std::move(sink));
        return S_OK;
    }
    HRESULT UnRegister(uint32_t key) override {
        state_->record("UnRegister " + std::to_string(key));
        if (HRESULT hr = state_->failure("UnRegister"); hr != S_OK) return hr;
        auto& sinks = state_->sinks;
        auto it = std::find_if(sinks.begin(), sinks.end(), [&](const auto& entry) { return entry.first == key; });
        // An unknown key is reported only after the scripted failure check.
        if (it == sinks.end()) return E_INVALIDARG;
        sinks.erase(it);
        return S_OK;
    }
    HRESULT QueryAttributes(std::shared_ptr<ITTSAttributes>* attributes) override {
        state_->record("QueryAttributes");
        if (HRESULT hr = state_->failure("QueryAttributes"); hr != S_OK) return hr;
        *attributes = std::make_shared<FakeAttributes>(state_);
        return S_OK;
    }

private:
    std::shared_ptr<FakeSpeechState> state_;
};

class FakeAudioDestination : public IAudioMultiMediaDevice {};

class FakeEnum : public ITTSEnum {
public:
    explicit FakeEnum(std::shared_ptr<FakeSpeechState> state) : state_(std::move(state)) {}
    HRESULT Reset() override {
        state_->record("Reset");
        position_ = 0;
        return state_->failure("Reset");
    }
    HRESULT Next(uint32_t count, TTSMODEINFO* modes, uint32_t* fetched) override {
        state_->record("Next");
        if (HRESULT hr = state_->failure("Next"); hr != S_OK) return hr;
        uint32_t n = 0;
        // Fills up to count modes from the current position. The answer is S_FALSE when fewer were
        // available, including when none were.
        while (n < count && position_ < state_->voices.size()) {
            TTSMODEINFO& mode = modes[n];
            mode = TTSMODEINFO{};
            // Data1 is the voice's position plus one, which Select reverses. The first voice
            // therefore gets 1, and an all-zero GUID never matches a voice.
            mode.gModeID.Data1 = static_cast<uint32_t>(position_ + 1);
            // The mode was zeroed first and at most size minus one bytes are copied, so a long
            // name is cut short but stays terminated.
            std::strncpy(mode.szModeName, state_->voices[position_].c_str(), sizeof mode.szModeName - 1);
            ++position_;
            ++n;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Select(const GUID& modeId, std::shared_ptr<ITTSCentral>* central,
                   std::shared_ptr<IAudioMultiMediaDevice>) override {
        // A Data1 of 0 wraps to a large index and is rejected as "Select ?". The destination
        // argument is ignored.
        const std::size_t index = modeId.Data1 - 1;
        if (index >= state_->voices.size()) {
            state_->record("Select ?");
            return E_INVALIDARG;
        }
        state_->record("Select " + state_->voices[index]);
        if (HRESULT hr = state_->failure("Select"); hr != S_OK) return hr;
        *central = std::make_shared<FakeCentral>(state_);
        return S_OK;
    }

private:
    std::shared_ptr<FakeSpeechState> state_;
    std::size_t position_ = 0;
};

class FakeDesktopVoice : public DesktopVoice {
public:
    explicit FakeDesktopVoice(std::shared_ptr<FakeSpeechState> state) : state_(std::move(state)) {
        state_->spVoices.push_back(this);
    }
    ~FakeDesktopVoice() override { std::erase(state_->spVoices, this); }

    void SetEventInterests(int interests) override {
        state_->record("SpVoice.EventInterests " + std::to_string(interests));
        if (state_->failures.count("SpVoice.EventInterests")) throw KvError("The SAPI 5 voice cannot be reached");
    }
    void Speak(const std::string& text, int flags) override {
        state_->record("SpVoice.Speak " + std::to_string(flags) + " " + text);
        if (state_->failures.count("SpVoice.Speak")) throw KvError("The SAPI 5 voice failed");
        // A purge discards queued texts that have not started, while a started stream still sends
        // its end. A purge with empty text only purges. A non-purging empty text is still queued
        // but not added to spoken.
        const bool purge = (flags & SVSFPurgeBeforeSpeak) != 0;
        if (purge) queued_ = 0;  // a started stream still reports its end
        if (purge && text.empty()) return;
        if (!text.empty()) state_->spoken.push_back(text);
        ++queued_;
    }

    // One stream event per idle pass.
    bool idle() {
        // The end of a started stream is delivered before the next one starts. Each queued text
        // therefore takes two idle passes: one start, then one end.
        if (started_) {
            started_ = false;
            if (OnEndStream) OnEndStream();
            return true;
        }
        if (queued_ > 0) {
            --queued_;
            started_ = true;
            if (OnStartStream) OnStartStream();
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<FakeSpeechState> state_;
    int queued_ = 0;
    bool started_ = false;
};

}  // namespace

bool FakeSpeechState::idle() {
    // A non-real-time SAPI 4 stop is delivered before any desktop voice event. The voice list is
    // copied because stream callbacks may create or destroy voices.
    if (audible && text_ms <= 0) {
        audible = false;
        notify(false);
        return true;
    }
    auto voicesNow = spVoices;
    for (FakeDesktopVoice* voice : voicesNow)
        if (voice->idle()) return true;
    return false;
}

FakeSpeech::FakeSpeech(FakePump& pump) : state_(std::make_shared<FakeSpeechState>()) {
    // Speech state is reset before the factories are installed. The factories hold only a weak
    // pointer, so once FakeSpeech is gone they answer E_FAIL or throw KvError instead of reviving
    // the state.
    ResetSpeechState();
    std::weak_ptr<FakeSpeechState> weak = state_;
    inProcessVoiceFactory.createAudioDestination = [weak](std::shared_ptr<IAudioMultiMediaDevice>* out) -> HRESULT {
        auto state = weak.lock();
        if (!state) return E_FAIL;
        state->record("createAudioDestination");
        if (HRESULT hr = state->failure("createAudioDestination"); hr != S_OK) return hr;
        *out = std::make_shared<FakeAudioDestination>();
        return S_OK;
    };
    inProcessVoiceFactory.createEnumerator = [weak](std::shared_ptr<ITTSEnum>* out) -> HRESULT {
        auto state = weak.lock();
        if (!state) return E_FAIL;
        state->record("createEnumerator");
        if (HRESULT hr = state->failure("createEnumerator"); hr != S_OK) return hr;
        *out = std::make_shared<FakeEnum>(state);
        return S_OK;
    };
    createDesktopVoice = [weak]() -> std::unique_ptr<DesktopVoice> {
        auto state = weak.lock();
        if (!state) throw KvError("no speech engine");
        return std::make_unique<FakeDesktopVoice>(state);
    };
    // The engines' notifications arrive when a wait finds nothing else to do.
    pump.idleHandlers.push_back([state = state_] { return state->idle(); });
}

FakeSpeech::~FakeSpeech() {
    // Clears both factories so that later code cannot reach this fake.
    inProcessVoiceFactory = InProcessVoiceFactory{};
    createDesktopVoice = nullptr;
}

std::vector<std::string>& FakeSpeech::voices() { return state_->voices; }
FakeAttribute& FakeSpeech::speed() { return state_->speed; }
FakeAttribute& FakeSpeech::pitch() { return state_->pitch; }
FakeAttribute& FakeSpeech::volume() { return state_->volume; }
std::map<std::string, HRESULT>& FakeSpeech::failures() { return state_->failures; }
const std::vector<std::string>& FakeSpeech::log() const { return state_->log; }
std::vector<std::string> FakeSpeech::spoken() const { return state_->spoken; }
bool FakeSpeech::sapi4Audible() const { return state_->audible; }

void FakeSpeech::speakInRealTime(int text_ms) {
    state_->text_ms = text_ms;
    state_->textTimer.setSingleShot(true);
    // The lambda captures a raw pointer. Because the timer is a member of the state, it is
    // destroyed together with the state the pointer refers to.
    QObject::connect(&state_->textTimer, &QTimer::timeout, [state = state_.get()] { state->endRealTime(); });
}

std::vector<std::string> FakeSpeech::heard() const { return state_->heard; }

void FakeSpeech::clearLog() {
    // Only the log and the spoken texts are cleared. The heard list and the registered sinks are
    // kept.
    state_->log.clear();
    state_->spoken.clear();
}

std::vector<std::string> FakeSpeech::calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : state_->log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

void FakeSpeech::connectSapi4() {
    // The flags are set before PrepareSpeech. The notify sink is made once and reused by later
    // connections.
    voiceAllowed = true;
    useSapi5 = false;
    PrepareSpeech();
    if (!notifySink) notifySink = std::make_shared<TTTSNotifySink>();
    EnumerateVoices();
    SelectVoice();
}

void FakeSpeech::useSapi5Voice() {
    voice5 = createDesktopVoice();
    // The stream callbacks are attached before SetEventInterests. That call throws KvError when a
    // failure is scripted, and the SAPI 5 flags are then left unset.
    voice5->OnStartStream = voice5StartStream;
    voice5->OnEndStream = voice5EndStream;
    voice5->SetEventInterests(SVEAllEvents);
    useSapi5 = true;
    voiceSelected = true;
}
