// How fast the game's silent key wait (the Kvatra sounds off) takes a key, and what it costs.
// The real main window, pump and InKey run the game's wait loop (a click, then a poll for
// the key) on the offscreen platform, with speech off. A second thread posts a key press and
// release to the window at random moments, 200 times, each timed just before posting; the
// figure per key is from that moment until InKey hands the key over. Then the loop runs 10 s
// with no key, and the whole process's processor time over those 10 s is taken.
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "bench/BenchStats.h"
#include "gui/MainWindow.h"
#include "platform/QtPump.h"
#include "runtime/Host.h"
#include "runtime/Input.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kKeys = 200;
constexpr auto kIdleWait = std::chrono::seconds(10);

// The game's key wait: a click between polls until a key comes.
std::string KeyWait() {
    std::string answer;
    do {
        Click(6);
        InKey(answer);
    } while (answer.empty());
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    for (const char* name : {"sounds.dat", "czech.ebt", "czech.eky", "english.eky", "slovak.eky"})
        std::filesystem::copy_file(std::filesystem::path(KV_BINARY_DIR) / name, folder / name);
    std::filesystem::current_path(folder);
    settingsFileName = (folder / "interpret.ini").string();
    std::ofstream(settingsFileName) << "[sounds]\nkvatrasounds=0\n[voice]\nvoiceallowed=0\n";

    QtPump pump;
    runtimeHost.pump = &pump;
    MainWindow window;
    window.show();
    QWidget* memo = window.printmemo;
    QCoreApplication::processEvents();

    QInputDevice::primaryKeyboard();  // made here: key events made on another thread use it
    std::atomic<int64_t> posted_ns{0};
    std::thread typist([&] {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause_ms(10, 60);
        for (int i = 0; i < kKeys; ++i) {
            while (posted_ns != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
            posted_ns = SteadyClock::now().time_since_epoch().count();
            QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
            QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
        }
    });
    std::vector<double> keyToProgram_ms;
    for (int i = 0; i < kKeys; ++i) {
        KeyWait();
        const int64_t now = SteadyClock::now().time_since_epoch().count();
        keyToProgram_ms.push_back(double(now - posted_ns.load()) / 1e6);
        posted_ns = 0;
    }
    typist.join();

    // Nothing typed: the wait loop alone.
    const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const SteadyClock::time_point start = SteadyClock::now();
    std::string answer;
    while (SteadyClock::now() - start < kIdleWait) {
        Click(6);
        InKey(answer);
    }
    const double wall_s = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double cpu_s = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;

    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("keys: %d\n", kKeys);
    std::printf("load_average: %.2f\n", load[0]);
    std::printf("keywait_silent_key_ms_median: %.3f\n", Percentile(keyToProgram_ms, 0.5));
    std::printf("keywait_silent_key_ms_p95: %.3f\n", Percentile(keyToProgram_ms, 0.95));
    std::printf("keywait_silent_key_ms_max: %.3f\n", *std::max_element(keyToProgram_ms.begin(), keyToProgram_ms.end()));
    std::printf("keywait_loop_cpu_percent: %.3f\n", 100.0 * cpu_s / wall_s);
    runtimeHost = RuntimeHost{};
    return 0;
}
