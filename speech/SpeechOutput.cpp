#include "speech/SpeechOutput.h"

#include <cstdio>

#include "runtime/Host.h"
#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"

std::shared_ptr<ITTSNotifySink> notifySink;
SpeechOutputPort speechOutputPort;
std::unique_ptr<DesktopVoice> voice5;

namespace {

constexpr uint8_t kSpeechRow = 2;      // Windows-1250 row of nationalLetters
constexpr double kCapitalNote = 2000;  // the tone before a capital letter
constexpr double kCapitalTone_ms = 20;
constexpr double kCapitalSoundSet = 1;

// Plain text to the connected SAPI 4 voice, with its terminating NUL. Without a connected
// voice there is nobody to speak to.
void Sapi4TextData(const std::string& text) {
    if (!ttsCentral) return;
    CheckResult(ttsCentral->TextData(CHARSET_TEXT, 0, text.c_str(), text.size() + 1));
}

void Sapi5Speak(const std::string& text, int flags) {
    if (voice5) voice5->Speak(text, flags);
}

// A speaking flag that no engine is left to lower (no voice connected, or the voice object
// gone) is stale: it falls here, so no wait can hang on it.
void LowerStaleFlags() {
    if (!ttsCentral) sapi4Speaking = false;
    if (!voice5) sapi5Speaking = false;
}

// The SAPI 4 wait: it lasts while the engine reports audio playing. The flag is not raised
// beforehand; the engine reports the start of audio before TextData returns.
void WaitSapi4() {
    LowerStaleFlags();
    runtimeHost.pump->waitWhile(sapi4Speaking);
}

}  // namespace

void CheckResult(HRESULT hr) {
    if (!Failed(hr)) return;
    char message[48];
    std::snprintf(message, sizeof message, "Speech engine error 0x%08X", static_cast<unsigned>(hr));
    throw KvError(message);
}

HRESULT TTTSNotifySink::AudioStart(uint64_t) {
    sapi4Speaking = true;
    return S_OK;
}

HRESULT TTTSNotifySink::AudioStop(uint64_t) {
    sapi4Speaking = false;
    return S_OK;
}

void voice5StartStream() { sapi5Speaking = true; }

void voice5EndStream() { sapi5Speaking = false; }

void Speak(const std::string& text) {
    if (useSapi5) {
        Sapi5Speak(text, SVSFlagsAsync);
        return;
    }
    if (voiceAllowed && !text.empty()) Sapi4TextData(text);
}

void SpeakWait(const std::string& text) {
    if (useSapi5) {
        // Without a voice object nothing would ever lower the flag.
        if (text.empty() || !voice5) return;
        sapi5Speaking = true;
        voice5->Speak(text, SVSFlagsAsync);
        runtimeHost.pump->waitWhile(sapi5Speaking);
        return;
    }
    if (voiceAllowed && !text.empty()) {
        Sapi4TextData(text);
        WaitSapi4();
    }
}

void SpeakKey(const std::string& text) {
    if (!voiceSelected) return;
    if (text.empty() || text == std::string(1, '\0')) return;
    const auto first = static_cast<uint8_t>(text[0]);
    // The tone comes before the name, whether or not the character has one.
    if (text.size() == 1 && IsCapitalLetter(first, kSpeechRow))
        PlaySound({kCapitalNote}, kCapitalTone_ms, kCapitalSoundSet);
    const std::string name = EchoText(first);
    if (name.empty()) return;
    if (useSapi5) {
        // The name may carry markup.
        Sapi5Speak(name, SVSFlagsAsync | SVSFIsXML);
        return;
    }
    Sapi4TextData(name);
    WaitSapi4();
}

void StopSpeech() {
    // The speaking flag falls when the engine reports the stop.
    if (useSapi5)
        Sapi5Speak("", SVSFPurgeBeforeSpeak);
    else if (voiceSelected && sapi4Speaking && ttsCentral)
        CheckResult(ttsCentral->AudioReset());
    // A wait on the engine that is not the chosen one any more (switched while it spoke)
    // ends as well, and so does one on a flag that nothing is left to lower.
    if (sapi4Speaking && ttsCentral && useSapi5) CheckResult(ttsCentral->AudioReset());
    if (sapi5Speaking && !useSapi5) Sapi5Speak("", SVSFPurgeBeforeSpeak);
    LowerStaleFlags();
}

void CutForNextKey() {
    StopSpeech();
    if (soundWaiting) EndSoundWait();
}
