#pragma once
// The catalogue of espeak-ng's voices: espeak-ng initialised once per process (on the
// user-interface thread, before the synthesis thread starts), its voices with the names the
// voice list shows and mode identifiers that stay the same from run to run. Read-only once
// filled, so the synthesis thread may read it too.

#include <string>
#include <vector>

#include "runtime/InProcessVoice.h"

struct EspeakVoice {
    std::string name;        // espeak-ng's name, UTF-8
    std::string modeName;    // the name in the voice list: its nearest Windows-1250 spelling
    std::string identifier;  // "zlw/sk"
    std::string language;    // primary language, "sk", "en-gb"
    int priority = 0;        // espeak-ng's preference for that language, lower first
    GUID modeId;
};

// Initialises espeak-ng and lists its voices at the first call; whether any voice is there.
bool InitEspeakVoices();
// In espeak-ng's order; empty before InitEspeakVoices.
const std::vector<EspeakVoice>& EspeakVoiceList();
// The voice whose list name is `name`, or null.
const EspeakVoice* VoiceByName(const std::string& name);
// Whether the voice speaks `language` ("sk") or one of its variants ("en" for "en-gb").
bool SpeaksLanguage(const EspeakVoice& voice, const std::string& language);

// The voices' sample rate in hertz (espeak-ng's 22050); 0 before espeak-ng is initialised.
int EspeakSampleRate();
