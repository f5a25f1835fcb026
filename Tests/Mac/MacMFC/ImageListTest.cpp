#include "Mac/MacMFC/ImageList.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

// Owners create their image lists through the runtime class; what they get
// is an image list that holds no handle yet.
TEST(ImageList, CreatedThroughItsRuntimeClassItIsAnImageListWithoutAHandle)
{
    std::unique_ptr<CObject> pObject(RUNTIME_CLASS(CImageList)->CreateObject());
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetRuntimeClass(), RUNTIME_CLASS(CImageList));
    EXPECT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CObject)));
    auto* pList = static_cast<CImageList*>(AfxDynamicDownCast(RUNTIME_CLASS(CImageList), pObject.get()));
    ASSERT_EQ(pList, pObject.get());
    EXPECT_EQ(pList->GetSafeHandle(), nullptr);
}

} // namespace
} // namespace tv
