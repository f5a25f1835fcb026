/*
 * Turns a clef's kind into pitches, key-signature steps, a drawn symbol and tablature tunings, all
 * through tables indexed by kind. A clef also lists, by plain pointer, the measures and events
 * that take their pitches from it, and it must release them before it dies or changes measure.
 * Edits take one of two ways: with a recording manager they become undo operations, otherwise they
 * act directly. The direct insert, delete and change of kind end by chaining the staff's clefs
 * anew.
 */
#include "Score/ClefChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/EventContext.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/SystemOrderedList.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/ClefOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace tv {

namespace {

constexpr int STEP_BASE = 0x8000;
constexpr int FIRST_STRING_COUNT = 6;
// MIDI keys of the open strings from the lowest line up, as they apply to a staff of six lines;
// GetDefaultStringPitch lowers them for other line counts.
constexpr int SIX_STRING_PITCHES[FIRST_STRING_COUNT] = {52, 57, 62, 67, 71, 76};
constexpr int TABLATURE_LINES = 6;
// A clef's item reaches from a step below the bottom line to a step above
// the top line of a five-line staff.
constexpr int CLEF_ITEM_BOTTOM = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE - 1, 0);
constexpr int CLEF_ITEM_TOP = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 9, 0);
// The hot spot of a clef change: dragged along the measure.
constexpr int CLEF_HOT_SPOT_VALUE = 0x800400;
constexpr int HOT_SPOT_KIND_CLEF = 2;

// One row per kind. The middle C step is absolute, while the sharps and flats are offsets that
// still need STEP_BASE. The rows without pitch reference hold zeros, so callers ask
// HasPitchReference before they trust a pitch.
struct ClefKindInfo {
    int nToolId;
    int nMiddleCStep;
    std::array<int, 7> sharps;
    std::array<int, 7> flats;
};

// The order is that of the key signature, so a key with three sharps uses the first three entries.
// The leading 8 is F: step 0x8008 lies 10 above the treble middle C at 0x7FFE, which is index 45,
// and 45 % 7 = 3, counting C as 0.
constexpr std::array<int, 7> TREBLE_SHARPS = {8, 5, 9, 6, 3, 7, 4};
constexpr std::array<int, 7> TREBLE_FLATS = {4, 7, 3, 6, 2, 5, 1};
constexpr std::array<int, 7> BASS_SHARPS = {6, 3, 7, 4, 1, 5, 2};
constexpr std::array<int, 7> BASS_FLATS = {2, 5, 1, 4, 0, 3, -1};
constexpr std::array<int, 7> NO_STEPS = {};

// Kinds 1 .. 12.
constexpr ClefKindInfo KIND_TABLE[CClefChunk::LAST_KIND] = {
    {TOOL_TREBLE_CLEF, 0x7FFE, TREBLE_SHARPS, TREBLE_FLATS},
    {TOOL_BASS_CLEF, 0x800A, BASS_SHARPS, BASS_FLATS},
    {TOOL_MEZZO_SOPRANO_CLEF, 0x8002, {5, 2, 6, 3, 7, 4, 8}, {8, 4, 7, 3, 6, 2, 5}},
    {TOOL_ALTO_CLEF, 0x8004, {7, 4, 8, 5, 9, 6, 3}, {3, 6, 2, 5, 1, 4, 0}},
    {TOOL_TENOR_CLEF, 0x8006, {2, 6, 3, 7, 4, 8, 5}, {5, 8, 4, 7, 3, 6, 2}},
    {TOOL_TREBLE_OCTAVE_UP_CLEF, 0x7FF7, TREBLE_SHARPS, TREBLE_FLATS},
    {TOOL_TREBLE_OCTAVE_DOWN_CLEF, 0x8005, TREBLE_SHARPS, TREBLE_FLATS},
    {TOOL_BASS_OCTAVE_UP_CLEF, 0x8003, BASS_SHARPS, BASS_FLATS},
    {TOOL_BASS_OCTAVE_DOWN_CLEF, 0x8011, BASS_SHARPS, BASS_FLATS},
    {TOOL_PERCUSSION_CLEF, 0, NO_STEPS, NO_STEPS},
    {TOOL_TREBLE_CLEF, 0, NO_STEPS, NO_STEPS},   // tablature answers the treble tool
    {TOOL_SOPRANO_CLEF, 0x8000, {3, 0, 4, 1, 5, 2, 6}, {6, 2, 5, 1, 4, 0, 3}},
};

