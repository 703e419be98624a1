// The main window: its creation sequence against folders with and without the settings
// file, "ram.dat" and "sounds.dat"; the menus; Start; the toggles; Exit; and the keys that
// a running program reads.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputDevice>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "gui/EditorWindow.h"
#include "gui/EnvironmentDialog.h"
#include "gui/MainWindow.h"
#include "gui/ProgramListDialog.h"
#include "gui/SoundSettingsDialog.h"
#include "gui/VoiceSettingsWindow.h"
#include "gui/Windows.h"
#include "input/BrailleTables.h"
#include "platform/QtPump.h"
#include "platform/QtSoundTimer.h"
#include "runtime/FileLocations.h"
#include "runtime/Input.h"
#include "runtime/KeyTable.h"
#include "runtime/KvError.h"
#include "runtime/Screen.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/KeyEvents.h"
#include "tests/fakes/TypeAhead.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }

std::string utf8(const QString& text) { return text.toStdString(); }

// A working folder for one test: the current directory, the settings file, the data files.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterized names hold a slash
        dir = fs::temp_directory_path() / ("kv_main_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        previous = fs::current_path();
        fs::current_path(dir);
        settingsFileName = (dir / "interpret.ini").string();
        KeyTableClear();
        echoKeysName.clear();
        pendingKey.clear();
        keyChar.clear();
        runtimeHost.pump = &qtPump;
    }
    void TearDown() override {
        window.reset();
        fileLocations = FileLocations{};
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    void copyData(std::initializer_list<const char*> names) {
        for (const char* name : names) fs::copy_file(fs::path(KV_SOURCE_DIR) / "data" / name, dir / name);
    }
    void copyAllData() { copyData({"sounds.dat", "czech.ebt", "czech.eky", "english.eky", "slovak.eky"}); }
    void create() { window = std::make_unique<MainWindow>(); }

    fs::path dir, previous;
    FakeHost host;
    QtPump qtPump;
    std::unique_ptr<FakeSpeech> speech = std::make_unique<FakeSpeech>(host.pump);
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, FirstRunCreatesTheSettingsFileWithVoiceAllowedOnly) {
    copyAllData();
    speech->voices() = {"Jakub"};
    create();
    EXPECT_EQ(readFile(dir / "interpret.ini").find("voiceallowed=1") != std::string::npos, true);
    EXPECT_EQ(ReadIniInteger("voice", "voiceallowed", -1), 1);
    EXPECT_EQ(ReadIniInteger("sounds", "kvatrasounds", -1), -1);
    EXPECT_EQ(ReadIniInteger("keyboard", "braillekeys", -1), -1);
    EXPECT_TRUE(voiceAllowed);
    EXPECT_TRUE(soundsEnabled);
    EXPECT_EQ(soundVolume, 0);
    EXPECT_FALSE(brailleKeys);
    EXPECT_FALSE(window->usesapi5submenu->isChecked());
    EXPECT_FALSE(window->braillekeyboarditem->isChecked());
    EXPECT_TRUE(window->Voicesubmenu->isEnabled());
    // 24 empty lines, a zeroed memory image, the key names of the language.
    ASSERT_EQ(window->screenMemo().lineCount(), 24);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(window->screenMemo().line(i), "");
    EXPECT_EQ(echoKeysName, "czech.eky");
    EXPECT_EQ(brailleTableName, "czech.ebt");
    for (uint8_t byte : memoryImage) ASSERT_EQ(byte, 0);
}

TEST_F(MainWindowTest, WithoutSpeechEngineVoiceIsNotAllowed) {
    copyAllData();
    speech->failures()["createEnumerator"] = E_FAIL;
    create();
    EXPECT_EQ(ReadIniInteger("voice", "voiceallowed", -1), 0);
    EXPECT_FALSE(voiceAllowed);
    EXPECT_FALSE(window->Voicesubmenu->isEnabled());
}

