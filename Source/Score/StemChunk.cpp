/*
 * Keeps a chord: a stem owning its note heads, plus articulation bytes and links to slurs, trills,
 * dynamics and ottava lines and a two-note tremolo. Heads stay sorted by pitch position, and the
 * sort refreshes the cached lowest and highest head and the per-staff extents that layout, drawing
 * and stem direction read. Adding or removing a head therefore runs through sorting, then MIDI
 * sharing with the groups the chord belongs to. Edits take an operation recorder and go through
 * undoable operations, while the setters without one write directly. Loading reads ids first and
 * takes the heads over when references are linked.
 */
#include "Score/StemChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiAccent.h"
#include "MIDI/MidiMordent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSlur.h"
#include "MIDI/MidiStaccatoTenuto.h"
#include "MIDI/MidiTremolo.h"
#include "MIDI/MidiTrill.h"
#include "Resources/ResourceIds.h"
#include "Score/All8Chunk.h"
#include "Score/ArticulationDefaults.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynamicCommonChunk.h"
#include "Score/ImageLine.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/LoadedObjects.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/RestChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/TempoChunk.h"
#include "Score/TieChunk.h"
#include "Score/ToolFlags.h"
#include "Score/TrillChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/StemOperations.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace tv {

namespace {


// Pending lists of the stem's record.
constexpr size_t HEAD_ID_LIST = 2;

// Record versions: the sforzato byte from 513, the ornament accidentals
// from 517, the partial-beam side from 519.
constexpr WORD ZUZ_VERSION_SFORZATO = 513;
constexpr WORD ZUZ_VERSION_ORNAMENT_ACCIDENTALS = 517;
constexpr WORD ZUZ_VERSION_PARTIAL_BEAM_SIDE = 519;


// Each setting is stored in a byte.
BYTE ReadPercentSetting(UINT nId, BYTE nDefault)
{
    // The cast keeps the low eight bits, so a setting outside 0 to 255 would wrap around.
    return static_cast<BYTE>(GetInternalSettingIntOr(nId, nDefault));
}

// The pick zones of the marks, relative to the chord's ends.
constexpr int ZONE_ABOVE_LOW = 512;
// The unit is that of the stem's Y values, 256 to a step: the upper zone covers 2 to 6 steps above
// the chord's top, the lower one 1 to 5 steps below its bottom.
constexpr int ZONE_ABOVE_HIGH = 1536;
constexpr int ZONE_BELOW_HIGH = 1280;
constexpr int ZONE_BELOW_LOW = 256;
// The marks a zone holds, in the order their tools answer.
struct MarkTool {
    // Index into the articulation bytes of the stem.
    int nByte;
    int nToolId;
};
// The order matters: when several marks share a zone, GetToolId answers with the first one found
// here.
constexpr MarkTool ZONE_MARKS[] = {
    {CStemChunk::artStaccato, TOOL_STACCATO},   {CStemChunk::artTenuto, TOOL_TENUTO},
    {CStemChunk::artAccent, TOOL_ACCENT},       {CStemChunk::artSoftAccent, TOOL_SOFT_ACCENT},
    {CStemChunk::artMordent, TOOL_MORDENT},     {CStemChunk::artInvertedMordent, TOOL_INVERTED_MORDENT},
    {CStemChunk::artTurn, TOOL_TURN},
};
// Bytes 0 .. 6 carry a side.
constexpr int LAST_SIDED_MARK = CStemChunk::artInvertedMordent;
// A grace stem of these kinds matches its palette tool.
constexpr int GRACE_ACCIACCATURA = 1;
constexpr int GRACE_APPOGGIATURA = 2;
// Dots a stem may carry.
constexpr int MAX_DOTS = 6;
// Tool flags of the palette.
constexpr DWORD TOOL_FLAG_RECT_SELECTION = 0x100;
constexpr DWORD TOOL_FLAG_SHOW_HIDDEN = 0x10000;

// Reads a mark's side from its stored byte: 255 becomes -1, which is above, while 1 stays 1, which
// is below, and 0 is no mark.
signed char Mark(BYTE nByte)
{
    return static_cast<signed char>(nByte);
}
// Shorter values draw flags.
constexpr int NOTE_VALUE_QUARTER = 4;
constexpr int NOTE_VALUE_EIGHTH = 5;

// How far the flags reach from the stem's tip toward the heads: six steps,
// and one more for every two note values beyond the eighth.
int StemFlagReach(int nNoteValue)
{
    // The division drops the remainder: values 5 and 6 both give six steps, 7 and 8 give seven.
    return (6 + (nNoteValue - NOTE_VALUE_EIGHTH) / 2) * STAFF_POSITION_STEP_UNIT;
}

// Document setting "Cross-staff voicing", "Line style:" (0 solid).
constexpr UINT PROPERTY_CROSS_STAFF_LINE = 8248;
constexpr int CROSS_STAFF_LINE_DOTTED = 1;
// How far a cross-staff line stays off the chords it joins.
constexpr int CROSS_STAFF_GAP = 2 * STAFF_POSITION_STEP_UNIT;

// Stems and rests say whether they stand on their own staff.
BOOL IsOnOwnStaffChunk(const CDurationChunk& chunk)
{
    if (const auto* pStem = TagCast<CStemChunk>(&chunk))
        return pStem->IsOnOwnStaff();
    // A chunk that is neither stem nor rest answers FALSE, so no cross-staff line is drawn to it.
    const auto* pRest = TagCast<CRestChunk>(&chunk);
    return pRest != nullptr && pRest->IsOnOwnStaff();
}

// Both bow bytes are negative when read through Mark, -1 and -2, which is how HasZoneAbove
// recognises them.
constexpr BYTE DOWN_BOW = 255;
constexpr BYTE UP_BOW = 254;

// Extent slots.
constexpr size_t EXTENT_STAVES = 3;
// These start values lose against any real step in the max and min of ComputeExtent. A highest
// step still at 0 afterwards is read as "no heads on this side and staff".
constexpr int EXTENT_HIGHEST_EMPTY = 0;
constexpr int EXTENT_LOWEST_EMPTY = 0x7FFFFFFF;

// Slots come in groups of three staves: left highest 0 to 2, left lowest 3 to 5, right highest 6
// to 8, right lowest 9 to 11. The lowest right head on the own staff, for example, is at (2 + 1) *
// 3 + 1 = 10.
size_t ExtentIndex(BOOL bRight, BOOL bLowest, int nStaff)
{
    return static_cast<size_t>(((bRight ? 2 : 0) + (bLowest ? 1 : 0)) * 3 + nStaff);
}

// Turns the staff selector in a pitch position into a slot number: 0 is the staff above, 1 the own
// staff, 2 the staff below.
int ExtentStaffOf(int nPitchPosition)
{
    switch (GetPitchSelector(nPitchPosition)) {
    case PITCH_SELECTOR_ABOVE:
        return 0;
    case PITCH_SELECTOR_BELOW:
        return 2;
    default:
        return 1;
    }
}

// The order of the articulation bytes in a record.
constexpr int FILE_ORDER[CStemChunk::ARTICULATION_BYTES] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 10, 11, 13, 14};

} // namespace

// Note values below NOTE_VALUE_HALF have no stem and start with length 0. The percentages among
// the articulation bytes come from the settings as they are at this moment, so a later change of
// settings does not reach existing chords.
CStemChunk::CStemChunk(int nId, int nNoteValue, int nDots)
    : CDurationChunk(TAG, nId, nNoteValue, nDots), m_articulations(GetDefaultArticulations()),
      m_nStemLength(nNoteValue >= CDurationChunk::NOTE_VALUE_HALF ? DEFAULT_STEM_LENGTH : 0)
{
    // With no heads yet this fills the extents with their empty markers, which HasHeadsOnSide and
    // DrawLedgerLines rely on.
    ComputeExtent();
}

CStemChunk::~CStemChunk()
{
    // Each of these three loops runs over a copy, because the Remove call erases the entry from
    // the member list and would invalidate an iterator into it.
    for (CSlurChunkData* pSlur : std::vector<CSlurChunkData*>(m_slurs))
        RemoveSlur(pSlur);
    for (CTrillChunkData* pTrill : std::vector<CTrillChunkData*>(m_trills))
        RemoveTrillLine(pTrill);
    for (CDynamicCommonChunkData* pLine : std::vector<CDynamicCommonChunkData*>(m_dynamicsLines))
        RemoveDynamicsLine(pLine);
    if (m_pTremolo != nullptr)
        m_pTremolo->RemoveStem(this);
    // The heads keep their keys: the event may be going too.
    for (CAll8ChunkData* pOttava : m_ottavas)
        pOttava->RemoveStem(this);
    // The heads go with the list; none may look back at a stem half gone.
    for (const auto& pHead : m_heads)
        pHead->SetStem(nullptr);
}

void CStemChunk::Select()
{
    // Selecting the stem selects its heads too, but not the other way round: a head can be
    // selected alone, which MarkFromSelection allows for.
    CDurationChunk::Select();
    for (const auto& pHead : m_heads)
        pHead->Select();
}

void CStemChunk::Deselect()
{
    CDurationChunk::Deselect();
    for (const auto& pHead : m_heads)
        pHead->Deselect();
}

void CStemChunk::SetCopyMark(BOOL bCopyMark)
{
    CDurationChunk::SetCopyMark(bCopyMark);
    for (const auto& pHead : m_heads)
        pHead->SetCopyMark(bCopyMark);
}

BOOL CStemChunk::MarkFromSelection()
{
    const BOOL bMark = IsSelected() || std::any_of(m_heads.begin(), m_heads.end(), [](const auto& pHead) {
                           return pHead->IsSelected();
                       });
    // One selected head is enough to mark the whole chord. The result is written either way, so
    // marks left from an earlier copy are cleared when nothing here is selected.
    SetCopyMark(bMark);
    return bMark;
}

