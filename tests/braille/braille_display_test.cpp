// The braille display through a real BRLTTY with its virtual display driver: the test starts
// BRLTTY (scripts/virtual-braille-display.sh), plays the display over the driver's text
// protocol, and reads back the cells the program writes while it prints, takes an answer in
// the input dialog, moves through the virtual screen and lists programs; then BRLTTY is
// killed and started again while the program goes on. Skipped without brltty.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "gui/BrailleFollower.h"
#include "gui/InputDialog.h"
#include "gui/MainWindow.h"
#include "gui/ProgramListDialog.h"
#include "gui/VirtualScreenWindow.h"
#include "gui/Windows.h"
#include "input/BrailleTables.h"
#include "input/Chords.h"
#include "platform/BrailleCells.h"
#include "platform/BrlapiDisplay.h"
#include "platform/QtText.h"
#include "runtime/FileLocations.h"
#include "runtime/KeyTable.h"
#include "runtime/Screen.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "speech/SpeechState.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/KeyNames.h"

namespace fs = std::filesystem;

namespace {

using Cells = std::vector<uint8_t>;
constexpr int kWidth = 40;

// Runs the Qt event loop until `done` holds or `seconds` have passed.
bool WaitFor(const std::function<bool()>& done, double seconds = 10) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        usleep(5000);
    }
    return true;
}

// The display's side of BRLTTY's virtual driver: "cells 40" once connected, then every
// "Braille" line it is sent is the display's content.
class VirtualDisplay {
public:
    ~VirtualDisplay() { close(); }
    bool connect(const std::string& path) {
        close();
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close();
            return false;
        }
        send("cells " + std::to_string(kWidth));
        return true;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        cells_.clear();
        buffer_.clear();
    }
    void send(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(::send(fd_, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
    }
    // The cells shown last, after reading what has arrived.
    const Cells& cells() {
        char chunk[4096];
        ssize_t n;
        while (fd_ >= 0 && (n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0) buffer_.append(chunk, static_cast<size_t>(n));
        std::size_t end;
        while ((end = buffer_.find('\n')) != std::string::npos) {
            const std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            if (line.rfind("Braille \"", 0) == 0) cells_ = parse(line.substr(9, line.rfind('"') - 9));
        }
        return cells_;
    }

private:
    static Cells parse(const std::string& dots) {
        Cells out(1, 0);
        for (const char c : dots) {
            if (c == '|')
                out.push_back(0);
            else if (c >= '1' && c <= '8')
                out.back() |= static_cast<uint8_t>(1 << (c - '1'));
        }
        return out;
    }
    int fd_ = -1;
    std::string buffer_;
    Cells cells_;
};

class BrailleDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("brltty", {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}).isEmpty())
            GTEST_SKIP() << "brltty is not installed";
        dir = fs::temp_directory_path() / ("kv_braille_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        previous = fs::current_path();
        fs::current_path(dir);
        for (const char* name : {"sounds.dat", "czech.ebt", "czech.eky", "english.eky", "slovak.eky"})
            fs::copy_file(fs::path(KV_SOURCE_DIR) / "data" / name, dir / name);
        settingsFileName = (dir / "interpret.ini").string();
        // A port of this test's own, so that tests running beside it never meet.
        apiNumber = 2000 + ::getpid() % 20000;
        qputenv("BRLAPI_HOST", QByteArray("127.0.0.1:") + QByteArray::number(apiNumber));
        qputenv("BRLAPI_AUTH", "none");
        startBrltty();

        KeyTableClear();
        languageBase = 1000;
        windows.main = new MainWindow;
        UseAsciiKeyNames();  // over the key-name file the main window read
        windows.input = new InputDialog(windows.main);
        windows.virtualScreen = new VirtualScreenWindow(windows.main);
        runtimeHost.inputDialog = windows.input;
        // The display's braille keyboard goes through the program's chord table.
        LoadBrailleTableFromText("[characters]\r\na=1\r\nb=12\r\nc=14\r\n");
        speech.connectSapi4();

        display = std::make_unique<BrlapiDisplay>();
        runtimeHost.braille = display.get();
        follower = std::make_unique<BrailleFollower>();
        display->setCommandHandler([this](const BrailleCommand& c) { follower->command(c); });
        display->setFocused(true);
        display->setEnabled(true);
        windows.main->show();
        windows.main->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return display->connected() && !virtualDisplay.cells().empty(); }))
            << "the program never wrote to the display";
    }
    void TearDown() override {
        if (IsSkipped()) return;
        follower.reset();
        runtimeHost.braille = nullptr;
        display.reset();
        delete windows.main;
        windows = Windows{};
        runtimeHost.inputDialog = nullptr;
        virtualDisplay.close();
        stopBrltty();
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    void startBrltty() {
        brltty = std::make_unique<QProcess>();
        brltty->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        brltty->start(QString(KV_SOURCE_DIR) + "/scripts/virtual-braille-display.sh",
                      {QString::fromStdString((dir / "brltty").string()), QString::number(apiNumber)});
        ASSERT_TRUE(brltty->waitForStarted());
        connectDisplay();
    }
    void connectDisplay() {
        ASSERT_TRUE(WaitFor([&] { return virtualDisplay.connect((dir / "brltty" / "display.sock").string()); }))
            << "BRLTTY's virtual driver never listened";
    }
    void stopBrltty() {
        if (!brltty) return;
        brltty->kill();
        brltty->waitForFinished();
        brltty.reset();
    }

    // The cells of `text` (Windows-1250) in the interface language's computer braille table,
    // blank to the display's width, dots 7 and 8 added under `caret`.
    static Cells Expected(const std::string& text, int caret = -1) {
        const CellTable table = ComputerBrailleCells(languageBase);
        Cells cells = TextToCells(text.substr(0, std::min<std::size_t>(text.size(), kWidth)), table);
        cells.resize(kWidth, 0);
        if (caret >= 0 && caret < kWidth) cells[static_cast<std::size_t>(caret)] |= 0xC0;
        return cells;
    }
    // Waits until the display shows `expected`; on a timeout the last cells are compared,
    // so the failure shows them.
    void ExpectShown(const Cells& expected) {
        WaitFor([&] { return virtualDisplay.cells() == expected; }, 5);
        EXPECT_EQ(virtualDisplay.cells(), expected);
    }

    fs::path dir, previous;
    int apiNumber = 0;
    std::unique_ptr<QProcess> brltty;
    VirtualDisplay virtualDisplay;
    FakeHost host;
    FakeSpeech speech{host.pump};
    std::unique_ptr<BrlapiDisplay> display;
    std::unique_ptr<BrailleFollower> follower;
};

