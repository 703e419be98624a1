#pragma once
// Speech state shared by the speech output, the key echo and the voice selection: the
// speaking flags, the key-name table `echoKeys`, and the national letters table that tells
// capitals from small letters in eight single-byte encodings.

#include <array>
#include <cstdint>
#include <string>

extern bool sapi4Speaking;  // the SAPI 4 engine reports audio playing
extern bool sapi5Speaking;  // a SAPI 5 stream is being spoken

struct echokeytype {
    uint8_t code = 0;
    std::string text;
};
constexpr int kEchoKeyCount = 256;
extern std::array<echokeytype, kEchoKeyCount> echoKeys;

// Eight rows of 45 bytes: 22 pairs (small letter, capital) and one more character.
constexpr int kNationalRows = 8;
constexpr int kNationalLength = 45;
extern const std::array<std::array<uint8_t, kNationalLength>, kNationalRows> nationalLetters;

bool IsCapitalLetter(uint8_t character, int row);
std::string EchoText(uint8_t character);
