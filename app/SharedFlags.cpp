#include "app/SharedFlags.h"

int languageBase = 1000;
bool voiceAllowed = false;
bool useSapi5 = false;
bool voiceSelected = false;
bool soundsEnabled = true;
int soundVolume = 0;
bool brailleKeys = false;
bool programStarted = false;
bool soundWaiting = false;

std::array<uint8_t, kMemorySize> memoryImage{};

std::string brailleTableName;
std::string echoKeysName;
