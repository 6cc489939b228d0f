#include "effects/plasma_band.h"

#include <cstring>

#include "picture/wave_table.h"

namespace vexil {

namespace {

constexpr int kCellsPerRow = kScreenWidth / 4;

// The four column waves of one row, summed per cell. They start at the same
// phases on every row, so the profile is the same for every row that shares
// the third wave's step.
void columnProfile(const std::array<std::uint8_t, 4>& columnPhase, std::uint8_t c2Step,
                   std::array<std::uint8_t, kCellsPerRow>& profile) {
    std::uint8_t c0 = columnPhase[0];
    std::uint8_t c1 = columnPhase[1];
    std::uint8_t c2 = columnPhase[2];
    std::uint8_t c3 = columnPhase[3];
    for (int cell = 0; cell < kCellsPerRow; ++cell) {
        profile[cell] = static_cast<std::uint8_t>(WaveTable[c0] + WaveTable[c1] + WaveTable[c2] + WaveTable[c3]);
        c0 = static_cast<std::uint8_t>(c0 + 4);
        c1 = static_cast<std::uint8_t>(c1 + 1);
        c2 = static_cast<std::uint8_t>(c2 + c2Step);
        c3 = static_cast<std::uint8_t>(c3 + 1);
    }
}

}  // namespace

void PlasmaBand::render(FrameBuffer& frame) {
    if (bandHeight <= 0) return;  // gone: nothing drawn, the phases stand still

    std::array<std::uint8_t, 4> rowPhase = rowSeed;
    std::array<std::uint8_t, kCellsPerRow> profile{};
    int profileStep = -1;

    std::size_t offset = bandTop;
    for (auto rowsLeft = static_cast<std::uint16_t>(bandHeight); rowsLeft > 0; --rowsLeft) {
        // The band always ends on the last row; a top edge that does not
        // agree with the height must not write past the frame.
        if (offset + kScreenWidth > FrameBuffer::kBytes) break;
        std::uint8_t* const row = frame.pixels.data() + offset;

        const auto c2Step = static_cast<std::uint8_t>(5 + rowsLeft / 128);
        if (c2Step != profileStep) {
            columnProfile(columnPhase, c2Step, profile);
            profileStep = c2Step;
        }
        // The colour offset is the stored phase, the same for every cell of
        // the frame; the byte sum wraps before the shift, so 63 runs into 0
        // where the blue ramp is black again.
        const auto rowSum = static_cast<std::uint8_t>(columnPhase[1] + WaveTable[rowPhase[0]] + WaveTable[rowPhase[1]] +
                                                      WaveTable[rowPhase[2]] + WaveTable[rowPhase[3]]);
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            const std::uint32_t colour = static_cast<std::uint8_t>(profile[cell] + rowSum) >> 2;
            const std::uint32_t four = colour * 0x01010101u;
            std::memcpy(row + cell * 4, &four, 4);
        }

        // The first row wave's step shrinks down the band, so its streaks
        // widen towards the bottom like water seen in perspective.
        rowPhase[0] = static_cast<std::uint8_t>(rowPhase[0] + 10 + (rowsLeft % 256) / 4 + rowsLeft / 256);
        rowPhase[1] = static_cast<std::uint8_t>(rowPhase[1] + 5);
        rowPhase[2] = static_cast<std::uint8_t>(rowPhase[2] + 4);
        rowPhase[3] = static_cast<std::uint8_t>(rowPhase[3] + 2);
        offset += kScreenWidth;
    }

    columnPhase[0] = static_cast<std::uint8_t>(columnPhase[0] - phaseSpeed[0]);
    rowSeed[2] = static_cast<std::uint8_t>(rowSeed[2] - phaseSpeed[0]);
    columnPhase[1] = static_cast<std::uint8_t>(columnPhase[1] + phaseSpeed[1]);
    rowSeed[0] = static_cast<std::uint8_t>(rowSeed[0] - phaseSpeed[1]);
    columnPhase[2] = static_cast<std::uint8_t>(columnPhase[2] - phaseSpeed[2]);
    rowSeed[3] = static_cast<std::uint8_t>(rowSeed[3] + phaseSpeed[2]);
    columnPhase[3] = static_cast<std::uint8_t>(columnPhase[3] + phaseSpeed[3]);
    rowSeed[1] = static_cast<std::uint8_t>(rowSeed[1] + phaseSpeed[3]);
}

void PlasmaBand::lowerTop() {
    bandTop = static_cast<std::uint16_t>(bandTop + 320);
    bandHeight = static_cast<std::int16_t>(bandHeight - 1);
}

}  // namespace vexil