// The order of the reads is the record layout and must match WriteBody field by field. Version
// checks guard the fields that older records lack.
void CStemChunk::Read(CZuzReader& reader)
{
    CDurationChunk::Read(reader);
    // A record that ends after the base part leaves the constructor's articulations and stem
    // length in place.
    if (reader.IsExhausted())
        return;
    const WORD wVersion = reader.GetVersion();
    // The record does not follow the index order: byte 12 stands before bytes 10 and 11. WriteBody
    // walks the same table, so both sides change together.
    for (int nByte : FILE_ORDER) {
        if ((nByte == artSforzato && wVersion < ZUZ_VERSION_SFORZATO)
            || (nByte >= artFirstOrnamentAccidental && wVersion < ZUZ_VERSION_ORNAMENT_ACCIDENTALS)) {
            // The byte is set to zero without reading, since an older record has no place for it;
            // reading here would shift all fields that follow.
            m_articulations[static_cast<size_t>(nByte)] = 0;
            continue;
        }
        m_articulations[static_cast<size_t>(nByte)] = reader.ReadByte();
    }
    m_nStemLength = reader.ReadInt();
    if (wVersion >= ZUZ_VERSION_PARTIAL_BEAM_SIDE)
        SetPartialBeamSide(reader.ReadByte());
    // These are just ids. The heads arrive later through LinkReference, which looks each one up in
    // this list.
    reader.ReadIntArray(GetReferenceList(HEAD_ID_LIST));
    reader.ReadIntArray(GetReferenceList(SPANNER_ID_LIST));
}

// Called with loaded objects to find those this record refers to. A note head named in the head
// list changes owner from the load to this stem; other objects go to the base class.
void CStemChunk::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    auto* pHead = TagCast<CNoteChunk>(pObject);
    if (pHead != nullptr && HasReference(HEAD_ID_LIST, pHead->GetObjectId())) {
        // A listed head that fails this test, or that the load does not hand over, is passed by
        // silently, and the base class is not asked about it.
        if (CHeadList<CNoteChunk>::IsUnclaimedHeadOf(*pHead, GetObjectId())) {
            // The load passes each measure's accidentals through its events
            // once, after linking; doing it for every head would walk the
            // measure once per head.
            if (std::unique_ptr<CNoteChunk> pTaken = load.Take(pHead)) {
                // Goes to the list directly instead of through AdoptHead, which would also refresh
                // the event and share the MIDI note with every group for each head. The sort keeps
                // the outer heads and extents right after each arrival.
                m_heads.Adopt(this, std::move(pTaken));
                SortHeads();
            }
        }
        return;
    }
    // The beam and the tremolo link their stems themselves.
    CDurationChunk::LinkReference(pObject, load);
}

void CStemChunk::PostLoad()
{
    CDurationChunk::PostLoad();
    // Sorting once more renews the cached outer heads and extents, which would be stale if a
    // head's position had changed since it was linked.
    SortHeads();
}

void CStemChunk::SetVoice(COperationManager* pRecorder, int nSlot)
{
    // Compared before the base call, which may change both values. If the beam passes the same
    // slot back to this stem, the test finds nothing new and the exchange ends there.
    const BOOL bUnchanged = nSlot == GetVoiceSlot() && nSlot == GetPermanentVoice();
    CDurationChunk::SetVoice(pRecorder, nSlot);
    if (!bUnchanged && GetBeam() != nullptr)
        GetBeam()->ChangeVoiceOfStems(pRecorder, nSlot);
}

void CStemChunk::CollectInto(CScoreObjectList& objects)
{
    m_heads.CollectInto(objects);
    CDurationChunk::CollectInto(objects);
}

// Dragging the stem's tip sets a new length, measured from the outer head on the side of the
// pointer. With outer heads at 40 and 44 the chord spans 10240 to 11264: a value of 12800 gives
// length 1536 upward, 9000 gives -1240 downward. A value within the chord changes nothing.
void CStemChunk::MoveToX(const IHotSpot& hotSpot, int, int nValue, COperationManager* pRecorder)
{
    if (hotSpot.GetSubKind() != HOT_SPOT_STEM_END)
        return;
    const int nLowest = m_nLowestHead * 256;
    const int nHighest = m_nHighestHead * 256;
    if (nValue < nLowest)
        SetStemLength(pRecorder, nValue - nLowest);
    else if (nValue > nHighest)
        SetStemLength(pRecorder, nValue - nHighest);
}

void CStemChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    if (pCell == nullptr)
        return;
    const CDisplayItem* pItem = pCell->GetItem();
    // The articulation zones are items of the stem too; the heads take
    // their handles at their own items.
    if (pItem != nullptr && (pItem->GetFlags() & CDisplayItem::flagZones) != 0)
        return;
    // A beamed stem gets no handle, as its length comes from the beam, and a value without a stem
    // has no tip to drag.
    if (HasBeam() || GetNoteValue() < CDurationChunk::NOTE_VALUE_HALF)
        return;
    rowSlots.push_back(pool.NewHotSpot(this, pCell->GetX(), GetStemEndY(), HOT_SPOT_KIND_HANDLE, HOT_SPOT_STEM_END));
}

void CStemChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode)
{
    // The articulation zones are items of this stem as well. Without this test the chord would be
    // drawn again for each zone.
    if (pItem == nullptr || (pItem->GetFlags() & CDisplayItem::flagZones) != 0)
        return;
    const int x = pItem->GetValue();
    const int s = context.GetItemLineSpacing(*pItem);
    const int nCode = GetNoteValue();
    // A beamed stem reaches its beam.
    const int nLength = GetEffectiveStemLength();
    const int nBottom = GetBottomPosition();
    const int nTop = GetTopPosition();
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    const int nGrace = pEvent != nullptr ? pEvent->GetGraceKind() : CVerticalEventChunk::graceNone;
    // Beamed stems leave their flags to the beam.
    const int nStemCode = HasBeam() && nCode > 4 ? 4 : nCode;
    const int nStyle = nGrace == CVerticalEventChunk::graceAcciaccatura   ? 1
                       : nGrace == CVerticalEventChunk::graceAppoggiatura ? 2
                                                                          : 0;

    // Paired with PopColors(1) at the end; a return added between the two would leave the colour
    // on the stack.
    context.PushColor(nFlags, GetVoiceSlot(), 0);
    context.DrawStem(x, nStemCode, nBottom, nTop, nLength, nStyle, m_articulations[artTremoloStrokes]);
    // The heads draw at their own items, unless the stem is drawn whole.
    if (nMode != 0) {
        for (const auto& pHead : m_heads)
            pHead->Draw(context, pItem, nFlags, nMode);
    }

    // Dots beside the heads, on each head's staff; the ledger lines are the
    // measures' pass.
    bool bHeadRight = false;
    std::vector<int> dotSteps;
    for (const auto& pHead : m_heads) {
        const int nStep = pHead->GetPitchPosition() & 0xFFFF;
        // Despite its name the flag tells the side: ComputeExtent sets it for heads left of the
        // stem. A single head on the right moves the dots out by one more line spacing.
        bHeadRight = bHeadRight || pHead->IsDisplaced() == FALSE;
        // An even step is raised to the odd one above it, and the staff selector is put back after
        // the arithmetic. Heads on steps 40 and 41 thus both ask for a dot at 41.
        const int nDotStep = static_cast<int>((nStep % 2 == 0 ? nStep + 1 : nStep)
                                              | GetPitchSelector(pHead->GetPitchPosition()));
        // Comparing with the last entry is enough to drop duplicates, because the heads are sorted
        // and equal dot steps are neighbours.
        if (dotSteps.empty() || dotSteps.back() != nDotStep)
            dotSteps.push_back(nDotStep);
    }
    if (GetDots() > 0 && !dotSteps.empty())
        context.DrawAugmentationDots(x + s * 3 / 4 + (bHeadRight ? s : 0), GetDots(),
                                     static_cast<int>(dotSteps.size()), dotSteps.data());

    // Marks start three steps beyond the outer heads or the stem's tip.
    const BOOL bDown = nLength <= 0;
    // The length is in 256ths of a step. With the top head on step 44 and length 1792 the tip is
    // at 44 + 7 = 51, so marks above start at 54. With the bottom head on 40 and length -1792 the
    // tip is at 33 and marks below start at 30.
    const int nTip = ((bDown ? nBottom : nTop) & 0xFFFF) + nLength / 256;
    const int nAbove = std::max(nTop & 0xFFFF, bDown ? 0 : nTip) + 3;
    const int nBelow = std::min(nBottom & 0xFFFF, bDown ? nTip : 0xFFFF) - 3;
    context.DrawArticulations(x, nAbove | CPaintContext::STEP_CURRENT_STAFF, nBelow | CPaintContext::STEP_CURRENT_STAFF,
                              m_articulations.data(), GetFermata());
    if (!HasBeam() && (IsOnStaffAbove() || IsOnStaffBelow()))
        DrawCrossStaffLines(context, *pItem, nFlags);
    context.PopColors(1);
}