TEST_F(BrailleDisplayTest, ShowsWhatTheUserWorksWithAndTakesItsKeys) {
    // The main window: the line printed last, panned by the display's keys.
    const std::string printed = Utf8ToCp1250("Tanec: polka, čardáš a valčík - který z nich byl první? Odpověz.");
    PrintText(printed, 0);
    ExpectShown(Expected(printed));
    virtualDisplay.send("fwinrt");
    ExpectShown(Expected(printed.substr(kWidth)));
    virtualDisplay.send("fwinlt");
    ExpectShown(Expected(printed));

    // The input dialog: the edit line with the caret after it.
    windows.input->show();
    windows.input->setEditText("ab");
    windows.input->activateEdit();
    windows.input->inputedit->setCursorPosition(2);
    ExpectShown(Expected("ab", 2));
    // Typed on the display's braille keyboard (dots 1 4): through the chord table, echoed.
    speech.clearLog();
    virtualDisplay.send("passdots 9");
    ExpectShown(Expected("abc", 3));
    EXPECT_EQ(windows.input->editText(), "abc");
    EXPECT_EQ(speech.spoken(), std::vector<std::string>{"key c"});
    // A routing key moves the caret to its cell, spoken as a caret move.
    speech.clearLog();
    virtualDisplay.send("route 1");
    ExpectShown(Expected("abc", 1));
    EXPECT_EQ(windows.input->caretPosition(), 1);
    EXPECT_EQ(speech.spoken(), std::vector<std::string>{"key b"});
    // The display keyboard's Backspace and Enter are the keyboard's: the answer is given.
    virtualDisplay.send("KEY_BACKSPACE");
    ExpectShown(Expected("bc", 0));
    virtualDisplay.send("KEY_ENTER");
    EXPECT_TRUE(WaitFor([&] { return !windows.input->isVisible(); }, 5));
    EXPECT_EQ(windows.input->result(), QDialog::Accepted);
    EXPECT_EQ(windows.input->editText(), "bc");

    // The virtual screen: the line under review with its position; the line keys as Down.
    windows.virtualScreen->setScreenText("prvni radek\r\ndruhy radek\r\n");
    windows.virtualScreen->show();
    windows.virtualScreen->activateWindow();
    windows.virtualScreen->virtualscrmemo->setFocus();
    ExpectShown(Expected("prvni radek", 0));
    virtualDisplay.send("lndn");
    ExpectShown(Expected("druhy radek", 0));
    virtualDisplay.send("route 6");
    ExpectShown(Expected("druhy radek", 6));
    windows.virtualScreen->hide();

    // A list: the entry that has the focus.
    ProgramListDialog list(windows.main);
    list.setEntries({Utf8ToCp1250("Tanečky"), "hra.bas", "zvuk.bas"}, 1);
    list.show();
    list.activateWindow();
    list.programlist->setFocus();
    ExpectShown(Expected("hra.bas"));
    // Up moves to the entry above: the display follows.
    QTest::keyClick(list.programlist, Qt::Key_Up);
    ExpectShown(Expected(Utf8ToCp1250("Tanečky")));
}

