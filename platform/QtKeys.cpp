#include "platform/QtKeys.h"

#include <QKeyEvent>
#include <array>
#include <utility>

#include "runtime/KeyTable.h"
#include "runtime/cp1250.h"

namespace {

// The Windows-1250 text of each key's last tracked press, by virtual-key code.
std::array<std::string, 256> keyTexts;

// A key that types a character but has no code of its own in the tables below.
constexpr int kOtherCharacterKey = 223;
// The X11 key code of the key right of the full stop ("/" on the US layout).
constexpr quint32 kX11SlashKey = 61;

// Keys whose code does not follow from a range.
constexpr std::pair<int, int> kKeyCodes[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // The shifted digits of the US layout go with their digit keys.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    // The punctuation keys, by what they type on the US layout.
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // The Czech and Slovak layouts: the letters of the digit row carry the digit codes,
    // and the dead acute and caron key is key 191.
    {0x013D, '2'} /* Ľ */,
    {0x011A, '2'} /* Ě */,
    {0x0160, '3'} /* Š */,
    {0x010C, '4'} /* Č */,
    {0x0158, '5'} /* Ř */,
    {0x0164, '5'} /* Ť */,
    {0x017D, '6'} /* Ž */,
    {Qt::Key_Yacute, '7'},
    {Qt::Key_Aacute, '8'},
    {Qt::Key_Iacute, '9'},
    {Qt::Key_Eacute, '0'},
    {Qt::Key_Uacute, 219},
    {0x016E, 186} /* Ů */,
    {Qt::Key_Ocircumflex, 186},
    {Qt::Key_Adiaeresis, 221},
    {0x0147, 220} /* Ň */,
    {Qt::Key_section, 222},
    {Qt::Key_Dead_Acute, 191},
    {Qt::Key_Dead_Caron, 191},
};

void followModifier(int code, int ownCode, bool held) {
    if (code == ownCode) return;  // the modifier key's own press or release decides
    if (held)
        KeyTablePress(ownCode);
    else
        KeyTableRelease(ownCode);
}

}  // namespace

int VirtualKeyFromQtKey(int key, bool keypad) {
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
        switch (key) {
            case Qt::Key_Asterisk: return 106;
            case Qt::Key_Plus: return 107;
            case Qt::Key_Minus: return 109;
            case Qt::Key_Period:
            case Qt::Key_Comma: return 110;
            case Qt::Key_Slash: return 111;
            default: break;  // the other keypad keys have the codes of their main keys
        }
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    for (const auto& [qtKey, code] : kKeyCodes)
        if (qtKey == key) return code;
    if (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay) return kOtherCharacterKey;
    return 0;
}

int VirtualKeyFromQt(const QKeyEvent* e) {
    int code = VirtualKeyFromQtKey(e->key(), e->modifiers().testFlag(Qt::KeypadModifier));
    // "/" and "?" are key 191 only on the key right of the full stop; on the Czech layout
    // they come from another key. Without a native key code (synthetic events) the US
    // layout is assumed.
    if (code == vk::Oem2 && (e->key() == Qt::Key_Slash || e->key() == Qt::Key_Question) && e->nativeScanCode() != 0 &&
        e->nativeScanCode() != kX11SlashKey)
        code = kOtherCharacterKey;
    if (code == 0 && !KeyEventText(e).empty()) code = kOtherCharacterKey;
    return code;
}

bool IsMenuKey(const QKeyEvent* e) {
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) && !e->text().isEmpty() &&
           e->text().at(0).isPrint();
}

int QtKeyOfCharacter(char32_t character) {
    const QString alone = QString::fromUcs4(&character, 1);
    const QString decomposed = alone.normalized(QString::NormalizationForm_D);
    const QChar base = decomposed.isEmpty() ? QChar() : decomposed.at(0);
    if (base.unicode() < 0x80 && base.isLetterOrNumber()) return base.toUpper().unicode();  // Qt::Key_A.. and Key_0..
    if (alone.size() == 1) return alone.at(0).toUpper().unicode();
    return Qt::Key_unknown;
}

std::string KeyEventText(const QKeyEvent* e) {
    if (IsMenuKey(e)) return "";
    const QByteArray utf8 = e->text().toUtf8();
    if (utf8.isEmpty() || utf8 == "\x7f") return "";  // Delete types nothing
    std::string text = Utf8ToCp1250(utf8.toStdString());
    if (Cp1250ToUtf8(text) != utf8.toStdString()) return "";  // not in the code page
    if (text.size() > 2) text.resize(2);
    return text;
}

void TrackKeyEvent(const QKeyEvent* e) {
    const int code = VirtualKeyFromQt(e);
    if (e->type() == QEvent::KeyPress) {
        if (code > 0 && code < 256) {
            KeyTablePress(code);
            keyTexts[code] = KeyEventText(e);
        }
    } else if (e->type() == QEvent::KeyRelease) {
        if (e->isAutoRepeat()) return;  // Windows repeats key-downs without key-ups
        if (code > 0) KeyTableRelease(code);
    } else {
        return;
    }
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    followModifier(code, vk::Shift, modifiers.testFlag(Qt::ShiftModifier));
    followModifier(code, vk::Control, modifiers.testFlag(Qt::ControlModifier));
    followModifier(code, vk::Menu, modifiers.testFlag(Qt::AltModifier));
}

bool IsRealKeyRelease(const QKeyEvent* e) { return e->type() == QEvent::KeyRelease && !e->isAutoRepeat(); }

std::string KeyToChar(int virtualKey) {
    if (virtualKey == vk::Oem2) return "";
    if (virtualKey <= 0 || virtualKey >= 256) return "";
    return keyTexts[virtualKey];
}
