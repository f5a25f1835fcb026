/*
 * Checks that a dock state created dynamically through its runtime class starts at version 2, with
 * no bar entries and with both rectangles equal to a default one.
 */
#include "Mac/MacMFC/DockState.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

TEST(DockState, MadeThroughItsRuntimeClassEmptyAtVersionTwo)
{
    const std::unique_ptr<CObject> pObject(RUNTIME_CLASS(CDockState)->CreateObject());
    ASSERT_NE(pObject, nullptr);
    ASSERT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CDockState)));
    // The IsKindOf assertion above stops the test first if this cast would be wrong.
    const auto* pState = static_cast<const CDockState*>(pObject.get());
    EXPECT_EQ(pState->m_dwVersion, 2u);
    EXPECT_TRUE(pState->m_arrBarInfo.empty());
    EXPECT_EQ(pState->m_rectDevice, CRect());
    EXPECT_EQ(pState->m_rectClip, CRect());
}

} // namespace
} // namespace tv
