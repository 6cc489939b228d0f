/*
 * Fits the 320 x 200 picture into a drawable and works out which source pixels each drawable
 * column or row takes. The placement gives the rectangle and, for sharp scaling, a whole factor;
 * the taps are then computed one axis at a time from that axis's size and the same factor. Nothing
 * is kept between calls.
 */
#include "host/pictures/picture_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "machine/video_memory.h"

namespace vexil::host {

namespace {

// The largest rectangle of aspect num:den inside the drawable, centred.
PixelRect fitAspect(int w, int h, int num, int den) {
    PixelRect r;
    // Cross-multiplying finds the limiting side without a division, and half the divisor rounds
    // the other side to nearest: 4:3 in 1920 x 1080 is limited by height and gives 1440 x 1080 at
    // x = 240.
    if (static_cast<long>(w) * den <= static_cast<long>(h) * num) {
        r.w = w;
        r.h = static_cast<int>((static_cast<long>(w) * den + num / 2) / num);
    } else {
        r.h = h;
        r.w = static_cast<int>((static_cast<long>(h) * num + den / 2) / den);
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// Whole factors per axis: 1:1 for square pixels; for 4:3, the pair whose
// ratio comes closest to the monitor's 5:6 pixels, the larger picture on a tie.
bool integerFactors(int w, int h, AspectMode aspect, int& fx, int& fy) {
    const int maxX = w / kScreenWidth;
    const int maxY = h / kScreenHeight;
    if (maxX < 1 || maxY < 1) return false;
    if (aspect == AspectMode::Square) {
        fx = fy = std::min(maxX, maxY);
        return true;
    }
    double bestError = 1e9;
    long bestArea = -1;
    for (int x = 1; x <= maxX; ++x) {
        for (int y = 1; y <= maxY; ++y) {
            const double error = std::fabs(static_cast<double>(y) / x - 6.0 / 5.0);
            const long area = static_cast<long>(x) * y;
            // The tolerance lets equally close ratios tie, so area decides. 1920 x 1080 allows
            // factors up to 6 and 5, and 4 x 5 wins with an error of 0.05.
            if (error < bestError - 1e-9 || (error < bestError + 1e-9 && area > bestArea)) {
                bestError = error;
                bestArea = area;
                fx = x;
                fy = y;
            }
        }
    }
    return true;
}

}  // namespace

Placement placePicture(int drawableW, int drawableH, ScaleMode scale, AspectMode aspect) {
    Placement p;
    drawableW = std::max(drawableW, 1);
    drawableH = std::max(drawableH, 1);
    if (scale == ScaleMode::Integer) {
        int fx = 1, fy = 1;
        if (integerFactors(drawableW, drawableH, aspect, fx, fy)) {
            p.picture.w = kScreenWidth * fx;
            p.picture.h = kScreenHeight * fy;
            p.picture.x = (drawableW - p.picture.w) / 2;
            p.picture.y = (drawableH - p.picture.h) / 2;
            return p;
        }
        scale = ScaleMode::Sharp;  // a drawable smaller than the picture: shrink to fit
    }
    p.picture = aspect == AspectMode::FourThree ? fitAspect(drawableW, drawableH, 4, 3)
                                                : fitAspect(drawableW, drawableH, kScreenWidth, kScreenHeight);
    p.picture.w = std::max(p.picture.w, 1);
    p.picture.h = std::max(p.picture.h, 1);
    if (scale == ScaleMode::Sharp) {
        // The smaller axis decides, so the enlarged picture exceeds the target on neither axis
        // unless the factor is held at 1: 1440 x 1080 gives min(4, 5) = 4.
        p.prescale = std::max(1, std::min(p.picture.w / kScreenWidth, p.picture.h / kScreenHeight));
    }
    return p;
}

std::vector<AxisTap> axisTaps(int sourceSize, int targetSize, ScaleMode scale, int prescale) {
    std::vector<AxisTap> taps(static_cast<std::size_t>(std::max(targetSize, 0)));
    const bool sharp = scale == ScaleMode::Sharp && prescale > 0;
    const int inner = sharp ? sourceSize * prescale : sourceSize;
    for (int d = 0; d < targetSize; ++d) {
        AxisTap& t = taps[static_cast<std::size_t>(d)];
        if (!sharp) {
            // Takes the source pixel under the drawable pixel's centre, doubled to stay in whole
            // numbers.
            const int s = std::min(static_cast<int>((2L * d + 1) * sourceSize / (2L * targetSize)), sourceSize - 1);
            t.a = t.b = static_cast<std::uint16_t>(s);
            continue;
        }
        // The linear filter's sample point in the intermediate picture, texel centres at i + 0.5.
        const double u = (d + 0.5) * inner / targetSize - 0.5;
        int i0 = static_cast<int>(std::floor(u));
        double f = u - i0;
        // When enlarging, the first and last centres can fall outside the outermost texel centres;
        // the edge pixel is then used unblended.
        if (i0 < 0) {
            i0 = 0;
            f = 0;
        }
        if (i0 >= inner - 1) {
            i0 = inner - 1;
            f = 0;
        }
        // Dividing by the factor turns intermediate texels back into source pixels. With 320 to
        // 1440 and factor 4, d = 4 gives u = 3.5, so source pixels 0 and 1 blend at weight 128.
        t.a = static_cast<std::uint16_t>(i0 / prescale);
        t.b = static_cast<std::uint16_t>(std::min(i0 + 1, inner - 1) / prescale);
        t.weightB = static_cast<std::uint16_t>(std::lround(f * 256));
        // A fraction just under 1 rounds to 256, which means b alone.
        if (t.weightB == 256) {
            t.a = t.b;
            t.weightB = 0;
        }
        if (t.a == t.b) t.weightB = 0;
        if (t.weightB == 0) t.b = t.a;  // a sample that needs one source pixel names only it
    }
    return taps;
}

}  // namespace vexil::host
