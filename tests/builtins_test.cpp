// The memory image and "ram.dat", PEEK, RND, TIME$, LEFT$, VAL and the integer stack.

#include "runtime/Builtins.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runtime/GosubStack.h"
#include "runtime/KvError.h"
#include "runtime/Memory.h"
#include "runtime/SharedFlags.h"
#include "runtime/SystemClock.h"
#include "tests/fakes/FakeHost.h"

namespace fs = std::filesystem;

namespace {

// A test name from a case's text: letters and digits kept, other characters dropped.
std::string CaseName(std::size_t index, const std::string& text) {
    // The "Case<index>_" prefix keeps names distinct when two texts reduce to the same characters,
    // as GoogleTest requires; "" and " " both reduce to nothing and become "Case26_" and
    // "Case27_". For example, index 1 with "%ff" gives "Case1_ff".
    std::string name = "Case" + std::to_string(index) + "_";
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
    return name;
}

// A test name from a number: "-1.5" gives "minus1p5".
std::string NumberName(std::size_t index, double value) {
    char buffer[32];
    // "%g" uses at most six significant digits, so 32 bytes hold any value. Outputs include
    // "1e+300", "-inf" and "nan", and CaseName later drops their '+'.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    std::string text;
    for (const char* p = buffer; *p; ++p)
        text += *p == '-' ? std::string("minus") : *p == '.' ? std::string("p") : std::string(1, *p);
    return CaseName(index, text);
}

// ---- the memory image and "ram.dat" ----

const std::string kReadButKept = "What it holds is read, but nothing is saved into it: it stays as it is.";

// Each test works in a fresh current directory, with a zeroed image.
class RamFileTest : public ::testing::Test {
protected:
    // The current directory before SetUp, restored in TearDown.
    fs::path previous;
    // The fresh directory made by mkdtemp, which the test works in.
    fs::path folder;

