#pragma once
// A scenario driver for the dance memory game. Keys for the key waits and answers for the
// input dialog go in; one timeline of what the game said, played and was given comes out.
//
//     FakeHost host;
//     FakeSpeech speech(host.pump);
//     speech.connectSapi4();
//     GameScript script(host, speech);
//     script.keys = {" ", " "};                           // start at once, then stop
//     script.answers = {Answer::Typed("x")};              // a wrong first answer
//     script.run();                                       // RunDanceGame()
//     EXPECT_EQ(script.said(), ...);
//
// Timeline lines (UTF-8):
//   say <text>                     a text handed to the speech engine
//   sound snd10 12800Hz 140ms      one SOUND; several notes as "snd15 19200Hz + snd25 28800Hz"
//   beep, click 19, click 6        BEEP and CLICK
//   key " "                        a scripted key reaching the one-key buffer
//   input <text> / input closed    an answer typed into the dialog / the dialog closed
//
// A key wait starts with click 19 (so the Kvatra sounds must be on): the driver then delivers
// the next scripted key (by
// default as a pump event that fills `pendingKey`, which the game's next InKey takes).
// Answers are literal lines, a closed dialog, the couple being asked (read off the couples
// the game spoke after "na zábave tancovali:"), or a function of that couple. When the
// answers run out, `moreAnswers` (if set) supplies the next ones.
//
// The answer source can be swapped: set `dialog` to another InputDialogPort (the real input
// dialog) and `typeAnswer` to something that types the line into it while it is shown.
// Keys too: set `pressKey` to press the key (real key events on the main window) when its
// pump event comes, instead of filling `pendingKey` directly. `runThrough` runs the game
// through an entry that runs it inside, such as the main window's Start command; `screen()`
// reads the screen that the runtime writes (runtimeHost.screen).

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "program/DanceGame.h"
#include "runtime/Host.h"
#include "runtime/Input.h"
#include "runtime/cp1250.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"

namespace game {

// A scenario asked for a key or an answer it does not have, or polled without end.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The names of the game as data (UTF-8), to recognise a couple in what was spoken.
inline const std::vector<std::string> kBoyNames = {
    "adam ", "braňo ", "cyril ",   "dušan ",  "emil ",  "filip ", "gusto ", "hubert ", "ivan ",  "jozef ", "karol ",
    "laco ", "milan ", "norbert ", "ondrej ", "peter ", "rudo ",  "stano ", "tomáš ",  "vlado ", "zdeno "};
inline const std::vector<std::string> kGirlNames = {
    "s alenou",  "s boženou", "s cecíliou", "s darinou",    "s evou",    "s františkou", "s gabikou",
    "s helenou", "s ivetou",  "s jarmilou", "s katarínou",  "s lujzou",  "s máriou",     "s natašou",
    "s olgou",   "s pavlou",  "s renatou",  "so svetlanou", "s tamarou", "s vierou",     "so zuzanou"};
// Whether a UTF-8 text is one boy's name directly followed by one girl's entry.
inline bool IsCouple(const std::string& text) {
    for (const auto& boy : kBoyNames) {
        if (text.rfind(boy, 0) != 0) continue;
        const std::string rest = text.substr(boy.size());
        for (const auto& girl : kGirlNames)
            if (rest == girl) return true;
    }
    return false;
}

struct Answer {
    enum class Kind { Typed, Closed, Couple, FromCouple };
    Kind kind = Kind::Typed;
    std::string text;                                     // UTF-8, Typed
    std::function<std::string(const std::string&)> make;  // FromCouple: couple -> line (UTF-8)

