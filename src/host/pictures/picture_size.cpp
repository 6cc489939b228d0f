/*
 * Reads a size written as two numbers around an "x" and accepts it as whole blocks or as a framed
 * shape, changing the caller's size only on success.
 */
#include "host/pictures/picture_size.h"

#include <charconv>

namespace vexil::host {

namespace {

bool parseSide(const char* first, const char* last, int& side) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars reads a minus sign into an int, so negative sides are refused by value.
    if (first == last || ec != std::errc() || ptr != last || value <= 0) return false;
    side = value;
    return true;
}

bool wholeMultiple(PictureSize s) {
    return s.wholeBlocks() && s.scaleX() <= kMaxPictureScale && s.scaleY() <= kMaxPictureScale;
}

bool framed(PictureSize s) {
    // The bounds come first and keep the products below well within an int.
    if (s.width < 320 || s.height < 200 || s.width > 320 * kMaxPictureScale || s.height > 200 * kMaxPictureScale) {
        return false;
    }
    const bool shape = s.width * 3 == s.height * 4 || s.width * 9 == s.height * 16;
    return shape && s.width % 2 == 0 && s.height % 2 == 0;
}

}  // namespace

bool parsePictureSize(const std::string& text, PictureSize& size) {
    // Splits at the first "x"; a second one stays in the height and fails there.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    PictureSize parsed;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (!parseSide(begin, begin + x, parsed.width) || !parseSide(begin + x + 1, end, parsed.height)) return false;
    if (!wholeMultiple(parsed) && !framed(parsed)) return false;
    size = parsed;
    return true;
}

}  // namespace vexil::host
