#include "platform/SpeechdVoice.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <libspeechd.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/EspeakEngine.h"
#include "platform/PostedCalls.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"

int speechdRetryAfter_ms = kSpeechdRetry_ms;

namespace {

constexpr auto kCloseWait = std::chrono::milliseconds(300);
// How many purged message numbers, and early events, are kept.
constexpr std::size_t kRemembered = 64;

// The connection to the service and the thread that makes every call on it. It outlives
// its voice when a call is stuck: the voice then just lets go of it.
struct SpeechdLink {
    std::mutex mutex;  // guards the members up to `receiver`
    std::condition_variable wake;
    std::deque<std::function<void(SpeechdLink&)>> commands;
    bool quit = false;
    bool finished = false;            // the thread has closed the connection and ended
    PostedCalls* receiver = nullptr;  // the voice's, on the user-interface thread; null once gone
    std::function<void(size_t messageId, SPDNotificationType type)> onEvent;  // runs there
    // The link thread only.
    SPDConnection* connection = nullptr;
    SPDDataMode dataMode = SPD_DATA_TEXT;
    int clientId = -1;
    std::thread hangUpWatch;  // see WatchForHangUp
    int hangUpWake = -1;      // an eventfd that ends the watch

    // Runs `call` on the user-interface thread, unless the voice is gone.
    void Post(std::function<void()> call) {
        std::lock_guard lock(mutex);
        if (receiver) receiver->post(std::move(call));
    }
};

// The service's callbacks come on the library's thread with the client's number only; this
// finds the link. Allocated once and never freed, as a stuck link thread may still use it
// while the process exits.
struct SpeechdRegistry {
    std::mutex mutex;
    std::map<int, std::weak_ptr<SpeechdLink>> links;  // by client number
};
SpeechdRegistry* const speechdRegistry = new SpeechdRegistry;

std::string ServiceLanguage() {
    switch (languageBase) {
        case 1000: return "cs";
        case 2000: return "en";
        default: return "sk";
    }
}

// Connects to the service. An address given in SPEECHD_ADDRESS is used as it is; without
// one the library may start the service. A unix socket that is not there fails at once.
SPDConnection* OpenConnection() {
    const bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
    char* error = nullptr;
    SPDConnectionAddress* address = spd_get_default_address(&error);
    std::free(error);
    error = nullptr;
    if (!address) return nullptr;
    const bool missingSocket = address->method == SPD_METHOD_UNIX_SOCKET && address->unix_socket_name &&
                               access(address->unix_socket_name, F_OK) != 0;
    SPDConnection* connection = nullptr;
    if (autospawn || !missingSocket) {
        connection = spd_open2("interpret", "main", nullptr, SPD_MODE_THREADED, address, autospawn ? 1 : 0, &error);
    }
    std::free(error);
    SPDConnectionAddress__free(address);
    return connection;
}

void RunLink(std::shared_ptr<SpeechdLink> link) {
    std::unique_lock lock(link->mutex);
    for (;;) {
        link->wake.wait(lock, [&] { return link->quit || !link->commands.empty(); });
        if (link->commands.empty()) break;  // quit, with nothing left to do
        auto command = std::move(link->commands.front());
        link->commands.pop_front();
        lock.unlock();
        command(*link);
        lock.lock();
    }
    lock.unlock();
    if (link->hangUpWatch.joinable()) {
        const uint64_t one = 1;
        if (::write(link->hangUpWake, &one, sizeof one) < 0) {
            // an eventfd only refuses a write at its maximum count, which one write never reaches
        }
        link->hangUpWatch.join();
        ::close(link->hangUpWake);
    }
    if (link->connection) {
        {
            std::lock_guard registryLock(speechdRegistry->mutex);
            // A later link may have been given the same client number.
            const auto it = speechdRegistry->links.find(link->clientId);
            if (it != speechdRegistry->links.end() && it->second.lock() == link) speechdRegistry->links.erase(it);
        }
        spd_close(link->connection);
        link->connection = nullptr;
    }
    lock.lock();
    link->finished = true;
    link->wake.notify_all();
}

// A service that closes its end (it stopped, or its process was killed) is noticed the
// moment it happens, not at the next text or the watchdog: a thread of the link waits on a
// copy of the connection's socket for the hang-up alone (the library reads the data), and
// `onHangUp` then runs on the user-interface thread.
void WatchForHangUp(SpeechdLink& link, std::function<void()> onHangUp) {
    const int socket = ::dup(link.connection->socket);
    link.hangUpWake = ::eventfd(0, EFD_CLOEXEC);
    if (socket < 0 || link.hangUpWake < 0) {
        if (socket >= 0) ::close(socket);
        if (link.hangUpWake >= 0) ::close(link.hangUpWake);
        link.hangUpWake = -1;
        return;
    }
    link.hangUpWatch = std::thread([&link, socket, wake = link.hangUpWake, onHangUp = std::move(onHangUp)] {
        pollfd fds[2] = {{socket, POLLRDHUP, 0}, {wake, POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0 && errno == EINTR) {}
        ::close(socket);
        if (fds[1].revents == 0 && (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR))) link.Post(onHangUp);
    });
}

void OnServiceEvent(size_t messageId, size_t clientId, SPDNotificationType type) {
    std::shared_ptr<SpeechdLink> link;
    {
        std::lock_guard lock(speechdRegistry->mutex);
        const auto it = speechdRegistry->links.find(static_cast<int>(clientId));
        if (it != speechdRegistry->links.end()) link = it->second.lock();
    }
    if (!link) return;
    std::lock_guard lock(link->mutex);
    if (link->receiver && link->onEvent) {
        link->receiver->post([onEvent = link->onEvent, messageId, type] { onEvent(messageId, type); });
    }
}

class FallbackSink;

class SpeechdVoice : public DesktopVoice {
public:
    SpeechdVoice() {
        receiver_ = new PostedCalls(QCoreApplication::instance());
        NewLink();
        watchdog_ = new QTimer(receiver_);
        watchdog_->setSingleShot(true);
        QObject::connect(watchdog_, &QTimer::timeout, [this] { GiveUpService(Respeak::NotBegun); });
    }

