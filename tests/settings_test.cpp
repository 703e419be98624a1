#include "runtime/Settings.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>

#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "tests/fakes/SettingsFolder.h"

namespace fs = std::filesystem;

namespace {
// A fresh folder per test holding the settings file "interpret.ini".
class SettingsTest : public ::testing::Test {
protected:
    SettingsFolder settings{"kvsettings"};
    const fs::path& folder = settings.path;

    void writeFile(const std::string& text) { settings.writeSettings(text); }
    std::string fileText() const { return settings.settingsText(); }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
};
}  // namespace

TEST_F(SettingsTest, FirstRunStoresVoiceAllowedAlone) {
    for (bool sapi4 : {true, false}) {
        fs::remove(settingsFileName);
        voiceAllowed = !sapi4;
        soundsEnabled = true;
        soundVolume = 0;
        brailleKeys = false;
        SettingsChecks checks = LoadSettings(sapi4);
        EXPECT_EQ(voiceAllowed, sapi4);
        EXPECT_EQ(fileText(), std::string("[voice]\nvoiceallowed=") + (sapi4 ? "1" : "0") + "\n");
        EXPECT_FALSE(checks.usesapi5);
        EXPECT_FALSE(checks.braillekeyboard);
        EXPECT_TRUE(soundsEnabled);
        EXPECT_EQ(soundVolume, 0);
        EXPECT_FALSE(brailleKeys);
    }
}

TEST_F(SettingsTest, ReadsEveryOptionFromAnExistingFile) {
    writeFile(
        "[voice]\nvoiceallowed=0\nSAPI5=1\n[sounds]\nkvatrasounds=0\nsndvolume=-2500\n"
        "[keyboard]\nbraillekeys=1\n[braille]\ndisplay=0\n");
    SettingsChecks checks = LoadSettings(true);
    EXPECT_FALSE(brailleDisplay);
    EXPECT_FALSE(checks.brailledisplay);
    EXPECT_FALSE(voiceAllowed);
    EXPECT_FALSE(soundsEnabled);
    EXPECT_EQ(soundVolume, -2500);
    EXPECT_TRUE(brailleKeys);
    EXPECT_TRUE(checks.braillekeyboard);
    EXPECT_TRUE(checks.usesapi5);
}

TEST_F(SettingsTest, MissingKeysTakeTheirDefaults) {
    writeFile("[other]\nx=1\n");
    voiceAllowed = false;
    soundsEnabled = false;
    soundVolume = -100;
    brailleKeys = true;
    brailleDisplay = false;
    SettingsChecks checks = LoadSettings(false);
    EXPECT_TRUE(brailleDisplay);  // braille output is on until it is turned off
    EXPECT_TRUE(checks.brailledisplay);
    EXPECT_TRUE(voiceAllowed);
    EXPECT_TRUE(soundsEnabled);
    EXPECT_EQ(soundVolume, 0);
    EXPECT_FALSE(brailleKeys);
    EXPECT_FALSE(checks.usesapi5);
    EXPECT_EQ(fileText(), "[other]\nx=1\n");  // an existing file is only read
}

TEST_F(SettingsTest, SectionAndKeyNamesIgnoreLetterCase) {
    for (const char* text :
         {"[Voice]\nSAPI5=1\n", "[voice]\nsapi5=1\n", "[VOICE]\nSapi5=1\n", "[ Voice ]\n  SAPI5 = 1  \n"}) {
        writeFile(text);
        EXPECT_TRUE(LoadSettings(false).usesapi5) << text;
    }
    // Writing the key under another spelling changes the one section and key there are.
    writeFile("[voice]\nvoiceallowed=1\nsapi5=0\n");
    WriteIniBool("Voice", "SAPI5", true);
    EXPECT_EQ(fileText(), "[voice]\nvoiceallowed=1\nsapi5=1\n");
}

TEST_F(SettingsTest, IntegerValues) {
    struct Case {
        const char* value;
        int expected;
    };
    // The default is 7 throughout, so a refused value shows as 7.
    const Case cases[] = {
        {"-2500", -2500},
        {"0", 0},
        {"16", 16},
        {"+16", 16},
        {"0016", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"0x0", 0},
        {"0xFFFFFFFF", -1},
        {"0x7fffffff", INT_MAX},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"abc", 7},
        {"", 7},
        {"12abc", 7},
        {"1 2", 7},
        {"0x", 7},
        {"0x1g", 7},
        {"0x-5", 7},
        {"-", 7},
        {"+", 7},
        {"1.5", 7},
        {"2147483648", 7},
        {"-2147483649", 7},
        {"0x100000000", 7},
        {"99999999999999999999", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseIniInteger(c.value, 7), c.expected) << '"' << c.value << '"';

    // Through the file: the value as stored, trimmed of the blanks around it.
    for (const Case& c : {Case{"-2500", -2500}, Case{"abc", 0}, Case{"0x10", 16}, Case{" 42 ", 42}}) {
        writeFile(std::string("[sounds]\nsndvolume=") + c.value + "\n");
        LoadSettings(true);
        EXPECT_EQ(soundVolume, c.expected) << c.value;
    }
}

