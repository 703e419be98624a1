/*
 * Runs start-up in two halves that the caller calls in order. The first resets the screen to
 * kScreenLines empty lines and the shared flags to fixed start values, prepares speech and reads
 * the options. The second loads the memory image, opens the sound device and its bank, and loads
 * the braille table and key names. The caller owns the device and bank through the references it
 * passes in.
 */
#include "gui/StartUp.h"

#include <filesystem>

#include "input/BrailleTables.h"
#include "input/Chords.h"
#include "platform/SoundDevice.h"
#include "runtime/FileLocations.h"
#include "runtime/Host.h"
#include "runtime/KvError.h"
#include "runtime/Memory.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "speech/VoiceSelection.h"

SettingsChecks StartUpScreenSpeechAndOptions(ScreenMemo& screen) {
    screen.clear();
    while (screen.lineCount() < kScreenLines) screen.appendLine("");
    voiceSelected = false;
    useSapi5 = false;
    programStarted = false;
    voiceAllowed = false;
    soundsEnabled = true;
    soundVolume = 0;
    brailleKeys = false;
    PrepareSpeech();
    // The options are read only after PrepareSpeech, so the check on ttsEnum sees whatever that
    // preparation left.
    const SettingsChecks checks = LoadSettings(ttsEnum != nullptr);
    // A stored SAPI 5 choice also counts as a voice already selected.
    useSapi5 = voiceSelected = checks.usesapi5;
    return checks;
}

void StartUpMemorySoundsAndTables(std::unique_ptr<SoundDevice>& device, std::unique_ptr<SoundBank>& bank) {
    memoryImage.fill(0);
    // A memory image that cannot be used is reported, and the start-up goes on without it.
    RunGuarded(LoadRam);
    device = std::make_unique<SoundDevice>();
    device->Initialize();
    bank = std::make_unique<SoundBank>();
    bank->SetDevice(device.get());
    const std::string bankFile = DataFilePath("sounds.dat");
    if (!std::filesystem::exists(bankFile)) {
        runtimeHost.shell->showMessage(Text(kTextFileNotFound) + " sounds.dat");
        EndProcess();
    }
    bank->Items.LoadFromFile(bankFile);
    runtimeHost.waves = &bank->Items;
    brailleTableName = "czech.ebt";
    LoadBrailleTable();
    currentPrefix.clear();
    echoKeysName = Text(kTextKeyNamesFile) + ".eky";
    LoadEchoKeys();
}
