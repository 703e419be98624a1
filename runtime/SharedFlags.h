#pragma once
// The options and state flags that the main window owns and the runtime, the speech output
// and the keyboard consult, with the process-wide memory image and the data file names.
// All of it is touched on the user-interface thread only.

#include <array>
#include <cstdint>
#include <string>

extern int languageBase;     // 1000 Czech, 2000 English, 3000 Slovak
extern bool voiceAllowed;    // speech output allowed
extern bool useSapi5;        // speak through the SAPI 5 voice
extern bool voiceSelected;   // an engine is ready
extern bool soundsEnabled;   // the Kvatra sounds play
extern int soundVolume;      // hundredths of a decibel, -10000..0
extern bool brailleDisplay;  // braille output on a display that BRLTTY drives
extern bool brailleKeys;     // six-key braille entry
extern bool programStarted;  // Start has been used since start-up
extern bool soundWaiting;    // a SOUND command waits for its duration

constexpr std::size_t kMemorySize = 65536;
extern std::array<uint8_t, kMemorySize> memoryImage;

extern std::string brailleTableName;  // "czech.ebt"
extern std::string echoKeysName;      // text 24 + ".eky"

// Puts every flag above back to its value at start-up (the memory image to zeros, the file
// names empty), as a test needs before it starts.
void ResetSharedFlags();