// Keeps line ends attached when the chord's event moves: the Previous side handles begin markers,
// the Next side end markers. A marker follows only if this event is the line's first or last one
// on that side, so a chord in the middle of a slur leaves its ends alone.
void CStemChunk::MoveSpannerMarkers(COperationManager* pRecorder, Direction side, int nPosition, BOOL bAnyMeasure,
                                    BOOL bForce)
{
    CDurationChunk::MoveSpannerMarkers(pRecorder, side, nPosition, bAnyMeasure, bForce);
    CVerticalEventChunk* pEvent = GetVerticalEvent();
    CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return;
    const BOOL bBegins = side == Direction::Previous;
    // The last argument is set when the caller forces it or when the line has fewer than two stems
    // or anchors, that is, when both of its ends can rest on the same event.
    const auto follow = [&](const CLongChunkData& spanner, BOOL bAtEvent, BOOL bStayBehind) {
        CLongChunkEnd* pMarker = bBegins ? spanner.GetBeginMarker() : spanner.GetEndMarker();
        if (bAtEvent && pMarker != nullptr)
            pMarker->FollowEvent(pRecorder, pMeasure, nPosition, bAnyMeasure, bStayBehind);
    };
    // The lists are copied: a marker's move may make a spanner relink.
    for (const CSlurChunkData* pSlur : std::vector<CSlurChunkData*>(m_slurs))
        follow(*pSlur, bBegins ? pSlur->StartsAtEvent(pEvent) : pSlur->EndsAtEvent(pEvent),
               bForce || pSlur->GetAnchors().size() < 2);
    for (const CDynamicCommonChunkData* pLine : std::vector<CDynamicCommonChunkData*>(m_dynamicsLines))
        follow(*pLine, bBegins ? pLine->IsFirstStemOf(pEvent) : pLine->IsLastStemOf(pEvent),
               bForce || pLine->GetStems().size() < 2);
    for (const CAll8ChunkData* pOttava : std::vector<CAll8ChunkData*>(m_ottavas))
        follow(*pOttava, bBegins ? pOttava->IsFirstStemOf(pEvent) : pOttava->IsLastStemOf(pEvent),
               bForce || pOttava->GetStems().size() < 2);
    for (const CTrillChunkData* pTrill : std::vector<CTrillChunkData*>(m_trills)) {
        // Trills offer no first-or-last query here, so the outer stems' events are compared
        // directly. Their list may be empty, which has to be tested before front and back.
        const std::vector<CStemChunk*>& stems = pTrill->GetStems();
        follow(*pTrill, !stems.empty() && (bBegins ? stems.front() : stems.back())->GetVerticalEvent() == pEvent,
               bForce);
    }
}

// nStaffGroup is -1 for the staff above, 0 for the own staff and 1 for the staff below; adding one
// gives the extent slot.
void CStemChunk::DrawLedgerLines(CPaintContext& context, int nStaffGroup) const
{
    const int nStaff = nStaffGroup + 1;
    const CDisplayItem* pItem = GetFirstDisplayItem();
    // Testing the highest step of both sides is enough, since a head raises it whenever it sets
    // the lowest one.
    if (pItem == nullptr || nStaff < 0 || nStaff >= static_cast<int>(EXTENT_STAVES)
        || (GetExtent(FALSE, FALSE, nStaff) == EXTENT_HIGHEST_EMPTY
            && GetExtent(TRUE, FALSE, nStaff) == EXTENT_HIGHEST_EMPTY))
        return;
    // The lines belong to the staff the heads stand on, which may have
    // another line count than the stem's own.
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure != nullptr && nStaffGroup != 0)
        pMeasure = nStaffGroup < 0 ? pMeasure->GetMeasureAbove(FALSE) : pMeasure->GetMeasureBelow(FALSE);
    // Without a measure on that staff a five-line staff is assumed: eight steps from bottom to top
    // line, two steps per space.
    const int nBottomLine = pMeasure != nullptr ? pMeasure->GetBottomStep() : STAFF_STEP_BOTTOM_LINE;
    const int nTopLine = pMeasure != nullptr ? pMeasure->GetTopStep() : STAFF_STEP_BOTTOM_LINE + 8;
    // The kind is 1 for grace notes, 2 for note values up to 2 and 0 for the rest. The grace test
    // comes first, so a grace note of a long value still gets 1.
    const int nKind = GetGraceKind() != CVerticalEventChunk::graceNone ? 1 : GetNoteValue() <= 2 ? 2 : 0;
    context.DrawLedgerLines(pItem->GetValue(), GetExtent(FALSE, TRUE, nStaff), GetExtent(FALSE, FALSE, nStaff),
                            GetExtent(TRUE, TRUE, nStaff), GetExtent(TRUE, FALSE, nStaff), nKind, nBottomLine,
                            nTopLine);
}

// Joins a chord that stands wholly on a neighbouring staff to the chords or rests of its voice
// before and after it, so the reader can follow the voice across staves. Draw calls it for
// unbeamed chords; a beam already shows the connection.
void CStemChunk::DrawCrossStaffLines(CPaintContext& context, const CDisplayItem& item, int nFlags) const
{
    const CMeasure* pMeasure = GetMeasure();
    const CLayoutStaffRow* pRow = item.GetRow();
    if (pMeasure == nullptr || pRow == nullptr)
        return;
    // Without document settings the line is solid.
    const IPropertiesOwner* pSettings = pMeasure->GetDocumentSettings();
    const BOOL bDotted =
        pSettings != nullptr && pSettings->GetVisibleIntOr(PROPERTY_CROSS_STAFF_LINE, 0) == CROSS_STAFF_LINE_DOTTED;
    // Items span from their lowest (top) to their highest (bottom) word:
    // the line leaves the chord on its near side and meets the own-staff
    // neighbour on its near side, two steps off each.
    const BOOL bAbove = IsOnStaffAbove();
    const int yThis = bAbove ? item.GetTop() - CROSS_STAFF_GAP : item.GetBottom() + CROSS_STAFF_GAP;
    for (const Direction side : {Direction::Previous, Direction::Next}) {
        // The search stays within this measure and voice, so the first and last chord of a measure
        // have a line on one side at most.
        const CDurationChunk* pOther = side == Direction::Previous ? pMeasure->FindPreviousInVoice(this, GetVoiceSlot())
                                                                   : pMeasure->FindNextInVoice(this, GetVoiceSlot());
        const CDisplayItem* pOtherItem = pOther != nullptr ? pOther->FindDisplayItem(pRow) : nullptr;
        // A neighbour without an item on this row is skipped, and so is one that is itself off the
        // own staff: the line marks the change of staff, not every step of the voice.
        if (pOtherItem == nullptr || !IsOnOwnStaffChunk(*pOther))
            continue;
        const int yOther = bAbove ? pOtherItem->GetBottom() + CROSS_STAFF_GAP : pOtherItem->GetTop() - CROSS_STAFF_GAP;
        if (side == Direction::Previous)
            context.DrawCrossStaffLine(pOtherItem->GetRight(), yOther, item.GetLeft(), yThis, bDotted, GetVoiceSlot(),
                                       nFlags);
        else
            context.DrawCrossStaffLine(item.GetRight(), yThis, pOtherItem->GetLeft(), yOther, bDotted, GetVoiceSlot(),
                                       nFlags);
    }
}

// Adds the chord's items in a fixed order: the chord itself, its mark zones, then the heads, which
// take their places relative to the stem's x.
void CStemChunk::AddHitAreas(IDisplayItemPool& pool, int nHeadWidth, int x, std::vector<int>& rowItems)
{
    const int w = GetHeadColumnWidth(nHeadWidth);
    const int x0 = x + GetStemX(nHeadWidth);
    // A flag takes up the column right of the stem like a head would, so it widens the area too.
    // Beamed stems have no flag of their own.
    const BOOL bFlag = GetNoteValue() > NOTE_VALUE_QUARTER && !HasBeam();
    const int nLeft = HasLeftHeads() ? x0 - w : x0;
    const int nRight = HasRightHeads() || bFlag ? x0 + w : x0;
    rowItems.push_back(pool.NewItem(this, nLeft, nRight, GetBottomY(FALSE), GetTopY(FALSE), x0));
    // A zone is as wide as the chord and is told apart from it by its flag alone. Draw,
    // AddHotSpots and GetToolId all depend on that flag.
    const auto addZone = [&](int nBottom, int nTop, WORD nFlag) {
        const int nSlot = pool.NewItem(this, nLeft, nRight, nBottom, nTop, x0);
        pool.GetItem(nSlot)->SetFlags(nFlag);
        rowItems.push_back(nSlot);
    };
    if (HasZoneAbove())
        addZone(GetTopY(FALSE) + ZONE_ABOVE_LOW, GetTopY(FALSE) + ZONE_ABOVE_HIGH, CDisplayItem::flagZoneAbove);
    if (HasZoneBelow())
        addZone(GetBottomY(FALSE) - ZONE_BELOW_HIGH, GetBottomY(FALSE) - ZONE_BELOW_LOW, CDisplayItem::flagZoneBelow);
    for (const auto& pHead : m_heads)
        pHead->AddDisplayItems(pool, nHeadWidth, x0, rowItems);
}

void CStemChunk::DrawAtDisplayItems(CPaintContext& context, const CLayoutStaffRow* pRow, int nFlags, int nMode)
{
    CDurationChunk::DrawAtDisplayItems(context, pRow, nFlags, nMode);
    for (const auto& pHead : m_heads)
        pHead->DrawAtDisplayItems(context, pRow, nFlags, nMode);
}

int CStemChunk::GetHeadColumnWidth(int nHeadWidth) const
{
    // A column is a head and an eighth wide; for grace notes it is half of that. A head width of
    // 16 gives 18 and 9.
    return GetGraceKind() != CVerticalEventChunk::graceNone ? nHeadWidth * 9 / 16 : nHeadWidth * 9 / 8;
}

int CStemChunk::GetStemX(int nHeadWidth) const
{
    // With heads left of the stem the stem moves one column to the right, so that the chord's left
    // edge stays at the layout x.
    return GetLayoutX() + (HasLeftHeads() ? GetHeadColumnWidth(nHeadWidth) : 0);
}