// The line's opening clefs are registered at full width, changes small.
BOOL IsSmallClefItem(const CDisplayItem& item)
{
    // The size is stored nowhere but in the item's width. With a line spacing of 8 a full clef is
    // 28 wide and a small one 14, so the 14 counts as small and the 28 does not.
    return item.GetRight() - item.GetLeft() < CClefChunk::GetWidth(item.GetItemLineSpacing(), FALSE);
}

const ClefKindInfo& InfoOf(int nKind)
{
    // Kinds start at 1 and rows at 0. A kind outside the table gets row 0, the treble clef, so no
    // caller needs a range check of its own.
    return KIND_TABLE[CClefChunk::IsValidKind(nKind) ? nKind - 1 : 0];
}

BOOL IsClefTool(int nToolId)
{
    return (nToolId >= TOOL_TREBLE_CLEF && nToolId <= TOOL_BASS_OCTAVE_DOWN_CLEF) || nToolId == TOOL_SOPRANO_CLEF;
}

std::vector<CMeasure*>& ListOf(std::vector<CMeasure*>& start, std::vector<CMeasure*>& end, int nWhich)
{
    // Whatever is not START_MEASURES selects the end list; GetMeasures decides the same way.
    return nWhich == CClefChunk::START_MEASURES ? start : end;
}

// Accepts null, so callers can pass on the staff of a clef or measure that stands in none.
void ChainStaffClefs(CStaff* pStaff)
{
    if (pStaff != nullptr)
        pStaff->ChainClefs();
}

} // namespace

CClefChunk::CClefChunk(int nId) : CMeasureChunk(nId, TAG) {}

CClefChunk::~CClefChunk()
{
    ReleaseGoverned();
}

void CClefChunk::ReleaseGoverned()
{
    // The lists are emptied first, so that the setters, which take the
    // measure out of them, find nothing to search.
    for (CMeasure* pMeasure : std::exchange(m_startMeasures, {}))
        pMeasure->SetStartClefOnly(nullptr);
    for (CMeasure* pMeasure : std::exchange(m_endMeasures, {}))
        pMeasure->SetEndClefOnly(nullptr);
    // Setting an event's clef to null can take the event out of m_events during the call, so the
    // loop reads the front afresh each time instead of iterating. The erase at the end makes every
    // round shorten the list, which guarantees that the loop ends.
    while (!m_events.empty()) {
        CMeasureChunk* pEvent = m_events.front();
        if (auto* pContext = TagCast<CVeBaseChunk>(pEvent))
            pContext->SetClef(nullptr);
        // An event that did not leave by itself must not be met again.
        std::erase(m_events, pEvent);
    }
}

BOOL CClefChunk::MarkFromSelection()
{
    SetCopyMark(TRUE);
    return IsSelected();
}

void CClefChunk::Read(CZuzReader& reader)
{
    // The order of reading must match WriteBody: base body, kind, hidden flag, string count, then
    // one byte per string.
    CMeasureChunk::Read(reader);
    m_nKind = reader.ReadByte();
    SetHiddenFlag(reader.ReadByte());
    if (!IsValidKind(m_nKind)) {
        // The pitch and key tables have no row for it.
        reader.MarkDamaged("clef kind " + std::to_string(m_nKind) + " outside " + std::to_string(kindTreble) + ".."
                           + std::to_string(LAST_KIND));
        return;
    }
    // Older streams end after the hidden flag. A newly made clef then keeps its empty tuning, and
    // GetStringPitch answers the defaults.
    if (reader.GetVersion() < 585)
        return;
    const BYTE nCount = reader.ReadByte();
    if (!reader.Require(nCount))
        return;
    m_stringPitches.resize(nCount);
    for (int& nPitch : m_stringPitches)
        nPitch = reader.ReadByte();
}

void CClefChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    // Glyph kind and reference step of each clef kind; other kinds draw
    // as treble clefs.
    static constexpr std::array<std::pair<int, int>, LAST_KIND + 1> kGlyphs = {{
        {1, 0x8002}, {1, 0x8002}, {2, 0x8006}, {4, 0x8002}, {4, 0x8004}, {4, 0x8006}, {6, 0x8002},
        {7, 0x8002}, {8, 0x8006}, {9, 0x8006}, {10, 0x8004}, {11, 0x8006}, {4, 0x8000},
    }};
    // The kind is the index itself here, unlike in KIND_TABLE, so entry 0 is filler that a valid
    // kind never reaches.
    const auto [nGlyph, nStep] = IsValidKind(m_nKind) ? kGlyphs[static_cast<size_t>(m_nKind)] : kGlyphs[1];
    const int x = pItem->GetLeft();
    const BOOL bSmall = IsSmallClefItem(*pItem);
    context.PushColor(nFlags, -1, 0);
    const CMeasure* pMeasure = GetMeasure();
    // Only a tablature clef with a stored tuning shows letter names in place of the symbol. It
    // draws one per staff line, two steps apart; lines beyond the stored pitches show their
    // default string.
    if (m_nKind == kindTablature && !m_stringPitches.empty() && pMeasure != nullptr) {
        for (int i = 0; i < pMeasure->GetStaffLineCount(); ++i)
            context.DrawTabStringName(x, pMeasure->GetBottomStep() + 2 * i,
                                      MidiNoteLetterName(GetStringPitch(i)).GetString());
    } else {
        context.DrawClefSymbol(nGlyph, x, nStep, bSmall);
    }
    // Undoes the PushColor above. Both branches must come through here, or the clef's colour would
    // stay in force for whatever is drawn next.
    context.PopColors(1);
}

BOOL CClefChunk::Delete(COperationManager* pRecorder)
{
    if (!IsRecording(pRecorder)) {
        // This destroys the clef, so no member may be touched after the call.
        DeleteClefDirectly(this);
        return TRUE;
    }
    pRecorder->BeginOperation(IDS_DELETE_CLEF);
    // The operations on the clef's own values come before its removal because they need the clef
    // to be there.
    pRecorder->RecordOperation(std::make_unique<COpClefChg>(this, kindTreble));
    CMeasureChunk::SetHidden(this, pRecorder, FALSE);
    for (size_t i = 0; i < m_stringPitches.size(); ++i)
        pRecorder->RecordOperation(
            std::make_unique<COpClefTabStringPitch>(this, static_cast<int>(i), m_stringPitches[i]));
    // Only the removal decides the answer. The step is closed in either case, so that a refused
    // delete leaves no operation open.
    const BOOL bApplied = pRecorder->RecordOperation(std::make_unique<COpClefDel>(this));
    pRecorder->EndOperation();
    return bApplied;
}

BOOL CClefChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    // Clefs without a pitch reference are turned away before any modifier or flag is looked at.
    if (!HasPitchReference(m_nKind))
        return FALSE;
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & 0x10) != 0 && IsClefTool(nToolId))
        return TRUE;
    if ((dwToolFlags & 0x40) != 0 && (nToolId == 0 || IsClefTool(nToolId)))
        return TRUE;
    if ((dwToolFlags & 0x100) != 0)
        return TRUE;
    // Tool 0 needs both bits here: 0x10010 is accepted, 0x10 alone is not.
    return (dwToolFlags & 0x10010) == 0x10010 && nToolId == 0;
}

int CClefChunk::GetToolId() const
{
    return InfoOf(m_nKind).nToolId;
}

void CClefChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureChunk::WriteBody(writer, bCopy);
    const BYTE nKind = static_cast<BYTE>(m_nKind);
    const BYTE bHidden = IsHidden() ? 1 : 0;
    const BYTE nCount = static_cast<BYTE>(m_stringPitches.size());
    writer.WriteValue(&nKind, 1);
    writer.WriteValue(&bHidden, 1);
    writer.WriteValue(&nCount, 1);
    // Runs to the count byte and not to the vector's size, so that Read finds exactly as many
    // pitches as the count announces.
    for (size_t i = 0; i < nCount; ++i) {
        const BYTE nPitch = static_cast<BYTE>(m_stringPitches[i]);
        writer.WriteValue(&nPitch, 1);
    }
}

BOOL CClefChunk::SetMeasure(CMeasure* pMeasure)
{
    // Only a real change: the measure's own call-back must keep the lists.
    // What the clef governed forgets it, so that nothing keeps pointing at
    // a clef that no longer lists it.
    if (pMeasure != GetMeasure())
        ReleaseGoverned();
    return CMeasureChunk::SetMeasure(pMeasure);
}

void CClefChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems)
{
    if (GetMeasure() == nullptr)
        return;
    const int x = nXOffset + GetX();
    // The small width does more than reserve space: IsSmallClefItem recognises a clef change by
    // it, and with it Draw picks the small symbol and AddHotSpots makes the clef draggable.
    rowItems.push_back(pool.NewItem(this, x, x + GetWidth(nWidth, TRUE), CLEF_ITEM_BOTTOM, CLEF_ITEM_TOP, x));
}

void CClefChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    // A line's opening clef stays where the line starts.
    const CDisplayItem* pItem = pCell != nullptr ? pCell->GetItem() : nullptr;
    if (pItem == nullptr || !IsSmallClefItem(*pItem))
        return;
    rowSlots.push_back(pool.NewHotSpot(this, pCell->GetX(), CLEF_HOT_SPOT_VALUE, HOT_SPOT_KIND_CLEF, HOT_SPOT_POSITION));
}

void CClefChunk::MoveTo(COperationManager* pRecorder, int nPosition)
{
    // A measure's opening clef and a clef inside it do not trade places:
    // the opening one is the start clef that the staff's clef chain and its
    // kind (percussion, tablature) hang on.
    if (GetPosition() == 0)
        nPosition = 0;
    else if (nPosition <= 0)
        nPosition = 1;
    // A clef at 300 asked to go to -20 arrives at 1; a clef at 0 asked to go to 300 is sent to 0.
    CMeasureChunk::MoveTo(pRecorder, nPosition);
}

// Looks only in the direction of the move, at the nearest vertical event and the nearest clef on
// that side. Without a measure, or when the position stays the same, the move is allowed and
// pAdjusted is left untouched, so callers may read it only after FALSE.
BOOL CClefChunk::CanMoveTo(int nPosition, int* pAdjusted, int)
{
    const CMeasure* pMeasure = GetMeasure();
    const int nCurrent = GetPosition();
    if (pMeasure == nullptr || nPosition == nCurrent)
        return TRUE;
    const int nMinimum = pMeasure->SpacingUnitToPosition();
    // A minimum of 40 gives a gap of 50. With the next event at 200, position 150 is still allowed
    // and 151 is refused with 150 as the proposal; with the previous event at 200, the lowest
    // allowed position is 250.
    const int nGap = nMinimum + nMinimum / 4;
    const LONG vert = CVerticalEventChunk::TAG;
    const auto refuse = [pAdjusted](int nProposal) {
        if (pAdjusted != nullptr)
            *pAdjusted = nProposal;
        return FALSE;
    };
    if (nPosition > nCurrent) {
        for (LONG tag : {vert, TAG}) {
            const CMeasureChunk* pNext = pMeasure->FindNextChunkByTag(this, tag);
            if (pNext != nullptr && pNext->GetPosition() - nGap < nPosition)
                return refuse(pNext->GetPosition() - nGap);
        }
        return TRUE;
    }
    for (LONG tag : {vert, TAG}) {
        const CMeasureChunk* pPrevious = pMeasure->FindPreviousChunkByTag(this, tag);
        if (pPrevious != nullptr && pPrevious->GetPosition() + nGap > nPosition)
            return refuse(pPrevious->GetPosition() + nGap);
    }
    return TRUE;
}

