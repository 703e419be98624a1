#pragma once
// The settings file (beside the executable; for an installed copy in the user's XDG
// configuration folder, see runtime/FileLocations.h): Windows profile-file semantics
// (sections and keys matched without regard to case, "0x" hexadecimal integers, every write
// reaching the file at once). Each write replaces the file atomically. A refused write raises
// KvError("Unable to write to <path>").

#include <string>

// Path of the settings file: the executable's path with its extension replaced by ".ini"
// (installed: the same name in the XDG folder). Start-up sets it; tests point it into a
// temporary folder.
extern std::string settingsFileName;

bool SettingsFileExists();
int ReadIniInteger(const std::string& section, const std::string& key, int defaultValue);
bool ReadIniBool(const std::string& section, const std::string& key, bool defaultValue);
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue);
void WriteIniInteger(const std::string& section, const std::string& key, int value);
void WriteIniBool(const std::string& section, const std::string& key, bool value);
void WriteIniString(const std::string& section, const std::string& key, const std::string& value);

// Every setting the program keeps: its section and key, spelled as a write creates them in
// a new file (reading ignores case).
struct SettingKey {
    const char* section;
    const char* key;
};
inline constexpr SettingKey kLanguageSetting{"environment", "language"};
inline constexpr SettingKey kVoiceAllowedSetting{"voice", "voiceallowed"};
inline constexpr SettingKey kKvatraSoundsSetting{"sounds", "kvatrasounds"};
inline constexpr SettingKey kSoundVolumeSetting{"sounds", "sndvolume"};
inline constexpr SettingKey kBrailleKeysSetting{"keyboard", "braillekeys"};
inline constexpr SettingKey kBrailleDisplaySetting{"braille", "display"};
inline constexpr SettingKey kSapi5Setting{"Voice", "SAPI5"};
inline constexpr SettingKey kVoicePersonSetting{"Voice", "person"};
inline constexpr SettingKey kVoicePitchSetting{"Voice", "pitch"};
inline constexpr SettingKey kVoiceSpeedSetting{"Voice", "speed"};
inline constexpr SettingKey kVoiceVolumeSetting{"Voice", "volume"};

inline int ReadIniInteger(const SettingKey& s, int defaultValue) {
    return ReadIniInteger(s.section, s.key, defaultValue);
}
inline bool ReadIniBool(const SettingKey& s, bool defaultValue) { return ReadIniBool(s.section, s.key, defaultValue); }
inline std::string ReadIniString(const SettingKey& s, const std::string& defaultValue) {
    return ReadIniString(s.section, s.key, defaultValue);
}
inline void WriteIniInteger(const SettingKey& s, int value) { WriteIniInteger(s.section, s.key, value); }
inline void WriteIniBool(const SettingKey& s, bool value) { WriteIniBool(s.section, s.key, value); }
inline void WriteIniString(const SettingKey& s, const std::string& value) { WriteIniString(s.section, s.key, value); }

// The integer reading rule on its own: the whole value is a decimal number (with an
// optional sign) or, after "0x"/"0X", a hexadecimal one of up to 32 bits; anything else
// ("12abc", "", out of range) gives the default. Shared with the fuzz target.
int ParseIniInteger(const std::string& value, int defaultValue);

void LoadLanguage();
void SaveLanguage();

// What LoadSettings found for the main window's two check items.
struct SettingsChecks {
    bool usesapi5 = false;
    bool braillekeyboard = false;
    bool brailledisplay = true;
};
// Reads the option keys into the flags; `sapi4Available` is whether `ttsEnum` exists
// (the first-run default of voiceallowed). Returns the check states for the menu.
SettingsChecks LoadSettings(bool sapi4Available);
void SaveSettings();