    static Answer Typed(std::string utf8) { return {Kind::Typed, std::move(utf8), {}}; }
    static Answer Closed() { return {Kind::Closed, {}, {}}; }
    // The couple being asked, exactly as the game showed it.
    static Answer Correct() { return {Kind::Couple, {}, {}}; }
    static Answer From(std::function<std::string(const std::string&)> make) {
        return {Kind::FromCouple, {}, std::move(make)};
    }
};

// Expected timeline lines of the game's own sounds: one SOUND of a single note (64 Hz per
// unit of the note), the writing signal and the tunes.
inline std::string Sound(const std::string& wave, int note, int duration_ms) {
    return "sound " + wave + " " + std::to_string(note * 64) + "Hz " + std::to_string(duration_ms) + "ms";
}
inline std::vector<std::string> Signal() { return std::vector<std::string>(10, "beep"); }
inline std::vector<std::string> IntroTune() {
    return {Sound("snd10", 200, 140), Sound("snd10", 249, 140), Sound("snd10", 300, 140), Sound("snd10", 150, 140),
            Sound("snd10", 200, 200)};
}
inline std::vector<std::string> RulesTune() {
    return {Sound("snd15", 500, 90), Sound("snd15", 600, 90), Sound("snd15", 720, 90), Sound("snd15", 360, 90),
            Sound("snd15", 500, 300)};
}
inline std::vector<std::string> TieFanfare() {
    std::vector<std::string> out;
    for (int repeat = 1; repeat <= 8; ++repeat)
        for (int note = 200; note <= 1400; note += 100) out.push_back(Sound("snd13", note, 15));
    return out;
}
inline std::vector<std::string> RecordFanfare() {
    std::vector<std::string> out;
    for (auto [note, ms] : {std::pair{200, 380},
                            {270, 380},
                            {200, 190},
                            {335, 190},
                            {270, 190},
                            {200, 190},
                            {270, 380},
                            {270, 380},
                            {300, 190},
                            {335, 190},
                            {300, 190},
                            {255, 190},
                            {270, 380},
                            {270, 380}})
        out.push_back(Sound("snd10", note, ms));
    return out;
}
inline std::vector<std::string> ClosingSweep() {
    std::vector<std::string> out;
    for (int note = 3600; note >= 50; note -= 50) out.push_back(Sound("snd13", note, 25));
    return out;
}

class GameScript : private WaveBank, private SoundTimer, private InputDialogPort {
public:
    // Scripted input.
    std::deque<std::string> keys;  // one key per key wait (Windows-1250 bytes)
    std::deque<Answer> answers;    // one per question
    std::function<std::optional<Answer>()> moreAnswers;

    // Swappable delivery. deliverKey: the default queues a pump event that fills pendingKey,
    // or hands the key to pressKey when that is set.
    std::function<void(const std::string&)> deliverKey;
    std::function<void(const std::string&)> pressKey;
    // Another input dialog (the real one) and how to type a line into it while it is shown;
    // `ok` false means close it without OK.
    InputDialogPort* dialog = nullptr;
    std::function<void(const std::string& cp1250, bool ok)> typeAnswer;

    // Output.
    std::vector<std::string> timeline;
    // The screen (UTF-8, trailing blanks removed) at the start of each key wait.
    std::vector<std::vector<std::string>> keyWaitScreens;
    // The couples of the latest showing, in order (UTF-8).
    std::vector<std::string> shownCouples;
    int answersGiven = 0;

    GameScript(FakeHost& host, FakeSpeech& speech) : host_(host), speech_(speech) {
        runtimeHost.waves = this;
        runtimeHost.timer = this;
        runtimeHost.inputDialog = this;
        speechSeen_ = speech_.log().size();
        deliverKey = [this](const std::string& key) {
            host_.pump.events.push_back([this, key] {
                add("key \"" + Cp1250ToUtf8(key) + "\"");
                if (pressKey)
                    pressKey(key);
                else
                    pendingKey = key;
            });
        };
    }
    ~GameScript() override {
        runtimeHost.waves = &host_.waves;
        runtimeHost.timer = &host_.timer;
        runtimeHost.inputDialog = &host_.inputDialog;
    }
    GameScript(const GameScript&) = delete;
    GameScript& operator=(const GameScript&) = delete;

    void run() { runThrough(RunDanceGame); }
    // Runs `entry`, which runs the game somewhere inside; what it says after the game counts.
    void runThrough(const std::function<void()>& entry) {
        try {
            entry();
        } catch (...) {
            syncSpeech();
            throw;
        }
        syncSpeech();
    }

    // Timeline lines that start with `prefix`, with the prefix removed.
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : timeline)
            if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
        return out;
    }
    std::vector<std::string> said() const { return only("say "); }

    // The screen now, UTF-8, trailing blanks removed.
    std::vector<std::string> screen() const { return Screen(runtimeHost.screen ? *runtimeHost.screen : host_.screen); }
    static std::vector<std::string> Screen(const ScreenMemo& memo) {
        std::vector<std::string> out;
        for (int i = 0; i < memo.lineCount(); ++i) {
            std::string line = memo.line(i);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.push_back(Cp1250ToUtf8(line));
        }
        return out;
    }

