#include "host/desktop/software_scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vexil::host {

namespace {

// a + (b - a) * w / 256 on all four bytes, two at a time.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w)) & 0xFF00FF00u;
    return rb | ag;
}

// The window's pixels are written once a refresh and read by no one here:
// stores that bypass the cache spare the reads a normal store would make first.
inline void copyRow(std::uint32_t* out, const std::uint32_t* in, std::size_t n) {
#ifdef __SSE2__
    std::size_t i = 0;
    for (; i < n && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i) out[i] = in[i];
    for (; i + 4 <= n; i += 4) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    }
    for (; i < n; ++i) out[i] = in[i];
#else
    std::memcpy(out, in, n * 4);
#endif
}

inline void storesDone() {
#ifdef __SSE2__
    _mm_sfence();
#endif
}

}  // namespace

void SoftwareScaler::configure(const Placement& placement, ScaleMode scale) {
    picture_ = placement.picture;
    columns_ = axisTaps(kScreenWidth, picture_.w, scale, placement.prescale);
    rows_ = axisTaps(kScreenHeight, picture_.h, scale, placement.prescale);
    columnsBlend_ = std::any_of(columns_.begin(), columns_.end(), [](const AxisTap& t) { return t.blends(); });
    replicate_ = 0;
    if (!columnsBlend_ && picture_.w % kScreenWidth == 0) {
        const int k = picture_.w / kScreenWidth;
        bool exact = true;
        for (int x = 0; x < picture_.w; ++x) exact = exact && columns_[static_cast<std::size_t>(x)].a == x / k;
        if (exact) replicate_ = k;
    }
    scaledRows_.assign(static_cast<std::size_t>(kScreenHeight) * static_cast<std::size_t>(picture_.w), 0);
    rowNeeded_.assign(kScreenHeight, false);
    for (const AxisTap& t : rows_) {
        rowNeeded_[t.a] = true;
        rowNeeded_[t.b] = true;
    }
}

void SoftwareScaler::draw(const ScreenPicture& screen, const ColourTable& colours, std::uint8_t* target, int pitch) {
    const auto width = static_cast<std::size_t>(picture_.w);
    const int replicate = replicate_;  // a local: the stores below cannot change it
    std::array<std::uint32_t, kScreenWidth> widened{};
    for (int y = 0; y < kScreenHeight; ++y) {
        if (!rowNeeded_[static_cast<std::size_t>(y)]) continue;
        const std::uint8_t* src = screen.pixels.data() + static_cast<std::size_t>(y) * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) widened[static_cast<std::size_t>(x)] = colours[src[x]];
        std::uint32_t* out = scaledRows_.data() + static_cast<std::size_t>(y) * width;
        if (replicate > 0) {
            // Each source pixel covers a whole number of drawable pixels.
            std::uint32_t* o = out;
            for (int x = 0; x < kScreenWidth; ++x) {
                const std::uint32_t c = widened[static_cast<std::size_t>(x)];
                for (int r = 0; r < replicate; ++r) *o++ = c;
            }
        } else if (columnsBlend_) {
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
            copyRow(out, a, width);
        } else {
            // Byte by byte in 16 bits, which the compiler turns into wide multiplies.
            const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
            const auto* pb = reinterpret_cast<const std::uint8_t*>(scaledRows_.data() + static_cast<std::size_t>(t.b) * width);
            auto* po = reinterpret_cast<std::uint8_t*>(out);
            const std::uint16_t wb = t.weightB;
            const auto wa = static_cast<std::uint16_t>(256 - wb);
            for (std::size_t i = 0; i < width * 4; ++i) {
                po[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pa[i] * wa + pb[i] * wb) >> 8);
            }
        }
        rowStart += pitch;
    }
    storesDone();
}

}  // namespace vexil::host
