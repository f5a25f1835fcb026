/*
 * Holds a meter over a run of systems through links on both sides, the system's pointer and the
 * list here, which AttachSystem and DetachSystem change together. Edits take one of two paths:
 * Delete, Change, SetHidden and Insert hand atoms to a recorder, while SetMeter and the free
 * insert and delete functions act at once; CopyToSystem picks the path by whether the recorder is
 * recording. The front of the list counts as the place where the signature is written, so the list
 * must be in system order before it is asked for. Detaching the last system can delete the
 * signature, which the loops over a run have to allow for.
 */
#include "Score/TimeSignatureChunk.h"

#include "IO/ZuzFormat.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/System.h"
#include "Score/SystemOrderedList.h"
#include "Score/SystemManager.h"
#include "Undo/OperationManager.h"
#include "Undo/TimeSignatureOperations.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

struct MeterTool {
    int nNumerator;
    int nDenominator;
    int nToolId;
};

// GetToolId searches this table for an exact pair, so 4 over 0 and 4 over 4 give different tools.
// The id of an added entry must also pass IsTimeTool, which tests a range of ids and not this
// table.
constexpr MeterTool METER_TOOLS[] = {
    {4, 0, TOOL_COMMON_TIME}, {2, 0, TOOL_CUT_TIME}, {2, 2, TOOL_METER_2_2}, {2, 4, TOOL_METER_2_4},
    {3, 4, TOOL_METER_3_4}, {4, 4, TOOL_METER_4_4}, {3, 8, TOOL_METER_3_8}, {6, 8, TOOL_METER_6_8},
};

BOOL IsTimeTool(int nToolId)
{
    return (nToolId >= TOOL_COMMON_TIME && nToolId <= TOOL_METER_6_8) || nToolId == TOOL_OTHER_METER;
}

// The digits a number of the signature shows: its sign has no glyph, and
// the drawing stops after ten.
int MeterDigitCount(int n)
{
    constexpr int MAX_DIGITS = 10;
    int nDigits = 1;
    // Widened before the sign is dropped, because the lowest int has no positive counterpart in an
    // int. Zero keeps the one digit it starts with; 12 is divided once and gives two.
    for (long long v = std::llabs(static_cast<long long>(n)); v >= 10 && nDigits < MAX_DIGITS; v /= 10)
        ++nDigits;
    return nDigits;
}

} // namespace

CTimeSignatureChunk::CTimeSignatureChunk(int nId) : CChunk(TAG, nId) {}

int CTimeSignatureChunk::GetWidth(int nSpacing) const
{
    if (m_nDenominator == 0)
        return 2 * nSpacing;
    // The wider number decides: 12 over 8 counts two digits, which at a spacing of 8 gives 8 * 7 /
    // 2 = 28, against 16 for 3 over 4. Multiplying before halving keeps the half space.
    const int nDigits = std::max(MeterDigitCount(m_nNumerator), MeterDigitCount(m_nDenominator));
    return nSpacing * (3 * nDigits + 1) / 2;
}

// Detaches with FALSE, since the object is already being destroyed and must not delete itself a
// second time.
CTimeSignatureChunk::~CTimeSignatureChunk()
{
    // From the end, where taking a system out moves nothing.
    while (!m_systems.empty())
        DetachSystem(m_systems.back(), FALSE);
}

// WriteBody puts out the same four values in the same order, so a change to one needs the same
// change in the other. The systems are not among them.
void CTimeSignatureChunk::Read(CZuzReader& reader)
{
    CChunk::Read(reader);
    m_nNumerator = reader.ReadInt();
    m_nDenominator = reader.ReadInt();
    m_bCourtesy = reader.ReadByte() ? 1 : 0;
    SetHiddenFlag(reader.ReadByte());
}

void CTimeSignatureChunk::PostLoad()
{
    SortSystems();
}

void CTimeSignatureChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    const CLayoutStaffRow* pRow = pItem->GetRow();
    const CMeasure* pMeasure = pRow != nullptr ? pRow->GetFirstMeasure() : nullptr;
    const BOOL bTablature = pMeasure != nullptr && pMeasure->IsTablature();
    // Leaves before the colour is pushed, so that push and pop stay paired.
    if (bTablature && !context.GetTablatureRhythmFlags(nFlags))
        return;
    context.PushColor(nFlags, -1, 0);
    context.DrawTimeSignatureSymbol((pItem->GetLeft() + pItem->GetRight()) / 2, m_nNumerator, m_nDenominator,
                                    bTablature);
    context.PopColors(1);
}

BOOL CTimeSignatureChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr)
        return FALSE;
    pRecorder->BeginOperation(IDS_CHANGE_TIME_SIGNATURE);
    pRecorder->RecordOperation(
        std::make_unique<COpTimeSignatureChg>(this, m_nNumerator, m_nDenominator, m_bCourtesy));
    pRecorder->BeginOperation(IDS_CHANGE_CHUNK_VISIBILITY);
    pRecorder->RecordOperation(std::make_unique<COpHideTimeSignature>(this, FALSE));
    pRecorder->EndOperation();
    // The result is kept in a local and no member is read once the delete is recorded.
    const BOOL bApplied = pRecorder->RecordOperation(std::make_unique<COpTimeSignatureDel>(this));
    pRecorder->EndOperation();
    return bApplied;
}

BOOL CTimeSignatureChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & 0x10) != 0 && IsTimeTool(nToolId))
        return TRUE;
    if ((dwToolFlags & 0x40) != 0 && (nToolId == 0 || IsTimeTool(nToolId)))
        return TRUE;
    if ((dwToolFlags & 0x100) != 0 || (dwToolFlags & 0x100000) != 0)
        return TRUE;
    // Tool 0 needs both bits of 0x10010 here; with 0x10 alone only the meter tools pass, by the
    // earlier test.
    return (dwToolFlags & 0x10010) == 0x10010 && nToolId == 0;
}

int CTimeSignatureChunk::GetToolId() const
{
    for (const MeterTool& tool : METER_TOOLS) {
        if (tool.nNumerator == m_nNumerator && tool.nDenominator == m_nDenominator)
            return tool.nToolId;
    }
    return TOOL_OTHER_METER;
}

void CTimeSignatureChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CChunk::WriteBody(writer, bCopy);
    const BYTE bHidden = IsHidden() ? 1 : 0;
    writer.WriteValue(&m_nNumerator, 4);
    writer.WriteValue(&m_nDenominator, 4);
    writer.WriteValue(&m_bCourtesy, 1);
    writer.WriteValue(&bHidden, 1);
}

// Attaching a system that is already here returns early, which keeps the list free of duplicates.
// Otherwise the former signature may be deleted on the way, so a caller must not use its pointer
// to it afterwards.
void CTimeSignatureChunk::AttachSystem(CSystem* pSystem, BOOL bSort)
{
    CTimeSignatureChunk* pFormer = pSystem->GetTimeSignature();
    if (pFormer == this)
        return;
    if (pFormer != nullptr)
        pFormer->DetachSystem(pSystem, TRUE);
    pSystem->AttachTimeSignaturePointer(this);
    if (!bSort) {
        m_systems.push_back(pSystem);
        m_bSystemsInOrder = FALSE;
    } else if (m_bSystemsInOrder) {
        // Inserting by index relies on a sorted list; after an unsorted attach the system is
        // appended and the whole list sorted instead.
        InsertInSystemOrder(m_systems, pSystem, SystemIndexOf);
    } else {
        m_systems.push_back(pSystem);
        SortSystems();
    }
}

void CTimeSignatureChunk::DetachSystem(CSystem* pSystem, BOOL bDeleteWhenEmpty)
{
    // Cleared only while it still names this signature, so a system that has already moved to
    // another one keeps its new link.
    if (pSystem->GetTimeSignature() == this)
        pSystem->AttachTimeSignaturePointer(nullptr);
    // A system stands in the list once: attaching it again changes nothing.
    EraseLastEntry(m_systems, pSystem);
    if (!m_bSystemsInOrder)
        SortSystems();
    // Comes last, as no member may be touched after it. A caller passing TRUE must take the
    // signature as possibly gone.
    if (bDeleteWhenEmpty && m_systems.empty())
        delete this;
}