    ~SpeechdVoice() override {
        LetGoOfLink();
        delete receiver_.data();
        // A working service closes at once; a stuck one is left behind.
        std::unique_lock lock(link_->mutex);
        if (linkStarted_) link_->wake.wait_for(lock, kCloseWait, [&] { return link_->finished; });
    }

    void SetEventInterests(int) override { Connect(); }

    void Speak(const std::string& text, int flags) override {
        Connect();
        if (flags & SVSFPurgeBeforeSpeak) Purge();
        if (text.empty()) return;
        if (mode_ == Mode::Fallback) TryServiceAgain();
        if (mode_ == Mode::Fallback) {
            SpeakFallback(text, flags);
            return;
        }
        Message message;
        message.localId = nextLocalId_++;
        message.text = text;
        message.flags = flags;
        outstanding_.push_back(message);
        const bool ssml = (flags & SVSFIsXML) != 0;
        std::string utf8 = Cp1250ToUtf8(text);
        if (ssml && utf8.rfind("<speak", 0) != 0) utf8 = "<speak>" + utf8 + "</speak>";
        Command([this, localId = message.localId, utf8, ssml](SpeechdLink& link) {
            if (!link.connection) return;
            const SPDDataMode mode = ssml ? SPD_DATA_SSML : SPD_DATA_TEXT;
            if (mode != link.dataMode && spd_set_data_mode(link.connection, mode) == 0) link.dataMode = mode;
            const int messageId = spd_say(link.connection, SPD_MESSAGE, utf8.c_str());
            link.Post([this, localId, messageId] { OnSaid(localId, messageId); });
        });
        UpdateWatchdog();
    }

    bool FellBack() const { return mode_ == Mode::Fallback; }

    // The audio start and stop of the stand-in voice are the stream events.
    void StandInStarted() {
        standInSpeaking_ = true;
        if (OnStartStream) OnStartStream();
    }
    void StandInStopped() {
        standInSpeaking_ = false;
        EndStream();
    }

private:
    enum class Mode { Unconnected, Service, Fallback };

    struct Message {
        uint64_t localId = 0;
        std::string text;  // Windows-1250, kept for the stand-in voice
        int flags = 0;
        long messageId = 0;  // the service's number, 0 until it answers
        bool begun = false;
    };

    // A fresh link to the service, its events and answers going to this voice. Posted calls
    // reach the voice only while its receiver lives, so `this` is safe in them.
    void NewLink() {
        link_ = std::make_shared<SpeechdLink>();
        std::weak_ptr<SpeechdLink> weak = link_;
        receiver_->whenDestroyed([weak] {
            if (auto link = weak.lock()) {
                std::lock_guard lock(link->mutex);
                link->receiver = nullptr;
            }
        });
        link_->receiver = receiver_;
        link_->onEvent = [this](size_t messageId, SPDNotificationType type) { OnEvent(messageId, type); };
    }