int CClefChunk::GetMiddleCStep(int nKind)
{
    return InfoOf(nKind).nMiddleCStep;
}

int CClefChunk::StepToPitchIndex(int nStep) const
{
    // Under a treble clef step 0x8000 lies 2 above middle C at 0x7FFE, which gives 2 + 35 = 37, an
    // E.
    return nStep - GetMiddleCStep(m_nKind) + MIDDLE_C_INDEX;
}

int CClefChunk::PitchIndexToStep(int nDegree, int nOctave) const
{
    // The inverse of StepToPitchIndex: degree 2 in octave 5 gives 0x7FFE + 2 + 35 - 35 = 0x8000
    // under a treble clef. A degree outside 0 to 6 wraps without carrying into the octave, so -1
    // with octave 5 is the B of octave 5, not of octave 4.
    return GetMiddleCStep(m_nKind) + ((nDegree % 7) + 7) % 7 + 7 * nOctave - MIDDLE_C_INDEX;
}

std::array<int, 7> CClefChunk::GetKeySignatureSteps(int nKind, BOOL bFlats)
{
    std::array<int, 7> steps = bFlats ? InfoOf(nKind).flats : InfoOf(nKind).sharps;
    // Makes the offsets absolute in the copy, leaving the table as it is: the first treble sharp,
    // 8, becomes 0x8008.
    for (int& nStep : steps)
        nStep += STEP_BASE;
    return steps;
}

int CClefChunk::GetStringPitch(int nString) const
{
    if (nString >= 0 && nString < static_cast<int>(m_stringPitches.size()))
        return m_stringPitches[static_cast<size_t>(nString)];
    // A string without a stored pitch gets the default for the measure's line count; a clef
    // outside a measure is treated as standing on six lines.
    const CMeasure* pMeasure = GetMeasure();
    const int nLines = pMeasure != nullptr ? pMeasure->GetParam(CMeasure::paramStaffLineCount) : TABLATURE_LINES;
    return GetDefaultStringPitch(nLines, nString);
}

BOOL CClefChunk::Restates(const CClefChunk& other) const
{
    if (m_nKind != other.m_nKind)
        return FALSE;
    if (m_nKind != kindTablature)
        return TRUE;
    // Compares at least six strings, and through GetStringPitch, so that a default tuning equals
    // the same tuning written out. On six lines a clef without stored pitches restates one that
    // stores 52, 57, 62, 67, 71, 76.
    const size_t nStrings = std::max({m_stringPitches.size(), other.m_stringPitches.size(),
                                      static_cast<size_t>(FIRST_STRING_COUNT)});
    for (int i = 0; i < static_cast<int>(nStrings); ++i) {
        if (GetStringPitch(i) != other.GetStringPitch(i))
            return FALSE;
    }
    return TRUE;
}

int CClefChunk::GetDefaultStringPitch(int nLineCount, int nString)
{
    if (nString < 0 || nString >= FIRST_STRING_COUNT)
        return 0;
    const int nPitch = SIX_STRING_PITCHES[nString];
    // The lowest string is 52 on six lines and 40, an octave lower, on any other count.
    return nLineCount == TABLATURE_LINES ? nPitch : nPitch - 12;
}

void CClefChunk::SetStringPitchDirect(int nString, int nPitch)
{
    if (nString < 0)
        return;
    if (nString >= static_cast<int>(m_stringPitches.size()))
        m_stringPitches.resize(static_cast<size_t>(nString) + 1, 0);
    m_stringPitches[static_cast<size_t>(nString)] = nPitch;
}

