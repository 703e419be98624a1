// The SAPI 5 voice over the speech service: its stream events, its SSML mode, purging, and
// the espeak-ng stand-in when the service cannot be reached or never starts speaking. A
// small stand-in service on a unix socket speaks the service's protocol; a real service is
// used too when SPEECHD_ADDRESS names one.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/EspeakEngine.h"
#include "platform/EspeakStream.h"
#include "platform/EspeakVoices.h"
#include "platform/SpeechdVoice.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "tests/fakes/QtWait.h"

namespace {

using Clock = std::chrono::steady_clock;

// The address the environment gave, before any test points the voice elsewhere.
const QByteArray environmentAddress = qgetenv("SPEECHD_ADDRESS");

// Answers the speech service's protocol on a unix socket. `Speaks`: every message begins at
// once and ends 100 ms later; `NeverEnds`: messages begin and run until cancelled;
// `Silent`: texts are accepted and nothing is ever spoken; `DiesMidText`: a message begins,
// and 200 ms later the service closes the connection as a service that stops (or whose
// process is killed) does.
class FakeSpeechService {
public:
    enum class Behaviour { Speaks, NeverEnds, Silent, DiesMidText };
    static constexpr int kClientId = 7;

    explicit FakeSpeechService(Behaviour behaviour) : behaviour_(behaviour) {
        path_ = "/tmp/kv-fake-speechd-" + std::to_string(getpid()) + ".sock";
        unlink(path_.c_str());
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << path_;
        thread_ = std::thread([this] { Serve(); });
    }

    ~FakeSpeechService() {
        stop_ = true;
        thread_.join();
        for (const Client& client : clients_)
            if (client.fd >= 0) close(client.fd);
        close(listener_);
        unlink(path_.c_str());
    }

    std::string Address() const { return "unix_socket:" + path_; }

    // How later messages are served.
    void SetBehaviour(Behaviour behaviour) { behaviour_ = behaviour; }

    // When a `DiesMidText` service closed the connection; the epoch before.
    Clock::time_point DiedAt() {
        std::lock_guard lock(mutex_);
        return diedAt_;
    }

    // Every line received: commands and message text.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Received(const std::string& line) {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

private:
    struct Client {
        int fd = -1;
        std::string buffer;
        bool inText = false;
        std::map<int, Clock::time_point> speaking;  // message id -> when it ends
        Clock::time_point diesAt = Clock::time_point::max();
    };

    void Send(Client& client, const std::string& text) {
        const std::string wire = text + "\r\n";
        if (client.fd >= 0 && send(client.fd, wire.data(), wire.size(), MSG_NOSIGNAL) < 0) {
            close(client.fd);
            client.fd = -1;
        }
    }

    void SendEvent(Client& client, int code, int messageId, const char* name) {
        Send(client, std::to_string(code) + "-" + std::to_string(messageId) + "\r\n" + std::to_string(code) + "-" +
                         std::to_string(kClientId) + "\r\n" + std::to_string(code) + " " + name);
    }

    void Handle(Client& client, const std::string& line) {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        }
        if (client.inText) {
            if (line != ".") return;
            client.inText = false;
            const int id = nextMessageId_++;
            Send(client, "225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED");
            const Behaviour behaviour = behaviour_;
            if (behaviour == Behaviour::Silent) return;
            SendEvent(client, 701, id, "BEGIN");
            client.speaking[id] = behaviour == Behaviour::Speaks ? Clock::now() + std::chrono::milliseconds(100)
                                                                 : Clock::time_point::max();
            if (behaviour == Behaviour::DiesMidText) client.diesAt = Clock::now() + std::chrono::milliseconds(200);
        } else if (strcasecmp(line.c_str(), "SPEAK") == 0) {
            client.inText = true;
            Send(client, "230 OK RECEIVING DATA");
        } else if (line == "HISTORY GET CLIENT_ID") {
            Send(client, "245-" + std::to_string(kClientId) + "\r\n245 OK CLIENT ID SENT");
        } else if (line == "CANCEL SELF") {
            Send(client, "210 OK CANCELED");
            for (const auto& [id, end] : client.speaking) SendEvent(client, 703, id, "CANCELED");
            client.speaking.clear();
        } else {
            Send(client, "200 OK");
        }
    }