    // The stand-in is not for ever: once speechdRetryAfter_ms have passed since the service
    // was given up, the next text goes to the service again (unless the stand-in is still
    // speaking, which the service would talk over).
    void TryServiceAgain() {
        if (standInSpeaking_ ||
            std::chrono::steady_clock::now() < gaveUpAt_ + std::chrono::milliseconds(speechdRetryAfter_ms))
            return;
        NewLink();
        mode_ = Mode::Unconnected;
        Connect();
    }

    void Command(std::function<void(SpeechdLink&)> command) {
        {
            std::lock_guard lock(link_->mutex);
            link_->commands.push_back(std::move(command));
        }
        link_->wake.notify_all();
    }

    // First use: the link thread connects; the answer comes back as a posted call.
    void Connect() {
        if (mode_ != Mode::Unconnected) return;
        mode_ = Mode::Service;
        linkStarted_ = true;
        std::thread(RunLink, link_).detach();
        Command([this, weak = std::weak_ptr<SpeechdLink>(link_), language = ServiceLanguage()](SpeechdLink& link) {
            link.connection = OpenConnection();
            if (link.connection) {
                link.clientId = spd_get_client_id(link.connection);
                {
                    std::lock_guard lock(speechdRegistry->mutex);
                    speechdRegistry->links[link.clientId] = weak;
                }
                link.connection->callback_begin = OnServiceEvent;
                link.connection->callback_end = OnServiceEvent;
                link.connection->callback_cancel = OnServiceEvent;
                spd_set_notification_on(link.connection, SPD_BEGIN);
                spd_set_notification_on(link.connection, SPD_END);
                spd_set_notification_on(link.connection, SPD_CANCEL);
                spd_set_language(link.connection, language.c_str());
                WatchForHangUp(link, [this] { GiveUpService(Respeak::All); });
            } else {
                link.Post([this] { GiveUpService(Respeak::All); });
            }
        });
    }

    void Purge() {
        if (mode_ == Mode::Fallback) {
            if (fallback_) fallback_->AudioReset();
            standInSpeaking_ = false;  // its stop report is on its way
            return;
        }
        if (mode_ != Mode::Service) return;
        Command([](SpeechdLink& link) {
            if (link.connection) spd_cancel(link.connection);
        });
        // The purged streams end now; what the service says about them later is ignored.
        for (std::size_t i = 0; i < outstanding_.size(); ++i) PostEndStream();
        for (const Message& message : outstanding_)
            if (message.messageId > 0) purgedIds_.push_back(message.messageId);
        if (purgedIds_.size() > kRemembered) purgedIds_.erase(purgedIds_.begin(), purgedIds_.end() - kRemembered);
        outstanding_.clear();
        UpdateWatchdog();
    }

    void EndStream() {
        if (OnEndStream) OnEndStream();
    }

    void PostEndStream() {
        receiver_->post([this] { EndStream(); });
    }

    void OnSaid(uint64_t localId, int messageId) {
        if (mode_ != Mode::Service) return;
        if (messageId < 0) {
            GiveUpService(Respeak::All);
            return;
        }
        for (Message& message : outstanding_) {
            if (message.localId != localId) continue;
            message.messageId = messageId;
            // Events that overtook the answer.
            const auto early = early_.find(messageId);
            if (early != early_.end()) {
                const auto types = early->second;
                early_.erase(early);
                for (SPDNotificationType type : types) OnEvent(messageId, type);
            }
            return;
        }
        early_.erase(messageId);  // purged before the service answered
    }

    void OnEvent(size_t messageId, SPDNotificationType type) {
        if (mode_ != Mode::Service) return;
        auto it = std::find_if(outstanding_.begin(), outstanding_.end(),
                               [&](const Message& m) { return m.messageId == static_cast<long>(messageId); });
        if (it == outstanding_.end()) {
            const bool purged =
                std::find(purgedIds_.begin(), purgedIds_.end(), static_cast<long>(messageId)) != purgedIds_.end();
            if (!purged && early_.size() < kRemembered) early_[static_cast<long>(messageId)].push_back(type);
            return;
        }
        switch (type) {
            case SPD_EVENT_BEGIN:
                it->begun = true;
                if (OnStartStream) OnStartStream();
                break;
            case SPD_EVENT_END:
            case SPD_EVENT_CANCEL:
                outstanding_.erase(it);
                if (OnEndStream) OnEndStream();
                break;
            default: break;
        }
        UpdateWatchdog();
    }

