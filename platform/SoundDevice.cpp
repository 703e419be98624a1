#include "platform/SoundDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/OpenAlDevice.h"
#include "platform/QtKeyOrder.h"
#include "runtime/Host.h"
#include "runtime/KvError.h"
#include "runtime/SoundBankFile.h"

namespace {

// ---- playback ----

// The band-limited sinc resampler, where OpenAL offers one: a 32-sample tone cycle played
// up to 4.5 times faster than the output rate would otherwise fold its upper harmonics
// back into the audible range as noise. -1: keep OpenAL's default.
ALint SincResampler() {
    if (!alIsExtensionPresent("AL_SOFT_source_resampler")) return -1;
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < count; ++i) {
        const ALchar* name = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i);
        if (name && std::strstr(name, "Sinc")) return i;
    }
    return -1;
}

}  // namespace

// ---- SoundDevice ----

void SoundDevice::Initialize() {
    initialized_ = OpenAlOpen();
    if (!initialized_) throw KvError("Cannot open the sound device");
}

// ---- TWaveCollectionItem ----

TWaveCollectionItem::TWaveCollectionItem(const TWaveCollection& owner, std::string name, int sampleRate_hz,
                                         int channels, std::vector<int16_t> samples)
    : owner_(owner),
      name_(std::move(name)),
      sampleRate_hz_(sampleRate_hz),
      channels_(channels),
      samples_(std::move(samples)),
      rate_hz_(sampleRate_hz) {}

TWaveCollectionItem::~TWaveCollectionItem() {
    if (!OpenAlIsOpen()) return;
    if (source_) {
        alSourceStop(source_);
        OpenAlUnregisterSource(source_);
        alDeleteSources(1, &source_);
    }
    if (buffer_) alDeleteBuffers(1, &buffer_);
}

int64_t TWaveCollectionItem::FrameCount() const { return static_cast<int64_t>(samples_.size()) / channels_; }

bool TWaveCollectionItem::EnsureSource() {
    if (source_) return OpenAlIsOpen();
    const SoundDevice* device = owner_.Device();
    if (!device || !device->Initialized() || !OpenAlIsOpen()) return false;
    alGetError();
    alGenBuffers(1, &buffer_);
    if (alGetError() != AL_NO_ERROR) {
        buffer_ = 0;
        return false;
    }
    alBufferData(buffer_, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples_.data(),
                 static_cast<ALsizei>(samples_.size() * sizeof(int16_t)), sampleRate_hz_);
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        if (source_) alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
        source_ = buffer_ = 0;
        return false;
    }
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
    OpenAlRegisterSource(source_);
    // Heard as it is, not placed in space.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (const ALint resampler = SincResampler(); resampler >= 0)
        alSourcei(source_, AL_SOURCE_RESAMPLER_SOFT, resampler);
    ApplyRate();
    ApplyVolume();
    return true;
}

void TWaveCollectionItem::ApplyRate() {
    if (source_) alSourcef(source_, AL_PITCH, static_cast<ALfloat>(double(rate_hz_) / sampleRate_hz_));
}

void TWaveCollectionItem::ApplyVolume() {
    if (source_) alSourcef(source_, AL_GAIN, static_cast<ALfloat>(std::pow(10.0, volume_centibels_ / 2000.0)));
}

void TWaveCollectionItem::setFrequency(int rate_hz) {
    if (rate_hz < kMinRate_hz || rate_hz > kMaxRate_hz) return;
    rate_hz_ = rate_hz;
    ApplyRate();
}

void TWaveCollectionItem::setVolume(int volume_centibels) {
    if (volume_centibels < kMinVolume_centibels || volume_centibels > 0) return;
    volume_centibels_ = volume_centibels;
    ApplyVolume();
}

bool TWaveCollectionItem::Playing() const {
    if (!source_ || !OpenAlIsOpen()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void TWaveCollectionItem::play(bool wait) {
    if (!EnsureSource()) return;
    alSourcei(source_, AL_LOOPING, looped_ ? AL_TRUE : AL_FALSE);
    alSourceRewind(source_);
    alSourcePlay(source_);
    OpenAlWake();
    if (!wait || looped_) return;

    WaitForEnd();
}

// The event loop runs while the wave plays, as during a SOUND, so that the windows and the
// screen reader are answered; without one (a program run headless) the wait sleeps. It looks
// again shortly before the wave's end and then every 2 ms; a device that stalls cannot hold
// it longer than a second past the wave's length.
void TWaveCollectionItem::WaitForEnd() {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const auto length =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(FrameCount()) / rate_hz_));
    const auto firstLook = Clock::now() + length - milliseconds(4);
    const auto giveUp = firstLook + std::chrono::seconds(1);
    const std::weak_ptr<bool> alive = alive_;
    for (;;) {
        // The next key is already there: the click or beep of the key before it ends now.
        if (KeyPressHeld()) {
            stop();
            return;
        }
        const auto now = Clock::now();
        if (now >= giveUp || (now >= firstLook && !Playing())) return;
        const int step_ms =
            now < firstLook ? static_cast<int>(std::chrono::ceil<milliseconds>(firstLook - now).count()) : 2;
        if (runtimeHost.pump)
            runtimeHost.pump->waitForEvent(step_ms);
        else
            std::this_thread::sleep_for(milliseconds(step_ms));
        if (alive.expired()) return;  // the sound bank went while the event loop ran
    }
}

void TWaveCollectionItem::stop() {
    if (source_ && OpenAlIsOpen()) alSourceStop(source_);
}

// ---- TWaveCollection ----

void TWaveCollection::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw KvError("Cannot open file '" + fileName + "'");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw KvError("Cannot read file '" + fileName + "'");

    std::vector<std::unique_ptr<TWaveCollectionItem>> loaded;
    for (BankWave& wave : ReadSoundBank(bytes, fileName))
        loaded.push_back(std::make_unique<TWaveCollectionItem>(*this, std::move(wave.name), wave.sampleRate_hz,
                                                               wave.channels, std::move(wave.samples)));
    items_ = std::move(loaded);
}

TWaveCollectionItem& TWaveCollection::Find(const std::string& name) {
    for (auto& item : items_)
        if (EqualNoCase(item->Name(), name)) return *item;
    throw KvError("Wave '" + name + "' not found");
}
