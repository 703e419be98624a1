#include "runtime/Settings.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <vector>

#include "runtime/Digits.h"
#include "runtime/FileLocations.h"
#include "runtime/FileReplace.h"
#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"

std::string settingsFileName;

namespace {
// A string value is read into a 2048-byte buffer: at most 2047 characters.
constexpr std::size_t kMaxStringLength = 2047;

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

// The file as its lines, each kept exactly as it was written, so that a write changes one
// value and nothing else: comments, blank lines, lines without "=" and other programs' keys
// stay where they are. Sections and keys are matched without regard to ASCII letter case
// ("[Voice]" is "[voice]", "SAPI5" is "sapi5"); of two sections of one name only the first
// is read and written, and of a key repeated in it only the first occurrence.
class IniLines {
public:
    explicit IniLines(const std::string& data) {
        std::size_t pos = 0;
        while (pos < data.size()) {
            std::size_t end = data.find('\n', pos);
            Line line;
            if (end == std::string::npos) {
                line.text = data.substr(pos);
                pos = data.size();
            } else {
                line.text = data.substr(pos, end - pos);
                // assign() rather than "= literal": GCC 12 at -O2 misreports -Wrestrict on the latter.
                line.ending.assign(1, '\n');
                if (!line.text.empty() && line.text.back() == '\r') {
                    line.text.pop_back();
                    line.ending.assign("\r\n", 2);
                }
                pos = end + 1;
            }
            if (ending_.empty()) ending_ = line.ending;
            lines_.push_back(std::move(line));
        }
        if (ending_.empty()) ending_.assign(1, '\n');
    }

    std::optional<std::string> Get(const std::string& section, const std::string& key) const {
        const std::optional<std::size_t> at = FindKey(section, key);
        if (!at) return std::nullopt;
        const std::string& text = lines_[*at].text;
        return Trim(text.substr(text.find('=') + 1));
    }

    void Set(const std::string& section, const std::string& key, const std::string& value) {
        if (const std::optional<std::size_t> at = FindKey(section, key)) {
            // Everything up to the value (the key as spelled, "=", the spaces after it) stays.
            std::string& text = lines_[*at].text;
            std::size_t valueStart = text.find('=') + 1;
            while (valueStart < text.size() && IsBlank(text[valueStart])) ++valueStart;
            text = text.substr(0, valueStart) + value;
            return;
        }
        const Line line{key + "=" + value, ending_};
        if (const std::optional<std::size_t> header = FindSection(section)) {
            // After the section's last key (comments and blank lines after it stay below).
            std::size_t last = *header;
            for (std::size_t i = *header + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i)
                if (KeyName(lines_[i].text)) last = i;
            Insert(last + 1, line);
            return;
        }
        Insert(lines_.size(), Line{"[" + section + "]", ending_});
        Insert(lines_.size(), line);
    }

    std::string Text() const {
        std::string out;
        for (const Line& line : lines_) out += line.text + line.ending;
        return out;
    }

private:
    struct Line {
        std::string text;    // without its line ending
        std::string ending;  // "\n", "\r\n", or none on a last line
    };

    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

    static std::string Trim(const std::string& text) {
        std::size_t begin = 0, end = text.size();
        while (begin < end && IsBlank(text[begin])) ++begin;
        while (end > begin && IsBlank(text[end - 1])) --end;
        return text.substr(begin, end - begin);
    }

    static bool SameName(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
            if (lower(a[i]) != lower(b[i])) return false;
        }
        return true;
    }

    // "[name]" (spaces allowed around and inside the brackets) gives the name.
    static std::optional<std::string> SectionName(const std::string& text) {
        const std::string trimmed = Trim(text);
        if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
        const std::size_t close = trimmed.find(']');
        return Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }

    // "name=value" gives the name; comments (";") and lines without "=" have none.
    static std::optional<std::string> KeyName(const std::string& text) {
        const std::string trimmed = Trim(text);
        const std::size_t equals = trimmed.find('=');
        if (trimmed.empty() || trimmed.front() == ';' || equals == std::string::npos) return std::nullopt;
        return Trim(trimmed.substr(0, equals));
    }

