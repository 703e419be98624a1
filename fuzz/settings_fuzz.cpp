// The settings file reader and writer on arbitrary file contents: the input is written as
// the settings file, every key the program uses is read with the three readers, one key is
// written and read back, and the integer rule runs on the raw input.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>

#include "runtime/KvError.h"
#include "runtime/Settings.h"

namespace {
std::string fuzzFolder;

struct Key {
    const char* section;
    const char* key;
};
constexpr Key kKeys[] = {
    {"environment", "language"},
    {"voice", "voiceallowed"},
    {"sounds", "kvatrasounds"},
    {"sounds", "sndvolume"},
    {"keyboard", "braillekeys"},
    {"Voice", "sapi5"},
    {"Voice", "person"},
    {"Voice", "pitch"},
    {"Voice", "speed"},
    {"Voice", "volume"},
    {"", ""},
    {"VOICE", "SAPI5"},
};

void WriteInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(settingsFileName.c_str(), "wb");
    if (!f) abort();
    if (size && std::fwrite(data, 1, size, f) != size) abort();
    std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory-backed folder when there is one: each write flushes the file to disk.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kvsettingsfuzz.XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    fuzzFolder = pattern;
    settingsFileName = fuzzFolder + "/interpret.ini";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(fuzzFolder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const int a = ParseIniInteger(raw, 0);
    const int b = ParseIniInteger(raw, 1);
    // Only a refused value can depend on the default.
    if (a != b && (a != 0 || b != 1)) abort();

    WriteInput(data, size);
    for (const Key& k : kKeys) {
        (void)ReadIniInteger(k.section, k.key, 255);
        (void)ReadIniBool(k.section, k.key, true);
        std::string s = ReadIniString(k.section, k.key, "default");
        if (s.size() > 2047) abort();
    }

    // A key written through must read back as written, whatever else the file holds.
    const int value = static_cast<int>(size * 7919) - 5000;
    try {
        WriteIniInteger("sounds", "sndvolume", value);
    } catch (const KvError&) {
        return 0;  // refused files are left alone
    }
    if (ReadIniInteger("Sounds", "SNDVOLUME", value + 1) != value) abort();
    return 0;
}
