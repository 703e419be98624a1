/*
 * Builds the main window: a read-only monospace memo that shows the program's screen, the menus,
 * and the sound timer, and hands the screen and the timer to the runtime through runtimeHost.
 * FormCreate loads the language and all captions, then the startup screen, speech and options, and
 * then the memory image, sounds and tables. Start, Open, Edit and New drive runner_ and the editor
 * window, and the other items are disabled while a run lasts. Key events on the memo are taken by
 * eventFilter and turned by FormKeyDown, FormKeyPress and FormKeyUp into pendingKey and keyChar.
 * Exit and closing save the memory image once and release the sound objects.
 */
#include "gui/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "gui/AboutBox.h"
#include "gui/EditorRunner.h"
#include "gui/EditorWindow.h"
#include "gui/EnvironmentDialog.h"
#include "gui/ProgramListDialog.h"
#include "gui/SoundSettingsDialog.h"
#include "gui/StartUp.h"
#include "gui/VirtualScreenWindow.h"
#include "gui/VoiceSettingsWindow.h"
#include "gui/Windows.h"
#include "input/BrailleTables.h"
#include "input/Chords.h"
#include "input/ProgramKeys.h"
#include "platform/QtKeys.h"
#include "platform/QtSoundTimer.h"
#include "platform/QtText.h"
#include "platform/SoundDevice.h"
#include "program/DanceGame.h"
#include "runtime/FileLocations.h"
#include "runtime/Input.h"
#include "runtime/KeyTable.h"
#include "runtime/KvError.h"
#include "runtime/Memory.h"
#include "runtime/Screen.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "speech/VoiceSelection.h"

// ---- the window ----

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Basic interpreter");
    resize(500, 350);
    move(192, 107);
    printmemo = new QPlainTextEdit(this);
    printmemo->setReadOnly(true);
    // Each screen line of 80 characters stands on one memo line, in a monospace font.
    printmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    printmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    printmemo->setAccessibleName("Screen");
    printmemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setCentralWidget(printmemo);
    // Room for the whole screen: 80 columns by 24 lines, so no line is cut or wrapped.
    const QFontMetrics metrics(printmemo->font());
    // Example: a frame width of 1 and a document margin of 4 give 2 * (1 + 4) + 4 = 14 pixels. The
    // width adds kScreenWidth advances of 'M' and the scroll bar, and the height adds kScreenLines
    // line spacings.
    const int margins = 2 * (printmemo->frameWidth() + static_cast<int>(printmemo->document()->documentMargin())) + 4;
    printmemo->setMinimumSize(metrics.horizontalAdvance(QString(kScreenWidth, QChar('M'))) + margins +
                                  printmemo->verticalScrollBar()->sizeHint().width(),
                              metrics.lineSpacing() * kScreenLines + margins);
    // FormCreate later hands memo_ to runtimeHost as the screen.
    memo_.attach(printmemo);
    // Filtered so that keys never reach the memo's own handling.
    printmemo->installEventFilter(this);

    timer_ = std::make_unique<QtSoundTimer>();
    // Timer is a non-owning pointer to the object timer_ owns, and FormCreate also gives it to
    // runtimeHost.
    Timer = timer_.get();
    Timer->setHandler([this] { TimerTimer(); });

    createMenus();
    FormCreate();
}

MainWindow::~MainWindow() { releaseSoundObjects(); }

