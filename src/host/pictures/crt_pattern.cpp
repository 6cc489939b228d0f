#include "host/pictures/crt_pattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vexil::host {

int crtScanLines(int pictureHeight) { return pictureHeight >= 800 ? 400 : 200; }

std::vector<std::uint16_t> crtRowWeights(int pictureHeight) {
    std::vector<std::uint16_t> weights(static_cast<std::size_t>(std::max(pictureHeight, 0)));
    const std::int64_t lines = crtScanLines(pictureHeight);
    for (std::size_t y = 0; y < weights.size(); ++y) {
        // The phase as an exact fraction, so rows on a line's edge are on it.
        const double t = static_cast<double>(static_cast<std::int64_t>(y) * lines % pictureHeight) / pictureHeight;
        const double c = std::cos(std::numbers::pi * t);
        weights[y] = static_cast<std::uint16_t>(std::lround(256.0 * (1.0 - kCrtGapDepth * c * c)));
    }
    return weights;
}

namespace {

// One channel's glow from its neighbours' mean (see the header).
inline std::uint8_t glow(std::uint8_t left, std::uint8_t centre, std::uint8_t right) {
    const unsigned m = (left + right + 1u) >> 1;
    return static_cast<std::uint8_t>(std::min(255u, centre + (m >> 2) + (m >> 4)));
}

}  // namespace

void crtGlowRow(const std::uint32_t* in, std::uint32_t* out, std::size_t pixels) {
    if (pixels == 0) return;
    const auto* src = reinterpret_cast<const std::uint8_t*>(in);
    auto* dst = reinterpret_cast<std::uint8_t*>(out);
    const std::size_t bytes = pixels * 4;
    if (pixels == 1) {
        for (std::size_t i = 0; i < 4; ++i) dst[i] = glow(src[i], src[i], src[i]);
        return;
    }
    for (std::size_t i = 0; i < 4; ++i) dst[i] = glow(src[i], src[i], src[i + 4]);
    std::size_t i = 4;
#ifdef __SSE2__
    // Sixteen channels at a time, all in bytes: the mean is pavgb, the
    // quarter and the sixteenth are shifts within each byte.
    const __m128i quarterMask = _mm_set1_epi8(0x3F);
    const __m128i sixteenthMask = _mm_set1_epi8(0x0F);
    for (; i + 16 + 4 <= bytes; i += 16) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i - 4));
        const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        const __m128i m = _mm_avg_epu8(left, right);
        const __m128i side = _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(m, 2), quarterMask),
                                          _mm_and_si128(_mm_srli_epi16(m, 4), sixteenthMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(centre, side));
    }
#endif
    for (; i < bytes - 4; ++i) dst[i] = glow(src[i - 4], src[i], src[i + 4]);
    for (; i < bytes; ++i) dst[i] = glow(src[i - 4], src[i], src[i]);
}

void crtWeighRow(const std::uint32_t* in, std::uint32_t* out, std::size_t pixels, std::uint16_t weight) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(in);
    auto* dst = reinterpret_cast<std::uint8_t*>(out);
    // In 16 bits (255 x 256 + 128 fits), which the compiler turns into wide multiplies.
    for (std::size_t i = 0; i < pixels * 4; ++i) {
        dst[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(src[i] * weight + 128) >> 8);
    }
}

}  // namespace vexil::host
