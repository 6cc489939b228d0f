/*
 * Turns the page's query string into an argument list for host::parseCommandLine. The query is cut
 * at each '&' before an item is decoded, so an encoded %26 stays inside its item. An item other
 * than tail must be named in kPageOptions and becomes a "--" option; tail's words are gathered
 * apart and go last, behind a bare "--", wherever tail stood in the query.
 */
#include "web_query.h"

#include <algorithm>
#include <array>

#include "host/command_line.h"

namespace vexil::web {

namespace {

// What the virtual-time mode takes from vexil's options; the files it would
// write (trace, dump, wav, pictures) and the window's look are the page's.
constexpr std::array<std::string_view, 5> kPageOptions = {"headless", "keys", "start-tick", "no-card", "quit-at"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it is kept as it stands, so decoding never fails: "%4B" gives
// 'K' (4 x 16 + 11 = 75), "5%" stays "5%".
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string optionList() {
    std::string names;
    for (std::string_view name : kPageOptions) names += std::string(name) + ", ";
    return names + "tail";
}

}  // namespace

std::vector<std::string> argumentsFromQuery(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::vector<std::string> options;
    std::vector<std::string> words;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string item = decoded(query.substr(0, amp));
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (item.empty()) continue;
        const std::size_t equals = item.find('=');
        const std::string name = item.substr(0, equals);
        if (name == "tail") {
            const std::string tail = equals == std::string::npos ? "" : item.substr(equals + 1);
            std::size_t start = 0;
            while (start < tail.size()) {
                // Without a further space, min turns npos into the tail's size, which ends the
                // last word. In "a  b" the words start at 0 and 3; the empty run at 2 is skipped.
                const std::size_t space = std::min(tail.find(' ', start), tail.size());
                if (space > start) words.push_back(tail.substr(start, space - start));
                start = space + 1;
            }
            continue;
        }
        if (std::find(kPageOptions.begin(), kPageOptions.end(), name) == kPageOptions.end()) {
            throw host::UsageError("'" + name + "' is not a setting of the page (" + optionList() + ")");
        }
        // Only the name was checked; the value goes along unread.
        options.push_back("--" + item);
    }
    options.push_back("--");
    options.insert(options.end(), words.begin(), words.end());
    return options;
}

}  // namespace vexil::web
