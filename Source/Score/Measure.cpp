#include "Score/Measure.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/MeasureChunk.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <bit>

namespace tv {

namespace {

BOOL Matches(const CMeasureChunk* pChunk, LONG tag)
{
    return tag == 0 || pChunk->GetTag() == tag;
}

} // namespace

CMeasure::CMeasure(int nId) : CScoreObject(MakeTag("meas"), nId) {}

CMeasure::~CMeasure()
{
    for (CMeasureChunk* pChunk : m_chunks)
        delete pChunk;
}

int CMeasure::GetParam(int nKind) const
{
    switch (nKind) {
    case paramLayoutLength0:
        return m_nLayoutLength0;
    case paramLayoutLength1:
        return m_nLayoutLength1;
    case paramLayoutLength2:
        return m_nLayoutLength2;
    case paramLayoutWord:
        return m_nLayoutWord;
    case paramStaffLineCount:
        return m_nStaffLineCount;
    case paramFirstLineStep:
        return m_nFirstLineStep;
    case paramHiddenLineMask:
        return m_nHiddenLineMask;
    default:
        return 0;
    }
}

void CMeasure::SetParam(int nKind, int nValue)
{
    switch (nKind) {
    case paramLayoutLength0:
        m_nLayoutLength0 = nValue;
        break;
    case paramLayoutLength1:
        m_nLayoutLength1 = nValue;
        break;
    case paramLayoutLength2:
        m_nLayoutLength2 = nValue;
        break;
    case paramLayoutWord:
        m_nLayoutWord = nValue;
        break;
    case paramStaffLineCount:
        m_nStaffLineCount = nValue;
        break;
    case paramFirstLineStep:
        m_nFirstLineStep = nValue;
        break;
    case paramHiddenLineMask:
        m_nHiddenLineMask = nValue;
        break;
    default:
        break;
    }
}

void CMeasure::PrepareReferenceLists()
{
    ResizeReferenceLists(4);
    for (size_t nList : {SYSTEM_ID_LIST, STAFF_ID_LIST, KEY_SIGNATURE_ID_LIST})
        GetReferenceList(nList).resize(1);
}

void CMeasure::SetCopyMark(BOOL bCopyMark)
{
    CScoreObject::SetCopyMark(bCopyMark);
    const LONG meta = MakeTag("meta");
    for (CMeasureChunk* pChunk : m_chunks)
        pChunk->SetCopyMark(pChunk->GetTag() == meta ? FALSE : bCopyMark);
}

BOOL CMeasure::MarkFromSelection()
{
    if (m_bMeasureSelected) {
        CScoreObject::SetCopyMark(TRUE);
        const LONG meta = MakeTag("meta");
        for (CMeasureChunk* pChunk : m_chunks) {
            if (pChunk->GetTag() != meta)
                pChunk->SetCopyMark(TRUE);
        }
        return TRUE;
    }
    BOOL bAnyMarked = FALSE;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->MarkFromSelection())
            bAnyMarked = TRUE;
    }
    CScoreObject::SetCopyMark(bAnyMarked);
    return bAnyMarked;
}

void CMeasure::PostLoad()
{
    SortChunks();
}

void CMeasure::CollectInto(CScoreObjectList& objects)
{
    for (CMeasureChunk* pChunk : m_chunks)
        pChunk->CollectInto(objects);
}

void CMeasure::Attach(CSystem* pSystem, CStaff* pStaff)
{
    m_pSystem = pSystem;
    m_pStaff = pStaff;
    if (pSystem != nullptr && pStaff != nullptr) {
        pSystem->SetMeasureAt(pStaff->GetIndex(), this);
        pStaff->SetMeasureAt(pSystem->GetIndex(), this);
    }
    m_bShown = 0;
}

void CMeasure::SetSystemAndShown(CSystem* pSystem, BOOL bShown)
{
    m_pSystem = pSystem;
    m_bShown = bShown ? 1 : 0;
}

void CMeasure::Remove(CScoreObjectList* pRemoved)
{
    // Delete empties both slots.
    Delete(pRemoved);
}

