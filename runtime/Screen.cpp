// The text screen: 24 lines of 80 columns kept in the main window's memo, the write
// position, the three PRINT modes, scrolling, and speech of everything printed.

#include "runtime/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/Host.h"
#include "runtime/Input.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"

// ---- module state ----
namespace {
tscrcursor screenCursorObject;  // column 0, line 0 at module start
}  // namespace

tscrcursor* screenCursor = &screenCursorObject;
uint8_t printMode = 0;
char decimalSeparator = '.';

namespace {

void Say(const std::string& text) {
    if (runtimeHost.speech) runtimeHost.speech->speakWait(text);
}

constexpr int kLastLine = kScreenLines - 1;
constexpr int kTabWidth = 8;
constexpr int kLastTabColumn = 73;  // from this column on, a tab goes to the next line
constexpr int kPausePerMark_ms = 300;
constexpr int kNumberPrecision = 15;  // significant digits of a printed number

ScreenMemo& Memo() { return *runtimeHost.screen; }

// A memo that lost lines (it should always hold 24) gets empty ones back before a line is
// addressed, so a write never reaches past its end.
void EnsureLine(int line) {
    while (Memo().lineCount() <= line) Memo().appendLine(std::string());
}

void NewLine(int& col, int& line) {
    ++line;
    col = 0;
    if (line > kLastLine) {
        line = kLastLine;
        Memo().deleteFirstLine();
        Memo().appendLine(std::string());
    }
}

// Pads the line with blanks to 80 characters, then overwrites the piece at column `col`.
void PadAndOverwrite(int line, int col, const std::string& piece) {
    EnsureLine(line);
    std::string text = Memo().line(line);
    if (text.size() < static_cast<std::size_t>(kScreenWidth)) text.resize(kScreenWidth, ' ');
    text.replace(static_cast<std::size_t>(col), piece.size(), piece);
    Memo().setLine(line, text);
}

void StoreCursor(int col, int line) {
    screenCursor->SetColumn(static_cast<uint8_t>(col));
    screenCursor->SetLine(static_cast<uint8_t>(line));
}

bool IsPauseMark(char c) { return c == '.' || c == ',' || c == ';' || c == '?'; }

}  // namespace

void RuntimeReset() {
    pendingInput.clear();
    lastSoundSet = 1;
    lastDuration = 1;
    screenCursor->SetColumn(0);  // the line stays: a new run continues below the last one
}

void ClearScreen() {
    if (!voiceAllowed) return;  // without speech the text stays for the user to read
    Memo().clear();
    while (Memo().lineCount() < kScreenLines) Memo().appendLine(std::string());
    StoreCursor(0, 0);
}

void ScreenWrite(std::string text) {
    // The cursor holds only what this module stores (column 0..80, line 0..23); a value
    // beyond is taken as the nearest edge.
    int col = std::min<int>(screenCursor->GetColumn(), kScreenWidth);
    int line = std::min<int>(screenCursor->GetLine(), kLastLine);
    std::size_t start = 0;  // the text before it has been written
    auto remaining = [&] { return text.size() - start; };
    if (remaining() + static_cast<std::size_t>(col) > static_cast<std::size_t>(kScreenWidth)) {
        do {
            const std::size_t room = static_cast<std::size_t>(kScreenWidth - col);
            PadAndOverwrite(line, col, text.substr(start, room));
            start += room;
            NewLine(col, line);
        } while (remaining() > static_cast<std::size_t>(kScreenWidth));
    }
    PadAndOverwrite(line, col, text.substr(start));
    col += static_cast<int>(remaining());
    StoreCursor(col, line);

    switch (printMode) {
        case 0: NewLine(col, line); break;
        case 2:
            if (col >= kLastTabColumn) {
                NewLine(col, line);
            } else {
                // One blank after a column just past a tab stop, else on to the next stop.
                const int r = col % kTabWidth;
                if (r == 1)
                    col += 1;
                else if (r > 1)
                    col += kTabWidth - r;
            }
            break;
        default: break;
    }
    StoreCursor(col, line);
}

void PrintText(const std::string& text, uint8_t mode) {
    printMode = mode;
    ScreenWrite(text);
    if (text.empty()) return;

    // Leading marks stand for pauses: 300 ms each, then the rest is spoken.
    std::size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32) ++start;
    if (start < text.size() && IsPauseMark(text[start])) {
        while (start < text.size() && IsPauseMark(text[start])) {
            runtimeHost.clock->sleep(kPausePerMark_ms);
            ++start;
        }
        Say(text.substr(start));
        return;
    }
    Say(text);
}

std::string FormatNumber(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // negative zero prints as 0 too

    // The value rounded to 15 significant digits: d.dddddddddddddde[+-]x.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", kNumberPrecision - 1, std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent10 = std::atoi(p + 1);  // value = d.ddd x 10^exponent10
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int integerDigits = exponent10 + 1;  // digits before the separator

    std::string out = value < 0 ? "-" : "";
    // Fixed point for at most 15 integer digits and a magnitude of at least 0.00001.
    if (integerDigits <= kNumberPrecision && exponent10 >= -5) {
        if (integerDigits <= 0) {
            out += '0';
            out += decimalSeparator;
            out.append(static_cast<std::size_t>(-integerDigits), '0');
            out += digits;
        } else if (digits.size() <= static_cast<std::size_t>(integerDigits)) {
            out += digits;
            out.append(static_cast<std::size_t>(integerDigits) - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(integerDigits));
            out += decimalSeparator;
            out += digits.substr(static_cast<std::size_t>(integerDigits));
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent10);
    }
    return out;
}

void PrintNumber(uint8_t mode, double value) {
    const std::string text = FormatNumber(value);
    printMode = mode;
    ScreenWrite(text);
    if (!text.empty()) Say(text);
}

void PrintSpoken(const std::string& shown, const std::string& spoken, uint8_t mode) {
    printMode = mode;
    ScreenWrite(shown);
    if (!spoken.empty()) Say(spoken);
}
