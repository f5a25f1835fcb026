/*
 * Stores, draws and edits a key signature that is held by the measures it governs instead of by a
 * chunk list. AttachMeasure and DetachMeasure keep the measure list and the measures' back
 * pointers in step, and the list stays in system order because its front is the place where the
 * key stands. Links to the previous and next key come from the staff's rechaining, which has to
 * follow each direct insertion, change or deletion, since the naturals and the width depend on the
 * previous key. Edits are recorded when the operation manager records, and made directly
 * otherwise.
 */
#include "Score/KeySignatureChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemOrderedList.h"
#include "Undo/KeySignatureOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <string>

namespace tv {

namespace {

BOOL IsKeyTool(int nToolId)
{
    return nToolId >= TOOL_C_MAJOR && nToolId <= TOOL_C_FLAT_MAJOR;
}

void ChainStaffKeys(CStaff* pStaff)
{
    if (pStaff != nullptr)
        pStaff->ChainKeySignatures();
}

} // namespace

CKeySignatureChunk::CKeySignatureChunk(int nId) : CChunk(TAG, nId) {}

// A neighbour's link is cleared only if it still points here, as rechaining may have redirected
// it. The two neighbours are not joined to each other; that is left to the next rechaining.
// Measures are detached with bDeleteWhenEmpty FALSE, or the last one would delete the object a
// second time.
CKeySignatureChunk::~CKeySignatureChunk()
{
    if (m_pPrevious != nullptr && m_pPrevious->m_pNext == this)
        m_pPrevious->m_pNext = nullptr;
    if (m_pNext != nullptr && m_pNext->m_pPrevious == this)
        m_pNext->m_pPrevious = nullptr;
    // From the end, where taking a measure out moves nothing.
    while (!m_measures.empty())
        DetachMeasure(m_measures.back(), FALSE, nullptr);
}

void CKeySignatureChunk::Read(CZuzReader& reader)
{
    CChunk::Read(reader);
    m_nKind = reader.ReadByte();
    // A count above 7 is reported below but kept as read, so code that indexes the seven-entry
    // orders has to limit it itself.
    m_nCount = reader.ReadByte();
    m_bCourtesy = reader.ReadByte() ? 1 : 0;
    SetHiddenFlag(reader.ReadByte());
    // The accidental orders have seven entries.
    if (m_nCount > MAX_COUNT)
        reader.MarkDamaged("key signature count " + std::to_string(m_nCount) + " above " + std::to_string(MAX_COUNT));
}

void CKeySignatureChunk::PostLoad()
{
    SortMeasures();
}

void CKeySignatureChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    const CMeasure* pFirst = pRow != nullptr ? pRow->GetFirstMeasure() : nullptr;
    // The key carried to or written at a line's start cancels nothing.
    const bool bLineStart = pFirst != nullptr && pFirst->GetKeySignature() == this;
    // At a line start the clef of the row's first measure counts, since it may differ from the
    // clef where the key was written.
    const CMeasure* pMeasure = bLineStart ? pFirst : GetMeasure();
    const CClefChunk* pClef = pMeasure != nullptr ? pMeasure->GetStartClef() : nullptr;
    const int nClef = pClef != nullptr ? pClef->GetKind() : CClefChunk::kindTreble;
    if (pItem == nullptr || nClef == CClefChunk::kindPercussion || nClef == CClefChunk::kindTablature)
        return;
    const std::array<int, 7> steps = CClefChunk::GetKeySignatureSteps(nClef, IsFlats());
    std::array<int, 7> naturals{};
    int nNaturals = 0;
    // Going from four sharps to two starts at index 2 and cancels the old steps 2 and 3. Going
    // from three flats to one sharp starts at 0 and cancels all three.
    if (!bLineStart && m_pPrevious != nullptr) {
        const std::array<int, 7> previous = CClefChunk::GetKeySignatureSteps(nClef, m_pPrevious->IsFlats());
        // Steps the new key repeats need no natural.
        const int nFrom = m_pPrevious->m_nKind == m_nKind ? std::min<int>(m_nCount, 7) : 0;
        for (int i = nFrom; i < std::min<int>(m_pPrevious->m_nCount, 7); ++i)
            naturals[static_cast<size_t>(nNaturals++)] = previous[static_cast<size_t>(i)];
    }
    context.PushColor(nFlags, -1, 0);
    context.DrawKeySignature(pItem->GetLeft(), m_nKind, nNaturals, naturals.data(), m_nCount, steps.data());
    context.PopColors(1);
}

