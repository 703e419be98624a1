// Loading a program: the file's bytes as Windows-1250 text, cut into lines, each line's
// number checked and its statements handed to the parser; a fault is reported with the
// line it stands on, in the interface language.

#include "basic/Loader.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "basic/Parser.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"

namespace basic {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

LoadError SyntaxError(int64_t line, const Fault& fault) {
    std::string what = TextWith(fault.text, fault.first);
    const std::string message = TextWith(kTextSyntaxError, std::to_string(line), what);
    return LoadError(message, line, std::move(what));
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string SourceToCp1250(std::string_view fileBytes) {
    if (fileBytes.substr(0, 3) == "\xEF\xBB\xBF") fileBytes.remove_prefix(3);
    return IsUtf8(fileBytes) ? Utf8ToCp1250(fileBytes) : std::string(fileBytes);
}

std::shared_ptr<const Program> Load(std::string_view source) {
    Parser parser;
    int64_t previous = -1;
    int64_t fileLine = 0;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        const std::string text(source.substr(start, end - start));
        start = end + 1;
        ++fileLine;
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        if (i == text.size()) continue;  // a blank line
        std::size_t digits = i;
        while (digits < text.size() && IsDigit(text[digits]) && digits - i < 11) ++digits;
        if (digits == i) {
            // A line without a number continues the program after the line before it (it
            // cannot be jumped to); its faults are named by its place in the file.
            try {
                parser.line(previous < 0 ? 0 : previous, text, i);
            } catch (const Fault& fault) {
                throw SyntaxError(fileLine, fault);
            }
            continue;
        }
        const int64_t number = std::stoll(text.substr(i, digits - i));
        if (number > 2147483647 || (digits < text.size() && IsDigit(text[digits])))
            throw SyntaxError(fileLine, {kTextLineNumberExpected, {}});
        if (number <= previous) throw SyntaxError(number, {kTextLineOrder, {}});
        previous = number;
        try {
            parser.line(number, text, digits);
        } catch (const Fault& fault) {
            throw SyntaxError(number, fault);
        }
    }
    return parser.finish();
}

std::shared_ptr<const Program> LoadFile(const std::string& path) {
    // A program is a few pages of text; anything far larger is not one.
    constexpr std::streamoff kLargestProgram = 16 << 20;
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    if (file) {
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        file.seekg(0);
        if (size >= 0 && size <= kLargestProgram) {
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            if (!file.bad()) return Load(SourceToCp1250(bytes));
        }
    }
    throw LoadError(TextWith(kTextCannotRead, Utf8ToCp1250(path)), -1);
}

}  // namespace basic
