#pragma once
// The text screen and PRINT as the BASIC program sees them: the write position, the print
// mode, the number format. All of it runs on the user-interface thread, through
// `runtimeHost`.

#include <cstdint>
#include <string>

// The write position of the text screen.
class tscrcursor {
public:
    void SetColumn(uint8_t value) { column = value; }
    void SetLine(uint8_t value) { line = value; }
    uint8_t GetColumn() const { return column; }
    uint8_t GetLine() const { return line; }

private:
    uint8_t column = 0;  // 0..80; 80 is just past the last column
    uint8_t line = 0;    // 0..23
};

constexpr int kScreenLines = 24;
constexpr int kScreenWidth = 80;

extern tscrcursor* screenCursor;
extern uint8_t printMode;      // 0 new line, 2 next tab stop, anything else stay
extern char decimalSeparator;  // the user's decimal separator, '.' until start-up sets it

void RuntimeReset();
void ClearScreen();  // only while voiceAllowed
void ScreenWrite(std::string text);
void PrintText(const std::string& text, uint8_t mode);
std::string FormatNumber(double value);
void PrintNumber(uint8_t mode, double value);
// Writes `shown` as PrintText does with the mode, then speaks `spoken` (nothing when it is
// empty), with no pauses for leading marks.
void PrintSpoken(const std::string& shown, const std::string& spoken, uint8_t mode);
