// Test entry of the core's tests: no Qt application, no window system, no sound; these
// tests link the core library and GoogleTest only, so a core that came to need Qt would no
// longer link.
#include <gtest/gtest.h>

#include "runtime/SharedFlags.h"
#include "speech/VoiceSelection.h"

namespace {
// Every test starts from the state the program starts with.
class FreshState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        ResetSharedFlags();
        ResetSpeechState();
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return RUN_ALL_TESTS();
}
