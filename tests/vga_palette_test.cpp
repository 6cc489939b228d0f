// The colour registers as the VGA BIOS leaves them after a switch to mode
// 13h: the registers the intro never loads (208..255) keep these for the
// whole run, and every dump record carries them.
#include <gtest/gtest.h>

#include <array>

#include "host/pc/vga_palette.h"

namespace {

using Rgb = std::array<int, 3>;

TEST(VgaPalette, Mode13DefaultsAreTheBiosTable) {
    const auto p = vexil::host::defaultMode13Palette();
    // One or two registers from each part of the table; the hue rings' levels
    // are not evenly spaced (16 in the first ring, 15 in the last), so they
    // cannot be interpolated.
    const std::pair<int, Rgb> cases[] = {
        {0, {0, 0, 0}},      {6, {42, 21, 0}},    {15, {63, 63, 63}},  {16, {0, 0, 0}},    {23, {24, 24, 24}},
        {31, {63, 63, 63}},  {33, {16, 0, 63}},   {39, {63, 0, 16}},   {49, {0, 63, 16}},  {55, {0, 16, 63}},
        {57, {39, 31, 63}},  {81, {49, 45, 63}},  {105, {7, 0, 28}},   {129, {17, 14, 28}}, {153, {22, 20, 28}},
        {177, {4, 0, 16}},   {201, {10, 8, 16}},  {225, {12, 11, 16}}, {227, {15, 11, 16}}, {229, {16, 11, 15}},
        {235, {16, 15, 11}}, {237, {15, 16, 11}}, {243, {11, 16, 15}}, {245, {11, 15, 16}}, {247, {11, 12, 16}},
        {248, {0, 0, 0}},    {255, {0, 0, 0}},
    };
    for (const auto& [n, rgb] : cases) {
        const auto i = static_cast<std::size_t>(n) * 3;
        EXPECT_EQ((Rgb{p[i], p[i + 1], p[i + 2]}), rgb) << "register " << n;
    }
}

}  // namespace
