// SOUND, BEEP and CLICK against the recording fakes: which waves play, at which rate, and
// how the wait on the main window's timer behaves.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "runtime/KvError.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "tests/fakes/FakeHost.h"

using Log = std::vector<std::string>;

// SetUp turns sounds on at volume 0 with no wait pending, and calls RuntimeReset so the last set
// and last duration start from their defaults.
class SoundCommands : public ::testing::Test {
protected:
    FakeHost host;
    void SetUp() override {
        soundsEnabled = true;
        soundVolume = 0;
        soundWaiting = false;
        RuntimeReset();
    }
    // The log lines of one call, then a fresh log for the next.
    Log Take() {
        Log out = host.waves.log;
        host.waves.log.clear();
        return out;
    }
};

TEST_F(SoundCommands, SingleNotePlaysLoopedToneForTheDurationThenStopsIt) {
    soundVolume = -2600;
    PlaySound({200}, 140, 0);
    // Note 200 in set 0 uses wave snd10 at rate 200 × 64 = 12800, looped and played, then stopped
    // after the 140 wait on the main timer.
    EXPECT_EQ(Take(), (Log{"snd10 looped 1", "snd10 rate 12800", "snd10 volume -2600", "snd10 play", "snd10 stop"}));
    EXPECT_EQ(host.timer.startedIntervals, std::vector<int>{140});
    EXPECT_FALSE(soundWaiting);
    EXPECT_FALSE(host.timer.enabled);
    EXPECT_EQ(lastSoundSet, 0);
    EXPECT_EQ(lastDuration, 140);
}

TEST_F(SoundCommands, SetAboveNineRepeatsTheLastSetUntilRuntimeReset) {
    PlaySound({200}, 140, 0);
    Take();
    // Set 10 reuses the last set, 0, so snd10 plays again; after RuntimeReset the same call gives
    // snd11, set 1.
    PlaySound({249}, 140, 10);
    EXPECT_EQ(Take().front(), "snd10 looped 1");
    RuntimeReset();
    PlaySound({249}, 140, 10);
    EXPECT_EQ(Take().front(), "snd11 looped 1");
}

TEST_F(SoundCommands, NotesOfOneSoundStartTogetherOnTheirChannels) {
    PlaySound({300, 450}, 100, 5);
    // Each note gets its own channel, channel 1 as snd15 at 300 × 64 = 19200 and channel 2 as
    // snd25 at 450 × 64 = 28800; all start before the wait and stop in channel order.
    EXPECT_EQ(Take(), (Log{"snd15 looped 1", "snd15 rate 19200", "snd15 volume 0", "snd15 play", "snd25 looped 1",
                           "snd25 rate 28800", "snd25 volume 0", "snd25 play", "snd15 stop", "snd25 stop"}));
}

TEST_F(SoundCommands, NegativeDurationRepeatsTheLastDuration) {
    PlaySound({200}, -1, 1);
    PlaySound({200}, 250.9, 1);
    PlaySound({200}, -1, 1);
    // Right after reset -1 waits 1; 250.9 is truncated to 250, which the next -1 repeats.
    EXPECT_EQ(host.timer.startedIntervals, (std::vector<int>{1, 250, 250}));
}

TEST_F(SoundCommands, NoteGivesRateOfSixtyFourTimesItsTruncatedValue) {
    const struct {
        double note;
        std::string rate;
    } cases[] = {{0, "128"}, {0.7, "128"}, {1, "64"}, {2.9, "128"}, {-3, "-192"}, {3600, "230400"}};
    for (const auto& c : cases) {
        PlaySound({c.note}, 10, 3);
        EXPECT_EQ(Take().at(1), "snd13 rate " + c.rate) << c.note;
    }
}

// With sounds off none of the three calls touches a wave, the message pump or the timer, and the
// last set and duration stay as set by the earlier call.
TEST_F(SoundCommands, SoundsOffReturnAtOnceAndKeepTheLastSound) {
    PlaySound({200}, 140, 4);
    Take();
    soundsEnabled = false;
    const int passes = host.pump.passes;
    PlaySound({200}, 2000, 0);
    Beep();
    Click(6);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(host.pump.passes, passes);
    EXPECT_EQ(host.timer.startedIntervals, std::vector<int>{140});
    EXPECT_EQ(lastDuration, 140);
    EXPECT_EQ(lastSoundSet, 4);
}

