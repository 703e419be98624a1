#pragma once
// The four speech operations and the SAPI 4 notification sink. Speech goes to SAPI 5 when
// `useSapi5` is set, else to the connected SAPI 4 voice (`ttsCentral`, VoiceSelection.h).
// The waits pump the event loop through `runtimeHost.pump` until the speaking flag falls.

#include <memory>
#include <string>

#include "runtime/DesktopVoice.h"
#include "runtime/Host.h"
#include "runtime/InProcessVoice.h"

void Speak(const std::string& text);
void SpeakWait(const std::string& text);
void SpeakKey(const std::string& text);
void StopSpeech();
// What a key that has to wait for the key handler before it does at once: the handler's
// speech stops and a SOUND it waits on (the tone before a capital) ends, so that the
// handler returns and the key follows.
void CutForNextKey();

// SpeakWait as the runtime's speech port; the program puts it in `runtimeHost.speech`.
class SpeechOutputPort : public SpeechPort {
public:
    void speakWait(const std::string& text) override { SpeakWait(text); }
};
extern SpeechOutputPort speechOutputPort;

// The notification sink: AudioStart raises `sapi4Speaking`, AudioStop lowers it.
class TTTSNotifySink : public ITTSNotifySink {
public:
    HRESULT AttribChanged(uint32_t) override { return S_OK; }
    HRESULT AudioStart(uint64_t) override;
    HRESULT AudioStop(uint64_t) override;
    HRESULT Visual(uint64_t, char, char, uint32_t, const void*) override { return S_OK; }
};

extern std::shared_ptr<ITTSNotifySink> notifySink;
// The SAPI 5 voice of the voice settings window (`voice5`), connected at its creation.
extern std::unique_ptr<DesktopVoice> voice5;
// Its stream events: the start raises `sapi5Speaking`, the end lowers it.
void voice5StartStream();
void voice5EndStream();

// Raises KvError carrying the code when `hr` is a failure.
void CheckResult(HRESULT hr);
