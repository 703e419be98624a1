#pragma once
// Reading the sound bank "sounds.dat": a tar archive (POSIX ustar, pax or GNU) of .wav files,
// each file one named wave ("waves/snd10.wav" is the wave "snd10"), decoded through
// libsndfile. No audio device is involved, so the reader can be fuzzed on its own.

#include <cstdint>
#include <string>
#include <vector>

struct BankWave {
    std::string name;
    int sampleRate_hz = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// The waves of the bank in archive order. Raises KvError "'<fileName>' is not a valid sound
// bank" for a file that is no archive or is cut short, and "Wave '<name>' in '<fileName>'
// cannot be read" for a wave that does not decode.
std::vector<BankWave> ReadSoundBank(const std::string& bytes, const std::string& fileName);

// Wave names compare without regard to ASCII letter case.
bool EqualNoCase(const std::string& a, const std::string& b);
