// The classic printed form of numbers; see Numbers.h.

#include "basic/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace basic {
namespace {

// Seven digits decide both the rounding and the bound of the fixed form: exponents from -2 to 6
// print without E.
constexpr int kDigits = 7;  // significant digits of a printed number
// Fixed point from 0.01 up to (not including) 10^7; the E form outside.
constexpr int kSmallestFixedExponent = -2;

}  // namespace

std::string NumberText(double value) {
    if (std::isnan(value)) return " NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : " INF";
    if (value == 0) return " 0";  // negative zero too

    // The value rounded to 7 significant digits: d.dddddde[+-]x.
    char buffer[40];
    // "%.6e" rounds to 7 significant digits before the exponent is read, so rounding can raise it.
    // 9999999.6 prints as "1.000000e+07" and then takes the E form.
    std::snprintf(buffer, sizeof buffer, "%.*e", kDigits - 1, std::fabs(value));
    std::string digits;
    const char* p = buffer;
    // The digits are gathered with the point skipped, and the loop stops at 'e', leaving p on it
    // for atoi.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = std::atoi(p + 1);  // value = d.dddddd x 10^exponent
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = value < 0 ? "-" : " ";
    if (exponent >= kSmallestFixedExponent && exponent < kDigits) {
        // Example: 0.05 gives digits "5" with exponent -2, so one zero follows the point: " .05".
        if (exponent < 0) {
            out += '.';
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else if (digits.size() <= static_cast<std::size_t>(exponent) + 1) {
            out += digits;
            out.append(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
            out += '.';
            out += digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    char power[16];
    // "%02d" pads to at least two digits: 1.5e7 gives " 1.5E+07" and 1e-5 gives " 1E-05".
    // Three-digit exponents print in full.
    std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + power;
}

std::string PrintedNumber(double value) { return NumberText(value) + ' '; }

std::string SpokenNumber(const std::string& printed, char separator) {
    std::string out;
    for (char c : printed) {
        if (c == ' ') continue;
        if (c == '.') {
            // A leading point gets a 0 in front: "-.5" becomes "-0" followed by the separator and
            // 5.
            if (out.empty() || out == "-") out += '0';
            out += separator;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace basic
