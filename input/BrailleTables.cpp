#include "input/BrailleTables.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>

#include "runtime/Digits.h"
#include "runtime/FileLocations.h"
#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "speech/SpeechState.h"

std::array<brlpreftype, kPrefixCapacity> prefixTable;
uint8_t prefixCount = 0;
std::array<brlchartype, kCharCapacity> charTable;
uint8_t charCount = 0;

namespace {

// Reads a text the way the loaders read a file: line by line, a line ending at CR LF or at a
// bare LF (files edited on Linux read the same); the last line needs no line break. A lone
// CR stays in its line.
class LineReader {
public:
    explicit LineReader(const std::string& text) : text_(text) {}
    bool atEnd() const { return position_ >= text_.size(); }
    std::string next() {
        const std::size_t end = std::min(text_.find('\n', position_), text_.size());
        std::string line = text_.substr(position_, end - position_);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        position_ = end + 1;
        return line;
    }

private:
    const std::string& text_;
    std::size_t position_ = 0;
};

bool beginsWith(const std::string& line, char c) { return !line.empty() && line.front() == c; }

// An entry line split at its first "="; a line without one gives the whole line twice.
std::pair<std::string, std::string> splitEntry(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return {line, line};
    return {line.substr(0, equals), line.substr(equals + 1)};
}

// The header's name: everything between the line's first and last character.
std::string sectionName(const std::string& line) {
    return line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
}

// The platform's string-to-integer conversion: leading blanks, an optional sign, decimal
// digits or hexadecimal after "$" or "0x"; nothing may follow the digits, and the value
// must fit in 32 bits.
int32_t StrToInt(const std::string& text) {
    const KvError invalid("'" + text + "' is not a valid integer value");
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) throw invalid;
    int64_t value = 0;
    const int64_t limit = hex ? int64_t(0xFFFFFFFF) : int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size(); ++i) {
        const int digit = hex ? HexDigitValue(text[i]) : DecimalDigitValue(text[i]);
        if (digit < 0) throw invalid;
        value = value * (hex ? 16 : 10) + digit;
        if (value > limit) throw invalid;
    }
    if (hex) return static_cast<int32_t>(static_cast<uint32_t>(negative ? -value : value));
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) throw invalid;
    return static_cast<int32_t>(value);
}

std::string readWholeFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    if (!file) throw KvError("File not found");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

void LoadBrailleTableFromText(const std::string& contents) {
    charCount = 0;
    LineReader reader(contents);
    std::string line;
    while (!reader.atEnd()) {
        while (!reader.atEnd() && !beginsWith(line, '[')) line = reader.next();
        line = sectionName(line);
        if (line == "prefixes") {
            prefixCount = 0;
            while (!reader.atEnd() && !beginsWith(line, '[')) {
                line = reader.next();
                // A full table takes no more entries.
                if (beginsWith(line, '#') && prefixCount < kPrefixCapacity) {
                    auto [name, dots] = splitEntry(line);
                    prefixTable[prefixCount++] = brlpreftype{name, dots};
                }
            }
        } else if (line == "characters" || beginsWith(line, '#')) {
            const std::string prefix = line == "characters" ? std::string() : line;
            while (!reader.atEnd() && !beginsWith(line, '[')) {
                line = reader.next();
                if (!line.empty() && !beginsWith(line, '[') && charCount < kCharCapacity) {
                    auto [text, dots] = splitEntry(line);
                    charTable[charCount++] = brlchartype{prefix, text, dots};
                }
            }
        }
        // Any other section: the next pass reads past its lines.
    }
}

void LoadEchoKeysFromText(const std::string& contents) {
    LineReader reader(contents);
    int position = 0;
    while (!reader.atEnd()) {
        const std::string line = reader.next();
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        // Without "=" the code part is empty, which is no integer.
        const std::string codeText = equals == std::string::npos ? std::string() : line.substr(0, equals);
        const std::string text = equals == std::string::npos ? line : line.substr(equals + 1);
        const int32_t code = StrToInt(codeText);
        if (position < kEchoKeyCount) echoKeys[position++] = echokeytype{static_cast<uint8_t>(code & 0xFF), text};
    }
}

void LoadBrailleTable() {
    charCount = 0;  // emptied before the file is opened, found or not
    LoadBrailleTableFromText(readWholeFile(DataFilePath(brailleTableName)));
}

void LoadEchoKeys() { LoadEchoKeysFromText(readWholeFile(DataFilePath(echoKeysName))); }
