/*
 * Turns the 8-bit screen into 32-bit window pixels, redoing just what changed since the last draw.
 * configure works out, for one placement, which source pixels feed each column and row. draw
 * compares the picture piece by piece with the one before, recolours the changed source rows, then
 * mixes, weighs, stretches and stores the changed runs of the window rows they feed. Parts left
 * alone rely on the target still holding the previous draw, and configure does not forget the last
 * picture, so the first draw after it must be asked for everything.
 */
#include "software_scaler.h"

#include "host/pictures/crt_pattern.h"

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
    // Each byte gets a 16-bit lane of its own. The weights add up to 256, so a lane holds at most
    // 255 * 256 = 65280 and cannot carry into its neighbour; w must not exceed 256. Bytes 100 and
    // 200 with w = 64 give (19200 + 12800) / 256 = 125.
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    // Not shifted back: these bytes came down by 8 before the multiply, so the high byte of each
    // product already lies in its final place.
    const std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w)) & 0xFF00FF00u;
    return rb | ag;
}

// The window's pixels are written once a refresh and read by no one here:
// stores that bypass the cache spare the reads a normal store would make first.
inline void copyRow(std::uint32_t* out, const std::uint32_t* in, std::size_t n) {
#ifdef __SSE2__
    std::size_t i = 0;
    // _mm_stream_si128 needs an address that is a multiple of 16, so up to three pixels go out
    // singly first. The input may lie differently, hence the unaligned load.
    for (; i < n && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i) out[i] = in[i];
    for (; i + 4 <= n; i += 4) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    }
    for (; i < n; ++i) out[i] = in[i];
#else
    std::memcpy(out, in, n * 4);
#endif
}

#ifdef __SSE2__
constexpr bool kWeighsInStore = true;

// Four pixels' bytes times weight / 256, rounded, as crtWeighRow does.
inline __m128i weigh(__m128i v, __m128i weight16) {
    // A weight up to 256 fits in 16 bits: 255 * 256 + 128 = 65408. The added half rounds, so 101
    // at weight 128 is 50.5 and comes out as 51.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), weight16), half), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), weight16), half), 8);
    return _mm_packus_epi16(lo, hi);
}
#else
constexpr bool kWeighsInStore = false;
#endif

inline void storesDone() {
#ifdef __SSE2__
    // Streaming stores are weakly ordered: the fence puts them ahead of any later store, such as
    // one that tells another reader the pixels are ready.
    _mm_sfence();
#endif
}

}  // namespace

void SoftwareScaler::configure(const Placement& placement, ScaleMode scale, PictureFilter filter) {
    picture_ = placement.picture;
    crt_ = filter == PictureFilter::Crt;
    rowWeights_ = crt_ ? crtRowWeights(picture_.h) : std::vector<std::uint16_t>{};
    columns_ = axisTaps(kScreenWidth, picture_.w, scale, placement.prescale);
    rows_ = axisTaps(kScreenHeight, picture_.h, scale, placement.prescale);
    columnsBlend_ = std::any_of(columns_.begin(), columns_.end(), [](const AxisTap& t) { return t.blends(); });
    // Stays 0 unless each column is a plain copy of source x / k: at 960 pixels for 320, k is 3
    // and columns 0 to 2 read source 0. Divisibility alone does not prove this, so the taps are
    // checked.
    replicate_ = 0;
    if (!columnsBlend_ && picture_.w % kScreenWidth == 0) {
        const int k = picture_.w / kScreenWidth;
        bool exact = true;
        for (int x = 0; x < picture_.w; ++x) exact = exact && columns_[static_cast<std::size_t>(x)].a == x / k;
        if (exact) replicate_ = k;
    }
    // Starts as an empty range, first not below end, so that min and max take the first real
    // column. A piece that no column samples keeps it, and draw relies on that.
    pieceFirst_.fill(picture_.w);
    pieceEnd_.fill(0);
    for (int x = 0; x < picture_.w; ++x) {
        const AxisTap& t = columns_[static_cast<std::size_t>(x)];
        for (const int source : {static_cast<int>(t.a), static_cast<int>(t.b)}) {
            const auto p = static_cast<std::size_t>(source / kPieceWidth);
            pieceFirst_[p] = std::min(pieceFirst_[p], x);
            pieceEnd_[p] = std::max(pieceEnd_[p], x + 1);
        }
    }
    line_.assign(static_cast<std::size_t>(picture_.w), 0);
}

