#include "platform/DXSound.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/KvError.h"
#include "platform/OpenAlDevice.h"

namespace {

// ---- reading the bank: a ustar archive of .wav files ----

constexpr std::size_t kTarBlock = 512;

struct ArchiveEntry {
    std::string path;
    std::string data;
};

[[noreturn]] void BadBank(const std::string& fileName) {
    throw KvError("'" + fileName + "' is not a valid sound bank");
}

// A NUL-terminated (or full-width) text field of a header.
std::string HeaderText(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

// An octal number field; false when it holds anything else.
bool HeaderOctal(const char* field, std::size_t width, uint64_t& value) {
    value = 0;
    std::size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    bool digits = false;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
        digits = true;
    }
    for (; i < width; ++i)
        if (field[i] != ' ' && field[i] != '\0') return false;
    return digits;
}

bool ChecksumMatches(const char* header) {
    uint64_t stored = 0;
    if (!HeaderOctal(header + 148, 8, stored)) return false;
    uint64_t sum = 0;
    for (std::size_t i = 0; i < kTarBlock; ++i)
        sum += (i >= 148 && i < 156) ? uint64_t{' '} : static_cast<unsigned char>(header[i]);
    return sum == stored;
}

// The "path" record of a pax extended header ("<length> path=<name>\n" among others).
std::string PaxPath(const std::string& records) {
    std::size_t pos = 0;
    while (pos < records.size()) {
        const std::size_t space = records.find(' ', pos);
        if (space == std::string::npos) break;
        const std::size_t length = std::strtoul(records.c_str() + pos, nullptr, 10);
        if (length == 0 || pos + length > records.size()) break;
        const std::string record = records.substr(space + 1, pos + length - space - 2);  // without "\n"
        if (record.rfind("path=", 0) == 0) return record.substr(5);
        pos += length;
    }
    return {};
}

// The regular files of the archive, in order. Understands POSIX ustar, pax (long names in
// extended headers) and the GNU variant (long names in 'L' entries).
std::vector<ArchiveEntry> ReadArchive(const std::string& bytes, const std::string& fileName) {
    std::vector<ArchiveEntry> entries;
    std::string longName;  // from a pax or GNU entry, for the next file
    std::size_t pos = 0;
    while (pos + kTarBlock <= bytes.size()) {
        const char* header = bytes.data() + pos;
        if (std::all_of(header, header + kTarBlock, [](char c) { return c == '\0'; })) break;
        if (!ChecksumMatches(header)) BadBank(fileName);
        uint64_t size = 0;
        if (!HeaderOctal(header + 124, 12, size)) BadBank(fileName);
        pos += kTarBlock;
        if (size > bytes.size() - pos) BadBank(fileName);
        std::string data = bytes.substr(pos, size);
        pos += (size + kTarBlock - 1) / kTarBlock * kTarBlock;

        const char type = header[156];
        if (type == 'L') {
            longName = HeaderText(data.data(), data.size());
            continue;
        }
        if (type == 'x') {
            longName = PaxPath(data);
            continue;
        }
        std::string path = HeaderText(header, 100);
        if (std::memcmp(header + 257, "ustar", 6) == 0) {  // POSIX: a name prefix; GNU keeps times there
            std::string prefix = HeaderText(header + 345, 155);
            if (!prefix.empty()) path = prefix + "/" + path;
        }
        if (!longName.empty()) path = std::move(longName);
        longName.clear();
        if (type == '0' || type == '\0') entries.push_back({std::move(path), std::move(data)});
    }
    if (pos == 0) BadBank(fileName);
    return entries;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// "waves/snd10.WAV" -> "snd10"; empty for a file that is not a .wav.
std::string WaveNameOf(const std::string& path) {
    std::string base = path.substr(path.find_last_of('/') + 1);
    if (base.size() <= 4 || !EqualNoCase(base.substr(base.size() - 4), ".wav")) return {};
    return base.substr(0, base.size() - 4);
}

// ---- decoding one .wav held in memory, through libsndfile ----

struct MemoryFile {
    const std::string* bytes;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size()); }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(file->bytes->size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target += file->pos;
    if (whence == SEEK_END) target += size;
    file->pos = std::clamp<sf_count_t>(target, 0, size);
    return file->pos;
}

sf_count_t MemRead(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(file->bytes->size());
    const sf_count_t n = std::clamp<sf_count_t>(size - file->pos, 0, count);
    std::memcpy(out, file->bytes->data() + file->pos, static_cast<std::size_t>(n));
    file->pos += n;
    return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

struct DecodedWave {
    int sampleRate_hz = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

bool DecodeWave(const std::string& bytes, DecodedWave& wave) {
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    MemoryFile file{&bytes};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) return false;
    bool ok = info.channels >= 1 && info.channels <= 2 && info.frames > 0 && info.samplerate > 0;
    if (ok) {
        wave.sampleRate_hz = info.samplerate;
        wave.channels = info.channels;
        wave.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
        const sf_count_t got = sf_readf_short(sf, wave.samples.data(), info.frames);
        wave.samples.resize(static_cast<std::size_t>(got * info.channels));
        ok = got > 0;
    }
    sf_close(sf);
    return ok;
}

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

// ---- TDXSound ----

void TDXSound::Initialize() {
    initialized_ = OpenAlOpen();
    if (!initialized_) throw KvError("Cannot open the sound device");
}

// ---- TWaveCollectionItem ----

TWaveCollectionItem::TWaveCollectionItem(const TWaveCollection& owner, std::string name,
                                         int sampleRate_hz, int channels, std::vector<int16_t> samples)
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
    const TDXSound* device = owner_.Device();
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

    // Blocks without pumping events until the mixer has played the wave to its end. The
    // wait sleeps through most of the wave, then looks every 2 ms; a device that stalls
    // cannot hold it longer than a second past the wave's length.
    using Clock = std::chrono::steady_clock;
    const auto length = std::chrono::duration<double>(double(FrameCount()) / rate_hz_);
    const auto start = Clock::now();
    const auto firstLook = start + std::chrono::duration_cast<Clock::duration>(length) - std::chrono::milliseconds(4);
    const auto giveUp = start + std::chrono::duration_cast<Clock::duration>(length) + std::chrono::seconds(1);
    std::this_thread::sleep_until(firstLook);
    while (Playing() && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
    for (const ArchiveEntry& entry : ReadArchive(bytes, fileName)) {
        std::string name = WaveNameOf(entry.path);
        if (name.empty()) continue;
        DecodedWave wave;
        if (!DecodeWave(entry.data, wave)) throw KvError("Wave '" + name + "' in '" + fileName + "' cannot be read");
        loaded.push_back(std::make_unique<TWaveCollectionItem>(*this, std::move(name), wave.sampleRate_hz,
                                                               wave.channels, std::move(wave.samples)));
    }
    items_ = std::move(loaded);
}

TWaveCollectionItem& TWaveCollection::Find(const std::string& name) {
    for (auto& item : items_)
        if (EqualNoCase(item->Name(), name)) return *item;
    throw KvError("Wave '" + name + "' not found");
}
