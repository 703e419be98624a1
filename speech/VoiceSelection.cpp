#include "speech/VoiceSelection.h"

#include <algorithm>
#include <cstring>

#include "runtime/Host.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"

std::shared_ptr<IAudioMultiMediaDevice> audioDestination;
std::shared_ptr<ITTSEnum> ttsEnum;
std::shared_ptr<ITTSCentral> ttsCentral;
std::shared_ptr<ITTSAttributes> ttsAttributes;
std::unique_ptr<TTSMODEINFO> currentMode;
uint32_t notifyKey = 0;

namespace {

VoiceControls MakeVoiceControls() {
    VoiceControls controls;
    controls.speedtb.onChange = speedtbChange;
    controls.pitchtb.onChange = pitchtbChange;
    controls.volumetb.onChange = volumetbChange;
    return controls;
}

}  // namespace

VoiceControls voiceControls = MakeVoiceControls();
std::string wordDelimiters;

std::string WordAt(const std::string& text, std::size_t position) {
    if (position >= text.size()) return {};
    const std::size_t end = text.find_first_of(wordDelimiters, position);
    return text.substr(position, end == std::string::npos ? std::string::npos : end - position);
}

namespace {

const char* const kPreferredVoice = "Jakub";
constexpr uint32_t kSpeedHigh = 0xFFFFFFFFu;
constexpr uint16_t kPitchHigh = 0xFFFFu;
constexpr uint32_t kVolumeHigh = 0xFFFFFFFFu;
constexpr int kVolumeScale = 256;  // a volume step is the high byte of the engine's volume

// Lower case of a Windows-1250 letter, for comparing voice names without regard to case.
uint8_t LowerCp1250(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint8_t>(c + 0x20);
    switch (c) {
        case 0x8A: return 0x9A;  // Š
        case 0x8C: return 0x9C;  // Ś
        case 0x8D: return 0x9D;  // Ť
        case 0x8E: return 0x9E;  // Ž
        case 0x8F: return 0x9F;  // Ź
        case 0xA3: return 0xB3;  // Ł
        case 0xA5: return 0xB9;  // Ą
        case 0xAA: return 0xBA;  // Ş
        case 0xAF: return 0xBF;  // Ż
        case 0xBC: return 0xBE;  // Ľ
        default: return c;
    }
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerCp1250(static_cast<uint8_t>(a[i])) != LowerCp1250(static_cast<uint8_t>(b[i]))) return false;
    return true;
}

std::string ModeName(const TTSMODEINFO& mode) {
    return std::string(mode.szModeName, strnlen(mode.szModeName, sizeof mode.szModeName));
}

// The range of one attribute: the current value, then the values the engine settles on for
// the lowest and the highest request, then the current value again. Only E_NOTIMPL counts:
// an attribute that the engine lacks leaves its track bar as it was.
template <typename T, typename Get, typename Set>
bool ProbeRange(Get get, Set set, T high, T& minimum, T& maximum, T& current) {
    if (get(&current) == E_NOTIMPL) return false;
    if (set(current) == E_NOTIMPL) return false;
    set(T{0});
    get(&minimum);
    set(high);
    get(&maximum);
    set(current);
    return true;
}

int TickFrequency(uint32_t maximum, uint32_t minimum) {
    return static_cast<int>(static_cast<uint32_t>(maximum - minimum) / 10);
}

int VolumeStep(uint32_t volume) { return static_cast<int>((volume >> 8) & 0xFF); }

// A level as a control tag to the connected voice, then its value spoken while the voice
// settings window is active.
void LevelChange(const char* tagName, int position, int scale) {
    if (ttsCentral) {
        CheckResult(ttsCentral->AudioReset());
        const std::string tag = std::string("\\") + tagName + "=" + std::to_string(position * scale) + "\\";
        CheckResult(ttsCentral->Inject(tag.c_str()));
    }
    if (voiceControls.dialogActive) SpeakWait(std::to_string(position));
}

// A released voice reports nothing more, so its audio stop would never lower the flag: it
// falls here, ending any wait on the released voice.
void ReleaseVoice() {
    ttsAttributes.reset();
    ttsCentral.reset();
    sapi4Speaking = false;
}

}  // namespace

void TrackBar::SetMax(int value) {
    if (value < min) min = value;
    max = value;
    SetPosition(position);
}

