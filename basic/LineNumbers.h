#pragma once
// The numbers at the start of program lines, as the editor reads them and, on request, gives
// them to the lines that have none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace basic {

// The largest line number a program may use.
inline constexpr int64_t kLargestLineNumber = 2147483647;

// The number a program line starts with (after spaces and tabs); nothing when it has none or
// it is out of range.
std::optional<int64_t> LeadingLineNumber(std::string_view line);

// What NumberLines did: how many lines it numbered, or (fits false) the two numbered lines
// with no room between them (`after` 0 at the start of the program).
struct LineNumbering {
    bool fits = true;
    int numbered = 0;
    int64_t after = 0, before = 0;
};

// Gives every line that has text but no number the next number after the line before it,
// in steps of 10 (from 10 at the start), each below the next numbered line. When one of
// them does not fit, nothing changes.
LineNumbering NumberLines(std::vector<std::string>& lines);

}  // namespace basic