void CMeasure::Delete(CScoreObjectList* pRemoved)
{
    if (m_pSystem != nullptr) {
        const int nSlot = m_pSystem->IndexOfMeasure(this);
        if (nSlot >= 0)
            m_pSystem->TakeMeasureAt(nSlot);
    }
    // A staff slot left pointing here would outlive the measure.
    if (m_pStaff != nullptr) {
        const int nSlot = m_pStaff->IndexOfMeasure(this);
        if (nSlot >= 0)
            m_pStaff->SetMeasureAt(nSlot, nullptr);
    }
    if (pRemoved != nullptr)
        pRemoved->push_back(this);
    delete this;
}

void CMeasure::AddChunk(CMeasureChunk* pChunk)
{
    // The chunk's own side first. When it did not name this measure yet it
    // stores it and calls back here, where it already does: that call
    // appends the chunk, and this one must not append it again.
    if (pChunk->SetMeasure(this))
        return;
    m_chunks.push_back(pChunk);
    SortChunks();
    if (m_pSystem != nullptr)
        m_pSystem->UpdateTimePositions();
}

void CMeasure::RemoveChunk(CMeasureChunk* pChunk, BOOL bDelete, CScoreObjectList* pRemoved)
{
    std::erase(m_chunks, pChunk);
    if (m_pSystem != nullptr)
        m_pSystem->UpdateTimePositions();
    if (pRemoved != nullptr)
        pRemoved->push_back(pChunk);
    if (bDelete)
        delete pChunk;
}

void CMeasure::SortChunks()
{
    std::stable_sort(m_chunks.begin(), m_chunks.end(), [](const CMeasureChunk* pLeft, const CMeasureChunk* pRight) {
        return pLeft->GetPosition() < pRight->GetPosition();
    });
}

int CMeasure::GetLayoutLeft() const
{
    return m_pSystem != nullptr ? m_pSystem->GetLayoutParam(CSystem::paramLeftIndent) : 0;
}

int CMeasure::GetLayoutWidth() const
{
    if (m_pSystem == nullptr)
        return 0;
    return m_pSystem->GetWidth() - m_pSystem->GetLayoutParam(CSystem::paramLeftIndent)
           - m_pSystem->GetLayoutParam(CSystem::paramRightIndent);
}

int CMeasure::GetSystemWidth() const
{
    return m_pSystem != nullptr ? m_pSystem->GetWidth() : 0;
}

int CMeasure::GetLayoutRight() const
{
    return GetSystemWidth();
}

int CMeasure::SpacingUnitToPosition() const
{
    const int nWidth = GetLayoutWidth();
    if (nWidth <= 0)
        return 0;
    return static_cast<int>((m_nSpacingUnit * 9 / 8) / static_cast<double>(nWidth) * 0x8000);
}

int CMeasure::LengthToPosition() const
{
    const int nWidth = GetSystemWidth();
    if (nWidth <= 0)
        return 0;
    return static_cast<int>((m_nLayoutLength2 * 9 / 8) / static_cast<double>(nWidth) * 0x8000);
}

int CMeasure::GetStaffIndex() const
{
    if (m_pStaff != nullptr)
        return m_pStaff->GetIndex();
    return m_pSystem != nullptr ? m_pSystem->IndexOfMeasure(this) : -1;
}

CMeasure* CMeasure::GetNextInStaff() const
{
    const int nStaff = GetStaffIndex();
    const CSystem* pNext = m_pSystem != nullptr ? m_pSystem->GetNext() : nullptr;
    return nStaff >= 0 && pNext != nullptr ? pNext->GetMeasure(nStaff) : nullptr;
}

CMeasure* CMeasure::GetPreviousInStaff() const
{
    const int nStaff = GetStaffIndex();
    const CSystem* pPrevious = m_pSystem != nullptr ? m_pSystem->GetPrevious() : nullptr;
    return nStaff >= 0 && pPrevious != nullptr ? pPrevious->GetMeasure(nStaff) : nullptr;
}