void MainWindow::createMenus() {
    MainMenu = menuBar();
    Programmenu = MainMenu->addMenu("&Program");
    Startsubmenu = Programmenu->addAction("&Start");
    Startsubmenu->setShortcut(QKeySequence("Ctrl+S"));
    Opensubmenu = Programmenu->addAction("&Open...");
    Opensubmenu->setShortcut(QKeySequence("Ctrl+O"));
    Stopsubmenu = Programmenu->addAction("S&top");
    Stopsubmenu->setShortcut(QKeySequence("Ctrl+T"));
    // Stop is enabled only while a BASIC program runs.
    Stopsubmenu->setEnabled(false);
    Editsubmenu = Programmenu->addAction("&Edit");
    Editsubmenu->setShortcut(QKeySequence("Ctrl+U"));
    Newsubmenu = Programmenu->addAction("&New");
    Newsubmenu->setShortcut(QKeySequence("Ctrl+N"));
    exitsubmenu = Programmenu->addAction("&Exit");
    settingsmenu = MainMenu->addMenu("&Settings");
    braillekeyboarditem = settingsmenu->addAction("&Braille keyboard");
    braillekeyboarditem->setShortcut(QKeySequence("Ctrl+B"));
    braillekeyboarditem->setCheckable(true);
    brailledisplayitem = settingsmenu->addAction("Braille &display");
    brailledisplayitem->setCheckable(true);
    soundssubmenu = settingsmenu->addAction("&Sounds...");
    soundssubmenu->setShortcut(QKeySequence("Ctrl+D"));
    Voicesubmenu = settingsmenu->addAction("&Voice...");
    Voicesubmenu->setShortcut(QKeySequence("Ctrl+H"));
    // Voice stays disabled until FormCreate knows whether a voice is allowed and whether the SAPI5
    // option is off.
    Voicesubmenu->setEnabled(false);
    usesapi5submenu = settingsmenu->addAction("Use SA&PI5 voice");
    usesapi5submenu->setShortcut(QKeySequence("Ctrl+P"));
    usesapi5submenu->setCheckable(true);
    environmentsubmenu = settingsmenu->addAction("&Environment...");
    environmentsubmenu->setShortcut(QKeySequence("Ctrl+E"));
    // The two options are drawn with a radio-style mark, each in a group of its own that
    // may be left with nothing checked.
    for (QAction* option : {braillekeyboarditem, brailledisplayitem, usesapi5submenu}) {
        auto* group = new QActionGroup(this);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(option);
    }
    helpmenu = MainMenu->addMenu("Hel&p");
    aboutsubmenu = helpmenu->addAction("&About");

    connect(Startsubmenu, &QAction::triggered, this, [this] { StartsubmenuClick(); });
    connect(Opensubmenu, &QAction::triggered, this, [this] { OpensubmenuClick(); });
    connect(Stopsubmenu, &QAction::triggered, this, [this] { StopsubmenuClick(); });
    connect(Editsubmenu, &QAction::triggered, this, [this] { EditsubmenuClick(); });
    connect(Newsubmenu, &QAction::triggered, this, [this] { NewsubmenuClick(); });
    connect(exitsubmenu, &QAction::triggered, this, [this] { exitsubmenuClick(); });
    connect(braillekeyboarditem, &QAction::triggered, this, [this] {
        // By the time triggered arrives, the action has already flipped its own check, so it is
        // flipped back here; the handler then sets the final state.
        braillekeyboarditem->setChecked(!braillekeyboarditem->isChecked());  // the handler toggles
        braillekeyboarditemClick();
    });
    connect(brailledisplayitem, &QAction::triggered, this, [this] {
        brailledisplayitem->setChecked(!brailledisplayitem->isChecked());  // the handler toggles
        brailledisplayitemClick();
    });
    connect(soundssubmenu, &QAction::triggered, this, [this] { soundssubmenuClick(); });
    connect(Voicesubmenu, &QAction::triggered, this, [this] { VoicesubmenuClick(); });
    connect(usesapi5submenu, &QAction::triggered, this, [this] {
        usesapi5submenu->setChecked(!usesapi5submenu->isChecked());  // the handler toggles
        usesapi5submenuClick();
    });
    connect(environmentsubmenu, &QAction::triggered, this, [this] { environmentsubmenuClick(); });
    connect(aboutsubmenu, &QAction::triggered, this, [this] { aboutsubmenuClick(); });
}

// Null while waveList has not been created or has been released.
WaveBank* MainWindow::waveBank() const { return waveList ? &waveList->Items : nullptr; }

// Start is disabled exactly while a run lasts, so its state doubles as the running flag.
bool MainWindow::programRunning() const { return !Startsubmenu->isEnabled(); }