TEST_F(SettingsTest, AnyNonZeroTruthValueIsWrittenBackAsOne) {
    writeFile("[voice]\nvoiceallowed=2\n");
    LoadSettings(false);
    EXPECT_TRUE(voiceAllowed);
    soundsEnabled = false;
    soundVolume = -2600;
    brailleKeys = true;
    SaveSettings();
    EXPECT_EQ(fileText(),
              "[voice]\nvoiceallowed=1\n[sounds]\nkvatrasounds=0\nsndvolume=-2600\n"
              "[keyboard]\nbraillekeys=1\n");
}

TEST_F(SettingsTest, WritesKeepOtherKeysAndComments) {
    writeFile("; my settings\n[Voice]\nperson=Jakub\npitch=3\n[environment]\nlanguage=3000\n");
    SaveSettings();
    LoadLanguage();
    EXPECT_EQ(languageBase, 3000);
    EXPECT_EQ(ReadIniString("voice", "PERSON", ""), "Jakub");
    EXPECT_EQ(ReadIniInteger("Voice", "pitch", 0), 3);
    EXPECT_NE(fileText().find("; my settings"), std::string::npos);
}

TEST_F(SettingsTest, ARepeatedKeyIsReadAndWrittenAtItsFirstOccurrence) {
    writeFile(
        "[sounds]\nsndvolume=-100\nkvatrasounds=1\nsndvolume=-200\n[keyboard]\nbraillekeys=1\n"
        "braillekeys=0\n");
    EXPECT_EQ(ReadIniInteger("sounds", "sndvolume", 0), -100);
    WriteIniInteger("Sounds", "SndVolume", -300);
    // Only the first occurrence changes; the others stay as they were, unread.
    EXPECT_EQ(fileText(),
              "[sounds]\nsndvolume=-300\nkvatrasounds=1\nsndvolume=-200\n[keyboard]\nbraillekeys=1\n"
              "braillekeys=0\n");
    EXPECT_EQ(ReadIniInteger("sounds", "sndvolume", 0), -300);
    EXPECT_TRUE(ReadIniBool("keyboard", "braillekeys", false));
}

TEST_F(SettingsTest, LanguageRoundTrip) {
    LoadLanguage();
    EXPECT_EQ(languageBase, 1000);  // nothing stored
    languageBase = 2000;
    SaveLanguage();
    EXPECT_EQ(fileText(), "[environment]\nlanguage=2000\n");
    languageBase = 0;
    LoadLanguage();
    EXPECT_EQ(languageBase, 2000);
}

TEST_F(SettingsTest, ReadDefaults) {
    writeFile("[Voice]\nperson=Jakub\n");
    EXPECT_EQ(ReadIniInteger("Voice", "volume", 255), 255);
    EXPECT_EQ(ReadIniInteger("Voice", "pitch", 0), 0);
    EXPECT_EQ(ReadIniInteger("Voice", "speed", 0), 0);
    EXPECT_EQ(ReadIniString("Voice", "person", ""), "Jakub");
    EXPECT_EQ(ReadIniString("Voice", "missing", "dflt"), "dflt");
    EXPECT_TRUE(ReadIniBool("voice", "voiceallowed", true));
    EXPECT_FALSE(ReadIniBool("voice", "voiceallowed", false));

    // No file at all: every read gives its default.
    fs::remove(settingsFileName);
    EXPECT_EQ(ReadIniInteger("Voice", "volume", 255), 255);
    EXPECT_EQ(ReadIniString("Voice", "person", "x"), "x");
}

TEST_F(SettingsTest, StringsRoundTripAndAreCutAt2047Characters) {
    WriteIniString("Voice", "person", "Jakub \xE8\xF8");  // Windows-1250 bytes pass unchanged
    EXPECT_EQ(ReadIniString("Voice", "person", ""), "Jakub \xE8\xF8");
    WriteIniString("Voice", "person", std::string(3000, 'a'));
    EXPECT_EQ(ReadIniString("Voice", "person", ""), std::string(2047, 'a'));
}

TEST_F(SettingsTest, UnwritableFolderRaisesTheWriteError) {
    settingsFileName = (folder / "missing" / "interpret.ini").string();
    try {
        SaveLanguage();
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + settingsFileName);
    }
    // LoadSettings on a first run raises it as well.
    EXPECT_THROW(LoadSettings(true), KvError);
}

TEST_F(SettingsTest, ReadOnlyFolderRaisesTheWriteError) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    writeFile("[environment]\nlanguage=3000\n");
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    languageBase = 2000;
    EXPECT_THROW(SaveLanguage(), KvError);
    EXPECT_EQ(fileText(), "[environment]\nlanguage=3000\n");
}

