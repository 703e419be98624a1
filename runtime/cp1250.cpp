/*
 * Converts between Windows-1250 byte strings and UTF-8. Decoding maps each high byte through the
 * 128-entry table. Encoding decodes UTF-8 by hand and looks each code point up in the same table
 * by linear search, writing '?' for anything missing or malformed. The nearest-spelling variant
 * walks code points with ICU and keeps those the code page has. It sends only the others through a
 * transliterator, which is created lazily once and shared by all calls through the module state,
 * then through the plain encoder.
 */
#include "runtime/cp1250.h"

#include <cstdint>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {
// Unicode code points of the bytes 0x80..0xFF; 0 marks a byte the code page leaves undefined.
constexpr uint16_t kHighHalf[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// Picks the length by size class: below 0x80 one byte, below 0x800 two, below 0x10000 three, else
// four. For example, 0x010C gives 0xC4 0x8C.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The byte of a code point; false when the code page lacks it.
bool toByte(uint32_t cp, char& byte) {
    if (cp < 0x80) {
        byte = static_cast<char>(cp);
        return true;
    }
    // The zero entries of undefined bytes can never match here, because a code point of 0 has
    // already returned above.
    for (int i = 0; i < 128; ++i) {
        if (kHighHalf[i] == cp) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

char fromCodePoint(uint32_t cp) {
    char byte = '?';
    return toByte(cp, byte) ? byte : '?';
}

// Any script to Latin, then Latin to plain ASCII letters; made at first use, kept for the
// process. Null when ICU cannot make it.
std::unique_ptr<icu::Transliterator> nearestLatin;
// Set on the first attempt even when creation fails, so a failed creation is not retried for every
// later character.
bool nearestLatinTried = false;
}  // namespace

std::string Cp1250ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char b : text) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            // An undefined byte such as 0x81 reads 0 from the table and becomes U+FFFD.
            uint32_t cp = kHighHalf[b - 0x80];
            appendUtf8(out, cp ? cp : 0xFFFD);
        }
    }
    return out;
}

std::string Utf8ToCp1250(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        int extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or a byte 0xF8..0xFF becomes one '?', and only that byte
            // is skipped.
            out += '?';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // On a truncated or broken sequence only the lead byte turns into '?', and the bytes
            // after it are read again as new starts.
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        // Trace: 0xC4 0x8C gives 4 << 6 | 0x0C = 0x10C, which sits at table index 0x48, so the
        // byte is 0xC8.
        out += fromCodePoint(cp);
        i += extra + 1;
    }
    return out;
}

std::string Utf8ToCp1250Nearest(std::string_view text) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    out.reserve(text.size());
    // moveIndex32 steps over surrogate pairs, so each cp is a whole code point.
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        const UChar32 cp = unicode.char32At(i);
        char byte = '?';
        if (toByte(static_cast<uint32_t>(cp), byte)) {
            out += byte;
            continue;
        }
        // Only the characters the code page lacks are spelled anew: "Bokmål" keeps no "å",
        // but "Čeština" keeps its "Č".
        if (!nearestLatinTried) {
            nearestLatinTried = true;
            UErrorCode status = U_ZERO_ERROR;
            nearestLatin.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
            if (U_FAILURE(status)) nearestLatin.reset();
        }
        icu::UnicodeString spelled(cp);
        // Without a transliterator the character stays as it is and turns into '?' in the encoding
        // below.
        if (nearestLatin) nearestLatin->transliterate(spelled);
        std::string utf8;
        spelled.toUTF8String(utf8);
        const std::string bytes = Utf8ToCp1250(utf8);
        // One character may spell to several letters. An empty spelling still leaves a '?' in its
        // place.
        out += bytes.empty() ? "?" : bytes;
    }
    return out;
}
