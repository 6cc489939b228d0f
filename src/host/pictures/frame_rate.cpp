/*
 * Turns the text of a picture rate into a reduced fraction and counts the pictures that begin
 * within a number of refreshes. Both work in whole numbers, so no rounding error builds up over a
 * long recording. The parser fills a local rate and hands it over after the last check, so a
 * refused text leaves the caller's rate alone.
 */
#include "host/pictures/frame_rate.h"

#include <charconv>
#include <numeric>

#include "machine/pc_timing.h"

namespace vexil::host {

namespace {

bool parseWhole(const char* first, const char* last, std::uint64_t& value) {
    // from_chars stops at the first character it cannot use, so the test of ptr refuses trailing
    // text such as "60x". Signs and leading spaces fail as well, and a value beyond 64 bits comes
    // back as an error.
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return first != last && ec == std::errc() && ptr == last;
}

// num / den, reduced; false when either does not fit.
bool makeRate(std::uint64_t num, std::uint64_t den, FrameRate& rate) {
    if (num == 0 || den == 0) return false;
    const std::uint64_t g = std::gcd(num, den);
    num /= g;
    den /= g;
    // Tested after the reduction: "59.940000" arrives as 59940000 / 1000000 and is kept as 2997 /
    // 50.
    if (num > UINT32_MAX || den > UINT32_MAX) return false;
    rate = FrameRate{static_cast<std::uint32_t>(num), static_cast<std::uint32_t>(den)};
    return true;
}

}  // namespace

bool parseFrameRate(const std::string& text, FrameRate& rate) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    FrameRate parsed;
    if (const std::size_t slash = text.find('/'); slash != std::string::npos) {
        std::uint64_t num = 0, den = 0;
        if (!parseWhole(begin, begin + slash, num) || !parseWhole(begin + slash + 1, end, den)) return false;
        if (num > UINT32_MAX || den > UINT32_MAX || !makeRate(num, den, parsed)) return false;
    } else {
        const std::size_t dot = text.find('.');
        std::uint64_t whole = 0, fraction = 0, scale = 1;
        if (dot == std::string::npos) {
            if (!parseWhole(begin, end, whole)) return false;
        } else {
            const std::size_t decimals = text.size() - dot - 1;
            if (decimals == 0 || decimals > 6 || !parseWhole(begin, begin + dot, whole) ||
                !parseWhole(begin + dot + 1, end, fraction)) {
                return false;
            }
            for (std::size_t i = 0; i < decimals; ++i) scale *= 10;
        }
        // Comes before the multiplication, which a huge whole part could overflow; with scale at
        // most 1,000,000 the numerator stays near 10^9.
        if (whole > 1000) return false;
        if (!makeRate(whole * scale + fraction, scale, parsed)) return false;
    }
    // num / den <= kRefreshRate.num / kRefreshRate.den
    if (static_cast<std::uint64_t>(parsed.num) * kRefreshRate.den >
        static_cast<std::uint64_t>(kRefreshRate.num) * parsed.den) {
        return false;
    }
    rate = parsed;
    return true;
}

std::uint64_t picturesIn(FrameRate rate, std::uint64_t refreshes) {
    // The refreshes last refreshes x kRefreshNumerator / kRefreshDenominator
    // seconds; picture k begins within them when k x den / num is less.
    using Wide = unsigned __int128;
    const Wide top = static_cast<Wide>(refreshes) * kRefreshNumerator * rate.num;
    const Wide bottom = static_cast<Wide>(kRefreshDenominator) * rate.den;
    // Rounds up, since picture 0 begins at time 0. At 60 pictures a second, six refreshes last
    // 5.14 pictures and seven last 5.99; both give 6, so the seventh refresh shows no new picture.
    // rate.den must not be 0.
    return static_cast<std::uint64_t>((top + bottom - 1) / bottom);
}

}  // namespace vexil::host
