/*
 * Checks the startup tables against literal values: OCR confusion rows picked by index, the
 * recent-tools bytes, the title bar button order and the bar sizes. The size assertions on the
 * first two end the test before a table that is too short is indexed.
 */
#include "Resources/StartupTables.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// The comma is left out while text is still empty, so "m" and "in" give "m,in".
std::string Joined(const std::vector<const char*>& groups)
{
    std::string text;
    for (const char* lpszGroup : groups)
        text += (text.empty() ? "" : ",") + std::string(lpszGroup);
    return text;
}

TEST(StartupTables, OcrConfusionRowsInOrder)
{
    const auto& table = OcrConfusions();
    ASSERT_EQ(table.size(), 25u);
    const struct {
        size_t nRow;
        const char* lpszGroup;
        const char* lpszConfusedWith;
    } cases[] = {
        {0, "l", "u,i,I,T"}, {3, "m", "rn"}, {8, "Nl", "M"}, {14, "nl", "m,in"},
        {16, "U", "Li"},     {19, "l)", "D"}, {21, "(l", "d"}, {24, "(", "o"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(table[c.nRow].lpszGroup, c.lpszGroup) << c.nRow;
        EXPECT_EQ(Joined(table[c.nRow].confusedWith), c.lpszConfusedWith) << c.nRow;
    }
}

TEST(StartupTables, DefaultRecentToolsAreSixLittleEndianRecords)
{
    const std::vector<BYTE>& value = DefaultRecentToolsValue();
    ASSERT_EQ(value.size(), 48u);
    const int tools[] = {16528, 16436, 16574, 16575, 16504, 16505};
    for (size_t i = 0; i < 6; ++i) {
        const BYTE* pRecord = value.data() + i * 8;
        // The low byte comes first: 16528 is 0x4090, so its record starts with 0x90, 0x40. The
        // other six bytes must be zero.
        EXPECT_EQ(pRecord[0] | (pRecord[1] << 8), tools[i]) << i;
        for (size_t j = 2; j < 8; ++j)
            EXPECT_EQ(pRecord[j], 0) << i << "," << j;
    }
}

TEST(StartupTables, TitleBarOrderAndBarSizes)
{
    EXPECT_EQ(TitleBarButtonOrder(), (std::array<int, 7>{2, 16, 4, 8, 128, 32, 64}));
    const BarSizes& sizes = GetBarSizes();
    EXPECT_EQ(sizes.sizes[0], CSize(44, 44));
    EXPECT_EQ(sizes.sizes[1], CSize(30, 45));
    EXPECT_EQ(sizes.sizes[2], CSize(68, 30));
    EXPECT_EQ(sizes.miniConsole, CSize(30, 30));
}

} // namespace
} // namespace tv
