#pragma once
// Key names for tests that check echoes: every printable ASCII key is named "key <c>" and
// every other code has no name, so an echo in a test reads plainly.

#include <cstdint>
#include <string>

#include "speech/SpeechState.h"

inline void UseAsciiKeyNames() {
    echoKeys.fill(echokeytype{});
    for (int code = 32; code < 127; ++code)
        echoKeys[code] = {static_cast<uint8_t>(code), "key " + std::string(1, char(code))};
}
