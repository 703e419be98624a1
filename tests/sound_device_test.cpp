// The sound device and the sound bank over OpenAL's null output: the shipped bank holds
// every wave the program plays, rates and volumes reach the OpenAL sources, and the bank
// format is what standard tar writes and reads.
#include <gtest/gtest.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/OpenAlDevice.h"
#include "platform/QtPump.h"
#include "platform/SoundDevice.h"
#include "runtime/Host.h"
#include "runtime/KvError.h"
#include "runtime/SoundBankFile.h"

namespace {

const std::string kBank = KV_SOURCE_DIR "/data/sounds.dat";

std::vector<std::string> RequiredWaves() {
    std::vector<std::string> names;
    for (int channel = 1; channel <= 2; ++channel)
        for (int set = 0; set <= 9; ++set) names.push_back("snd" + std::to_string(channel) + std::to_string(set));
    for (const char* name : {"beep", "click2", "click6", "click16", "click19"}) names.push_back(name);
    return names;
}

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const KvError& e) {
        return e.what();
    }
    return "no error";
}

class SoundDeviceTest : public ::testing::Test {
protected:
    SoundDevice device;
    std::unique_ptr<SoundBank> list = std::make_unique<SoundBank>();
    SoundBank& waveList = *list;
    void SetUp() override {
        device.Initialize();
        waveList.SetDevice(&device);
        waveList.Items.LoadFromFile(kBank);
    }
    void TearDown() override {
        list.reset();
        OpenAlClose();
    }
    float SourceValue(TWaveCollectionItem& item, ALenum param) {
        float value = -1;
        alGetSourcef(item.Source(), param, &value);
        return value;
    }
};

}  // namespace

TEST(SoundDeviceOpen, InitializeFailsWithoutAnAudioOutput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            SoundDevice device;
            std::exit(ErrorOf([&] { device.Initialize(); }) == "Cannot open the sound device" ? 3 : 1);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(SoundDeviceTest, ShippedBankHoldsEveryWaveThatIsPlayed) {
    for (const std::string& name : RequiredWaves()) {
        TWaveCollectionItem& item = waveList.Items.Find(name);
        EXPECT_GT(item.FrameCount(), 0) << name;
        EXPECT_EQ(item.Channels(), 1) << name;
    }
    // Tone waves are one 32-sample cycle; click6 is long enough for a calm key-wait rhythm.
    EXPECT_EQ(waveList.Items.Find("snd13").FrameCount(), 32);
    const TWaveCollectionItem& click6 = waveList.Items.Find("click6");
    const double click6_ms = 1000.0 * double(click6.FrameCount()) / click6.SampleRate();
    EXPECT_GE(click6_ms, 350);
    EXPECT_LE(click6_ms, 450);
}

TEST_F(SoundDeviceTest, NamesAreFoundWhateverTheLetterCase) {
    EXPECT_EQ(&waveList.Items.Find("BEEP"), &waveList.Items.Find("beep"));
    EXPECT_EQ(waveList.Items.Find("Snd10").Name(), "snd10");
}

TEST_F(SoundDeviceTest, MissingWaveIsReportedByName) {
    EXPECT_EQ(ErrorOf([&] { waveList.Items.Find("snd30"); }), "Wave 'snd30' not found");
    WaveBank& bank = waveList.Items;
    EXPECT_EQ(ErrorOf([&] { bank.find("click7x"); }), "Wave 'click7x' not found");
}

TEST_F(SoundDeviceTest, RateOutsideTheDeviceRangeKeepsThePreviousRate) {
    TWaveCollectionItem& item = waveList.Items.Find("snd13");
    item.setFrequency(12800);
    for (int refused : {64, 99, -192, 200001, 230400}) {
        item.setFrequency(refused);
        EXPECT_EQ(item.Frequency(), 12800) << refused;
    }
    item.play(false);
    EXPECT_FLOAT_EQ(SourceValue(item, AL_PITCH), 12800.0f / float(item.SampleRate()));
    for (int accepted : {100, 200000}) {
        item.setFrequency(accepted);
        EXPECT_EQ(item.Frequency(), accepted);
        EXPECT_FLOAT_EQ(SourceValue(item, AL_PITCH), float(accepted) / float(item.SampleRate()));
    }
    item.stop();
}

TEST_F(SoundDeviceTest, FastTonesAreResampledWithoutFoldingTheirHarmonics) {
    TWaveCollectionItem& item = waveList.Items.Find("snd19");
    item.play(false);
    ALint resampler = -1;
    alGetSourcei(item.Source(), AL_SOURCE_RESAMPLER_SOFT, &resampler);
    EXPECT_NE(std::string(alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, resampler)).find("Sinc"), std::string::npos);
    item.stop();
}

