#include "Mac/MacMFC/ImageList.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

TEST(ImageList, IsCreatableAndKeepsANullHandle)
{
    const CRuntimeClass* pClass = RUNTIME_CLASS(CImageList);
    EXPECT_STREQ(pClass->m_lpszClassName, "CImageList");
    EXPECT_EQ(pClass->m_wSchema, 0xFFFFu);
    EXPECT_EQ(pClass->m_pBaseClass, RUNTIME_CLASS(CObject));

    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    ASSERT_NE(pObject, nullptr);
    ASSERT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CImageList)));
    EXPECT_EQ(static_cast<CImageList&>(*pObject).GetSafeHandle(), nullptr);
}

} // namespace
} // namespace tv
