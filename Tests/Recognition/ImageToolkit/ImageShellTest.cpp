/*
 * Checks a growing list of page images: how its capacity rises, which arguments it refuses and
 * what a failed growth leaves behind. A successful add hands the pixel block over to the list, so
 * the tests do not destroy pages they have added. After a refused add the caller still owns the
 * block and has to destroy it.
 */
#include "Recognition/ImageToolkit/ImageShell.h"
#include "ToolkitTestImages.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace tv {
namespace {

using test::ShellPtr;

TEST(ImageShellTest, GrowsBy128AndKeepsThePagesInOrder)
{
    ShellPtr shell(NewShell());
    ASSERT_TRUE(shell);
    EXPECT_EQ(GetShellCount(shell.get()), 0);
    EXPECT_EQ(shell->nCapacity, 0);
    for (int i = 0; i < 130; ++i) {
        DibImage page{};
        ASSERT_EQ(CreateImage(&page, 2, 2, IMAGE_BILEVEL), 0);
        page.nTag = i;
        ASSERT_EQ(AddImage(shell.get(), &page), 0);
        // The list keeps its own record over the same block.
        EXPECT_NE(GetShellImage(shell.get(), i), &page);
        EXPECT_EQ(GetShellImage(shell.get(), i)->pInfo, page.pInfo);
        // Capacity goes up in steps of 128: the add at i = 0 takes it from 0 to 128, and the add
        // at i = 128 finds the list full and takes it to 256.
        EXPECT_EQ(shell->nCapacity, i < 128 ? 128 : 256) << i;
    }
    EXPECT_EQ(GetShellCount(shell.get()), 130);
    for (int i = 0; i < 130; ++i)
        EXPECT_EQ(GetShellImage(shell.get(), i)->nTag, i);
}

TEST(ImageShellTest, RefusesANullListOrImage)
{
    ShellPtr shell(NewShell());
    DibImage page{};
    EXPECT_EQ(AddImage(nullptr, &page), -1);
    EXPECT_EQ(AddImage(shell.get(), nullptr), -1);
    EXPECT_EQ(GetShellCount(shell.get()), 0);
}

TEST(ImageShellTest, AFailedGrowthIsReportedAndLeavesTheListAsItWas)
{
    ShellPtr shell(NewShell());
    DibImage page{};
    ASSERT_EQ(CreateImage(&page, 2, 2, IMAGE_BILEVEL), 0);
    ASSERT_EQ(AddImage(shell.get(), &page), 0);

    // A full list whose next size cannot be held.
    DibImage** ppItems = shell->ppItems;
    // One more step of 128 would give INT_MAX + 28, which an int cannot hold.
    shell->nCount = shell->nCapacity = INT_MAX - 100;
    DibImage another{};
    ASSERT_EQ(CreateImage(&another, 2, 2, IMAGE_BILEVEL), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AddImage(shell.get(), &another), -1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("AddImage: Out of memory."), std::string::npos) << log;
    EXPECT_EQ(shell->ppItems, ppItems);
    EXPECT_EQ(shell->nCount, INT_MAX - 100);
    EXPECT_EQ(shell->nCapacity, INT_MAX - 100);

    // The block is still the caller's.
    DestroyImage(&another);
    // The true numbers go back before the shell is released, since only one real record stands
    // behind the claimed count.
    shell->nCount = 1;
    shell->nCapacity = 128;
    EXPECT_EQ(GetShellImage(shell.get(), 0)->pInfo, page.pInfo);
}

} // namespace
} // namespace tv
