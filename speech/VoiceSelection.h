#pragma once
// The SAPI 4 voice choice: the engine enumerator, the voice list and the three level track
// bars held as plain state (the voice settings window shows and edits them), recording and
// connecting a voice, level ranges and the control tags of level changes, and the voice
// keys of the settings file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/InProcessVoice.h"

extern std::shared_ptr<IAudioMultiMediaDevice> audioDestination;
extern std::shared_ptr<ITTSEnum> ttsEnum;        // empty: SAPI 4 is not available
extern std::shared_ptr<ITTSCentral> ttsCentral;  // the connected voice
extern std::shared_ptr<ITTSAttributes> ttsAttributes;
extern std::unique_ptr<TTSMODEINFO> currentMode;  // the voice recorded by voicelistClick
extern uint32_t notifyKey;

// A track bar: range, position, tick frequency, enabled state; every change of position
// runs onChange (the level change handler).
struct TrackBar {
    int min = 0, max = 10, position = 0, frequency = 1;
    bool enabled = false;
    std::function<void()> onChange;
    void SetMax(int value);
    void SetMin(int value);
    void SetPosition(int value);  // kept within min..max; runs onChange when it changes
};

// The state of the voice settings window that the speech output works on.
struct VoiceControls {
    std::vector<std::string> voicelist;  // mode names in enumeration order
    int itemIndex = -1;                  // selected item, -1 none
    TrackBar speedtb, pitchtb, volumetb;
    bool speedstaticEnabled = false, pitchstaticEnabled = false, volumestaticEnabled = false;
    bool dialogActive = false;      // the voice settings window is the active window
    std::function<void()> changed;  // the window refreshes its widgets
};
// Starts with the three track bars' onChange set to their level change handlers.
extern VoiceControls voiceControls;

// Runs voiceControls.changed when the window has set it.
void VoiceControlsChanged();

// The characters that end a spoken word: carriage return, space and comma. Empty until the
// voice settings window is created.
extern std::string wordDelimiters;

// The word that starts at `position` of `text`: up to the next delimiter or the end; empty
// on a delimiter or past the end. What the input dialog and the review read with Ctrl+arrows.
std::string WordAt(const std::string& text, std::size_t position);

void PrepareSpeech();
void EnumerateVoices();
void voicelistClick();
void SelectVoice();
void speedtbChange();
void pitchtbChange();
void volumetbChange();

// The Voice keys of the settings file. A stored voice that is not in the list shows text 43
// with its name and ends the process.
void LoadVoiceSettings();
void SaveVoiceSettings();

// Lets go of every engine and voice and puts the speech state (the speaking flags, the
// voice list and the levels; the track bars keep their handlers) back to its start, as a
// test needs before it starts.
void ResetSpeechState();