// Removes the chord and what hangs on it. Without a recorder the heads and the stem go directly;
// with one, every step is wrapped in a single operation so that one undo brings the whole chord
// back.
BOOL CStemChunk::Delete(COperationManager* pRecorder)
{
    // Heads are deleted before the stem leaves the event, here as well as below, while they can
    // still reach the event through their stem.
    if (pRecorder == nullptr) {
        m_heads.DeleteAll([](CNoteChunk& head) { head.Delete(nullptr); });
        DetachFromVerticalEvent(TRUE);
        return TRUE;
    }
    pRecorder->BeginOperation(IDS_DELETE_NOTE);
    if (IsRecording(pRecorder)) {
        // A re-created stem has default articulations, its note value's
        // length, no dots, voice number slot + 1, no fermata, no image
        // region and is shown.
        ChangeArticulations(pRecorder, GetDefaultArticulations());
        SetStemLength(pRecorder, GetStemLength());
        SetDots(pRecorder, 0, FALSE);
        SetVoiceNumber(pRecorder, 0);
        ChangeFermata(pRecorder, 0);
        ChangeParam(pRecorder, paramFermataTempo, CDurationChunk::DEFAULT_FERMATA_TEMPO);
        ChangeParam(pRecorder, paramPartialBeamSide, 1);
        ChangeHidden(pRecorder, FALSE);
        pRecorder->RecordOperation(std::make_unique<COpDurationChunkImageRegion>(this, tagImageRegion()));
    }
    // The tremolo joins this stem to another one, so it goes as a whole before the stem does.
    if (m_pTremolo != nullptr)
        m_pTremolo->Delete(pRecorder, 0);
    // Leaving the beam first lets undo bring the membership back.
    if (IsRecording(pRecorder) && GetBeam() != nullptr)
        GetBeam()->DeassociateStem(pRecorder, this);
    // The heads go before the stem, so that undo, running backwards, has the stem again before it
    // puts the heads on it.
    m_heads.DeleteAll([pRecorder](CNoteChunk& head) { head.Delete(pRecorder); });
    // After the stem is removed only this local and the recorder are used. Keep it so: the stem
    // may no longer exist by then.
    BOOL bDeleted = TRUE;
    if (IsRecording(pRecorder))
        bDeleted = pRecorder->RecordOperation(std::make_unique<COpStemDel>(this));
    else
        DetachFromVerticalEvent(TRUE);
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CStemChunk::HasContent() const
{
    return !m_heads.empty();
}

CChunk* CStemChunk::FindChildById(int nId)
{
    return m_heads.FindById(nId);
}

int CStemChunk::GetToolId() const
{
    return GetNoteValueToolId();
}

// Names the tool that matches what was hit. Without a zone flag that is the note value; in a zone
// it is the first mark on that side, and if both flags are set the upper zone wins.
int CStemChunk::GetToolId(WORD nZoneFlags) const
{
    const BOOL bAbove = (nZoneFlags & CDisplayItem::flagZoneAbove) != 0;
    if (!bAbove && (nZoneFlags & CDisplayItem::flagZoneBelow) == 0)
        return GetToolId();
    for (const MarkTool& mark : ZONE_MARKS) {
        const signed char nMark = Mark(m_articulations[static_cast<size_t>(mark.nByte)]);
        if (bAbove ? nMark < 0 : nMark > 0)
            return mark.nToolId;
    }
    // Bowing and sforzato marks stand above the chord in this program, so below it only the
    // fermata is left to ask.
    if (!bAbove)
        return GetFermata() > 0 ? TOOL_FERMATA : 0;
    if (m_articulations[artBowing] == DOWN_BOW)
        return TOOL_DOWN_BOW;
    if (m_articulations[artBowing] == UP_BOW)
        return TOOL_UP_BOW;
    if (GetFermata() < 0)
        return TOOL_FERMATA;
    switch (m_articulations[artSforzato]) {
    case 1:
        return TOOL_SFORZATO;
    case 2:
        return TOOL_SFORZANDO;
    default:
        return 0;
    }
}

// Decides whether a tool may act on this chord, for inserting, removing or selecting in turn. An
// insert flag settles the matter before the remove flag is looked at.
BOOL CStemChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & TOOL_MODIFIER_ACCEPT_ALL) != 0
        || ((dwToolFlags & TOOL_FLAG_INSERT) != 0 && (dwToolFlags & TOOL_FLAG_SHOW_HIDDEN) != 0 && nToolId == 0))
        return TRUE;
    // The range tests depend on the numeric order of the tool ids; a new id placed inside a range
    // is accepted along with it.
    const auto inRange = [nToolId](int nFirst, int nLast) { return nToolId >= nFirst && nToolId <= nLast; };
    const BOOL bDotTool = nToolId == TOOL_DOT || nToolId == TOOL_DOUBLE_DOT;
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0) {
        if (inRange(TOOL_NOTE_BREVE, TOOL_CLUSTER) || inRange(TOOL_STACCATO, TOOL_TREMOLO_4)
            || inRange(TOOL_DUPLET, TOOL_LAST_DYNAMICS_LINE) || nToolId == TOOL_SFORZATO || nToolId == TOOL_SFORZANDO
            || inRange(TOOL_OTTAVA_ALTO, TOOL_UP_BOW) || nToolId == TOOL_SEPTUPLET)
            return TRUE;
        if (nToolId == TOOL_MULTIPLE_TIE)
            return std::any_of(m_heads.begin(), m_heads.end(), [](const auto& p) { return p->CanTieForward(); });
        if (bDotTool)
            return GetDots() < MAX_DOTS;
        // Accepts when a partner follows to pair with, or when a tremolo is already there and can
        // be changed.
        if (inRange(TOOL_TWO_NOTE_TREMOLO_1, TOOL_TWO_NOTE_TREMOLO_4))
            return IsNextTremoloCandidate() != nullptr || HasTremolo();
        return FALSE;
    }
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0) {
        if (nToolId == 0 || inRange(TOOL_NOTE_BREVE, TOOL_NOTE_128TH))
            return TRUE;
        if (nToolId == TOOL_MULTIPLE_TIE)
            return std::any_of(m_heads.begin(), m_heads.end(), [](const auto& p) { return p->GetTie(1) != nullptr; });
        if (bDotTool)
            return GetDots() > 0;
        if (nToolId == TOOL_FERMATA)
            return GetFermata() != 0;
        if (inRange(TOOL_TWO_NOTE_TREMOLO_1, TOOL_TWO_NOTE_TREMOLO_4))
            return HasTremolo();
        const auto has = [this](int nByte) { return m_articulations[static_cast<size_t>(nByte)] != 0; };
        for (const MarkTool& mark : ZONE_MARKS)
            if (nToolId == mark.nToolId)
                return has(mark.nByte);
        // The number of strokes is not compared: any of the four tools may remove a tremolo of any
        // stroke count. The sforzato and bowing tests below work the same way.
        if (inRange(TOOL_TREMOLO_1, TOOL_TREMOLO_4))
            return has(artTremoloStrokes);
        if (nToolId == TOOL_SFORZATO || nToolId == TOOL_SFORZANDO)
            return has(artSforzato);
        if (nToolId == TOOL_DOWN_BOW || nToolId == TOOL_UP_BOW)
            return has(artBowing);
        return FALSE;
    }
    // With neither insert nor remove set, the chord answers just to rectangle selection and the
    // voice tool.
    return (dwToolFlags & (TOOL_FLAG_RECT_SELECTION | TOOL_FLAG_VOICE)) != 0;
}

int CStemChunk::GetMatchingToolIdA(const CToolPaletteState&) const
{
    return GetBeamToolId();
}

int CStemChunk::GetMatchingToolIdB(const CToolPaletteState&) const
{
    switch (GetGraceKind()) {
    case GRACE_ACCIACCATURA:
        return TOOL_ACCIACCATURA;
    case GRACE_APPOGGIATURA:
        return TOOL_APPOGGIATURA;
    default:
        return 0;
    }
}

int CStemChunk::GetMatchingToolIdC(const CToolPaletteState&) const
{
    // A chord carrying either kind of mordent reports no dot tool, even when it has dots.
    if (m_articulations[artMordent] != 0 || m_articulations[artInvertedMordent] != 0)
        return 0;
    return GetDotsToolId();
}

int CStemChunk::GetMatchingToolIdD(const CToolPaletteState& state) const
{
    // Several heads could each match a different tool, so only a chord of one head passes the
    // question on.
    return m_heads.size() == 1 ? m_heads.front()->GetMatchingToolIdD(state) : 0;
}

void CStemChunk::WriteDependents(CZuzWriter& writer, BOOL bCopy)
{
    m_heads.WriteRecords(writer, bCopy);
}

// Writes the fields in the order Read expects them. The heads' own records are written by
// WriteDependents; here they appear as ids.
void CStemChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CDurationChunk::WriteBody(writer, bCopy);
    for (int nByte : FILE_ORDER)
        writer.WriteValue(&m_articulations[static_cast<size_t>(nByte)], 1);
    // The raw field is written, not GetStemLength, so a stored length survives in a chord whose
    // note value shows no stem.
    writer.WriteValue(&m_nStemLength, 4);
    const BYTE nSide = static_cast<BYTE>(GetPartialBeamSide());
    writer.WriteValue(&nSide, 1);
    WriteIntArray(writer, m_heads.GetRecordIds(bCopy));
    std::vector<int> spannerIds;
    // When copying, a beam or tremolo that is not marked is left out, so that the copy does not
    // refer to an object that was not copied with it.
    if (GetBeam() != nullptr && (!bCopy || GetBeam()->IsCopyMarked()))
        spannerIds.push_back(GetBeam()->GetObjectId());
    if (m_pTremolo != nullptr && (!bCopy || m_pTremolo->IsCopyMarked()))
        spannerIds.push_back(m_pTremolo->GetObjectId());
    WriteIntArray(writer, spannerIds);
}

BOOL CStemChunk::HasHeads() const
{
    // Answers for the kind of chunk, not for its present state: an empty chord says TRUE too.
    // HasContent tells whether heads are there.
    return TRUE;
}

