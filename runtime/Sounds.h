#pragma once
// The sound commands of the BASIC program: SOUND, BEEP and CLICK over the sound bank.
// User-interface thread only.

#include <cstdint>
#include <vector>

extern uint8_t lastSoundSet;
extern int32_t lastDuration;

void PlaySound(const std::vector<double>& notes, double duration_ms, double soundSet);
void Beep();
void Click(double n);
// Ends a SOUND wait: its timer fired, or a key came in the main window.
void EndSoundWait();
