// The braille table and key-name loaders on arbitrary file contents; then every loaded
// cell is translated, so that whatever a table holds is also looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "input/BrailleTables.h"
#include "input/Chords.h"
#include "runtime/KvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string contents(reinterpret_cast<const char*>(data), size);
    LoadBrailleTableFromText(contents);
    for (int i = 0; i < charCount; ++i) {
        currentPrefix = charTable[i].prefix;
        ChordToText(charTable[i].dots);
    }
    for (int i = 0; i < prefixCount; ++i) ChordToText(prefixTable[i].dots);
    try {
        LoadEchoKeysFromText(contents);
    } catch (const KvError&) {
        // a line whose code is no integer ends the load, as it does at start-up
    }
    return 0;
}
