#include "Mac/MacMFC/Object.h"

#include "Mac/MacMFC/Exception.h"

#include <cstddef>

namespace tv {

CRuntimeClass CObject::classCObject = {
    "CObject", static_cast<int32_t>(sizeof(CObject)), AFX_SCHEMA_NONE, nullptr, nullptr, nullptr, nullptr};

CRuntimeClassList& AfxClassList()
{
    static CRuntimeClassList list = {nullptr, offsetof(CRuntimeClass, m_pNextClass)};
    return list;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    CRuntimeClassList& list = AfxClassList();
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
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
        if (p == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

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
