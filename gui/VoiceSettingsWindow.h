#pragma once
// The voice settings window: the SAPI 4 voice list and the pitch, speed and volume track
// bars, announced for use without sight (the title and voice on opening, each control with
// its value when it takes the focus, each new voice and level as it changes). It is created
// once at start-up and holds the SAPI 5 voice `voice5`; its list and track bars show and edit
// `voiceControls` (VoiceSelection.h). Also the main window's two speech commands.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

// True from the end of the opening announcement until the window closes.
extern bool voiceDialogAnnounced;

// The main window's caption (Windows-1250), spoken when the window closes without OK; the

class VoiceSettingsWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kModalOk = 1;
    static constexpr int kModalCancel = 2;

    // Builds the controls and runs FormCreate; an error there ends the creation steps and is
    // shown in the error box, and the window exists all the same.
    explicit VoiceSettingsWindow(QWidget* parent = nullptr);
    ~VoiceSettingsWindow() override;

    // Published parts, in tab order.
    QListWidget* voicelist = nullptr;
    QLabel* voicestatic = nullptr;
    QSlider* pitchtb = nullptr;
    QLabel* pitchstatic = nullptr;
    QSlider* speedtb = nullptr;
    QLabel* speedstatic = nullptr;
    QSlider* volumetb = nullptr;
    QLabel* volumestatic = nullptr;
    QPushButton* vyberhlasbitbtn = nullptr;  // OK, default
    QPushButton* closebitbtn = nullptr;      // Cancel

    // Handlers.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void voicelistEnter();
    void pitchtbEnter();
    void speedtbEnter();
    void volumetbEnter();
    void vyberhlasbitbtnEnter();
    void closebitbtnEnter();

    // Captions as the program holds them (Windows-1250, with the "&" access key mark).
    const std::string& voicestaticCaption() const { return voiceCaption_; }

    // Shows the state of voiceControls in the widgets.
    void refreshControls();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void silence();
    void announceLevel(const std::string& caption, int position);
    std::string selectedVoice() const;

    std::string voiceCaption_, pitchCaption_, speedCaption_, volumeCaption_;
    std::string okCaption_, closeCaption_;
    bool refreshing_ = false;
};

// The Voice command: text 18 when speech is not allowed; otherwise connect and load the
// stored voice, show the window modally, then store and connect the choice (OK, "Voice
// selected.") or say the main window's caption.
void RunVoiceCommand(const std::string& mainCaption);

// The SAPI 5 command: toggles `checked` (the menu item's check), switches the engine, enables
// the Voice command exactly when SAPI 5 is off, stores Voice/SAPI5 and plays a rising (on)
// or falling (off) two-tone signal.
void RunSapi5Command(bool& checked, const std::function<void(bool)>& setVoiceMenuEnabled);