CNoteBaseChunk* CStemChunk::AddHead(std::unique_ptr<CNoteBaseChunk> pHead)
{
    // A head of another kind is refused, and since the argument owns it, it is destroyed on
    // return.
    if (!IsA<CNoteChunk>(pHead))
        return nullptr;
    return AdoptHead(std::unique_ptr<CNoteChunk>(static_cast<CNoteChunk*>(pHead.release())));
}

std::unique_ptr<CNoteBaseChunk> CStemChunk::RemoveHead(CNoteBaseChunk* pHead)
{
    return ReleaseHead(pHead);
}

// Counts four units for each occupied column beside the stem: 4 with heads on one side, 8 with
// heads on both or with left heads and a flag.
int CStemChunk::GetRightExtent() const
{
    const BOOL bFlag = GetNoteValue() > 4 && !HasBeam();
    return (HasLeftHeads() ? 4 : 0) + (HasRightHeads() || bFlag ? 4 : 0);
}

int CStemChunk::GetAccidentalSpace() const
{
    int nSpace = 0;
    for (const auto& pHead : m_heads) {
        if (pHead->GetAccidental() == CNoteChunk::accNone)
            continue;
        const int nWidth = CNoteChunk::GetAccidentalExtents(pHead->GetAccidental()).nWidth;
        // The column is an offset that is subtracted: an accidental 8 wide at column -10 needs 18.
        // The widest need wins, and the result does not fall below 0.
        nSpace = std::max(nSpace, nWidth - pHead->GetAccidentalColumn());
    }
    return nSpace;
}

void CStemChunk::CollectHeadKeys(std::vector<int>& keys) const
{
    m_heads.CollectKeys(keys);
}

void CStemChunk::CollectNoteHeads(std::vector<CNoteBaseChunk*>& heads) const
{
    for (const auto& pHead : m_heads)
        heads.push_back(pHead.get());
}

void CStemChunk::UpdateHeadKeys()
{
    m_heads.UpdateKeys();
}

int CStemChunk::GetParam(int nType) const
{
    switch (nType) {
    case paramPartialBeamSide:
        return GetPartialBeamSide();
    case paramStaccatoLength:
        return m_articulations[artStaccatoLength];
    case paramTenutoLengthening:
        return m_articulations[artTenutoLengthening];
    case paramAccentStrength:
        return m_articulations[artAccentStrength];
    default:
        return CDurationChunk::GetParam(nType);
    }
}

// Writes without recording; undoable edits use ChangeParam, as Delete does. The three articulation
// values are cut to a byte, so they must lie within 0 to 255.
void CStemChunk::SetParam(int nType, int nValue)
{
    switch (nType) {
    case paramPartialBeamSide:
        SetPartialBeamSide(nValue);
        break;
    case paramStaccatoLength:
        m_articulations[artStaccatoLength] = static_cast<BYTE>(nValue);
        break;
    case paramTenutoLengthening:
        m_articulations[artTenutoLengthening] = static_cast<BYTE>(nValue);
        break;
    case paramAccentStrength:
        m_articulations[artAccentStrength] = static_cast<BYTE>(nValue);
        break;
    default:
        CDurationChunk::SetParam(nType, nValue);
        break;
    }
}

CDurationChunk* CStemChunk::GetOrInsert(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nSlot,
                                        int nNoteValue)
{
    return GetOrInsertChord(pRecorder, pEvent, nSlot, nNoteValue, TAG,
                            [nNoteValue](int nId) { return std::make_unique<CStemChunk>(nId, nNoteValue); });
}

// Finds the chord of a voice at an event or makes one. An existing chord is returned as it is,
// even if its note value differs from the one asked for; a rest is deleted first to free the slot.
CDurationChunk* CStemChunk::GetOrInsertChord(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nSlot,
                                             int nNoteValue, LONG tag,
                                             const std::function<std::unique_ptr<CDurationChunk>(int nId)>& make)
{
    if (pRecorder == nullptr || pEvent == nullptr)
        return nullptr;
    if (CDurationChunk* pPresent = pEvent->GetVoiceChunk(nSlot)) {
        if (!IsA<CRestChunk>(pPresent))
            return pPresent;
        pPresent->Delete(pRecorder);
    }
    // The id is drawn before the chord exists, so that both the recorded and the direct path give
    // it the same one and the lookup at the end can find it.
    const int nId = pRecorder->NextObjectId();
    if (IsRecording(pRecorder)) {
        pRecorder->RecordOperation(std::make_unique<COpStemIns>(pEvent, tag, nSlot, nId, nNoteValue));
    } else {
        std::unique_ptr<CDurationChunk> pChord = make(nId);
        pChord->SetVoiceSlot(nSlot);
        // Ownership passes to the event only when attaching succeeds. Otherwise the pointer still
        // owns the chord and destroys it, and the lookup below returns null.
        if (pChord->AttachToVerticalEvent(pEvent))
            pChord.release();
    }
    return TagCast<CDurationChunk>(pEvent->FindChildById(nId));
}

CNoteChunk* CStemChunk::CreateHead(int nId)
{
    return AdoptHead(std::make_unique<CNoteChunk>(nId));
}

// The order counts: the head joins the list, sorting refreshes the event, then the MIDI note is
// brought up to date, and only then do the groups receive it. The result is used unchecked, so the
// argument must hold a head.
CNoteChunk* CStemChunk::AdoptHead(std::unique_ptr<CNoteChunk> pHead)
{
    CNoteChunk* pAdopted = m_heads.Adopt(this, std::move(pHead));
    ResortHeads();
    pAdopted->SyncMidiNote();
    ShareHeadWithGroups(*pAdopted, TRUE);
    return pAdopted;
}

std::unique_ptr<CNoteChunk> CStemChunk::ReleaseHead(const CNoteBaseChunk* pHead)
{
    // A head that is not in this chord gives null and leaves order and groups untouched.
    std::unique_ptr<CNoteChunk> pReleased = m_heads.Release(pHead);
    if (pReleased == nullptr)
        return nullptr;
    ResortHeads();
    // A head that goes must not stay where the groups can reach it.
    ShareHeadWithGroups(*pReleased, FALSE);
    return pReleased;
}

// Adds a head to, or takes it from, everything that plays it. Lines of dynamics and tempo get the
// head itself, slurs and trills its MIDI note. The measure's MIDI data is invalidated last, after
// all groups have their new members.
void CStemChunk::ShareHeadWithGroups(const CNoteChunk& head, BOOL bJoin)
{
    CMidiNote* pNote = head.GetMidiNote();
    const auto share = [pNote, bJoin](CMidiNoteGroup* pGroup) {
        if (bJoin)
            pGroup->AddEvent(pNote);
        else
            pGroup->RemoveEvent(pNote);
    };
    for (CDynamicCommonChunkData* pLine : m_dynamicsLines) {
        if (bJoin)
            pLine->AddStemHead(this, &head);
        else
            pLine->RemoveStemHead(this, &head);
    }
    // Tempo lines hang on the event, not on the stem, so a chord without an event has none to
    // tell.
    if (const CVerticalEventChunk* pEvent = GetVerticalEvent()) {
        for (CTempoChunkData* pLine : pEvent->GetTempoLines()) {
            if (bJoin)
                pLine->AddStemHead(&head);
            else
                pLine->RemoveStemHead(&head);
        }
    }
    for (CSlurChunkData* pSlur : m_slurs)
        share(pSlur->GetMidiSlur());
    for (CTrillChunkData* pTrill : m_trills)
        share(pTrill->GetMidiPartner());
    // A two-note tremolo plays each stem's last head, which may be another.
    if (m_pTremolo != nullptr)
        m_pTremolo->RebuildMidiPartner();
    RetakeHeadNotes();
    if (const CMeasure* pMeasure = GetMeasure())
        pMeasure->InvalidateMidiMeasure();
}

CNoteChunk* CStemChunk::GetHead(int nIndex) const
{
    return m_heads.Get(nIndex);
}

int CStemChunk::IndexOfHead(const CNoteChunk* pHead) const
{
    return m_heads.IndexOf(pHead);
}

CNoteChunk* CStemChunk::GetFirstHead() const
{
    return m_heads.empty() ? nullptr : m_heads.front().get();
}

CNoteChunk* CStemChunk::GetLastHead() const
{
    return m_heads.empty() ? nullptr : m_heads.back().get();
}

// Walks the heads from lowest to highest: null starts the walk, and a head of another chord ends
// it.
CNoteChunk* CStemChunk::GetNextHead(const CNoteChunk* pHead) const
{
    if (pHead == nullptr)
        return GetFirstHead();
    const int nIndex = IndexOfHead(pHead);
    return nIndex >= 0 ? GetHead(nIndex + 1) : nullptr;
}

std::vector<CNoteChunk*> CStemChunk::GetHeads() const
{
    std::vector<CNoteChunk*> heads;
    for (const auto& pHead : m_heads)
        heads.push_back(pHead.get());
    return heads;
}

// The position includes the staff selector, so the same step on another staff does not match. If
// two heads share a position, as E and E flat do, the one with the lower id is returned.
CNoteChunk* CStemChunk::FindHeadAtPosition(int nPitchPosition) const
{
    const auto it = std::find_if(m_heads.begin(), m_heads.end(), [nPitchPosition](const auto& pHead) {
        return pHead->GetPitchPosition() == nPitchPosition;
    });
    return it != m_heads.end() ? it->get() : nullptr;
}

CNoteChunk* CStemChunk::FindHeadByKey(int nKey) const
{
    const auto it = std::find_if(m_heads.begin(), m_heads.end(),
                                 [nKey](const auto& pHead) { return pHead->GetMidiKey(FALSE) == nKey; });
    return it != m_heads.end() ? it->get() : nullptr;
}