TEST_F(MainWindowTest, CaptionsComeFromTheTextsOfTheStoredLanguage) {
    copyAllData();
    writeFile(dir / "interpret.ini", "[environment]\r\nlanguage=2000\r\n");
    create();
    EXPECT_TRUE(window->windowTitle().endsWith(" - Kvatra Basic Interpreter")) << utf8(window->windowTitle());
    EXPECT_FALSE(window->windowTitle().startsWith(" "));
    EXPECT_EQ(utf8(window->Programmenu->title()), "&Program");
    EXPECT_EQ(utf8(window->Startsubmenu->text()), "&Start");
    EXPECT_EQ(utf8(window->Opensubmenu->text()), "&Open...");
    EXPECT_EQ(utf8(window->Stopsubmenu->text()), "S&top");
    // Open and Stop come after Start.
    EXPECT_EQ(window->Programmenu->actions().indexOf(window->Opensubmenu), 1);
    EXPECT_EQ(window->Programmenu->actions().indexOf(window->Stopsubmenu), 2);
    EXPECT_EQ(utf8(window->exitsubmenu->text()), "&Exit");
    EXPECT_EQ(utf8(window->settingsmenu->title()), "&Settings");
    EXPECT_EQ(utf8(window->Voicesubmenu->text()), "&Voice...");
    EXPECT_EQ(utf8(window->usesapi5submenu->text()), "Use SA&PI5 voice");
    EXPECT_EQ(utf8(window->environmentsubmenu->text()), "&Environment...");
    EXPECT_EQ(utf8(window->soundssubmenu->text()), "&Sounds...");
    EXPECT_EQ(utf8(window->braillekeyboarditem->text()), "&Braille keyboard");
    EXPECT_EQ(utf8(window->helpmenu->title()), "Hel&p");
    EXPECT_EQ(utf8(window->aboutsubmenu->text()), "&About");
    EXPECT_EQ(window->Startsubmenu->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(window->Voicesubmenu->shortcut(), QKeySequence("Ctrl+H"));
    EXPECT_EQ(window->Opensubmenu->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(window->Stopsubmenu->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(echoKeysName, "english.eky");
}

TEST_F(MainWindowTest, StoredOptionsSetFlagsAndChecksWhateverTheLetterCase) {
    copyAllData();
    writeFile(dir / "interpret.ini",
              "[VOICE]\r\nVoiceAllowed=2\r\nSapi5=1\r\n[Sounds]\r\nKvatraSounds=0\r\nsndvolume=-2500\r\n"
              "[keyboard]\r\nbraillekeys=1\r\n[voice]\r\nSAPI5=0\r\n");  // a second voice section is not read
    create();
    EXPECT_TRUE(voiceAllowed);
    EXPECT_FALSE(soundsEnabled);
    EXPECT_EQ(soundVolume, -2500);
    EXPECT_TRUE(brailleKeys);
    EXPECT_TRUE(window->braillekeyboarditem->isChecked());
    EXPECT_TRUE(window->usesapi5submenu->isChecked());
    EXPECT_TRUE(useSapi5);
    EXPECT_TRUE(voiceSelected);
    EXPECT_FALSE(window->Voicesubmenu->isEnabled());
}

TEST_F(MainWindowTest, MissingSoundBankShowsTheMessageAndEndsWithoutSaving) {
    copyData({"czech.ebt", "czech.eky"});
    EXPECT_THROW(create(), ProcessEnded);
    ASSERT_EQ(host.shell.messages.size(), 1u);
    EXPECT_EQ(host.shell.messages[0], Utf8ToCp1250("Nelze nalézt soubor sounds.dat"));
    EXPECT_FALSE(fs::exists(dir / "ram.dat"));
}

TEST_F(MainWindowTest, MissingBrailleTableEndsTheCreationStepsWithAnErrorBox) {
    copyData({"sounds.dat", "czech.eky"});
    create();
    ASSERT_EQ(host.shell.messages.size(), 1u);
    EXPECT_EQ(host.shell.messages[0], "File not found");
    EXPECT_EQ(echoKeysName, "");  // the key names were never loaded
}

// An installed copy started from an empty folder: the data comes from its data folder, the
// settings and the image go to the XDG folders, and the current folder stays empty.
TEST_F(MainWindowTest, InstalledCopyStartsFromAnEmptyFolderAndKeepsItsFilesInTheXdgFolders) {
    const fs::path program = dir / "prefix/libexec/kvatra-basic";
    fs::create_directories(program);
    writeFile(program / kInstalledMarkerName, "name=kvatra-basic\ndata=../../share/kvatra-basic\n");
    const fs::path data = dir / "prefix/share/kvatra-basic";
    fs::create_directories(data);
    for (const char* name : {"sounds.dat", "czech.ebt", "czech.eky"})
        fs::copy_file(fs::path(KV_SOURCE_DIR) / "data" / name, data / name);
    const fs::path cwd = dir / "cwd";
    fs::create_directories(cwd);
    fs::current_path(cwd);
    const std::string home = (dir / "home").string();
    fileLocations = LocateFiles((program / "interpret").string(), [&](const char* name) -> const char* {
        return std::string(name) == "HOME" ? home.c_str() : nullptr;
    });
    settingsFileName = fileLocations.settingsFile;

    create();
    EXPECT_TRUE(host.shell.messages.empty());
    EXPECT_GT(charCount, 0);
    EXPECT_FALSE(echoKeys[0].text.empty());
    window->show();
    window->exitsubmenu->trigger();
    EXPECT_TRUE(fs::exists(dir / "home/.config/kvatra-basic/interpret.ini"));
    EXPECT_EQ(fs::file_size(dir / "home/.local/share/kvatra-basic/ram.dat"), 65536u);
    EXPECT_TRUE(fs::is_empty(cwd));
}

TEST_F(MainWindowTest, MemoryImageIsLoadedFromRamDat) {
    copyAllData();
    writeFile(dir / "ram.dat", std::string(100, '\x07'));
    create();
    EXPECT_EQ(memoryImage[0], 7);
    EXPECT_EQ(memoryImage[99], 7);
    EXPECT_EQ(memoryImage[100], 0);
}

TEST_F(MainWindowTest, BrailleToggleSignalsAndStoresAtOnce) {
    copyAllData();
    create();
    runtimeHost.waves = &host.waves;
    window->braillekeyboarditem->trigger();
    EXPECT_TRUE(brailleKeys);
    EXPECT_TRUE(window->braillekeyboarditem->isChecked());
    EXPECT_EQ(ReadIniInteger("keyboard", "braillekeys", -1), 1);
    EXPECT_EQ(ReadIniInteger("sounds", "kvatrasounds", -1), 1);
    window->braillekeyboarditem->trigger();
    EXPECT_FALSE(brailleKeys);
    EXPECT_EQ(ReadIniInteger("keyboard", "braillekeys", -1), 0);
    std::vector<std::string> rates;
    for (const auto& line : host.waves.log)
        if (line.find(" rate ") != std::string::npos) rates.push_back(line);
    EXPECT_EQ(rates, (std::vector<std::string>{"snd13 rate 25600", "snd13 rate 38400", "snd13 rate 38400",
                                               "snd13 rate 25600"}));
}

TEST_F(MainWindowTest, Sapi5ToggleSwitchesTheEngineAndTheVoiceCommand) {
    copyAllData();
    create();
    VoiceSettingsWindow voiceWindow;
    ASSERT_TRUE(window->Voicesubmenu->isEnabled());
    window->usesapi5submenu->trigger();
    EXPECT_TRUE(window->usesapi5submenu->isChecked());
    EXPECT_TRUE(useSapi5);
    EXPECT_TRUE(voiceSelected);
    EXPECT_FALSE(window->Voicesubmenu->isEnabled());
    EXPECT_EQ(ReadIniInteger("Voice", "sapi5", -1), 1);
    window->usesapi5submenu->trigger();
    EXPECT_FALSE(window->usesapi5submenu->isChecked());
    EXPECT_FALSE(useSapi5);
    EXPECT_FALSE(voiceSelected);
    EXPECT_TRUE(window->Voicesubmenu->isEnabled());
    EXPECT_EQ(ReadIniInteger("Voice", "sapi5", -1), 0);
}

TEST_F(MainWindowTest, StartDisablesSixItemsRunsTheProgramAndPrintsReady) {
    copyAllData();
    speech->voices() = {"Eva", "Jakub"};
    create();
    VoiceSettingsWindow voiceWindow;  // lists the voices and preselects one, as at start-up
    runtimeHost.pump = &host.pump;    // the fake engine ends its speech when the pump is idle
    std::vector<bool> enabledDuringRun;
    embeddedProgram = [&] {
        for (QAction* item : {window->Startsubmenu, window->soundssubmenu, window->environmentsubmenu,
                              window->Voicesubmenu, window->usesapi5submenu, window->exitsubmenu,
                              window->braillekeyboarditem, window->Opensubmenu, window->Stopsubmenu})
            enabledDuringRun.push_back(item->isEnabled());
        enabledDuringRun.push_back(window->helpmenu->isEnabled());
        PrintText("x", 0);
    };
    window->Startsubmenu->trigger();
    // The built-in game cannot be stopped: Stop stays disabled while it runs.
    EXPECT_EQ(enabledDuringRun,
              (std::vector<bool>{false, false, false, false, false, true, true, false, false, false}));
    EXPECT_FALSE(window->Stopsubmenu->isEnabled());
    for (QAction* item : {window->Startsubmenu, window->Opensubmenu, window->soundssubmenu, window->environmentsubmenu,
                          window->Voicesubmenu, window->usesapi5submenu})
        EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(window->helpmenu->isEnabled());
    EXPECT_TRUE(programStarted);
    // The preselected voice was connected and stored before the program ran.
    EXPECT_EQ(ReadIniString("Voice", "person", ""), "Jakub");
    EXPECT_NE(ReadIniInteger("Voice", "volume", -1), -1);
    EXPECT_EQ(window->screenMemo().line(0).substr(0, 1), "x");
    EXPECT_EQ(window->screenMemo().line(1).substr(0, 6), "hotovo");
    auto spoken = speech->spoken();
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back(), "hotovo");
}

TEST_F(MainWindowTest, AnErrorInsideTheProgramIsShownAndTheMenusComeBack) {
    copyAllData();
    create();
    embeddedProgram = [] { throw KvError("Wave 'snd99' not found"); };
    window->Startsubmenu->trigger();
    ASSERT_EQ(host.shell.messages.size(), 1u);
    EXPECT_EQ(host.shell.messages[0], "Wave 'snd99' not found");
    EXPECT_TRUE(window->Startsubmenu->isEnabled());
}

TEST_F(MainWindowTest, ExitWhileIdleSavesTheImageAndCloses) {
    copyAllData();
    create();
    memoryImage[5] = 42;
    window->show();
    window->exitsubmenu->trigger();
    EXPECT_FALSE(window->isVisible());
    std::string ram = readFile(dir / "ram.dat");
    ASSERT_EQ(ram.size(), 65536u);
    EXPECT_EQ(ram[5], 42);
}

// A disk that refuses the image (here a write-protected file) gives one error box on Exit,
// naming the file, although both the Exit command and the closing window save it.
TEST_F(MainWindowTest, ExitThatCannotSaveTheImageSaysSoOnceNamingTheFile) {
    copyAllData();
    writeFile(dir / "ram.dat", std::string(65536, '\x07'));
    fs::permissions(dir / "ram.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    create();
    ASSERT_TRUE(host.shell.messages.empty());
    window->show();
    window->exitsubmenu->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.shell.messages,
              std::vector<std::string>{Utf8ToCp1250("Obraz paměti nelze uložit do ram.dat: File access denied")});
    EXPECT_EQ(readFile(dir / "ram.dat"), std::string(65536, '\x07'));
}

// A "ram.dat" this program did not write is reported at start-up, which goes on (the sound
// bank and the tables load), and again at exit; the file stays as it was.
TEST_F(MainWindowTest, RamDatThatIsNotAnImageIsReportedAtStartAndExitAndKept) {
    struct Case {
        const char* name;
        bool folder;
        std::string startMessage;
    };
    const Case cases[] = {
        {"1 MB", false,
         Utf8ToCp1250(
             "ram.dat není obraz paměti tohoto programu (má 1048576 bajtů místo 65536). Načte se z něj, co jde, "
             "ale nic se do něj neuloží: zůstane, jak je.")},
        {"a folder", true,
         Utf8ToCp1250("ram.dat je složka, ne obraz paměti. Paměť začíná prázdná a do složky se nic neuloží.")},
    };
    copyAllData();
    const std::string big(1 << 20, '\x03');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "ram.dat");
        if (c.folder)
            fs::create_directory(dir / "ram.dat");
        else
            writeFile(dir / "ram.dat", big);
        host.shell.messages.clear();
        create();
        EXPECT_EQ(host.shell.messages, std::vector<std::string>{c.startMessage});
        EXPECT_NE(window->waveBank(), nullptr);
        EXPECT_FALSE(echoKeysName.empty());
        window->show();
        window->exitsubmenu->trigger();
        ASSERT_EQ(host.shell.messages.size(), 2u);
        EXPECT_EQ(host.shell.messages[1],
                  Utf8ToCp1250("Obraz paměti nebyl uložen: ram.dat zůstává, jak byl nalezen při spuštění."));
        if (c.folder)
            EXPECT_TRUE(fs::is_directory(dir / "ram.dat"));
        else
            EXPECT_EQ(readFile(dir / "ram.dat"), big);
        window.reset();
    }
}

