/*
 * Checks what startup registration leaves behind: the linked list of runtime classes and the table
 * of file filters. Two helpers walk the list from its head through m_pNextClass, one collecting
 * names and the other looking for one name, and the tests compare their results. The list is
 * global state, so the order test looks only at its tail and tolerates classes put in front.
 */
#include "Mac/MacMFC/StartupRegistration.h"

#include "Mac/MacMFC/DockState.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/ObList.h"
#include "Mac/MacMFC/StringArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tv {
namespace {

// The registered classes from the head of the list.
std::vector<std::string> RegisteredClassNames()
{
    std::vector<std::string> names;
    for (const CRuntimeClass* p = AfxClassList().m_pFirstClass; p != nullptr; p = p->m_pNextClass)
        names.emplace_back(p->m_lpszClassName);
    return names;
}

const CRuntimeClass* FindClassByName(const char* lpszName)
{
    for (const CRuntimeClass* p = AfxClassList().m_pFirstClass; p != nullptr; p = p->m_pNextClass) {
        if (std::strcmp(p->m_lpszClassName, lpszName) == 0)
            return p;
    }
    return nullptr;
}

TEST(StartupRegistration, ClassesAreListedInRegistrationOrderWithSchemaZero)
{
    // The test main ran the step; running it again changes nothing.
    RunStartupRegistration();
    const std::vector<std::string> names = RegisteredClassNames();
    const std::vector<std::string> expected = {"CDockState", "CObList", "CStringArray"};
    // Guards names.end() - 3 below, which would point before the start of a shorter vector.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()), expected)
        << "classes registered first stay at the tail behind later ones";
    for (const CRuntimeClass* pClass : {RUNTIME_CLASS(CStringArray), RUNTIME_CLASS(CObList), RUNTIME_CLASS(CDockState)})
        EXPECT_EQ(pClass->m_wSchema, 0u) << pClass->m_lpszClassName;
}

TEST(StartupRegistration, AClassNothingElseNamesIsFoundByName)
{
    const CRuntimeClass* pClass = FindClassByName("CDockState");
    ASSERT_NE(pClass, nullptr);
    // The caller owns the created object, so it is wrapped at once.
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    ASSERT_NE(pObject, nullptr);
    EXPECT_STREQ(pObject->GetRuntimeClass()->m_lpszClassName, "CDockState");
}

TEST(StartupRegistration, FilterTableHasNineteenRowsWithAllFilesLast)
{
    const auto& table = FileFilterTable();
    ASSERT_EQ(table.size(), 19u);
    EXPECT_EQ(table.back().first, 1);
    EXPECT_EQ(table.back().second, QStringLiteral("All Files (*.*, *)"));
    int nFlags = 0;
    for (const auto& [nFlag, strText] : table) {
        // nFlags holds the bits of the rows seen so far; a common bit means that two rows claim
        // the same flag.
        EXPECT_EQ(nFlags & nFlag, 0) << "flag " << nFlag << " twice";
        nFlags |= nFlag;
    }
    EXPECT_EQ(nFlags & 16, 0) << "flag 16 has no row";
    // Twenty low bits without 16 leave nineteen, as many as the table has rows.
    EXPECT_EQ(nFlags, 0xFFFFF & ~16);
}

} // namespace
} // namespace tv
