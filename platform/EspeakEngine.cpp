/*
 * Builds the SAPI 4 enumerator, voice and audio-destination objects on top of the espeak voice
 * catalogue and the synthesis stream. The enumerator ranks the voices by language. Its Select, or
 * CreateEspeakCentral, starts the stream and makes an EspeakCentral for one voice name. Each
 * EspeakCentral keeps its levels and sinks in a VoiceState shared with the queued jobs. TextData
 * snapshots those levels into a Job, queues it, and reports AudioStop or AudioStart to the sinks
 * as the returned SessionChange says. EspeakRender instead renders into a vector and waits for the
 * result.
 */
#include "platform/EspeakEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/EspeakStream.h"
#include "platform/EspeakVoices.h"
#include "platform/OpenAlDevice.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"

// The SAPI 4 objects over the voice catalogue (EspeakVoices) and the audio stream
// (EspeakStream): the enumerator, the voices with their levels and sinks, and the audio
// destination. They run on the user-interface thread and own no state of the stream.

namespace {

// Any languageBase other than 1000 or 2000 falls back to Slovak.
std::string InterfaceLanguage() {
    switch (languageBase) {
        case 1000: return "cs";
        case 2000: return "en";
        default: return "sk";
    }
}

// ---- the SAPI 4 objects ----

class EspeakCentral : public ITTSCentral, public ITTSAttributes, public std::enable_shared_from_this<EspeakCentral> {
public:
    explicit EspeakCentral(const std::string& voiceName) : state_(std::make_shared<VoiceState>()) {
        state_->voiceName = voiceName;
    }
    ~EspeakCentral() override { Silence(); }

    // The text ends at the first NUL or after size bytes, whichever comes first, and is converted
    // from Windows-1250. The levels are copied into the job now, so a later SpeedSet does not
    // change text already queued.
    HRESULT TextData(int characterSet, uint32_t flags, const char* data, std::size_t size) override {
        if (characterSet != CHARSET_TEXT || !data) return E_INVALIDARG;
        if (!EspeakStreamRunning()) return E_FAIL;
        Job job;
        job.owner = state_;
        job.text = Cp1250ToUtf8(std::string(data, strnlen(data, size)));
        job.ssml = (flags & kEspeakTextSsml) != 0;
        job.voiceName = state_->voiceName;
        job.speed_wpm = state_->speed_wpm;
        job.pitch = state_->pitch;
        job.volume = state_->volume;
        const SessionChange change = QueueEspeakText(std::move(job));
        // The ended session's AudioStop goes out before the new session's AudioStart, so sinks
        // always see them paired in order.
        if (change.stopFirst) {
            state_->started = false;
            NotifySinks(*state_, false);
        }
        if (change.startNew) {
            state_->started = true;
            NotifySinks(*state_, true);
        }
        return S_OK;
    }

    HRESULT Inject(const char* tag) override {
        if (!tag) return E_INVALIDARG;
        // "\Name=value\" tags, one after another; unknown ones are ignored.
        const char* p = tag;
        // Each pass takes one "\Name=value\" tag and resumes after its closing backslash; a tag
        // lacking '=' or a closing backslash ends the scan. For "\Spd=200\" the name is "Spd" and
        // the value is 200.
        while ((p = std::strchr(p, '\\')) != nullptr) {
            const char* equals = std::strchr(p + 1, '=');
            const char* end = equals ? std::strchr(equals + 1, '\\') : nullptr;
            if (!end) break;
            const std::string name(p + 1, equals);
            // A value that is not a number parses as 0, which the setters then clamp.
            const uint32_t value = static_cast<uint32_t>(std::strtoul(equals + 1, nullptr, 10));
            if (strcasecmp(name.c_str(), "Spd") == 0) {
                SpeedSet(value);
            } else if (strcasecmp(name.c_str(), "Pit") == 0) {
                // The value is capped to 16 bits first so that the narrowing cast cannot wrap;
                // PitchSet then clamps to the pitch range.
                PitchSet(static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF)));
            } else if (strcasecmp(name.c_str(), "Vol") == 0) {
                // A value of 0x8000 becomes 0x80008000, which sets both channels. Larger values
                // are taken as a full 32-bit volume.
                VolumeSet(value <= 0xFFFF ? (value | (value << 16)) : value);
            }
            p = end + 1;
        }
        return S_OK;
    }

    HRESULT AudioReset() override {
        // Drops this voice's queued texts, cancels its current one and posts AudioStop if its
        // audio had started.
        CancelEspeakVoice(state_, true);
        return S_OK;
    }

    HRESULT Register(std::shared_ptr<ITTSNotifySink> sink, uint32_t* key) override {
        if (!sink || !key) return E_INVALIDARG;
        *key = state_->nextKey++;
        state_->sinks[*key] = std::move(sink);
        return S_OK;
    }

    HRESULT UnRegister(uint32_t key) override { return state_->sinks.erase(key) ? S_OK : E_INVALIDARG; }

    HRESULT QueryAttributes(std::shared_ptr<ITTSAttributes>* attributes) override {
        if (!attributes) return E_INVALIDARG;
        *attributes = std::shared_ptr<ITTSAttributes>(shared_from_this(), static_cast<ITTSAttributes*>(this));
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
        // Volume is stored unclamped; synthesis uses only the low (left) word.
        state_->volume = volume;
        return S_OK;
    }

