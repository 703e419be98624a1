#pragma once
// The windows created once at start-up, in this order, and alive until the end. The main
// window is the parent of the others, so they go with it. The eighth window, the program
// list, is made afresh for each Open command and is not held here.

class AboutBox;
class EditorWindow;
class EnvironmentDialog;
class InputDialog;
class MainWindow;
class SoundSettingsDialog;
class VirtualScreenWindow;
class VoiceSettingsWindow;

struct Windows {
    MainWindow* main = nullptr;
    InputDialog* input = nullptr;
    EnvironmentDialog* environment = nullptr;
    VoiceSettingsWindow* voiceSettings = nullptr;
    SoundSettingsDialog* soundSettings = nullptr;
    VirtualScreenWindow* virtualScreen = nullptr;
    AboutBox* about = nullptr;
    EditorWindow* editor = nullptr;  // the program editor
};
extern Windows windows;

// Creates the windows in their order (the main window first).
void CreateWindows();
