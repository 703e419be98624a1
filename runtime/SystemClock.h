#pragma once
// The real time services: the local time of day, a blocking pause and a clock-based seed.

#include "runtime/Host.h"

class SystemClock : public Clock {
public:
    LocalTime localTime() override;
    void sleep(int duration_ms) override;  // blocks the calling thread; never pumps events
    uint32_t seedFromClock() override;
};
