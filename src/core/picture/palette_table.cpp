#include "picture/palette_table.h"

#include <algorithm>

#include "machine/machine_services.h"

namespace vexil {

namespace {

// Entries 64..83: black, teal shades running into deep blue (ball ornaments),
// eight greys in steps of 8 (font strokes), then black.
constexpr std::uint8_t kFixedColours[20][3] = {
    {0, 0, 0},    {16, 48, 40}, {12, 44, 40}, {8, 40, 40},  {8, 28, 36},
    {4, 24, 32},  {0, 4, 28},   {0, 8, 24},   {4, 4, 4},    {12, 12, 12},
    {20, 20, 20}, {28, 28, 28}, {36, 36, 36}, {44, 44, 44}, {52, 52, 52},
    {60, 60, 60}, {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
};

constexpr std::size_t kFixedFirst = 64;
constexpr std::size_t kGreyRampFirst = 84;

}  // namespace

PaletteTable::PaletteTable() {
    for (std::size_t i = 0; i < 20; ++i) {
        std::copy(std::begin(kFixedColours[i]), std::end(kFixedColours[i]),
                  entries_.begin() + static_cast<std::ptrdiff_t>((kFixedFirst + i) * 3));
    }
}

void PaletteTable::build() {
    for (std::uint8_t c = 0; c < 64; c += 2) {
        const std::size_t k = c / 2u;
        // Rising then falling blue, so a plasma colour that wraps 63 -> 0
        // passes from black to black without an edge.
        entries_[k * 3 + 2] = c;
        entries_[(63 - k) * 3 + 2] = c;
        const std::size_t grey = (kGreyRampFirst + k) * 3;
        entries_[grey] = entries_[grey + 1] = entries_[grey + 2] = c;
    }
}

void PaletteTable::load(MachineServices& machine) const {
    machine.setDacBlock(64, 144, entries_.data() + 64 * 3);
    machine.setDacBlock(0, 192, entries_.data());
}

}  // namespace vexil