BOOL CKeySignatureChunk::Delete(COperationManager* pRecorder)
{
    if (!IsRecording(pRecorder)) {
        // This destroys the object; only the constant result may follow.
        DeleteKeySignatureDirectly(this);
        return TRUE;
    }
    pRecorder->BeginOperation(IDS_CHANGE_KEY_SIGNATURE);
    pRecorder->RecordOperation(std::make_unique<COpKeySignatureChg>(this, m_nCount, m_nKind, m_bCourtesy));
    pRecorder->BeginOperation(IDS_CHANGE_CHUNK_VISIBILITY);
    pRecorder->RecordOperation(std::make_unique<COpHideKeySignature>(this, FALSE));
    pRecorder->EndOperation();
    const BOOL bApplied = pRecorder->RecordOperation(std::make_unique<COpKeySignatureDel>(this));
    pRecorder->EndOperation();
    return bApplied;
}

BOOL CKeySignatureChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // Bit 0x10 takes key tools only, 0x40 also takes no tool at all, and 0x100 or 0x100000 takes
    // whatever tool is active. The last test needs both of its bits and no tool.
    if ((dwToolFlags & 0x10) != 0 && IsKeyTool(nToolId))
        return TRUE;
    if ((dwToolFlags & 0x40) != 0 && (nToolId == 0 || IsKeyTool(nToolId)))
        return TRUE;
    if ((dwToolFlags & 0x100) != 0 || (dwToolFlags & 0x100000) != 0)
        return TRUE;
    return (dwToolFlags & 0x10010) == 0x10010 && nToolId == 0;
}

int CKeySignatureChunk::GetToolId() const
{
    if (m_nCount == 0 || m_nCount > MAX_COUNT)
        return TOOL_C_MAJOR;
    // The sharp keys follow C major in the tool ids, and the flat keys follow the seven sharp
    // ones: three sharps give TOOL_C_MAJOR + 3, three flats TOOL_C_MAJOR + 10.
    return (IsFlats() ? TOOL_C_MAJOR + MAX_COUNT : TOOL_C_MAJOR) + m_nCount;
}

void CKeySignatureChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CChunk::WriteBody(writer, bCopy);
    const BYTE bHidden = IsHidden() ? 1 : 0;
    writer.WriteValue(&m_nKind, 1);
    writer.WriteValue(&m_nCount, 1);
    writer.WriteValue(&m_bCourtesy, 1);
    writer.WriteValue(&bHidden, 1);
}

void CKeySignatureChunk::AttachMeasure(CMeasure* pMeasure)
{
    // A measure that names this key signature is in the list already.
    if (pMeasure->GetKeySignature() == this)
        return;
    pMeasure->SetKeySignaturePointer(this);
    InsertInSystemOrder(m_measures, pMeasure, SystemIndexOrZero);
}

void CKeySignatureChunk::DetachMeasure(CMeasure* pMeasure, BOOL bDeleteWhenEmpty, CScoreObjectList* pRemoved)
{
    // A measure that already names another key signature keeps that pointer.
    if (pMeasure->GetKeySignature() == this)
        pMeasure->SetKeySignaturePointer(nullptr);
    // The list stays in order without its measure.
    EraseLastEntry(m_measures, pMeasure);
    if (bDeleteWhenEmpty && m_measures.empty()) {
        if (pRemoved != nullptr)
            pRemoved->push_back(this);
        // Nothing may use a member after this. The entry in pRemoved tells the caller which object
        // went and must not be dereferenced.
        delete this;
    }
}

void CKeySignatureChunk::Set(int nCount, int nKind, BOOL bCourtesy)
{
    m_nCount = static_cast<BYTE>(nCount);
    m_nKind = static_cast<BYTE>(nKind);
    m_bCourtesy = bCourtesy ? 1 : 0;
    // The measures refresh from the new values, so this comes after the fields are set. The chain
    // is not touched here; Change sees to it on the direct path.
    for (const CMeasure* pMeasure : m_measures)
        pMeasure->RefreshMidiKey();
}

void CKeySignatureChunk::Change(COperationManager* pRecorder, int nCount, int nKind, BOOL bCourtesy)
{
    if (IsRecording(pRecorder)) {
        pRecorder->RecordOperation(std::make_unique<COpKeySignatureChg>(this, nCount, nKind, bCourtesy));
        return;
    }
    Set(nCount, nKind, bCourtesy);
    // The staff is reached through the first measure; a key signature without measures has no
    // chain to renew.
    const CMeasure* pMeasure = GetMeasure();
    ChainStaffKeys(pMeasure != nullptr ? pMeasure->GetStaff() : nullptr);
}

