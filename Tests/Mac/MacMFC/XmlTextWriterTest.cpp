#include "Mac/MacMFC/XmlTextWriter.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(XmlTextWriter, StartsEmptyWithRoomFor10240Bytes)
{
    const CXmlTextWriter writer;
    EXPECT_EQ(writer.GetLength(), 0);
    EXPECT_EQ(writer.GetCapacity(), 10240);
    EXPECT_EQ(writer.GetDepth(), 0);
}

} // namespace
} // namespace tv
