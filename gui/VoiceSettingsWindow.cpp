/*
 * Builds the voice settings window and runs the two speech commands. The list and sliders mirror
 * voiceControls both ways. Widget signals write into the model and call its handlers, and the
 * model's changed callback calls refreshControls, which sets the widgets under refreshing_ and
 * signal blockers so nothing echoes back. On activation, FormActivate is queued; it speaks the
 * title and voice, then sets voiceDialogAnnounced. After that, each focus move speaks the
 * control's caption and value, and hiding clears the flags. RunVoiceCommand loads the stored
 * settings before the modal run and stores them only on OK.
 */
#include "gui/VoiceSettingsWindow.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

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
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"

// Gates voicelistEnter, so the list's first focus on opening is not spoken over the opening
// announcement.
bool voiceDialogAnnounced = false;

namespace {

// Page Up and Page Down move a track bar two positions.
constexpr int kTrackBarPageSize = 2;
const char* const kWordDelimiters = "\r ,";

// Copies the model's range, position, tick spacing and enabled state into the slider; the label's
// enabled state comes separately from voiceControls.
void ShowTrackBar(QSlider* slider, QLabel* label, const TrackBar& model, bool labelEnabled) {
    slider->setRange(model.min, model.max);
    slider->setValue(model.position);
    slider->setTickInterval(model.frequency);
    slider->setEnabled(model.enabled);
    label->setEnabled(labelEnabled);
}

}  // namespace

VoiceSettingsWindow::VoiceSettingsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("VoiceSettingsWindow");
    // FormCreate replaces this title with the translated one, unless it throws before its third
    // step.
    setWindowTitle(ToQt(Utf8ToCp1250("Nastavení hlasu")));
    resize(521, 388);
    move(192, 107);

    voicelist = new QListWidget(this);
    voicelist->setObjectName("voicelist");
    voicelist->setGeometry(80, 64, 121, 97);

    voicestatic = new QLabel(this);
    voicestatic->setObjectName("voicestatic");
    voicestatic->setGeometry(80, 48, 30, 17);
    voicestatic->setBuddy(voicelist);

    // Each track bar starts at 0 to 10 and disabled; refreshControls later sets its real range and
    // state from the model.
    auto makeTrackBar = [this](const char* name, int top) {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(name);
        slider->setGeometry(256, top, 150, 45);
        slider->setRange(0, 10);
        slider->setValue(0);
        slider->setTickInterval(1);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setSingleStep(1);
        slider->setPageStep(kTrackBarPageSize);
        slider->setFocusPolicy(Qt::StrongFocus);
        slider->setEnabled(false);
        return slider;
    };
    auto makeLabel = [this](const char* name, int top, int width, QWidget* buddy) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setGeometry(256, top, width, 17);
        label->setBuddy(buddy);
        label->setEnabled(false);
        return label;
    };
    pitchtb = makeTrackBar("pitchtb", 64);
    pitchstatic = makeLabel("pitchstatic", 48, 33, pitchtb);
    speedtb = makeTrackBar("speedtb", 121);
    speedstatic = makeLabel("speedstatic", 104, 45, speedtb);
    volumetb = makeTrackBar("volumetb", 184);
    volumestatic = makeLabel("volumestatic", 168, 44, volumetb);

    vyberhlasbitbtn = new QPushButton(this);
    vyberhlasbitbtn->setObjectName("vyberhlasbitbtn");
    vyberhlasbitbtn->setGeometry(80, 256, 105, 25);
    vyberhlasbitbtn->setDefault(true);
    // OK closes with kModalOk, the only result after which RunVoiceCommand stores the settings.
    connect(vyberhlasbitbtn, &QPushButton::clicked, this, [this] { done(kModalOk); });

    closebitbtn = new QPushButton(this);
    closebitbtn->setObjectName("closebitbtn");
    closebitbtn->setGeometry(264, 256, 75, 25);
    connect(closebitbtn, &QPushButton::clicked, this, &VoiceSettingsWindow::reject);

    setTabOrder(voicelist, pitchtb);
    setTabOrder(pitchtb, speedtb);
    setTabOrder(speedtb, volumetb);
    setTabOrder(volumetb, vyberhlasbitbtn);
    setTabOrder(vyberhlasbitbtn, closebitbtn);

    // The filter on each control turns its FocusIn into the matching Enter handler.
    for (QWidget* control :
         {static_cast<QWidget*>(voicelist), static_cast<QWidget*>(pitchtb), static_cast<QWidget*>(speedtb),
          static_cast<QWidget*>(volumetb), static_cast<QWidget*>(vyberhlasbitbtn), static_cast<QWidget*>(closebitbtn)})
        control->installEventFilter(this);

    // The widgets edit the model; the model's handlers do the work.
    connect(voicelist, &QListWidget::currentRowChanged, this, [this](int row) {
        // Changes made by refreshControls are not fed back into the model.
        if (refreshing_) return;
        voiceControls.itemIndex = row;
        RunGuarded(voicelistClick);
    });
    // Binds each slider to its voiceControls track bar by reference, so moving the slider sets
    // that track bar's position through SetPosition.
    auto follow = [this](QSlider* slider, TrackBar& model) {
        connect(slider, &QSlider::valueChanged, this, [this, &model](int value) {
            if (refreshing_) return;
            RunGuarded([&] { model.SetPosition(value); });
        });
    };
    follow(pitchtb, voiceControls.pitchtb);
    follow(speedtb, voiceControls.speedtb);
    follow(volumetb, voiceControls.volumetb);
    // Model changes redraw the widgets; the destructor clears this callback so the model stops
    // calling into a destroyed window.
    voiceControls.changed = [this] { refreshControls(); };

    // Guarded, so a throw in FormCreate leaves its remaining steps undone but the window fully
    // built.
    RunGuarded([this] { FormCreate(); });
}