CMeasure* CMeasure::GetMeasureBelow(BOOL bDisplayedOnly) const
{
    if (m_pSystem == nullptr)
        return nullptr;
    const int nSlot = m_pSystem->IndexOfMeasure(this);
    if (nSlot < 0)
        return nullptr;
    for (int i = nSlot + 1; i < m_pSystem->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = m_pSystem->GetMeasure(i);
        if (pMeasure != nullptr && (!bDisplayedOnly || pMeasure->IsDisplayed()))
            return pMeasure;
    }
    return nullptr;
}

CMeasure* CMeasure::GetMeasureAbove(BOOL bDisplayedOnly) const
{
    if (m_pSystem == nullptr)
        return nullptr;
    for (int i = m_pSystem->IndexOfMeasure(this) - 1; i >= 0; --i) {
        CMeasure* pMeasure = m_pSystem->GetMeasure(i);
        if (pMeasure != nullptr && (!bDisplayedOnly || pMeasure->IsDisplayed()))
            return pMeasure;
    }
    return nullptr;
}

CSystemManager* CMeasure::GetSystemManager() const
{
    return m_pSystem != nullptr ? m_pSystem->GetManager() : nullptr;
}

CScore* CMeasure::GetScore() const
{
    const CSystemManager* pManager = GetSystemManager();
    const CPart* pPart = pManager != nullptr ? pManager->GetPart() : nullptr;
    return pPart != nullptr ? pPart->GetScore() : nullptr;
}

CTimeSignatureChunk* CMeasure::GetTimeSignature() const
{
    return m_pSystem != nullptr ? m_pSystem->GetTimeSignature() : nullptr;
}

int CMeasure::GetIndexInStaff() const
{
    if (m_pStaff != nullptr)
        return m_pStaff->IndexOfMeasure(this);
    return m_pSystem != nullptr ? m_pSystem->IndexOfMeasure(this) : -1;
}

int CMeasure::CountOssiaBelow() const
{
    if (IsOssia())
        return -1;
    const CSystemManager* pManager = m_pStaff != nullptr ? m_pStaff->GetOwner() : nullptr;
    if (pManager == nullptr)
        return 0;
    int nCount = 0;
    for (int i = m_pStaff->GetIndex() + 1; i < pManager->GetStaffCount(); ++i) {
        const CStaff* pStaff = pManager->GetStaff(i);
        if (pStaff == nullptr || pStaff->GetKind() == CStaff::kindNormal)
            break;
        ++nCount;
    }
    return nCount;
}

int CMeasure::CountOssiaAbove() const
{
    if (IsOssia())
        return -1;
    const CSystemManager* pManager = m_pStaff != nullptr ? m_pStaff->GetOwner() : nullptr;
    if (pManager == nullptr)
        return 0;
    int nCount = 0;
    for (int i = m_pStaff->GetIndex() - 1; i >= 0; --i) {
        const CStaff* pStaff = pManager->GetStaff(i);
        if (pStaff == nullptr || pStaff->GetKind() == CStaff::kindNormal)
            break;
        ++nCount;
    }
    return nCount;
}

BOOL CMeasure::IsOssia() const
{
    return m_pStaff != nullptr && m_pStaff->GetKind() != CStaff::kindNormal;
}

CMeasureChunk* CMeasure::FindChunkById(int nId) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                                 [nId](const CMeasureChunk* pChunk) { return pChunk->GetObjectId() == nId; });
    return it != m_chunks.end() ? *it : nullptr;
}

CMeasureChunk* CMeasure::FindChunkByTag(LONG tag) const
{
    return FindNextChunkByTag(nullptr, tag);
}

CMeasureChunk* CMeasure::FindLastChunkByTag(LONG tag) const
{
    return FindPreviousChunkByTag(nullptr, tag);
}

