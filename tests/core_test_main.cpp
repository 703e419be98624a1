// Test entry of the core's tests: no Qt application, no window system, no sound; these
// tests link the core library and GoogleTest only, so a core that came to need Qt would no
// longer link.
#include <gtest/gtest.h>

#include "tests/fakes/FreshState.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return RUN_ALL_TESTS();
}
