#include "Mac/MacMFC/ObList.h"

#include "Mac/MacMFC/IO/Archive.h"

namespace tv {

template class CList<CObject*, CObject*>;

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::CObList(int nBlockSize)
    : CList(nBlockSize)
{
}

CObList::~CObList() = default;

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetCount()));
        for (POSITION position = GetHeadPosition(); position != nullptr;)
            ar.WriteObject(GetNext(position));
        return;
    }
    // Each object takes at least two bytes, so a count beyond the data
    // ends at the archive's end-of-file.
    const int nOldCount = GetCount();
    const UINT nMark = ar.GetLoadMark();
    try {
        for (DWORD nCount = ar.ReadCount(); nCount > 0; --nCount)
            AddTail(ar.ReadObject(nullptr));
    } catch (...) {
        // The list is left as it was; what this read created goes (once,
        // even when the list names it twice), what it referenced stays.
        while (GetCount() > nOldCount) {
            CObject* pOb = RemoveTail();
            if (ar.ForgetObjectLoadedSince(pOb, nMark))
                delete pOb;
        }
        throw;
    }
}

} // namespace tv