void MainWindow::FormCreate() {
    // Set before the guarded startup, so its steps find the screen and the timer in runtimeHost.
    runtimeHost.screen = &memo_;
    runtimeHost.timer = Timer;
    RunGuarded([this] {
        // 1-3: language, caption, menu captions.
        LoadLanguage();
        QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // Example: "basic.exe" gives "basic"; a name with several dots keeps only the part before
        // the first dot.
        exeName = exeName.section('.', 0, 0);
        caption_ = FromQt(exeName) + " - " + Text(kTextProductName);
        showCaption();
        Programmenu->setTitle(ToQt(Text(kTextProgramMenu)));
        Startsubmenu->setText(ToQt(Text(kTextStart)));
        Opensubmenu->setText(ToQt(Text(kTextOpen)));
        Stopsubmenu->setText(ToQt(Text(kTextStop)));
        Editsubmenu->setText(ToQt(Text(kTextEdit)));
        Newsubmenu->setText(ToQt(Text(kTextNew)));
        exitsubmenu->setText(ToQt(Text(kTextExit)));
        settingsmenu->setTitle(ToQt(Text(kTextSettingsMenu)));
        Voicesubmenu->setText(ToQt(Text(kTextVoice) + "..."));
        usesapi5submenu->setText(ToQt(Text(kTextUseSapi5)));
        environmentsubmenu->setText(ToQt(Text(kTextEnvironment) + "..."));
        soundssubmenu->setText(ToQt(Text(kTextSounds) + "..."));
        braillekeyboarditem->setText(ToQt(Text(kTextBrailleKeyboard)));
        brailledisplayitem->setText(ToQt(Text(kTextBrailleDisplay)));
        helpmenu->setTitle(ToQt(Text(kTextHelpMenu)));
        aboutsubmenu->setText(ToQt(Text(kTextAboutMenu)));
        // 4-9: the screen, the flags, speech and the stored options.
        const SettingsChecks checks = StartUpScreenSpeechAndOptions(memo_);
        usesapi5submenu->setVisible(true);
        usesapi5submenu->setChecked(checks.usesapi5);
        braillekeyboarditem->setChecked(checks.braillekeyboard);
        brailledisplayitem->setChecked(checks.brailledisplay);
        // Reads the checked state after it has been applied, so Voice is enabled only when voices
        // are allowed and the SAPI5 option is off.
        Voicesubmenu->setEnabled(voiceAllowed && !usesapi5submenu->isChecked());
        // 10-15: the memory image, the sound device and bank, braille and key names.
        StartUpMemorySoundsAndTables(soundDevice, waveList);
    });
}

void MainWindow::setRunningItemsEnabled(bool enabled, bool basicProgram) {
    for (QAction* item : {Startsubmenu, Opensubmenu, Editsubmenu, Newsubmenu, soundssubmenu, environmentsubmenu,
                          Voicesubmenu, usesapi5submenu})
        item->setEnabled(enabled);
    helpmenu->setEnabled(enabled);
    // Only a BASIC program can be stopped; the built-in game runs to its end.
    Stopsubmenu->setEnabled(!enabled && basicProgram);
}

// The voice the program speaks with, connected (and the preselected one stored on the first
// use) before anything is spoken.
void MainWindow::prepareVoice() {
    // With the SAPI5 option on, no voice is set up here.
    if (usesapi5submenu->isChecked()) return;
    if (voiceAllowed) LoadVoiceSettings();
    if (!voiceSelected && voiceAllowed) {
        // The first choice is stored and then read back, so the loaded settings are what was
        // picked.
        SelectVoice();
        SaveVoiceSettings();
        LoadVoiceSettings();
    }
}

void MainWindow::showCaption() {
    // Gives caption_ followed by " - " and the program's name, or caption_ alone when the runner
    // has no name.
    setWindowTitle(ToQt(runner_.name().empty() ? caption_ : caption_ + " - " + runner_.name()));
}

void MainWindow::StartsubmenuClick() {
    // Keeps the command from acting while a run is already in progress.
    if (!Startsubmenu->isEnabled()) return;
    // Start runs the file: changes to it still in the editor are offered for saving first.
    if (editor_ && runner_.basicLoaded() && editor_->path() == runner_.path() && editor_->modified()) {
        // Unless askToSaveChanges returns true, go stays false and the start is abandoned.
        bool go = false;
        RunGuarded([&] {
            prepareVoice();
            go = editor_->askToSaveChanges();
        });
        if (!go) return;
    }
    // The items are re-enabled only after runner_.run() returns, so they stay off for the whole
    // run.
    setRunningItemsEnabled(false, runner_.basicLoaded());
    // A run started from the menu does not send Escape back to the editor.
    returnToEditor_ = false;
    RunGuarded([this] {
        prepareVoice();
        runner_.run();
    });
    // After an error the items come back too, so the user can start again.
    setRunningItemsEnabled(true, false);
}

