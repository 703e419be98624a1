#include "platform/BrlapiDisplay.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <brlapi.h>
#include <csignal>
#include <cstdlib>

#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"

namespace {

constexpr int kRetry_ms = 2000;
constexpr BrailleCell kCaretDots = 0xC0;  // dots 7 and 8
constexpr brlapi_keyCode_t kKeysymReturn = 0xFF0D, kKeysymBackSpace = 0xFF08;

// BrlAPI's default handler of an error the server reports ends the process; here the
// connection is dropped instead, once the library has returned.
void OnException(brlapi_handle_t* handle, int, brlapi_packetType_t, const void*, size_t) {
    auto* display = static_cast<BrlapiDisplay*>(brlapi__getClientData(handle));
    if (display)
        QMetaObject::invokeMethod(
            display, [display] { display->connectionLost(); }, Qt::QueuedConnection);
}

}  // namespace

BrlapiDisplay::BrlapiDisplay() : retry_(std::make_unique<QTimer>()) {
    retry_->setSingleShot(true);
    retry_->setInterval(kRetry_ms);
    // While not connected: the next try; while connected to a BRLTTY without a display: the
    // next look for one.
    connect(retry_.get(), &QTimer::timeout, this, [this] { handle_ ? render() : tryConnect(); });
}

BrlapiDisplay::~BrlapiDisplay() { disconnect(); }

void BrlapiDisplay::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_) {
        disconnect();
        retry_->stop();
    } else if (!handle_) {
        // After start-up has finished: a refused connection costs nothing, but start-up never
        // waits for one.
        retry_->start(0);
    }
}

void BrlapiDisplay::setFocused(bool focused) {
    focused_ = focused;
    updateClaim();
}

void BrlapiDisplay::showLine(const std::string& text, int caret) {
    if (text != text_) pan_ = 0;
    text_ = text;
    caret_ = caret;
    render();
}

void BrlapiDisplay::tryConnect() {
    if (handle_ || !enabled_) return;
    // A write to a BRLTTY that has just gone must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The handle is an opaque block of the library's own size, which only opening the
    // connection makes ready for the other calls (its lock among them).
    auto* handle = static_cast<brlapi_handle_t*>(std::calloc(1, brlapi_getHandleSize()));
    const int fd = brlapi__openConnection(handle, nullptr, nullptr);
    if (fd < 0) {
        std::free(handle);
        scheduleRetry();
        return;
    }
    brlapi__setExceptionHandler(handle, OnException);
    brlapi__setClientData(handle, this);
    handle_ = handle;
    // Dots typed on the display's keyboard come as dots, for the program's own chord table.
    const brlapi_param_retainDots_t retain = 1;
    brlapi__setParameter(handle_, BRLAPI_PARAM_RETAIN_DOTS, 0, BRLAPI_PARAMF_LOCAL, &retain, sizeof retain);
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readKeys(); });
    claimed_ = false;
    updateClaim();
}

void BrlapiDisplay::disconnect() {
    retry_->stop();
    // Called from the notifier's own signal too: it goes once that has returned.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (!handle_) return;
    brlapi__closeConnection(handle_);
    std::free(handle_);
    handle_ = nullptr;
    claimed_ = false;
}

const CellTable& BrlapiDisplay::cells() {
    // Read when first needed, so a desktop without a display never loads the tables.
    if (cellsLanguage_ != languageBase) {
        cells_ = ComputerBrailleCells(languageBase);
        cellsLanguage_ = languageBase;
    }
    return cells_;
}

void BrlapiDisplay::connectionLost() {
    disconnect();
    scheduleRetry();
}

void BrlapiDisplay::scheduleRetry() {
    if (enabled_ && !handle_) retry_->start(kRetry_ms);
}

void BrlapiDisplay::updateClaim() {
    if (!handle_) return;
    const bool want = enabled_ && focused_;
    if (want == claimed_) return;
    // The tty of the session (WINDOWPATH or XDG_VTNR) is the library's to find; the last
    // client that enters it holds the display until it leaves.
    const int result =
        want ? brlapi__enterTtyModeWithPath(handle_, nullptr, 0, nullptr) : brlapi__leaveTtyMode(handle_);
    if (result < 0) return connectionLost();
    claimed_ = want;
    if (claimed_) render();
}

