#pragma once
// The "SAPI 4" engine over espeak-ng, in process. espeak-ng's voices are the modes (Slovak
// first, then Czech, then the user-interface language, then the rest). One synthesis
// thread serves every voice: it takes the texts in order, streams the samples through one
// OpenAL source of the shared device, and posts the end of the audio to the
// user-interface thread. The start of the audio is reported before TextData returns.
//
// Levels in the engine's units: speed 80..450 words per minute, pitch 0..100, volume 32
// bits with the left channel in the low word (0..0xFFFF, full 0xFFFF). The control tags
// "\Spd=n\", "\Pit=n\" and "\Vol=n\" take the same units; a tag volume up to 0xFFFF sets
// both channels.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/InProcessVoice.h"

// Sets the two creators of `inProcessVoiceFactory`: the audio destination fails without an audio
// device, the enumerator without espeak-ng or its voices, so PrepareSpeech then leaves
// SAPI 4 out.
void InstallEspeakEngine();

// A TextData flag of this engine: the text carries SSML markup.
constexpr uint32_t kEspeakTextSsml = 0x100;

// A voice of the given language ("sk", "cs", "en") without going through the enumerator;
// the speech service's stand-in speaks through it. E_FAIL without espeak-ng or an audio
// device, E_INVALIDARG for a language no voice speaks.
HRESULT CreateEspeakCentral(const std::string& language, std::shared_ptr<ITTSCentral>* central);

// The samples a voice (by mode name) produces for a Windows-1250 text at a speed, exactly
// as they would be played (leading near-silence trimmed), synthesized in memory on the
// synthesis thread after the texts queued before it. Empty for an unknown voice.
std::vector<int16_t> EspeakRender(const std::string& modeName, const std::string& text, uint32_t speed_wpm);
