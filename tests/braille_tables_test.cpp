// The braille table and key-name loaders: section rules, line splitting, capacities and
// conversion errors; and the shipped data files.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <vector>

#include "input/BrailleTables.h"
#include "input/Chords.h"
#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "speech/SpeechState.h"

namespace {

// Each line is followed by a CR LF pair, the last one included, so a file with no final line break
// has to be written out by hand, as the LastLineWithoutLineBreak case does.
std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The loaded prefix entries as "name=dots" strings, up to prefixCount, so that a test can compare
// the whole prefix table with one list literal.
std::vector<std::string> prefixes() {
    std::vector<std::string> out;
    for (int i = 0; i < prefixCount; ++i) out.push_back(prefixTable[i].name + "=" + prefixTable[i].dots);
    return out;
}

// "prefix|text|dots" for each loaded character entry.
std::vector<std::string> characters() {
    std::vector<std::string> out;
    for (int i = 0; i < charCount; ++i)
        out.push_back(charTable[i].prefix + "|" + charTable[i].text + "|" + charTable[i].dots);
    return out;
}

// Reads the first count slots of echoKeys whether or not the loader filled them, printing the code
// as a number: an empty slot after a fill shows as "0=". Slots beyond count are not looked at.
std::vector<std::string> echoEntries(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(std::to_string(echoKeys[i].code) + "=" + echoKeys[i].text);
    return out;
}

using Lines = std::vector<std::string>;

// One section-rule case: the raw file text given to the loader, and the prefix and character lines
// expected after loading it.
struct TableCase {
    const char* name;
    std::string file;
    Lines prefixes;
    Lines characters;
};
// Lets gtest print only the case name instead of the raw file bytes when a case fails.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class BrailleTableRules : public ::testing::TestWithParam<TableCase> {};

TEST_P(BrailleTableRules, LoadsTheEntries) {
    // A file without a [prefixes] section leaves earlier prefixes in place (see
    // PrefixCountSurvivesAFileWithoutPrefixes), so the count is cleared here. Otherwise a case
    // would see prefixes left over from earlier tests. The character count needs no reset, because
    // loading starts that table again.
    prefixCount = 0;
    LoadBrailleTableFromText(GetParam().file);
    EXPECT_EQ(prefixes(), GetParam().prefixes);
    EXPECT_EQ(characters(), GetParam().characters);
}

// Worked cases: with "[prefixes] " not a header, "#cap=6" and "a=1" fall before the first real
// header and are dropped. A second [prefixes] section discards the first one's entries. " a = 1"
// splits at the '=' into " a " and " 1", with the blanks kept.
INSTANTIATE_TEST_SUITE_P(
    Sections, BrailleTableRules,
    ::testing::Values(
        TableCase{
            "LinesBeforeTheFirstHeaderAreIgnored", crlf({"a=1", "#cap=6", "", "[characters]", "b=12"}), {}, {"|b|12"}},
        TableCase{"PrefixSectionTakesOnlyHashLines",
                  crlf({"[prefixes]", "the capital sign:", "", "#cap=6", "cap=46", "#num=3456"}),
                  {"#cap=6", "#num=3456"},
                  {}},
        TableCase{"CharacterSectionSkipsEmptyLines", crlf({"[characters]", "a=1", "", "b=12"}), {}, {"|a|1", "|b|12"}},
        TableCase{"HashSectionGivesItsPrefix",
                  crlf({"[characters]", "a=1", "[#cap]", "A=1", "[characters]", "b=12", "[#num]", "1=1"}),
                  {},
                  {"|a|1", "#cap|A|1", "|b|12", "#num|1|1"}},
        TableCase{"HeaderWithTrailingBlankIsNotRecognised",
                  crlf({"[prefixes] ", "#cap=6", "[characters] ", "a=1", "[characters]", "b=12"}),
                  {},
                  {"|b|12"}},
        TableCase{
            "OtherSectionsAreSkipped", crlf({"[comments]", "a=1", "#cap=6", "[characters]", "b=12"}), {}, {"|b|12"}},
        TableCase{"EveryPrefixSectionStartsAgain",
                  crlf({"[prefixes]", "#a=1", "#b=2", "[characters]", "x=1", "[prefixes]", "#c=3"}),
                  {"#c=3"},
                  {"|x|1"}},
        TableCase{"SplitAtTheFirstEqualsWithNothingTrimmed",
                  crlf({"[characters]", "x=y=z", "=12", "q=", " a = 1"}),
                  {},
                  {"|x|y=z", "||12", "|q|", "| a | 1"}},
        TableCase{
            "LineWithoutEqualsIsBothParts", crlf({"[prefixes]", "#x", "[characters]", "abc"}), {"#x=#x"}, {"|abc|abc"}},
        TableCase{"LinefeedOnlyFile", "[prefixes]\n#cap=6\n[characters]\na=1\nb=12", {"#cap=6"}, {"|a|1", "|b|12"}},
        TableCase{"LastLineWithoutLineBreak", "[characters]\r\na=1\r\nb=12", {}, {"|a|1", "|b|12"}},
        TableCase{"EmptyFile", "", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second file has no [prefixes] header, so the first file's "#cap=6" survives while the
// character table holds only the second file's entry.
TEST(BrailleTable, PrefixCountSurvivesAFileWithoutPrefixes) {
    LoadBrailleTableFromText(crlf({"[prefixes]", "#cap=6", "[characters]", "a=1"}));
    LoadBrailleTableFromText(crlf({"[characters]", "b=12"}));
    EXPECT_EQ(prefixes(), Lines{"#cap=6"});
    EXPECT_EQ(characters(), Lines{"|b|12"});
}

// 12 prefix lines and 300 character lines overflow both tables. Entries are stored in file order
// and surplus lines are dropped rather than overwriting, so the last slot holds #p9 and c254,
// which match capacities of 10 and 255.
TEST(BrailleTable, FullTablesTakeNoMoreEntries) {
    Lines file{"[prefixes]"};
    for (int i = 0; i < 12; ++i) file.push_back("#p" + std::to_string(i) + "=" + std::to_string(i));
    file.push_back("[characters]");
    for (int i = 0; i < 300; ++i) file.push_back("c" + std::to_string(i) + "=1");
    LoadBrailleTableFromText(crlf(file));
    ASSERT_EQ(prefixCount, kPrefixCapacity);
    EXPECT_EQ(prefixTable[kPrefixCapacity - 1].name, "#p9");
    ASSERT_EQ(charCount, kCharCapacity);
    EXPECT_EQ(charTable[kCharCapacity - 1].text, "c254");
}

TEST(BrailleTable, MissingFileRaisesFileNotFound) {
    // A non-zero count before the failed load shows that a missing file still clears the character
    // table instead of leaving stale entries counted.
    charCount = 3;
    brailleTableName = (std::filesystem::temp_directory_path() / "no-such-table.ebt").string();
    try {
        LoadBrailleTable();
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(charCount, 0);
}

TEST(BrailleTable, LoadsTheNamedFile) {
    // Written in binary mode so that the CR LF pairs reach the file unchanged on every platform.
    // The file is removed once it has been loaded.
    const auto path = std::filesystem::temp_directory_path() / "braille-tables-test.ebt";
    std::ofstream(path, std::ios::binary) << crlf({"[characters]", "a=1"});
    brailleTableName = path.string();
    LoadBrailleTable();
    EXPECT_EQ(characters(), Lines{"|a|1"});
    std::filesystem::remove(path);
}

// ---- key names ----

struct EchoCase {
    // One key-name case: the file text and the entries expected in the first slots, in order.
    const char* name;
    std::string file;
    Lines entries;
};
void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }

class KeyNameRules : public ::testing::TestWithParam<EchoCase> {};

TEST_P(KeyNameRules, LoadsTheEntries) {
    // Every slot is reset first, so that slots filled by earlier tests cannot match, and unfilled
    // slots read as code 0 with empty text.
    echoKeys.fill(echokeytype{});
    LoadEchoKeysFromText(GetParam().file);
    EXPECT_EQ(echoEntries(static_cast<int>(GetParam().entries.size())), GetParam().entries);
}

// Worked codes: 321 keeps its low eight bits as 65, -1 becomes 255 and 256 becomes 0. "$43" and
// "0x44" are read as hex, 67 and 68. Leading blanks and a '+' sign are accepted, and "61==" names
// code 61 "=".
INSTANTIATE_TEST_SUITE_P(
    Lines, KeyNameRules,
    ::testing::Values(EchoCase{"CodeAndText", crlf({"65=ay", "66=bee"}), {"65=ay", "66=bee"}},
                      EchoCase{"EmptyLinesAreSkipped", crlf({"", "65=ay", "", "66=bee"}), {"65=ay", "66=bee"}},
                      EchoCase{"TextIsTakenWhole", crlf({"61==", "32= space "}), {"61==", "32= space "}},
                      EchoCase{"CodeKeepsItsLowEightBits", crlf({"321=x", "-1=y", "256=z"}), {"65=x", "255=y", "0=z"}},
                      EchoCase{"LeadingBlanksSignAndHex",
                               crlf({"  65=a", "+66=b", "$43=c", "0x44=d"}),
                               {"65=a", "66=b", "67=c", "68=d"}},
                      EchoCase{"LinefeedOnlyFile", "65=ay\n66=bee", {"65=ay", "66=bee"}},
                      EchoCase{"ACodeMayRepeat", crlf({"65=first", "65=second"}), {"65=first", "65=second"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad line, placed between two good lines, and the exact error text it must raise.
struct BadCodeCase {
    const char* name;
    std::string line;
    std::string message;
};
void PrintTo(const BadCodeCase& c, std::ostream* os) { *os << c.name; }

class KeyNameErrors : public ::testing::TestWithParam<BadCodeCase> {};

TEST_P(KeyNameErrors, RaiseTheConversionErrorKeepingEarlierEntries) {
    echoKeys.fill(echokeytype{});
    try {
        // Loading stops at the bad line. The entry before it stays in slot 0, and slot 1 stays
        // empty ("0="), so "66=bee" is never read and nothing loaded earlier is undone.
        LoadEchoKeysFromText(crlf({"65=ay", GetParam().line, "66=bee"}));
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    EXPECT_EQ(echoEntries(2), (Lines{"65=ay", "0="}));
}

// The message quotes the part before the first '='. With no '=' that part is empty, unlike a
// braille table line, which then serves as both parts. Leading blanks are accepted but a trailing
// blank is not, and a value beyond int range is rejected instead of cut to eight bits.
INSTANTIATE_TEST_SUITE_P(Lines, KeyNameErrors,
                         ::testing::Values(BadCodeCase{"NotANumber", "abc=x", "'abc' is not a valid integer value"},
                                           BadCodeCase{"NoEquals", "67", "'' is not a valid integer value"},
                                           BadCodeCase{"TrailingBlank", "67 =x", "'67 ' is not a valid integer value"},
                                           BadCodeCase{"SignAlone", "-=x", "'-' is not a valid integer value"},
                                           BadCodeCase{"TooLarge", "99999999999=x",
                                                       "'99999999999' is not a valid integer value"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With 300 lines loaded in order, the last slot holds n255, so the table takes 256 entries and
// drops the rest. Only that slot is checked, so slots left by earlier tests do not matter here.
TEST(KeyNames, AFullTableTakesNoMoreEntries) {
    Lines file;
    for (int i = 0; i < 300; ++i) file.push_back(std::to_string(i) + "=n" + std::to_string(i));
    LoadEchoKeysFromText(crlf(file));
    EXPECT_EQ(echoKeys[kEchoKeyCount - 1].text, "n255");
}

// Only the error type is checked here, not its message.
TEST(KeyNames, MissingFileRaisesFileNotFound) {
    echoKeysName = (std::filesystem::temp_directory_path() / "no-such-names.eky").string();
    EXPECT_THROW(LoadEchoKeys(), KvError);
}

// ---- the shipped files ----

const std::string kDataDir = std::string(KV_SOURCE_DIR) + "/data/";

// The whole file as raw bytes, with its CR LF pairs kept. A file that cannot be opened gives an
// empty string, so the checks after it fail instead of crashing.
std::string readData(const std::string& name) {
    std::ifstream file(kDataDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Linear search of the loaded character table for an exact prefix and text match.
bool hasEntry(const std::string& prefix, const std::string& text) {
    for (int i = 0; i < charCount; ++i)
        if (charTable[i].prefix == prefix && charTable[i].text == text) return true;
    return false;
}

// Loads the shipped table through the file path, just as the program does. The capitals, Ä among
// them, and "]_~" must sit in the #cap section.
TEST(ShippedBrailleTable, HasTheCapitalSignAndEveryLetter) {
    brailleTableName = kDataDir + "czech.ebt";
    LoadBrailleTable();
    const Lines loaded = prefixes();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "#cap=6"), loaded.end());
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "#num=3456"), loaded.end());
    const std::string smallLetters = Utf8ToCp1250("abcdefghijklmnopqrstuvwxyzáčďéěíňóřšťúůýžĺľ");
    const std::string capitals = Utf8ToCp1250("ABCDEFGHIJKLMNOPQRSTUVWXYZÁČĎÉĚÍŇÓŘŠŤÚŮÝŽĹĽÄ");
    for (char c : smallLetters) EXPECT_TRUE(hasEntry("", std::string(1, c))) << Cp1250ToUtf8(std::string(1, c));
    for (char c : capitals) EXPECT_TRUE(hasEntry("#cap", std::string(1, c))) << Cp1250ToUtf8(std::string(1, c));
    for (char c : Utf8ToCp1250("äôŕľĺ")) EXPECT_TRUE(hasEntry("#sk", std::string(1, c)));
    for (char c : std::string("0123456789")) EXPECT_TRUE(hasEntry("#num", std::string(1, c)));
    for (char c : std::string("]_~")) EXPECT_TRUE(hasEntry("#cap", std::string(1, c))) << c;
    for (char c : std::string(".,;:?!-()\"'/")) EXPECT_TRUE(hasEntry("", std::string(1, c))) << c;
}

// Every dot string must be ascending and use only dots 1 to 6. With currentPrefix set to the
// entry's section, ChordToText must give back the entry's own text, so each entry can be typed.
TEST(ShippedBrailleTable, EveryEntryIsReachableByItsChord) {
    brailleTableName = kDataDir + "czech.ebt";
    LoadBrailleTable();
    // Every entry line is loaded: none of them reads as a header or falls in a skipped section.
    std::istringstream file(readData("czech.ebt"));
    int entryLines = 0;
    bool headerSeen = false;
    // Lines before the first '[' line are ignored by the loader, and '#' lines are prefixes, so
    // the lines left that contain '=' should match charCount one for one. A mismatch means an
    // entry was lost to a skipped section or a capacity limit.
    for (std::string line; std::getline(file, line);) {
        headerSeen = headerSeen || line.rfind("[", 0) == 0;
        if (headerSeen && line.find('=') != std::string::npos && line.rfind("#", 0) != 0) ++entryLines;
    }
    ASSERT_EQ(charCount, entryLines);
    for (int i = 0; i < charCount; ++i) {
        const brlchartype& entry = charTable[i];
        std::string sorted = entry.dots;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(entry.dots, sorted) << entry.text;
        EXPECT_EQ(entry.dots.find_first_not_of("123456"), std::string::npos) << entry.text;
        currentPrefix = entry.prefix;
        EXPECT_EQ(ChordToText(entry.dots), entry.text) << Cp1250ToUtf8(entry.text) << " " << entry.dots;
    }
}

// Each language file must name every printable ASCII code, backspace, tab, CR and escape, plus the
// listed upper-half CP1250 letters and signs. The loader itself accepts a repeated code, so this
// loop is what keeps each shipped code named only once.
TEST(ShippedKeyNames, EveryTypableCharacterHasANameInEveryLanguage) {
    const std::string upperHalf = Utf8ToCp1250("áäčďéěíĺľňóôöŕřšťúůüýžÁÄČĎÉĚÍĹĽŇÓÔÖŔŘŠŤÚŮÜÝŽ§¨´ˇ°×÷ß€");
    for (const char* file : {"czech.eky", "english.eky", "slovak.eky"}) {
        SCOPED_TRACE(file);
        echoKeys.fill(echokeytype{});
        LoadEchoKeysFromText(readData(file));
        // Stops at the first slot with the code, so a code whose first entry has empty text counts
        // as unnamed.
        auto hasName = [](unsigned code) {
            for (const auto& entry : echoKeys)
                if (entry.code == code) return !entry.text.empty();
            return false;
        };
        for (unsigned code = 32; code <= 126; ++code) EXPECT_TRUE(hasName(code)) << code;
        for (unsigned code : {8u, 9u, 13u, 27u}) EXPECT_TRUE(hasName(code)) << code;
        for (unsigned char c : upperHalf) EXPECT_TRUE(hasName(c)) << Cp1250ToUtf8(std::string(1, char(c)));
        std::set<unsigned> codes;
        for (const auto& entry : echoKeys) {
            const bool named = !entry.text.empty();
            EXPECT_TRUE(!named || codes.insert(entry.code).second) << "twice: " << int(entry.code);
        }
    }
}

// Letters with diacritics are named after their base letter and the mark, the national
// letters as the language names them; a capital has the small letter's name when the capital
// tone tells it apart, and "capital" in its name otherwise.
struct KeyNameCase {
    // The language file, one character in UTF-8, and the spoken name expected for its CP1250 code.
    const char* file;
    const char* character;  // UTF-8
    const char* name;       // UTF-8
};
void PrintTo(const KeyNameCase& c, std::ostream* os) { *os << c.file << " " << c.character; }

class ShippedKeyNameTexts : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(ShippedKeyNameTexts, NameTheLetter) {
    echoKeys.fill(echokeytype{});
    LoadEchoKeysFromText(readData(GetParam().file));
    // The UTF-8 character must convert to a single CP1250 byte. An empty conversion would throw
    // from at() instead of comparing.
    const auto code = static_cast<uint8_t>(Utf8ToCp1250(GetParam().character).at(0));
    EXPECT_EQ(Cp1250ToUtf8(EchoText(code)), GetParam().name);
}

// Test names must be identifiers and the characters are not ASCII, so each case is named from the
// file's first two letters and its index.
INSTANTIATE_TEST_SUITE_P(
    Letters, ShippedKeyNameTexts,
    ::testing::Values(
        KeyNameCase{"slovak.eky", "ä", "široké e"}, KeyNameCase{"slovak.eky", "Ä", "široké e"},
        KeyNameCase{"slovak.eky", "ô", "o s vokáňom"}, KeyNameCase{"slovak.eky", "Ô", "o s vokáňom"},
        KeyNameCase{"slovak.eky", "ě", "e s mäkčeňom"}, KeyNameCase{"slovak.eky", "ö", "o s dvoma bodkami"},
        KeyNameCase{"slovak.eky", "ü", "u s dvoma bodkami"}, KeyNameCase{"slovak.eky", "ů", "u s krúžkom"},
        KeyNameCase{"slovak.eky", "â", "a so strieškou"}, KeyNameCase{"slovak.eky", "Ę", "veľké e s chvostíkom"},
        KeyNameCase{"slovak.eky", "ą", "a s chvostíkom"}, KeyNameCase{"slovak.eky", "ď", "ďé"},
        KeyNameCase{"slovak.eky", "ľ", "mäkké el"}, KeyNameCase{"slovak.eky", "ú", "dlhé ú"},
        KeyNameCase{"czech.eky", "ô", "o se stříškou"}, KeyNameCase{"czech.eky", "ö", "přehlasované o"},
        KeyNameCase{"czech.eky", "ä", "přehlasované a"}, KeyNameCase{"czech.eky", "ü", "přehlasované u"},
        KeyNameCase{"czech.eky", "ů", "u s kroužkem"}, KeyNameCase{"czech.eky", "ú", "u s čárkou"},
        KeyNameCase{"czech.eky", "Ő", "velké o s dvojitou čárkou"}, KeyNameCase{"czech.eky", "ë", "e s přehláskou"},
        KeyNameCase{"czech.eky", "î", "i se stříškou"}, KeyNameCase{"czech.eky", "ě", "ije"},
        KeyNameCase{"english.eky", "ô", "oh circumflex"}, KeyNameCase{"english.eky", "Ą", "capital ay ogonek"}),
    [](const auto& info) { return std::string(info.param.file).substr(0, 2) + "Case" + std::to_string(info.index); });

// ---- the shipped braille table against Debian's Czech braille ----
// liblouis's Czech grade 1 table (package liblouis-data) is the independent source for every
// letter; the "#sk" section is checked against its Slovak grade 1 table.

const std::string kLouisTables = "/usr/share/liblouis/tables/";

// toUTF8String appends to the given string and returns it, so out starts empty.
std::string Utf8(const icu::UnicodeString& text) {
    std::string out;
    return text.toUTF8String(out);
}

struct LouisTable {
    std::map<std::string, std::string> letters;  // small letter (UTF-8) -> dots, "1-15" for two cells
    std::map<std::string, std::string> opcodes;  // "capsletter", "numsign" -> dots
};

// A six-character field of "\x" followed by four hex digits becomes that code point in UTF-8. Any
// other field, such as a literal letter, is returned unchanged.
std::string Utf8Of(const std::string& field) {
    if (field.size() == 6 && field.rfind("\\x", 0) == 0)
        return Utf8(icu::UnicodeString(static_cast<UChar32>(std::stoi(field.substr(2), nullptr, 16))));
    return field;
}

// The letter definitions of a table and of the tables it includes; the first definition of a
// character counts.
void ReadLouis(const std::string& name, LouisTable& table) {
    // Included tables are read first, wherever the include line stands. map::emplace never
    // overwrites, so the first definition of a letter wins. A failed ASSERT_TRUE returns only from
    // this call, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    std::ifstream file(kLouisTables + name);
    ASSERT_TRUE(file) << kLouisTables + name << " is missing: install liblouis-data (scripts/install-deps.sh)";
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string opcode, first, second;
        // Only the first three whitespace-separated fields are read. A lowercase line without a
        // dots field is skipped because second stays empty.
        fields >> opcode >> first >> second;
        if (opcode == "include")
            ReadLouis(first, table);
        else if (opcode == "lowercase" && !second.empty())
            table.letters.emplace(Utf8Of(first), second);
        else if (opcode == "capsletter" || opcode == "numsign")
            table.opcodes.emplace(opcode, first);
    }
}

std::string LowerUtf8(const std::string& utf8) { return Utf8(icu::UnicodeString::fromUTF8(utf8).toLower()); }
// True only for text of exactly one code point that ICU classes as alphabetic.
bool IsLetterUtf8(const std::string& utf8) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    return text.countChar32() == 1 && u_isalpha(text.char32At(0));
}

// Where the shipped table deliberately differs from the Czech one ("section|letter" -> dots).
const std::map<std::string, std::string> kDeliberateCells = {
    // Slovak ĺ has no cell in Czech braille; it keeps its Slovak cell, which Czech leaves free,
    // so that it needs no "#sk" prefix.
    {"|ĺ", "46"},
    {"#cap|Ĺ", "46"},
    // Czech braille writes ä as two cells (a, e), which one table entry cannot hold; the
    // capital takes the Slovak cell.
    {"#cap|Ä", "4"},
};

TEST(ShippedBrailleTable, EveryLetterIsTheCellOfCzechBraille) {
    LouisTable czech, slovak;
    ASSERT_NO_FATAL_FAILURE(ReadLouis("cs-g1.ctb", czech));
    ASSERT_NO_FATAL_FAILURE(ReadLouis("sk-g1.ctb", slovak));
    // Guards against a table that was found but read almost empty, which would make the per-letter
    // checks pass vacuously.
    ASSERT_GT(czech.letters.size(), 40u);
    brailleTableName = kDataDir + "czech.ebt";
    LoadBrailleTable();

    // The shipped table must list #cap first and #num second, each with the same dots as the Czech
    // table's capsletter and numsign.
    EXPECT_EQ(prefixTable[0].name + "=" + prefixTable[0].dots, "#cap=" + czech.opcodes["capsletter"]);
    EXPECT_EQ(prefixTable[1].name + "=" + prefixTable[1].dots, "#num=" + czech.opcodes["numsign"]);
    std::set<std::string> small, capitals;
    for (int i = 0; i < charCount; ++i) {
        const brlchartype& entry = charTable[i];
        const std::string letter = Cp1250ToUtf8(entry.text);
        // Non-letters and entries of other sections, such as #num digits, are left out of the
        // letter comparison.
        if (!IsLetterUtf8(letter) || (entry.prefix != "" && entry.prefix != "#cap" && entry.prefix != "#sk")) continue;
        SCOPED_TRACE(entry.prefix + " " + letter);
        // The capital sign makes capitals; the other sections hold small letters.
        EXPECT_EQ(entry.prefix == "#cap", LowerUtf8(letter) != letter);
        (entry.prefix == "#cap" ? capitals : small).insert(LowerUtf8(letter));
        // Entries in the #sk section are compared with the Slovak table. All others are compared
        // with the Czech table, both keyed by the small letter. The kDeliberateCells exceptions
        // are checked before either source.
        const LouisTable& source = entry.prefix == "#sk" ? slovak : czech;
        auto deliberate = kDeliberateCells.find(entry.prefix + "|" + letter);
        auto expected = source.letters.find(LowerUtf8(letter));
        if (deliberate != kDeliberateCells.end())
            EXPECT_EQ(entry.dots, deliberate->second);
        else if (expected == source.letters.end())
            ADD_FAILURE() << "a letter the source table lacks";
        else
            EXPECT_EQ(entry.dots, expected->second);
    }
    // And every Latin letter of one cell in Czech braille is there, small and capital.
    for (const auto& [letter, dots] : czech.letters) {
        // Letters that take two cells in Czech braille ('-' in the dots) cannot be one entry. Code
        // points from U+0370 up are not Latin, so both kinds are skipped. Each remaining letter
        // must appear both small and as a capital, since the capitals set holds lowercase forms.
        if (dots.find('-') != std::string::npos || icu::UnicodeString::fromUTF8(letter).char32At(0) >= 0x370) continue;
        EXPECT_TRUE(small.count(letter)) << letter;
        EXPECT_TRUE(capitals.count(letter)) << letter;
    }
}

}  // namespace
