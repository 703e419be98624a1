// Where the program finds its data files and keeps its settings and "ram.dat": a copy that
// is not installed as always (bare names, settings beside the executable), an installed one
// (told by its marker file) from the current folder, beside the executable and its data
// folder, with the written files in the XDG folders, created on the first write.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <stdlib.h>
#include <sys/stat.h>

#include "runtime/FileLocations.h"
#include "runtime/Memory.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below `folder`, relative to it.
std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary root with an install tree (prefix/libexec/kvatra-basic/interpret and
// prefix/share/kvatra-basic), a home folder and a current folder of its own.
class FileLocationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kvloc.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        programFolder = root / "prefix/libexec/kvatra-basic";
        dataFolder = root / "prefix/share/kvatra-basic";
        fs::create_directories(programFolder);
        fs::create_directories(dataFolder);
        fs::create_directories(root / "cwd");
        previous = fs::current_path();
        fs::current_path(root / "cwd");
        environment = {{"HOME", (root / "home").string()}};
    }
    void TearDown() override {
        fileLocations = FileLocations{};
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void markInstalled(const std::string& marker =
                           "name=kvatra-basic\ndata=../../share/kvatra-basic\n"
                           "desktop=cz.kvatra.basic\n") {
        writeFile(programFolder / kInstalledMarkerName, marker);
    }
    FileLocations locate() {
        return LocateFiles((programFolder / "interpret").string(), [this](const char* name) -> const char* {
            auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        });
    }
    // The located files in use, as start-up sets them.
    void useLocations() {
        fileLocations = locate();
        settingsFileName = fileLocations.settingsFile;
    }

    fs::path root, programFolder, dataFolder, previous;
    std::map<std::string, std::string> environment;
};

TEST_F(FileLocationsTest, CopyWithoutMarkerKeepsBareNamesAndSettingsBesideTheExecutable) {
    writeFile(dataFolder / "sounds.dat", "bank");  // an install tree's data changes nothing
    environment["XDG_CONFIG_HOME"] = (root / "config").string();
    useLocations();
    EXPECT_FALSE(fileLocations.installed);
    EXPECT_EQ(fileLocations.settingsFile, (programFolder / "interpret.ini").string());
    EXPECT_EQ(fileLocations.ramFile, "ram.dat");
    EXPECT_EQ(DataFilePath("sounds.dat"), "sounds.dat");
    EXPECT_TRUE(fileLocations.desktopFileName.empty());
}

TEST_F(FileLocationsTest, SettingsNameReplacesTheExecutablesExtension) {
    const std::string folder = (root / "bin").string();
    auto settingsFor = [](const std::string& executable) {
        return LocateFiles(executable, [](const char*) -> const char* { return nullptr; }).settingsFile;
    };
    EXPECT_EQ(settingsFor(folder + "/interpret"), folder + "/interpret.ini");
    EXPECT_EQ(settingsFor(folder + "/interpret.exe"), folder + "/interpret.ini");
    EXPECT_EQ(settingsFor(folder + "/my.interpret.bin"), folder + "/my.interpret.ini");
}

struct XdgCase {
    const char* label;
    std::map<std::string, std::string> variables;  // over HOME=<root>/home; "@" is the root
    const char* settings;
    const char* ram;
};
void PrintTo(const XdgCase& c, std::ostream* out) { *out << c.label; }

class XdgFoldersTest : public FileLocationsTest, public ::testing::WithParamInterface<XdgCase> {};

TEST_P(XdgFoldersTest, InstalledCopyKeepsItsFilesInTheXdgFolders) {
    markInstalled();
    for (auto [name, value] : GetParam().variables) {
        if (value.starts_with("@")) value = root.string() + value.substr(1);
        environment[name] = value;
    }
    const FileLocations located = locate();
    EXPECT_TRUE(located.installed);
    EXPECT_EQ(located.settingsFile, (root / GetParam().settings).string());
    EXPECT_EQ(located.ramFile, (root / GetParam().ram).string());
}

