#include "gui/Windows.h"

#include "gui/AboutBox.h"
#include "gui/EditorWindow.h"
#include "gui/EnvironmentDialog.h"
#include "gui/InputDialog.h"
#include "gui/MainWindow.h"
#include "gui/SoundSettingsDialog.h"
#include "gui/VirtualScreenWindow.h"
#include "gui/VoiceSettingsWindow.h"
#include "runtime/Host.h"

Windows windows;

void CreateWindows() {
    windows.main = new MainWindow;
    windows.input = new InputDialog(windows.main);
    runtimeHost.inputDialog = windows.input;
    windows.environment = new EnvironmentDialog(windows.main);
    windows.voiceSettings = new VoiceSettingsWindow(windows.main);
    windows.soundSettings = new SoundSettingsDialog(windows.main);
    windows.virtualScreen = new VirtualScreenWindow(windows.main);
    windows.about = new AboutBox(windows.main);
    windows.editor = new EditorWindow(windows.main);
    windows.main->attachEditor(*windows.editor);
}