    void Serve() {
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const Client& client : clients_) fds.push_back({client.fd, POLLIN, 0});  // -1: skipped
            poll(fds.data(), fds.size(), 10);
            if (fds[0].revents & POLLIN) {
                Client client;
                client.fd = accept(listener_, nullptr, nullptr);
                clients_.push_back(client);
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                Client& client = clients_[i - 1];
                if (!(fds[i].revents & POLLIN) || client.fd < 0) continue;
                char data[4096];
                const ssize_t n = read(client.fd, data, sizeof data);
                if (n <= 0) {
                    close(client.fd);
                    client.fd = -1;
                    continue;
                }
                client.buffer.append(data, static_cast<std::size_t>(n));
                std::size_t end;
                while ((end = client.buffer.find("\r\n")) != std::string::npos) {
                    const std::string line = client.buffer.substr(0, end);
                    client.buffer.erase(0, end + 2);
                    Handle(client, line);
                }
            }
            for (Client& client : clients_) {
                if (client.fd >= 0 && Clock::now() >= client.diesAt) {
                    close(client.fd);
                    client.fd = -1;
                    std::lock_guard lock(mutex_);
                    diedAt_ = Clock::now();
                }
                for (auto it = client.speaking.begin(); it != client.speaking.end();) {
                    if (Clock::now() < it->second) {
                        ++it;
                        continue;
                    }
                    SendEvent(client, 702, it->first, "END");
                    it = client.speaking.erase(it);
                }
            }
        }
    }

    std::atomic<Behaviour> behaviour_;
    std::string path_;
    int listener_ = -1;
    std::vector<Client> clients_;  // the serving thread only
    int nextMessageId_ = 1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    Clock::time_point diedAt_;
    std::thread thread_;
};

void PumpFor(std::chrono::milliseconds duration) {
    bool expired = false;
    QTimer::singleShot(duration, [&] { expired = true; });
    while (!expired) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

class SpeechdVoiceTest : public ::testing::Test {
protected:
    void TearDown() override {
        voice.reset();
        speechdRetryAfter_ms = kSpeechdRetry_ms;
        qputenv("SPEECHD_ADDRESS", environmentAddress);
        if (environmentAddress.isEmpty()) qunsetenv("SPEECHD_ADDRESS");
    }

    // Makes the voice at `address` and connects it as the voice settings window does.
    void MakeVoice(const std::string& address) {
        languageBase = 3000;
        qputenv("SPEECHD_ADDRESS", QByteArray::fromStdString(address));
        InstallSpeechdVoice();
        voice = createDesktopVoice();
        ASSERT_TRUE(voice);
        voice->OnStartStream = [this] { events += '+'; };
        voice->OnEndStream = [this] {
            events += '-';
            ++ends;
        };
        voice->SetEventInterests(SVEAllEvents);
    }

    // Speaks as SpeakWait does: returns once a stream has ended.
    void SpeakAndWait(const std::string& text, int flags = SVSFlagsAsync) {
        const int endsBefore = ends;
        voice->Speak(text, flags);
        ASSERT_TRUE(PumpUntil([&] { return ends > endsBefore; })) << "no end of stream";
    }

    std::unique_ptr<DesktopVoice> voice;
    std::string events;  // '+' stream start, '-' stream end
    int ends = 0;
};

TEST_F(SpeechdVoiceTest, ServiceEventsBecomeStreamEventsOfSlovakUtf8Text) {
    FakeSpeechService service(FakeSpeechService::Behaviour::Speaks);
    MakeVoice(service.Address());
    SpeakAndWait(Utf8ToCp1250("Dobrý deň"));
    EXPECT_EQ("+-", events);
    EXPECT_FALSE(SpeechdVoiceFellBack(*voice));
    EXPECT_TRUE(service.Received("Dobrý deň"));
    EXPECT_TRUE(service.Received("SET SELF LANGUAGE sk"));
    EXPECT_TRUE(service.Received("SET SELF NOTIFICATION begin on"));
    EXPECT_TRUE(service.Received("SET SELF NOTIFICATION end on"));
    EXPECT_TRUE(service.Received("SET SELF NOTIFICATION cancel on"));
}

TEST_F(SpeechdVoiceTest, XmlTextIsSentAsSsml) {
    FakeSpeechService service(FakeSpeechService::Behaviour::Speaks);
    MakeVoice(service.Address());
    SpeakAndWait("<pitch middle=\"10\">A</pitch>", SVSFlagsAsync | SVSFIsXML);
    SpeakAndWait("b");
    EXPECT_EQ("+-+-", events);
    const auto lines = service.Lines();
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at("SET SELF SSML_MODE on"), at("<speak><pitch middle=\"10\">A</pitch></speak>"));
    EXPECT_LT(at("SET SELF SSML_MODE off"), at("b"));
    EXPECT_GT(at("SET SELF SSML_MODE off"), at("<speak><pitch middle=\"10\">A</pitch></speak>"));
}

TEST_F(SpeechdVoiceTest, PurgeCancelsAndEndsTheStream) {
    FakeSpeechService service(FakeSpeechService::Behaviour::NeverEnds);
    MakeVoice(service.Address());
    voice->Speak("dlhy text", SVSFlagsAsync);
    ASSERT_TRUE(PumpUntil([&] { return events == "+"; }));
    voice->Speak("", SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(PumpUntil([&] { return ends == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return service.Received("CANCEL SELF"); }));
    // The service's own cancel report does not end a second stream.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ("+-", events);
    EXPECT_FALSE(SpeechdVoiceFellBack(*voice));
}

TEST_F(SpeechdVoiceTest, ServiceThatNeverEndsIsGivenUpAndLaterTextsGoToTheStandIn) {
    FakeSpeechService service(FakeSpeechService::Behaviour::NeverEnds);
    MakeVoice(service.Address());
    SpeakAndWait("a");
    EXPECT_EQ("+-", events);
    EXPECT_TRUE(SpeechdVoiceFellBack(*voice));
    SpeakAndWait("b");
    EXPECT_EQ("+-+-", events);
    const auto lines = service.Lines();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "a"));
    EXPECT_FALSE(service.Received("b"));
}

