#include <gtest/gtest.h>

#include "platform/cp1250.h"

TEST(Cp1250, RoundTripsCzechAndSlovakLetters) {
    const std::string utf8 = "Čeština Slovenčina ďťňľĺŕô §";
    const std::string bytes = Utf8ToCp1250(utf8);
    EXPECT_EQ(bytes.size(), 28u);  // one byte per letter
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC8);
    EXPECT_EQ(Cp1250ToUtf8(bytes), utf8);
}

TEST(Cp1250, UnmappableAndBrokenInputBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1250("a€b"), std::string("a\x80" "b"));
    EXPECT_EQ(Utf8ToCp1250("日"), "?");
    EXPECT_EQ(Utf8ToCp1250(std::string("x\xC3")), "x?");
}
