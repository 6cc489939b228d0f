#pragma once
// The presentation path for machines without a GPU: one pass that widens the
// screen through the palette and scales it straight into 32-bit window pixels.
// Each source row is widened and scaled across once; drawable rows that sample
// a single source row are copies of it, and only the rows on a seam between
// two source rows are blended.
#include <cstdint>
#include <vector>

#include "host/desktop/picture_placement.h"
#include "host/desktop/screen_mailbox.h"

namespace vexil::host {

// A 32-bit pixel for each palette register, in the target's own layout.
using ColourTable = std::array<std::uint32_t, 256>;

class SoftwareScaler {
public:
    // Lays out the taps for a picture rectangle; cheap enough for every resize.
    void configure(const Placement& placement, ScaleMode scale);

    // Writes the picture rectangle of a 32-bit target whose rows are `pitch`
    // bytes apart; the pixels outside the rectangle are left alone.
    void draw(const ScreenPicture& screen, const ColourTable& colours, std::uint8_t* target, int pitch);

    const PixelRect& picture() const { return picture_; }

private:
    PixelRect picture_;
    std::vector<AxisTap> columns_;
    std::vector<AxisTap> rows_;
    bool columnsBlend_ = false;
    int replicate_ = 0;  // columns that are plain whole-factor copies: the factor
    std::vector<std::uint32_t> scaledRows_;  // kScreenHeight rows of picture_.w pixels
    std::vector<bool> rowNeeded_;
};

}  // namespace vexil::host
