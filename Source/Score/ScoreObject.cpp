/*
 * Gives score objects their default behaviour and turns the ids read from a file into links
 * between objects. Reading leaves ids in the reference lists; LinkLoadedObjects then maps ids to
 * objects, and ResolveReferences makes a LinkReference call for each id found. RenumberObjects has
 * to wait until linking is done, since it changes the objects' ids but not the ids in the lists.
 */
#include "Score/ScoreObject.h"

#include "IO/ZuzWriter.h"
#include "Score/LoadedObjects.h"
#include "Score/ObjectIdCounter.h"

#include <algorithm>

namespace tv {

CScoreObject::CScoreObject(LONG tag, int nId)
    : m_tag(tag)
    , m_nId(nId)
{
}

CScoreObject::~CScoreObject() = default;

BOOL CScoreObject::HasReference(size_t nList, int nId) const
{
    if (nList >= m_referenceLists.size())
        return FALSE;
    const std::vector<int>& ids = m_referenceLists[nList];
    return std::find(ids.begin(), ids.end(), nId) != ids.end();
}

void CScoreObject::ResolveReferences(const CObjectIdMap& idMap, CLoadedObjects& load)
{
    // Indices, not iterators: LinkReference may change the lists it is
    // called from.
    for (size_t nList = 0; nList < m_referenceLists.size(); ++nList) {
        // The size is read again on each pass, so ids that LinkReference appends to this list are
        // visited too. An id listed twice is offered twice.
        for (size_t i = 0; i < m_referenceLists[nList].size(); ++i) {
            if (CScoreObject* pObject = idMap.Get(m_referenceLists[nList][i]))
                LinkReference(pObject, load);
        }
    }
}

int CScoreObject::GetCreateParam() const
{
    return 0;
}

BOOL CScoreObject::IsSelected() const
{
    return m_bSelected;
}

void CScoreObject::Select()
{
    m_bSelected = 1;
}

void CScoreObject::Deselect()
{
    m_bSelected = 0;
}

BOOL CScoreObject::IsMarked() const
{
    return m_bMarked;
}

void CScoreObject::SetMarked()
{
    m_bMarked = 1;
}

void CScoreObject::ClearMarked()
{
    m_bMarked = 0;
}

BOOL CScoreObject::IsCopyMarked() const
{
    return m_bCopyMarked;
}

void CScoreObject::SetCopyMark(BOOL bCopyMark)
{
    // The flag is a single byte, so the BOOL is reduced to 1 or 0 first. Stored directly, a value
    // such as 256 would be cut to 0.
    m_bCopyMarked = bCopyMark ? 1 : 0;
}

BOOL CScoreObject::MarkFromSelection()
{
    m_bCopyMarked = m_bSelected;
    return m_bCopyMarked;
}

void CScoreObject::Read(CZuzReader&)
{
}

void CScoreObject::LinkReference(CScoreObject*, CLoadedObjects&)
{
}

BOOL CScoreObject::RemoveIfEmpty(COperationManager*, CScoreObjectList*)
{
    return FALSE;
}

void CScoreObject::PostLoad()
{
}

void CScoreObject::CollectInto(CScoreObjectList& objects)
{
    objects.push_back(this);
}

void CScoreObject::EnsureReferenceLists(size_t nCount)
{
    // Only grows: with three lists and an nCount of 2 nothing changes, whereas
    // ResizeReferenceLists would drop the third.
    if (m_referenceLists.size() < nCount)
        m_referenceLists.resize(nCount);
}

void BuildObjectIdMap(const CScoreObjectOrder& objects, CObjectIdMap& idMap)
{
    idMap.Clear();
    idMap.Reserve(objects.size());
    for (CScoreObject* pObject : objects)
        idMap.Set(pObject->GetObjectId(), pObject);
}

void LinkLoadedObjects(CLoadedObjects& objects)
{
    CObjectIdMap idMap;
    BuildObjectIdMap(objects.GetObjects(), idMap);
    LinkLoadedObjects(objects, idMap);
}

void LinkLoadedObjects(CLoadedObjects& objects, const CObjectIdMap& idMap)
{
    for (CScoreObject* pObject : objects.GetObjects())
        pObject->ResolveReferences(idMap, objects);
}

void WriteIntArray(CZuzWriter& writer, const std::vector<int>& values)
{
    const WORD wCount = static_cast<WORD>(values.size());
    writer.WriteValue(&wCount, 2);
    // Three values hand the writer 2 + 3 * 4 = 14 bytes; an empty vector hands it just the two
    // count bytes.
    for (int nValue : values)
        writer.WriteValue(&nValue, 4);
}

void RenumberObjects(CObjectIdCounter& counter, const CScoreObjectOrder& objects)
{
    for (CScoreObject* pObject : objects)
        pObject->SetObjectId(counter.Next());
}

} // namespace tv