TEST_F(SoundDeviceTest, VolumeInHundredthsOfADecibelBecomesTheGain) {
    TWaveCollectionItem& item = waveList.Items.Find("beep");
    const struct {
        int volume;
        int kept;
        float gain;
    } cases[] = {{0, 0, 1.0f},           {-2000, -2000, 0.1f},      {-600, -600, 0.501187f},
                 {100, -600, 0.501187f}, {-10001, -600, 0.501187f}, {-10000, -10000, 1e-5f}};
    item.play(false);
    for (const auto& c : cases) {
        item.setVolume(c.volume);
        EXPECT_EQ(item.Volume(), c.kept) << c.volume;
        EXPECT_NEAR(SourceValue(item, AL_GAIN), c.gain, c.gain * 1e-4) << c.volume;
    }
    item.stop();
}

TEST_F(SoundDeviceTest, LoopedWaveKeepsSoundingUntilStopped) {
    TWaveCollectionItem& item = waveList.Items.Find("snd10");
    item.setLooped(true);
    item.play(true);  // a looped wave never ends, so even a waiting play returns at once
    EXPECT_TRUE(item.Playing());
    item.stop();
    EXPECT_FALSE(item.Playing());
}

TEST_F(SoundDeviceTest, WaitingPlayReturnsWhenTheWaveHasEnded) {
    for (const char* name : {"click2", "beep"}) {
        TWaveCollectionItem& item = waveList.Items.Find(name);
        item.play(true);
        EXPECT_FALSE(item.Playing()) << name;
    }
}

// A click or beep waits for its end as a SOUND waits, with the event loop running: what
// comes meanwhile (a screen reader's question, a repaint) is answered during the wave, not
// after it.
TEST_F(SoundDeviceTest, WaitingPlayRunsTheEventLoopUntilTheWaveHasEnded) {
    QtPump pump;
    runtimeHost.pump = &pump;
    for (const char* name : {"click2", "beep"}) {
        TWaveCollectionItem& item = waveList.Items.Find(name);
        bool answeredWhilePlaying = false;
        QTimer::singleShot(0, [&] { answeredWhilePlaying = item.Playing(); });
        item.play(true);
        EXPECT_TRUE(answeredWhilePlaying) << name;
        EXPECT_FALSE(item.Playing()) << name;
    }
    runtimeHost = RuntimeHost{};
}

// Silence for the idle time stops the mixing; a wave played then is mixed again and plays
// to its end, and a sounding looped wave keeps the device mixing.
TEST_F(SoundDeviceTest, DeviceStopsMixingWhileSilentAndPlaysTheNextWaveToItsEnd) {
    auto until = [](auto condition) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    };
    OpenAlSetIdleTime(std::chrono::milliseconds(50));
    ASSERT_TRUE(until([] { return !OpenAlIsMixing(); }));
    TWaveCollectionItem& beep = waveList.Items.Find("beep");
    beep.play(true);  // returns once the mixer has played it to its end
    EXPECT_FALSE(beep.Playing());

    ASSERT_TRUE(until([] { return !OpenAlIsMixing(); }));
    TWaveCollectionItem& tone = waveList.Items.Find("snd10");
    tone.setLooped(true);
    tone.play(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(OpenAlIsMixing());
    ALint played = 0;
    alGetSourcei(tone.Source(), AL_SAMPLE_OFFSET, &played);
    EXPECT_GT(played, 0);
    tone.stop();
    EXPECT_TRUE(until([] { return !OpenAlIsMixing(); }));
}

namespace {

void WriteWave(const std::string& path, int rate_hz, int frames) {
    SF_INFO info{};
    info.samplerate = rate_hz;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path;
    std::vector<short> samples(static_cast<std::size_t>(frames), 1000);
    sf_write_short(file, samples.data(), frames);
    sf_close(file);
}

}  // namespace

