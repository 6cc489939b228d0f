// The one curve both effects move on: the values are data, so a slip in one
// entry shows in the counts, the sum or the shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "picture/wave_table.h"

namespace {

using vexil::WaveTable;

TEST(WaveTable, SpotValuesAroundTheFlanksAndThePlateau) {
    // Neighbouring pairs pin where the value changes, such as 14 and 15 or 142 and 143.
    const std::pair<int, int> cases[] = {{0, 0},    {14, 0},   {15, 1},   {64, 16},  {100, 28},
                                         {113, 30}, {114, 31}, {128, 31}, {142, 31}, {143, 30},
                                         {192, 15}, {240, 1},  {241, 0},  {255, 0}};
    for (const auto& [index, value] : cases) EXPECT_EQ(WaveTable[index], value) << "entry " << index;
}

TEST(WaveTable, CountsAndSum) {
    // Entries 0 to 14 and 241 to 255 make the 30 zeros; 114 to 142 make the 29 entries at the
    // peak.
    EXPECT_EQ(std::count(WaveTable.begin(), WaveTable.end(), 0), 30);
    EXPECT_EQ(std::count(WaveTable.begin(), WaveTable.end(), 31), 29);
    for (int v = 1; v <= 30; ++v) EXPECT_GE(std::count(WaveTable.begin(), WaveTable.end(), v), 5) << "value " << v;
    EXPECT_EQ(std::accumulate(WaveTable.begin(), WaveTable.end(), 0), 3959);
}

TEST(WaveTable, RisesThenFallsInStepsOfOneAcrossTheWrap) {
    for (int i = 0; i < 256; ++i) {
        // The modulo pairs entry 255 with entry 0, so an index that wraps meets no jump.
        const int step = WaveTable[(i + 1) % 256] - WaveTable[i];
        EXPECT_LE(std::abs(step), 1) << "entries " << i << " and " << (i + 1) % 256;
        // Direction is checked on the flanks alone; elsewhere only the step size is bounded.
        if (i >= 15 && i < 113) {
            EXPECT_GE(step, 0) << "entry " << i;
        }
        if (i >= 143 && i < 240) {
            EXPECT_LE(step, 0) << "entry " << i;
        }
    }
}

TEST(WaveTable, FlanksMirrorAboutTheMiddleButForFourteenPlaces) {
    // Indices where the rising side is one above its mirror: entry 64 is 16 while entry 192 is 15.
    // Entries 0 and 128 have no partner, hence the loop from 1 to 127.
    const std::set<int> higher = {15, 21, 40, 43, 46, 51, 54, 59, 64, 69, 72, 77, 80, 95};
    for (int i = 1; i <= 127; ++i) {
        EXPECT_EQ(WaveTable[i] - WaveTable[256 - i], higher.count(i) ? 1 : 0) << "entry " << i;
    }
}

}  // namespace