    void SetUp() override {
        languageBase = 2000;  // the messages in English
        previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "kvram.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed. If it
        // returns null, the assertion ends SetUp before the directory is changed.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // The load and save code works on the relative name "ram.dat", so each test's files land
        // in its own folder.
        fs::current_path(folder);
        // The image is zeroed before LoadRam, so with no file present it holds only zeros.
        memoryImage.fill(0);
        LoadRam();  // no image here: forgets what an earlier test's image left
    }
    // The old directory is restored before the folder is removed. The error_code overload keeps a
    // failed removal from throwing out of TearDown.
    void TearDown() override {
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    static void writeRamFile(const std::vector<uint8_t>& bytes) {
        // Opening for output truncates any existing "ram.dat", so the file holds exactly the given
        // bytes.
        std::ofstream out("ram.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> readRamFile() {
        std::ifstream in("ram.dat", std::ios::binary);
        // A missing or unreadable file yields an empty vector rather than an error.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Entry order from directory_iterator is unspecified. Callers only compare against an empty
    // list or a single name.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(RamFileTest, WithoutAFileTheImageStaysZero) {
    LoadRam();
    // These are the lowest, a middle and the highest address of the 65536-byte image.
    for (double address : {0.0, 50730.0, 65535.0}) EXPECT_EQ(Peek(address), 0) << address;
    // LoadRam must not create "ram.dat" when none exists.
    EXPECT_TRUE(folderEntries().empty());
}

// "ram.dat" as found at start-up, by size: what is read, what is said, and what the file is
// after the save at exit. Only a file of the image's own size is this program's and is
// replaced; any other (the user's own file, perhaps) is read as far as it goes, kept as it
// is, and both start-up and exit say so.
TEST_F(RamFileTest, OnlyAFileOfTheImagesSizeIsReplacedAtExit) {
    // One size of "ram.dat" found at start-up. "folder" makes a directory of that name instead of
    // a file.
    struct Case {
        const char* name;
        std::size_t size;
        bool folder;
        std::string loadMessage;  // empty: none
    };
    // The start of every wrong-size message. The size, the expected 65536 and kReadButKept follow
    // it.
    const std::string notAnImage = " is not a memory image of this program (it has ";
    const Case cases[] = {
        {"empty", 0, false, "ram.dat" + notAnImage + "0 bytes, not 65536). " + kReadButKept},
        {"10 bytes", 10, false, "ram.dat" + notAnImage + "10 bytes, not 65536). " + kReadButKept},
        {"the image's size", 65536, false, ""},
        {"one byte more", 65537, false, "ram.dat" + notAnImage + "65537 bytes, not 65536). " + kReadButKept},
        {"1 MB", 1 << 20, false, "ram.dat" + notAnImage + "1048576 bytes, not 65536). " + kReadButKept},
        {"a folder", 0, true,
         "ram.dat is a folder, not a memory image. The memory starts empty, and nothing is saved into the folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A previous case may have left a file or a folder, and remove_all handles both.
        fs::remove_all("ram.dat");
        std::vector<uint8_t> bytes(c.size);
        // The pattern wraps modulo 256. Addresses 0, 9 and 10 get 1, 64 and 71, none of them 0xEE,
        // so a byte read from the file can be told from an unread one.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        if (c.folder)
            fs::create_directory("ram.dat");
        else
            writeRamFile(bytes);
        memoryImage.fill(0xEE);  // what a file leaves unread stays as it was
        std::string loaded, saved;
        try {
            // For a wrong size, LoadRam still reads what the file holds and only then throws. The
            // message is kept and the bytes are checked below.
            LoadRam();
        } catch (const KvError& error) {
            loaded = error.what();
        }
        EXPECT_EQ(loaded, c.loadMessage);
        // Address 9 is the last byte of the 10-byte file and address 10 the first byte past it.
        // Each address is expected to hold the file's byte where the file reaches it, otherwise
        // 0xEE.
        for (std::size_t address : {std::size_t{0}, std::size_t{9}, std::size_t{10}, std::size_t{65535}})
            EXPECT_EQ(Peek(static_cast<double>(address)), address < bytes.size() ? bytes[address] : 0xEE) << address;

        // One changed byte makes a save visible in the file.
        memoryImage[3] = 0x55;
        try {
            SaveRam();
        } catch (const KvError& error) {
            saved = error.what();
        }
        // Only the exact-size file is accepted. It must now hold the image, which is the file's
        // bytes with byte 3 changed.
        if (c.loadMessage.empty()) {
            EXPECT_EQ(saved, "");
            std::vector<uint8_t> expected = bytes;
            expected[3] = 0x55;
            EXPECT_EQ(readRamFile(), expected);
        } else {
            EXPECT_EQ(saved, "The memory image was not saved: ram.dat stays as it was found at start-up.");
            if (c.folder)
                EXPECT_TRUE(fs::is_directory("ram.dat"));
            else
                EXPECT_EQ(readRamFile(), bytes);
        }
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"ram.dat"});  // no temporary file is left
    }
}

TEST_F(RamFileTest, TheSwitchByteOfTheVirtualScreenIsRead) {
    std::vector<uint8_t> bytes(65536);
    // A single nonzero byte at this address, the rest zero.
    bytes[50730] = 1;
    writeRamFile(bytes);
    LoadRam();
    EXPECT_EQ(Peek(50730), 1);
    // Peek truncates the fractional address to 50730.
    EXPECT_EQ(Peek(50730.9), 1);
}

TEST_F(RamFileTest, SavingReplacesTheOldImageAndKeepsItsPermissions) {
    writeRamFile(std::vector<uint8_t>(65536, 0xAA));
    // An unusual mode that a newly created file would not get by default. It lets the test see
    // whether the save carries the old file's mode over.
    ASSERT_EQ(::chmod("ram.dat", 0640), 0);
    memoryImage.fill(0x55);
    SaveRam();
    const std::vector<uint8_t> saved = readRamFile();
    EXPECT_EQ(saved, std::vector<uint8_t>(65536, 0x55));
    struct stat info {};
    ASSERT_EQ(::stat("ram.dat", &info), 0);
    // Masking with 0777 keeps only the permission bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(RamFileTest, SaveFailureRaisesAnInputOutputErrorAndLeavesNoTemporaryFile) {
    // A folder in the image's place cannot be replaced by a file.
    fs::create_directories("ram.dat/inside");
    try {
        SaveRam();
        FAIL() << "SaveRam did not fail";
    } catch (const KvError& error) {
        // Only a non-empty message is required here, not its wording.
        EXPECT_STRNE(error.what(), "");
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"ram.dat"});
    // The folder's contents survive the failed save.
    EXPECT_TRUE(fs::is_directory("ram.dat/inside"));
}

// Runs `body` in a child process as an ordinary user, so that permissions bind it: root
// (as in CI) drops to the unprivileged user "nobody" first. Answers the child's exit code.
int RunAsOrdinaryUser(const std::function<int()>& body) {
    // The child alone changes its identity, so the test process keeps its own user.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The user id the comment above calls "nobody".
        constexpr uid_t kNobody = 65534;
        // The group is dropped before the user, because once the user is no longer root, setgid is
        // refused. Exit code 100 means the drop failed.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(100);
        // Exit code 99 stays when body throws, since the catch below swallows the exception.
        int code = 99;
        try {
            code = body();
        } catch (...) {}
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which differs from every code body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An image that cannot be read at start-up is never replaced at exit by the zeros the
// program holds instead: the save is refused, saying why, and the file stays as it was.
TEST_F(RamFileTest, ImageThatCouldNotBeReadIsNeverOverwritten) {
    // Any byte count works here, because the file is never read successfully.
    writeRamFile(std::vector<uint8_t>(100, 0xAA));
    // Writable but not readable by its user; the folder open to the ordinary user.
    ASSERT_EQ(::chmod("ram.dat", 0200), 0);
    // mkdtemp made the folder for the test's own user only, and the child may run as another user.
    ASSERT_EQ(::chmod(".", 0777), 0);
    // Codes 1 to 4 name the step that went wrong: the load did not fail, its message differed, the
    // save did not fail, or its message differed. 0 means all went as expected.
    const int code = RunAsOrdinaryUser([] {
        try {
            LoadRam();
            return 1;
        } catch (const KvError& error) {
            if (std::string(error.what()) != "File access denied") return 2;
        }
        try {
            SaveRam();
            return 3;
        } catch (const KvError& error) {
            if (std::string(error.what()) !=
                "Unable to write to ram.dat: it could not be read at start-up (File access denied)")
                return 4;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Read permission is given back so the test process can compare the content.
    ASSERT_EQ(::chmod("ram.dat", 0600), 0);
    EXPECT_EQ(readRamFile(), std::vector<uint8_t>(100, 0xAA));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"ram.dat"});
}

// A write-protected image is kept (for root as well) and the save reports it.
TEST_F(RamFileTest, WriteProtectedImageIsKept) {
    writeRamFile(std::vector<uint8_t>(65536, 0xAA));
    // Read-only for everyone.
    ASSERT_EQ(::chmod("ram.dat", 0444), 0);
    memoryImage.fill(0x55);
    try {
        SaveRam();
        FAIL() << "SaveRam did not refuse";
    } catch (const KvError& error) {
        // Unlike the folder case, the exact message is checked.
        EXPECT_STREQ(error.what(), "Cannot save the memory image to ram.dat: File access denied");
    }
    EXPECT_EQ(readRamFile(), std::vector<uint8_t>(65536, 0xAA));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"ram.dat"});
}

// A symbolic link in the image's place is written through: its target is replaced.
TEST_F(RamFileTest, SymlinkedImageIsWrittenThroughTheLink) {
    fs::create_directory("saved");
    std::ofstream("saved/image.bin", std::ios::binary) << std::string(65536, '\x07');
    // A relative link target resolves from the link's own directory, here the test folder.
    fs::create_symlink("saved/image.bin", "ram.dat");
    LoadRam();
    // 99 lies inside the target's 65536 bytes of 7, so this shows the load read through the link.
    EXPECT_EQ(Peek(99), 7);
    memoryImage.fill(0x55);
    SaveRam();
    // The save kept the link as a link and did not replace it with a regular file, and the next
    // two checks see the new bytes in the target.
    EXPECT_TRUE(fs::is_symlink("ram.dat"));
    EXPECT_EQ(readRamFile(), std::vector<uint8_t>(65536, 0x55));
    EXPECT_EQ(fs::file_size("saved/image.bin"), 65536u);
}

// An address given to PEEK and the byte it must answer.
struct PeekCase {
    double address;
    uint8_t value;
};

class PeekTest : public ::testing::TestWithParam<PeekCase> {};

TEST_P(PeekTest, ReadsTheTruncatedAddressAndZeroOutsideTheImage) {
    // Known bytes at the first two and the last address. Every other address holds 0.
    memoryImage.fill(0);
    memoryImage[0] = 11;
    memoryImage[1] = 22;
    memoryImage[65535] = 33;
    EXPECT_EQ(Peek(GetParam().address), GetParam().value);
}

// Fractions truncate toward zero, so 1.99 reads address 1 and -0.5 reads address 0. Any address
// from 65536 up or below -0.5 yields 0, including ±1e300, infinity and NaN.
INSTANTIATE_TEST_SUITE_P(Addresses, PeekTest,
                         ::testing::Values(PeekCase{0, 11}, PeekCase{1.99, 22}, PeekCase{-0.5, 11}, PeekCase{65535, 33},
                                           PeekCase{65535.7, 33}, PeekCase{65536, 0}, PeekCase{-1, 0},
                                           PeekCase{1e300, 0}, PeekCase{-1e300, 0},
                                           PeekCase{std::numeric_limits<double>::infinity(), 0},
                                           PeekCase{std::nan(""), 0}),
                         [](const auto& info) { return NumberName(info.index, info.param.address); });

// ---- RND ----

class RndTest : public ::testing::Test {
protected:
    // Rnd and RandomizeFromClock draw their seed from host.clock.seed, which each test sets.
    FakeHost host;
    // Clears the value that Rnd(0) answers, so it does not carry over from an earlier test.
    void SetUp() override { savedRandom = 0; }
};

// This runs without the fixture: when nothing has been drawn, Rnd(0) answers 0.
TEST(RndStartTest, RndOfZeroBeforeAnyDrawIsZero) { EXPECT_EQ(Rnd(0), 0); }

TEST_F(RndTest, RndOfZeroGivesTheSecondDrawOfTheLastCall) {
    host.clock.seed = 42;
    RandomizeFromClock();
    // A positive argument draws once. Rnd(0) then answers a value different from that draw and
    // repeats it until the next positive call.
    const double first = Rnd(1);
    const double kept = Rnd(0);
    EXPECT_NE(kept, first);
    EXPECT_EQ(Rnd(0), kept);
    const double third = Rnd(5);
    const double keptAgain = Rnd(0);

    // The replay uses different positive arguments (0.001, 1, 5) and still gets the same values,
    // so the size of a positive argument does not affect the draw.
    RandomizeFromClock();  // the same seed: the same four draws
    EXPECT_EQ(Rnd(0.001), first);
    EXPECT_EQ(Rnd(0), kept);
    EXPECT_EQ(Rnd(1), third);
    EXPECT_EQ(Rnd(0), keptAgain);
    // All four values differ, so Rnd(0) is not just a repeat of the preceding draw.
    EXPECT_EQ((std::set<double>{first, kept, third, keptAgain}).size(), 4u);
}

TEST_F(RndTest, NegativeArgumentReseedsFromTheClockAndGivesZero) {
    host.clock.seed = 7;
    // A negative argument reseeds from the clock and answers 0.
    EXPECT_EQ(Rnd(-1), 0);
    const double a = Rnd(1);
    EXPECT_EQ(Rnd(-3.5), 0);
    // After reseeding with the same clock seed, the first draw repeats, whatever the negative
    // value was.
    EXPECT_EQ(Rnd(1), a);
    host.clock.seed = 8;
    Rnd(-1);
    // A different clock seed gives a different first draw.
    EXPECT_NE(Rnd(1), a);
}

TEST_F(RndTest, DrawsLieInTheUnitInterval) {
    RandomizeFromClock();
    // ASSERT stops at the first bad value instead of reporting thousands of them.
    for (int i = 0; i < 10000; ++i) {
        const double r = Rnd(1);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        ASSERT_GE(Rnd(0), 0.0);
        ASSERT_LT(Rnd(0), 1.0);
    }
}

// ---- TIME$ and LEFT$ ----

TEST(SystemClockTest, GivesATimeOfDayAndChangingSeeds) {
    // The real clock, not the fake host.
    SystemClock clock;
    const LocalTime now = clock.localTime();
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
    EXPECT_TRUE(now.minute >= 0 && now.minute <= 59);
    EXPECT_TRUE(now.second >= 0 && now.second <= 59);
    // Zero and negative sleeps must return, not block.
    clock.sleep(0);
    clock.sleep(-5);
    std::set<uint32_t> seeds;
    for (int i = 0; i < 4; ++i) seeds.insert(clock.seedFromClock());
    // Four quick calls must not all give the same seed.
    EXPECT_GT(seeds.size(), 1u);
}

TEST(TimeTextTest, HoursMinutesAndSecondsEachFollowedByABlank) {
    FakeHost host;
    host.clock.now = {8, 5, 9};
    // Each field is two digits with a leading zero, followed by one blank, so the text is always 9
    // characters long.
    EXPECT_EQ(TimeText(), "08 05 09 ");
    host.clock.now = {23, 59, 0};
    EXPECT_EQ(TimeText(), "23 59 00 ");
    // A count of 2 takes the hours, and a count of 5 takes "HH MM" without the blank after the
    // minutes.
    EXPECT_EQ(LeftText(TimeText(), 2), "23");
    EXPECT_EQ(LeftText(TimeText(), 5), "23 59");
}

struct LeftCase {
    double count;
    const char* result;
};

class LeftTextTest : public ::testing::TestWithParam<LeftCase> {};

TEST_P(LeftTextTest, TakesTheTruncatedCount) { EXPECT_EQ(LeftText("abcdef", GetParam().count), GetParam().result); }

// The count truncates toward zero. A count of zero or less, or NaN, gives "". Any count beyond the
// length, up to 1e300, gives the whole text.
INSTANTIATE_TEST_SUITE_P(Counts, LeftTextTest,
                         ::testing::Values(LeftCase{2, "ab"}, LeftCase{2.9, "ab"}, LeftCase{0, ""}, LeftCase{0.9, ""},
                                           LeftCase{-3, ""}, LeftCase{6, "abcdef"}, LeftCase{100, "abcdef"},
                                           LeftCase{1e300, "abcdef"}, LeftCase{std::nan(""), ""}),
                         [](const auto& info) { return NumberName(info.index, info.param.count); });

// ---- VAL ----

struct ValCase {
    const char* text;
    double value;
};

class ValTextTest : public ::testing::TestWithParam<ValCase> {};

TEST_P(ValTextTest, ConvertsTheWholeText) { EXPECT_EQ(ValText(GetParam().text), GetParam().value) << GetParam().text; }

// A "%" hexadecimal is read as 32 bits in two's complement, so "%80000000" gives -2147483648 and
// "%FFFFFFFF" gives -1. Leading blanks and a sign are allowed, but a tab or a trailing blank is
// not. Any other text that is not a number in full gives 0, not an error.
INSTANTIATE_TEST_SUITE_P(Texts, ValTextTest,
                         ::testing::Values(
                             // hexadecimal through "%"
                             ValCase{"%FF", 255}, ValCase{"%ff", 255}, ValCase{"-%10", -16}, ValCase{"+%a", 10},
                             ValCase{"  %1f", 31}, ValCase{" -%1", -1}, ValCase{"%0", 0}, ValCase{"%000000000001", 1},
                             ValCase{"%7FFFFFFF", 2147483647}, ValCase{"%80000000", -2147483648.0},
                             ValCase{"%FFFFFFFF", -1},
                             // decimal
                             ValCase{"12.5", 12.5}, ValCase{"1e3", 1000}, ValCase{"1E+2", 100}, ValCase{"25e-2", 0.25},
                             ValCase{"08", 8}, ValCase{"  7", 7}, ValCase{"+5", 5}, ValCase{"-5", -5},
                             ValCase{".5", 0.5}, ValCase{"5.", 5}, ValCase{"-.25", -0.25}, ValCase{"0", 0},
                             // not a number in full
                             ValCase{"12 ", 0}, ValCase{"abc", 0}, ValCase{"", 0}, ValCase{" ", 0}, ValCase{".", 0},
                             ValCase{"-", 0}, ValCase{"1e", 0}, ValCase{"1e+", 0}, ValCase{"e5", 0}, ValCase{"1,5", 0},
                             ValCase{"0x10", 0}, ValCase{"$10", 0}, ValCase{"inf", 0}, ValCase{"nan", 0},
                             ValCase{"1 2", 0}, ValCase{"--1", 0}, ValCase{"\t5", 0}),
                         [](const auto& info) { return CaseName(info.index, info.param.text); });

TEST(ValTextRangeTest, NumbersBeyondTheRangeOfADouble) {
    // Overflow answers a signed infinity rather than 0.
    EXPECT_EQ(ValText("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ValText("-1e400"), -std::numeric_limits<double>::infinity());
    // Underflow answers 0.
    EXPECT_EQ(ValText("1e-400"), 0);
}

struct BadIntegerCase {
    const char* text;
    const char* message;
};

class ValTextErrorTest : public ::testing::TestWithParam<BadIntegerCase> {};

// Each invalid integer text raises a KvError whose message quotes the text with each '%' shown as
// '$'. For example, "%G" reports '$G'. Nine digits, as in "%100000000", are refused, yet
// "%000000000001" is accepted, so leading zeros do not count against the limit.
TEST_P(ValTextErrorTest, InvalidIntegerRaisesAConversionError) {
    try {
        ValText(GetParam().text);
        FAIL() << "no error for " << GetParam().text;
    } catch (const KvError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ValTextErrorTest,
                         ::testing::Values(BadIntegerCase{"%", "'$' is not a valid integer value"},
                                           BadIntegerCase{"%G", "'$G' is not a valid integer value"},
                                           BadIntegerCase{"%1 ", "'$1 ' is not a valid integer value"},
                                           BadIntegerCase{"%-1", "'$-1' is not a valid integer value"},
                                           BadIntegerCase{"12%", "'12$' is not a valid integer value"},
                                           BadIntegerCase{"%%1", "'$$1' is not a valid integer value"},
                                           BadIntegerCase{"%100000000", "'$100000000' is not a valid integer value"},
                                           BadIntegerCase{"1.5%", "'1.5$' is not a valid integer value"}),
                         [](const auto& info) { return CaseName(info.index, info.param.text); });

// ---- the integer stack ----

TEST(StackTest, PopsInReverseOrder) {
    // A null IntStack is the empty stack.
    IntStack stack = nullptr;
    StackPush(1, stack);
    StackPush(2, stack);
    StackPush(3, stack);
    int32_t value = 0;
    std::vector<int32_t> popped;
    for (int i = 0; i < 3; ++i) {
        // StackPop writes the top value through its first argument and removes it.
        StackPop(value, stack);
        popped.push_back(value);
    }
    EXPECT_EQ(popped, (std::vector<int32_t>{3, 2, 1}));
    // Popping the last element returns the stack to null.
    EXPECT_EQ(stack, nullptr);
}

TEST(StackTest, ClearEmptiesTheStack) {
    IntStack stack = nullptr;
    for (int i = 0; i < 1000; ++i) StackPush(i, stack);
    StackClear(stack);
    EXPECT_EQ(stack, nullptr);
    // Clearing an already empty stack must leave it empty and not fail.
    StackClear(stack);
    EXPECT_EQ(stack, nullptr);
}

TEST(StackTest, PopOfAnEmptyStackIsRefused) {
    IntStack stack = nullptr;
    int32_t value = 77;
    EXPECT_THROW(StackPop(value, stack), KvError);
    // A refused pop leaves both the output value and the stack untouched.
    EXPECT_EQ(value, 77);
    EXPECT_EQ(stack, nullptr);
}

}  // namespace
