#pragma once
// The size of an upscaled picture of the 320 x 200 screen. A whole multiple
// of it makes every screen pixel a sharp block of whole pixels, shown on a 4:3
// display by its pixel aspect; any other 4:3 or 16:9 size holds the picture at
// 4:3 in square pixels, centred between black bars, upscaled by whole pixels
// and then area-averaged to the exact size.
#include <cstdint>
#include <string>

namespace vexil::host {

struct PictureSize {
    int width = 1600;  // 5 x 6 blocks: 4:3, as the emulators' upscaled shots are
    int height = 1200;

    bool wholeBlocks() const { return width % 320 == 0 && height % 200 == 0; }
    // For whole blocks: picture pixels a screen pixel covers across and down.
    int scaleX() const { return width / 320; }
    int scaleY() const { return height / 200; }
    bool operator==(const PictureSize&) const = default;
};

// The largest scale either way: 7,680 x 4,800; other sizes stay within it.
inline constexpr int kMaxPictureScale = 24;

// "WxH": a whole multiple of 320x200, each side at most kMaxPictureScale
// times; or an exact 4:3 or 16:9 size with even sides (the video's chroma
// takes pixels in pairs), at least 320x200 and at most 7680x4800. False (size
// untouched) for any other text.
bool parsePictureSize(const std::string& text, PictureSize& size);

}  // namespace vexil::host