CNoteChunk* CStemChunk::FindHeadNearImagePoint(const tagImageLine& line, int nEnd, int& nDistance) const
{
    CNoteChunk* pNearest = nullptr;
    // Stays at INT_MAX when no head matches. The strict comparison below keeps the lower head when
    // two are equally near.
    nDistance = INT_MAX;
    for (const auto& pHead : m_heads) {
        int nHeadDistance = INT_MAX;
        if (pHead->MatchImagePoint(line, nEnd, nHeadDistance) && nHeadDistance < nDistance) {
            pNearest = pHead.get();
            nDistance = nHeadDistance;
        }
    }
    return pNearest;
}

// Call this after any change to the heads or their positions: the cached outer heads and the
// extents are computed nowhere else from the list.
void CStemChunk::SortHeads()
{
    // Heads of one step (E and E flat) go by id, so that a head whose
    // deletion is undone takes its old place whatever joined since.
    std::stable_sort(m_heads.begin(), m_heads.end(), [](const auto& pLeft, const auto& pRight) {
        // Compared without sign, because the staff selector shares the value with the step and a
        // set top bit would otherwise sort as negative.
        const auto left = static_cast<DWORD>(pLeft->GetPitchPosition());
        const auto right = static_cast<DWORD>(pRight->GetPitchPosition());
        return left != right ? left < right : pLeft->GetObjectId() < pRight->GetObjectId();
    });
    m_nLowestHead = m_heads.empty() ? 0 : m_heads.front()->GetPitchPosition();
    m_nHighestHead = m_heads.empty() ? 0 : m_heads.back()->GetPitchPosition();
    // Has to follow the sort, since it compares each head with its neighbour in the list.
    ComputeExtent();
}

void CStemChunk::ResortHeads()
{
    SortHeads();
    // A two-note tremolo plays each stem's last head, which the order gives.
    if (m_pTremolo != nullptr)
        m_pTremolo->RebuildMidiPartner();
    // Accidentals of one event alter the heads of the events after it, on
    // the staves above and below too, where heads of this one are spelled.
    if (CVerticalEventChunk* pEvent = GetVerticalEvent())
        pEvent->RefreshClefsAndArpeggio();
}

int CStemChunk::GetTopPosition() const
{
    return m_heads.empty() ? CDurationChunk::GetTopPosition() : m_nHighestHead;
}

int CStemChunk::GetBottomPosition() const
{
    return m_heads.empty() ? CDurationChunk::GetBottomPosition() : m_nLowestHead;
}

// Values without a stem count as down, as does a length of 0. ComputeExtent then puts their heads
// on the right of the stem's x.
BOOL CStemChunk::IsStemDown() const
{
    if (GetNoteValue() < CDurationChunk::NOTE_VALUE_HALF)
        return TRUE;
    return GetEffectiveStemLength() <= 0;
}

int CStemChunk::GetStemLength() const
{
    return GetNoteValue() < CDurationChunk::NOTE_VALUE_HALF ? 0 : m_nStemLength;
}

// The length to draw with: 0 without a stem, the distance to the beam once the beam has set it,
// and the stem's own length otherwise. GetStemLength leaves the beam out.
int CStemChunk::GetEffectiveStemLength() const
{
    if (GetNoteValue() < CDurationChunk::NOTE_VALUE_HALF)
        return 0;
    if (HasBeam() && m_nBeamedEnd != NO_BEAMED_END)
        return m_nBeamedEnd;
    return m_nStemLength;
}

void CStemChunk::SetStemLength(COperationManager* pRecorder, int nLength)
{
    COpStemHeight::Change(pRecorder, this, nLength);
}

void CStemChunk::FlipStem(COperationManager* pRecorder, BOOL bForce)
{
    // The beam flips through its first stem, once; its other stems follow.
    if (!bForce && GetBeam() != nullptr) {
        if (IsBeamStart())
            GetBeam()->Flip(pRecorder);
        return;
    }
    // A positive length is measured from the highest head and a negative one from the lowest, so
    // changing the sign moves the stem to the chord's other end. With heads at 40 and 44, length
    // 1792 ends at step 51 and -1792 at 33.
    SetStemLength(pRecorder, -m_nStemLength);
}

// Takes the y where the beam meets the stem and stores it as a length from the outer head on that
// side. With heads at 40 and 44, y 13056 gives 13056 - 11264 = 1792, and y 8448 gives 8448 - 10240
// = -1792.
void CStemChunk::SetBeamedStemEnd(int y)
{
    const int nTop = m_nHighestHead * 256;
    const int nBottom = m_nLowestHead * 256;
    // A line across the chord keeps the stem's own direction.
    const BOOL bUp = y > nTop || (y >= nBottom && m_nStemLength > 0);
    m_nBeamedEnd = y - (bUp ? nTop : nBottom);
}

// Adds the stem's own length, not the beamed one. AddHotSpots asks for unbeamed stems, where the
// two agree.
int CStemChunk::GetStemEndY() const
{
    return (IsStemDown() ? m_nLowestHead : m_nHighestHead) * 256 + GetStemLength();
}

// The upper edge of the chord in 256ths of a step: the top head, or the stem's tip if the stem
// points up. With bUnbeamed the stem's own length and direction count, as if no beam were there.
// GetBottomY is its mirror image.
int CStemChunk::GetTopY(BOOL bUnbeamed) const
{
    int nTop = m_nHighestHead * 256;
    if (GetNoteValue() < CDurationChunk::NOTE_VALUE_HALF)
        return nTop;
    if (bUnbeamed) {
        if (m_nStemLength >= 1)
            nTop += m_nStemLength;
    } else if (!IsStemDown()) {
        nTop += GetEffectiveStemLength();
    }
    return nTop;
}

int CStemChunk::GetBottomY(BOOL bUnbeamed) const
{
    int nBottom = m_nLowestHead * 256;
    if (GetNoteValue() < CDurationChunk::NOTE_VALUE_HALF)
        return nBottom;
    if (bUnbeamed) {
        if (m_nStemLength <= 0)
            nBottom += m_nStemLength;
    } else if (IsStemDown()) {
        nBottom += GetEffectiveStemLength();
    }
    return nBottom;
}

// Flags start at the tip and run toward the heads. On a down stem the tip is therefore their lower
// edge, and the reach is added to find the upper one; on an up stem the tip is already the top.
// Values without flags give 0.
int CStemChunk::GetFlagTopY() const
{
    if (GetNoteValue() < NOTE_VALUE_EIGHTH)
        return 0;
    return IsStemDown() ? GetBottomY(FALSE) + StemFlagReach(GetNoteValue()) : GetTopY(FALSE);
}

int CStemChunk::GetFlagBottomY() const
{
    if (GetNoteValue() < NOTE_VALUE_EIGHTH)
        return 0;
    return IsStemDown() ? GetBottomY(FALSE) : GetTopY(FALSE) - StemFlagReach(GetNoteValue());
}

BOOL CStemChunk::IsOnStaffAbove() const
{
    // One head is enough to test as long as positions on the staff above sort after the own
    // staff's: if the lowest head is up there, the others are too. IsOnStaffBelow uses the highest
    // head in the same way.
    return GetPitchSelector(m_nLowestHead) == PITCH_SELECTOR_ABOVE;
}

BOOL CStemChunk::IsOnStaffBelow() const
{
    return GetPitchSelector(m_nHighestHead) == PITCH_SELECTOR_BELOW;
}

BOOL CStemChunk::IsOnOwnStaff() const
{
    return GetPitchSelector(m_nLowestHead) == PITCH_SELECTOR_OWN && GetPitchSelector(m_nHighestHead) == PITCH_SELECTOR_OWN;
}

// Lines that overlap add up, so two lines of one octave each shift the chord by two.
int CStemChunk::GetOctaveShift() const
{
    int nShift = 0;
    for (const CAll8ChunkData* pOttava : m_ottavas)
        nShift += pOttava->GetOctaveStep();
    return nShift;
}

CVeBaseChunk* CStemChunk::GetEventOnStaff(DWORD dwSelector) const
{
    CVerticalEventChunk* pEvent = GetVerticalEvent();
    return pEvent != nullptr ? pEvent->GetEventForStaff(dwSelector) : nullptr;
}

// Puts each head left or right of the stem and records the highest and lowest step per side and
// staff. It needs sorted heads and a current stem direction.
void CStemChunk::ComputeExtent()
{
    // Groups of three slots alternate between highest and lowest: slots 0 to 2 and 6 to 8 start at
    // 0, the others at the largest value.
    for (size_t i = 0; i < m_extents.size(); ++i)
        m_extents[i] = (i / EXTENT_STAVES) % 2 == 0 ? EXTENT_HIGHEST_EMPTY : EXTENT_LOWEST_EMPTY;
    const BOOL bDown = IsStemDown();
    // Left of an up stem, right of a down stem.
    const BOOL bNormalRight = bDown;
    const CNoteChunk* pPrevious = nullptr;
    BOOL bPreviousNormal = FALSE;
    const auto place = [&](const std::unique_ptr<CNoteChunk>& pHead) {
        const int nPosition = pHead->GetPitchPosition();
        // A head moves to the other side only if the one before it is exactly one step away and on
        // the normal side, so clusters alternate: steps 40, 41 and 42 on an up stem go left,
        // right, left. Heads on the same position stay on the same side. The wider type keeps the
        // subtraction from overflowing when selectors differ.
        const BOOL bSecond = pPrevious != nullptr && bPreviousNormal
                             && std::abs(static_cast<LONGLONG>(nPosition) - pPrevious->GetPitchPosition()) == 1;
        const BOOL bRight = bSecond ? !bNormalRight : bNormalRight;
        pHead->SetDisplaced(!bRight);
        const int nStaff = ExtentStaffOf(nPosition);
        const int nStep = GetPitchStep(nPosition);
        int& nHighest = m_extents[ExtentIndex(bRight, FALSE, nStaff)];
        int& nLowest = m_extents[ExtentIndex(bRight, TRUE, nStaff)];
        nHighest = std::max(nHighest, nStep);
        nLowest = std::min(nLowest, nStep);
        pPrevious = pHead.get();
        bPreviousNormal = !bSecond;
    };
    // The walk starts at the head farthest from the stem's tip, so that head is always on the
    // normal side.
    if (bDown)
        std::for_each(m_heads.rbegin(), m_heads.rend(), place);
    else
        std::for_each(m_heads.begin(), m_heads.end(), place);
    // The event sets its chunks and their accidentals in columns anew: a
    // head read, added, moved or given an accidental changes them.
    if (CVerticalEventChunk* pEvent = GetVerticalEvent())
        pEvent->RebuildVoiceLinks();
}