private:
    // ---- the timeline ----
    void add(const std::string& line) {
        syncSpeech();
        timeline.push_back(line);
    }
    void syncSpeech() {
        const auto& log = speech_.log();
        for (; speechSeen_ < log.size(); ++speechSeen_) {
            const std::string& entry = log[speechSeen_];
            std::string text;
            if (entry.rfind("TextData ", 0) == 0) {
                text = entry.substr(9);
            } else if (entry.rfind("SpVoice.Speak ", 0) == 0) {
                const std::size_t blank = entry.find(' ', 14);
                if (blank == std::string::npos) continue;  // a purge with no text
                text = entry.substr(blank + 1);
            } else {
                continue;
            }
            const std::string utf8 = Cp1250ToUtf8(text);
            timeline.push_back("say " + utf8);
            if (utf8 == "na zábave tancovali:") {
                shownCouples.clear();
                showing_ = true;
                question_ = 0;
            } else if (showing_ && IsCouple(utf8)) {
                shownCouples.push_back(utf8);
            }
        }
    }

    // ---- the wave bank and the timer ----
    struct Wave : WaveItem {
        GameScript* script;
        WaveItem* inner;
        std::string name;
        int rate_hz = 0;
        void setLooped(bool looped) override { inner->setLooped(looped); }
        void setFrequency(int rate) override {
            rate_hz = rate;
            inner->setFrequency(rate);
        }
        void setVolume(int volume) override { inner->setVolume(volume); }
        void play(bool wait) override {
            inner->play(wait);
            script->played(*this, wait);
        }
        void stop() override { inner->stop(); }
    };

    WaveItem& find(const std::string& name) override {
        WaveItem& inner = host_.waves.find(name);  // throws for a name the bank lacks
        auto& wave = waves_[name];
        if (!wave) {
            wave = std::make_unique<Wave>();
            wave->script = this;
            wave->inner = &inner;
            wave->name = name;
        }
        return *wave;
    }

    void played(const Wave& wave, bool wait) {
        if (!wait) {  // a SOUND note: it sounds until the timer ends the SOUND
            chord_ += (chord_.empty() ? "" : " + ") + wave.name + " " + std::to_string(wave.rate_hz) + "Hz";
            return;
        }
        if (wave.name == "beep") {
            add("beep");
        } else if (wave.name.rfind("click", 0) == 0) {
            add("click " + wave.name.substr(5));
            if (wave.name == "click19") startKeyWait();
            if (wave.name == "click6" && ++polls_ > kMaxPolls) throw ScriptError("the key wait polls without end");
        }
    }

    void setInterval(int interval_ms) override { host_.timer.setInterval(interval_ms); }
    void setEnabled(bool enabled) override {
        if (enabled && !host_.timer.enabled) {
            add("sound " + (chord_.empty() ? std::string("(none)") : chord_) + " " +
                std::to_string(host_.timer.interval_ms) + "ms");
            chord_.clear();
        }
        host_.timer.setEnabled(enabled);
    }

    void startKeyWait() {
        polls_ = 0;
        keyWaitScreens.push_back(screen());
        if (keys.empty()) throw ScriptError("no key scripted for key wait " + std::to_string(keyWaitScreens.size()));
        const std::string key = keys.front();
        keys.pop_front();
        deliverKey(key);
    }

    // ---- the input dialog ----
    void setEditText(const std::string& text) override {
        if (dialog) dialog->setEditText(text);
        edit_ = text;
    }
    std::string editText() const override { return dialog ? dialog->editText() : edit_; }
    void activateEdit() override {
        if (dialog) dialog->activateEdit();
    }
    int showModal() override {
        syncSpeech();
        showing_ = false;
        Answer answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        } else if (auto more = moreAnswers ? moreAnswers() : std::nullopt) {
            answer = *more;
        } else {
            throw ScriptError("no answer scripted for question " + std::to_string(answersGiven + 1));
        }
        ++answersGiven;
        const int question = question_++;
        std::string line;  // UTF-8
        if (answer.kind == Answer::Kind::Typed) {
            line = answer.text;
        } else if (answer.kind != Answer::Kind::Closed) {
            if (question >= static_cast<int>(shownCouples.size()))
                throw ScriptError("question " + std::to_string(question + 1) + " has no couple shown");
            const std::string& couple = shownCouples[question];
            line = answer.kind == Answer::Kind::Couple ? couple : answer.make(couple);
        }
        const bool ok = answer.kind != Answer::Kind::Closed;
        add(ok ? "input " + line : "input closed");
        if (dialog) {
            if (typeAnswer) typeAnswer(Utf8ToCp1250(line), ok);
            return dialog->showModal();
        }
        if (ok) edit_ = Utf8ToCp1250(line);
        return ok ? 1 : 2;
    }

    static constexpr int kMaxPolls = 1000;

    FakeHost& host_;
    FakeSpeech& speech_;
    std::size_t speechSeen_ = 0;
    std::map<std::string, std::unique_ptr<Wave>> waves_;
    std::string chord_;
    std::string edit_;
    bool showing_ = false;
    int question_ = 0;
    int polls_ = 0;
};

}  // namespace game