    std::optional<std::size_t> FindSection(const std::string& section) const {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::optional<std::string> name = SectionName(lines_[i].text);
            if (name && SameName(*name, section)) return i;
        }
        return std::nullopt;
    }

    std::optional<std::size_t> FindKey(const std::string& section, const std::string& key) const {
        const std::optional<std::size_t> header = FindSection(section);
        if (!header) return std::nullopt;
        for (std::size_t i = *header + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i) {
            const std::optional<std::string> name = KeyName(lines_[i].text);
            if (name && SameName(*name, key)) return i;
        }
        return std::nullopt;
    }

    void Insert(std::size_t at, Line line) {
        // The line before it ends where the new one begins.
        if (at > 0 && lines_[at - 1].ending.empty()) lines_[at - 1].ending = ending_;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    }

    std::vector<Line> lines_;
    std::string ending_;  // the file's own line ending, "\n" for a new file
};

[[noreturn]] void RaiseWriteError(const std::string& path) { throw KvError("Unable to write to " + path); }

// One key written through to the file: the file is read (when it exists), the key set
// (creating the section or the key when missing) and the whole file replaced.
void WriteIniValue(const std::string& section, const std::string& key, const std::string& value) {
    const std::string& path = settingsFileName;
    if (path.empty()) RaiseWriteError(path);
    std::string data;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // A file that exists but cannot be read is never overwritten: its keys would be lost.
        std::optional<std::string> read = ReadWholeFile(path);
        if (!read) RaiseWriteError(path);
        data = std::move(*read);
    }
    IniLines ini(data);
    ini.Set(section, key, value);
    PrepareFolderFor(path);
    if (ReplaceFileContents(path, ini.Text()) != 0) RaiseWriteError(path);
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
            int digit = HexDigitValue(value[i]);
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
        if (!IsDecimalDigit(value[i])) return defaultValue;
        magnitude = magnitude * 10 + (value[i] - '0');
        if (magnitude > int64_t{INT32_MAX} + 1) return defaultValue;
    }
    int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX) return defaultValue;
    return static_cast<int>(result);
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue) {
    std::optional<std::string> data = ReadWholeFile(settingsFileName);
    if (!data) return defaultValue;
    const std::optional<std::string> value = IniLines(*data).Get(section, key);
    if (!value) return defaultValue;
    std::string result = *value;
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

void LoadLanguage() { languageBase = ReadIniInteger(kLanguageSetting, 1000); }

void SaveLanguage() { WriteIniInteger(kLanguageSetting, languageBase); }

SettingsChecks LoadSettings(bool sapi4Available) {
    SettingsChecks checks;
    if (SettingsFileExists()) {
        voiceAllowed = ReadIniBool(kVoiceAllowedSetting, true);
        soundsEnabled = ReadIniBool(kKvatraSoundsSetting, true);
        soundVolume = ReadIniInteger(kSoundVolumeSetting, 0);
        brailleKeys = ReadIniBool(kBrailleKeysSetting, false);
        checks.usesapi5 = ReadIniBool(kSapi5Setting, false);
        checks.braillekeyboard = brailleKeys;
        brailleDisplay = ReadIniBool(kBrailleDisplaySetting, true);
        checks.brailledisplay = brailleDisplay;
    } else {
        // First start in this folder: speech is allowed when a SAPI 4 engine is there, and
        // that alone is stored, which creates the file; every other option keeps its value.
        voiceAllowed = sapi4Available;
        WriteIniBool(kVoiceAllowedSetting, voiceAllowed);
    }
    return checks;
}

void SaveSettings() {
    WriteIniBool(kVoiceAllowedSetting, voiceAllowed);
    WriteIniBool(kKvatraSoundsSetting, soundsEnabled);
    WriteIniInteger(kSoundVolumeSetting, soundVolume);
    WriteIniBool(kBrailleKeysSetting, brailleKeys);
}