TEST_F(MainWindowTest, ExitWhileRunningSavesTheImageAndEndsTheProcess) {
    copyAllData();
    create();
    bool ended = false;
    embeddedProgram = [&] {
        try {
            window->exitsubmenuClick();
        } catch (const ProcessEnded&) {
            ended = true;
        }
    };
    window->Startsubmenu->trigger();
    EXPECT_TRUE(ended);
    EXPECT_EQ(readFile(dir / "ram.dat").size(), 65536u);
}

// ---- BASIC programs: Open, Start, Stop ----

// The main window in English with a voice, its program folders in the test's folder.
class ProgramTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        copyAllData();
        writeFile(dir / "interpret.ini", "[environment]\r\nlanguage=2000\r\n");
        speech->voices() = {"Jakub"};
        create();
        voiceWindow = std::make_unique<VoiceSettingsWindow>();  // lists the voices, as at start-up
        fileLocations.programFolders = {(dir / "user").string(), (dir / "shipped").string()};
        fs::create_directories(dir / "user");
        fs::create_directories(dir / "shipped");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        voiceWindow.reset();
        MainWindowTest::TearDown();
    }
    void program(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        writeFile(path, text);
    }
    // The screen holds these lines one below the other (the cursor may start anywhere).
    bool printed(const std::vector<std::string>& lines) const {
        const ScreenMemo& screen = window->screenMemo();
        for (int first = 0; first + static_cast<int>(lines.size()) <= screen.lineCount(); ++first) {
            bool all = true;
            for (std::size_t i = 0; all && i < lines.size(); ++i) {
                std::string line = screen.line(first + static_cast<int>(i));
                line.erase(line.find_last_not_of(' ') + 1);
                all = line == lines[i];
            }
            if (all) return true;
        }
        return false;
    }
    bool spoke(const std::string& text) const {
        const auto spoken = speech->spoken();
        return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
    }

    // Program > Open; `inList` runs once the list is up and has said its opening, and
    // closes it (a list still open afterwards is closed without a choice). Returns the
    // entries the list showed.
    std::vector<std::string> withProgramList(const std::function<void(ProgramListDialog&)>& inList) {
        std::vector<std::string> entries;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* list = qobject_cast<ProgramListDialog*>(QApplication::activeModalWidget());
            if (!list || !spoke("Open program")) return;
            poll.stop();
            for (int i = 0; i < list->programlist->count(); ++i)
                entries.push_back(utf8(list->programlist->item(i)->text()));
            inList(*list);
            if (list->isVisible()) {
                ADD_FAILURE() << "the list stayed open";
                list->reject();
            }
        });
        poll.start(10);
        window->Opensubmenu->trigger();
        EXPECT_FALSE(entries.empty()) << "the list never came up";
        return entries;
    }
    // Program > Open, the entry `down` steps below the built-in game, Enter.
    void open(int down) {
        withProgramList([&](ProgramListDialog& list) {
            QTest::keyClick(list.programlist, Qt::Key_Home);
            for (int i = 0; i < down; ++i) QTest::keyClick(list.programlist, Qt::Key_Down);
            QTest::keyClick(list.programlist, Qt::Key_Return);
        });
    }

    std::unique_ptr<VoiceSettingsWindow> voiceWindow;
};