// Far below the watchdog's seconds. The thread sanitizer slows the synthesis of the first
// samples several times over.
#ifdef __SANITIZE_THREAD__
constexpr auto kHardlyAPause = std::chrono::milliseconds(1500);
#else
constexpr auto kHardlyAPause = std::chrono::milliseconds(500);
#endif

// The service going away in the middle of a text is noticed when it happens, not by the
// watchdog seconds later: the stand-in speaks the whole text again, after hardly a pause.
TEST_F(SpeechdVoiceTest, ServiceDyingMidTextIsNoticedAtOnceAndTheTextSpokenAgain) {
    FakeSpeechService service(FakeSpeechService::Behaviour::DiesMidText);
    MakeVoice(service.Address());
    const std::string text = Utf8ToCp1250("Toto je veta, ktorú služba nedopovie.");
    SpeakAndWait(text);
    // Begun by the service, begun again by the stand-in, ended once.
    EXPECT_EQ("++-", events);
    ASSERT_TRUE(SpeechdVoiceFellBack(*voice));
    ASSERT_NE(service.DiedAt(), Clock::time_point());
    const auto silence = EspeakFirstSampleTime() - service.DiedAt();
    EXPECT_GT(silence, Clock::duration::zero());
    EXPECT_LE(silence, kHardlyAPause);
}

// One failure does not cost the rest of the run its desktop voice: once the retry time has
// passed, the next text goes to the service again.
TEST_F(SpeechdVoiceTest, ServiceIsTriedAgainAfterTheRetryTime) {
    // Long enough for "a" and "b" to be spoken within it on a slow (sanitizer) build.
    speechdRetryAfter_ms = 2000;
    FakeSpeechService service(FakeSpeechService::Behaviour::DiesMidText);
    MakeVoice(service.Address());
    SpeakAndWait("a");
    ASSERT_TRUE(SpeechdVoiceFellBack(*voice));
    service.SetBehaviour(FakeSpeechService::Behaviour::Speaks);
    // Within the retry time the stand-in speaks.
    SpeakAndWait("b");
    EXPECT_FALSE(service.Received("b"));
    PumpFor(std::chrono::milliseconds(2100));
    events.clear();
    SpeakAndWait("c");
    EXPECT_EQ("+-", events);
    EXPECT_TRUE(service.Received("c"));
    EXPECT_FALSE(SpeechdVoiceFellBack(*voice));
}

TEST_F(SpeechdVoiceTest, UnreachableServiceFallsBackAndStillSpeaks) {
    MakeVoice("unix_socket:/nonexistent/kv-no-speech-service.sock");
    SpeakAndWait(Utf8ToCp1250("Áno"));
    EXPECT_EQ("+-", events);
    EXPECT_TRUE(SpeechdVoiceFellBack(*voice));
    // The stand-in keeps speaking, XML included, and a purge ends its stream.
    SpeakAndWait("<speak>a</speak>", SVSFlagsAsync | SVSFIsXML);
    EXPECT_EQ("+-+-", events);
    voice->Speak(Utf8ToCp1250("Toto je dlhšia veta, ktorú prerušíme."), SVSFlagsAsync);
    EXPECT_EQ("+-+-+", events);
    voice->Speak("", SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(PumpUntil([&] { return ends == 3; }));
    EXPECT_EQ("+-+-+-", events);
}

TEST_F(SpeechdVoiceTest, ServiceThatNeverBeginsIsGivenUpAndTheTextSpokenByTheStandIn) {
    FakeSpeechService service(FakeSpeechService::Behaviour::Silent);
    MakeVoice(service.Address());
    const auto start = Clock::now();
    SpeakAndWait(Utf8ToCp1250("Áno"));
    EXPECT_EQ("+-", events);
    EXPECT_TRUE(SpeechdVoiceFellBack(*voice));
    EXPECT_TRUE(service.Received(std::string("\xc3\x81no")));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kSpeechdBeginTimeout_ms));
}

TEST_F(SpeechdVoiceTest, RealServiceSpeaksAndCancels) {
    if (environmentAddress.isEmpty()) GTEST_SKIP() << "SPEECHD_ADDRESS names no running service";
    MakeVoice(environmentAddress.toStdString());
    SpeakAndWait(Utf8ToCp1250("Dobrý deň"));
    EXPECT_EQ("+-", events);
    ASSERT_FALSE(SpeechdVoiceFellBack(*voice));
    voice->Speak(Utf8ToCp1250("Toto je dlhá veta, ktorá trvá niekoľko sekúnd, aby sme ju prerušili."), SVSFlagsAsync);
    ASSERT_TRUE(PumpUntil([&] { return events == "+-+"; }));
    voice->Speak("", SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(PumpUntil([&] { return ends == 2; }));
    SpeakAndWait("<speak>a</speak>", SVSFlagsAsync | SVSFIsXML);
    EXPECT_FALSE(SpeechdVoiceFellBack(*voice));
}

}  // namespace