int CClefChunk::GetWidth(int nSpacing, BOOL bSmall)
{
    // Multiplies before dividing to lose less in rounding: a spacing of 9 gives 63 / 4 = 15 small
    // and 63 / 2 = 31 full.
    return bSmall ? nSpacing * 7 / 4 : nSpacing * 7 / 2;
}

int CClefChunk::GetSymbolTopStep(int nKind, BOOL bSmall)
{
    // Steps above the bottom line, full size and small, by kind: the G
    // clef's loop and the figure over an octave clef reach a space and a
    // half above a five-line staff.
    static constexpr std::array<std::pair<int, int>, LAST_KIND + 1> kTops = {{
        {11, 10}, {11, 10}, {8, 8}, {6, 5}, {8, 7}, {10, 9}, {11, 10},
        {11, 10}, {11, 11}, {8, 8}, {6, 6}, {9, 9}, {4, 3},
    }};
    const auto [nFull, nSmall] = IsValidKind(nKind) ? kTops[static_cast<size_t>(nKind)] : kTops[kindTreble];
    // The top line of a five-line staff is 8 steps above the bottom one, so the treble clef's 11
    // ends three steps over the staff and the bass clef's 8 on its top line.
    return STAFF_STEP_BOTTOM_LINE + (bSmall ? nSmall : nFull);
}

void CClefChunk::AddMeasure(CMeasure* pMeasure, int nWhich)
{
    InsertInSystemOrder(ListOf(m_startMeasures, m_endMeasures, nWhich), pMeasure, SystemIndexOrZero);
}

void CClefChunk::RemoveMeasure(CMeasure* pMeasure, int nWhich)
{
    // A measure stands in the list once: its clef slot adds it once.
    EraseLastEntry(ListOf(m_startMeasures, m_endMeasures, nWhich), pMeasure);
}

const std::vector<CMeasure*>& CClefChunk::GetMeasures(int nWhich) const
{
    return nWhich == START_MEASURES ? m_startMeasures : m_endMeasures;
}

void CClefChunk::AddGovernedEvent(CMeasureChunk* pEvent)
{
    // Does not look for duplicates; RemoveGovernedEvent erases every occurrence, so one removal is
    // enough.
    m_events.push_back(pEvent);
}

void CClefChunk::RemoveGovernedEvent(CMeasureChunk* pEvent)
{
    std::erase(m_events, pEvent);
}

CClefChunk* CClefChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition, int nId)
{
    if (pMeasure == nullptr)
        return nullptr;
    if (!IsRecording(pRecorder))
        return InsertClefDirectly(pMeasure, nPosition, nId);
    if (!pRecorder->RecordOperation(std::make_unique<COpClefIns>(pMeasure, nPosition, nId)))
        return nullptr;
    // The operation reports only success, so the new clef is found again by its id, which must
    // therefore be unique within the measure.
    return TagCast<CClefChunk>(pMeasure->FindChunkById(nId));
}

void CClefChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                               const CPasteOptions* pOptions, int nPositionOffset)
{
    // A recorder is required even where other edits can do without one, as the copy's object id
    // comes from it.
    if (pRecorder == nullptr || (pOptions != nullptr && !pOptions->CarriesStartItems()))
        return;
    int nPosition = nPositionOffset + GetPosition();
    // Carries the overshoot from measure to measure: MEASURE_POSITION_END + 30 becomes 30 in the
    // next one, while exactly MEASURE_POSITION_END stays. Past the staff's last measure pMeasure
    // is null, Insert answers null and nothing is copied.
    while (pMeasure != nullptr && nPosition > MEASURE_POSITION_END) {
        nPosition -= MEASURE_POSITION_END;
        pMeasure = pMeasure->GetNextInStaff();
    }
    CClefChunk* pCopy = Insert(pRecorder, pMeasure, nPosition, pRecorder->NextObjectId());
    if (pCopy == nullptr)
        return;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pCopy);
    // Insert makes a treble clef, so kind and tuning are set afterwards, through the same
    // recorder.
    pCopy->ChangeType(pRecorder, m_nKind);
    for (size_t i = 0; i < m_stringPitches.size(); ++i)
        pCopy->SetStringPitch(pRecorder, static_cast<int>(i), m_stringPitches[i]);
}