TEST_F(SoundCommands, KeyPressEndsTheWaitAndStopsEveryWave) {
    // This queued pump event acts as a key press: it clears soundWaiting and stops the timer,
    // which ends the 2000 wait early.
    host.pump.events.push_back([this] {
        soundWaiting = false;
        host.timer.setEnabled(false);
    });
    PlaySound({300, 450}, 2000, 5);
    const Log log = Take();
    EXPECT_EQ(Log(log.end() - 2, log.end()), (Log{"snd15 stop", "snd25 stop"}));
    EXPECT_FALSE(soundWaiting);
}

TEST_F(SoundCommands, EmptyListOnlyWaits) {
    // An empty note list plays nothing but still waits the full 300.
    PlaySound({}, 300, 2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(host.timer.startedIntervals, std::vector<int>{300});
}

TEST_F(SoundCommands, WithoutSoundDeviceTheDurationStillPasses) {
    // Without a wave device nothing plays, but the 140 wait still runs.
    runtimeHost.waves = nullptr;
    PlaySound({200}, 140, 0);
    Beep();
    Click(2);
    EXPECT_EQ(host.timer.startedIntervals, std::vector<int>{140});
    EXPECT_FALSE(soundWaiting);
}

TEST_F(SoundCommands, ZeroDurationSoundsAndStopsWithoutWaiting) {
    // Zero duration plays and stops at once without starting the timer, and 0 becomes the last
    // duration.
    PlaySound({200}, 0, 0);
    EXPECT_EQ(Take(), (Log{"snd10 looped 1", "snd10 rate 12800", "snd10 volume 0", "snd10 play", "snd10 stop"}));
    EXPECT_TRUE(host.timer.startedIntervals.empty());
    EXPECT_FALSE(soundWaiting);
    EXPECT_EQ(lastDuration, 0);
}

// Beep and Click play once and wait for the wave to finish, at soundVolume and without the timer;
// Click(6.9) truncates to click6.
TEST_F(SoundCommands, BeepAndClickPlayOnceAndWaitAtTheVolume) {
    soundVolume = -500;
    const struct {
        void (*call)();
        Log log;
    } cases[] = {
        {[] { Beep(); }, {"beep volume -500", "beep play wait"}},
        {[] { Click(6); }, {"click6 volume -500", "click6 play wait"}},
        {[] { Click(6.9); }, {"click6 volume -500", "click6 play wait"}},
        {[] { Click(19); }, {"click19 volume -500", "click19 play wait"}},
    };
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(Take(), c.log);
    }
    EXPECT_TRUE(host.timer.startedIntervals.empty());
}

TEST_F(SoundCommands, MissingWaveRaisesItsName) {
    try {
        Click(7);
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(), "Wave 'click7' not found");
    }
}

TEST_F(SoundCommands, MissingLaterChannelStopsTheTonesAlreadyStarted) {
    auto& names = host.waves.names;
    // With snd25 gone, the second note fails after the first has already started.
    names.erase(std::find(names.begin(), names.end(), "snd25"));
    try {
        PlaySound({300, 450}, 100, 5);
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(), "Wave 'snd25' not found");
    }
    // snd15 is stopped before the error escapes, and no wait was started.
    EXPECT_EQ(Take(), (Log{"snd15 looped 1", "snd15 rate 19200", "snd15 volume 0", "snd15 play", "snd15 stop"}));
    EXPECT_FALSE(soundWaiting);
    EXPECT_TRUE(host.timer.startedIntervals.empty());
}

TEST_F(SoundCommands, ErrorDuringTheWaitStopsTheTones) {
    // An error thrown from the pump in the middle of the wait still stops both tones before it
    // reaches the caller.
    host.pump.events.push_back([] { throw KvError("File not found"); });
    EXPECT_THROW(PlaySound({300, 450}, 2000, 5), KvError);
    const Log log = Take();
    EXPECT_EQ(Log(log.end() - 2, log.end()), (Log{"snd15 stop", "snd25 stop"}));
}
