// Builds the sound bank "sounds.dat": a POSIX ustar archive of mono 16-bit PCM .wav files,
// one per wave, named <wave>.wav (see data/README.md). Every wave is synthesized here, so
// the bank can be rebuilt byte for byte:
//
//     mksounds data/sounds.dat
//
// Tone waves snd<channel><set> hold exactly one cycle of 32 samples. SOUND plays them at
// 64 x note hertz, so a note n sounds at 2n Hz (note 200 is 400 Hz). The ten sound sets
// differ in timbre only; channel 1 and channel 2 of a set are the same wave.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<double>;  // -1..1

struct Wave {
    std::string name;
    int sampleRate_hz;
    Samples samples;
};

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kCycleLength = 32;
// Played untouched, a tone wave sounds at 400 Hz, the pitch of note 200.
constexpr int kToneRate_hz = 12800;
constexpr int kClickRate_hz = 44100;
// Peak level of every wave; two tones sounding together stay below full scale.
constexpr double kPeak = 0.42;

// ---- tone waves: one cycle, built from harmonics (amplitude of harmonic 1, 2, 3 ...) ----

struct Timbre {
    const char* description;
    std::vector<double> harmonics;
};

std::vector<double> Series(int count, double (*amplitude)(int harmonic)) {
    std::vector<double> out;
    for (int h = 1; h <= count; ++h) out.push_back(amplitude(h));
    return out;
}

std::vector<Timbre> SoundSets() {
    return {
        {"soft flute", {1.0, 0.2, 0.08}},
        {"pure sine", {1.0}},
        {"triangle", Series(15, [](int h) { return h % 2 ? ((h / 2) % 2 ? -1.0 : 1.0) / (h * h) : 0.0; })},
        {"soft square", {1.0, 0.0, 0.25, 0.0, 0.08, 0.0, 0.03}},
        {"brass", Series(8, [](int h) { return 1.0 / std::pow(h, 1.3); })},
        {"organ", {1.0, 0.7, 0.5, 0.35, 0.0, 0.2, 0.0, 0.25}},
        {"clarinet", {1.0, 0.0, 0.6, 0.0, 0.35, 0.0, 0.2, 0.0, 0.1}},
        {"hollow octave", {1.0, 0.6, 0.0, 0.25}},
        {"narrow pulse",
         Series(10, [](int h) { return std::sin(std::numbers::pi * h * 0.25) / h * (1.0 - h / 11.0); })},
        {"bright reed", Series(15, [](int h) { return 1.0 / h * std::cos(std::numbers::pi / 2 * (h - 1) / 15.0); })},
    };
}

Samples Normalized(Samples s, double peak) {
    double top = 0;
    for (double v : s) top = std::max(top, std::abs(v));
    if (top > 0)
        for (double& v : s) v *= peak / top;
    return s;
}

Samples OneCycle(const std::vector<double>& harmonics) {
    Samples s(kCycleLength, 0.0);
    for (int i = 0; i < kCycleLength; ++i)
        for (std::size_t h = 0; h < harmonics.size(); ++h)
            s[i] += harmonics[h] * std::sin(kTwoPi * double(h + 1) * i / kCycleLength);
    return Normalized(std::move(s), kPeak);
}

// ---- beep and clicks at 44100 Hz ----

int Frames(double duration_ms, int rate_hz = kClickRate_hz) {
    return static_cast<int>(std::lround(duration_ms * rate_hz / 1000.0));
}

// A decaying sine tick starting at `at_ms`, added into `s`: frequency glides from f0 to f1.
void AddTick(Samples& s, int rate_hz, double at_ms, double f0_hz, double f1_hz, double decay_ms, double length_ms,
             double level) {
    const int start = Frames(at_ms, rate_hz);
    const int count = Frames(length_ms, rate_hz);
    double phase = 0;
    for (int i = 0; i < count && start + i < int(s.size()); ++i) {
        const double t_ms = 1000.0 * i / rate_hz;
        const double f = f0_hz + (f1_hz - f0_hz) * i / count;
        const double attack = std::min(1.0, t_ms / 0.4);
        const double fadeOut = std::min(1.0, (length_ms - t_ms) / 1.5);  // ends at zero
        s[start + i] += level * attack * fadeOut * std::exp(-t_ms / decay_ms) * std::sin(phase);
        phase += kTwoPi * f / rate_hz;
    }
}

Wave Click(const std::string& name, double total_ms, int rate_hz) {
    return {name, rate_hz, Samples(Frames(total_ms, rate_hz), 0.0)};
}

Wave Beep() {
    // A short, round 880 Hz tone: 70 ms of sound, then 20 ms of quiet, so ten in a row
    // are heard as ten.
    Wave w = Click("beep", 90, kClickRate_hz);
    const int sounding = Frames(70);
    for (int i = 0; i < sounding; ++i) {
        const double t_ms = 1000.0 * i / kClickRate_hz;
        const double envelope = std::min({1.0, t_ms / 4.0, (70.0 - t_ms) / 15.0});
        const double x = kTwoPi * 880.0 * i / kClickRate_hz;
        w.samples[i] = 0.38 * envelope * (std::sin(x) + 0.15 * std::sin(2 * x)) / 1.1;
    }
    return w;
}

