#pragma once
// The picture rate of a recording, and which refresh each of its pictures
// shows. Video sites take at most 60 pictures a second; the display showed
// 70.086, so a slower video shows, for each of its pictures, the refresh that
// stood on the display at the picture's presentation time, and the sound is
// left as it was.
#include <cstdint>
#include <string>

namespace vexil::host {

// num / den pictures a second.
struct FrameRate {
    std::uint32_t num = 25'175'000;  // the display's own: 25,175,000 / (800 x 449) Hz
    std::uint32_t den = 800 * 449;
    bool operator==(const FrameRate&) const = default;
};

inline constexpr FrameRate kRefreshRate{};

// "60", "59.94" (up to six decimals) or "60000/1001": above 0 and at most the
// refresh rate; false (rate untouched) for any other text.
bool parseFrameRate(const std::string& text, FrameRate& rate);

// Of the first `refreshes` refreshes on the display, pictures 0 ..
// picturesIn(rate, refreshes) - 1 at `rate` are presented while one of them
// stands: picture k at k x den / num seconds shows the refresh it falls in.
std::uint64_t picturesIn(FrameRate rate, std::uint64_t refreshes);

// How many pictures at `rate` show refresh R (0 or 1 when the rate is at most
// the refresh rate).
inline std::uint64_t picturesShowing(FrameRate rate, std::uint64_t refresh) {
    return picturesIn(rate, refresh + 1) - picturesIn(rate, refresh);
}

}  // namespace vexil::host
