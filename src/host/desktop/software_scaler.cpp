#include "host/desktop/software_scaler.h"

#include <algorithm>
#include <cstring>

namespace vexil::host {

namespace {

// a + (b - a) * w / 256 on all four bytes, two at a time.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w)) & 0xFF00FF00u;
    return rb | ag;
}

}  // namespace

void SoftwareScaler::configure(const Placement& placement, ScaleMode scale) {
    picture_ = placement.picture;
    columns_ = axisTaps(kScreenWidth, picture_.w, scale, placement.prescale);
    rows_ = axisTaps(kScreenHeight, picture_.h, scale, placement.prescale);
    columnsBlend_ = std::any_of(columns_.begin(), columns_.end(), [](const AxisTap& t) { return t.blends(); });
    scaledRows_.assign(static_cast<std::size_t>(kScreenHeight) * static_cast<std::size_t>(picture_.w), 0);
    rowNeeded_.assign(kScreenHeight, false);
    for (const AxisTap& t : rows_) {
        rowNeeded_[t.a] = true;
        rowNeeded_[t.b] = true;
    }
}

void SoftwareScaler::draw(const ScreenPicture& screen, const ColourTable& colours, std::uint8_t* target, int pitch) {
    const auto width = static_cast<std::size_t>(picture_.w);
    std::array<std::uint32_t, kScreenWidth> widened{};
    for (int y = 0; y < kScreenHeight; ++y) {
        if (!rowNeeded_[static_cast<std::size_t>(y)]) continue;
        const std::uint8_t* src = screen.pixels.data() + static_cast<std::size_t>(y) * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) widened[static_cast<std::size_t>(x)] = colours[src[x]];
        std::uint32_t* out = scaledRows_.data() + static_cast<std::size_t>(y) * width;
        if (columnsBlend_) {
            for (std::size_t x = 0; x < width; ++x) {
                const AxisTap& t = columns_[x];
                out[x] = blend(widened[t.a], widened[t.b], t.weightB);
            }
        } else {
            for (std::size_t x = 0; x < width; ++x) out[x] = widened[columns_[x].a];
        }
    }
    std::uint8_t* rowStart = target + static_cast<std::ptrdiff_t>(picture_.y) * pitch +
                             static_cast<std::ptrdiff_t>(picture_.x) * 4;
    for (const AxisTap& t : rows_) {
        auto* out = reinterpret_cast<std::uint32_t*>(rowStart);
        const std::uint32_t* a = scaledRows_.data() + static_cast<std::size_t>(t.a) * width;
        if (!t.blends()) {
            std::memcpy(out, a, width * 4);
        } else {
            const std::uint32_t* b = scaledRows_.data() + static_cast<std::size_t>(t.b) * width;
            for (std::size_t x = 0; x < width; ++x) out[x] = blend(a[x], b[x], t.weightB);
        }
        rowStart += pitch;
    }
}

}  // namespace vexil::host
