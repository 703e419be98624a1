// The Kvatra sounds: SOUND (PlaySound), BEEP and CLICK, played from the named waves of the
// sound bank through runtimeHost.waves, with the SOUND wait on the main window's timer.

#include "runtime/Sounds.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/Host.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"

// The sound set and the duration of the last SOUND that played (RuntimeReset sets both
// back to 1 before each run).
uint8_t lastSoundSet = 1;
int32_t lastDuration = 1;

namespace {

// A BASIC number truncated toward zero, held within the 32-bit range (not a number: 0).
int32_t Truncated(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

std::string ToneName(std::size_t channel, int32_t set) { return "snd" + std::to_string(channel) + std::to_string(set); }

// A note's playback rate: 64 hertz per unit of the truncated note, a note of 0 as 2.
int RateOf(double note) {
    int64_t n = Truncated(note);
    if (n == 0) n = 2;
    const int64_t rate_hz = 64 * n;
    // Beyond the int range the wave refuses the rate anyway, as it refuses anything above
    // its maximum; keep the refusal without overflowing.
    if (rate_hz > std::numeric_limits<int>::max() || rate_hz < std::numeric_limits<int>::min()) return 0;
    return static_cast<int>(rate_hz);
}

void StopTones(std::size_t channels, int32_t set) {
    for (std::size_t k = 1; k <= channels; ++k) runtimeHost.waves->find(ToneName(k, set)).stop();
}

}  // namespace

void EndSoundWait() {
    soundWaiting = false;
    if (runtimeHost.timer) runtimeHost.timer->setEnabled(false);
}

void PlaySound(const std::vector<double>& notes, double duration_ms, double soundSet) {
    if (!soundsEnabled) return;
    if (soundSet > 9) soundSet = lastSoundSet;
    if (!(duration_ms >= 0)) duration_ms = lastDuration;
    const int32_t set = Truncated(soundSet);
    const int32_t duration = Truncated(duration_ms);
    lastSoundSet = static_cast<uint8_t>(set);
    lastDuration = duration;

    soundWaiting = true;
    if (runtimeHost.waves) {
        std::size_t started = 0;
        try {
            for (std::size_t k = 1; k <= notes.size(); ++k) {
                WaveItem& wave = runtimeHost.waves->find(ToneName(k, set));
                wave.setLooped(true);
                wave.setFrequency(RateOf(notes[k - 1]));
                wave.setVolume(soundVolume);
                wave.play(false);
                started = k;
            }
        } catch (...) {
            // A wave missing from the bank ends the SOUND: the tones already sounding stop
            // with it, and nothing waits.
            StopTones(started, set);
            soundWaiting = false;
            throw;
        }
    }

    // A duration of 0 would start a timer that never fires: such a SOUND does not wait.
    if (duration > 0 && runtimeHost.timer && runtimeHost.pump) {
        runtimeHost.timer->setInterval(duration);
        runtimeHost.timer->setEnabled(true);
        try {
            runtimeHost.pump->waitWhile(soundWaiting);
        } catch (...) {
            // An error out of an event handler during the wait: the tones end with it.
            if (runtimeHost.waves) StopTones(notes.size(), set);
            throw;
        }
    } else {
        soundWaiting = false;
    }

    if (runtimeHost.waves) StopTones(notes.size(), set);
}

void Beep() {
    if (!soundsEnabled || !runtimeHost.waves) return;
    WaveItem& wave = runtimeHost.waves->find("beep");
    wave.setVolume(soundVolume);
    wave.play(true);
}

void Click(double n) {
    if (!soundsEnabled || !runtimeHost.waves) return;
    WaveItem& wave = runtimeHost.waves->find("click" + std::to_string(Truncated(n)));
    wave.setVolume(soundVolume);
    wave.play(true);
}