void CKeySignatureChunk::SetHidden(COperationManager* pRecorder, BOOL bHidden)
{
    COpHideKeySignature::ChangeInStep(pRecorder, IDS_CHANGE_CHUNK_VISIBILITY, this, bHidden);
}

CKeySignatureChunk* CKeySignatureChunk::Insert(COperationManager* pRecorder, int nId, CMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return nullptr;
    if (!IsRecording(pRecorder))
        return InsertKeySignatureDirectly(pMeasure, nId);
    pRecorder->RecordOperation(std::make_unique<COpKeySignatureIns>(pMeasure, nId));
    return pMeasure->GetKeySignature();
}

CMeasure* CKeySignatureChunk::GetMeasure() const
{
    return m_measures.empty() ? nullptr : m_measures.front();
}

int CKeySignatureChunk::GetKey() const
{
    if (m_nKind == KIND_FLATS)
        return -m_nCount;
    return m_nKind == KIND_SHARPS ? m_nCount : 0;
}

int CKeySignatureChunk::GetCancelCount() const
{
    if (m_pPrevious == nullptr)
        return 0;
    // Another kind cancels the whole previous key: three flats before one sharp give 3. Within one
    // kind only the surplus counts: four sharps before two give 2, two before four give 0.
    if (m_pPrevious->m_nKind != m_nKind)
        return m_pPrevious->m_nCount;
    return std::max(m_pPrevious->m_nCount - m_nCount, 0);
}

int CKeySignatureChunk::GetWidth(int nSpacing, BOOL bAfterPrevious) const
{
    if (bAfterPrevious && m_pPrevious != nullptr && m_pPrevious->m_nKind == m_nKind
        && m_pPrevious->m_nCount == m_nCount)
        return 0;
    const int nCancel = bAfterPrevious ? GetCancelCount() : 0;
    // With spacing 10, two sharps after four take 10 * (2 + 2) + 5 = 45, and 25 when the previous
    // key is left out. A key without accidentals still takes half a space.
    return nSpacing * (nCancel + m_nCount) + nSpacing / 2;
}

void CKeySignatureChunk::FillAccidentalState(CAccidentalState& state) const
{
    const BOOL bSharps = m_nKind == KIND_SHARPS;
    const std::array<int, MAX_COUNT>& order = bSharps ? SHARP_ORDER : FLAT_ORDER;
    // A count beyond the order (kept as stored) alters every degree once.
    const int nCount = std::min<int>(m_nCount, MAX_COUNT);
    // Two sharps set degrees 3 and 0, F and C, to 1 in each octave. Other degrees are not written,
    // so the state has to come in zeroed.
    for (int i = 0; i < nCount; ++i) {
        for (auto& octave : state)
            octave[static_cast<size_t>(order[static_cast<size_t>(i)])] = bSharps ? 1 : -1;
    }
}

void CKeySignatureChunk::SortMeasures()
{
    // Stable, so that measures with equal indexes keep their order.
    std::stable_sort(m_measures.begin(), m_measures.end(), [](const CMeasure* pLeft, const CMeasure* pRight) {
        return SystemIndexOrZero(pLeft) < SystemIndexOrZero(pRight);
    });
}

CKeySignatureChunk* InsertKeySignatureDirectly(CMeasure* pMeasure, int nId)
{
    if (pMeasure == nullptr)
        return nullptr;
    CKeySignatureChunk* pFormer = pMeasure->GetKeySignature();
    // Decided before the new key takes the measure, because the former key's first measure is
    // another one after that. A former key that began earlier stays and gives up just this
    // measure.
    const BOOL bReplaces = pFormer != nullptr && pFormer->GetMeasure() == pMeasure;
    // Its measures own it: it deletes itself with its last one.
    CKeySignatureChunk* pNew = std::make_unique<CKeySignatureChunk>(nId).release();
    pNew->AttachMeasure(pMeasure);
    // One that stood here would otherwise stand again in its next measure.
    if (bReplaces) {
        // The loop ends because attaching a measure to the new key takes it out of the former
        // one's list.
        while (!pFormer->GetMeasures().empty())
            pNew->AttachMeasure(pFormer->GetMeasures().front());
        delete pFormer;
    }
    ChainStaffKeys(pMeasure->GetStaff());
    return pMeasure->GetKeySignature();
}

void DeleteKeySignatureDirectly(CKeySignatureChunk* pKeySignature)
{
    // The staff is fetched first: the deletion empties the measure list that leads to it.
    const CMeasure* pMeasure = pKeySignature->GetMeasure();
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    delete pKeySignature;
    ChainStaffKeys(pStaff);
}

} // namespace tv