TEST_F(ProgramTest, ListShowsTheBuiltinGameThenTheUsersProgramsThenTheShippedOnes) {
    for (const char* name : {"zoo.bas", "tanec.bas", "Guess.bas", "notes.txt"})
        program(dir / "user" / name, "10 END\n");
    for (const char* name : {"tanec.bas", "piano.bas", "abc.bas"}) program(dir / "shipped" / name, "10 END\n");
    const std::vector<std::string> entries = withProgramList([](ProgramListDialog& list) {
        EXPECT_EQ(utf8(list.windowTitle()), "Open program");
        QTest::keyClick(list.programlist, Qt::Key_Escape);
    });
    EXPECT_EQ(entries, (std::vector<std::string>{"Dance game (built-in)", "Guess", "tanec", "zoo", "abc", "piano"}));
}

// The list speaks: its caption and the selected entry on opening, each entry the keys
// reach; Escape leaves everything as it was.
TEST_F(ProgramTest, KeysSpeakEachEntryAndEscapeChangesNothing) {
    for (const char* name : {"alpha.bas", "beta.bas", "gamma.bas"}) program(dir / "shipped" / name, "10 END\n");
    const QString caption = window->windowTitle();
    withProgramList([&](ProgramListDialog& list) {
        const auto opening = speech->spoken();
        ASSERT_GE(opening.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(opening.end() - 2, opening.end()),
                  (std::vector<std::string>{"Open program", "Dance game (built-in)"}));
        speech->clearLog();
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_Up})
            QTest::keyClick(list.programlist, key);
        // Up at the top moves nowhere and says nothing more.
        EXPECT_EQ(speech->spoken(),
                  (std::vector<std::string>{"alpha", "beta", "alpha", "gamma", "Dance game (built-in)"}));
        // Each entry cuts the one before it short.
        EXPECT_GE(speech->calls("AudioReset").size(), 1u);
        QTest::keyClick(list.programlist, Qt::Key_Down);
        QTest::keyClick(list.programlist, Qt::Key_Escape);
    });
    EXPECT_EQ(utf8(window->windowTitle()), utf8(caption));
    EXPECT_EQ(window->programName(), "");
}