void MainWindow::RunEdited(const std::shared_ptr<const basic::Program>& program, basic::Debugger* debugger) {
    if (!Startsubmenu->isEnabled()) return;
    setRunningItemsEnabled(false, true);
    returnToEditor_ = true;
    // The output is here, and so are the keys the program reads.
    raise();
    activateWindow();
    printmemo->setFocus();
    // The guard's destructor re-enables the items however runEdited ends, an exception included.
    struct ItemsBack {
        MainWindow& window;
        ~ItemsBack() { window.setRunningItemsEnabled(true, false); }
    } itemsBack{*this};
    prepareVoice();
    runner_.runEdited(program, debugger);
}

void MainWindow::attachEditor(EditorWindow& editor) {
    editor_ = &editor;
    editorRunner_ = std::make_unique<EditorRunner>(editor, *this);
    EditorRunner& runner = *editorRunner_;
    // The callbacks capture the EditorRunner that editorRunner_ owns; each attachEditor replaces
    // the runner and the callbacks together.
    editor.onRun = [&runner] { runner.run(); };
    editor.onStep = [&runner] { runner.step(); };
    editor.onStop = [&runner] { runner.stop(); };
    editor.onSpeakVariables = [&runner] { runner.speakVariables(); };
    editor.onAskVariable = [&runner] { runner.askVariable(); };
}

bool MainWindow::LoadProgram(const std::string& path, const std::string& name) {
    try {
        // Only basic::LoadError is caught here; on success the new name is shown and spoken.
        runner_.load(path, name);
    } catch (const basic::LoadError& error) {
        // Heard at once, and kept in the box to be read again.
        RunGuarded([&] {
            prepareVoice();
            StopSpeech();
            Speak(error.what());
        });
        runtimeHost.shell->showMessage(error.what());
        return false;
    }
    showCaption();
    RunGuarded([&] {
        prepareVoice();
        StopSpeech();
        Speak(name);
    });
    return true;
}

void MainWindow::UseBuiltinGame() {
    runner_.useBuiltinGame();
    showCaption();
}

void MainWindow::OpensubmenuClick() {
    if (!Opensubmenu->isEnabled()) return;
    RunGuarded([this] {
        prepareVoice();
        // The program folders are listed again every time the command runs.
        const std::vector<ProgramFile> programs = ListPrograms(fileLocations.programFolders);
        std::vector<std::string> names = {Text(kTextBuiltinGame)};
        int current = 0;
        for (const ProgramFile& program : programs) {
            // Entry 0 is the built-in game, so program i of the list is entry i + 1. current
            // points at the loaded file, or at the game when nothing matches.
            if (runner_.basicLoaded() && program.path == runner_.path()) current = static_cast<int>(names.size());
            names.push_back(Utf8ToCp1250(program.name));
        }
        const int chosen = ChooseProgram(this, names, current);
        // A negative choice counts as cancel and changes nothing.
        if (chosen < 0) return;
        if (chosen == 0) {
            UseBuiltinGame();
            StopSpeech();
            Speak(names[0]);
            return;
        }
        // Example: a choice of 3 loads programs[2] under the name names[3].
        LoadProgram(programs[chosen - 1].path, names[chosen]);
    });
}

void MainWindow::StopsubmenuClick() {
    if (!Stopsubmenu->isEnabled() || !basic::Running()) return;
    // A run paused in the debugger goes on to end.
    if (editorRunner_) editorRunner_->endPause();
    RunGuarded([] {
        basic::RequestStop();
        // The program ends at its next statement; a wait it is in ends now.
        StopSpeech();
        if (soundWaiting) EndSoundWait();
        SpeakWait(Text(kTextStopped));
    });
}

// The loaded program in the editor; with the built-in game loaded, an empty new program.
// The program the editor already holds comes up as it is, changes and all.
void MainWindow::EditsubmenuClick() {
    if (!Editsubmenu->isEnabled() || !windows.editor) return;
    RunGuarded([this] {
        prepareVoice();
        EditorWindow& editor = *windows.editor;
        const std::string path = runner_.basicLoaded() ? runner_.path() : std::string();
        // The editor is only brought up, its text kept, when it already holds this file or, with
        // the game loaded, holds modified text with no path. Otherwise the user may save first,
        // and then the editor opens the file or starts a new program.
        if (editor.path() == path && (!path.empty() || editor.modified())) {
            editor.bringUp();
            return;
        }
        if (!editor.askToSaveChanges()) return;
        if (path.empty())
            editor.newProgram();
        else
            editor.openProgram(path, runner_.name());
    });
}

