/*
 * Reads the number a program line starts with, and fills in numbers for lines that have none.
 * NumberLines walks the lines in order and remembers the last number seen. For each unnumbered
 * line with text, it looks ahead to the next numbered line to find how much room is left. It works
 * on a copy and writes it back only when every new number fits.
 */
#include "basic/LineNumbers.h"

namespace basic {
namespace {

constexpr int64_t kStep = 10;

std::size_t TextStart(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    return i;
}

}  // namespace

std::optional<int64_t> LeadingLineNumber(std::string_view line) {
    std::size_t i = TextStart(line);
    int64_t number = 0;
    const std::size_t first = i;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        number = number * 10 + (line[i] - '0');
        // The check runs after each digit, so the value stays far below int64 overflow. A line
        // such as "99999999999 X" counts as having no number and would be given one in front of
        // it.
        if (number > kLargestLineNumber) return std::nullopt;
    }
    if (i == first) return std::nullopt;
    return number;
}

LineNumbering NumberLines(std::vector<std::string>& lines) {
    // All edits go to the copy, so an early return leaves the caller's lines untouched.
    std::vector<std::string> result = lines;
    LineNumbering done;
    int64_t previous = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
        std::string& line = result[i];
        const std::size_t start = TextStart(line);
        if (start == line.size()) continue;  // a blank line stays blank
        if (const std::optional<int64_t> number = LeadingLineNumber(line)) {
            previous = *number;
            continue;
        }
        // With no numbered line further on, the bound is one past the largest number, so the last
        // new number may be kLargestLineNumber itself.
        int64_t next = kLargestLineNumber + 1;
        for (std::size_t k = i + 1; k < result.size(); ++k)
            if (const std::optional<int64_t> number = LeadingLineNumber(result[k])) {
                next = *number;
                break;
            }
        const int64_t number = previous + kStep;
        // Example: previous 20 and next 25 give 30, which is not below 25, so the result is
        // {false, 0, 20, 25}. Previous 20 and next 40 give 30, which fits.
        if (number >= next) return {false, 0, previous, next > kLargestLineNumber ? kLargestLineNumber : next};
        line = std::to_string(number) + " " + line.substr(start);
        previous = number;
        ++done.numbered;
    }
    lines = std::move(result);
    return done;
}

}  // namespace basic
