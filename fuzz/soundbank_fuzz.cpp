// The sound bank reader on arbitrary file contents: every wave it hands out must be
// whole (one or two channels, whole frames, a rate), whatever the archive or its waves hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/KvError.h"
#include "runtime/SoundBankFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        for (const BankWave& wave : ReadSoundBank(bytes, "sounds.dat")) {
            if (wave.name.empty() || wave.channels < 1 || wave.channels > 2 || wave.sampleRate_hz <= 0) abort();
            if (wave.samples.empty() || wave.samples.size() % static_cast<std::size_t>(wave.channels) != 0) abort();
        }
    } catch (const KvError&) {
        // not a bank, cut short, or a wave that does not decode: refused as a whole
    }
    return 0;
}
