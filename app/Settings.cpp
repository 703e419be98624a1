#include "app/Settings.h"

// The packaged SimpleIni header holds its template bodies behind SI_IMPLEMENTATION.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/KvError.h"
#include "app/SharedFlags.h"
#include "platform/FileLocations.h"

std::string settingsFileName;

namespace {
// A string value is read into a 2048-byte buffer: at most 2047 characters.
constexpr std::size_t kMaxStringLength = 2047;

// Temporary files of one process are told apart by this counter.
unsigned temporaryFileCounter = 0;

// The whole file, or nothing when it cannot be read (a missing file among others).
std::optional<std::string> ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;  // a folder, for one
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return data;
}

// How the file is parsed and written: sections and keys compared without regard to ASCII
// letter case, so "[Voice]" and "[voice]" are one section and "SAPI5" is the key "sapi5";
// "key=value" lines. A key that a hand-edited file holds more than once is read at its
// first occurrence; writing it leaves it there once, with the new value.
bool LoadIni(CSimpleIniA& ini, const std::string& data) {
    ini.SetSpaces(false);
    ini.SetMultiKey(true);
    return ini.LoadData(data.data(), data.size()) >= 0;
}

// The key's name as the file spells it, so that a write keeps that spelling.
std::string StoredKeyName(const CSimpleIniA& ini, const std::string& section, const std::string& key) {
    CSimpleIniA::TNamesDepend keys;
    if (ini.GetAllKeys(section.c_str(), keys)) {
        const SI_NoCase<char> less;
        for (const auto& entry : keys)
            if (!less(entry.pItem, key.c_str()) && !less(key.c_str(), entry.pItem)) return entry.pItem;
    }
    return key;
}

[[noreturn]] void RaiseWriteError(const std::string& path) { throw KvError("Unable to write to " + path); }

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Replaces `path` by `data`: a temporary file in the same folder is written, flushed to
// disk and renamed over the old file, so the old file stays whole until the new one is.
void ReplaceFile(const std::string& path, const std::string& data) {
    PrepareFolderFor(path);
    // The new file keeps the old one's permissions; a new file gets the usual ones.
    mode_t mode = 0666;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++temporaryFileCounter);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) RaiseWriteError(path);

    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        RaiseWriteError(path);
    }

    // Make the rename itself durable; the file is already complete, so a failure here
    // leaves nothing half-written and is not reported.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// One key written through to the file: the file is read (when it exists), the key set
// (creating the section or the key when missing) and the whole file replaced.
void WriteIniValue(const std::string& section, const std::string& key, const std::string& value) {
    const std::string& path = settingsFileName;
    if (path.empty()) RaiseWriteError(path);
    CSimpleIniA ini;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // A file that exists but cannot be read is never overwritten: its keys would be lost.
        std::optional<std::string> data = ReadWholeFile(path);
        if (!data || !LoadIni(ini, *data)) RaiseWriteError(path);
    } else {
        LoadIni(ini, "");
    }
    // Replacing keeps the place of the key's first occurrence and drops any further ones.
    const std::string name = StoredKeyName(ini, section, key);
    if (ini.SetValue(section.c_str(), name.c_str(), value.c_str(), nullptr, true) < 0) RaiseWriteError(path);
    std::string out;
    if (ini.Save(out) < 0) RaiseWriteError(path);
    ReplaceFile(path, out);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool SettingsFileExists() {
    std::error_code ec;
    return !settingsFileName.empty() && std::filesystem::is_regular_file(settingsFileName, ec);
}

// The whole value must be a number: "12abc" is not one and gives the default, as do an
// empty value, a lone sign and a number outside the 32-bit range. (Windows' own
// integer-reading profile function would take the leading 12; the settings are read as
// strings and converted whole, which refuses it.) Decimal values may carry a sign.
// Hexadecimal values ("0x" or "0X" and at least one digit) take up to 32 bits, so
// "0xFFFFFFFF" reads as -1; a sign after "0x" is not a number.
int ParseIniInteger(const std::string& value, int defaultValue) {
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        uint32_t result = 0;
        for (std::size_t i = 2; i < value.size(); ++i) {
            int digit = HexDigit(value[i]);
            if (digit < 0 || result > 0x0FFFFFFFu) return defaultValue;
            result = result << 4 | static_cast<uint32_t>(digit);
        }
        return static_cast<int32_t>(result);
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    if (i == value.size()) return defaultValue;
    int64_t magnitude = 0;
    for (; i < value.size(); ++i) {
        if (!IsDigit(value[i])) return defaultValue;
        magnitude = magnitude * 10 + (value[i] - '0');
        if (magnitude > int64_t{INT32_MAX} + 1) return defaultValue;
    }
    int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX) return defaultValue;
    return static_cast<int>(result);
}

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    std::optional<std::string> data = ReadWholeFile(settingsFileName);
    if (!data) return defaultValue;
    CSimpleIniA ini;
    if (!LoadIni(ini, *data)) return defaultValue;
    const char* value = ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!value) return defaultValue;
    std::string result(value);
    if (result.size() > kMaxStringLength) result.resize(kMaxStringLength);
    return result;
}

int ReadIniInteger(const std::string& section, const std::string& key, int defaultValue) {
    return ParseIniInteger(ReadIniString(section, key, ""), defaultValue);
}

bool ReadIniBool(const std::string& section, const std::string& key, bool defaultValue) {
    return ReadIniInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value) {
    WriteIniValue(section, key, value);
}

void WriteIniInteger(const std::string& section, const std::string& key, int value) {
    WriteIniValue(section, key, std::to_string(value));
}

void WriteIniBool(const std::string& section, const std::string& key, bool value) {
    WriteIniValue(section, key, value ? "1" : "0");
}

void LoadLanguage() { languageBase = ReadIniInteger("environment", "language", 1000); }

void SaveLanguage() { WriteIniInteger("environment", "language", languageBase); }

SettingsChecks LoadSettings(bool sapi4Available) {
    SettingsChecks checks;
    if (SettingsFileExists()) {
        voiceAllowed = ReadIniBool("voice", "voiceallowed", true);
        soundsEnabled = ReadIniBool("sounds", "kvatrasounds", true);
        soundVolume = ReadIniInteger("sounds", "sndvolume", 0);
        brailleKeys = ReadIniBool("keyboard", "braillekeys", false);
        checks.usesapi5 = ReadIniBool("Voice", "sapi5", false);
        checks.braillekeyboard = brailleKeys;
    } else {
        // First start in this folder: speech is allowed when a SAPI 4 engine is there, and
        // that alone is stored, which creates the file; every other option keeps its value.
        voiceAllowed = sapi4Available;
        WriteIniBool("voice", "voiceallowed", voiceAllowed);
    }
    return checks;
}

void SaveSettings() {
    WriteIniBool("voice", "voiceallowed", voiceAllowed);
    WriteIniBool("sounds", "kvatrasounds", soundsEnabled);
    WriteIniInteger("sounds", "sndvolume", soundVolume);
    WriteIniBool("keyboard", "braillekeys", brailleKeys);
}
