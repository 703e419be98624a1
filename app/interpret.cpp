// Program entry: the application object, the platform services the runtime uses, the
// windows in their order, the program named on the command line (`interpret FILE.bas`), then
// the event loop until the main window closes. `interpret --console ...` is the terminal
// mode instead (app/Console.h), with no window.

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <cstdlib>

#include "app/Console.h"
#include "app/ProgramIcon.h"
#include "gui/BrailleFollower.h"
#include "gui/MainWindow.h"
#include "gui/Windows.h"
#include "platform/BrlapiDisplay.h"
#include "platform/EspeakEngine.h"
#include "platform/EspeakStream.h"
#include "platform/EspeakVoices.h"
#include "platform/OpenAlDevice.h"
#include "platform/QtKeyOrder.h"
#include "platform/QtPump.h"
#include "platform/QtShell.h"
#include "platform/SpeechdVoice.h"
#include "runtime/FileLocations.h"
#include "runtime/Host.h"
#include "runtime/KeyTable.h"
#include "runtime/KvError.h"
#include "runtime/Screen.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/SystemClock.h"
#include "speech/SpeechOutput.h"

int main(int argc, char** argv) {
    // The terminal mode needs no display: it never makes the window application.
    if (WantsConsole(argc, argv)) return RunConsole(argc, argv);
    OrderedKeyApplication application(argc, argv);
    // A key typed while a key handler waits cuts its speech and tone short.
    application.setHeldKeyPressAction([] { RunGuarded(CutForNextKey); });

    // Started through the command's link the name would be the link's: the program keeps
    // its own, which the accessibility bus and the window system show.
    const QString executable = QCoreApplication::applicationFilePath();
    QCoreApplication::setApplicationName(QFileInfo(executable).completeBaseName());

    // Beside the executable, whatever the current folder is; in the XDG folders once installed.
    fileLocations =
        LocateFiles(QFile::encodeName(executable).toStdString(), [](const char* name) { return std::getenv(name); });
    settingsFileName = fileLocations.settingsFile;
    if (!fileLocations.desktopFileName.empty())
        QGuiApplication::setDesktopFileName(QString::fromStdString(fileLocations.desktopFileName));
    QApplication::setWindowIcon(ProgramIcon(fileLocations));

    const QString separator = QLocale::system().decimalPoint();
    if (separator.size() == 1 && separator[0].unicode() < 0x80) decimalSeparator = separator[0].toLatin1();

    QtPump pump;
    SystemClock clock;
    QtShell shell;
    runtimeHost.pump = &pump;
    runtimeHost.clock = &clock;
    runtimeHost.shell = &shell;
    runtimeHost.speech = &speechOutputPort;

    InstallEspeakEngine();
    InstallSpeechdVoice();

    // A key released while another application had the focus never reaches us: forget
    // every key when we lose the focus, so no key stays down in the chord and arrow state.
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) KeyTableClear();
    });

    BrlapiDisplay brailleOutput;
    runtimeHost.braille = &brailleOutput;

    CreateWindows();
    // The braille display follows the windows and holds the display while one has the focus.
    BrailleFollower brailleFollower;
    brailleOutput.setCommandHandler([&](const BrailleCommand& command) { brailleFollower.command(command); });
    QObject::connect(&application, &QGuiApplication::applicationStateChanged,
                     [&](Qt::ApplicationState state) { brailleOutput.setFocused(state == Qt::ApplicationActive); });
    brailleOutput.setEnabled(brailleDisplay);
    windows.main->show();
    // Once the window is up, so that a refusal's message box stands over it.
    QTimer::singleShot(0, windows.main, [] { LoadProgramFromArguments(*windows.main, QCoreApplication::arguments()); });
    const int result = application.exec();
    runtimeHost.braille = nullptr;
    delete windows.main;  // its windows go with it, then the audio device
    ShutdownEspeakEngine();
    OpenAlClose();
    return result;
}