// Program > Edit opens the loaded program in the editor (with the built-in game loaded, an
// empty new program), Program > New an empty one; saving the shipped program writes the
// user's copy, which Start then runs.
TEST_F(ProgramTest, EditAndNewOpenTheEditorAndSavingLoadsTheUsersCopy) {
    EXPECT_EQ(utf8(window->Editsubmenu->text()), "&Edit");
    EXPECT_EQ(window->Editsubmenu->shortcut(), QKeySequence("Ctrl+U"));
    EXPECT_EQ(utf8(window->Newsubmenu->text()), "&New");
    EXPECT_EQ(window->Newsubmenu->shortcut(), QKeySequence("Ctrl+N"));
    windows.main = window.get();
    windows.editor = new EditorWindow(window.get());
    EditorWindow& editor = *windows.editor;

    window->Editsubmenu->trigger();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.path(), "");
    EXPECT_TRUE(spoke("new program"));

    program(dir / "shipped/hello.bas", "10 PRINT \"Hello there\"\n");
    ASSERT_TRUE(window->LoadProgram((dir / "shipped/hello.bas").string(), "hello"));
    window->Editsubmenu->trigger();
    EXPECT_EQ(editor.path(), (dir / "shipped/hello.bas").string());
    EXPECT_EQ(editor.programText(), "10 PRINT \"Hello there\"\n");
    editor.editor->moveCursor(QTextCursor::End);
    editor.editor->insertPlainText("20 PRINT \"Bye\"\n");
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(readFile(dir / "shipped/hello.bas"), "10 PRINT \"Hello there\"\n");
    EXPECT_EQ(readFile(dir / "user/hello.bas"), "10 PRINT \"Hello there\"\n20 PRINT \"Bye\"\n");
    EXPECT_EQ(window->programName(), "hello");
    runtimeHost.pump = &host.pump;  // the fake engine ends its speech when the pump is idle
    window->Startsubmenu->trigger();
    runtimeHost.pump = &qtPump;
    EXPECT_TRUE(printed({"Hello there", "Bye", "ready"})) << window->screenMemo().text();

    // Edit again brings up the same program; New starts an empty one.
    window->Editsubmenu->trigger();
    EXPECT_EQ(editor.path(), (dir / "user/hello.bas").string());
    window->Newsubmenu->trigger();
    EXPECT_EQ(editor.path(), "");
    EXPECT_EQ(editor.programText(), "");
    windows.editor = nullptr;
    windows.main = nullptr;
}

TEST_F(ProgramTest, EnterLoadsTheProgramWhichStartRunsAndItsNameIsSpokenAndShown) {
    program(dir / "shipped/hello.bas", "10 PRINT \"Hello there\"\n20 END\n");
    const QString caption = window->windowTitle();
    speech->clearLog();
    open(1);
    EXPECT_EQ(utf8(window->windowTitle()), utf8(caption) + " - hello");
    EXPECT_TRUE(spoke("hello"));
    EXPECT_TRUE(host.shell.messages.empty());

    runtimeHost.pump = &host.pump;  // the fake engine ends its speech when the pump is idle
    int builtinRuns = 0;
    embeddedProgram = [&] { ++builtinRuns; };
    speech->clearLog();
    window->Startsubmenu->trigger();
    EXPECT_EQ(builtinRuns, 0);
    EXPECT_TRUE(printed({"Hello there", "ready"})) << window->screenMemo().text();
    EXPECT_TRUE(spoke("Hello there"));
    EXPECT_TRUE(host.shell.messages.empty());

    // The built-in entry makes Start run the game again, with the caption of old.
    runtimeHost.pump = &qtPump;
    open(0);
    EXPECT_EQ(utf8(window->windowTitle()), utf8(caption));
    window->Startsubmenu->trigger();
    EXPECT_EQ(builtinRuns, 1);
}

// The list opens on the loaded program, so the user hears where they are.
TEST_F(ProgramTest, ListOpensOnTheLoadedProgram) {
    for (const char* name : {"a.bas", "b.bas"}) program(dir / "user" / name, "10 END\n");
    open(2);
    ASSERT_EQ(window->programName(), "b");
    withProgramList([](ProgramListDialog& list) {
        EXPECT_EQ(list.currentEntry(), 2);
        QTest::keyClick(list.programlist, Qt::Key_Escape);
    });
    EXPECT_EQ(window->programName(), "b");
}

TEST_F(ProgramTest, ProgramThatDoesNotParseIsRefusedAndTheOneBeforeStays) {
    program(dir / "user/good.bas", "10 PRINT \"good\"\n");
    program(dir / "user/wrong.bas", "10 PRINT \"fine\"\n20 IF 1 = 1 PRINT \"x\"\n");
    open(1);
    ASSERT_EQ(window->programName(), "good");
    const QString caption = window->windowTitle();
    speech->clearLog();
    open(2);
    ASSERT_EQ(host.shell.messages.size(), 1u);
    EXPECT_EQ(host.shell.messages[0].rfind("Syntax error in line 20: ", 0), 0u) << host.shell.messages[0];
    EXPECT_TRUE(spoke(host.shell.messages[0]));
    EXPECT_EQ(window->programName(), "good");
    EXPECT_EQ(utf8(window->windowTitle()), utf8(caption));
    runtimeHost.pump = &host.pump;
    window->Startsubmenu->trigger();
    EXPECT_TRUE(printed({"good", "ready"})) << window->screenMemo().text();
}