std::vector<Wave> Clicks() {
    std::vector<Wave> waves;
    for (int n = 0; n <= 20; ++n) {
        const std::string name = "click" + std::to_string(n);
        if (n == 2) {
            // Backspace, Delete and the ends of the text: a crisp 12 ms tick.
            Wave w = Click(name, 12, kClickRate_hz);
            AddTick(w.samples, kClickRate_hz, 0, 2600, 2400, 1.3, 12, 0.45);
            waves.push_back(std::move(w));
        } else if (n == 6) {
            // Heard again and again while the program waits for a key: a soft tick, then
            // quiet, about two and a half ticks a second.
            Wave w = Click(name, 400, 22050);
            AddTick(w.samples, 22050, 0, 1200, 1100, 2.5, 10, 0.22);
            waves.push_back(std::move(w));
        } else if (n == 16) {
            // The edge of the virtual screen: a short wooden knock.
            Wave w = Click(name, 30, kClickRate_hz);
            AddTick(w.samples, kClickRate_hz, 0, 420, 260, 7, 30, 0.5);
            waves.push_back(std::move(w));
        } else if (n == 19) {
            // Before a key wait: a double tick.
            Wave w = Click(name, 60, kClickRate_hz);
            AddTick(w.samples, kClickRate_hz, 0, 1800, 1750, 1.5, 12, 0.4);
            AddTick(w.samples, kClickRate_hz, 35, 2100, 2050, 1.5, 12, 0.4);
            waves.push_back(std::move(w));
        } else {
            // Any other click number: a plain tick whose pitch rises with the number.
            Wave w = Click(name, 15, kClickRate_hz);
            AddTick(w.samples, kClickRate_hz, 0, 800 + 120 * n, 760 + 120 * n, 2, 15, 0.35);
            waves.push_back(std::move(w));
        }
    }
    return waves;
}

std::vector<Wave> AllWaves() {
    std::vector<Wave> waves;
    const std::vector<Timbre> sets = SoundSets();
    for (int channel = 1; channel <= 2; ++channel)
        for (int set = 0; set <= 9; ++set)
            waves.push_back(
                {"snd" + std::to_string(channel) + std::to_string(set), kToneRate_hz, OneCycle(sets[set].harmonics)});
    waves.push_back(Beep());
    for (Wave& w : Clicks()) waves.push_back(std::move(w));
    return waves;
}

// ---- writing: plain PCM .wav files inside a ustar archive ----

void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string WavFile(const Wave& w) {
    const uint32_t dataBytes = static_cast<uint32_t>(w.samples.size() * 2);
    std::string out = "RIFF";
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, 1, 2);  // mono
    PutLE(out, static_cast<uint32_t>(w.sampleRate_hz), 4);
    PutLE(out, static_cast<uint32_t>(w.sampleRate_hz * 2), 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out += "data";
    PutLE(out, dataBytes, 4);
    for (double v : w.samples) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        PutLE(out, static_cast<uint32_t>(static_cast<int16_t>(q)) & 0xFFFF, 2);
    }
    return out;
}

void PutOctal(char* field, std::size_t width, uint64_t value) {
    std::snprintf(field, width, "%0*llo", int(width - 1), static_cast<unsigned long long>(value));
}

constexpr std::size_t kBlock = 512;
constexpr uint64_t kArchiveTime = 1704067200;  // 2024-01-01, so every build writes the same bytes

void AppendEntry(std::string& archive, const std::string& name, const std::string& data) {
    char h[kBlock] = {};
    std::strncpy(h, name.c_str(), 99);
    PutOctal(h + 100, 8, 0644);
    PutOctal(h + 108, 8, 0);
    PutOctal(h + 116, 8, 0);
    PutOctal(h + 124, 12, data.size());
    PutOctal(h + 136, 12, kArchiveTime);
    std::memset(h + 148, ' ', 8);
    h[156] = '0';
    std::memcpy(h + 257, "ustar", 6);  // with its NUL
    std::memcpy(h + 263, "00", 2);
    std::strcpy(h + 265, "root");
    std::strcpy(h + 297, "root");
    PutOctal(h + 329, 8, 0);
    PutOctal(h + 337, 8, 0);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::snprintf(h + 148, 8, "%06o", sum);  // six digits, NUL, and the space already there
    archive.append(h, kBlock);
    archive += data;
    archive.append((kBlock - data.size() % kBlock) % kBlock, '\0');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT (for example data/sounds.dat)\n", argv[0]);
        return 2;
    }
    std::string archive;
    for (const Wave& w : AllWaves()) AppendEntry(archive, w.name + ".wav", WavFile(w));
    archive.append(2 * kBlock, '\0');
    constexpr std::size_t kRecord = 20 * kBlock;  // tar's usual record size
    archive.append((kRecord - archive.size() % kRecord) % kRecord, '\0');

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
