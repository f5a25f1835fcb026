/*
 * Implements runtime type records: a chain of base-class pointers answers type tests, and a linked
 * list of registered classes lets an archive turn a stored name back into a class. Only registered
 * classes can be found by Load, so registration must come before loading.
 */
#include "Mac/MacMFC/Object.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/IO/Archive.h"

#include <cstddef>
#include <cstring>

namespace tv {

CRuntimeClass CObject::classCObject = {
    "CObject", static_cast<int32_t>(sizeof(CObject)), AFX_SCHEMA_NONE, nullptr, nullptr, nullptr, nullptr};

// A function-local static is built on first use, so the list is ready even for callers that run
// during static initialisation.
CRuntimeClassList& AfxClassList()
{
    static CRuntimeClassList list = {nullptr, offsetof(CRuntimeClass, m_pNextClass)};
    return list;
}

void AfxClassInit(CRuntimeClass* pNewClass)
{
    CRuntimeClassList& list = AfxClassList();
    // Linking a listed class again would corrupt the chain: the head, for example, would point to
    // itself and later walks would not end.
    for (const CRuntimeClass* p = list.m_pFirstClass; p != nullptr; p = p->m_pNextClass) {
        if (p == pNewClass)
            return;
    }
    pNewClass->m_pNextClass = list.m_pFirstClass;
    list.m_pFirstClass = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == nullptr)
        return nullptr;   // the trace message this case produces is discarded
    CObject* pObject = nullptr;
    TRY
    {
        pObject = m_pfnCreateObject();
    }
    CATCH(CException, e)
    {
        pObject = nullptr;
    }
    END_CATCH
    return pObject;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (pBaseClass == nullptr)
        return FALSE;
    // The walk starts at the class itself, so a class counts as derived from itself.
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
        if (p == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    if (pwSchemaNum == nullptr)
        return nullptr;
    WORD wSchema = 0;
    WORD nLength = 0;
    ar >> wSchema;
    *pwSchemaNum = wSchema;
    ar >> nLength;
    char szClassName[64];
    // The buffer takes names up to 63 bytes. For a longer one the schema and length are already
    // consumed and the name stays unread.
    if (nLength >= sizeof szClassName)
        return nullptr;
    if (ar.Read(szClassName, nLength) != nLength)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    for (CRuntimeClass* pClass = AfxClassList().m_pFirstClass; pClass != nullptr; pClass = pClass->m_pNextClass) {
        // The name read has no terminating zero, so lengths are compared first and then exactly
        // that many bytes.
        if (std::strlen(pClass->m_lpszClassName) == nLength && std::memcmp(pClass->m_lpszClassName, szClassName, nLength) == 0)
            return pClass;
    }
    return nullptr;
}

// Pure virtual, yet a body is required because derived destructors call it.
CObject::~CObject() = default;

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&)
{
}

BOOL CObject::IsView() const
{
    return FALSE;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    return (pObject != nullptr && pObject->IsKindOf(pClass)) ? pObject : nullptr;
}

} // namespace tv