TEST(SoundDeviceBank, ReadsArchivesOfStandardTar) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Names past tar's 100-character field: a ustar path prefix, a GNU long-name entry.
    const std::string deep = std::string(60, 'd') + "/" + std::string(50, 'e');
    const std::string longName = std::string(110, 'n');
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "/" + deep + "'").c_str()), 0);
    WriteWave(folder + "/up.wav", 8000, 100);
    WriteWave(folder + "/Down.WAV", 22050, 200);
    WriteWave(folder + "/" + deep + "/deep.wav", 11025, 300);
    WriteWave(folder + "/" + longName + ".wav", 44100, 400);
    std::ofstream(folder + "/notes.txt") << "not a wave\n";

    for (const char* format : {"ustar", "gnu", "pax"}) {
        const std::string bank = folder + "/bank-" + format + ".dat";
        const std::string files = " up.wav Down.WAV notes.txt " + deep + "/deep.wav";
        const std::string extra = std::string(format) == "ustar" ? "" : " " + longName + ".wav";
        ASSERT_EQ(
            std::system(("tar cf '" + bank + "' --format=" + format + " -C '" + folder + "'" + files + extra).c_str()),
            0);

        TWaveCollection waves;
        waves.LoadFromFile(bank);
        EXPECT_EQ(waves.Count(), extra.empty() ? 3 : 4) << format;
        EXPECT_EQ(waves.Find("up").SampleRate(), 8000) << format;
        EXPECT_EQ(waves.Find("down").FrameCount(), 200) << format;
        EXPECT_EQ(waves.Find("deep").SampleRate(), 11025) << format;
        if (!extra.empty()) {
            EXPECT_EQ(waves.Find(longName).FrameCount(), 400) << format;
        }
        // Without a device the waves are silent but keep their settings.
        waves.Find("up").setFrequency(16000);
        waves.Find("up").play(true);
        EXPECT_EQ(waves.Find("up").Frequency(), 16000);
    }
}

TEST(SoundDeviceBank, ShippedBankListsWithStandardTar) {
    QTemporaryDir dir;
    const std::string list = dir.path().toStdString() + "/list.txt";
    ASSERT_EQ(std::system(("tar tf '" + kBank + "' > '" + list + "'").c_str()), 0);
    std::set<std::string> listed;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) listed.insert(line);
    for (const std::string& name : RequiredWaves()) EXPECT_TRUE(listed.count(name + ".wav")) << name;
}

TEST(SoundDeviceBank, UnreadableBanksAreReported) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::ofstream(folder + "/junk.dat") << std::string(2048, 'x');
    TWaveCollection waves;
    EXPECT_EQ(ErrorOf([&] { waves.LoadFromFile(folder + "/none.dat"); }), "Cannot open file '" + folder + "/none.dat'");
    EXPECT_EQ(ErrorOf([&] { waves.LoadFromFile(folder + "/junk.dat"); }),
              "'" + folder + "/junk.dat' is not a valid sound bank");
}

// A bank cut short anywhere (inside a header, inside a wave, or between two waves) or with
// a damaged header or wave is refused as a whole, never read as a bank with waves missing.
TEST(SoundDeviceBank, TruncatedOrCorruptBanksAreRefused) {
    std::ifstream in(kBank, std::ios::binary);
    const std::string bank{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bank.size(), 4096u);
    const std::size_t waveCount = ReadSoundBank(bank, "sounds.dat").size();
    ASSERT_GE(waveCount, RequiredWaves().size());
    const std::string notABank = "'sounds.dat' is not a valid sound bank";

    // Where the closing block begins: after the last file's header and data.
    std::size_t closing = 0;
    while (bank[closing] != '\0') {
        const std::size_t size = std::strtoul(bank.substr(closing + 124, 12).c_str(), nullptr, 8);
        closing += 512 + (size + 511) / 512 * 512;
    }
    // Cut at every block boundary before the closing block, and inside blocks.
    for (std::size_t size = 0; size < closing; size += 512) {
        for (std::size_t cut : {size, size + 100}) {
            SCOPED_TRACE(cut);
            EXPECT_EQ(ErrorOf([&] { ReadSoundBank(bank.substr(0, cut), "sounds.dat"); }), notABank);
        }
    }

    // A damaged header no longer matches its checksum.
    std::string damaged = bank;
    damaged[10] ^= 0x20;
    EXPECT_EQ(ErrorOf([&] { ReadSoundBank(damaged, "sounds.dat"); }), notABank);

    // A damaged wave: its RIFF header made unreadable.
    const std::string path = bank.c_str();  // the first file's name field, "snd10.wav"
    const std::string file = path.substr(path.find_last_of('/') + 1);
    damaged = bank;
    damaged.replace(512, 4, "JUNK");
    EXPECT_EQ(ErrorOf([&] { ReadSoundBank(damaged, "sounds.dat"); }),
              "Wave '" + file.substr(0, file.size() - 4) + "' in 'sounds.dat' cannot be read");

    // Through the wave list: the load fails and the waves held before stay.
    QTemporaryDir dir;
    const std::string cutFile = dir.path().toStdString() + "/cut.dat";
    std::ofstream(cutFile, std::ios::binary) << bank.substr(0, closing - 512);
    TWaveCollection waves;
    waves.LoadFromFile(kBank);
    EXPECT_EQ(ErrorOf([&] { waves.LoadFromFile(cutFile); }), "'" + cutFile + "' is not a valid sound bank");
    EXPECT_EQ(waves.Count(), static_cast<int>(waveCount));
}
