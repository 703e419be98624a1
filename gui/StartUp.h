#pragma once
// The start-up sequence behind the main window's creation: the empty screen, the flags, the
// voice and the stored options, then the memory image, the sound device and its bank, the
// braille table and the key names, in that order. The window captions its menus before it
// and shows the stored options between the two halves.

#include <memory>

#include "runtime/Settings.h"

class ScreenMemo;
class SoundBank;
class SoundDevice;

// The screen emptied to its 24 lines, the flags as a new start has them, speech prepared and
// the options read; returns the options the menu shows checked.
SettingsChecks StartUpScreenSpeechAndOptions(ScreenMemo& screen);

// The memory image from "ram.dat", the sound device opened and the sound bank read from
// "sounds.dat" (without it the program says so and ends), the braille table, the chord state
// and the key names of the interface language.
void StartUpMemorySoundsAndTables(std::unique_ptr<SoundDevice>& device, std::unique_ptr<SoundBank>& bank);
