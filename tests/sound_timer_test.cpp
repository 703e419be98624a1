// The main window's timer as the SOUND wait uses it: ticks reach the handler until it is
// disabled, and like the original's timer it never runs with an interval of 0.
#include <QTest>
#include <gtest/gtest.h>

#include "platform/QtPump.h"
#include "platform/QtSoundTimer.h"

TEST(QtSoundTimer, TicksRepeatUntilTheHandlerDisablesIt) {
    QtSoundTimer timer;
    QtPump pump;
    int ticks = 0;
    bool waiting = true;
    timer.setHandler([&] {
        if (++ticks == 3) {
            waiting = false;
            timer.setEnabled(false);
        }
    });
    timer.setInterval(5);
    timer.setEnabled(true);
    pump.waitWhile(waiting);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.enabled());
    QTest::qWait(30);
    EXPECT_EQ(ticks, 3);
}

TEST(QtSoundTimer, IntervalZeroNeverTicks) {
    QtSoundTimer timer;
    QtPump pump;
    int ticks = 0;
    bool waiting = true;
    timer.setHandler([&] {
        ++ticks;
        waiting = false;
    });
    timer.setInterval(0);
    timer.setEnabled(true);
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.enabled());
    timer.setInterval(5);  // a usable interval starts it
    pump.waitWhile(waiting);
    EXPECT_GT(ticks, 0);
}
