#pragma once
// The size of an upscaled picture of the 320 x 200 screen: a whole number of
// pixels across and down for each screen pixel, so nearest neighbour keeps
// every pixel a sharp block.
#include <cstdint>
#include <string>

namespace vexil::host {

struct PictureSize {
    int width = 1600;  // 5 x 6 blocks: 4:3, as the emulators' upscaled shots are
    int height = 1200;

    int scaleX() const { return width / 320; }
    int scaleY() const { return height / 200; }
    bool operator==(const PictureSize&) const = default;
};

// The largest scale either way: 7,680 x 4,800.
inline constexpr int kMaxPictureScale = 24;

// "WxH" with W a multiple of 320 and H a multiple of 200, each at most
// kMaxPictureScale times; false (size untouched) for any other text.
bool parsePictureSize(const std::string& text, PictureSize& size);

}  // namespace vexil::host