BOOL CStemChunk::HasLeftHeads() const
{
    return HasHeadsOnSide(FALSE);
}

BOOL CStemChunk::HasRightHeads() const
{
    return HasHeadsOnSide(TRUE);
}

BOOL CStemChunk::HasHeadsOnSide(BOOL bRight) const
{
    const auto first = m_extents.begin() + static_cast<std::ptrdiff_t>(ExtentIndex(bRight, FALSE, 0));
    // Looks at the highest steps of the three staves, which are nonzero as soon as a head is
    // placed there.
    return std::any_of(first, first + EXTENT_STAVES, [](int n) { return n != 0; });
}

int CStemChunk::GetExtent(BOOL bRight, BOOL bLowest, int nStaff) const
{
    return nStaff >= 0 && nStaff < static_cast<int>(EXTENT_STAVES) ? m_extents[ExtentIndex(bRight, bLowest, nStaff)]
                                                                     : 0;
}

CStemChunk::Articulations CStemChunk::GetDefaultArticulations()
{
    // All marks start at zero. The three values set below are not marks but playback percentages,
    // which is why a chord without any articulation still has nonzero bytes.
    Articulations block{};
    block[artStaccatoLength] = ReadPercentSetting(SETTING_STACCATO_LENGTH, DEFAULT_STACCATO_LENGTH);
    block[artTenutoLengthening] = ReadPercentSetting(SETTING_TENUTO_LENGTHENING, DEFAULT_TENUTO_LENGTHENING);
    block[artAccentStrength] = ReadPercentSetting(SETTING_ACCENT_STRENGTH, DEFAULT_ACCENT_STRENGTH);
    return block;
}

// Changes a copy of the block and hands it over whole, so that one operation covers everything a
// mark replaces. The recorder may be null, in which case no operation is opened.
void CStemChunk::SetArticulation(COperationManager* pRecorder, int nType, BOOL bAbove)
{
    Articulations block = m_articulations;
    // -1 is stored as 255, which Mark turns back into a negative value.
    const BYTE nMark = static_cast<BYTE>(bAbove ? -1 : 1);
    // Turn and mordents exclude one another, so setting one clears the others. The accidentals
    // belonged to the ornament before and go with it.
    const auto ornament = [&block, nMark](int nByte) {
        block[artTurn] = 0;
        block[artMordent] = 0;
        block[artInvertedMordent] = 0;
        block[artFirstOrnamentAccidental] = 0;
        block[artSecondOrnamentAccidental] = 0;
        block[static_cast<size_t>(nByte)] = nMark;
    };
    switch (nType) {
    case typeStaccato:
        block[artStaccato] = nMark;
        break;
    case typeTenuto:
        block[artTenuto] = nMark;
        break;
    case typeAccent:
        block[artAccent] = nMark;
        break;
    case typeSoftAccent:
        block[artSoftAccent] = nMark;
        break;
    case typeTremolo1:
    case typeTremolo2:
    case typeTremolo3:
    case typeTremolo4:
        // Depends on the four tremolo types being consecutive: typeTremolo3 stores 3 strokes.
        block[artTremoloStrokes] = static_cast<BYTE>(nType - typeTremolo1 + 1);
        break;
    case typeDownBow:
        // The side asked for is ignored for bowing and for sforzato marks; their bytes hold a
        // kind, not a side.
        block[artBowing] = DOWN_BOW;
        break;
    case typeUpBow:
        block[artBowing] = UP_BOW;
        break;
    case typeSforzando:
        block[artSforzato] = 2;
        break;
    case typeSforzato:
        block[artSforzato] = 1;
        break;
    case typeTurn:
        ornament(artTurn);
        break;
    case typeMordent:
        ornament(artMordent);
        break;
    case typeInvertedMordent:
        ornament(artInvertedMordent);
        break;
    default:
        break;
    }
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_CHANGE_ARTICULATION);
    ChangeArticulations(pRecorder, block);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CStemChunk::ChangeArticulations(COperationManager* pRecorder, const Articulations& block)
{
    COpStemArticulationChg::Change(pRecorder, this, block);
}

void CStemChunk::ApplyArticulations(const Articulations& block)
{
    m_articulations = block;
    // The MIDI groups are derived from these bytes, so writing the block without rebuilding them
    // would leave playback on the old marks.
    RebuildArticulationGroups();
}

void CStemChunk::RebuildArticulationGroups()
{
    // The old groups go first; otherwise every rebuild would add a second set.
    ClearArticulationGroups();
    const auto marked = [this](int nByte) { return m_articulations[static_cast<size_t>(nByte)] != 0; };
    if (marked(artAccent))
        AddArticulationGroup(std::make_unique<CMidiAccent>(-1, CMidiNoteGroup::kindAccent));
    if (marked(artSoftAccent))
        AddArticulationGroup(std::make_unique<CMidiAccent>(-1, CMidiNoteGroup::kindStrongAccent));
    // This byte holds a kind: 1 is one accent, anything larger the other. It is not tested for a
    // side.
    if (Mark(m_articulations[artSforzato]) == 1)
        AddArticulationGroup(std::make_unique<CMidiAccent>(-1, CMidiNoteGroup::kindSforzato));
    else if (Mark(m_articulations[artSforzato]) > 1)
        AddArticulationGroup(std::make_unique<CMidiAccent>(-1, CMidiNoteGroup::kindSforzando));
    if (marked(artStaccato))
        AddArticulationGroup(std::make_unique<CMidiStaccatoTenuto>(-1, TRUE));
    if (marked(artTenuto))
        AddArticulationGroup(std::make_unique<CMidiStaccatoTenuto>(-1, FALSE));
    // Byte 5 is the mordent with the upper neighbour, byte 6 the lower.
    if (marked(artMordent))
        AddArticulationGroup(std::make_unique<CMidiMordent>(-1, FALSE));
    if (marked(artInvertedMordent))
        AddArticulationGroup(std::make_unique<CMidiMordent>(-1, TRUE));
    if (marked(artTremoloStrokes))
        AddArticulationGroup(std::make_unique<CMidiTremolo>(-1));
    if (marked(artTurn))
        AddArticulationGroup(std::make_unique<CMidiTurn>(-1));
}

// Tells AddHitAreas whether to make an upper zone. The side test covers bytes 0 to 6; both bow
// marks read as negative, and any sforzato counts as above.
BOOL CStemChunk::HasZoneAbove() const
{
    const auto first = m_articulations.begin();
    return GetFermata() < 0 || std::any_of(first, first + LAST_SIDED_MARK + 1, [](BYTE n) { return Mark(n) < 0; })
           || Mark(m_articulations[artBowing]) < 0 || m_articulations[artSforzato] != 0;
}

// Bowing and sforzato are left out here because they are shown above the chord.
BOOL CStemChunk::HasZoneBelow() const
{
    const auto first = m_articulations.begin();
    return GetFermata() > 0 || std::any_of(first, first + LAST_SIDED_MARK + 1, [](BYTE n) { return Mark(n) > 0; });
}

// Deletes the marks of the zone that was hit and leaves those on the other side. The fermata is
// not part of the block and needs its own change, so both are held together in one operation.
BOOL CStemChunk::DeleteThroughZone(COperationManager* pRecorder, WORD nZoneFlags)
{
    const BOOL bAbove = (nZoneFlags & CDisplayItem::flagZoneAbove) != 0;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_ARTICULATION);
    if (bAbove ? GetFermata() < 0 : GetFermata() > 0)
        ChangeFermata(pRecorder, 0);
    Articulations block = m_articulations;
    for (int nByte = 0; nByte <= LAST_SIDED_MARK; ++nByte) {
        BYTE& nValue = block[static_cast<size_t>(nByte)];
        if (bAbove ? Mark(nValue) < 0 : Mark(nValue) > 0)
            nValue = 0;
    }
    // The bow mark is on the upper side, so deleting below leaves it alone.
    if (bAbove)
        block[artBowing] = 0;
    ChangeArticulations(pRecorder, block);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return TRUE;
}

