#include "host/system/printable_text.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdint>
#include <cstring>

namespace vexil::host {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscaped(std::string& out, unsigned char c) {
    out += "\\x";
    // The high half goes first and both digits are written even when one is zero: 0x1B becomes
    // \x1b, 0x07 becomes \x07.
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

// The length of the well-formed UTF-8 sequence at the start of `text` and the
// character it codes, or 0 (an overlong form, a surrogate, a cut sequence).
std::size_t decodeUtf8(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Characters that move the cursor or change how the rest of the line reads:
// the C1 controls, the line and paragraph separators, the direction marks,
// embeddings and isolates, the byte order mark.
bool showsAsItself(char32_t code) {
    if (code < 0xA0) return false;
    if (code == 0x061C || code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029) return false;
    if (code >= 0x202A && code <= 0x202E) return false;
    if (code >= 0x2066 && code <= 0x2069) return false;
    return code != 0xFEFF;
}

std::string shown(std::string_view text, bool utf8, bool escapeBackslash) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' && escapeBackslash) {
                appendEscaped(out, c);
            } else {
                out.push_back(static_cast<char>(c));
            }
            text.remove_prefix(1);
            continue;
        }
        char32_t code = 0;
        const std::size_t length = utf8 && c >= 0x80 ? decodeUtf8(text, code) : 0;
        if (length > 0 && showsAsItself(code)) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        // Every byte of a character that is not shown as itself.
        for (std::size_t i = 0; i < (length > 0 ? length : 1); ++i) appendEscaped(out, static_cast<unsigned char>(text[i]));
        text.remove_prefix(length > 0 ? length : 1);
    }
    return out;
}

bool namesUtf8(const char* codeset) {
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

}  // namespace

bool localeIsUtf8() {
    // Asked once, of the locale the environment names, without making it the
    // process's own: nothing else here changes with the locale.
    static const bool utf8 = [] {
        const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        if (locale == static_cast<locale_t>(nullptr)) return false;
        const bool result = namesUtf8(nl_langinfo_l(CODESET, locale));
        freelocale(locale);
        return result;
    }();
    return utf8;
}

std::string printable(std::string_view text, bool utf8) { return shown(text, utf8, true); }
std::string oneLine(std::string_view message, bool utf8) { return shown(message, utf8, false); }
std::string printable(std::string_view text) { return printable(text, localeIsUtf8()); }
std::string oneLine(std::string_view message) { return oneLine(message, localeIsUtf8()); }

}  // namespace vexil::host
