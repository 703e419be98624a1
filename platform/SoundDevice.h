#pragma once
// The sound device and the named waves of the sound bank, over OpenAL Soft: `SoundDevice`
// opens the shared audio device, `SoundBank` attaches a collection of waves to it,
// `TWaveCollection` reads the bank ("sounds.dat": a ustar archive of .wav files, see
// data/README.md) and finds waves by name, and `TWaveCollectionItem` is one wave with its
// own OpenAL source: looped flag, playback rate in hertz, volume in hundredths of a
// decibel, play (with or without waiting for the end) and stop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Host.h"

class TWaveCollection;

// The audio device. It is shared with the speech output and stays open after this object
// is gone; OpenAlClose ends it.
class SoundDevice {
public:
    // Opens the shared device; raises KvError when there is no usable audio output.
    void Initialize();
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

// One named wave. Its rate, volume and looped flag stay as last set, from one play to the
// next; they apply to the sounding wave at once.
class TWaveCollectionItem : public WaveItem {
public:
    TWaveCollectionItem(const TWaveCollection& owner, std::string name, int sampleRate_hz, int channels,
                        std::vector<int16_t> samples);
    ~TWaveCollectionItem() override;
    TWaveCollectionItem(const TWaveCollectionItem&) = delete;
    TWaveCollectionItem& operator=(const TWaveCollectionItem&) = delete;

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_hz_; }  // the rate the wave was stored at
    int Channels() const { return channels_; }
    int64_t FrameCount() const;
    bool Looped() const { return looped_; }
    int Frequency() const { return rate_hz_; }
    int Volume() const { return volume_centibels_; }
    // True while the wave sounds.
    bool Playing() const;
    // The OpenAL source, 0 while no device is attached.
    unsigned Source() const { return source_; }

    void setLooped(bool looped) override { looped_ = looped; }
    // Refused without an error outside 100..200000 Hz; the wave keeps its rate.
    void setFrequency(int rate_hz) override;
    // Refused without an error outside -10000..0; the wave keeps its volume.
    void setVolume(int volume_centibels) override;
    // With wait, returns at the wave's end with the event loop running meanwhile; a key
    // press held back for the key handler that plays it ends it at once.
    void play(bool wait) override;
    void stop() override;

    static constexpr int kMinRate_hz = 100;
    static constexpr int kMaxRate_hz = 200000;
    static constexpr int kMinVolume_centibels = -10000;

private:
    // Creates the buffer and source once the owning list's device is up; false without one.
    bool EnsureSource();
    void ApplyRate();
    void ApplyVolume();
    void WaitForEnd();

    const TWaveCollection& owner_;
    std::string name_;
    int sampleRate_hz_;
    int channels_;
    std::vector<int16_t> samples_;
    bool looped_ = false;
    int rate_hz_;
    int volume_centibels_ = 0;
    unsigned buffer_ = 0;
    unsigned source_ = 0;
    // Gone with the wave: a wait that ran the event loop finds out whether it still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The waves of one sound bank, found by name (letter case does not matter).
class TWaveCollection : public WaveBank {
public:
    TWaveCollection() = default;
    TWaveCollection(const TWaveCollection&) = delete;  // its waves point back at it
    TWaveCollection& operator=(const TWaveCollection&) = delete;

    // Reads the bank, replacing the waves held; raises KvError when the file cannot be read
    // or is not a sound bank.
    void LoadFromFile(const std::string& fileName);
    // Raises KvError("Wave '<name>' not found") for a name the bank lacks.
    TWaveCollectionItem& Find(const std::string& name);
    int Count() const { return static_cast<int>(items_.size()); }
    TWaveCollectionItem& Item(int index) { return *items_.at(index); }

    WaveItem& find(const std::string& name) override { return Find(name); }

    // The device the waves play on (set by the owning SoundBank); null: they are silent.
    const SoundDevice* Device() const { return device_; }
    void SetDevice(const SoundDevice* device) { device_ = device; }

private:
    std::vector<std::unique_ptr<TWaveCollectionItem>> items_;
    const SoundDevice* device_ = nullptr;
};

// The list of named waves that the main window owns, attached to the sound device.
class SoundBank {
public:
    TWaveCollection Items;
    void SetDevice(SoundDevice* sound) { Items.SetDevice(sound); }
    const SoundDevice* Device() const { return Items.Device(); }
};
