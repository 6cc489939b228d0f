/*
 * Checks the colours that PaletteTable puts into the machine's palette registers. Each test gets
 * its palettes from loaded, which works on a new machine and a new table, so no state passes from
 * one call to the next. Varying the build and load counts shows what each step contributes and
 * that repeating one is harmless.
 */
#include <gtest/gtest.h>

#include <array>

#include "host/vm/virtual_machine.h"
#include "picture/palette_table.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb reg(const vexil::host::Palette& p, int n) {
    return {p[static_cast<std::size_t>(n) * 3], p[static_cast<std::size_t>(n) * 3 + 1],
            p[static_cast<std::size_t>(n) * 3 + 2]};
}

// The mode is set before any load, because registers that load leaves alone must show that mode's
// defaults.
vexil::host::Palette loaded(int builds, int loads) {
    vexil::host::VirtualMachine machine({});
    machine.setVideoMode(vexil::VideoMode::kGraphics320x200);
    vexil::PaletteTable table;
    for (int i = 0; i < builds; ++i) table.build();
    for (int i = 0; i < loads; ++i) table.load(machine);
    return machine.palette();
}

TEST(PaletteTable, BuildThenLoadGivesTheIntrosColours) {
    const auto p = loaded(1, 1);
    // Blue climbs by 2 a register to 62 at 31, holds at 32, then falls as 2 * (63 - n), so 33
    // gives 60. The greys listed from 85 to 115 fit 2 * (n - 84), so 112 gives 56.
    const std::pair<int, Rgb> cases[] = {
        {0, {0, 0, 0}},     {1, {0, 0, 2}},      {31, {0, 0, 62}},     {32, {0, 0, 62}},     {33, {0, 0, 60}},
        {62, {0, 0, 2}},    {63, {0, 0, 0}},     {64, {0, 0, 0}},      {65, {16, 48, 40}},   {71, {0, 8, 24}},
        {72, {4, 4, 4}},    {79, {60, 60, 60}},  {80, {0, 0, 0}},      {83, {0, 0, 0}},      {84, {0, 0, 0}},
        {85, {2, 2, 2}},    {112, {56, 56, 56}}, {115, {62, 62, 62}},  {116, {0, 0, 0}},     {207, {0, 0, 0}},
    };
    for (const auto& [n, rgb] : cases) EXPECT_EQ(reg(p, n), rgb) << "register " << n;
    // The blue ramp loops: neighbours differ by at most 2, 63 and 0 included.
    for (int n = 0; n < 64; ++n) EXPECT_LE(std::abs(reg(p, n)[2] - reg(p, (n + 1) % 64)[2]), 2) << n;
}

TEST(PaletteTable, LoadLeavesRegistersAbove207AtTheModesDefaults) {
    const auto p = loaded(1, 1);
    const auto defaults = vexil::host::defaultMode13Palette();
    for (int n = 208; n < 256; ++n) EXPECT_EQ(reg(p, n), reg(defaults, n)) << n;
}

TEST(PaletteTable, BuildingOrLoadingTwiceChangesNothing) {
    EXPECT_EQ(loaded(2, 1), loaded(1, 1));
    EXPECT_EQ(loaded(1, 2), loaded(1, 1));
}

// Register 65 shows its colour with no build, while register 31, blue 62 after a build, stays
// black.
TEST(PaletteTable, LoadingBeforeBuildingLeavesTheRampsBlack) {
    const auto p = loaded(0, 1);
    EXPECT_EQ(reg(p, 31), (Rgb{0, 0, 0}));
    EXPECT_EQ(reg(p, 100), (Rgb{0, 0, 0}));
    EXPECT_EQ(reg(p, 65), (Rgb{16, 48, 40}));
}

}  // namespace
