/*
 * Implements the two marks that set the tempo at a place in a measure. A tempo mark states its
 * tempo as beats of a dotted or plain note value; a rubato mark holds only a deviation in
 * thousandths and bends the tempo it finds before it in the score. Both answer in quarter notes
 * per minute, and both leave time and bar moves to the shared bodies of ITempoChange. Edits go
 * through the undo atoms, which record only while the mark stands in a measure; the direct setter
 * of the tempo mark also brings the linked MIDI event up to date.
 */
#include "Score/TempoMarkChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/ToolFlags.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tv {

namespace {

// Files from this version on store whether a tempo mark is shown.
constexpr WORD ZUZ_VERSION_TEMPO_MARK_SHOWN = 522;
// The box of both marks reaches six steps up from the placement.
constexpr int MARK_BOX_STEPS = 6;
// The rubato heights: 22 steps from step 0x7FF9 up, deviation 0 at
// 0x800400.
constexpr int RUBATO_LOWEST = 0x7FF900;
constexpr int RUBATO_HIGHEST = 0x800F00;
constexpr int RUBATO_SPAN = RUBATO_HIGHEST - RUBATO_LOWEST;

// The hit box of both marks: half a unit left of x to eight units right.
void AddMarkItem(CMeasureSimplePosChunk& chunk, IDisplayItemPool& pool, int nXOffset, int nWidth,
                 std::vector<int>& rowItems)
{
    if (chunk.GetMeasure() == nullptr)
        return;
    const int x = nXOffset + chunk.GetX();
    const int nPlacement = chunk.GetPlacement();
    // With x at 100 and a width of 10 the box runs from 95 to 180.
    rowItems.push_back(pool.NewItem(&chunk, x - nWidth / 2, x + 8 * nWidth, nPlacement,
                                    nPlacement + MARK_BOX_STEPS * STAFF_POSITION_STEP_UNIT, x));
}

// A new chunk of the tag with the id at the position, recorded with a
// history and made directly without one.
CMeasureChunk* InsertMark(COperationManager* pRecorder, CMeasure* pMeasure, LONG tag, int nPosition, int nId)
{
    if (pMeasure == nullptr)
        return nullptr;
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpMeasureChunkIns>(pMeasure, tag, nId, nPosition, 0));
    else
        InsertMeasureChunkDirectly(tag, nId, pMeasure, nPosition, 0);
    // Looked up by id because neither path hands the chunk back; this relies on the recorded
    // operation having been carried out already.
    return pMeasure->FindChunkById(nId);
}

} // namespace

// Tempo marks.

CTempoMarkChunk::CTempoMarkChunk(int nId) : CMeasureSimplePosChunk(nId, TAG, DEFAULT_PLACEMENT) {}

CTempoMarkChunk* CTempoMarkChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition, int nId)
{
    return TagCast<CTempoMarkChunk>(InsertMark(pRecorder, pMeasure, TAG, nPosition, nId));
}

void CTempoMarkChunk::Read(CZuzReader& reader)
{
    CMeasureSimplePosChunk::Read(reader);
    m_values.nBeatUnit = reader.ReadByte();
    m_values.nDots = reader.ReadByte();
    m_values.nBeatsPerMinute = reader.ReadWord();
    // The hidden flag comes before the shown flag and exists in files of every version; WriteBody
    // must keep the same order and widths.
    SetHiddenFlag(reader.ReadByte() != 0);
    // Older files have no such byte, so reading it would shift everything after it; the mark then
    // keeps the value it has.
    if (reader.GetVersion() >= ZUZ_VERSION_TEMPO_MARK_SHOWN)
        m_values.bShown = reader.ReadByte() != 0 ? 1 : 0;
}

void CTempoMarkChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureSimplePosChunk::WriteBody(writer, bCopy);
    writer.WriteInt(m_values.nBeatUnit, 1);
    writer.WriteInt(m_values.nDots, 1);
    writer.WriteInt(m_values.nBeatsPerMinute, 2);
    writer.WriteInt(IsHidden() ? 1 : 0, 1);
    writer.WriteInt(m_values.bShown, 1);
}

void CTempoMarkChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    context.PushColor(nFlags, -1, 0);
    context.DrawTempoMark(pItem->GetValue(), GetPlacement(), m_values.nBeatUnit, m_values.nDots,
                          m_values.nBeatsPerMinute);
    context.PopColors(1);
}

BOOL CTempoMarkChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr || GetMeasure() == nullptr)
        return DeleteMeasureChunkDirectly(this);
    pRecorder->BeginOperation(IDS_REMOVE_TEMPO_MARK);
    // Values and hidden flag are handled while the mark still has its measure, since SetProperties
    // records nothing without one. The removal comes last, and all three belong to one step.
    SetProperties(pRecorder, m_values.nBeatUnit, m_values.nDots, m_values.nBeatsPerMinute);
    SetHidden(this, pRecorder, FALSE);
    CMeasureSimplePosChunk::Delete(pRecorder);
    pRecorder->EndOperation();
    return TRUE;
}

BOOL CTempoMarkChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // Removal takes tool 0, the range from TOOL_LENTO to TOOL_METRONOME_MARK, and TOOL_A_TEMPO,
    // which is tested on its own.
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0
        && (nToolId == 0 || (nToolId >= TOOL_LENTO && nToolId <= TOOL_METRONOME_MARK) || nToolId == TOOL_A_TEMPO))
        return TRUE;
    if ((dwToolFlags & (TOOL_FLAG_PROPERTIES | TOOL_FLAG_PROPERTIES_DIALOG)) != 0)
        return TRUE;
    // Insertion counts only together with the select flag and without a particular tool.
    return (dwToolFlags & TOOL_FLAG_INSERT) != 0 && (dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0;
}

int CTempoMarkChunk::GetToolId() const
{
    return TOOL_METRONOME_MARK;
}

void CTempoMarkChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems)
{
    // A mark that is not shown gets no display item, yet it still sets the tempo, as GetTempo does
    // not look at this flag.
    if (m_values.bShown)
        AddMarkItem(*this, pool, nXOffset, nWidth, rowItems);
}

int CTempoMarkChunk::GetTempo() const
{
    // A dotted quarter at 60 gives 60 * 0x6000 / 0x4000 = 90. The product is formed in 64 bits
    // because a breve's factor of 0x20000 passes the 32-bit range from 16384 beats on.
    return static_cast<int>(static_cast<std::int64_t>(m_values.nBeatsPerMinute)
                            * NoteValueFactor(m_values.nBeatUnit, m_values.nDots) / QUARTER_NOTE_FACTOR);
}

void CTempoMarkChunk::ChangeTempo(COperationManager* pRecorder, int nQuarterTempo)
{
    // A beat too short to have a length gives no beats per minute.
    const int nFactor = NoteValueFactor(m_values.nBeatUnit, m_values.nDots);
    if (nFactor <= 0)
        return;
    // The reverse of GetTempo with the beat unit kept: 90 quarters on a dotted quarter give 60
    // beats. Fractions are cut off, so 100 gives 66.
    const auto nBeats = static_cast<int>(static_cast<std::int64_t>(nQuarterTempo) * QUARTER_NOTE_FACTOR / nFactor);
    SetProperties(pRecorder, m_values.nBeatUnit, m_values.nDots, nBeats);
}

int CTempoMarkChunk::GetTime() const
{
    return TimeOf(*this);
}

void CTempoMarkChunk::MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime)
{
    MoveChunkToTime(*this, pRecorder, pBar, nTime);
}

void CTempoMarkChunk::GetValues(int& nBeatUnit, int& nDots, int& nBeatsPerMinute) const
{
    nBeatUnit = m_values.nBeatUnit;
    nDots = m_values.nDots;
    nBeatsPerMinute = m_values.nBeatsPerMinute;
}

void CTempoMarkChunk::SetValues(int nBeatUnit, int nDots, int nBeatsPerMinute, BYTE bShown)
{
    SetMarkValues({nBeatUnit, nDots, nBeatsPerMinute, bShown});
}

