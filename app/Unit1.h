#pragma once
// The main window: the 24-line screen memo, the menus and their commands (Start, Exit,
// the settings dialogs, the braille and SAPI 5 toggles), the creation sequence, the SOUND
// wait's Timer, the sound device, and the keys that a running program reads.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/KvError.h"
#include "runtime/Host.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QtSoundTimer;
class TDXSound;
class TDXWaveList;

// The screen memo as the runtime sees it: lines by index, Windows-1250 texts.
class PrintMemo : public ScreenMemo {
public:
    void attach(QPlainTextEdit* memo) { memo_ = memo; }
    int lineCount() const override;
    std::string line(int index) const override;
    void setLine(int index, const std::string& text) override;
    void deleteFirstLine() override;
    void appendLine(const std::string& text) override;
    void clear() override;
    std::string text() const override;

private:
    void render();
    QPlainTextEdit* memo_ = nullptr;
    std::vector<std::string> lines_;  // the screen lines, Windows-1250
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Published parts, in declaration order.
    QMenuBar* MainMenu = nullptr;
    QMenu* Programmenu = nullptr;
    QAction* Startsubmenu = nullptr;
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

    // Handlers.
    void StartsubmenuClick();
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
    void usesapi5submenuClick();

    ScreenMemo& screenMemo() { return memo_; }
    WaveBank* waveBank() const;
    // Whether a program is running (Start's item is disabled).
    bool programRunning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void setRunningItemsEnabled(bool enabled);
    void releaseSoundObjects();
    void LoadSoundBank();
    [[noreturn]] void endProcessNow();

    PrintMemo memo_;
    std::unique_ptr<TDXSound> soundDevice;
    std::unique_ptr<TDXWaveList> waveList;
    std::unique_ptr<QtSoundTimer> timer_;
    bool closing_ = false;
};

// The window, created once at start-up (CreateForms) and alive until the end.
extern TForm1* Form1;

// The routine that Start runs: the game. Tests put a routine of their own here.
extern std::function<void()> embeddedProgram;

