#pragma once
// The braille table ("czech.ebt": prefixes and characters by dot string) and the key-name
// file (<language>.eky: spoken names by character code), loaded once at start-up from where
// DataFilePath finds them.

#include <array>
#include <cstdint>
#include <string>

struct brlpreftype {
    std::string name;  // "#cap", the "#" included
    std::string dots;
};

struct brlchartype {
    std::string prefix;  // empty, or the prefix name this entry needs
    std::string text;
    std::string dots;
};

constexpr int kPrefixCapacity = 10;
constexpr int kCharCapacity = 255;
extern std::array<brlpreftype, kPrefixCapacity> prefixTable;
extern uint8_t prefixCount;
extern std::array<brlchartype, kCharCapacity> charTable;
extern uint8_t charCount;

// Read the files named by brailleTableName and echoKeysName. A file that cannot be opened
// raises KvError("File not found"); a key-name line whose code is not an integer raises the
// conversion error, keeping the entries before it.
void LoadBrailleTable();
void LoadEchoKeys();

// The loaders' line rules on an in-memory text, for tests and the fuzz targets.
void LoadBrailleTableFromText(const std::string& contents);
void LoadEchoKeysFromText(const std::string& contents);
