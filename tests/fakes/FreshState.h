#pragma once
// A test listener: every test starts from the state the program starts with.

#include <gtest/gtest.h>

#include "runtime/SharedFlags.h"
#include "speech/VoiceSelection.h"

class FreshState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        ResetSharedFlags();
        ResetSpeechState();
    }
};