// Takes effect at once and records nothing; every governed system then applies the new meter to
// its MIDI system.
void CTimeSignatureChunk::SetMeter(int nNumerator, int nDenominator, BOOL bCourtesy)
{
    m_nNumerator = nNumerator;
    m_nDenominator = nDenominator;
    m_bCourtesy = bCourtesy ? 1 : 0;
    for (CSystem* pSystem : m_systems)
        pSystem->ApplyMeterToMidi(pSystem->GetMidiSystem());
}

void CTimeSignatureChunk::Change(COperationManager* pRecorder, int nNumerator, int nDenominator, BOOL bCourtesy)
{
    if (pRecorder != nullptr)
        pRecorder->RecordOperation(std::make_unique<COpTimeSignatureChg>(this, nNumerator, nDenominator, bCourtesy));
}

void CTimeSignatureChunk::SetHidden(COperationManager* pRecorder, BOOL bHidden)
{
    if (pRecorder == nullptr)
        return;
    pRecorder->BeginOperation(IDS_CHANGE_CHUNK_VISIBILITY);
    pRecorder->RecordOperation(std::make_unique<COpHideTimeSignature>(this, bHidden));
    pRecorder->EndOperation();
}

// Without a recorder nothing is inserted and the signature already in force is returned.
CTimeSignatureChunk* CTimeSignatureChunk::Insert(COperationManager* pRecorder, CSystem* pSystem, int nId)
{
    if (pSystem == nullptr)
        return nullptr;
    if (pRecorder != nullptr) {
        // The new signature takes over the systems of the one in force. One
        // that starts here would be left with none and go unrecorded: it is
        // deleted first, so that undo brings it back with its values.
        if (pSystem->StartsTimeSignature())
            pSystem->GetTimeSignature()->Delete(pRecorder);
        pRecorder->RecordOperation(std::make_unique<COpTimeSignatureIns>(pSystem, nId));
    }
    return pSystem->GetTimeSignature();
}

CTimeSignatureChunk* CTimeSignatureChunk::CopyToSystem(CSystem* pTarget, COperationManager* pRecorder,
                                                      CPasteAssociationsMap* pPasteMap) const
{
    if (pTarget == nullptr || pTarget->GetManager() == nullptr)
        return nullptr;
    const BOOL bRecording = IsRecording(pRecorder);
    CTimeSignatureChunk* pPasted = pTarget->GetTimeSignature();
    // A signature that starts at the target is reused. One that merely runs through it is split by
    // a new one, so that the systems before the target keep their meter.
    if (!pTarget->StartsTimeSignature()) {
        const int nId = pTarget->GetManager()->NextObjectId();
        pPasted = bRecording ? Insert(pRecorder, pTarget, nId) : InsertTimeSignatureDirectly(pTarget, nId);
    }
    if (pPasted == nullptr)
        return nullptr;
    // Only the meter and the courtesy flag are carried over, not the hidden state.
    if (bRecording)
        pPasted->Change(pRecorder, m_nNumerator, m_nDenominator, m_bCourtesy);
    else
        pPasted->SetMeter(m_nNumerator, m_nDenominator, m_bCourtesy);
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pPasted);
    return pPasted;
}

std::pair<int, int> CTimeSignatureChunk::GetMeter() const
{
    // A symbol gets a usable fraction: 4 over 0 gives 4/4 and 2 over 0 gives 2/2.
    return {m_nNumerator, m_nDenominator != 0 ? m_nDenominator : m_nNumerator};
}