// The spans returned are window rows with the bottom excluded; they stay good until the next draw
// refills them.
const std::vector<SoftwareScaler::RowSpan>& SoftwareScaler::draw(const ScreenPicture& screen, const ColourTable& colours,
                                                                 std::uint8_t* target, int pitch, bool everything) {
    // A new palette alters pixels whose numbers stayed the same, which the memcmp below cannot
    // see.
    everything = everything || colours != lastColours_;
    for (std::size_t y = 0; y < kScreenHeight; ++y) {
        bool any = false;
        for (std::size_t p = 0; p < kPieces; ++p) {
            const std::size_t at = y * kScreenWidth + p * kPieceWidth;
            const bool changed =
                everything || std::memcmp(screen.pixels.data() + at, lastPixels_.data() + at, kPieceWidth) != 0;
            pieceChanged_[y][p] = changed;
            any = any || changed;
        }
        if (crt_ && any) {
            // The glow reaches one pixel into the pieces on either side.
            const auto own = pieceChanged_[y];
            // Reads the copy, not the flags being written, or a change in piece 2 would run on
            // through 3 and 4 to the row's end.
            for (std::size_t p = 0; p < kPieces; ++p) {
                pieceChanged_[y][p] = own[p] || (p > 0 && own[p - 1]) || (p + 1 < kPieces && own[p + 1]);
            }
        }
        rowChanged_[y] = any;
    }
    lastPixels_ = screen.pixels;
    lastColours_ = colours;
    written_.clear();

    for (std::size_t y = 0; y < kScreenHeight; ++y) {
        // A skipped row keeps its colours from an earlier draw in widened_, where a window row
        // that blends it with a changed neighbour still reads them.
        if (!rowChanged_[y]) continue;
        const std::uint8_t* src = screen.pixels.data() + y * kScreenWidth;
        std::uint32_t* wide = crt_ ? plain_.data() : widened_[y].data();
        for (std::size_t x = 0; x < kScreenWidth; ++x) wide[x] = colours[src[x]];
        if (crt_) crtGlowRow(plain_.data(), widened_[y].data(), kScreenWidth);
    }

    const int replicate = replicate_;  // a local: the stores below cannot change it
    std::uint32_t* line = line_.data();
    std::uint8_t* rowStart = target + static_cast<std::ptrdiff_t>(picture_.y) * pitch +
                             static_cast<std::ptrdiff_t>(picture_.x) * 4;
    for (std::size_t y = 0; y < rows_.size(); ++y, rowStart += pitch) {
        const AxisTap& t = rows_[y];
        if (!rowChanged_[t.a] && !rowChanged_[t.b]) continue;
        const int row = picture_.y + static_cast<int>(y);
        // Adjacent rows grow one span: rows 10, 11 and 12 become {10, 13}. A skipped row in
        // between starts a new one.
        if (!written_.empty() && written_.back().bottom == row) {
            ++written_.back().bottom;
        } else {
            written_.push_back({row, row + 1});
        }
        const std::uint32_t* source = widened_[t.a].data();
        if (t.blends()) {
            // Byte by byte in 16 bits, which the compiler turns into wide multiplies.
            const auto wb = static_cast<std::uint16_t>(t.weightB);
            const auto wa = static_cast<std::uint16_t>(256 - wb);
            const auto* pa = reinterpret_cast<const std::uint8_t*>(widened_[t.a].data());
            const auto* pb = reinterpret_cast<const std::uint8_t*>(widened_[t.b].data());
            auto* po = reinterpret_cast<std::uint8_t*>(seam_.data());
            for (std::size_t i = 0; i < kScreenWidth * 4; ++i) {
                po[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pa[i] * wa + pb[i] * wb) >> 8);
            }
            source = seam_.data();
        }
        const std::uint16_t weight = crt_ ? rowWeights_[y] : 256;
        // The default window's stores weigh as they go; every other way
        // weighs the whole row first.
        const bool weighInStore = crt_ && kWeighsInStore && replicate == 3;
        if (crt_ && !weighInStore) {
            crtWeighRow(source, weighed_.data(), kScreenWidth, weight);
            source = weighed_.data();
        }
        auto* out = reinterpret_cast<std::uint32_t*>(rowStart);
        // Runs of changed pieces, each scaled across and sent out in one go.
        for (std::size_t p = 0; p < kPieces;) {
            if (!pieceChanged_[t.a][p] && !pieceChanged_[t.b][p]) {
                ++p;
                continue;
            }
            const std::size_t firstPiece = p;
            while (p < kPieces && (pieceChanged_[t.a][p] || pieceChanged_[t.b][p])) ++p;
            // With whole-factor columns a piece covers exactly its own columns.
            // A picture narrower than the screen samples only some pieces:
            // the run's columns are those of the pieces that have any.
            std::size_t first = 0;
            std::size_t end = 0;
            if (replicate > 0) {
                first = firstPiece * kPieceWidth * static_cast<std::size_t>(replicate);
                end = p * kPieceWidth * static_cast<std::size_t>(replicate);
            } else {
                int lowest = picture_.w;
                int highest = 0;
                for (std::size_t q = firstPiece; q < p; ++q) {
                    lowest = std::min(lowest, pieceFirst_[q]);
                    highest = std::max(highest, pieceEnd_[q]);
                }
                // No column samples this run; p already stands past it, so the loop moves on.
                if (highest <= lowest) continue;
                first = static_cast<std::size_t>(lowest);
                end = static_cast<std::size_t>(highest);
            }
#ifdef __SSE2__
            if (replicate == 3 && (reinterpret_cast<std::uintptr_t>(out + first) & 15) == 0) {
                // The default window's factor: four source pixels make three
                // aligned stores, straight into the window.
                auto* o = reinterpret_cast<__m128i*>(out + first);
                const __m128i w16 = _mm_set1_epi16(static_cast<short>(weight));
                // Stepping by four stays inside the run only while kPieceWidth is a multiple of
                // four. Three 16-byte stores a step keep o aligned; a run that starts unaligned
                // goes through line_ and copyRow instead.
                for (std::size_t x = firstPiece * kPieceWidth; x < p * kPieceWidth; x += 4, o += 3) {
                    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
                    if (weighInStore) v = weigh(v, w16);
                    // Pixels a b c d, lowest lane first, become aaab, bbcc and cddd; _MM_SHUFFLE
                    // names its lanes from the highest down.
                    _mm_stream_si128(o, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
                    _mm_stream_si128(o + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
                    _mm_stream_si128(o + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
                }
                continue;
            }
#endif
            const std::uint32_t* in = source;
            if (weighInStore) {  // but these stores cannot
                const std::size_t at = firstPiece * kPieceWidth;
                crtWeighRow(source + at, weighed_.data() + at, (p - firstPiece) * kPieceWidth, weight);
                in = weighed_.data();
            }
            if (replicate == 3) {
                std::uint32_t* o = line + first;
                for (std::size_t x = firstPiece * kPieceWidth; x < p * kPieceWidth; ++x, o += 3) {
                    o[0] = o[1] = o[2] = in[x];
                }
            } else if (replicate > 0) {
                std::uint32_t* o = line + first;
                for (std::size_t x = firstPiece * kPieceWidth; x < p * kPieceWidth; ++x) {
                    for (int r = 0; r < replicate; ++r) *o++ = in[x];
                }
            } else if (columnsBlend_) {
                for (std::size_t x = first; x < end; ++x) {
                    const AxisTap& c = columns_[x];
                    line[x] = blend(in[c.a], in[c.b], c.weightB);
                }
            } else {
                for (std::size_t x = first; x < end; ++x) line[x] = in[columns_[x].a];
            }
            // Outside first to end, line_ may hold another row's pixels, so no more than the run
            // is copied.
            copyRow(out + first, line + first, end - first);
        }
    }
    storesDone();
    return written_;
}

}  // namespace vexil::host
