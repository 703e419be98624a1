#pragma once
// The sound settings dialog: speech output allowed, the Kvatra sounds on or off, and their
// volume. The track bar's 101 positions stand for -10000 (silent) to 0 (full volume) in
// hundredths of a decibel, one decibel per step; moving it changes `soundVolume` at once and
// plays a test tone. Also the main window's Sounds command.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

class SoundSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate.
    explicit SoundSettingsDialog(QWidget* parent = nullptr);

    // Published parts, in declaration order (the tab order is voicecheckbox,
    // kvatrasoundschk, sndvoltrackbar, okbitbtn, cancelbitbtn).
    QCheckBox* voicecheckbox = nullptr;    // speech output allowed
    QPushButton* okbitbtn = nullptr;       // OK, default (Enter)
    QPushButton* cancelbitbtn = nullptr;   // Cancel (Esc)
    QCheckBox* kvatrasoundschk = nullptr;  // the Kvatra sounds on
    QSlider* sndvoltrackbar = nullptr;     // 0..100
    QLabel* sndvolstatic = nullptr;        // its access key focuses sndvoltrackbar

    // Handlers.
    void FormCreate();
    void sndvoltrackbarChange();
    void kvatrasoundschkClick();
};

// The track bar position that shows `volume_centibels`, limited to 0..100.
int VolumePosition(int volume_centibels);

// The Sounds command (the main window's soundssubmenuClick): shows the dialog loaded from
// the current options; OK applies and stores them (switching speech on connects a voice),
// anything else puts the volume back as it was when the dialog opened.
// `setVoiceMenuEnabled` enables or disables the main window's Voice menu item as speech
// output is allowed or not.
void RunSoundsCommand(const std::function<void(bool)>& setVoiceMenuEnabled);