void CClefChunk::ChangeType(COperationManager* pRecorder, int nKind)
{
    COpClefChg::Change(pRecorder, this, nKind);
}

void CClefChunk::ApplyKind(int nKind)
{
    m_nKind = nKind;
    // SetKind stores the kind and stops there; this way also lets the staff work out anew what
    // each clef governs.
    ChainStaffClefs(GetStaff());
}

void CClefChunk::SetStringPitch(COperationManager* pRecorder, int nString, int nPitch)
{
    COpClefTabStringPitch::Change(pRecorder, this, nString, nPitch);
}

CClefChunk* InsertClefDirectly(CMeasure* pMeasure, int nPosition, int nId, int nRank)
{
    if (pMeasure == nullptr)
        return nullptr;
    auto pClef = std::make_unique<CClefChunk>(nId);
    pClef->SetPosition(nPosition);
    // Taken before the move below empties pClef; from then on the measure owns the clef and this
    // pointer only refers to it.
    CClefChunk* pPlaced = pClef.get();
    pMeasure->AdoptChunk(std::move(pClef));
    pMeasure->SetRankAtPosition(pPlaced, nRank);
    ChainStaffClefs(pMeasure->GetStaff());
    return pPlaced;
}

void ChainClefsAfterMove(CMeasureChunk* pChunk, CMeasure* pFrom)
{
    if (IsA<CVeBaseChunk>(pChunk)) {
        // Its heads are spelled by what stands before it in its new measure,
        // and the events after it in either measure by what it brings or
        // took away.
        if (CMeasure* pTo = pChunk->GetMeasure())
            pTo->ResolveClefs();
        if (pFrom != nullptr)
            pFrom->ResolveClefs();
        return;
    }
    if (!IsA<CClefChunk>(pChunk))
        return;
    CStaff* pFromStaff = pFrom != nullptr ? pFrom->GetStaff() : nullptr;
    CStaff* pToStaff = pChunk->GetStaff();
    ChainStaffClefs(pToStaff);
    // A move within one staff chains it once. With pFrom null there is no old staff, and the call
    // does nothing.
    if (pFromStaff != pToStaff)
        ChainStaffClefs(pFromStaff);
}

void DeleteClefDirectly(CClefChunk* pClef)
{
    // Fetched first, because the clef is gone after the next line and can no longer be asked. The
    // chaining has to follow the removal, so that it no longer meets this clef.
    CStaff* pStaff = pClef->GetStaff();
    pClef->RemoveFromMeasure(pClef->GetMeasure(), TRUE, nullptr);
    ChainStaffClefs(pStaff);
}

const CClefChunk& GetDefaultClef()
{
    // Built on first use: it needs nothing registered and is shared by all
    // scores, so nothing may attach it to a measure or an event.
    static const CClefChunk defaultClef(0);
    return defaultClef;
}

CString MidiNoteLetterName(int nNote)
{
    // Black keys are spelled as sharps of the letter below.
    static constexpr std::array<std::pair<char, bool>, 12> kNames = {{
        {'C', false}, {'C', true}, {'D', false}, {'D', true}, {'E', false}, {'F', false},
        {'F', true}, {'G', false}, {'G', true}, {'A', false}, {'A', true}, {'B', false},
    }};
    // The second modulo brings negative notes into 0 to 11: 61 gives 1, "C#", and -1 gives 11,
    // "B". The octave is dropped.
    const auto [cLetter, bSharp] = kNames[static_cast<size_t>(((nNote % 12) + 12) % 12)];
    char szName[4];
    std::snprintf(szName, sizeof szName, "%c%s", cLetter, bSharp ? "#" : "");
    return CString(szName);
}

} // namespace tv
