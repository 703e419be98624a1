/*
 * Defines the shared flags, the memory image and the data file names with their start-up values;
 * ResetSharedFlags writes those same values back.
 */
#include "runtime/SharedFlags.h"

int languageBase = 1000;
bool voiceAllowed = false;
bool useSapi5 = false;
bool voiceSelected = false;
bool soundsEnabled = true;
int soundVolume = 0;
bool brailleKeys = false;
bool brailleDisplay = true;
bool programStarted = false;
bool soundWaiting = false;

std::array<uint8_t, kMemorySize> memoryImage{};

std::string brailleTableName;
std::string echoKeysName;

// Keep each value here equal to its initializer above.
void ResetSharedFlags() {
    languageBase = 1000;
    voiceAllowed = false;
    useSapi5 = false;
    voiceSelected = false;
    soundsEnabled = true;
    soundVolume = 0;
    brailleKeys = false;
    brailleDisplay = true;
    programStarted = false;
    soundWaiting = false;
    memoryImage.fill(0);
    brailleTableName.clear();
    echoKeysName.clear();
}
