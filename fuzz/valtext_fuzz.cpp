// VAL on arbitrary texts: the integer reading (a text with "%") either gives a whole 32-bit
// value or raises the conversion error naming the converted text; the decimal reading never
// raises and never gives a value that is not a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/Builtins.h"
#include "runtime/KvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool integer = text.find('%') != std::string::npos;
    double value = 0;
    try {
        value = ValText(text);
    } catch (const KvError& error) {
        if (!integer) std::abort();
        std::string converted = text;
        for (char& c : converted)
            if (c == '%') c = '$';
        // Compared as C strings: a NUL byte in the text ends the message there.
        const std::string expected = "'" + converted + "' is not a valid integer value";
        if (std::strcmp(error.what(), expected.c_str()) != 0) std::abort();
        return 0;
    }
    if (std::isnan(value)) std::abort();
    if (integer && (value != std::trunc(value) || value < -2147483648.0 || value > 2147483647.0)) std::abort();
    // Only a text that starts (after blanks) with a digit, a sign or "." can be a number.
    if (!integer && value != 0) {
        std::size_t i = text.find_first_not_of(' ');
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) std::abort();
    }
    return 0;
}
