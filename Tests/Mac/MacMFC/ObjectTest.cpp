/*
 * Tests runtime type records: each class carries one, linked to its base, and type questions are
 * settled by following those links. The small classes cover the kinds of declaration, from dynamic
 * through creatable to serial, plus a namesake in its own namespace and one whose constructor
 * throws. The serial one is also entered in a global class list.
 */
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/Object.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

class CAnimal : public CObject {
    DECLARE_DYNCREATE(CAnimal)
};
IMPLEMENT_DYNCREATE(CAnimal, CObject)

class CDog : public CAnimal {
    DECLARE_DYNAMIC(CDog)
};
IMPLEMENT_DYNAMIC(CDog, CAnimal)

// Same name as CAnimal, different record.
namespace other {
class CAnimal : public CObject {
    DECLARE_DYNAMIC(CAnimal)
};
IMPLEMENT_DYNAMIC(CAnimal, CObject)
CRuntimeClass* AnimalClass()
{
    // The record is asked from a temporary object, since RUNTIME_CLASS(CAnimal) outside this
    // namespace names the other class.
    return CAnimal().GetRuntimeClass();
}
} // namespace other

class CFailing : public CObject {
    DECLARE_DYNCREATE(CFailing)
public:
    // Framework exceptions are thrown as pointers to heap objects.
    CFailing() { throw new CException; }
};
IMPLEMENT_DYNCREATE(CFailing, CObject)

class CSerialThing : public CObject {
    DECLARE_SERIAL(CSerialThing)
};
IMPLEMENT_SERIAL(CSerialThing, CObject, 0)

TEST(RuntimeClass, IsKindOfFollowsTheBaseChainByIdentity)
{
    CDog dog;
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CAnimal)));
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CDog)));
    EXPECT_FALSE(dog.IsKindOf(nullptr));
    // Both records carry the name CAnimal, so a comparison by name would wrongly answer true here.
    EXPECT_FALSE(dog.IsKindOf(other::AnimalClass()));
    EXPECT_STREQ(other::AnimalClass()->m_lpszClassName, "CAnimal");

    CAnimal animal;
    EXPECT_FALSE(animal.IsKindOf(RUNTIME_CLASS(CDog)));
    EXPECT_FALSE(RUNTIME_CLASS(CDog)->IsDerivedFrom(nullptr));
}

TEST(RuntimeClass, RecordFields)
{
    const CRuntimeClass* rc = RUNTIME_CLASS(CDog);
    EXPECT_STREQ(rc->m_lpszClassName, "CDog");
    EXPECT_EQ(rc->m_nObjectSize, static_cast<int32_t>(sizeof(CDog)));
    EXPECT_EQ(rc->m_wSchema, 0xFFFFu);
    EXPECT_EQ(rc->m_pfnCreateObject, nullptr);
    EXPECT_EQ(rc->m_pBaseClass, RUNTIME_CLASS(CAnimal));
    // The walk up the bases stops here: CObject has none.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CSerialThing)->m_wSchema, 0u);
}

TEST(RuntimeClass, DynamicDownCast)
{
    CDog dog;
    EXPECT_EQ(AfxDynamicDownCast(RUNTIME_CLASS(CAnimal), &dog), &dog);
    EXPECT_EQ(AfxDynamicDownCast(other::AnimalClass(), &dog), nullptr);
    EXPECT_EQ(AfxDynamicDownCast(RUNTIME_CLASS(CAnimal), nullptr), nullptr);
}

TEST(RuntimeClass, CreateObject)
{
    CObject* created = RUNTIME_CLASS(CAnimal)->CreateObject();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetRuntimeClass(), RUNTIME_CLASS(CAnimal));
    delete created;

    EXPECT_EQ(RUNTIME_CLASS(CDog)->CreateObject(), nullptr);
    // A framework exception from the creation function is absorbed.
    EXPECT_EQ(RUNTIME_CLASS(CFailing)->CreateObject(), nullptr);
    // The absorbed exception must leave no handler link behind.
    EXPECT_EQ(AfxGetExceptionChainTop(), nullptr);
}

TEST(RuntimeClass, SerialClassesRegisterAtTheListHeadOnce)
{
    AfxClassInit(RUNTIME_CLASS(CSerialThing));
    EXPECT_EQ(AfxClassList().m_pFirstClass, RUNTIME_CLASS(CSerialThing));
    // Pushing the head a second time would link the record to itself, and the walk below would
    // never end.
    CRuntimeClass* pNext = RUNTIME_CLASS(CSerialThing)->m_pNextClass;
    AfxClassInit(RUNTIME_CLASS(CSerialThing));
    EXPECT_EQ(RUNTIME_CLASS(CSerialThing)->m_pNextClass, pNext) << "a listed class is not pushed again";
    bool found = false;
    for (CRuntimeClass* p = AfxClassList().m_pFirstClass; p != nullptr; p = p->m_pNextClass)
        found = found || p == RUNTIME_CLASS(CSerialThing);
    EXPECT_TRUE(found);
    EXPECT_EQ(RUNTIME_CLASS(CSerialThing)->m_pClassInit != nullptr, true);
    // CDog is dynamic only and gets no place in the list.
    EXPECT_EQ(RUNTIME_CLASS(CDog)->m_pNextClass, nullptr);
}

} // namespace
} // namespace tv