CMeasureChunk* CMeasure::FindNextChunkByTag(const CMeasureChunk* pChunk, LONG tag) const
{
    auto it = m_chunks.begin();
    if (pChunk != nullptr) {
        it = std::find(m_chunks.begin(), m_chunks.end(), pChunk);
        if (it == m_chunks.end())
            return nullptr;
        ++it;
    }
    it = std::find_if(it, m_chunks.end(), [tag](const CMeasureChunk* p) { return Matches(p, tag); });
    return it != m_chunks.end() ? *it : nullptr;
}

CMeasureChunk* CMeasure::FindPreviousChunkByTag(const CMeasureChunk* pChunk, LONG tag) const
{
    auto it = m_chunks.rbegin();
    if (pChunk != nullptr) {
        it = std::find(m_chunks.rbegin(), m_chunks.rend(), pChunk);
        if (it == m_chunks.rend())
            return nullptr;
        ++it;
    }
    it = std::find_if(it, m_chunks.rend(), [tag](const CMeasureChunk* p) { return Matches(p, tag); });
    return it != m_chunks.rend() ? *it : nullptr;
}

CMeasureChunk* CMeasure::FindNonClefChunkByTag(LONG tag) const
{
    const LONG clef = MakeTag("clef");
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(), [tag, clef](const CMeasureChunk* p) {
        return Matches(p, tag) && p->GetTag() != clef;
    });
    return it != m_chunks.end() ? *it : nullptr;
}

CMeasureChunk* CMeasure::FindSelectedChunkByTag(LONG tag) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                                 [tag](const CMeasureChunk* p) { return Matches(p, tag) && p->IsSelected(); });
    return it != m_chunks.end() ? *it : nullptr;
}

int CMeasure::CountVerticalEvents() const
{
    const LONG vert = MakeTag("vert");
    return static_cast<int>(
        std::count_if(m_chunks.begin(), m_chunks.end(), [vert](const CMeasureChunk* p) { return p->GetTag() == vert; }));
}

BOOL CMeasure::HasChunkWithTag(LONG tag) const
{
    return FindChunkByTag(tag) != nullptr;
}

BOOL CMeasure::IsEmpty() const
{
    const LONG clef = MakeTag("clef");
    const LONG meta = MakeTag("meta");
    return std::all_of(m_chunks.begin(), m_chunks.end(), [clef, meta](const CMeasureChunk* p) {
        return p->GetTag() == clef || p->GetTag() == meta || p->IsSpannerEnd() || p->IsIgnoredAsContent();
    });
}

int CMeasure::GetVisibleLineCount() const
{
    const int nBits = std::clamp(m_nStaffLineCount, 0, 32);
    const DWORD dwLines = nBits == 32 ? 0xFFFFFFFFu : (1u << nBits) - 1;
    return m_nStaffLineCount - std::popcount(static_cast<DWORD>(m_nHiddenLineMask) & dwLines);
}

// ---- ZUZ record ----

namespace {

// Layout word from this version on, staff lines from 576, hidden lines
// from 580.
constexpr WORD ZUZ_VERSION_MEASURE_LAYOUT_WORD = 518;
constexpr WORD ZUZ_VERSION_MEASURE_STAFF_LINES = 576;
constexpr WORD ZUZ_VERSION_MEASURE_HIDDEN_LINES = 580;

int ReadMeasureInt(CZuzReader& reader, int nBytes)
{
    DWORD dwValue = 0;
    reader.ReadValue(&dwValue, nBytes);
    return nBytes == 4 ? static_cast<int>(dwValue) : static_cast<int>(dwValue & ((1u << (8 * nBytes)) - 1));
}

void WriteMeasureInt(CZuzWriter& writer, int nValue, int nBytes)
{
    writer.WriteValue(&nValue, nBytes);
}

int IdOfObject(const CScoreObject* pObject)
{
    return pObject != nullptr ? pObject->GetObjectId() : 0;
}

} // namespace

