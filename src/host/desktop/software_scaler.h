#pragma once
// The presentation path for machines without a GPU: one pass that widens the
// screen through the palette and scales it straight into 32-bit window pixels.
// Both scalings are linear, so a drawable row on a seam between two source
// rows is blended at the source's 320 pixels and only then scaled across;
// the window's pixels are written once, with stores that bypass the cache.
// Only what changed since the last draw is drawn again, in pieces of 16
// source pixels: between two refreshes of the running phase most of the
// picture above the band stays as it was. With the CRT filter each source
// row glows as it is widened and each drawable row is weighed by its scan
// line's pattern just before it is scaled across (crt_pattern.h).
#include <cstdint>
#include <vector>

#include "host/pictures/picture_placement.h"
#include "screen_mailbox.h"

namespace vexil::host {

// A 32-bit pixel for each palette register, in the target's own layout.
using ColourTable = std::array<std::uint32_t, 256>;

class SoftwareScaler {
public:
    // Lays out the taps for a picture rectangle; cheap enough for every resize.
    void configure(const Placement& placement, ScaleMode scale, PictureFilter filter = PictureFilter::None);

    // Drawable rows [top, bottom) that a draw wrote.
    struct RowSpan {
        int top, bottom;
    };

    // Writes the picture rectangle of a 32-bit target whose rows are `pitch`
    // bytes apart; the pixels outside the rectangle are left alone. Unless
    // `everything`, only the rows whose source changed since the last draw
    // into the same target are written. Returns the rows written.
    const std::vector<RowSpan>& draw(const ScreenPicture& screen, const ColourTable& colours, std::uint8_t* target,
                                     int pitch, bool everything);

    const PixelRect& picture() const { return picture_; }

private:
    PixelRect picture_;
    std::vector<AxisTap> columns_;
    std::vector<AxisTap> rows_;
    bool columnsBlend_ = false;
    int replicate_ = 0;  // columns that are plain whole-factor copies: the factor
    bool crt_ = false;
    std::vector<std::uint16_t> rowWeights_;  // the scan lines, one weight a drawable row
    std::array<std::uint32_t, kScreenWidth> plain_{};    // a row through the palette, before its glow
    std::array<std::uint32_t, kScreenWidth> weighed_{};  // a row after its scan line's weight
    std::array<std::array<std::uint32_t, kScreenWidth>, kScreenHeight> widened_{};  // through the palette
    std::array<std::uint32_t, kScreenWidth> seam_{};  // a blend of two widened rows
    std::vector<std::uint32_t> line_;                 // one drawable row, before it goes out
    static constexpr int kPieceWidth = 16;
    static constexpr int kPieces = kScreenWidth / kPieceWidth;
    // Drawable columns [first, end) that sample source piece p.
    std::array<int, kPieces> pieceFirst_{};
    std::array<int, kPieces> pieceEnd_{};
    std::array<std::array<bool, kPieces>, kScreenHeight> pieceChanged_{};
    std::array<bool, kScreenHeight> rowChanged_{};
    std::array<std::uint8_t, kScreenBytes> lastPixels_{};
    ColourTable lastColours_{};
    std::vector<RowSpan> written_;
};

}  // namespace vexil::host
