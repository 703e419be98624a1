#pragma once
// A fake speech engine pair for tests: a SAPI 4 engine (enumerator, voices, attributes,
// notifications) and a SAPI 5 voice, both recording every call as a text line in one log.
//
//     FakeHost host;                 // the runtime ports, with the FakePump
//     FakeSpeech speech(host.pump);  // installs inProcessVoiceFactory and createDesktopVoice
//     speech.connectSapi4();         // PrepareSpeech, list the voices, connect the preferred one
//     PrintText("Hello", 0);
//     EXPECT_EQ(speech.spoken(), (std::vector<std::string>{"Hello"}));
//
// spoken() lists the texts handed to either engine to be spoken, in order: SAPI 4 TextData
// texts (without their NUL) and the texts of SAPI 5 Speak calls, markup included; control
// tags (Inject) and the empty text of a purge are not speech. clearLog() forgets both.
//
// Timing, as the real engines behave (but see speakInRealTime): TextData reports AudioStart to the registered sinks
// before it returns; AudioStop comes later, when a wait finds the pump idle. A SAPI 5 Speak
// queues a stream; a wait finding the pump idle delivers OnStartStream and then, on the next
// idle pass, OnEndStream. A purge (flag 2) drops the queued streams and ends the one that
// has started.
//
// Log lines (log()):
//   "createAudioDestination", "createEnumerator" (the creations of PrepareSpeech),
//   "Reset", "Next" (the enumerator), "Select <voice name>",
//   "TextData <text>", "Inject <tag>", "AudioReset", "Register", "UnRegister <key>",
//   "QueryAttributes", "SpeedGet <value>", "SpeedSet <value>", "PitchGet ...", "PitchSet ...",
//   "VolumeGet ...", "VolumeSet ..." (a Get or Set answering E_NOTIMPL logs "<call> E_NOTIMPL"),
//   "SpVoice.EventInterests <n>", "SpVoice.Speak <flags> <text>".
// Register hands out the keys 1, 2, 3...

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/DesktopVoice.h"
#include "runtime/InProcessVoice.h"

class FakePump;

// One attribute of the fake voice: Set clamps to min..max (as unsigned numbers), Get answers
// the value. Either may answer E_NOTIMPL instead.
struct FakeAttribute {
    uint32_t min = 0, max = 0, value = 0;
    bool getNotImpl = false, setNotImpl = false;
};

struct FakeSpeechState;

class FakeSpeech {
public:
    // Starts from a fresh speech state (ResetSpeechState), so that tests run one after the
    // other in one process do not see each other's engines.
    explicit FakeSpeech(FakePump& pump);
    ~FakeSpeech();  // uninstalls the creators; objects still held keep working, silently
    FakeSpeech(const FakeSpeech&) = delete;
    FakeSpeech& operator=(const FakeSpeech&) = delete;

    // The voices the enumerator lists, in order (set before PrepareSpeech/EnumerateVoices).
    std::vector<std::string>& voices();
    // Speed 50..350 at 150, pitch 50..200 at 100, volume 0..0xFFFF at 0xFFFF by default.
    FakeAttribute& speed();
    FakeAttribute& pitch();
    FakeAttribute& volume();
    // A call whose name is listed answers that code instead of working ("TextData",
    // "Inject", "AudioReset", "Register", "UnRegister", "Select", "QueryAttributes", "Reset",
    // "Next", "createAudioDestination", "createEnumerator"). "SpVoice.EventInterests" and
    // "SpVoice.Speak" make the SAPI 5 voice throw KvError.
    std::map<std::string, HRESULT>& failures();

    const std::vector<std::string>& log() const;
    std::vector<std::string> spoken() const;
    void clearLog();
    // Log lines that start with `prefix`.
    std::vector<std::string> calls(const std::string& prefix) const;

    // The SAPI 4 voice is audible (between AudioStart and AudioStop).
    bool sapi4Audible() const;

    // From now on the SAPI 4 voice speaks in real time, on the real event loop: each text
    // sounds for text_ms (a Qt timer), and AudioReset cuts it, its AudioStop arriving as a
    // posted event. heard() then lists each text as it ended: "whole <text>" or "cut <text>".
    void speakInRealTime(int text_ms);
    std::vector<std::string> heard() const;

    // Ready-made set-ups for tests of other modules.
    // PrepareSpeech, a notification sink, EnumerateVoices, SelectVoice; voiceAllowed true,
    // useSapi5 false.
    void connectSapi4();
    // voice5 from the fake with the stream handlers of the voice settings window; useSapi5
    // and voiceSelected true.
    void useSapi5Voice();

private:
    std::shared_ptr<FakeSpeechState> state_;
};

// The speech modules' own state back to its start: speaking flags down, no engine objects,
// no recorded voice, an empty voice list and default track bars (their change handlers and
// the window's `changed` hook stay). The shared flags (voiceAllowed, useSapi5,
// voiceSelected) are left alone.
