#pragma once
// The main window: the 24-line screen memo and the menus with their commands (Start, Open,
// Stop, Exit, the settings dialogs, the braille and SAPI 5 toggles). It holds what its
// commands work on (the SOUND wait's Timer, the sound device, the program Start runs) and
// hands the keys pressed in it to the running program.

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/PrintMemo.h"
#include "gui/ProgramRunner.h"
#include "runtime/Host.h"
#include "runtime/KvError.h"

namespace basic {
class Debugger;
struct Program;
}  // namespace basic
class EditorRunner;
class EditorWindow;
class QAction;
class QMenu;
class QPlainTextEdit;
class QtSoundTimer;
class SoundDevice;
class SoundBank;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Published parts, in declaration order.
    QMenuBar* MainMenu = nullptr;
    QMenu* Programmenu = nullptr;
    QAction* Startsubmenu = nullptr;
    QAction* Opensubmenu = nullptr;  // Ctrl+O: the program list
    QAction* Stopsubmenu = nullptr;  // Ctrl+T: ends a running BASIC program
    QAction* Editsubmenu = nullptr;  // Ctrl+U: the loaded program in the editor
    QAction* Newsubmenu = nullptr;   // Ctrl+N: an empty program in the editor
    QPlainTextEdit* printmemo = nullptr;
    QMenu* settingsmenu = nullptr;
    QAction* environmentsubmenu = nullptr;
    QAction* Voicesubmenu = nullptr;
    QAction* soundssubmenu = nullptr;
    QtSoundTimer* Timer = nullptr;
    QAction* exitsubmenu = nullptr;
    QMenu* helpmenu = nullptr;
    QAction* aboutsubmenu = nullptr;
    QAction* braillekeyboarditem = nullptr;
    QAction* usesapi5submenu = nullptr;
    QAction* brailledisplayitem = nullptr;  // braille output on a display

    // Handlers.
    void StartsubmenuClick();
    void OpensubmenuClick();
    void StopsubmenuClick();
    void EditsubmenuClick();
    void NewsubmenuClick();
    void FormCreate();
    void environmentsubmenuClick();
    void VoicesubmenuClick();
    void soundssubmenuClick();
    void TimerTimer();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormKeyPress(char character);
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);
    void exitsubmenuClick();
    void aboutsubmenuClick();
    void FormClose();
    void braillekeyboarditemClick();
    void brailledisplayitemClick();
    void usesapi5submenuClick();

    ScreenMemo& screenMemo() { return memo_; }
    WaveBank* waveBank() const;
    // Whether a program is running (Start's item is disabled).
    bool programRunning() const;

    // Loads the BASIC program at `path` for Start to run, named `name` (Windows-1250) in the
    // caption and in speech; a program that does not load is refused, its message shown and
    // spoken, and the program loaded before stays. Returns whether it loaded.
    bool LoadProgram(const std::string& path, const std::string& name);
    // Start runs the built-in game again.
    void UseBuiltinGame();
    // Runs `program` (the editor's text, prepared) in this window as Start runs the loaded
    // one, the editor's runner told before each statement; an error of the run reaches the
    // caller. After it, Escape here brings the editor back.
    void RunEdited(const std::shared_ptr<const basic::Program>& program, basic::Debugger* debugger);
    // The editor's runs and debugger (made once the editor exists).
    void attachEditor(EditorWindow& editor);
    EditorRunner* editorRunner() const { return editorRunner_.get(); }
    // The name of the loaded BASIC program (Windows-1250); empty for the built-in game.
    const std::string& programName() const { return runner_.name(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void setRunningItemsEnabled(bool enabled, bool basicProgram);
    bool toggleWithSignal(QAction* option);
    void prepareVoice();
    void showCaption();
    void releaseSoundObjects();
    [[noreturn]] void endProcessNow();
    void saveRamOnce();

    PrintMemo memo_;
    std::unique_ptr<SoundDevice> soundDevice;
    std::unique_ptr<SoundBank> waveList;
    std::unique_ptr<QtSoundTimer> timer_;
    bool closing_ = false;
    // The memory image is written (or refused) once on the way out.
    bool ramSaveTried_ = false;
    std::string caption_ = "Basic interpreter";  // the caption without a program's name
    ProgramRunner runner_;
    std::unique_ptr<EditorRunner> editorRunner_;
    EditorWindow* editor_ = nullptr;
    bool returnToEditor_ = false;  // the last run was the editor's: Escape goes back to it
};

// The command line's program: the first argument after the executable's name (`arguments` as
// QCoreApplication::arguments gives them, Qt's own options taken out) is a BASIC program file,
// loaded into `window` as Program > Open loads one. Nothing happens without one.
void LoadProgramFromArguments(MainWindow& window, const QStringList& arguments);