// A program that never ends by itself, stopped with Ctrl+T or from the menu whatever it is
// waiting in: the event loop (a busy loop), a SOUND or a key poll. Exit works the same way.
// (A key press alone ends a SOUND wait; from the menu no key comes.)
struct StopCase {
    const char* name;
    const char* program;
    bool byMenu = false;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class ProgramStop : public ProgramTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ProgramStop, StopEndsTheRunningProgramAtOnce) {
    program(dir / "user/endless.bas", GetParam().program);
    ASSERT_TRUE(window->LoadProgram((dir / "user/endless.bas").string(), "endless"));
    runtimeHost.waves = &host.waves;
    EXPECT_FALSE(window->Stopsubmenu->isEnabled());
    bool enabledWhileRunning = false, pressed = false, watchdog = false;
    QObject thisTest;  // its timers go with it
    QTimer::singleShot(200, &thisTest, [&] {
        enabledWhileRunning = window->Stopsubmenu->isEnabled() && basic::Running();
        pressed = true;
        if (GetParam().byMenu)
            window->Stopsubmenu->trigger();
        else
            QTest::keyClick(window->printmemo, Qt::Key_T, Qt::ControlModifier);
    });
    // Should the program not stop, the test fails instead of hanging.
    QTimer::singleShot(10000, &thisTest, [&] {
        watchdog = true;
        basic::RequestStop();
        EndSoundWait();
    });
    speech->clearLog();
    window->Startsubmenu->trigger();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(watchdog) << "Stop did not stop the program";
    EXPECT_TRUE(enabledWhileRunning);
    EXPECT_FALSE(basic::Running());
    EXPECT_FALSE(window->Stopsubmenu->isEnabled());
    EXPECT_TRUE(window->Startsubmenu->isEnabled());
    EXPECT_TRUE(spoke("stopped"));
    EXPECT_TRUE(host.shell.messages.empty());
    EXPECT_EQ(pendingKey, "");  // the short-cut's key is not the program's
}

TEST_P(ProgramStop, ExitEndsTheProcessWhileTheProgramRuns) {
    program(dir / "user/endless.bas", GetParam().program);
    ASSERT_TRUE(window->LoadProgram((dir / "user/endless.bas").string(), "endless"));
    runtimeHost.waves = &host.waves;
    bool ended = false;
    QObject thisTest;
    QTimer::singleShot(200, &thisTest, [&] {
        try {
            window->exitsubmenuClick();
        } catch (const ProcessEnded&) {
            ended = true;
        }
        basic::RequestStop();  // the process would be gone; the test goes on
        EndSoundWait();
    });
    memoryImage[3] = 77;
    window->Startsubmenu->trigger();
    EXPECT_TRUE(ended);
    EXPECT_EQ(readFile(dir / "ram.dat")[3], 77);
}