    // The watchdog runs while texts are outstanding: for the begin of the next one while
    // none is being spoken, else for the end of the one being spoken, allowing for its
    // length at the slowest speech.
    void UpdateWatchdog() {
        if (mode_ != Mode::Service || outstanding_.empty()) {
            watchdog_->stop();
            watchedMessage_ = 0;
            return;
        }
        const auto speaking =
            std::find_if(outstanding_.begin(), outstanding_.end(), [](const Message& m) { return m.begun; });
        const uint64_t watched = speaking == outstanding_.end() ? 0 : speaking->localId;
        if (watchdog_->isActive() && watched == watchedMessage_) return;
        watchedMessage_ = watched;
        watchdog_->start(watched == 0 ? kSpeechdBeginTimeout_ms
                                      : kSpeechdEndTimeout_ms +
                                            kSpeechdEndTimeoutPerByte_ms * static_cast<int>(speaking->text.size()));
    }

    // Which texts the stand-in speaks again when the service is given up: all of them when
    // the service is gone (the one it was speaking was cut off), or only those it had not
    // begun when it merely stopped reporting (it may well have spoken them).
    enum class Respeak { All, NotBegun };

    // The service cannot be reached or does not speak: the stand-in voice takes over.
    void GiveUpService(Respeak respeak) {
        if (mode_ == Mode::Fallback) return;
        mode_ = Mode::Fallback;
        gaveUpAt_ = std::chrono::steady_clock::now();
        watchdog_->stop();
        LetGoOfLink();
        const std::deque<Message> outstanding = std::move(outstanding_);
        outstanding_.clear();
        early_.clear();
        purgedIds_.clear();
        for (const Message& message : outstanding) {
            if (message.begun && respeak == Respeak::NotBegun)
                PostEndStream();
            else
                SpeakFallback(message.text, message.flags);
        }
    }

    void LetGoOfLink() {
        {
            std::lock_guard lock(link_->mutex);
            link_->receiver = nullptr;
            link_->commands.clear();
            link_->commands.push_back([](SpeechdLink& link) {
                if (link.connection) spd_cancel(link.connection);
            });
            link_->quit = true;
        }
        link_->wake.notify_all();
    }

    void SpeakFallback(const std::string& text, int flags);

    Mode mode_ = Mode::Unconnected;
    std::shared_ptr<SpeechdLink> link_;
    QPointer<PostedCalls> receiver_;
    QTimer* watchdog_ = nullptr;   // a child of receiver_
    uint64_t watchedMessage_ = 0;  // the message whose end it waits for; 0: a begin
    bool linkStarted_ = false;
    std::deque<Message> outstanding_;  // sent to the service and not ended, in order
    std::map<long, std::vector<SPDNotificationType>> early_;
    std::vector<long> purgedIds_;
    uint64_t nextLocalId_ = 1;
    std::shared_ptr<ITTSCentral> fallback_;
    std::shared_ptr<ITTSNotifySink> fallbackSink_;
    bool fallbackTried_ = false;
    bool standInSpeaking_ = false;  // between the stand-in's audio start and stop
    std::chrono::steady_clock::time_point gaveUpAt_;
};

class FallbackSink : public ITTSNotifySink {
public:
    explicit FallbackSink(SpeechdVoice* voice) : voice_(voice) {}
    HRESULT AttribChanged(uint32_t) override { return S_OK; }
    HRESULT AudioStart(uint64_t) override {
        voice_->StandInStarted();
        return S_OK;
    }
    HRESULT AudioStop(uint64_t) override {
        voice_->StandInStopped();
        return S_OK;
    }
    HRESULT Visual(uint64_t, char, char, uint32_t, const void*) override { return S_OK; }

private:
    SpeechdVoice* voice_;
};

void SpeechdVoice::SpeakFallback(const std::string& text, int flags) {
    if (!fallbackTried_) {
        fallbackTried_ = true;
        std::shared_ptr<ITTSCentral> central;
        uint32_t key = 0;
        auto sink = std::make_shared<FallbackSink>(this);
        if (!Failed(CreateEspeakCentral(ServiceLanguage(), &central)) && !Failed(central->Register(sink, &key))) {
            fallback_ = central;
            fallbackSink_ = sink;
        }
    }
    const uint32_t dataFlags = (flags & SVSFIsXML) ? kEspeakTextSsml : 0;
    if (!fallback_ || Failed(fallback_->TextData(CHARSET_TEXT, dataFlags, text.c_str(), text.size() + 1))) {
        // Nothing can speak: the stream ends at once, so no wait hangs on it.
        PostEndStream();
    }
}

}  // namespace

void InstallSpeechdVoice() {
    // A service that goes away while a text is being sent must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    createDesktopVoice = [] { return std::unique_ptr<DesktopVoice>(new SpeechdVoice); };
}

bool SpeechdVoiceFellBack(const DesktopVoice& voice) {
    const auto* speechd = dynamic_cast<const SpeechdVoice*>(&voice);
    return speechd && speechd->FellBack();
}