// Records the accidentals of the heads on one staff in the running state by octave and letter, for
// the notes that come after. Nothing is recorded for a percussion clef or a clef without a pitch
// reference.
void CStemChunk::ApplyAccidentalsToState(CAccidentalState& state, DWORD dwSelector) const
{
    CVerticalEventChunk* pEvent = GetVerticalEvent();
    const CClefChunk* pOwnClef = pEvent != nullptr ? pEvent->GetClef() : nullptr;
    if (pOwnClef == nullptr || pOwnClef->GetKind() == CClefChunk::kindPercussion)
        return;
    // Heads on a neighbouring staff are read in the clef in force there.
    const CClefChunk* pClef = pEvent->GetClefForStaff(dwSelector);
    if (pClef == nullptr || !CClefChunk::HasPitchReference(pClef->GetKind()))
        return;
    for (const auto& pHead : m_heads) {
        const int nCode = pHead->GetAccidental();
        // Accidentals in parentheses are reminders and leave the state as it is, as do codes the
        // switch does not know.
        if (GetPitchSelector(pHead->GetPitchPosition()) != dwSelector || nCode == CNoteChunk::accNone
            || (nCode & CNoteChunk::accParentheses) != 0)
            continue;
        int nAlteration = 0;
        switch (nCode) {
        case CNoteChunk::accNatural:
            nAlteration = 0;
            break;
        case CNoteChunk::accFlat:
            nAlteration = -1;
            break;
        case CNoteChunk::accDoubleFlat:
            nAlteration = -2;
            break;
        case CNoteChunk::accSharp:
            nAlteration = 1;
            break;
        case CNoteChunk::accDoubleSharp:
            nAlteration = 2;
            break;
        default:
            continue;
        }
        const int nDiatonic = pClef->StepToPitchIndex(GetPitchStep(pHead->GetPitchPosition()));
        if (nDiatonic < 0)
            continue;
        // The index splits into octave and letter: 37 gives octave 37 / 7 = 5 and letter 37 % 7 =
        // 2. The remainder by the table's size keeps the row in range. A natural stores 0 and so
        // cancels an earlier sharp or flat; of two heads on one step the later one in the list
        // wins.
        state[static_cast<size_t>(nDiatonic / 7 % static_cast<int>(state.size()))][static_cast<size_t>(nDiatonic % 7)] =
            nAlteration;
    }
}

void CStemChunk::UpdateDiatonicNumbers(DWORD dwSelector)
{
    for (const auto& pHead : m_heads) {
        // Heads on the other staves are read in another clef and are left for the call with their
        // own selector.
        if (GetPitchSelector(pHead->GetPitchPosition()) != dwSelector)
            continue;
        pHead->ComputeDiatonic();
        pHead->ComputeAlteration();
    }
}

// Adds to the caller's totals without resetting them, so that several chords can be averaged
// together; the caller has to start both at zero.
void CStemChunk::SumHeadImageWidths(int& nSum, int& nCount) const
{
    for (const auto& pHead : m_heads) {
        const tagImageRegion& region = pHead->GetImageRegion();
        if (!region.IsSet())
            continue;
        nSum += region.rect.right - region.rect.left;
        ++nCount;
    }
}

void CStemChunk::GetImageRegion(tagImageRegion& region) const
{
    CDurationChunk::GetImageRegion(region);
    for (const auto& pHead : m_heads)
        region.Union(pHead->GetImageRegion());
}

// Finds the outermost edge among the heads that have an image region: the smallest value for
// Previous, the largest for Next. Left edges of 120 and 100 give 100. If no head has a region, the
// stem's own edge is returned.
int CStemChunk::GetHeadImageEdge(LONG RECT::*pEdge, Direction side, int nOwn) const
{
    std::optional<int> edge;
    for (const auto& pHead : m_heads) {
        const tagImageRegion& region = pHead->GetImageRegion();
        if (!region.IsSet())
            continue;
        const int n = region.rect.*pEdge;
        edge = !edge.has_value() ? n : side == Direction::Previous ? std::min(*edge, n) : std::max(*edge, n);
    }
    return edge.value_or(nOwn);
}

int CStemChunk::GetImageLeft() const
{
    return GetHeadImageEdge(&RECT::left, Direction::Previous, CDurationChunk::GetImageLeft());
}

int CStemChunk::GetImageRight() const
{
    return GetHeadImageEdge(&RECT::right, Direction::Next, CDurationChunk::GetImageRight());
}

int CStemChunk::GetImageTop() const
{
    return GetHeadImageEdge(&RECT::top, Direction::Previous, CDurationChunk::GetImageTop());
}

int CStemChunk::GetImageBottom() const
{
    return GetHeadImageEdge(&RECT::bottom, Direction::Next, CDurationChunk::GetImageBottom());
}

void CStemChunk::CollectHeadKeyPairs(HeadKeyPairs& pairs) const
{
    for (const auto& pHead : m_heads)
        pairs.emplace_back(pHead.get(), pHead->GetMidiKey(FALSE));
}

// Tells whether two chords of opposite stem direction may be drawn over each other. Their ranges
// must overlap, and the heads are then compared in pairs from the lowest up.
BOOL CStemChunk::CanShareHeadsWith(const CStemChunk& other) const
{
    if (IsStemDown() == other.IsStemDown() || m_heads.empty() || other.m_heads.empty())
        return FALSE;
    const auto above = [](int nLeft, int nRight) { return static_cast<DWORD>(nLeft) > static_cast<DWORD>(nRight); };
    // The same unsigned order as in SortHeads. Chords of 40 to 44 and 46 to 50 do not meet, since
    // 46 lies above 44.
    if (above(m_nLowestHead, other.m_nHighestHead) || above(other.m_nLowestHead, m_nHighestHead))
        return FALSE;
    // The larger chord's extra heads at the top are not compared: with three heads against two,
    // the two lowest pairs decide.
    const size_t nPairs = std::min(m_heads.size(), other.m_heads.size());
    for (size_t i = 0; i < nPairs; ++i) {
        if (!m_heads[i]->CanOverlapWith(*other.m_heads[i]))
            return FALSE;
    }
    return TRUE;
}

// Finds the chord this one is tied to, before it for side 0 and after it otherwise. Heads without
// a tie are ignored.
CStemChunk* CStemChunk::GetTiedStem(int nSide) const
{
    CStemChunk* pTied = nullptr;
    for (const auto& pHead : m_heads) {
        const CTieChunkData* pTie = pHead->GetTie(nSide == 0 ? CNoteChunk::TIE_INCOMING : CNoteChunk::TIE_OUTGOING);
        if (pTie == nullptr)
            continue;
        const CNoteChunk* pOther = nSide == 0 ? pTie->GetFirstNote() : pTie->GetSecondNote();
        auto* pStem = pOther != nullptr ? TagCast<CStemChunk>(pOther->GetStem()) : nullptr;
        // Heads tied to different chords, or a tie whose other end has no stem, leave no single
        // answer, so the result is null.
        if (pStem == nullptr || (pTied != nullptr && pTied != pStem))
            return nullptr;
        pTied = pStem;
    }
    return pTied;
}

void CStemChunk::AddSlur(CSlurChunkData* pSlur)
{
    // The link is kept on both sides, and each Add and Remove pair below updates both. Changing
    // one alone would leave the line or the stem pointing at an object that no longer knows it.
    m_slurs.push_back(pSlur);
    pSlur->AddStem(this);
}

void CStemChunk::RemoveSlur(CSlurChunkData* pSlur)
{
    m_slurs.erase(std::remove(m_slurs.begin(), m_slurs.end(), pSlur), m_slurs.end());
    pSlur->RemoveStem(this);
}

CSlurChunkData* CStemChunk::GetSlur(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_slurs.size()) ? m_slurs[static_cast<size_t>(nIndex)] : nullptr;
}

void CStemChunk::AddDynamicsLine(CDynamicCommonChunkData* pLine)
{
    m_dynamicsLines.push_back(pLine);
    pLine->AddStem(this);
}

void CStemChunk::RemoveDynamicsLine(CDynamicCommonChunkData* pLine)
{
    std::erase(m_dynamicsLines, pLine);
    pLine->RemoveStem(this);
}

void CStemChunk::AddTrillLine(CTrillChunkData* pTrill)
{
    m_trills.push_back(pTrill);
    pTrill->AddStem(this);
}

void CStemChunk::RemoveTrillLine(CTrillChunkData* pTrill)
{
    m_trills.erase(std::remove(m_trills.begin(), m_trills.end(), pTrill), m_trills.end());
    pTrill->RemoveStem(this);
}

CTrillChunkData* CStemChunk::GetTrillLine(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_trills.size()) ? m_trills[static_cast<size_t>(nIndex)] : nullptr;
}

BOOL CStemChunk::HasTremolo() const
{
    return m_pTremolo != nullptr;
}

BOOL CStemChunk::IsTremoloStart() const
{
    return m_pTremolo != nullptr && m_pTremolo->GetFirstStem() == this;
}

CDurationChunk* CStemChunk::GetTremoloPartner() const
{
    return m_pTremolo != nullptr ? m_pTremolo->GetOtherStem(this) : nullptr;
}

// Returns the next chord of the voice if the two can form a two-note tremolo: same note value and
// dots, neither a grace note nor already in a tremolo. The search runs over the staff, not just
// this measure.
CStemChunk* CStemChunk::IsNextTremoloCandidate() const
{
    const CMeasure* pMeasure = GetMeasure();
    const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    auto* pNext = pStaff != nullptr ? TagCast<CStemChunk>(pStaff->FindNextInVoice(this, GetVoice())) : nullptr;
    if (pNext == nullptr || GetGraceKind() != 0 || pNext->GetGraceKind() != 0 || HasTremolo() || pNext->HasTremolo()
        || GetNoteValue() != pNext->GetNoteValue() || GetDots() != pNext->GetDots())
        return nullptr;
    // From the eighth on a beam gets in the way, so a beamed chord on either side rules the pair
    // out.
    if (GetNoteValue() >= NOTE_VALUE_EIGHTH && (HasBeam() || pNext->HasBeam()))
        return nullptr;
    return pNext;
}

void CStemChunk::AddOttavaLine(CAll8ChunkData* pOttava)
{
    m_ottavas.push_back(pOttava);
    pOttava->AddStem(this);
    // The keys depend on the octave shift, which GetOctaveShift sums from the list; they have to
    // be updated after the list has changed, here and when a line is removed.
    UpdateHeadKeys();
}

void CStemChunk::RemoveOttavaLine(CAll8ChunkData* pOttava)
{
    m_ottavas.erase(std::remove(m_ottavas.begin(), m_ottavas.end(), pOttava), m_ottavas.end());
    pOttava->RemoveStem(this);
    UpdateHeadKeys();
}

} // namespace tv