void MainWindow::NewsubmenuClick() {
    if (!Newsubmenu->isEnabled() || !windows.editor) return;
    RunGuarded([this] {
        prepareVoice();
        if (windows.editor->askToSaveChanges()) windows.editor->newProgram();
    });
}

// Called on each tick of the sound timer to end a sound wait.
void MainWindow::TimerTimer() { EndSoundWait(); }

void MainWindow::environmentsubmenuClick() {
    RunGuarded([] { RunEnvironmentCommand(); });
}
void MainWindow::soundssubmenuClick() {
    // The callback lets the sounds command enable or disable the Voice item.
    RunGuarded([this] { RunSoundsCommand([this](bool enabled) { Voicesubmenu->setEnabled(enabled); }); });
}
void MainWindow::aboutsubmenuClick() {
    RunGuarded([] { RunAboutCommand(); });
}
void MainWindow::VoicesubmenuClick() {
    RunGuarded([this] { RunVoiceCommand(FromQt(windowTitle())); });
}

void MainWindow::usesapi5submenuClick() {
    RunGuarded([this] {
        bool checked = usesapi5submenu->isChecked();
        RunSapi5Command(checked, [this](bool enabled) { Voicesubmenu->setEnabled(enabled); });
        usesapi5submenu->setChecked(checked);
    });
}

// Turns a braille option over with its signal: falling notes for off, rising for on.
bool MainWindow::toggleWithSignal(QAction* option) {
    if (option->isChecked()) {
        option->setChecked(false);
        PlaySound({600}, 50, 3);
        PlaySound({400}, 50, 3);
    } else {
        PlaySound({400}, 50, 3);
        PlaySound({600}, 50, 3);
        option->setChecked(true);
    }
    return option->isChecked();
}

void MainWindow::braillekeyboarditemClick() {
    RunGuarded([this] {
        brailleKeys = toggleWithSignal(braillekeyboarditem);
        // SaveSettings stores the braille keyboard option, while the display option below is
        // written with WriteIniBool.
        SaveSettings();
    });
}

// Braille output on or off, with the braille keyboard's signals; stored at once.
void MainWindow::brailledisplayitemClick() {
    RunGuarded([this] {
        brailleDisplay = toggleWithSignal(brailledisplayitem);
        // When runtimeHost has no braille output, the flag is still set and stored.
        if (runtimeHost.braille) runtimeHost.braille->setEnabled(brailleDisplay);
        WriteIniBool(kBrailleDisplaySetting, brailleDisplay);
    });
}

void MainWindow::releaseSoundObjects() {
    // Cleared first, so runtimeHost no longer points at the bank while it is released.
    runtimeHost.waves = nullptr;
    try {
        // A second call, from the destructor after Exit, only resets pointers that are already
        // empty.
        soundDevice.reset();
        waveList.reset();
    } catch (...) {
        // Releasing never reports an error.
    }
}

void MainWindow::endProcessNow() { EndProcess(); }

// Exit writes the image and then closes the window, whose FormClose would write it again:
// a disk that refuses the write would show the same error box twice.
void MainWindow::saveRamOnce() {
    // The flag is never cleared, so the image is written at most once per process, even when the
    // first write failed.
    if (ramSaveTried_) return;
    ramSaveTried_ = true;
    RunGuarded(SaveRam);
}

void MainWindow::exitsubmenuClick() {
    saveRamOnce();
    // With no program running, the window closes through closeEvent; while a program runs, the
    // sound objects are released and the process ends directly.
    if (Startsubmenu->isEnabled()) {
        close();
    } else {
        releaseSoundObjects();
        endProcessNow();
    }
}

