// Every control that can take the keyboard focus, in every window, carries an accessible
// name, so the desktop's screen reader can follow the program too.

#include <QAbstractButton>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

#include "gui/AboutBox.h"
#include "gui/EditorWindow.h"
#include "gui/EnvironmentDialog.h"
#include "gui/InputDialog.h"
#include "gui/MainWindow.h"
#include "gui/SoundSettingsDialog.h"
#include "gui/VirtualScreenWindow.h"
#include "gui/VoiceSettingsWindow.h"
#include "gui/Windows.h"
#include "platform/QtPump.h"
#include "runtime/Settings.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"

namespace fs = std::filesystem;

// Creates every window of the program against fake host and speech, then checks that each control
// that can take the focus has a name a screen reader can read.
TEST(Accessibility, EveryFocusableControlHasAName) {
    // The process id in the folder name keeps runs in parallel processes apart; removing the
    // folder first drops what an earlier run left there.
    const fs::path dir = fs::temp_directory_path() / ("kv_a11y_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"sounds.dat", "czech.ebt", "czech.eky"})
        fs::copy_file(fs::path(KV_SOURCE_DIR) / "data" / name, dir / name);
    const fs::path previous = fs::current_path();
    // The data files were copied into this folder, so files the windows open by relative name are
    // found here.
    fs::current_path(dir);
    settingsFileName = (dir / "interpret.ini").string();

    FakeHost host;
    QtPump pump;
    FakeSpeech speech(host.pump);
    // Two voices give the voice list items to show.
    speech.voices() = {"Jakub", "Eva"};
    runtimeHost.pump = &pump;
    CreateWindows();

    const std::vector<QWidget*> all = {windows.main,          windows.input,         windows.environment,
                                       windows.voiceSettings, windows.soundSettings, windows.virtualScreen,
                                       windows.about,         windows.editor};
    int focusable = 0;
    for (QWidget* window : all) {
        ASSERT_NE(window, nullptr);
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // A control that hands its focus to a proxy is skipped, since the proxy is checked
            // itself.
            if (control->focusPolicy() == Qt::NoFocus || control->focusProxy()) continue;
            if (control->window() != window) continue;  // menus and popups have their own
            ++focusable;
            const auto* button = qobject_cast<QAbstractButton*>(control);
            // A button's own text counts as its name.
            const bool named = !control->accessibleName().isEmpty() || (button && !button->text().isEmpty());
            EXPECT_TRUE(named) << window->metaObject()->className() << ": " << control->metaObject()->className()
                               << " '" << control->objectName().toStdString() << "' has no accessible name";
        }
    }
    // Keeps the test from passing when no control at all was found.
    EXPECT_GT(focusable, 15);
    // The working folder goes back before the temporary folder is removed.
    fs::current_path(previous);
    fs::remove_all(dir);
}