TEST_F(BrailleDisplayTest, TheDisplayIsWrittenOnlyWithTheFocusAndWhileTheSettingIsOn) {
    PrintText("prvni", 0);
    ExpectShown(Expected("prvni"));
    // Another window has the focus: the display is left to it, nothing is written.
    display->setFocused(false);
    PrintText("druhy", 0);
    WaitFor([] { return false; }, 0.5);
    EXPECT_EQ(virtualDisplay.cells(), Expected("prvni"));
    display->setFocused(true);
    ExpectShown(Expected("druhy"));

    // Settings > Braille display off lets BRLTTY go; on again, it comes back. Stored at once.
    soundsEnabled = false;  // the toggle's signals
    ASSERT_TRUE(windows.main->brailledisplayitem->isChecked());
    windows.main->brailledisplayitem->trigger();
    EXPECT_FALSE(brailleDisplay);
    EXPECT_FALSE(windows.main->brailledisplayitem->isChecked());
    EXPECT_EQ(ReadIniInteger(kBrailleDisplaySetting, -1), 0);
    EXPECT_FALSE(display->connected());
    PrintText("treti", 0);
    WaitFor([] { return false; }, 0.5);
    EXPECT_EQ(virtualDisplay.cells(), Expected("druhy"));
    windows.main->brailledisplayitem->trigger();
    EXPECT_TRUE(brailleDisplay);
    EXPECT_EQ(ReadIniInteger(kBrailleDisplaySetting, -1), 1);
    ExpectShown(Expected("treti"));
}

TEST_F(BrailleDisplayTest, AMessageBoxIsShownUntilItIsClosed) {
    PrintText("prvni", 0);
    ExpectShown(Expected("prvni"));
    QMessageBox box(QMessageBox::NoIcon, "interpret", ToQt(Utf8ToCp1250("Soubor nenalezen")), QMessageBox::Ok,
                    windows.main);
    box.open();
    ExpectShown(Expected(Utf8ToCp1250("Soubor nenalezen")));
    QTest::keyClick(&box, Qt::Key_Return);
    ExpectShown(Expected("prvni"));
}

TEST_F(BrailleDisplayTest, ABrlttyThatGoesAwayNeverStopsTheProgram) {
    PrintText("prvni", 0);
    ExpectShown(Expected("prvni"));

    stopBrltty();
    virtualDisplay.close();
    speech.clearLog();
    PrintText("druhy", 0);
    EXPECT_EQ(speech.spoken(), std::vector<std::string>{"druhy"});
    EXPECT_TRUE(WaitFor([&] { return !display->connected(); }, 5));

    // BRLTTY returns with its display: the program finds it again and shows the line
    // printed last.
    startBrltty();
    ExpectShown(Expected("druhy"));
    EXPECT_TRUE(display->connected());
    speech.clearLog();
    PrintText("treti", 0);
    EXPECT_EQ(speech.spoken(), std::vector<std::string>{"treti"});
    ExpectShown(Expected("treti"));

    // The display itself goes and comes back under the same BRLTTY: the line is written
    // to it again, with nothing printed meanwhile.
    virtualDisplay.close();
    connectDisplay();
    ExpectShown(Expected("treti"));
    EXPECT_TRUE(display->connected());
}

}  // namespace