void CTempoMarkChunk::SetMarkValues(const tagTempoMarkValues& values)
{
    m_values = values;
    // Must follow the assignment: GetTempo computes from m_values, and a linked event placed in a
    // measure reads the chunk again.
    UpdateMidiTempo(*this, GetTempo());
}

// Changes the beat unit, dots and beats only; the shown flag is passed on as it stands.
void CTempoMarkChunk::SetProperties(COperationManager* pRecorder, int nBeatUnit, int nDots, int nBeatsPerMinute)
{
    // An unplaced mark has no path to record: it is set directly.
    COpTempoMarkData::ChangeInStep(GetMeasure() != nullptr ? pRecorder : nullptr, IDS_TEMPO_MARK_PROPERTIES, this,
                                   nBeatUnit, nDots, nBeatsPerMinute, m_values.bShown);
}

// Rubato marks.

CTempoRubatoChunk::CTempoRubatoChunk(int nId) : CMeasureSimplePosChunk(nId, TAG, DEFAULT_PLACEMENT) {}

CTempoRubatoChunk* CTempoRubatoChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition, int nId,
                                             double dDeviation)
{
    auto* pRubato = TagCast<CTempoRubatoChunk>(InsertMark(pRecorder, pMeasure, TAG, nPosition, nId));
    if (pRubato == nullptr)
        return nullptr;
    // Cuts toward zero, so 12.9 becomes 12 and -12.9 becomes -12.
    const auto nDeviation = static_cast<int>(std::trunc(dDeviation));
    // The insertion carries only tag, id and position, so the deviation follows as a second change
    // once the chunk exists.
    COpTempoRubatoData::Change(pRecorder, pRubato, nDeviation);
    return pRubato;
}

int CTempoRubatoChunk::StaffPositionToPermill(int nStaffPosition)
{
    const int nPosition = std::clamp(nStaffPosition, RUBATO_LOWEST, RUBATO_HIGHEST);
    // The middle height 0x800400 lies 0xB00 above the lowest, half the span, and so gives
    // MAX_DEVIATION - MAX_DEVIATION = 0. Heights outside the range count as its nearest end.
    return (nPosition - RUBATO_LOWEST) * (2 * MAX_DEVIATION) / RUBATO_SPAN - MAX_DEVIATION;
}

int CTempoRubatoChunk::PermillToStaffPosition(int nDeviation)
{
    const int nClamped = std::clamp(nDeviation, -MAX_DEVIATION, MAX_DEVIATION);
    // Multiplies before dividing, as integer division first would lose the fraction. Deviation 0
    // gives half the span, 0xB00, and lands on 0x800400.
    return (nClamped + MAX_DEVIATION) * RUBATO_SPAN / (2 * MAX_DEVIATION) + RUBATO_LOWEST;
}

void CTempoRubatoChunk::Read(CZuzReader& reader)
{
    CMeasureSimplePosChunk::Read(reader);
    m_nDeviation = reader.ReadInt();
}

void CTempoRubatoChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureSimplePosChunk::WriteBody(writer, bCopy);
    writer.WriteInt(m_nDeviation, 4);
}

void CTempoRubatoChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    context.PushColor(nFlags, -1, 0);
    context.DrawTempoRubato(pItem->GetValue(), GetPlacement(), m_nDeviation);
    context.PopColors(1);
}

BOOL CTempoRubatoChunk::AcceptsTool(CScoreContext*, DWORD, int, DWORD)
{
    // No tool acts on a rubato mark, whatever its flags, and GetToolId accordingly names none.
    return FALSE;
}

int CTempoRubatoChunk::GetToolId() const
{
    return 0;
}

void CTempoRubatoChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems)
{
    AddMarkItem(*this, pool, nXOffset, nWidth, rowItems);
}

int CTempoRubatoChunk::GetTempo() const
{
    const int nBase = FindBaseTempo();
    // Base 120 with deviation 100 gives 120 + (12000 + 500) / 1000 = 132.
    return nBase + (nBase * m_nDeviation + 500) / 1000;
}