TEST_F(SettingsTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    writeFile("[environment]\nlanguage=3000\n");
    // A file-size limit makes the write of the new file fail half-way, for root as well.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool raised = false;
    try {
        WriteIniString("Voice", "person", std::string(4000, 'x'));
    } catch (const KvError& e) {
        raised = std::string(e.what()) == "Unable to write to " + settingsFileName;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(fileText(), "[environment]\nlanguage=3000\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"interpret.ini"});
}

TEST_F(SettingsTest, SuccessfulWriteLeavesNoTemporaryFile) {
    LoadSettings(true);
    SaveSettings();
    SaveLanguage();
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"interpret.ini"});
}

TEST_F(SettingsTest, UnreadableExistingFileIsNotOverwritten) {
    // A folder in place of the file cannot be read as settings: the write is refused.
    fs::create_directory(settingsFileName);
    EXPECT_FALSE(SettingsFileExists());
    EXPECT_THROW(SaveLanguage(), KvError);
    EXPECT_TRUE(fs::is_directory(settingsFileName));
}

// A file edited by hand keeps every line the program does not understand, in its place,
// through every write; a write changes only the value of its own key.
TEST_F(SettingsTest, HandEditedLinesSurviveEveryWriteInPlace) {
    writeFile(
        "; my settings\r\n"
        "\r\n"
        "[voice]\r\n"
        "# not a comment to the program, and no key either\r\n"
        "VoiceAllowed = 0   \r\n"
        "just some words\r\n"
        "\r\n"
        "[Other Program]\r\n"
        "colour=blue\r\n"
        "[sounds]\r\n"
        "kvatrasounds=1 ; trailing words are part of the value\r\n"
        "\r\n"
        "; end");
    LoadSettings(true);
    voiceAllowed = true;
    soundsEnabled = false;
    soundVolume = -100;
    SaveSettings();
    languageBase = 2000;
    SaveLanguage();
    EXPECT_EQ(fileText(),
              "; my settings\r\n"
              "\r\n"
              "[voice]\r\n"
              "# not a comment to the program, and no key either\r\n"
              "VoiceAllowed = 1\r\n"
              "just some words\r\n"
              "\r\n"
              "[Other Program]\r\n"
              "colour=blue\r\n"
              "[sounds]\r\n"
              "kvatrasounds=0\r\n"
              "sndvolume=-100\r\n"
              "\r\n"
              "; end\r\n"
              "[keyboard]\r\n"
              "braillekeys=0\r\n"
              "[environment]\r\n"
              "language=2000\r\n");
    EXPECT_EQ(ReadIniString("other program", "COLOUR", ""), "blue");
}

// Two sections of one name (in any letter case): the first is read and written, the second
// is left as it is and never read.
TEST_F(SettingsTest, OfTwoSectionsOfOneNameTheFirstIsReadAndWritten) {
    writeFile("[Voice]\nperson=Jakub\n[sounds]\nsndvolume=-100\n[voice]\nSAPI5=1\nperson=Eliska\n");
    EXPECT_FALSE(ReadIniBool("Voice", "sapi5", false));
    EXPECT_EQ(ReadIniString("Voice", "person", ""), "Jakub");
    WriteIniBool("Voice", "SAPI5", false);
    WriteIniString("Voice", "person", "Adam");
    EXPECT_EQ(fileText(), "[Voice]\nperson=Adam\nSAPI5=0\n[sounds]\nsndvolume=-100\n[voice]\nSAPI5=1\nperson=Eliska\n");
}

// A write-protected settings file is refused and kept, for root as well: replacing it by
// rename would step over its protection.
TEST_F(SettingsTest, WriteProtectedFileIsRefusedAndKept) {
    writeFile("[environment]\nlanguage=3000\n");
    fs::permissions(settingsFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    languageBase = 2000;
    try {
        SaveLanguage();
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + settingsFileName);
    }
    EXPECT_EQ(fileText(), "[environment]\nlanguage=3000\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"interpret.ini"});
}

// A settings file that is a symbolic link (also through a second link, and a relative one)
// is written through it: the target gets the new contents and the links stay links.
TEST_F(SettingsTest, SymlinkedFileIsWrittenThroughTheLink) {
    fs::create_directory(folder / "real");
    const fs::path target = folder / "real" / "settings.ini";
    std::ofstream(target) << "[environment]\nlanguage=3000\n";
    fs::create_symlink("real/settings.ini", folder / "middle.ini");
    fs::create_symlink(folder / "middle.ini", settingsFileName);
    languageBase = 2000;
    SaveLanguage();
    EXPECT_TRUE(fs::is_symlink(settingsFileName));
    EXPECT_TRUE(fs::is_symlink(folder / "middle.ini"));
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[environment]\nlanguage=2000\n");
    EXPECT_EQ(fs::directory_iterator(folder / "real")->path().filename(), "settings.ini");  // no temporary left
}
