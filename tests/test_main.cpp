// Test entry: every test binary runs with Qt's offscreen platform and OpenAL's null output
// unless the environment says otherwise, so tests need no display and no sound card.
#include <gtest/gtest.h>

#include "platform/QtKeyOrder.h"
#include "runtime/KvError.h"
#include "speech/SpeechOutput.h"
#include "tests/fakes/FreshState.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS")) qputenv("ALSOFT_DRIVERS", "null");
    // The program's own application object, so that keys arrive in tests as they do there.
    OrderedKeyApplication app(argc, argv);
    app.setHeldKeyPressAction([] { RunGuarded(StopSpeech); });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return RUN_ALL_TESTS();
}