VoiceSettingsWindow::~VoiceSettingsWindow() {
    voiceControls.changed = nullptr;
    // Clearing dialogActive stops silence from resetting audio on behalf of a window that is gone.
    voiceControls.dialogActive = false;
}

// Without createDesktopVoice this throws before anything else. The captions then stay empty, no
// SAPI 4 voices are listed and wordDelimiters is not set.
void VoiceSettingsWindow::FormCreate() {
    // 1. The SAPI 5 voice connects on its first use.
    if (!createDesktopVoice) throw KvError("The SAPI 5 voice is not available");
    voice5 = createDesktopVoice();
    voice5->OnStartStream = voice5StartStream;
    voice5->OnEndStream = voice5EndStream;
    voice5->SetEventInterests(SVEAllEvents);

    // 2. The SAPI 4 notification sink.
    notifySink = std::make_shared<TTTSNotifySink>();

    // 3. Captions.
    setWindowTitle(ToQt(Text(kTextVoiceSettings)));
    voiceCaption_ = Text(kTextVoices);
    pitchCaption_ = Text(kTextPitch);
    speedCaption_ = Text(kTextSpeed);
    volumeCaption_ = Text(kTextVoiceVolume);
    okCaption_ = Text(kTextChooseVoice);
    closeCaption_ = Text(kTextClose);
    // Each caption names both the label and its buddy control for accessibility, so the control is
    // announced by its caption.
    const std::pair<QLabel*, const std::string*> labels[] = {{voicestatic, &voiceCaption_},
                                                             {pitchstatic, &pitchCaption_},
                                                             {speedstatic, &speedCaption_},
                                                             {volumestatic, &volumeCaption_}};
    for (const auto& [label, caption] : labels) {
        label->setText(ToQt(*caption));
        label->adjustSize();  // labels size themselves to their caption
        label->setAccessibleName(AccessibleName(*caption));
        label->buddy()->setAccessibleName(AccessibleName(*caption));
    }
    vyberhlasbitbtn->setText(ToQt(okCaption_));
    vyberhlasbitbtn->setAccessibleName(AccessibleName(okCaption_));
    closebitbtn->setText(ToQt(closeCaption_));
    closebitbtn->setAccessibleName(AccessibleName(closeCaption_));
    setAccessibleName(ToQt(Text(kTextVoiceSettings)));

    // 4-5. The SAPI 4 voices, when speech is allowed.
    voiceAllowed = ReadIniBool(kVoiceAllowedSetting, true);
    if (voiceAllowed) EnumerateVoices();

    // 6.
    wordDelimiters = kWordDelimiters;
}

