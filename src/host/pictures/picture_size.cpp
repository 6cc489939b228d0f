#include "host/pictures/picture_size.h"

#include <charconv>

namespace vexil::host {

namespace {

bool parseScaledSide(const char* first, const char* last, int unit, int& side) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || ptr != last) return false;
    if (value <= 0 || value % unit != 0 || value / unit > kMaxPictureScale) return false;
    side = value;
    return true;
}

}  // namespace

bool parsePictureSize(const std::string& text, PictureSize& size) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    PictureSize parsed;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (!parseScaledSide(begin, begin + x, 320, parsed.width)) return false;
    if (!parseScaledSide(begin + x + 1, end, 200, parsed.height)) return false;
    size = parsed;
    return true;
}

}  // namespace vexil::host
