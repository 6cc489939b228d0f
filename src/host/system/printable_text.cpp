/*
 * Both functions copy bytes 0x20 to 0x7E unchanged and escape the others through one helper;
 * printable() alone escapes the backslash as well.
 */
#include "host/system/printable_text.h"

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

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

std::string oneLine(std::string_view message) {
    std::string out;
    for (unsigned char c : message) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

}  // namespace vexil::host
