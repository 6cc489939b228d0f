/*
 * Fills a YUV 4:2:0 frame from an indexed screen and its palette by one of two paths, which the
 * constructor chooses and framed_ records. For whole blocks without a filter, the palette alone
 * goes through swscale into the yuv_ tables; luma is then looked up and repeated, and chroma is
 * averaged from table entries. Otherwise the scaler draws the picture into rgb_ and swscale
 * converts all of it. The tables persist between calls, so an unchanged palette costs nothing.
 */
#include "screen_yuv.h"

#include <cstring>
#include <stdexcept>

#include "host/pictures/wide_palette.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace vexil::host {

ScreenToYuv::ScreenToYuv(PictureSize size, PictureFilter filter) : size_(size) {
    // The 256 colours as one row of an RGB picture.
    paletteToYuv_ = sws_getContext(256, 1, AV_PIX_FMT_RGB24, 256, 1, AV_PIX_FMT_YUV444P,
                                   SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!paletteToYuv_) throw std::runtime_error("cannot set up the colour conversion (swscale)");
    // Full-range RGB comes in (the 1) and limited-range BT.709 goes out (the 0); 1 << 16 is 1.0 in
    // fixed point, so contrast and saturation stay as they are.
    sws_setColorspaceDetails(paletteToYuv_, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                             0, 0, 1 << 16, 1 << 16);
    if (!size.wholeBlocks() || filter != PictureFilter::None) {
        framed_ = std::make_unique<ScreenScaler>(size, filter);
        rgb_.resize(static_cast<std::size_t>(size.width) * size.height * 4);
        rgbToYuv_ = sws_getContext(size.width, size.height, AV_PIX_FMT_BGR0, size.width, size.height, AV_PIX_FMT_YUV420P,
                                   SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!rgbToYuv_) throw std::runtime_error("cannot set up the colour conversion (swscale)");
        sws_setColorspaceDetails(rgbToYuv_, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
        // The column tables stay empty here; convertFramed never reads them.
        return;
    }
    const int chromaWidth = size.width / 2;
    leftColumn_.resize(chromaWidth);
    rightColumn_.resize(chromaWidth);
    // Chroma column cx covers picture columns 2cx and 2cx + 1. At scaleX 3, cx = 1 covers columns
    // 2 and 3, which belong to screen columns 0 and 1; at an even scale both belong to the same
    // one.
    for (int cx = 0; cx < chromaWidth; ++cx) {
        leftColumn_[cx] = 2 * cx / size.scaleX();
        rightColumn_[cx] = (2 * cx + 1) / size.scaleX();
    }
}

ScreenToYuv::~ScreenToYuv() {
    sws_freeContext(paletteToYuv_);
    sws_freeContext(rgbToYuv_);
}

void ScreenToYuv::convertFramed(ScreenPixels screen, const Palette& palette, AVFrame& frame) {
    const int stride = size_.width * 4;
    framed_->draw(screen, palette, PixelLayout::Bgr0, rgb_.data(), stride);
    const std::uint8_t* src[4] = {rgb_.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {stride, 0, 0, 0};
    sws_scale(rgbToYuv_, src, srcStride, 0, size_.height, frame.data, frame.linesize);
}

void ScreenToYuv::convertPalette(const Palette& palette) {
    // The flag is needed because convertedPalette_ starts zeroed: a first palette of zeros would
    // compare equal and leave yuv_ at 0, while limited-range black is Y 16, U and V 128.
    if (paletteConverted_ && palette == convertedPalette_) return;
    const WidePalette rgb = widenPalette(palette);
    const std::uint8_t* src[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {256 * 3, 0, 0, 0};
    std::uint8_t* dst[4] = {yuv_[0].data(), yuv_[1].data(), yuv_[2].data(), nullptr};
    const int dstStride[4] = {256, 256, 256, 0};
    sws_scale(paletteToYuv_, src, srcStride, 0, 1, dst, dstStride);
    convertedPalette_ = palette;
    paletteConverted_ = true;
}

void ScreenToYuv::convert(ScreenPixels screen, const Palette& palette, AVFrame& frame) {
    if (framed_) {
        convertFramed(screen, palette, frame);
        return;
    }
    convertPalette(palette);
    const int sx = size_.scaleX();
    const int sy = size_.scaleY();

    // Luma: one picture row from each screen row, repeated down the block.
    for (int y = 0; y < kScreenHeight; ++y) {
        // Rows are linesize apart, which may exceed the width, so only size_.width bytes of each
        // row are written.
        std::uint8_t* first = frame.data[0] + static_cast<std::ptrdiff_t>(y) * sy * frame.linesize[0];
        const std::uint8_t* in = screen.data() + static_cast<std::size_t>(y) * kScreenWidth;
        std::uint8_t* out = first;
        for (int x = 0; x < kScreenWidth; ++x, out += sx) std::memset(out, yuv_[0][in[x]], sx);
        for (int r = 1; r < sy; ++r) std::memcpy(first + r * frame.linesize[0], first, size_.width);
    }

    // Chroma: each sample covers two picture rows and two columns, which may
    // fall on two screen rows and two screen columns.
    const int chromaWidth = size_.width / 2;
    // No screen row is -1, so the first chroma row is always computed and never copied from above
    // the plane.
    int lastTop = -1;
    int lastBottom = -1;
    for (int cy = 0; cy < size_.height / 2; ++cy) {
        const int top = 2 * cy / sy;
        const int bottom = (2 * cy + 1) / sy;
        for (int plane = 1; plane <= 2; ++plane) {
            std::uint8_t* out = frame.data[plane] + static_cast<std::ptrdiff_t>(cy) * frame.linesize[plane];
            // Both source rows are those of the chroma row above, so its samples are too. At
            // scaleY 4, cy = 0 and cy = 1 both lie in screen row 0, and the second is copied.
            if (top == lastTop && bottom == lastBottom) {
                std::memcpy(out, out - frame.linesize[plane], chromaWidth);
                continue;
            }
            const auto& lut = yuv_[plane];
            const std::uint8_t* a = screen.data() + static_cast<std::size_t>(top) * kScreenWidth;
            const std::uint8_t* b = screen.data() + static_cast<std::size_t>(bottom) * kScreenWidth;
            for (int cx = 0; cx < chromaWidth; ++cx) {
                const int l = leftColumn_[cx];
                const int r = rightColumn_[cx];
                // Adding 2 rounds to nearest: 100, 100, 101 and 101 give 404 >> 2 = 101.
                out[cx] = static_cast<std::uint8_t>((lut[a[l]] + lut[a[r]] + lut[b[l]] + lut[b[r]] + 2) >> 2);
            }
        }
        // Updated only after both planes; done inside the plane loop, V would copy its previous
        // row whenever U had just been computed.
        lastTop = top;
        lastBottom = bottom;
    }
}

}  // namespace vexil::host