// Returns an empty name when no row is selected (index -1) or the index lies outside the list, as
// with no voices at all.
std::string VoiceSettingsWindow::selectedVoice() const {
    const int index = voiceControls.itemIndex;
    if (index < 0 || index >= static_cast<int>(voiceControls.voicelist.size())) return {};
    return voiceControls.voicelist[index];
}

// The flag is set only after both phrases, so voicelistEnter stays silent for any focus that
// arrives during the announcement.
void VoiceSettingsWindow::FormActivate() {
    SpeakWait(Text(kTextVoiceSettings));
    // The "&" of the caption goes to the engine with it. Without voices only the caption.
    const std::string voice = selectedVoice();
    SpeakWait(voice.empty() ? voiceCaption_ : voiceCaption_ + " " + voice);
    voiceDialogAnnounced = true;
}

void VoiceSettingsWindow::FormClose() { voiceDialogAnnounced = false; }

// Cuts off speech still playing so each control's announcement starts at once. Does nothing while
// the window is inactive or no ttsCentral is connected.
void VoiceSettingsWindow::silence() {
    if (voiceControls.dialogActive && ttsCentral) CheckResult(ttsCentral->AudioReset());
}

void VoiceSettingsWindow::voicelistEnter() {
    // The focus the list takes as the window opens stays silent: the opening says it all.
    if (!voiceDialogAnnounced) return;
    silence();
    const std::string voice = selectedVoice();
    SpeakWait(voice.empty() ? voiceCaption_ : voiceCaption_ + " " + voice);
}

// Speaks the caption, a space and the position, so a position of 5 gives the pitch caption
// followed by "5".
void VoiceSettingsWindow::announceLevel(const std::string& caption, int position) {
    silence();
    SpeakWait(caption + " " + std::to_string(position));
}

void VoiceSettingsWindow::pitchtbEnter() { announceLevel(pitchCaption_, voiceControls.pitchtb.position); }

void VoiceSettingsWindow::speedtbEnter() { announceLevel(speedCaption_, voiceControls.speedtb.position); }

void VoiceSettingsWindow::volumetbEnter() { announceLevel(volumeCaption_, voiceControls.volumetb.position); }

void VoiceSettingsWindow::vyberhlasbitbtnEnter() {
    silence();
    SpeakWait(okCaption_);
}

void VoiceSettingsWindow::closebitbtnEnter() {
    silence();
    SpeakWait(closeCaption_);
}

// Rebuilds the list only when its names differ in count or text, comparing item by item, so an
// unchanged list keeps its items. The row and sliders are set with signals blocked and refreshing_
// set, so none of them writes back into voiceControls.
void VoiceSettingsWindow::refreshControls() {
    refreshing_ = true;
    const QSignalBlocker blockList(voicelist);
    const auto& names = voiceControls.voicelist;
    bool same = voicelist->count() == static_cast<int>(names.size());
    for (int i = 0; same && i < voicelist->count(); ++i) same = voicelist->item(i)->text() == ToQt(names[i]);
    if (!same) {
        voicelist->clear();
        for (const auto& name : names) voicelist->addItem(ToQt(name));
    }
    voicelist->setCurrentRow(voiceControls.itemIndex);

    const QSignalBlocker blockPitch(pitchtb), blockSpeed(speedtb), blockVolume(volumetb);
    ShowTrackBar(pitchtb, pitchstatic, voiceControls.pitchtb, voiceControls.pitchstaticEnabled);
    ShowTrackBar(speedtb, speedstatic, voiceControls.speedtb, voiceControls.speedstaticEnabled);
    ShowTrackBar(volumetb, volumestatic, voiceControls.volumetb, voiceControls.volumestaticEnabled);
    refreshing_ = false;
}

