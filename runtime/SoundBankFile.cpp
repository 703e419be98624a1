#include "runtime/SoundBankFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sndfile.h>

#include "runtime/KvError.h"

namespace {

constexpr std::size_t kTarBlock = 512;

struct ArchiveEntry {
    std::string path;
    std::string data;
};

[[noreturn]] void BadBank(const std::string& fileName) {
    throw KvError("'" + fileName + "' is not a valid sound bank");
}

// A NUL-terminated (or full-width) text field of a header.
std::string HeaderText(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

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
    bool ended = false;
    while (pos + kTarBlock <= bytes.size()) {
        const char* header = bytes.data() + pos;
        if (std::all_of(header, header + kTarBlock, [](char c) { return c == '\0'; })) {
            ended = true;
            break;
        }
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
    // A bank cut short (a copy that stopped half-way, a full disk) lacks the archive's
    // closing block even where it ends between two files: its last waves would be missing.
    if (pos == 0 || !ended) BadBank(fileName);
    return entries;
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

bool DecodeWave(const std::string& bytes, BankWave& wave) {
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

}  // namespace

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::vector<BankWave> ReadSoundBank(const std::string& bytes, const std::string& fileName) {
    std::vector<BankWave> waves;
    for (const ArchiveEntry& entry : ReadArchive(bytes, fileName)) {
        BankWave wave;
        wave.name = WaveNameOf(entry.path);
        if (wave.name.empty()) continue;
        if (!DecodeWave(entry.data, wave))
            throw KvError("Wave '" + wave.name + "' in '" + fileName + "' cannot be read");
        waves.push_back(std::move(wave));
    }
    return waves;
}