void CMeasure::Write(CZuzWriter& writer, BOOL bCopy) const
{
    std::vector<CMeasureChunk*> written;
    const LONG meta = MakeTag("meta");
    for (CMeasureChunk* pChunk : m_chunks) {
        if (!bCopy || (pChunk->IsCopyMarked() && pChunk->GetTag() != meta))
            written.push_back(pChunk);
    }
    writer.BeginRecord(GetTag(), GetObjectId());
    WriteMeasureInt(writer, IdOfObject(m_pSystem), 4);
    WriteMeasureInt(writer, IdOfObject(m_pStaff), 4);
    // Key signatures are not linked into measures yet: no measure starts one.
    WriteMeasureInt(writer, 0, 4);
    WriteMeasureInt(writer, m_nLayoutLength0, 4);
    WriteMeasureInt(writer, m_nLayoutLength1, 4);
    WriteMeasureInt(writer, m_nLayoutLength2, 2);
    WriteMeasureInt(writer, m_nLayoutWord, 4);
    WriteMeasureInt(writer, m_nFirstLineStep, 4);
    WriteMeasureInt(writer, m_nStaffLineCount, 4);
    WriteMeasureInt(writer, m_nHiddenLineMask, 4);
    m_imageRegion.Write(writer);
    WriteMeasureInt(writer, m_bShown ? 1 : 0, 1);
    WriteMeasureInt(writer, m_bRepeatLast ? 1 : 0, 1);
    // The count's field holds 16 bits; ids beyond it would not be found.
    written.resize(std::min<size_t>(written.size(), ZUZ_MAX_LENGTH));
    WriteMeasureInt(writer, static_cast<int>(written.size()), 2);
    for (const CMeasureChunk* pChunk : written)
        WriteMeasureInt(writer, pChunk->GetObjectId(), 4);
    writer.EndRecord();
    for (CMeasureChunk* pChunk : written)
        pChunk->WriteRecord(writer, bCopy);
}

void CMeasure::Read(CZuzReader& reader)
{
    PrepareReferenceLists();
    GetReferenceList(SYSTEM_ID_LIST)[0] = ReadMeasureInt(reader, 4);
    GetReferenceList(STAFF_ID_LIST)[0] = ReadMeasureInt(reader, 4);
    GetReferenceList(KEY_SIGNATURE_ID_LIST)[0] = ReadMeasureInt(reader, 4);
    m_nLayoutLength0 = ReadMeasureInt(reader, 4);
    m_nLayoutLength1 = ReadMeasureInt(reader, 4);
    m_nLayoutLength2 = ReadMeasureInt(reader, 2);
    const WORD wVersion = reader.GetVersion();
    if (wVersion >= ZUZ_VERSION_MEASURE_LAYOUT_WORD)
        m_nLayoutWord = ReadMeasureInt(reader, 4);
    if (wVersion >= ZUZ_VERSION_MEASURE_STAFF_LINES) {
        m_nFirstLineStep = ReadMeasureInt(reader, 4);
        m_nStaffLineCount = ReadMeasureInt(reader, 4);
    }
    if (wVersion >= ZUZ_VERSION_MEASURE_HIDDEN_LINES)
        m_nHiddenLineMask = ReadMeasureInt(reader, 4);
    m_imageRegion.Read(reader);
    m_bShown = ReadMeasureInt(reader, 1) != 0;
    m_bRepeatLast = ReadMeasureInt(reader, 1) != 0;
    reader.ReadIntArray(GetReferenceList(CHUNK_ID_LIST));
}

void CMeasure::LinkReference(CScoreObject* pObject)
{
    auto* pChunk = dynamic_cast<CMeasureChunk*>(pObject);
    if (pChunk == nullptr || !HasReference(CHUNK_ID_LIST, pChunk->GetObjectId())
        || pChunk->GetPendingMeasureId() != GetObjectId()
        || std::find(m_chunks.begin(), m_chunks.end(), pChunk) != m_chunks.end())
        return;
    m_chunks.push_back(pChunk);
}

int CMeasure::GetPendingKeySignatureId() const
{
    const auto& lists = GetReferenceLists();
    return lists.size() > KEY_SIGNATURE_ID_LIST && !lists[KEY_SIGNATURE_ID_LIST].empty()
               ? lists[KEY_SIGNATURE_ID_LIST][0]
               : 0;
}

} // namespace tv
