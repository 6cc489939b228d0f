// The table new stars take their x and y from: the integers of -210..209 of
// magnitude 10 or more but 189, the rows the first stars rest on, and a
// shuffle that spreads every few consecutive stars over the whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/starfield.h"

namespace {

using vexil::StarPositionTable;

TEST(StarPositionTable, HoldsEachCandidateOnceButOneHundredEightyNine) {
    std::vector<int> expected;
    for (int v = -210; v <= 209; ++v) {
        if (std::abs(v) >= 10 && v != 189) expected.push_back(v);
    }
    std::vector<int> values(StarPositionTable.begin(), StarPositionTable.end());
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, expected);
}

TEST(StarPositionTable, TellingRows) {
    const std::pair<int, int> rows[] = {{0, -35},  {2, -106}, {30, 139}, {32, 156},  {34, -167},
                                        {198, 13}, {200, -145}, {202, 83}, {228, 140}, {230, 203},
                                        {232, 164}, {396, 157}, {398, 28}};
    for (const auto& [entry, value] : rows) EXPECT_EQ(StarPositionTable[entry], value) << "entry " << entry;
}

// Only the even entries are read: they alone must reach both ends and be
// spread evenly, every 20 of them in a row over the four quarters of the
// range, so that no run of new stars bunches on one side.
TEST(StarPositionTable, EveryTwentyEntriesOfAParitySpreadOverTheRange) {
    int evenMin = 0;
    int evenMax = 0;
    for (int e = 0; e < 400; e += 2) {
        evenMin = std::min<int>(evenMin, StarPositionTable[e]);
        evenMax = std::max<int>(evenMax, StarPositionTable[e]);
    }
    EXPECT_EQ(evenMin, -209);
    EXPECT_EQ(evenMax, 209);

    for (int parity = 0; parity < 2; ++parity) {
        for (int start = parity; start < 400; start += 40) {
            int quarters[4] = {};
            for (int e = start; e < start + 40; e += 2) ++quarters[(StarPositionTable[e] + 210) / 105];
            for (int q = 0; q < 4; ++q) {
                EXPECT_GE(quarters[q], 4) << "entries from " << start << ", quarter " << q;
                EXPECT_LE(quarters[q], 6) << "entries from " << start << ", quarter " << q;
            }
        }
    }
}

}  // namespace