void BrlapiDisplay::render() {
    if (!handle_ || !claimed_) return;
    unsigned int columns = 0, rows = 0;
    if (brlapi__getDisplaySize(handle_, &columns, &rows) < 0) return connectionLost();
    if (columns == 0 || rows == 0) {
        // BRLTTY has no display yet: the line goes to it once one answers.
        if (!retry_->isActive()) retry_->start(kRetry_ms);
        return;
    }
    width_ = static_cast<int>(columns);
    const CellTable& table = cells();
    // The caret stays in view: the window moves by whole display widths.
    if (caret_ >= 0 && (caret_ < pan_ || caret_ >= pan_ + width_)) pan_ = caret_ / width_ * width_;
    std::vector<unsigned char> dots(static_cast<std::size_t>(columns) * rows, 0);
    for (int i = 0; i < width_; ++i) {
        const int column = pan_ + i;
        if (column < static_cast<int>(text_.size())) dots[i] = table[static_cast<unsigned char>(text_[column])];
        if (column == caret_) dots[i] |= kCaretDots;
    }
    if (brlapi__writeDots(handle_, dots.data()) < 0) connectionLost();
}

void BrlapiDisplay::pan(int direction) {
    if (width_ <= 0) return;
    const int next = pan_ + direction * width_;
    if (next < 0 || next >= static_cast<int>(text_.size())) return;
    pan_ = next;
    render();
}

void BrlapiDisplay::readKeys() {
    while (handle_) {
        brlapi_keyCode_t code = 0;
        const int result = brlapi__readKey(handle_, 0, &code);
        if (result == 0) return;
        if (result < 0) return connectionLost();  // BRLTTY went away
        handleKey(code);
    }
}

void BrlapiDisplay::handleKey(unsigned long long code) {
    brlapi_expandedKeyCode_t key;
    if (brlapi_expandKeyCode(code, &key) < 0) return;
    BrailleCommand command;
    if (key.type == BRLAPI_KEY_TYPE_CMD) {
        switch (key.command) {
            case BRLAPI_KEY_CMD_FWINLT: pan(-1); return;
            case BRLAPI_KEY_CMD_FWINRT: pan(1); return;
            case BRLAPI_KEY_CMD_LNUP: command.kind = BrailleCommand::LineUp; break;
            case BRLAPI_KEY_CMD_LNDN: command.kind = BrailleCommand::LineDown; break;
            case BRLAPI_KEY_CMD_ROUTE:
                command.kind = BrailleCommand::Route;
                command.value = pan_ + static_cast<int>(key.argument);
                break;
            case BRLAPI_KEY_CMD_PASSDOTS:
                command.kind = BrailleCommand::Dots;
                command.value = static_cast<int>(key.argument & 0xFF);
                break;
            default: return;
        }
    } else if (key.type == BRLAPI_KEY_TYPE_SYM) {
        const brlapi_keyCode_t sym = code & BRLAPI_KEY_CODE_MASK;
        if (sym == kKeysymReturn) {
            command.kind = BrailleCommand::Enter;
        } else if (sym == kKeysymBackSpace) {
            command.kind = BrailleCommand::Backspace;
        } else {
            // A BRLTTY that keeps no dots sends the character its own table made of them:
            // back to dots through the program's table, so the chord table still decides.
            const brlapi_keyCode_t ucs = (sym & BRLAPI_KEY_SYM_UNICODE) ? sym & (BRLAPI_KEY_SYM_UNICODE - 1) : sym;
            if (ucs < 0x20 || ucs > 0xFFFF || (!(sym & BRLAPI_KEY_SYM_UNICODE) && ucs > 0xFF)) return;
            const std::string character = Utf8ToCp1250(QString(QChar(static_cast<char16_t>(ucs))).toStdString());
            if (character.size() != 1 || (character == "?" && ucs != '?')) return;
            command.kind = BrailleCommand::Dots;
            command.value = cells()[static_cast<unsigned char>(character[0])];
        }
    } else {
        return;
    }
    if (handler_) handler_(command);
}
