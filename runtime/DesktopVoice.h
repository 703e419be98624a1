#pragma once
// The "SAPI 5" voice: Speak with the async, purge-before-speak and is-XML flags, event
// interests, and the stream start and end events (always delivered on the user-interface
// thread). The real one speaks through the desktop speech service (platform/SpeechdVoice);
// tests use a fake.

#include <functional>
#include <memory>
#include <string>

enum SpeechVoiceSpeakFlags {
    SVSFDefault = 0,
    SVSFlagsAsync = 1,
    SVSFPurgeBeforeSpeak = 2,
    SVSFIsXML = 8,
};
constexpr int SVEAllEvents = 33790;

class DesktopVoice {
public:
    virtual ~DesktopVoice() = default;
    // The first call connects the voice; a voice that cannot be reached throws KvError.
    virtual void SetEventInterests(int interests) = 0;
    virtual void Speak(const std::string& text, int flags) = 0;  // Windows-1250 text

    std::function<void()> OnStartStream;
    std::function<void()> OnEndStream;
};

// Creates the SAPI 5 voice object; tests replace it.
extern std::function<std::unique_ptr<DesktopVoice>()> createDesktopVoice;
