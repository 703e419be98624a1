/*
 * Checks the text table that turns a language base plus a text number into Windows-1250 bytes.
 * Every entry of the three bases must exist, fit 255 bytes and survive a round trip through UTF-8.
 * Sampled entries must match exact bytes, and lookups outside the table must give empty text. The
 * language list must name the three bases in order, and Text must follow the shared languageBase.
 */
#include <gtest/gtest.h>

#include "runtime/SharedFlags.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"

namespace {
// The bases of Czech, English and Slovak, as ListLanguages returns them.
constexpr int kBases[] = {1000, 2000, 3000};
// Each base holds texts 0 to 132, so number 133 is the first missing one, which
// MissingEntriesAreEmpty relies on.
constexpr int kTextCount = 133;
}  // namespace

TEST(TextTable, EveryTextExistsInAllThreeLanguages) {
    for (int base : kBases) {
        for (int n = 0; n < kTextCount; ++n) {
            std::string text = TextTable::GetText(base, n);
            EXPECT_FALSE(text.empty()) << "text " << n << " of base " << base;
            EXPECT_LE(text.size(), 255u);
            // Windows-1250 inside: converting to UTF-8 and back gives the same bytes.
            EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(text)), text);
            // The conversion leaves '?' where it found no Windows-1250 letter, so a '?' here means
            // a lost character.
            EXPECT_EQ(text.find('?'), std::string::npos) << "unmapped letter in text " << n;
        }
    }
}

TEST(TextTable, TextsAreWindows1250Bytes) {
    struct Case {
        int base, number;
        std::string bytes;
    };
    const Case cases[] = {
        {1000, 0,
         "\xC8"
         "e\x9Atina"},               // Čeština
        {3000, 0, "Sloven\xE8ina"},  // Slovenčina
        {2000, 1, "Kvatra Basic Interpreter"},
        {3000, 3, "&Spusti\x9D"},  // &Spustiť
        {3000, 32, "st\xE5pec"},   // stĺpec
        {1000, 29,
         "pr\xE1zdn\xFD \xF8\xE1"
         "dek"},  // prázdný řádek
        {2000, 6, "Your changes will be applied after you restart the program."},
        {2000, 18, "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings"},
        {2000, 40, "Can't allow voice, no voices are available"},
        {2000, 24, "english"},
        {1000, 24, "czech"},
        {3000, 24, "slovak"},
        {1000, 7, "&Ok"},
        {2000, 7, "&OK"},
        {3000, 46, "&Braillsk\xE1 kl\xE1vesnica"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextTable::GetText(c.base, c.number), c.bytes) << c.base << "+" << c.number;
}

TEST(TextTable, MissingEntriesAreEmpty) {
    EXPECT_EQ(TextTable::GetText(1000, kTextCount), "");
    EXPECT_EQ(TextTable::GetText(4000, 0), "");
    EXPECT_EQ(TextTable::GetText(0, 0), "");
    EXPECT_EQ(TextTable::GetText(1000, -1), "");
    // Here base plus number exceeds INT_MAX by 353, and the lookup must still come back empty.
    EXPECT_EQ(TextTable::GetText(2147483000, 1000), "");
    // Any other base is used as it is: 1500 + 500 is English text 0.
    EXPECT_EQ(TextTable::GetText(1500, 500), "English");
}

TEST(TextTable, ListsCzechEnglishSlovak) {
    auto languages = TextTable::ListLanguages();
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[0], std::make_pair(Utf8ToCp1250("Čeština"), 1000));
    EXPECT_EQ(languages[1], std::make_pair(std::string("English"), 2000));
    EXPECT_EQ(languages[2], std::make_pair(Utf8ToCp1250("Slovenčina"), 3000));
}

TEST(TextTable, TextFollowsTheCurrentLanguage) {
    languageBase = 2000;
    EXPECT_EQ(Text(25), "ready");
    languageBase = 1000;
    EXPECT_EQ(Text(25), "hotovo");
    // Base 4000 has no texts, so Text gives empty text rather than falling back to another
    // language.
    languageBase = 4000;
    EXPECT_EQ(Text(25), "");
}
