#pragma once
// The base of the tests that run BASIC programs on the fake host: English messages, PRINT's
// speech recorded, the runtime reset and the screen's cursor at the top.

#include <gtest/gtest.h>

#include "runtime/Host.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/SpokenTexts.h"

class BasicRunTest : public ::testing::Test {
protected:
    FakeHost host;
    SpokenTexts spoken;

    void SetUp() override {
        languageBase = 2000;
        runtimeHost.speech = &spoken;
        RuntimeReset();
        screenCursor->SetLine(0);
    }
    void TearDown() override { runtimeHost.speech = nullptr; }
};
