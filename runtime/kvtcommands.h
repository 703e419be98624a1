#pragma once
// The runtime module: the operations that the translated BASIC program calls. The text
// screen and PRINT, INPUT and key reading, the sound commands, the memory image and the
// built-in functions. Implemented in Screen.cpp, Input.cpp, Sounds.cpp, Memory.cpp and
// Builtins.cpp; all of it runs on the user-interface thread, through `runtimeHost`.

#include <cstdint>
#include <string>
#include <vector>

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

// ---- text screen and PRINT ----
extern tscrcursor* screenCursor;
extern uint8_t printMode;        // 0 new line, 2 next tab stop, anything else stay
extern char decimalSeparator;    // the user's decimal separator, '.' until start-up sets it

void RuntimeReset();
void ClearScreen();  // only while voiceAllowed
void ScreenWrite(std::string text);
void PrintText(const std::string& text, uint8_t mode);
std::string FormatNumber(double value);
void PrintNumber(uint8_t mode, double value);

// ---- INPUT and key reading ----
extern std::string pendingInput;  // the unread rest of the last INPUT line
extern std::string pendingKey;    // the one-key buffer for InKey
extern std::string keyChar;       // the character of the key going down in the main window

void InKey(std::string& variable);
void InputItem(std::string& variable, uint8_t mode);

// ---- sound commands ----
extern uint8_t lastSoundSet;
extern int32_t lastDuration;

void PlaySound(const std::vector<double>& notes, double duration_ms, double soundSet);
void Beep();
void Click(double n);
// Ends a SOUND wait: its timer fired, or a key came in the main window.
void EndSoundWait();

// ---- memory image, data file and built-in functions ----
extern double savedRandom;

void LoadRam();   // "ram.dat" over memoryImage, when the file exists
void SaveRam();   // memoryImage to "ram.dat", replaced atomically
// The byte at the truncated address; 0 for an address outside 0..65535 or not a number.
uint8_t Peek(double address);
// x > 0: the next number in [0, 1), and the one after it is kept for x = 0; x = 0 (or not
// a number): the kept one; x < 0: reseeds from the clock and gives 0.
double Rnd(double x);
void RandomizeFromClock();  // seeds the generator from the clock
std::string TimeText();  // "HH MM SS "
std::string LeftText(const std::string& text, double count);
// With "%" in the text: every "%" becomes "$" and the text is read as a 32-bit integer
// ("$" introduces hex digits); an invalid one throws KvError "'<text>' is not a valid
// integer value". Otherwise a decimal number with "." that fills the whole text, else 0.
double ValText(const std::string& text);
// Whether VAL reads the text as a number, not as the 0 it gives for a text that is none.
bool IsValNumber(const std::string& text);
