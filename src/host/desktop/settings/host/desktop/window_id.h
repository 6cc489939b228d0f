#pragma once
// An X window's number as people and XScreenSaver write it: in decimal, or in
// hexadecimal after 0x (XSCREENSAVER_WINDOW=0x1A00007). Plain text work, so
// that the command line reads it in a vexil built without the desktop.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vexil::host {

// X numbers windows with 29 bits, never 0; nothing else is a window.
inline std::optional<std::uint64_t> parseWindowId(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t id = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, id, base);
    if (text.empty() || ec != std::errc() || ptr != end || id == 0 || id > 0x1FFFFFFFu) return std::nullopt;
    return id;
}

}  // namespace vexil::host
