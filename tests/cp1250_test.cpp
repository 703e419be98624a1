#include "runtime/cp1250.h"

#include <gtest/gtest.h>

TEST(Cp1250, RoundTripsCzechAndSlovakLetters) {
    const std::string utf8 = "Čeština Slovenčina ďťňľĺŕô §";
    const std::string bytes = Utf8ToCp1250(utf8);
    EXPECT_EQ(bytes.size(), 28u);  // one byte per letter
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC8);
    EXPECT_EQ(Cp1250ToUtf8(bytes), utf8);
}

TEST(Cp1250, UnmappableAndBrokenInputBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1250("a€b"), std::string("a\x80"
                                               "b"));
    EXPECT_EQ(Utf8ToCp1250("日"), "?");
    EXPECT_EQ(Utf8ToCp1250(std::string("x\xC3")), "x?");
}

// Names from outside are shown and spoken in their nearest Windows-1250 spelling: letters
// the code page has stay, the others lose what it cannot show.
TEST(Cp1250, NearestSpellingOfNamesFromOutside) {
    const std::pair<const char*, const char*> cases[] = {
        {"Norwegian Bokmål", "Norwegian Bokmal"},
        {"Māori", "Maori"},
        {"Čeština Slovenčina",
         "\xC8"
         "e\x9Atina Sloven\xE8ina"},
        {"Føroyskt æ ß", "Foroyskt ae \xDF"},
        {"Ελληνικά", "Ellenika"},
        {"Tiếng Việt", "Tieng Viet"},
        {"English", "English"},
    };
    for (const auto& [utf8, expected] : cases) EXPECT_EQ(Utf8ToCp1250Nearest(utf8), expected) << utf8;
}