void VoiceSettingsWindow::reject() { done(kModalCancel); }

bool VoiceSettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Focus that comes back with the window (or after a popup) is not a move between
        // controls: the window's activation speaks instead.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == voicelist)
                RunGuarded([this] { voicelistEnter(); });
            else if (watched == pitchtb)
                RunGuarded([this] { pitchtbEnter(); });
            else if (watched == speedtb)
                RunGuarded([this] { speedtbEnter(); });
            else if (watched == volumetb)
                RunGuarded([this] { volumetbEnter(); });
            else if (watched == vyberhlasbitbtn)
                RunGuarded([this] { vyberhlasbitbtnEnter(); });
            else if (watched == closebitbtn)
                RunGuarded([this] { closebitbtnEnter(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// activated is true only on a change from inactive to active. Returning from another window
// therefore speaks the opening again, while a repeated activation event during activity does not.
void VoiceSettingsWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    const bool active = isVisible() && isActiveWindow();
    const bool activated = active && !voiceControls.dialogActive;
    voiceControls.dialogActive = active;
    if (activated) {
        // After the focus has settled in the window, so that the list's first focus stays
        // silent and the opening announcement comes last.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && isActiveWindow()) RunGuarded([this] { FormActivate(); });
            },
            Qt::QueuedConnection);
    }
}

// Ends the announced state on every hide, so the next opening stays silent until FormActivate.
void VoiceSettingsWindow::hideEvent(QHideEvent* event) {
    voiceControls.dialogActive = false;
    FormClose();
    QDialog::hideEvent(event);
}

// When speech is not allowed, only the voice-off message is shown. Otherwise the stored voice is
// loaded before the window opens, so the list and levels start from it.
void RunVoiceCommand(const std::string& mainCaption) {
    if (!voiceAllowed) {
        runtimeHost.shell->showMessage(Text(kTextVoiceOff));
        return;
    }
    // Nothing connected and nothing stored: connect and store the preselected voice. A voice
    // already stored is left for LoadVoiceSettings to connect, with its levels, rather than
    // overwritten by the preselection.
    if (!voiceSelected && ReadIniString(kVoicePersonSetting, "").empty()) {
        SelectVoice();
        SaveVoiceSettings();
    }
    LoadVoiceSettings();
    // Nothing opens when the window was never created.
    if (!windows.voiceSettings) return;
    windows.voiceSettings->voicelist->setFocus();
    // On OK the choice is stored and then loaded back, connecting the voice as stored.
    if (ExecModal(*windows.voiceSettings) == VoiceSettingsWindow::kModalOk) {
        SaveVoiceSettings();
        LoadVoiceSettings();
        SpeakWait(Text(kTextVoiceSelected));
    } else {
        // Nothing is stored; level changes stay on the voice until the settings load again.
        SpeakWait(mainCaption);
    }
}

// Flips the menu check and uses it for both the engine choice and voiceSelected. Turning SAPI 5 on
// disables the Voice item, and turning it off enables it. Example: going from off to on writes
// true and plays 400 then 600, a rising pair.
void RunSapi5Command(bool& checked, const std::function<void(bool)>& setVoiceMenuEnabled) {
    checked = !checked;
    useSapi5 = checked;
    voiceSelected = checked;
    if (setVoiceMenuEnabled) setVoiceMenuEnabled(!checked);
    WriteIniBool(kSapi5Setting, checked);
    // Rising when switched on, falling when switched off.
    const double first = checked ? 400 : 600;
    const double second = checked ? 600 : 400;
    PlaySound({first}, 50, 3);
    PlaySound({second}, 50, 3);
}
