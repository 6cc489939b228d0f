#pragma once
// The screen as the YUV 4:2:0 picture H.264 wants (BT.709, limited range).
// swscale turns the palette's colours into YUV; the blocks are laid out here,
// so that every screen pixel stays an exact scaleX x scaleY block of luma, and
// each chroma sample is the mean of the four pixels it covers. Other sizes
// are drawn in RGB by the ScreenScaler and converted whole by swscale, as are
// the pictures with the CRT look, whose every row has a shade of its own.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/pictures/screen_upscale.h"

struct AVFrame;
struct SwsContext;

namespace vexil::host {

class ScreenToYuv {
public:
    // Throws std::runtime_error when swscale cannot make the conversion.
    explicit ScreenToYuv(PictureSize size, PictureFilter filter = PictureFilter::None);
    ~ScreenToYuv();
    ScreenToYuv(const ScreenToYuv&) = delete;
    ScreenToYuv& operator=(const ScreenToYuv&) = delete;

    // Fills a writable yuv420p frame of the size given.
    void convert(ScreenPixels screen, const Palette& palette, AVFrame& frame);

private:
    void convertPalette(const Palette& palette);
    void convertFramed(ScreenPixels screen, const Palette& palette, AVFrame& frame);

    PictureSize size_;
    SwsContext* paletteToYuv_ = nullptr;
    Palette convertedPalette_{};
    bool paletteConverted_ = false;
    std::array<std::array<std::uint8_t, 256>, 3> yuv_{};  // Y, U, V of each register
    std::vector<int> leftColumn_, rightColumn_;            // screen columns under each chroma column

    // Sizes that are not whole blocks, and the CRT look.
    std::unique_ptr<ScreenScaler> framed_;
    SwsContext* rgbToYuv_ = nullptr;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace vexil::host