private:
    // A released voice falls silent; its sinks hear nothing more.
    void Silence() {
        // Passes false, so a released voice posts no AudioStop.
        CancelEspeakVoice(state_, false);
        state_->sinks.clear();
    }

    std::shared_ptr<VoiceState> state_;
};

// Carries no behaviour. Its creation only succeeds once OpenAlOpen has succeeded.
class EspeakAudioDestination : public IAudioMultiMediaDevice {};

class EspeakEnum : public ITTSEnum {
public:
    HRESULT Reset() override {
        Order();
        next_ = 0;
        return S_OK;
    }

    // Fills up to count modes from the current position. It returns S_FALSE when fewer remained.
    // Each name is zeroed first and copied with one byte to spare, so it stays NUL-terminated.
    HRESULT Next(uint32_t count, TTSMODEINFO* modes, uint32_t* fetched) override {
        if (!modes && count > 0) return E_INVALIDARG;
        Order();
        uint32_t n = 0;
        while (n < count && next_ < order_.size()) {
            const EspeakVoice& voice = EspeakVoiceList()[order_[next_++]];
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
        const auto voice = std::find_if(EspeakVoiceList().begin(), EspeakVoiceList().end(),
                                        [&](const EspeakVoice& v) { return v.modeId == modeId; });
        if (voice == EspeakVoiceList().end()) return E_INVALIDARG;
        if (!StartEspeakStream()) return E_FAIL;
        *central = std::make_shared<EspeakCentral>(voice->name);
        return S_OK;
    }

private:
    // The order is fixed at the first look, once the settings (and so the user-interface
    // language) are known, and kept, so that list positions stay valid.
    void Order() {
        // With no voices yet, order_ stays empty and the ordering is tried again on the next call.
        if (!order_.empty() || EspeakVoiceList().empty()) return;
        const std::string interfaceLanguage = InterfaceLanguage();
        auto rank = [&](const EspeakVoice& voice) {
            if (SpeaksLanguage(voice, "sk")) return 0;
            if (SpeaksLanguage(voice, "cs")) return 1;
            if (SpeaksLanguage(voice, interfaceLanguage)) return 2;
            return 3;
        };
        for (std::size_t i = 0; i < EspeakVoiceList().size(); ++i) order_.push_back(i);
        // With voices en(priority 1), sk(2), cs(0), de and interface language "en", the ranks are
        // 2, 0, 1, 3, giving the order sk, cs, en, de. Ties of rank 3 keep catalogue order; lower
        // ranks go by ascending priority.
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            const EspeakVoice &va = EspeakVoiceList()[a], &vb = EspeakVoiceList()[b];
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
    inProcessVoiceFactory.createAudioDestination = [](std::shared_ptr<IAudioMultiMediaDevice>* destination) {
        if (!destination || !OpenAlOpen()) return E_FAIL;
        *destination = std::make_shared<EspeakAudioDestination>();
        return S_OK;
    };
    inProcessVoiceFactory.createEnumerator = [](std::shared_ptr<ITTSEnum>* enumerator) {
        if (!enumerator || !InitEspeakVoices()) return E_FAIL;
        *enumerator = std::make_shared<EspeakEnum>();
        return S_OK;
    };
}

HRESULT CreateEspeakCentral(const std::string& language, std::shared_ptr<ITTSCentral>* central) {
    if (!central) return E_INVALIDARG;
    if (!InitEspeakVoices()) return E_FAIL;
    const EspeakVoice* chosen = nullptr;
    // The first voice that speaks the language is kept unless a voice whose primary language
    // matches exactly comes along; such a match wins and ends the search.
    for (const EspeakVoice& voice : EspeakVoiceList()) {
        if (!SpeaksLanguage(voice, language)) continue;
        if (!chosen || voice.language == language) chosen = &voice;
        if (voice.language == language) break;
    }
    if (!chosen) return E_INVALIDARG;
    if (!StartEspeakStream()) return E_FAIL;
    *central = std::make_shared<EspeakCentral>(chosen->name);
    return S_OK;
}

// Blocks until the synthesis thread has rendered this job. The job has no owner, so no sink hears
// it. Pitch and volume keep the Job defaults.
std::vector<int16_t> EspeakRender(const std::string& modeName, const std::string& text, uint32_t speed_wpm) {
    std::vector<int16_t> samples;
    const EspeakVoice* voice = InitEspeakVoices() ? VoiceByName(modeName) : nullptr;
    if (!voice || !StartEspeakStream()) return samples;
    Job job;
    job.text = Cp1250ToUtf8(text);
    job.voiceName = voice->name;
    job.speed_wpm = std::clamp(speed_wpm, kSpeedMin_wpm, kSpeedMax_wpm);
    job.memory = &samples;
    RenderEspeakJob(std::move(job));
    return samples;
}