void MainWindow::FormClose() {
    saveRamOnce();
    releaseSoundObjects();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The editor's unsaved program would go with the window.
    bool keep = false;
    // Asked only of the main window and only when no program runs; a close during a run goes on to
    // end the process without asking.
    if (windows.main == this && windows.editor && !programRunning())
        RunGuarded([&] { keep = !windows.editor->askToSaveChanges(); });
    if (keep) {
        event->ignore();
        return;
    }
    // Reached only when the close goes ahead.
    FormClose();
    // Closed by the title bar while a program runs: end as the Exit command does.
    if (programRunning()) endProcessNow();
    event->accept();
}

// ---- keys ----

void MainWindow::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    // Every key-down starts a new chord, silences speech and ends any sound wait.
    if (brailleKeys) chordDots.clear();
    StopSpeech();
    if (soundWaiting) EndSoundWait();
    const bool shiftHeld = shift & Qt::ShiftModifier;
    if (IsArrowKey(key)) {
        // Up or Down alone opens the virtual screen; Shift and Space count as they are held
        // once it has closed.
        const char code = ArrowCode(HeldKeysNow());
        pendingKey = std::string(1, code);
        if ((code == '\x81' || code == '\x82') && !shiftHeld && !IsKeyDown(vk::Space) && programStarted)
            ShowVirtualScreen();
        // An empty pendingKey stays empty; otherwise its code is combined with the modifiers held
        // at this moment.
        if (!pendingKey.empty()) pendingKey = std::string(1, WithHeldModifiers(pendingKey[0], HeldKeysNow()));
        return;
    }
    if (key == vk::F4) {
        // F4 without Alt is swallowed and sets no pendingKey.
        if (shift & Qt::AltModifier) {
            // Unlike Exit, this calls SaveRam directly rather than through saveRamOnce.
            RunGuarded([] { SaveRam(); });
            releaseSoundObjects();
            endProcessNow();
        }
        return;
    }
    if (const std::optional<std::string> code = ProgramKeyCode(key, shiftHeld, HeldKeysNow())) pendingKey = *code;
    // Escape returns to the editor only after a run started from the editor has ended, and
    // clearing the flag makes that happen once.
    if (key == vk::Escape && returnToEditor_ && editor_ && !programRunning()) {
        returnToEditor_ = false;
        editor_->bringUp();
    }
}

void MainWindow::FormKeyPress(char character) {
    // Kept for FormKeyUp; under the braille keyboard the held dots are read as well.
    keyChar = std::string(1, character);
    if (brailleKeys) chordDots = ReadChord();
}

void MainWindow::FormKeyUp(int key, Qt::KeyboardModifiers) {
    if (brailleKeys) {
        keyChar = ChordToText(chordDots);
        chordDots.clear();
    }
    // Keys with codes below 32 leave pendingKey as FormKeyDown set it. keyChar is cleared either
    // way, so a character never carries over to the next key.
    if (key >= 32) pendingKey = keyChar;
    keyChar.clear();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Tracked before the repeat check, so the held-key table sees every event.
    TrackKeyEvent(keyEvent);
    // Windows sends repeated key-downs and no releases while a key repeats.
    if (event->type() == QEvent::KeyRelease && !IsRealKeyRelease(keyEvent)) return true;
    const int key = VirtualKeyFromQt(keyEvent);
    RunGuarded([&] {
        if (event->type() == QEvent::KeyPress) {
            FormKeyDown(key, keyEvent->modifiers());
            std::string text = KeyEventText(keyEvent);
            // When Ctrl+letter yields no text, the control character is built from the key.
            // Example: Ctrl+C with key 'C' gives 'C' - 'A' + 1 = 3.
            if (text.empty() && (keyEvent->modifiers() & Qt::ControlModifier) && key >= 'A' && key <= 'Z')
                text = std::string(1, static_cast<char>(key - 'A' + 1));
            if (!text.empty()) FormKeyPress(text[0]);
        } else {
            FormKeyUp(key, keyEvent->modifiers());
        }
    });
    // The screen memo is read-only; the window handles every key itself.
    return key != vk::Tab;
}

void LoadProgramFromArguments(MainWindow& window, const QStringList& arguments) {
    // Only arguments[1] is used. Its path is converted with the local file-name encoding, and the
    // name without its last extension becomes the program name, as "game.bas" gives "game".
    if (arguments.size() < 2) return;
    const QString path = arguments[1];
    RunGuarded(
        [&] { window.LoadProgram(QFile::encodeName(path).toStdString(), FromQt(QFileInfo(path).completeBaseName())); });
}