void TrackBar::SetMin(int value) {
    if (value > max) max = value;
    min = value;
    SetPosition(position);
}

void TrackBar::SetPosition(int value) {
    value = std::clamp(value, min, max);
    if (value == position) return;
    position = value;
    if (onChange) onChange();
}

void VoiceControlsChanged() {
    if (voiceControls.changed) voiceControls.changed();
}

void PrepareSpeech() {
    ReleaseVoice();
    ttsEnum.reset();
    audioDestination.reset();
    currentMode.reset();
    // Failures end the preparation silently: an empty ttsEnum means SAPI 4 is missing.
    if (!inProcessVoiceFactory.createAudioDestination ||
        Failed(inProcessVoiceFactory.createAudioDestination(&audioDestination))) {
        audioDestination.reset();
        return;
    }
    if (!inProcessVoiceFactory.createEnumerator || Failed(inProcessVoiceFactory.createEnumerator(&ttsEnum)))
        ttsEnum.reset();
}

void EnumerateVoices() {
    if (!ttsEnum) return;
    auto& list = voiceControls.voicelist;
    CheckResult(ttsEnum->Reset());
    TTSMODEINFO mode;
    uint32_t fetched = 0;
    CheckResult(ttsEnum->Next(1, &mode, &fetched));
    while (fetched > 0) {
        list.push_back(ModeName(mode));
        fetched = 0;
        CheckResult(ttsEnum->Next(1, &mode, &fetched));
    }
    if (!list.empty()) {
        const auto preferred = std::find(list.begin(), list.end(), kPreferredVoice);
        voiceControls.itemIndex = preferred != list.end() ? static_cast<int>(preferred - list.begin()) : 0;
    }
    VoiceControlsChanged();
    if (!list.empty()) voicelistClick();
}

void voicelistClick() {
    if (!ttsEnum) return;
    const int index = voiceControls.itemIndex;
    // No selected item: the recorded voice stays as it was.
    if (index < 0 || index >= static_cast<int>(voiceControls.voicelist.size())) return;
    if (voiceControls.dialogActive && ttsCentral) CheckResult(ttsCentral->AudioReset());
    CheckResult(ttsEnum->Reset());
    // The list holds the voices once per listing (allowing speech again lists them anew), so
    // an item past the engine's voices is a further copy: it stands for the voice at the
    // same place in the first one.
    std::vector<TTSMODEINFO> modes;
    TTSMODEINFO mode;
    for (int i = 0; i <= index; ++i) {
        uint32_t fetched = 0;
        CheckResult(ttsEnum->Next(1, &mode, &fetched));
        if (fetched == 0) break;
        modes.push_back(mode);
    }
    // An engine that now lists no voices records nothing.
    if (modes.empty()) return;
    currentMode = std::make_unique<TTSMODEINFO>(modes[static_cast<std::size_t>(index) % modes.size()]);
    if (voiceControls.dialogActive) SpeakWait(voiceControls.voicelist[index]);
}