INSTANTIATE_TEST_SUITE_P(Waits, ProgramStop,
                         ::testing::Values(StopCase{"BusyLoop", "10 GOTO 10\n"},
                                           StopCase{"Sound", "10 SOUND 100, 60000, 0\n20 GOTO 10\n"},
                                           StopCase{"KeyPoll", "10 A$ = INKEY$\n20 GOTO 10\n"},
                                           StopCase{"BusyLoopFromTheMenu", "10 GOTO 10\n", true},
                                           StopCase{"SoundFromTheMenu", "10 SOUND 100, 60000, 0\n20 GOTO 10\n", true},
                                           StopCase{"KeyPollFromTheMenu", "10 A$ = INKEY$\n20 GOTO 10\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, CommandLineLoadsItsProgram) {
    program(dir / "elsewhere/first.game.bas", "10 PRINT \"x\"\n");
    program(dir / "elsewhere/wrong.bas", "10 IF 1 = 1 PRINT \"x\"\n");
    const QString caption = window->windowTitle();
    LoadProgramFromArguments(*window, {"interpret"});
    EXPECT_EQ(window->programName(), "");
    LoadProgramFromArguments(*window,
                             {"interpret", QString::fromStdString((dir / "elsewhere/first.game.bas").string())});
    EXPECT_EQ(utf8(window->windowTitle()), utf8(caption) + " - first.game");
    speech->clearLog();
    LoadProgramFromArguments(*window, {"interpret", QString::fromStdString((dir / "elsewhere/wrong.bas").string())});
    ASSERT_EQ(host.shell.messages.size(), 1u);
    EXPECT_TRUE(spoke(host.shell.messages[0]));
    EXPECT_EQ(window->programName(), "first.game");
}

// ---- keys ----

struct KeyStep {
    bool press;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char* text = "";
};

struct KeyCase {
    const char* name;
    std::vector<KeyStep> steps;
    std::string pendingKey;
};

class MainWindowKeys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainWindowKeys, DeliverWhatInKeySees) {
    copyAllData();
    create();
    pendingKey = "untouched";
    for (const KeyStep& step : GetParam().steps) {
        if (step.press)
            QTest::keyPress(window->printmemo, step.key, step.modifiers);
        else
            QTest::keyRelease(window->printmemo, step.key, step.modifiers);
    }
    EXPECT_EQ(pendingKey, GetParam().pendingKey);
}

// A program polling for keys with nothing else to do waits in the event loop between polls
// instead of spinning, and a key typed meanwhile ends the poll that was waiting.
TEST_F(MainWindowTest, KeyPollingWaitsForTheNextKeyInsteadOfSpinning) {
    copyAllData();
    create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* memo = window->printmemo;
    QInputDevice::primaryKeyboard();  // made here: key events made on another thread use it
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
    });
    std::string answer;
    int polls = 0;
    while (answer.empty() && polls < 1000000) {
        InKey(answer);
        ++polls;
    }
    typist.join();
    EXPECT_EQ(answer, "a");
    // 200 ms of polls that each wait a few milliseconds; a spinning loop makes thousands.
    EXPECT_LT(polls, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainWindowKeys,
    ::testing::Values(
        KeyCase{"LetterAtRelease", {{true, Qt::Key_A}, {false, Qt::Key_A}}, "a"},
        KeyCase{"LetterPressOnly", {{true, Qt::Key_A}}, "untouched"},
        KeyCase{"TwoLetters", {{true, Qt::Key_A}, {false, Qt::Key_A}, {true, Qt::Key_B}, {false, Qt::Key_B}}, "b"},
        KeyCase{"Backspace", {{true, Qt::Key_Backspace}}, "\x08"},
        KeyCase{"ShiftBackspace", {{true, Qt::Key_Backspace, Qt::ShiftModifier}}, "\x19"},
        KeyCase{"F6", {{true, Qt::Key_F6}}, "\x08"},
        KeyCase{"Enter", {{true, Qt::Key_Return}, {false, Qt::Key_Return}}, "\r"},
        KeyCase{"F7", {{true, Qt::Key_F7}}, "\x07"}, KeyCase{"Escape", {{true, Qt::Key_Escape}}, "\x1b"},
        KeyCase{"ShiftAloneEmpties", {{true, Qt::Key_Shift, Qt::ShiftModifier}}, ""},
        KeyCase{"UpBeforeStart", {{true, Qt::Key_Up}}, "\x81"},
        KeyCase{"RightWithUpHeld", {{true, Qt::Key_Up}, {true, Qt::Key_Right}}, "\x89"},
        KeyCase{"RightWithUpAndDown", {{true, Qt::Key_Up}, {true, Qt::Key_Down}, {true, Qt::Key_Right}}, "\x8b"},
        KeyCase{"LeftWithShift",
                {{true, Qt::Key_Shift, Qt::ShiftModifier}, {true, Qt::Key_Left, Qt::ShiftModifier}},
                "\x94"},
        KeyCase{"LeftWithSpace", {{true, Qt::Key_Space}, {true, Qt::Key_Left}}, "\xa4"},
        KeyCase{"ArrowGoneAfterRelease", {{true, Qt::Key_Left}, {false, Qt::Key_Left}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, UpAfterStartDeliversItsCodeWhenTheReviewIsSwitchedOff) {
    copyAllData();
    create();
    programStarted = true;
    memoryImage[50730] = 1;
    QTest::keyPress(window->printmemo, Qt::Key_Up);
    EXPECT_EQ(pendingKey, "\x81");
    QTest::keyRelease(window->printmemo, Qt::Key_Up);
    QTest::keyPress(window->printmemo, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(pendingKey, "\x91");
}

TEST_F(MainWindowTest, BrailleChordDeliversTheCellAtTheFirstRelease) {
    copyAllData();
    writeFile(dir / "interpret.ini", "[keyboard]\r\nbraillekeys=1\r\n");
    create();
    ASSERT_TRUE(brailleKeys);
    QTest::keyPress(window->printmemo, Qt::Key_F, Qt::NoModifier);
    QTest::keyPress(window->printmemo, Qt::Key_J, Qt::NoModifier);
    QTest::keyRelease(window->printmemo, Qt::Key_J, Qt::NoModifier);
    EXPECT_EQ(pendingKey, "c");  // dots 1 4
    QTest::keyRelease(window->printmemo, Qt::Key_F, Qt::NoModifier);
    EXPECT_EQ(pendingKey, "");
    QTest::keyPress(window->printmemo, Qt::Key_Return);
    EXPECT_EQ(pendingKey, "\r");
}

// Alt with a letter is a menu key on the desktop: the program gets no key from it.
TEST_F(MainWindowTest, AltWithALetterDeliversNoKey) {
    copyAllData();
    create();
    QTest::keyClick(window->printmemo, Qt::Key_A);
    ASSERT_EQ(pendingKey, "a");
    QTest::keyClick(window->printmemo, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(pendingKey, "");
    QTest::keyClick(window->printmemo, Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(pendingKey, "");
}

// A letter composed with a dead key comes from the input method as text, and only its letter
// key's release arrives: it stops speech and reaches the program at that release, as its
// Windows-1250 character; with the braille keyboard on it is the dot key it was typed on.
TEST_F(MainWindowTest, ComposedLetterReachesTheProgramAtItsKeysRelease) {
    copyAllData();
    create();
    speech->connectSapi4();
    Speak("a long text");
    speech->clearLog();
    pendingKey = "untouched";
    QKeyEvent deadKeyUp(QEvent::KeyRelease, Qt::Key_Dead_Caron, Qt::NoModifier);  // its press went to the input method
    QCoreApplication::sendEvent(window->printmemo, &deadKeyUp);
    CommitText(window->printmemo, "ď");
    EXPECT_EQ(speech->calls("AudioReset").size(), 1u);
    EXPECT_EQ(pendingKey, "");  // the dead key's release
    QTest::keyRelease(window->printmemo, Qt::Key_D);
    EXPECT_EQ(pendingKey, "\xEF");
    CommitText(window->printmemo, "É");
    QTest::keyRelease(window->printmemo, Qt::Key_E, Qt::ShiftModifier);
    EXPECT_EQ(pendingKey, "\xC9");

    brailleKeys = true;
    CommitText(window->printmemo, "ô");
    QTest::keyRelease(window->printmemo, Qt::Key_O);
    EXPECT_EQ(pendingKey, "");
    CommitText(window->printmemo, "ď");  // on the D key: dot 2
    QTest::keyRelease(window->printmemo, Qt::Key_D);
    EXPECT_EQ(pendingKey, ",");
}

// A held key repeats its key-down only, as on Windows: a character arrives once, at the real
// release; an arrow's code stays readable while the arrow repeats.
TEST_F(MainWindowTest, AHeldKeyDeliversAtItsRealReleaseOnly) {
    copyAllData();
    create();
    pendingKey = "untouched";
    HoldKey(window->printmemo, Qt::Key_A, "a", 3, [] { EXPECT_EQ(pendingKey, "untouched"); });
    EXPECT_EQ(pendingKey, "a");
    HoldKey(window->printmemo, Qt::Key_Left, "", 3, [] { EXPECT_EQ(pendingKey, "\x84"); });
    EXPECT_EQ(pendingKey, "");
    EXPECT_FALSE(IsKeyDown(vk::Left));
}

// The six menu short-cuts are keys of the main window: each runs its command, and its key
// never reaches the program (the menu takes the key-down; the key-up then delivers nothing).
TEST_F(MainWindowTest, MenuShortCutsRunTheirCommands) {
    copyAllData();
    speech->voices() = {"Jakub"};
    create();
    windows.environment = new EnvironmentDialog(window.get());
    windows.voiceSettings = new VoiceSettingsWindow(window.get());
    windows.soundSettings = new SoundSettingsDialog(window.get());
    speech->speakInRealTime(10);  // what the commands say ends on the real event loop
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Each dialog a command opens is closed as soon as it is up.
    std::vector<std::string> opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened.push_back(dialog->metaObject()->className());
            dialog->reject();
        }
    });
    closer.start(10);
    int runs = 0;
    embeddedProgram = [&] { ++runs; };

    struct ShortCut {
        Qt::Key key;
        std::function<bool()> ran;
    };
    const std::vector<ShortCut> shortCuts = {
        {Qt::Key_S, [&] { return runs == 1; }},
        {Qt::Key_B, [] { return brailleKeys; }},
        {Qt::Key_D, [&] { return opened == std::vector<std::string>{"SoundSettingsDialog"}; }},
        {Qt::Key_H, [&] { return opened.size() == 2 && opened[1] == "VoiceSettingsWindow"; }},
        {Qt::Key_E, [&] { return opened.size() == 3 && opened[2] == "EnvironmentDialog"; }},
        {Qt::Key_P, [] { return useSapi5; }},
        {Qt::Key_O, [&] { return opened.size() == 4 && opened[3] == "ProgramListDialog"; }},
    };
    for (const ShortCut& shortCut : shortCuts) {
        SCOPED_TRACE("Ctrl+" + QKeySequence(shortCut.key).toString().toStdString());
        // The window that had the focus before a dialog has it again once the dialog is gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
        pendingKey = "untouched";
        QTest::keyClick(window->printmemo, shortCut.key, Qt::ControlModifier);
        EXPECT_TRUE(shortCut.ran());
        EXPECT_EQ(pendingKey, "");
    }
    closer.stop();
    window->hide();
    for (QDialog* dialog :
         std::initializer_list<QDialog*>{windows.environment, windows.voiceSettings, windows.soundSettings})
        delete dialog;
    windows.environment = nullptr;
    windows.voiceSettings = nullptr;
    windows.soundSettings = nullptr;
}

TEST_F(MainWindowTest, AKeyPressEndsTheSoundWaitAtOnce) {
    copyAllData();
    create();
    runtimeHost.waves = &host.waves;
    bool keyHandled = false;
    QTimer::singleShot(20, [&] {
        QTest::keyPress(window->printmemo, Qt::Key_A);
        keyHandled = true;
    });
    PlaySound({200}, 60000, 0);
    EXPECT_TRUE(keyHandled);
    EXPECT_FALSE(soundWaiting);
    EXPECT_FALSE(window->Timer->enabled());
    EXPECT_EQ(host.waves.log.back(), "snd10 stop");
}

// The program runs inside the command that started it; started from the menu with Enter, it
// runs inside that key's handling. Keys typed while it speaks still reach it at once: the
// first cuts the speech, and the program's key wait gets it.
TEST_F(MainWindowTest, KeysTypedWhileAProgramStartedFromTheMenuSpeaksReachItAtOnce) {
    copyAllData();
    create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    speech->connectSapi4();
    speech->speakInRealTime(300);
    runtimeHost.timer = &host.timer;
    std::string answer;
    embeddedProgram = [&] {
        speech->clearLog();
        TypeAhead(window->printmemo, TextStrokes("ab"));
        SpeakWait("title");
        for (int pass = 0; pass < 2000 && answer.empty(); ++pass) {
            InKey(answer);
            QTest::qSleep(1);
        }
    };
    window->Programmenu->popup(window->mapToGlobal(QPoint(0, 0)));
    window->Programmenu->setActiveAction(window->Startsubmenu);
    QTest::keyClick(window->Programmenu, Qt::Key_Return);

    EXPECT_EQ(answer, "a");
    ASSERT_FALSE(speech->heard().empty());
    EXPECT_EQ(speech->heard().front(), "cut title");
}

}  // namespace
