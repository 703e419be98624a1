/*
 * Initialises espeak-ng once for synchronous output and builds the voice list from
 * espeak_ListVoices, giving each voice a mode identifier hashed from its espeak-ng identifier and
 * made unique within the list. The outcome of the first call is kept, so later calls neither retry
 * nor list again. Lookups by list name and language scan that list in espeak-ng's order.
 */
#include "platform/EspeakVoices.h"

#include <algorithm>
#include <cstdint>
#include <espeak-ng/speak_lib.h>

#include "platform/EspeakEngine.h"
#include "runtime/cp1250.h"

namespace {

constexpr int kEspeakBuffer_ms = 20;

bool espeakTried = false;
bool espeakReady = false;
int espeakRate_hz = 0;
std::vector<EspeakVoice> espeakVoices;

uint64_t Fnv1a(const std::string& text, uint64_t hash) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A mode identifier that stays the same from run to run: a hash of the voice identifier.
GUID ModeIdOf(const std::string& identifier) {
    const uint64_t a = Fnv1a(identifier, 0xcbf29ce484222325ull);
    // The second hash is seeded from the first, so Data4's bytes do not repeat the bits that fill
    // Data1 to Data3.
    const uint64_t b = Fnv1a(identifier, a ^ 0x9e3779b97f4a7c15ull);
    GUID id;
    // The top 32 bits of a go to Data1, the next 16 to Data2 and the low 16 to Data3; b fills
    // Data4 from its lowest byte up.
    id.Data1 = static_cast<uint32_t>(a >> 32);
    id.Data2 = static_cast<uint16_t>(a >> 16);
    id.Data3 = static_cast<uint16_t>(a);
    for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<uint8_t>(b >> (8 * i));
    return id;
}

}  // namespace

bool InitEspeakVoices() {
    // A failed first attempt stays failed: later calls return false without initialising again.
    if (espeakTried) return espeakReady;
    espeakTried = true;
    // The return value is the sample rate in hertz, or zero or less when initialisation fails.
    espeakRate_hz = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kEspeakBuffer_ms, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (espeakRate_hz <= 0) {
        espeakRate_hz = 0;
        return false;
    }
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        EspeakVoice voice;
        voice.name = list[i]->name ? list[i]->name : "";
        voice.identifier = list[i]->identifier ? list[i]->identifier : voice.name;
        voice.modeName = Utf8ToCp1250Nearest(voice.name);
        if (list[i]->languages && list[i]->languages[0]) {
            // The first byte of languages is the priority, and the language name follows it; only
            // this first language is kept.
            voice.priority = static_cast<unsigned char>(list[i]->languages[0]);
            voice.language = list[i]->languages + 1;
        }
        voice.modeId = ModeIdOf(voice.identifier);
        // Identifiers are unique; should two hash alike, the later one moves on.
        while (std::any_of(espeakVoices.begin(), espeakVoices.end(),
                           [&](const EspeakVoice& v) { return v.modeId == voice.modeId; }))
            ++voice.modeId.Data1;
        // A voice with an empty name is dropped, and since the collision check looks only at kept
        // voices, its identifier reserves nothing.
        if (!voice.name.empty()) espeakVoices.push_back(voice);
    }
    // Ready only when at least one voice with a name was listed.
    espeakReady = !espeakVoices.empty();
    return espeakReady;
}

const std::vector<EspeakVoice>& EspeakVoiceList() { return espeakVoices; }

const EspeakVoice* VoiceByName(const std::string& name) {
    for (const EspeakVoice& voice : espeakVoices)
        if (voice.modeName == name) return &voice;
    return nullptr;
}

// For the voice "en-gb" and "en", the language is longer, starts with "en" and has '-' at index 2,
// so it matches; for a voice "eng", index 2 is 'g', so it does not.
bool SpeaksLanguage(const EspeakVoice& voice, const std::string& language) {
    return voice.language == language ||
           (voice.language.size() > language.size() && voice.language.compare(0, language.size(), language) == 0 &&
            voice.language[language.size()] == '-');
}

int EspeakSampleRate() { return espeakRate_hz; }
