// The built-in functions RND, TIME$, LEFT$ and VAL.

#include "runtime/Builtins.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <random>
#include <string>

#include "runtime/Digits.h"
#include "runtime/Host.h"
#include "runtime/KvError.h"

// ---- module state ----
double savedRandom = 0;

namespace {
// The one generator of the process. It starts from a fixed state; the program seeds it from
// the clock at its start.
std::mt19937_64 randomGenerator;
// Numbers are read with "." whatever the user's locale says.
const locale_t cNumericLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
}  // namespace

namespace {

// A double uniformly distributed in [0, 1): the top 53 bits of the next 64-bit draw.
double NextUniform() { return static_cast<double>(randomGenerator() >> 11) * 0x1.0p-53; }

// A 32-bit integer as the integer conversion reads it: leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, and nothing after them. Hexadecimal
// takes any 32-bit pattern ("$FFFFFFFF" is -1); decimal must fit a signed 32-bit value.
bool ParseInteger(const std::string& text, int32_t& result) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t value = 0;
    std::size_t digits = 0;
    if (i < text.size() && text[i] == '$') {
        for (++i; i < text.size(); ++i, ++digits) {
            const int d = HexDigitValue(text[i]);
            if (d < 0) return false;
            value = value * 16 + static_cast<uint64_t>(d);
            if (value > 0xFFFFFFFFu) return false;
        }
        if (digits == 0) return false;
        const uint32_t bits = static_cast<uint32_t>(value);
        result = static_cast<int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; i < text.size(); ++i, ++digits) {
        if (!IsDecimalDigit(text[i])) return false;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > limit) return false;
    }
    if (digits == 0) return false;
    result = negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
    return true;
}

// Whether the text, from `start` to its end, is a decimal number: an optional sign, digits
// with an optional "." and fraction (at least one digit in all), an optional exponent.
bool IsDecimalNumber(const std::string& text, std::size_t start) {
    std::size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < text.size() && IsDecimalDigit(text[i])) ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDecimalDigit(text[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDecimalDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

// VAL's "%" introduces hexadecimal digits, as "$" does for the integer conversion.
std::string HexMarked(std::string text) {
    for (char& c : text)
        if (c == '%') c = '$';
    return text;
}

std::size_t FirstNonBlank(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    return start;
}

}  // namespace

double Rnd(double x) {
    if (x > 0) {
        const double r = NextUniform();
        savedRandom = NextUniform();  // Rnd(0) gives this second draw, not r
        return r;
    }
    if (x < 0) {
        RandomizeFromClock();
        return 0;
    }
    return savedRandom;  // 0, and also a value that is not a number
}

void RandomizeFromClock() { randomGenerator.seed(runtimeHost.clock->seedFromClock()); }

std::string TimeText() {
    const LocalTime now = runtimeHost.clock->localTime();
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d %02d %02d ", now.hour % 100, now.minute % 100, now.second % 100);
    return buffer;
}

std::string LeftText(const std::string& text, double count) {
    if (!(count >= 1)) return std::string();  // 0, negative, below 1 or not a number
    if (count >= static_cast<double>(text.size())) return text;
    return text.substr(0, static_cast<std::size_t>(count));
}

double ValText(const std::string& text) {
    if (text.find('%') != std::string::npos) {
        const std::string converted = HexMarked(text);
        int32_t value = 0;
        if (!ParseInteger(converted, value)) throw KvError("'" + converted + "' is not a valid integer value");
        return value;
    }
    const std::size_t start = FirstNonBlank(text);
    if (!IsDecimalNumber(text, start)) return 0;
    // Out of the range of a double: infinity above, 0 or a denormal below.
    const std::string number = text.substr(start);
    return ::strtod_l(number.c_str(), nullptr, cNumericLocale);
}

bool IsValNumber(const std::string& text) {
    int32_t value = 0;
    if (text.find('%') != std::string::npos) return ParseInteger(HexMarked(text), value);
    return IsDecimalNumber(text, FirstNonBlank(text));
}
