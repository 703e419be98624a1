// The terminal mode; see Console.h. The runtime keeps its 24-line screen as in the window;
// what is written on it goes to standard output as it is written, line by line, so a screen
// reader in the terminal reads what the window would show.

#include "app/Console.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "gui/StartUp.h"
#include "platform/EspeakEngine.h"
#include "platform/EspeakStream.h"
#include "platform/OpenAlDevice.h"
#include "platform/QtPump.h"
#include "platform/QtSoundTimer.h"
#include "platform/SoundDevice.h"
#include "platform/SpeechdVoice.h"
#include "runtime/DesktopVoice.h"
#include "runtime/FileLocations.h"
#include "runtime/Host.h"
#include "runtime/Input.h"
#include "runtime/KvError.h"
#include "runtime/Screen.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "runtime/SystemClock.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"

namespace {

// Standard input ended while the program waited for a line.
struct InputEnded {};

void Emit(const std::string& cp1250) {
    const std::string utf8 = Cp1250ToUtf8(cp1250);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

// The screen, and standard output written from it: each line as far as it has been written;
// its line break once the writing has gone on below it.
class ConsoleScreen : public ScreenMemo {
public:
    int lineCount() const override { return static_cast<int>(lines_.size()); }
    std::string line(int index) const override { return lines_.at(static_cast<std::size_t>(index)); }
    void setLine(int index, const std::string& text) override {
        lines_.at(static_cast<std::size_t>(index)) = text;
        if (index > outLine_) finishUpTo(index);
        if (index == outLine_) emitUpTo(LastNonBlank(text));
    }
    void deleteFirstLine() override {
        if (outLine_ == 0)
            finishUpTo(1), outLine_ = 0;
        else
            --outLine_;
        lines_.erase(lines_.begin());
    }
    void appendLine(const std::string& text) override { lines_.push_back(text); }
    void clear() override {
        close();
        lines_.clear();
        outLine_ = 0;
        outCol_ = 0;
        echoed_.clear();
    }
    std::string text() const override {
        std::string out;
        for (const auto& l : lines_) out += l + "\r\n";
        return out;
    }

    // Everything written so far on standard output: the lines the cursor has left, and the
    // cursor's line up to its last character, or up to the cursor when the user is about to
    // type (so a prompt's last blank is there first).
    void flush(bool toCursor = false) {
        const int cursorLine = screenCursor->GetLine();
        if (cursorLine > outLine_) finishUpTo(cursorLine);
        if (cursorLine == outLine_) {
            const std::string& text = lines_.at(static_cast<std::size_t>(outLine_));
            emitUpTo(toCursor ? screenCursor->GetColumn()
                              : std::min(LastNonBlank(text), int{screenCursor->GetColumn()}));
        }
        std::fflush(stdout);
    }
    // The program ended: its last line ends, if anything stands on it.
    void close() {
        flush();
        if (outCol_ > 0 && !lineBroken_) std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // The terminal has shown the typed line and moved to the next line itself: those
    // characters, when the program writes them after the cursor, are not written again.
    void typedOnTerminal(const std::string& typed) {
        echoed_ = typed;
        echoColumn_ = screenCursor->GetColumn();
        lineBroken_ = true;
    }

private:
    static int LastNonBlank(const std::string& text) {
        int end = static_cast<int>(text.size());
        while (end > 0 && text[static_cast<std::size_t>(end) - 1] == ' ') --end;
        return end;
    }
    void emitUpTo(int end) {
        const std::string& text = lines_.at(static_cast<std::size_t>(outLine_));
        end = std::min<int>(end, static_cast<int>(text.size()));
        if (!echoed_.empty() && outCol_ <= echoColumn_ &&
            text.compare(static_cast<std::size_t>(echoColumn_), echoed_.size(), echoed_) == 0 &&
            end >= echoColumn_ + static_cast<int>(echoed_.size())) {
            // The answer the terminal already shows.
            emitRange(text, outCol_, echoColumn_);
            outCol_ = echoColumn_ + static_cast<int>(echoed_.size());
            echoed_.clear();
        }
        emitRange(text, outCol_, end);
        if (end > outCol_) outCol_ = end;
    }
    void emitRange(const std::string& text, int from, int to) {
        if (to <= from) return;
        if (lineBroken_) {
            // Written after the typed line: on the terminal's new line, under the typing.
            echoed_.clear();
            lineBroken_ = false;
            lineContinued_ = true;
        }
        Emit(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    }
    // Ends the line being written and the empty ones after it, up to line `next`.
    void finishUpTo(int next) {
        const int count = next - outLine_;
        for (int k = 0; k < count; ++k) {
            if (k == 0) {
                emitUpTo(LastNonBlank(lines_.at(static_cast<std::size_t>(outLine_))));
                // The terminal broke the line when the user pressed Enter.
                if (lineBroken_ && !lineContinued_) {
                    lineBroken_ = false;
                    resetLine();
                    continue;
                }
            }
            std::fputc('\n', stdout);
            resetLine();
        }
        outLine_ = next;
    }
    void resetLine() {
        outCol_ = 0;
        echoed_.clear();
        lineBroken_ = false;
        lineContinued_ = false;
    }

    std::vector<std::string> lines_ = std::vector<std::string>(kScreenLines);
    int outLine_ = 0;  // the line being written to standard output
    int outCol_ = 0;   // how much of it has been written
    std::string echoed_;
    int echoColumn_ = 0;
    bool lineBroken_ = false;     // the terminal is on a new line after the user's Enter
    bool lineContinued_ = false;  // and something has been written there since
};

// Standard input: whole lines for INPUT, and its characters one by one for INKEY$.
class StandardInput {
public:
    // The next line without its line break; false at the end of the input.
    bool readLine(std::string& line) {
        line.clear();
        for (;;) {
            const std::size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            if (!fill(-1)) {
                if (buffer_.empty()) return false;
                line = buffer_;
                buffer_.clear();
                return true;
            }
        }
    }
    // One character, waiting at most `wait_ms`; empty when none came.
    std::string readKey(int wait_ms) {
        if (buffer_.empty()) fill(wait_ms);
        if (buffer_.empty()) return {};
        std::string key(1, buffer_.front());
        buffer_.erase(0, 1);
        if (key == "\n") key = "\r";  // Enter, as the main window gives it
        return key;
    }
    bool ended() const { return ended_; }

private:
    // Reads what is there, waiting up to `wait_ms` (-1: until something comes); false when
    // nothing more will come.
    bool fill(int wait_ms) {
        if (ended_) return false;
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (::poll(&fd, 1, wait_ms) <= 0) return wait_ms >= 0;
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    std::string buffer_;
    bool ended_ = false;
};

// INPUT's dialog: a line of standard input.
class ConsoleDialog : public InputDialogPort {
public:
    ConsoleDialog(StandardInput& input, ConsoleScreen& screen) : input_(input), screen_(screen) {}
    void setEditText(const std::string& text) override { edit_ = text; }
    std::string editText() const override { return edit_; }
    void activateEdit() override {}
    int showModal() override {
        screen_.flush(true);
        std::string line;
        if (!input_.readLine(line)) throw InputEnded{};
        edit_ = SourceToCp1250Line(line);
        if (::isatty(STDIN_FILENO)) screen_.typedOnTerminal(edit_);
        return 1;
    }

private:
    static std::string SourceToCp1250Line(const std::string& line) { return basic::SourceToCp1250(line); }
    StandardInput& input_;
    ConsoleScreen& screen_;
    std::string edit_;
};

// Key polls read standard input; the screen is brought out at every pass. With speech and
// sounds their events come through the event loop (`events`, null when quiet).
class ConsolePump : public MessagePump {
public:
    ConsolePump(StandardInput& input, ConsoleScreen& screen, MessagePump* events)
        : input_(input), screen_(screen), events_(events) {}
    void processMessages() override {
        screen_.flush();
        if (events_) events_->processMessages();
    }
    void waitWhile(const bool& flag) override {
        screen_.flush();
        if (events_) events_->waitWhile(flag);
    }
    void waitForEvent(int maxWait_ms) override {
        screen_.flush();
        if (!pendingKey.empty()) return;
        if (events_) {
            events_->processMessages();
            pendingKey = basic::SourceToCp1250(input_.readKey(0));
            if (pendingKey.empty()) events_->waitForEvent(maxWait_ms);
            if (pendingKey.empty()) pendingKey = basic::SourceToCp1250(input_.readKey(0));
            return;
        }
        pendingKey = basic::SourceToCp1250(input_.readKey(maxWait_ms));
    }

private:
    StandardInput& input_;
    ConsoleScreen& screen_;
    MessagePump* events_;
};

// Speech and sounds as the settings have them, set up as the windows set them up: the
// engines, the flags and options of the start-up, the voice as its settings window and
// Start connect it, the sound device and its bank, and the SOUND timer.
class VoiceAndSounds {
public:
    explicit VoiceAndSounds(ScreenMemo& screen) {
        InstallEspeakEngine();
        InstallSpeechdVoice();
        StartUpScreenSpeechAndOptions(screen);
        if (createDesktopVoice) {
            voice5 = createDesktopVoice();
            voice5->OnStartStream = voice5StartStream;
            voice5->OnEndStream = voice5EndStream;
            voice5->SetEventInterests(SVEAllEvents);
        }
        notifySink = std::make_shared<TTTSNotifySink>();
        if (voiceAllowed) EnumerateVoices();
        wordDelimiters = "\r ,";
        if (!useSapi5 && voiceAllowed) {
            LoadVoiceSettings();
            if (!voiceSelected) {
                SelectVoice();
                SaveVoiceSettings();
                LoadVoiceSettings();
            }
        }
        timer_.setHandler([] { EndSoundWait(); });
        runtimeHost.timer = &timer_;
        runtimeHost.speech = &speechOutputPort;
        const std::string bank = DataFilePath("sounds.dat");
        if (soundsEnabled && std::filesystem::exists(bank)) {
            device_.Initialize();
            waves_.SetDevice(&device_);
            waves_.Items.LoadFromFile(bank);
            runtimeHost.waves = &waves_.Items;
        } else {
            soundsEnabled = false;  // no bank: the program plays nothing
        }
    }
    ~VoiceAndSounds() {
        StopSpeech();
        runtimeHost.waves = nullptr;
        runtimeHost.timer = nullptr;
        runtimeHost.speech = nullptr;
    }
    VoiceAndSounds(const VoiceAndSounds&) = delete;
    VoiceAndSounds& operator=(const VoiceAndSounds&) = delete;

private:
    QtSoundTimer timer_;
    SoundDevice device_;
    SoundBank waves_;
};

class ConsoleShell : public Shell {
public:
    void showMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", Cp1250ToUtf8(text).c_str()); }
    [[noreturn]] void endProcess() override { std::exit(1); }
};

// The real clock; with no voice the pauses of the leading marks are not waited.
class ConsoleClock : public Clock {
public:
    explicit ConsoleClock(bool pauses) : pauses_(pauses) {}
    LocalTime localTime() override { return clock_.localTime(); }
    void sleep(int duration_ms) override {
        if (pauses_) clock_.sleep(duration_ms);
    }
    uint32_t seedFromClock() override { return clock_.seedFromClock(); }

private:
    SystemClock clock_;
    bool pauses_;
};

std::string ExecutablePath(const char* argv0) {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return argv0;
    return std::string(path, static_cast<std::size_t>(n));
}

void Usage(const char* program) {
    std::fprintf(stderr, "usage: %s --console [--quiet] [--max-steps N] FILE.bas\n", program);
}

}  // namespace

bool WantsConsole(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--console") == 0) return true;
    return false;
}

int RunConsole(int argc, char** argv) {
    bool quiet = false;
    uint64_t maxSteps = 0;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--console") continue;
        if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--max-steps" && i + 1 < argc) {
            char* end = nullptr;
            maxSteps = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0' || maxSteps == 0) return Usage(argv[0]), 2;
        } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
            file = arg;
        } else {
            return Usage(argv[0]), 2;
        }
    }
    if (file.empty()) return Usage(argv[0]), 2;

    // Without --quiet the engines and the sound timer need an event loop, but no display.
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QtPump> events;
    if (!quiet) {
        application = std::make_unique<QCoreApplication>(argc, argv);
        events = std::make_unique<QtPump>();
    }
    ConsoleScreen screen;
    StandardInput input;
    ConsoleDialog dialog(input, screen);
    ConsolePump pump(input, screen, events.get());
    ConsoleShell shell;
    ConsoleClock clock(!quiet);
    runtimeHost.screen = &screen;
    runtimeHost.pump = &pump;
    runtimeHost.clock = &clock;
    runtimeHost.inputDialog = &dialog;
    runtimeHost.shell = &shell;
    runtimeHost.speech = nullptr;
    runtimeHost.timer = nullptr;
    runtimeHost.waves = nullptr;
    // The settings of the program's own files: the language of the messages.
    fileLocations = LocateFiles(ExecutablePath(argv[0]), [](const char* name) { return std::getenv(name); });
    settingsFileName = fileLocations.settingsFile;
    LoadLanguage();
    voiceAllowed = true;  // CLS clears; with no voice set up nothing is spoken
    soundsEnabled = false;

    int status = 0;
    std::string message;
    {
        std::unique_ptr<VoiceAndSounds> voice;
        try {
            if (!quiet) voice = std::make_unique<VoiceAndSounds>(screen);
            const auto program = basic::LoadFile(file);
            RuntimeReset();
            basic::Run(*program, {maxSteps, 10});
        } catch (const InputEnded&) {
            status = 3, message = Text(kTextInputEnded);
        } catch (const basic::StepLimitReached& error) {
            status = 4, message = error.what();
        } catch (const KvError& error) {
            status = 1, message = error.what();
        }
        screen.close();
        if (!message.empty()) std::fprintf(stderr, "%s\n", Cp1250ToUtf8(message).c_str());
    }
    if (!quiet) {
        ShutdownEspeakEngine();
        OpenAlClose();
    }
    return status;
}