INSTANTIATE_TEST_SUITE_P(Environments, XdgFoldersTest,
                         ::testing::Values(XdgCase{"Defaults",
                                                   {},
                                                   "home/.config/kvatra-basic/interpret.ini",
                                                   "home/.local/share/kvatra-basic/ram.dat"},
                                           XdgCase{"Set",
                                                   {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_DATA_HOME", "@/dat"}},
                                                   "cfg/kvatra-basic/interpret.ini",
                                                   "dat/kvatra-basic/ram.dat"},
                                           // Relative or empty values are to be ignored.
                                           XdgCase{"RelativeIgnored",
                                                   {{"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", ""}},
                                                   "home/.config/kvatra-basic/interpret.ini",
                                                   "home/.local/share/kvatra-basic/ram.dat"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileLocationsTest, MarkerNameThatIsNoPlainFolderNameFallsBackToTheProgramsOwn) {
    for (const char* name : {"name=../../etc\n", "name=a/b\n", "name=..\n", ""}) {
        markInstalled(name);
        EXPECT_EQ(locate().settingsFile, (root / "home/.config/kvatra-basic/interpret.ini").string()) << name;
    }
}

TEST_F(FileLocationsTest, InstalledCopyLooksInTheCurrentFolderThenBesideTheExecutableThenItsDataFolder) {
    markInstalled();
    useLocations();
    EXPECT_EQ(fileLocations.desktopFileName, "cz.kvatra.basic");
    // Missing everywhere: the bare name, which then fails to open as it always has.
    EXPECT_EQ(DataFilePath("czech.ebt"), "czech.ebt");
    writeFile(dataFolder / "czech.ebt", "data");
    EXPECT_EQ(DataFilePath("czech.ebt"), (dataFolder / "czech.ebt").string());
    writeFile(programFolder / "czech.ebt", "beside");
    EXPECT_EQ(DataFilePath("czech.ebt"), (programFolder / "czech.ebt").string());
    writeFile(root / "cwd/czech.ebt", "own");
    EXPECT_EQ(DataFilePath("czech.ebt"), "czech.ebt");
    // A name that is already a path is not searched for.
    EXPECT_EQ(DataFilePath((root / "x.eky").string()), (root / "x.eky").string());
}

TEST_F(FileLocationsTest, FirstRunCreatesThePrivateSettingsFolderWithTheFirstRunContent) {
    settingsFileName = (root / "beside.ini").string();  // where a copy not installed keeps it
    LoadSettings(true);
    markInstalled();
    useLocations();
    LoadSettings(true);
    const fs::path config = root / "home/.config/kvatra-basic";
    EXPECT_EQ(readFile(config / "interpret.ini"), readFile(root / "beside.ini"));
    struct stat info {};
    ASSERT_EQ(::stat(config.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((root / "home/.config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The next start reads it back.
    EXPECT_TRUE(SettingsFileExists());
    EXPECT_EQ(ReadIniInteger("voice", "voiceallowed", -1), 1);
}

TEST_F(FileLocationsTest, MemoryImageGoesToTheDataFolderAndComesBackFromIt) {
    markInstalled();
    useLocations();
    memoryImage.fill(0);
    memoryImage[7] = 9;
    SaveRam();
    const fs::path ram = root / "home/.local/share/kvatra-basic/ram.dat";
    EXPECT_EQ(readFile(ram).size(), kMemorySize);
    memoryImage.fill(0);
    LoadRam();
    EXPECT_EQ(memoryImage[7], 9);
    // Nothing but the two files anywhere: no temporary file, nothing in the current folder
    // or beside the executable.
    SaveLanguage();
    EXPECT_EQ(filesBelow(root), (std::vector<std::string>{"home/.config/kvatra-basic/interpret.ini",
                                                          "home/.local/share/kvatra-basic/ram.dat",
                                                          "prefix/libexec/kvatra-basic/interpret.installed"}));
}

TEST_F(FileLocationsTest, OnlyOurOwnFoldersAreCreated) {
    // Not installed: a missing folder beside a settings file stays missing, and the write fails.
    settingsFileName = (root / "missing/interpret.ini").string();
    EXPECT_ANY_THROW(SaveLanguage());
    EXPECT_FALSE(fs::exists(root / "missing"));
    // Installed: a folder other than the two XDG ones is not made either.
    markInstalled();
    useLocations();
    settingsFileName = (root / "home/other/interpret.ini").string();
    EXPECT_ANY_THROW(SaveLanguage());
    EXPECT_FALSE(fs::exists(root / "home"));
}

TEST_F(FileLocationsTest, ProgramFoldersAreTheUsersOwnThenTheShippedOnes) {
    useLocations();
    EXPECT_EQ(fileLocations.programFolders,
              (std::vector<std::string>{(programFolder / "programs").string(), "programs"}));
    // The user's folder is ours: the first save into it makes it.
    EXPECT_EQ(fileLocations.ownFolders, std::vector<std::string>{(programFolder / "programs").string()});
    markInstalled();
    environment["XDG_DATA_HOME"] = (root / "dat").string();
    useLocations();
    EXPECT_EQ(fileLocations.programFolders, (std::vector<std::string>{(root / "dat/kvatra-basic/programs").string(),
                                                                      (dataFolder / "programs").string()}));
}

// The program list: each folder sorted by name, a name once with the earlier folder's file
// winning, only ".bas" files.
TEST_F(FileLocationsTest, ProgramListTakesTheBasFilesOfEachFolderInOrder) {
    const fs::path user = root / "user", shipped = root / "shipped";
    for (const char* name : {"zebra.bas", "Apple.bas", "tanec.bas", "notes.txt", "old.bas~", ".bas", "Loud.BAS"})
        writeFile(user / name, "10 END\n");
    fs::create_directories(user / "folder.bas");
    fs::create_symlink(root / "nowhere.bas", user / "broken.bas");
    for (const char* name : {"tanec.bas", "piano.bas", "apple.bas"}) writeFile(shipped / name, "10 END\n");

    std::vector<std::string> listed;
    for (const ProgramFile& program : ListPrograms({user.string(), (root / "missing").string(), shipped.string()}))
        listed.push_back(program.name + " " + fs::path(program.path).parent_path().filename().string());
    EXPECT_EQ(listed, (std::vector<std::string>{"Apple user", "Loud user", "tanec user", "zebra user", "apple shipped",
                                                "piano shipped"}));
    // The current folder when the folder is empty; nothing from a folder that is missing.
    fs::current_path(shipped);
    ASSERT_EQ(ListPrograms({""}).size(), 3u);
    EXPECT_EQ(ListPrograms({""})[0].name, "apple");
    EXPECT_TRUE(ListPrograms({(root / "missing").string()}).empty());
}

}  // namespace
