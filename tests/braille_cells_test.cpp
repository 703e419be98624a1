// The braille cells of the program's text against liblouis itself: a line with every
// national letter of Czech and Slovak, capitals, digits and punctuation, translated by
// liblouis as a whole with each interface language's computer braille table, must come out
// cell for cell as the program writes it, one cell per character.

#include <QString>
#include <gtest/gtest.h>
#include <liblouis/liblouis.h>
#include <string>
#include <vector>

#include "platform/BrailleCells.h"
#include "runtime/cp1250.h"

namespace {

const char* const kLine =
    "Příliš žluťoučký kůň úpěl ďábelské ódy; ĺ ľ ŕ ä ô Ĺ Ľ Ŕ Ä Ô "
    "ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ áčďéěíňóřšťúůýž 0123456789 (a+b)*c=d? \"x\", y! 50% & #1 $2 @ [z]";

// liblouis's cells for `text`, and for each character the number of cells it became.
struct Translation {
    std::vector<uint8_t> cells;  // the cell of each character that became one
    std::vector<int> cellsPerCharacter;
};

Translation Translate(const char* table, const QString& text) {
    std::vector<widechar> in;
    for (const QChar ch : text) in.push_back(ch.unicode());
    std::vector<widechar> out(in.size() * 16);
    std::vector<int> inputPos(out.size());
    int inLength = static_cast<int>(in.size()), outLength = static_cast<int>(out.size());
    EXPECT_EQ(lou_translate(table, in.data(), &inLength, out.data(), &outLength, nullptr, nullptr, nullptr,
                            inputPos.data(), nullptr, dotsIO),
              1)
        << table;
    Translation t;
    t.cells.assign(in.size(), 0);
    t.cellsPerCharacter.assign(in.size(), 0);
    for (int i = 0; i < outLength; ++i) {
        ++t.cellsPerCharacter.at(static_cast<std::size_t>(inputPos[static_cast<std::size_t>(i)]));
        t.cells.at(static_cast<std::size_t>(inputPos[static_cast<std::size_t>(i)])) =
            out[static_cast<std::size_t>(i)] & 0xFF;
    }
    return t;
}

struct LanguageCase {
    const char* name;
    int languageBase;
    const char* table;
    bool everyLetterHasACell;  // the table itself writes every character of the line
};

class BrailleCellsTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(BrailleCellsTest, EveryCharacterIsTheCellLiblouisGivesIt) {
    const LanguageCase& c = GetParam();
    EXPECT_STREQ(ComputerBrailleTable(c.languageBase), c.table);
    const std::string cp1250 = Utf8ToCp1250(kLine);
    const QString text = QString::fromUtf8(kLine);
    ASSERT_EQ(static_cast<int>(cp1250.size()), text.size());

    const std::vector<BrailleCell> cells = TextToCells(cp1250, ComputerBrailleCells(c.languageBase));
    ASSERT_EQ(cells.size(), cp1250.size());  // one cell per column
    const Translation own = Translate(c.table, text);
    const Translation czech = Translate("cs-comp8.utb", text);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QString character = text.mid(static_cast<int>(i), 1);
        if (own.cellsPerCharacter[i] == 1) {
            EXPECT_EQ(cells[i], own.cells[i]) << character.toStdString();
        } else {
            // English writes a letter it lacks as an escape of several cells: the column takes
            // the Czech cell instead.
            EXPECT_FALSE(c.everyLetterHasACell) << character.toStdString();
            ASSERT_EQ(czech.cellsPerCharacter[i], 1) << character.toStdString();
            EXPECT_EQ(cells[i], czech.cells[i]) << character.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BrailleCellsTest,
                         ::testing::Values(LanguageCase{"Czech", 1000, "cs-comp8.utb", true},
                                           LanguageCase{"English", 2000, "en-us-comp8-ext.utb", false},
                                           LanguageCase{"Slovak", 3000, "cs-comp8.utb", true}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BrailleCellTableTest, ControlCharactersAreBlankAndAllCellsAreDistinctLetters) {
    const CellTable cells = ComputerBrailleCells(1000);
    EXPECT_EQ(cells['\t'], 0);
    EXPECT_EQ(cells[' '], 0);
    // Computer braille tells every letter apart, capitals from small ones included.
    const std::string letters = Utf8ToCp1250("aáäbcčdďeéěfghiíjklĺľmnňoóôpqrŕřsštťuúůvwxyýzž");
    for (std::size_t i = 0; i < letters.size(); ++i)
        for (std::size_t j = i + 1; j < letters.size(); ++j)
            EXPECT_NE(cells[static_cast<unsigned char>(letters[i])], cells[static_cast<unsigned char>(letters[j])])
                << Cp1250ToUtf8(letters.substr(i, 1)) << " " << Cp1250ToUtf8(letters.substr(j, 1));
}

}  // namespace