void CTempoRubatoChunk::ChangeTempo(COperationManager* pRecorder, int nQuarterTempo)
{
    if (nQuarterTempo == GetTempo())
        return;
    // A base tempo of 0 (a mark at 0 beats per minute) bends to nothing.
    const int nBase = FindBaseTempo();
    if (nBase == 0)
        return;
    // Measured against the base tempo, not the tempo as bent so far, and held within
    // MAX_DEVIATION, so a tempo far from the base ends at the limit.
    const int nDeviation = std::clamp(((nQuarterTempo - nBase) * 1000 - 500) / nBase, -MAX_DEVIATION, MAX_DEVIATION);
    // An unplaced mark has no path to record: it is set directly.
    COpTempoRubatoData::ChangeInStep(GetMeasure() != nullptr ? pRecorder : nullptr, IDS_TEMPO_RUBATO_PROPERTIES, this,
                                     nDeviation);
}

int CTempoRubatoChunk::GetTime() const
{
    return TimeOf(*this);
}

void CTempoRubatoChunk::MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime)
{
    MoveChunkToTime(*this, pRecorder, pBar, nTime);
}

// Finds the tempo the rubato bends: that of the nearest tempo mark or tempo word before it on any
// staff of the system. It walks all staves backwards at once, one candidate chunk per staff, and
// takes the latest candidate each round, so the first match is also the latest in the score.
int CTempoRubatoChunk::FindBaseTempo() const
{
    const CMeasure* pMeasure = GetMeasure();
    const CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    if (pSystem == nullptr || pMeasure->GetScore() == nullptr)
        return FALLBACK_TEMPO;
    // Orders chunks by system first and position second: (3, 240) comes after (2, 900). The chunk
    // must stand in a measure, which holds for this mark after the check above and for chunks
    // taken from measures.
    const auto orderOf = [](const CMeasureChunk* pChunk) {
        const CSystem* pOwn = pChunk->GetMeasure()->GetSystem();
        return std::make_pair(pOwn != nullptr ? pOwn->GetIndex() : -1, pChunk->GetPosition());
    };
    const auto own = orderOf(this);
    // The last chunk of every staff up to this system.
    std::vector<CMeasureChunk*> candidates;
    for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
        // Empty measures are skipped backwards, so a staff with nothing in this system still
        // enters with its last earlier chunk.
        for (const CMeasure* pCell = pSystem->GetMeasure(s); pCell != nullptr; pCell = pCell->GetPreviousInStaff()) {
            if (!pCell->GetChunks().empty()) {
                candidates.push_back(pCell->GetChunks().back().get());
                break;
            }
        }
    }
    while (!candidates.empty()) {
        CMeasureChunk* pLatest = *std::max_element(candidates.begin(), candidates.end(),
                                                   [&](const CMeasureChunk* a, const CMeasureChunk* b) {
                                                       return orderOf(a) < orderOf(b);
                                                   });
        // Strictly before: a mark at the same position on another staff does not count, and chunks
        // further right are merely stepped over. Other rubato marks match neither cast, so
        // deviations never add up.
        if (orderOf(pLatest) < own) {
            if (const auto* pMark = TagCast<CTempoMarkChunk>(pLatest))
                return pMark->GetTempo();
            if (const auto* pWord = TagCast<CTempoSymbolChunk>(pLatest))
                return pWord->GetTempo();
        }
        const CStaff* pStaff = pLatest->GetStaff();
        CMeasureChunk* pBefore = pStaff != nullptr ? pStaff->FindPreviousChunk(pLatest, 0) : nullptr;
        // Only the staff of the chunk just examined steps back. At its start the candidate becomes
        // null and must be erased, as orderOf would dereference it; with every staff used up, the
        // loop ends.
        std::replace(candidates.begin(), candidates.end(), pLatest, pBefore);
        std::erase(candidates, nullptr);
    }
    // Nothing before this mark sets a tempo, so the default of the score applies.
    return GetScoreTempo(*this);
}

} // namespace tv
