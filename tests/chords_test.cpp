// Six-key braille chords: the dot string of the keys held down and its translation through
// the braille table with the prefix state.

#include "input/Chords.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "input/BrailleTables.h"
#include "runtime/KeyTable.h"

namespace {

// "[prefixes]" names prefix cells by their dots, and "[characters]" maps texts to dots, with "b
// again" repeating 12 and "none" having no dots. The "[#cap]" and "[#num]" sections give the texts
// used while that prefix is active. Lines end in CR LF.
const char* const kTable =
    "[prefixes]\r\n#cap=6\r\n#num=3456\r\n"
    "[characters]\r\na=1\r\nb=12\r\nb again=12\r\nch=1456\r\nx=6\r\nnone=\r\n"
    "[#cap]\r\nA=1\r\n"
    "[#num]\r\n1=1\r\n2=12\r\n";

class Chords : public ::testing::Test {
protected:
    // The key table, the active prefix and the prefix count are all reset before loading, so no
    // state leaks between cases.
    void SetUp() override {
        KeyTableClear();
        currentPrefix.clear();
        prefixCount = 0;
        LoadBrailleTableFromText(kTable);
    }
};

struct SequenceCase {
    const char* name;
    // The dot strings are translated one by one, and texts holds the output expected for each.
    std::vector<std::string> cells;
    std::vector<std::string> texts;
    // The prefix expected to be active after the last cell.
    std::string prefixAfter;
};
// Failure output names the case instead of dumping its vectors.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class ChordSequences : public Chords, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ChordSequences, TranslateCellByCell) {
    std::vector<std::string> texts;
    for (const auto& cell : GetParam().cells) texts.push_back(ChordToText(cell));
    EXPECT_EQ(texts, GetParam().texts);
    EXPECT_EQ(currentPrefix, GetParam().prefixAfter);
}

// #cap covers one character and then lapses. #num stays until a space cell. A prefix cell outputs
// "" and an unknown cell leaves the prefix. Dots must be in ascending order, so "21" matches
// nothing, while the first of two equal entries wins.
INSTANTIATE_TEST_SUITE_P(
    Cells, ChordSequences,
    ::testing::Values(SequenceCase{"PlainCell", {"1", "12"}, {"a", "b"}, ""},
                      SequenceCase{"TwoCharacterText", {"1456"}, {"ch"}, ""},
                      SequenceCase{"EarlierEntryWins", {"12"}, {"b"}, ""},
                      SequenceCase{"CapitalLastsOneCharacter", {"6", "1", "1"}, {"", "A", "a"}, ""},
                      SequenceCase{"PrefixCellIsNeverACharacter", {"6"}, {""}, "#cap"},
                      SequenceCase{"CapitalWithoutEntryProducesNothingAndStays", {"6", "12", "1"}, {"", "", "A"}, ""},
                      SequenceCase{"OtherPrefixesPersist", {"3456", "1", "12", "1"}, {"", "1", "2", "1"}, "#num"},
                      SequenceCase{"SpaceEndsAPrefix", {"3456", "1", " ", "1"}, {"", "1", " ", "a"}, ""},
                      SequenceCase{"UnknownCellLeavesThePrefix", {"3456", "123456"}, {"", ""}, "#num"},
                      SequenceCase{"EmptyDotsFindTheEmptyEntry", {""}, {"none"}, ""},
                      SequenceCase{"DotsOutOfOrderNeverMatch", {"21"}, {""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chords, SpaceCellWorksWithoutATable) {
    prefixCount = 0;
    // An empty table defines no prefixes and no characters.
    LoadBrailleTableFromText("");
    currentPrefix = "#num";
    // A space cell is answered even with no table and clears the prefix.
    EXPECT_EQ(ChordToText(" "), " ");
    EXPECT_EQ(currentPrefix, "");
    EXPECT_EQ(ChordToText("1"), "");
}

struct ReadCase {
    const char* name;
    std::vector<int> keysDown;
    std::string dots;
    bool prefixKept;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadChords : public Chords, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadChords, ReadTheKeysDown) {
    for (int key : GetParam().keysDown) KeyTablePress(key);
    // Set after the presses, so each case shows whether reading the chord clears it.
    currentPrefix = "#num";
    EXPECT_EQ(ReadChord(), GetParam().dots);
    EXPECT_EQ(currentPrefix, GetParam().prefixKept ? "#num" : "");
}

// The dots come out in ascending order, whatever the press order. These cases make F, D, S, J, K
// and L dots 1 to 6. A space with a dot key is ignored. Space alone gives " " and clears the
// prefix, as does a read with no dot key down.
INSTANTIATE_TEST_SUITE_P(Keys, ReadChords,
                         ::testing::Values(ReadCase{"FJK", {'F', 'J', 'K'}, "145", true},
                                           ReadCase{"PressedOutOfOrder", {'D', 'F'}, "12", true},
                                           ReadCase{"AllSix", {'L', 'K', 'J', 'S', 'D', 'F'}, "123456", true},
                                           ReadCase{"SpaceIsIgnoredWithADotKey", {' ', 'F'}, "1", true},
                                           ReadCase{"SpaceAlone", {' '}, " ", false},
                                           ReadCase{"OtherKeysOnly", {'A', 13}, "", false},
                                           ReadCase{"NothingDown", {}, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