void SelectVoice() {
    // Nothing recorded (an engine without voices): nothing to connect.
    if (!ttsEnum || !currentMode) return;
    if (voiceSelected && ttsCentral) CheckResult(ttsCentral->UnRegister(notifyKey));
    ReleaseVoice();
    CheckResult(ttsEnum->Select(currentMode->gModeID, &ttsCentral, audioDestination));
    voiceSelected = true;
    CheckResult(ttsCentral->QueryAttributes(&ttsAttributes));
    ITTSAttributes& attributes = *ttsAttributes;

    uint32_t speedMin = 0, speedMax = 0, speed = 0;
    if (ProbeRange<uint32_t>([&](uint32_t* v) { return attributes.SpeedGet(v); },
                             [&](uint32_t v) { return attributes.SpeedSet(v); }, kSpeedHigh, speedMin, speedMax,
                             speed)) {
        auto& tb = voiceControls.speedtb;
        tb.SetMax(static_cast<int>(speedMax));
        tb.SetMin(static_cast<int>(speedMin));
        tb.SetPosition(static_cast<int>(speed));
        tb.frequency = TickFrequency(speedMax, speedMin);
    }

    uint16_t pitchMin = 0, pitchMax = 0, pitch = 0;
    if (ProbeRange<uint16_t>([&](uint16_t* v) { return attributes.PitchGet(v); },
                             [&](uint16_t v) { return attributes.PitchSet(v); }, kPitchHigh, pitchMin, pitchMax,
                             pitch)) {
        auto& tb = voiceControls.pitchtb;
        tb.SetMax(pitchMax);
        tb.SetMin(pitchMin);
        tb.SetPosition(pitch);
        tb.frequency = TickFrequency(pitchMax, pitchMin);
    }

    uint32_t volumeMin = 0, volumeMax = 0, volume = 0;
    if (ProbeRange<uint32_t>([&](uint32_t* v) { return attributes.VolumeGet(v); },
                             [&](uint32_t v) { return attributes.VolumeSet(v); }, kVolumeHigh, volumeMin, volumeMax,
                             volume)) {
        auto& tb = voiceControls.volumetb;
        tb.SetMax(VolumeStep(volumeMax));
        tb.SetMin(VolumeStep(volumeMin));
        tb.SetPosition(VolumeStep(volume));
    }

    voiceControls.speedtb.enabled = true;
    voiceControls.speedstaticEnabled = true;
    voiceControls.pitchtb.enabled = true;
    voiceControls.pitchstaticEnabled = true;
    voiceControls.volumetb.enabled = true;
    voiceControls.volumestaticEnabled = true;
    VoiceControlsChanged();

    CheckResult(ttsCentral->Register(notifySink, &notifyKey));
}

void speedtbChange() { LevelChange("Spd", voiceControls.speedtb.position, 1); }

void pitchtbChange() { LevelChange("Pit", voiceControls.pitchtb.position, 1); }

void volumetbChange() { LevelChange("Vol", voiceControls.volumetb.position, kVolumeScale); }

void LoadVoiceSettings() {
    if (!voiceAllowed) return;
    const std::string person = ReadIniString(kVoicePersonSetting, "");
    if (person.empty()) return;
    const auto& list = voiceControls.voicelist;
    const auto match = std::find_if(list.begin(), list.end(),
                                    [&](const std::string& item) { return SameTextIgnoringCase(item, person); });
    if (match == list.end()) {
        // The stored voice is no longer installed: nothing is saved on the way out.
        runtimeHost.shell->showMessage(Text(kTextVoiceNotFound) + " " + person);
        runtimeHost.shell->endProcess();
    }
    voiceControls.itemIndex = static_cast<int>(match - list.begin());
    VoiceControlsChanged();
    voicelistClick();
    SelectVoice();
    voiceControls.pitchtb.SetPosition(ReadIniInteger(kVoicePitchSetting, 0));
    voiceControls.speedtb.SetPosition(ReadIniInteger(kVoiceSpeedSetting, 0));
    voiceControls.volumetb.SetPosition(ReadIniInteger(kVoiceVolumeSetting, 255));
    VoiceControlsChanged();
}

void SaveVoiceSettings() {
    const int index = voiceControls.itemIndex;
    const bool selected = index >= 0 && index < static_cast<int>(voiceControls.voicelist.size());
    WriteIniString(kVoicePersonSetting, selected ? voiceControls.voicelist[index] : std::string());
    WriteIniInteger(kVoicePitchSetting, voiceControls.pitchtb.position);
    WriteIniInteger(kVoiceSpeedSetting, voiceControls.speedtb.position);
    WriteIniInteger(kVoiceVolumeSetting, voiceControls.volumetb.position);
}

void ResetSpeechState() {
    sapi4Speaking = false;
    sapi5Speaking = false;
    ttsCentral.reset();
    ttsAttributes.reset();
    ttsEnum.reset();
    audioDestination.reset();
    currentMode.reset();
    notifyKey = 0;
    notifySink.reset();
    voice5.reset();
    voiceControls.voicelist.clear();
    voiceControls.itemIndex = -1;
    for (TrackBar* tb : {&voiceControls.speedtb, &voiceControls.pitchtb, &voiceControls.volumetb}) {
        auto onChange = std::move(tb->onChange);
        *tb = TrackBar{};
        tb->onChange = std::move(onChange);
    }
    voiceControls.speedstaticEnabled = voiceControls.pitchstaticEnabled = voiceControls.volumestaticEnabled = false;
    voiceControls.dialogActive = false;
}