int CTimeSignatureChunk::GetBarLength() const
{
    if (m_nDenominator == 0)
        return WHOLE_NOTE_DURATION;
    // Multiplied in 64 bits before dividing, so that 3 over 8 doesn't lose its fraction and a
    // large numerator doesn't overflow; the result is then clamped to an int.
    return ClampToInt(static_cast<LONGLONG>(m_nNumerator) * WHOLE_NOTE_DURATION / m_nDenominator);
}

int CTimeSignatureChunk::GetBeatLength() const
{
    const int nDivisor = m_nDenominator != 0 ? m_nDenominator : m_nNumerator;
    // A symbol without a numerator has one beat per bar.
    if (nDivisor == 0)
        return WHOLE_NOTE_DURATION;
    return WHOLE_NOTE_DURATION / nDivisor;
}

CSystem* CTimeSignatureChunk::GetSystem() const
{
    return m_systems.empty() ? nullptr : m_systems.front();
}

void CTimeSignatureChunk::SortSystems()
{
    // Compares the indices the systems have now.
    std::stable_sort(m_systems.begin(), m_systems.end(),
                     [](const CSystem* pLeft, const CSystem* pRight) { return pLeft->GetIndex() < pRight->GetIndex(); });
    m_bSystemsInOrder = TRUE;
}

// In quarters, 3/4 gives 1, 6/4 gives 3 and 5/4 gives 2; in eighths, 4/8 gives 2 and 6/8 gives 3.
// A raw denominator of 0 falls to the default 2, whereas the pair from GetMeter for common time, 4
// and 4, gives 1.
int GetBeamGroupBeats(int nNumerator, int nDenominator)
{
    switch (nDenominator) {
    case 2:
        return 1;
    case 4:
        if (nNumerator >= 2 && nNumerator <= 4)
            return 1;
        return nNumerator == 6 ? 3 : 2;
    case 8:
        return nNumerator == 4 || nNumerator == 8 ? 2 : 3;
    default:
        return 2;
    }
}

CTimeSignatureChunk* InsertTimeSignatureDirectly(CSystem* pSystem, int nId)
{
    CTimeSignatureChunk* pFormer = pSystem->GetTimeSignature();
    // Its systems own it: it deletes itself with its last one.
    CTimeSignatureChunk* pNew = std::make_unique<CTimeSignatureChunk>(nId).release();
    // Each system taken over stops matching pFormer, while the next one still does until its turn.
    // Detaching with FALSE keeps the former alive for this comparison. With no former, the run is
    // the systems that have no signature.
    for (CSystem* pRun = pSystem; pRun != nullptr && pRun->GetTimeSignature() == pFormer; pRun = pRun->GetNext()) {
        if (pFormer != nullptr)
            pFormer->DetachSystem(pRun, FALSE);
        pNew->AttachSystem(pRun, TRUE);
    }
    // A former signature that stood here has nothing left to govern.
    if (pFormer != nullptr && pFormer->GetSystems().empty())
        delete pFormer;
    return pNew;
}

void DeleteTimeSignatureDirectly(CTimeSignatureChunk* pTimeSignature)
{
    CSystem* pRun = pTimeSignature->GetSystem();
    if (pRun == nullptr) {
        delete pTimeSignature;
        return;
    }
    const CSystem* pPreviousSystem = pRun->GetPrevious();
    CTimeSignatureChunk* pPrevious = pPreviousSystem != nullptr ? pPreviousSystem->GetTimeSignature() : nullptr;
    while (pRun != nullptr && pRun->GetTimeSignature() == pTimeSignature) {
        CSystem* pNext = pRun->GetNext();
        // Asked before detaching, because the last detach deletes the signature and the loop's
        // condition must not use it again. With systems 4 to 7 governed, it is TRUE at 7, which
        // still joins the previous signature before the loop ends.
        const BOOL bLast = pTimeSignature->GetSystems().size() == 1;
        pTimeSignature->DetachSystem(pRun, TRUE);
        // Without a previous signature the systems are left with none.
        if (pPrevious != nullptr)
            pPrevious->AttachSystem(pRun, TRUE);
        if (bLast)
            break;
        pRun = pNext;
    }
}

} // namespace tv
