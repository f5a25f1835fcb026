/*
 * Checks how an image region, a page number with a rectangle, is stored, read back and joined with
 * another region. SameRegion compares the page and all four edges, because a region without a page
 * is expected to have its default rectangle too. The stored form is checked byte by byte, and
 * reading is checked for its result and for where it leaves the stream.
 */
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/ImageRegion.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

bool SameRegion(const tagImageRegion& a, const tagImageRegion& b)
{
    return a.page == b.page && a.rect.left == b.rect.left && a.rect.top == b.rect.top
           && a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom;
}

TEST(ImageRegion, WrittenAndReadBack)
{
    struct Case {
        tagImageRegion region;
        Bytes bytes;
    };
    // A region without a page is stored as 0xFFFF with no rectangle behind it. Numbers go out high
    // byte first, and right comes before top: the 300 that is third in the RECT is the second edge
    // in the stream, as 0x012C.
    const Case cases[] = {
        {tagImageRegion(), {0xFF, 0xFF}},
        // left, right, top, bottom
        {tagImageRegion(3, RECT{10, 20, 300, 0x01020304}),
         {0x00, 0x03, 0, 0, 0, 10, 0, 0, 0x01, 0x2C, 0, 0, 0, 20, 0x01, 0x02, 0x03, 0x04}},
        {tagImageRegion(0, RECT{-1, 0, 5, 6}),
         {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region.page);
        CZuzWriter writer("");
        c.region.Write(writer);
        // A byte of the next field follows: the region must stop before it.
        const BYTE next = 0x5A;
        writer.WriteValue(&next, 1);
        ASSERT_EQ(writer.GetPosition(), static_cast<LONG>(c.bytes.size() + 1));
        EXPECT_EQ(Bytes(writer.GetBuffer(), writer.GetBuffer() + c.bytes.size()), c.bytes);

        CZuzReader reader(writer, nullptr);
        // Starts from other values, so that reading a region of none has to clear them.
        tagImageRegion read(7, RECT{1, 2, 3, 4});
        EXPECT_TRUE(read.Read(reader));
        EXPECT_TRUE(SameRegion(read, c.region));
        EXPECT_EQ(reader.GetPosition(), static_cast<LONG>(c.bytes.size()));
    }
}

TEST(ImageRegion, TruncatedRegionReadsAsNone)
{
    // Writes 6 of the 18 bytes a full region takes. The page and edge that can still be read must
    // not survive the failure.
    CZuzWriter writer("");
    const int16_t nPage = 2;
    const LONG left = 10;
    writer.WriteValue(&nPage, 2);
    writer.WriteValue(&left, 4);
    CZuzReader reader(writer, nullptr);
    tagImageRegion read(7, RECT{1, 2, 3, 4});
    EXPECT_FALSE(read.Read(reader));
    EXPECT_TRUE(SameRegion(read, tagImageRegion()));
}

TEST(ImageRegion, Union)
{
    const tagImageRegion none;
    const tagImageRegion a(1, RECT{10, 20, 30, 40});
    const tagImageRegion b(2, RECT{25, 5, 50, 35});
    const tagImageRegion inside(1, RECT{12, 22, 14, 24});
    struct Case {
        const char* name;
        tagImageRegion target;
        tagImageRegion other;
        tagImageRegion expected;
    };
    const Case cases[] = {
        {"none with set", none, a, a},
        {"set with none", a, none, a},
        {"none with none", none, none, none},
        // The page stays the target's.
        {"overlapping", a, b, tagImageRegion(1, RECT{10, 5, 50, 40})},
        {"other page", b, a, tagImageRegion(2, RECT{10, 5, 50, 40})},
        {"contained", a, inside, a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is the box around both: left 10, top 5, right 50 and bottom 40 for a and b.
        tagImageRegion region = c.target;
        region.Union(c.other);
        EXPECT_TRUE(SameRegion(region, c.expected));
    }
}

} // namespace
} // namespace tv
