#pragma once
// The "SAPI 5" voice over the desktop speech service (speech-dispatcher): each Speak is one
// message, its BEGIN and END (or CANCEL) become the stream start and end events on the
// user-interface thread. Texts are Windows-1250, sent as UTF-8; is-XML texts go in SSML
// mode. The language follows the user interface (Slovak unless it is Czech or English).
//
// Every call to the service runs on a thread of the voice's own, so a wedged service never
// blocks the user interface. A service that cannot be reached, or that accepts a text but
// does not begin speaking it within kSpeechdBeginTimeout_ms, is given up: the texts not yet
// spoken, and all later ones, go to an espeak-ng voice of the voice's own, whose audio start
// and stop become the stream events. So is a service that begins a text and never ends it
// (kSpeechdEndTimeout_ms plus kSpeechdEndTimeoutPerByte_ms for each byte of the text).
// A service that closes the connection (it stopped or was killed) is given up the moment it
// does, and the text it was speaking is spoken again by the stand-in. The stand-in is not
// for ever: the first text after speechdRetryAfter_ms goes to the service again.

#include "runtime/DesktopVoice.h"

constexpr int kSpeechdBeginTimeout_ms = 1500;
constexpr int kSpeechdEndTimeout_ms = 2000;
constexpr int kSpeechdEndTimeoutPerByte_ms = 200;
constexpr int kSpeechdRetry_ms = 30000;
// kSpeechdRetry_ms; tests shorten it.
extern int speechdRetryAfter_ms;

// Sets createDesktopVoice to make this voice.
void InstallSpeechdVoice();

// Whether a voice made by it has given up the service for its stand-in.
bool SpeechdVoiceFellBack(const DesktopVoice& voice);
