/*
 * Edits the speech, sound and volume settings through the shared dialog. Volume is stored in
 * centibels and shown as a track bar position from 0 to 100, in steps of 100 centibels from
 * -10000. RunSoundsCommand loads the controls from the global flags and runs the dialog modally.
 * On cancel it restores the volume; on OK it switches speech on only when voices can be
 * enumerated, stores the flags and saves the settings. Moving the track bar writes soundVolume at
 * once and plays a test tone while the dialog is active.
 */
#include "gui/SoundSettingsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cstdint>
#include <string>

#include "gui/Windows.h"
#include "platform/QtModal.h"
#include "platform/QtText.h"
#include "runtime/Host.h"
#include "runtime/KvError.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"
#include "speech/VoiceSelection.h"

namespace {

constexpr int kSilent_centibels = -10000;
constexpr int kStep_centibels = 100;
constexpr int kMaxPosition = 100;

// The test tone: one note of 1000, sound set 1, 100 milliseconds.
constexpr double kToneNote = 1000;
constexpr double kToneDuration_ms = 100;
constexpr double kToneSoundSet = 1;

template <class Control>
void SetCaption(Control* control, int textNumber) {
    const QString caption = ToQt(Text(textNumber));
    control->setText(caption);
    // The accessible name drops the & mnemonic marker, so "&Ok" is read as "Ok".
    control->setAccessibleName(QString(caption).remove('&'));
}

// A control keeps its place and designed size, grown where its caption needs more room.
void FitToCaption(QWidget* control, int width, int height) {
    const QSize hint = control->sizeHint();
    control->resize(std::max(width, hint.width()), std::max(height, hint.height()));
}
}  // namespace

int VolumePosition(int volume_centibels) {
    // Wide arithmetic: a stored volume near the integer limits must not overflow.
    const int64_t position = (int64_t{volume_centibels} - kSilent_centibels) / kStep_centibels;
    return static_cast<int>(std::clamp<int64_t>(position, 0, kMaxPosition));
}

SoundSettingsDialog::SoundSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("SoundSettingsDialog");
    setFixedSize(398, 256);

    voicecheckbox = new QCheckBox(this);
    voicecheckbox->setObjectName("voicecheckbox");
    voicecheckbox->setGeometry(152, 40, 97, 17);

    okbitbtn = new QPushButton(this);
    okbitbtn->setObjectName("okbitbtn");
    okbitbtn->setGeometry(104, 176, 75, 25);
    okbitbtn->setDefault(true);
    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);

    cancelbitbtn = new QPushButton(this);
    cancelbitbtn->setObjectName("cancelbitbtn");
    cancelbitbtn->setGeometry(224, 176, 75, 25);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);

    kvatrasoundschk = new QCheckBox(this);
    kvatrasoundschk->setObjectName("kvatrasoundschk");
    kvatrasoundschk->setGeometry(152, 72, 97, 17);
    connect(kvatrasoundschk, &QCheckBox::toggled, this, &SoundSettingsDialog::kvatrasoundschkClick);

    sndvoltrackbar = new QSlider(Qt::Horizontal, this);
    sndvoltrackbar->setObjectName("sndvoltrackbar");
    sndvoltrackbar->setGeometry(120, 104, 150, 45);
    // Positions 0 to 100 span volumes from -10000 to 0 centibels.
    sndvoltrackbar->setRange(0, kMaxPosition);
    sndvoltrackbar->setSingleStep(1);
    sndvoltrackbar->setPageStep(2);
    connect(sndvoltrackbar, &QSlider::valueChanged, this, [this] { RunGuarded([this] { sndvoltrackbarChange(); }); });

    sndvolstatic = new QLabel(this);
    sndvolstatic->setObjectName("sndvolstatic");
    sndvolstatic->move(152, 136);
    sndvolstatic->setBuddy(sndvoltrackbar);

    setTabOrder(voicecheckbox, kvatrasoundschk);
    setTabOrder(kvatrasoundschk, sndvoltrackbar);
    setTabOrder(sndvoltrackbar, okbitbtn);
    setTabOrder(okbitbtn, cancelbitbtn);

    FormCreate();
}

void SoundSettingsDialog::FormCreate() {
    const QString caption = ToQt(Text(kTextSoundsSettings));
    setWindowTitle(caption);
    setAccessibleName(caption);
    SetCaption(voicecheckbox, kTextUseVoice);
    SetCaption(kvatrasoundschk, kTextKvatraSounds);
    SetCaption(sndvolstatic, kTextSoundVolume);
    sndvolstatic->adjustSize();
    FitToCaption(voicecheckbox, 97, 17);
    FitToCaption(kvatrasoundschk, 97, 17);
    sndvoltrackbar->setAccessibleName(sndvolstatic->accessibleName());
    SetCaption(okbitbtn, kTextOk);
    SetCaption(cancelbitbtn, kTextCancel);
}

void SoundSettingsDialog::sndvoltrackbarChange() {
    // Position 74 gives 74 * 100 - 10000 = -2600 centibels, so a stored -2550 becomes -2600.
    soundVolume = sndvoltrackbar->value() * kStep_centibels + kSilent_centibels;
    // The tone is heard at the new volume only while the user moves the track bar; while
    // the Sounds command loads the dialog it is still hidden.
    if (isActiveWindow()) PlaySound({kToneNote}, kToneDuration_ms, kToneSoundSet);
}

void SoundSettingsDialog::kvatrasoundschkClick() { sndvoltrackbar->setEnabled(kvatrasoundschk->isChecked()); }

void RunSoundsCommand(const std::function<void(bool)>& setVoiceMenuEnabled) {
    // The dialog is one shared instance whose controls keep their state between commands, so every
    // control is set again here before it is shown.
    SoundSettingsDialog& dialog = *windows.soundSettings;
    dialog.voicecheckbox->setChecked(voiceAllowed);
    dialog.kvatrasoundschk->setChecked(soundsEnabled);
    // A change of position runs sndvoltrackbarChange, which rounds soundVolume to the step.
    dialog.sndvoltrackbar->setValue(VolumePosition(soundVolume));
    dialog.sndvoltrackbar->setEnabled(soundsEnabled);
    // The volume is remembered after the rounding, so Cancel restores the rounded value rather
    // than the one stored before.
    const int rememberedVolume = soundVolume;
    dialog.voicecheckbox->setFocus();

    // The check boxes are read only on OK, so Cancel needs to undo only the volume that the track
    // bar wrote while the dialog was open.
    if (ExecModal(dialog) != QDialog::Accepted) {
        soundVolume = rememberedVolume;
        return;
    }
    // Only switching from off to on looks for a voice; speech that was already allowed is left as
    // it is.
    if (dialog.voicecheckbox->isChecked() && !voiceAllowed) {
        // Speech is being switched on: find, connect and store a voice.
        if (ttsEnum) {
            EnumerateVoices();
            SelectVoice();
            SaveVoiceSettings();
        } else {
            // Unchecking the box here makes voiceAllowed below false.
            dialog.voicecheckbox->setChecked(false);
            runtimeHost.shell->showMessage(Text(kTextNoVoices));
        }
    }
    voiceAllowed = dialog.voicecheckbox->isChecked();
    // The callback is optional; an empty function is skipped.
    if (setVoiceMenuEnabled) setVoiceMenuEnabled(voiceAllowed);
    soundsEnabled = dialog.kvatrasoundschk->isChecked();
    // The settings are saved after every flag has been assigned.
    SaveSettings();
}
