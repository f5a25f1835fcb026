/*
 * Implements note heads: how a head is read and written, drawn, moved, tied, edited and turned
 * into a MIDI key. A head stores a packed pitch position (staff step plus staff selector) and an
 * accidental code; the sounding key is derived on demand from the clef, the accidental state of
 * its event and the stem's octave shift. Edits go through ChangeParam with a parameter index, and
 * SetParam holds the direct writes, which resort the stem's heads and convert the MIDI note again
 * where the sound changes. Heads joined by ties form a chain that takes its key from its first
 * head, so pitch edits normally move the whole chain. Most methods tolerate a head without a stem
 * and then answer a neutral value.
 */
#include "Score/NoteChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPreviewNote.h"
#include "MIDI/ScoreToMidi.h"
#include "MIDI/PitchSpelling.h"
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/GlissChunk.h"
#include "Score/ImageLine.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TieChunk.h"
#include "Score/ToolFlags.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertySet.h"
#include "Undo/NoteOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>

namespace tv {

CMidiNote* CNoteBaseChunk::GetMidiNote() const
{
    // An unlinked head and a head linked to some other kind of MIDI object both answer null, so
    // callers have to test the result.
    return dynamic_cast<CMidiNote*>(GetSyncPartner());
}

void CNoteBaseChunk::PlayPreview() const
{
    const CMidiNote* pNote = GetMidiNote();
    const IPropertiesOwner* pSettings = GetSettings();
    if (pNote == nullptr || pSettings == nullptr || !pSettings->GetBool(PROPERTY_SOUND_TONE))
        return;
    // Both halvings are integer divisions: a note of velocity 85 is previewed at 42. The key, the
    // length and the velocity come from the linked MIDI note, so a preview is only as current as
    // the last SyncMidiNote.
    PlayPreviewNote(pNote->GetKey(), pNote->GetPlayedDuration() / 2, pNote->GetInstrument(), false,
                    pNote->GetVelocity() / 2);
}

namespace {

// Files from this version on store the MIDI key of a head.
constexpr WORD ZUZ_VERSION_HEAD_MIDI_KEY = 579;

// Rows of the accidental table that GetStateAlteration wraps into: octave 11 lands on row 0 again.
constexpr int ACCIDENTAL_OCTAVES = 11;
// Document setting: unisons of two voices may share one head (on unless a
// document says otherwise).
constexpr UINT PROPERTY_OVERLAP_NOTES = 8225;
// The record keeps the velocity in one unsigned byte.
constexpr int MAX_STORED_VELOCITY = 255;
// The key of a diatonic number (C4 = 35) with its alteration in semitones.
int KeyOfDiatonic(int nDiatonic, int nAlteration)
{
    // Number 38 is octave 5, step 3: 60 plus the semitones of step 3, plus the alteration. The
    // number must not be negative, because its remainder would turn into a huge table index;
    // MidiKeyFor and PasteInto turn negative numbers away first.
    return 12 * (nDiatonic / 7) + DIATONIC_SEMITONES[static_cast<size_t>(nDiatonic % 7)] + nAlteration;
}

// Quarter columns a head is wide.
constexpr int NOTE_HEAD_COLUMN_WIDTH = 4;
// A matched line end lies within five head diagonals; the windows reach
// three head widths sideways and 6/5 of a head height on the line's side.
constexpr double IMAGE_MATCH_RADIUS_SQUARED = 25.0;
constexpr int IMAGE_MATCH_SIDEWAYS = 3;

} // namespace

BOOL CNoteBaseChunk::MatchesTag(LONG tag)
{
    return tag == CNoteChunk::TAG || tag == TAG_TAB_NOTE;
}

CNoteBaseChunk::CNoteBaseChunk(LONG tag, int nId) : CChunk(tag, nId) {}

CNoteBaseChunk::~CNoteBaseChunk()
{
    CMidiNote* pNote = GetMidiNote();
    // The MIDI note leaves its measure together with the head. A note that stands in no measure is
    // left alone.
    if (pNote != nullptr && pNote->GetMeasure() != nullptr)
        pNote->GetMeasure()->RemoveEvent(pNote, TRUE);
}

// Does nothing until the head has a stem in a measure that has a MIDI measure, so setters may call
// it on a head that is still being built or loaded. The note linked so far, or null, goes into the
// conversion.
void CNoteBaseChunk::SyncMidiNote()
{
    const CMeasure* pMeasure = m_pStem != nullptr ? m_pStem->GetMeasure() : nullptr;
    CMidiMeasure* pMidiMeasure = pMeasure != nullptr ? pMeasure->GetMidiMeasure() : nullptr;
    if (pMidiMeasure == nullptr)
        return;
    ConvertNoteToMidi(this, pMidiMeasure, GetMidiNote());
    pMidiMeasure->Invalidate(FALSE);
}

BOOL CNoteBaseChunk::IsMarked() const
{
    return CChunk::IsMarked() || (m_pStem != nullptr && m_pStem->IsMarked());
}

BOOL CNoteBaseChunk::IsHidden() const
{
    return m_pStem != nullptr ? m_pStem->IsHidden() : FALSE;
}

int CNoteBaseChunk::GetVoice() const
{
    return m_pStem != nullptr ? m_pStem->GetVoice() : -1;
}

void CNoteBaseChunk::DeleteDirect()
{
    // The released head dies with the answer.
    if (m_pStem != nullptr)
        m_pStem->RemoveHead(this);
}

// Both ends are converted again because a tie changes the key a head answers: a continuation takes
// the key of its chain's first head, see GetMidiKey.
void CNoteBaseChunk::LinkMidiTie(CNoteBaseChunk* pOther)
{
    SyncMidiNote();
    if (pOther != nullptr)
        pOther->SyncMidiNote();
}

void CNoteBaseChunk::UnlinkMidiTie()
{
    // Only the link to the previous piece is cut, and only while score and MIDI are kept in step.
    if (CMidiNote* pNote = GetMidiNote(); pNote != nullptr && IsScoreMidiSyncEnabled())
        pNote->SetPrevPiece(nullptr);
}

// The base head knows no ties. These null answers end every walk along GetTiedNext at once, so
// callers can walk a chain without asking for the kind of head.
CNoteBaseChunk* CNoteBaseChunk::GetTiedNext() const
{
    return nullptr;
}

CNoteBaseChunk* CNoteBaseChunk::GetTiedPrevious() const
{
    return nullptr;
}

CTieChunkData* CNoteBaseChunk::GetTie(int) const
{
    return nullptr;
}

void CNoteBaseChunk::SetMidiKey(int, COperationManager*) {}

CTieChunkData* CNoteBaseChunk::TieTo(COperationManager*, CNoteBaseChunk*, BOOL, BOOL)
{
    return nullptr;
}

CTieChunkData* CNoteBaseChunk::TieToAuto(COperationManager*, CNoteBaseChunk*, BOOL)
{
    return nullptr;
}

// Reading the velocity applies the dynamics in force, while SetParam stores the bare value. Code
// that reads a value in order to write it back needs GetStoredParam: a stored 60 under a dynamic
// of one and a half times DEFAULT_VELOCITY reads as 90 here, and writing that back would make it
// sound as 135.
int CNoteBaseChunk::GetParam(int nIndex) const
{
    return nIndex == paramVelocity ? GetEffectiveVelocity() : 0;
}

int CNoteBaseChunk::GetStoredParam(int nIndex) const
{
    return nIndex == paramVelocity ? m_nVelocity : GetParam(nIndex);
}

void CNoteBaseChunk::SetParam(int nIndex, int nValue)
{
    if (nIndex == paramVelocity) {
        m_nVelocity = nValue;
        SyncMidiNote();
    }
}

BOOL CNoteBaseChunk::IsGrace() const
{
    return FALSE;
}

void CNoteBaseChunk::ChangeStem(COperationManager* pRecorder, CDurationChunk* pStem)
{
    if (IsRecording(pRecorder)) {
        pRecorder->RecordOperation(std::make_unique<COpNoteHeadChgStem>(this, pStem));
        return;
    }
    // Ownership passes straight from the old stem to the new one. With a stem missing on either
    // side, or the same stem on both, the head stays where it is.
    if (m_pStem != nullptr && pStem != nullptr && pStem != m_pStem)
        pStem->AddHead(m_pStem->RemoveHead(this));
}

void CNoteBaseChunk::SetVelocity(COperationManager* pRecorder, int nVelocity)
{
    ChangeParam(pRecorder, paramVelocity, nVelocity);
}

// The inverse of the dynamics step in GetEffectiveVelocity: the caller gives the loudness wanted
// and the stored value is worked out from it. Without a dynamic in force the value is only
// clamped.
void CNoteBaseChunk::SetVelocityScaled(COperationManager* pRecorder, int nVelocity)
{
    const CDynaSymbolChunk* pDynamics = m_pStem != nullptr ? m_pStem->GetDynamicsInForce() : nullptr;
    if (pDynamics != nullptr) {
        // Rounded up: the smallest stored value that sounds at least as
        // loud, and exactly so whenever one does.
        const LONGLONG nVolume = std::max(pDynamics->GetVolume(), 1);
        const LONGLONG nScaled = std::max(nVelocity, 0) * static_cast<LONGLONG>(DEFAULT_VELOCITY);
        // Taking 80 for DEFAULT_VELOCITY and 100 for the volume, a wanted 64 gives 5120, and (5120
        // + 99) / 100 = 52 is stored. That reads back as 52 * 100 / 80 = 65, while 51 would read
        // back as 63, below the wish. The minimum is taken in 64 bits, before the narrowing cast,
        // so a huge product cannot wrap.
        nVelocity = static_cast<int>(std::min<LONGLONG>((nScaled + nVolume - 1) / nVolume, MAX_STORED_VELOCITY));
    }
    // WriteBody stores the velocity in one unsigned byte, so a value outside 0 to 255 would come
    // back changed from a file.
    SetVelocity(pRecorder, std::clamp(nVelocity, 0, MAX_STORED_VELOCITY));
}

void CNoteBaseChunk::ChangeParam(COperationManager* pRecorder, int nIndex, int nValue)
{
    COpNoteParam::Change(pRecorder, this, nIndex, nValue);
}

int CNoteBaseChunk::GetEffectiveVelocity() const
{
    const CDynaSymbolChunk* pDynamics = m_pStem != nullptr ? m_pStem->GetDynamicsInForce() : nullptr;
    const int nVelocity =
        pDynamics != nullptr ? m_nVelocity * pDynamics->GetVolume() / DEFAULT_VELOCITY : m_nVelocity;
    // A grace head sounds a quarter louder, applied after the dynamics: 80 becomes 100. The result
    // is not capped here and may exceed the range of stored values.
    return IsGrace() ? nVelocity * 5 / 4 : nVelocity;
}

DWORD CNoteBaseChunk::GetStemDuration() const
{
    return m_pStem != nullptr ? m_pStem->GetDuration(FALSE) : 0;
}

int CNoteBaseChunk::GetStemDots() const
{
    return m_pStem != nullptr ? m_pStem->GetDots() : 0;
}

int CNoteBaseChunk::GetStartTime() const
{
    return m_pStem != nullptr ? m_pStem->GetTimePosition() : 0;
}

// FALSE asks for the sounding key, so a tied continuation caches the key of the head that starts
// its chain and not the one its own position would give.
int CNoteBaseChunk::UpdateMidiKeyCache()
{
    // No MIDI note is linked yet: the computed key.
    m_nMidiKeyCache = GetMidiKey(FALSE);
    return m_nMidiKeyCache;
}

CNoteChunk::CNoteChunk(int nId, int nPitchPosition, int nAccidental)
    : CNoteBaseChunk(TAG, nId), m_nPitchPosition(nPitchPosition),
      m_nAccidental(static_cast<BYTE>(nAccidental))
{
}

CNoteChunk::~CNoteChunk()
{
    // One tie may hold the head at both ends: each call forgets one.
    if (m_pIncomingTie != nullptr)
        m_pIncomingTie->DetachNote(this);
    if (m_pOutgoingTie != nullptr)
        m_pOutgoingTie->DetachNote(this);
    // The same for a glissando that both starts and ends here.
    for (CGlissChunkData* pGlissando : {m_pIncomingGlissando, m_pOutgoingGlissando}) {
        // Both pointers are copied into the list before the loop runs, so a glissando that holds
        // the head at both ends gets its second call even after the first has cleared a link.
        if (pGlissando != nullptr)
            pGlissando->RemoveHead(this);
    }
}

// The fields have to be taken in exactly the order WriteBody puts them. Stem, ties and glissandos
// arrive as ids only: the stem's id waits in list 0 for LinkReference, the four spanner ids in
// list 1.
void CNoteChunk::Read(CZuzReader& reader)
{
    CNoteBaseChunk::Read(reader);
    // Needs the lists as PrepareReferenceLists sizes them: front() on an empty list is undefined.
    GetReferenceList(0).front() = reader.ReadInt();
    m_nPitchPosition = reader.ReadInt();
    m_nAccidental = reader.ReadByte();
    m_nDiatonic = reader.ReadSignedByte();
    // Signed, because flats are stored as negative alterations.
    m_nAlteration = reader.ReadSignedByte();
    // Older files have no byte here, and reading one would shift the velocity, the shape and
    // everything after them. The cache then keeps the value it had.
    if (reader.GetVersion() >= ZUZ_VERSION_HEAD_MIDI_KEY)
        m_nMidiKeyCache = reader.ReadSignedByte();
    reader.ReadIntArray(GetReferenceList(1));
    m_nVelocity = reader.ReadByte();
    m_nHeadShape = reader.ReadByte();
    m_imageRegion.Read(reader);
}

void CNoteChunk::LinkReference(CScoreObject* pObject, CLoadedObjects&)
{
    // Objects may be offered in any number and of any kind: the head takes the stem whose id it
    // recorded and ignores the offers that follow, since it then has a stem.
    const auto& lists = GetReferenceLists();
    if (GetStem() != nullptr || lists.empty() || lists.front().empty())
        return;
    auto* pStem = TagCast<CStemChunk>(pObject);
    if (pStem != nullptr && pStem->GetObjectId() == lists.front().front())
        SetStem(pStem);
}

void CNoteChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CStemChunk* pStem = GetStemChunk();
    // A head with an accidental owns two display items. The head's item draws both signs, so the
    // accidental's item must draw nothing, or the sign would be painted twice.
    if (pItem == nullptr || pStem == nullptr || (pItem->GetFlags() & CDisplayItem::flagAccidental) != 0)
        return;
    const int x = pItem->GetValue();
    // The stem's layout marks the heads left of it.
    const BOOL bLeft = IsDisplaced();
    context.PushColor(nFlags, pStem->GetVoiceSlot(), 0);
    if (IsGrace())
        context.DrawGraceNote(x, m_nPitchPosition, bLeft);
    else
        context.DrawNote(x, pStem->GetNoteValue(), m_nPitchPosition, bLeft, m_nHeadShape);
    if (m_nAccidental != accNone) {
        const int xAccidental = GetAccidentalRight(x, context.GetItemLineSpacing(*pItem));
        if (IsGrace())
            context.DrawGraceNoteAccidental(xAccidental, m_nPitchPosition, m_nAccidental);
        else
            context.DrawNoteAccidental(xAccidental, m_nPitchPosition, m_nAccidental);
    }
    // Takes back the one colour pushed above. A return placed between the two calls would leave it
    // on the context for whatever is drawn next.
    context.PopColors(1);
}

void CNoteChunk::AddDisplayItems(IDisplayItemPool& pool, int nSpacing, int x, std::vector<int>& rowItems)
{
    const CStemChunk* pStem = GetStemChunk();
    if (pStem == nullptr)
        return;
    const int w = pStem->GetHeadColumnWidth(nSpacing);
    const int y = PitchToStaffPosition(m_nPitchPosition);
    // A displaced head lies one column to the left of x: with x 100 and a width of 12 its item
    // spans 88 to 100, otherwise 100 to 112. The item keeps x itself as its value, and Draw passes
    // that on with the displacement as a flag of its own.
    const int nLeft = IsDisplaced() ? x - w : x;
    rowItems.push_back(
        pool.NewItem(this, nLeft, nLeft + w, y - STAFF_POSITION_STEP_UNIT, y + STAFF_POSITION_STEP_UNIT, x));
    if (m_nAccidental == accNone)
        return;
    const int a = GetAccidentalRight(x, nSpacing);
    const int nSlot =
        pool.NewItem(this, a - w, a, y - 3 * STAFF_POSITION_STEP_UNIT, y + 3 * STAFF_POSITION_STEP_UNIT, a);
    // Draw and AddHotSpots tell the two items of a head apart by this flag alone.
    pool.GetItem(nSlot)->SetFlags(CDisplayItem::flagAccidental);
    rowItems.push_back(nSlot);
}

void CNoteChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    // The accidental gets no handle. A cell without an item passes the test and counts as the
    // head's.
    if (pCell == nullptr
        || (pCell->GetItem() != nullptr && (pCell->GetItem()->GetFlags() & CDisplayItem::flagAccidental) != 0))
        return;
    rowSlots.push_back(pool.NewHotSpot(this, (pCell->GetX() + pCell->GetRight()) / 2,
                                       PitchToStaffPosition(m_nPitchPosition), HOT_SPOT_KIND_HANDLE, HOT_SPOT_HEAD));
}

void CNoteChunk::MoveToX(const IHotSpot& hotSpot, int, int nValue, COperationManager* pRecorder)
{
    CStemChunk* pStem = GetStemChunk();
    if (hotSpot.GetSubKind() != HOT_SPOT_HEAD || pStem == nullptr)
        return;
    const int nOld = m_nPitchPosition;
    // The shift is done on the unsigned value so that a set top bit is not smeared across the
    // result. Without that, the staff selector in the upper bits could come out wrong.
    const int nNew = static_cast<int>(static_cast<DWORD>(CompleteStaffReference(nValue)) >> PITCH_POSITION_SHIFT);
    // A selected head takes the whole selection along by the same distance. From step 4 to step 6
    // on the same staff everything moves by 2 steps and no staff; a change of selector adds a
    // shift of one staff, negative when the new selector is the greater one.
    if (IsSelected()) {
        CLayoutStaffRow* pRow = hotSpot.GetRow();
        if (pRow == nullptr)
            return;
        // Selector values grow upwards: below, own, above.
        const DWORD dwOld = GetPitchSelector(nOld);
        const DWORD dwNew = GetPitchSelector(nNew);
        const int nStaffShift = dwNew < dwOld ? 1 : dwNew > dwOld ? -1 : 0;
        pRow->MoveSelectionBy(pRecorder, GetPitchStep(nNew) - GetPitchStep(nOld), nStaffShift);
        return;
    }
    SetPitch(pRecorder, nNew, 0);
    // The highest head decides the side the stem points to.
    if (pStem->GetHighestHeadPosition() == m_nPitchPosition)
        pStem->FollowHeadPosition(pRecorder, nOld, m_nPitchPosition);
    // No sound for a drag that ends where it began. The member is compared, not the value asked
    // for, so what counts is the pitch the head really has after SetPitch.
    if (m_nPitchPosition != nOld)
        PlayPreview();
}

// Requires a stem: Draw and AddDisplayItems have both checked for one before they call.
int CNoteChunk::GetAccidentalRight(int xStem, int nSpacing) const
{
    // The event's x is the stem's less the head column on its left and
    // the stem's own column offset.
    const CStemChunk* pStem = GetStemChunk();
    const int nHead = pStem->GetHeadColumnWidth(nSpacing);
    // With x 100, a head width of 12, heads on the left, a column offset of 2 and a spacing of 8,
    // the event stands at 100 - 12 - 2 * 8 / 4 = 84. An accidental in column 0 ends right there;
    // each further column moves it by a quarter of a head width.
    const int xEvent = xStem - (pStem->HasLeftHeads() ? nHead : 0) - pStem->GetColumnOffset() * nSpacing / 4;
    return xEvent + nHead * m_nAccidentalColumn / 4;
}

BOOL CNoteChunk::Delete(COperationManager* pRecorder)
{
    // Without a recorder nothing needs saving: the head is released at once, and its destructor
    // detaches the ties and glissandos that still name it.
    if (pRecorder == nullptr) {
        DeleteDirect();
        return TRUE;
    }
    // Everything up to EndOperation forms one step for the user, so a single undo brings back the
    // head, its values and its spanners together.
    pRecorder->BeginOperation(IDS_DELETE_NOTEHEAD);
    BOOL bDeleted = TRUE;
    if (IsRecording(pRecorder)) {
        // The head comes back with pitch 0, no accidental, velocity 85,
        // shape 0 and no image region: the real values go into the step
        // first.
        SetAccidental(pRecorder, accNone);
        SetVelocity(pRecorder, 0);
        SetHeadShape(pRecorder, 0);
        // This head's own pitch: heads tied to it keep theirs.
        SetPitch(pRecorder, m_nPitchPosition, 1);
        pRecorder->RecordOperation(std::make_unique<COpNoteImageRegion>(this, tagImageRegion()));
    }
    // The spanners go while the head still stands, because deleting them works on their links to
    // it.
    for (CTieChunkData* pTie : {m_pIncomingTie, m_pOutgoingTie}) {
        if (pTie != nullptr)
            pTie->Delete(pRecorder, 0);
    }
    // One at a time: a deleted glissando clears its links to the head.
    if (m_pOutgoingGlissando != nullptr)
        m_pOutgoingGlissando->Delete(pRecorder, 0);
    if (m_pIncomingGlissando != nullptr)
        m_pIncomingGlissando->Delete(pRecorder, 0);
    // A recorder that is not recording still gets its begin and end calls, but the head is then
    // released directly.
    if (IsRecording(pRecorder)) {
        bDeleted = pRecorder->RecordOperation(std::make_unique<COpNoteDel>(this));
    } else {
        DeleteDirect();
    }
    // The head may be destroyed by now, so from here on only the parameter and the local result
    // are used. No member may be read after the deletion above.
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CNoteChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    const BOOL bAccidentalPart = (dwModifiers & TOOL_MODIFIER_ACCIDENTAL_PART) != 0;
    // When every tool is accepted, only the accidental answers, not the head itself.
    if ((dwModifiers & TOOL_MODIFIER_ACCEPT_ALL) != 0)
        return bAccidentalPart;
    const BOOL bAccidentalTool = nToolId >= TOOL_SHARP && nToolId <= TOOL_NATURAL;
    // A tool that none of these tests settles falls through to the removal tests and then to the
    // general answer at the end, since several tool flags can be set at once.
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0) {
        if (bAccidentalTool)
            return TRUE;
        if (nToolId == TOOL_TIE)
            return CanTieForward();
        // One glissando may leave a head, and it needs a head to run to, so the button is refused
        // where InsertGlissandoToNext would make nothing.
        if (nToolId == TOOL_GLISSANDO)
            return m_pOutgoingGlissando == nullptr && FindGlissandoTarget() != nullptr;
        if (nToolId == TOOL_ARPEGGIO) {
            const CVerticalEventChunk* pEvent = GetStem() != nullptr ? GetStem()->GetVerticalEvent() : nullptr;
            return pEvent != nullptr && pEvent->GetArpeggio() == nullptr;
        }
    }
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0) {
        // With no particular tool, removal is accepted on the accidental's part only.
        if (nToolId == 0)
            return bAccidentalPart;
        if (nToolId == TOOL_CLUSTER || bAccidentalTool)
            return TRUE;
        if (nToolId == TOOL_TIE)
            return m_pOutgoingTie != nullptr;
        if (nToolId == TOOL_GLISSANDO)
            return m_pOutgoingGlissando != nullptr;
    }
    return (dwToolFlags & TOOL_FLAG_PROPERTIES_DIALOG) != 0
           || ((dwToolFlags & TOOL_FLAG_INSERT) != 0 && (dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0);
}

int CNoteChunk::GetToolId() const
{
    return GetStem() != nullptr ? GetStem()->GetToolId() : 0;
}

// List 0 holds the one stem id and list 1 the ids of the ties and glissandos. Read and SetTieRef
// count on these sizes.
void CNoteChunk::PrepareReferenceLists()
{
    CNoteBaseChunk::PrepareReferenceLists();
    GetReferenceList(0).assign(1, 0);
    GetReferenceList(1).assign(LINK_ID_COUNT, 0);
}

BOOL CNoteChunk::IsSelectedDeep() const
{
    return FALSE;
}

void CNoteChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CNoteBaseChunk::WriteBody(writer, bCopy);
    if (GetStem() == nullptr) {
        // The record would name no owner, and no reader could place it.
        writer.Refuse("a note head without a stem");
        return;
    }
    // A document keeps what the event's accidental pass computed; a copy
    // may leave its context, so it takes the values of this one.
    if (bCopy) {
        // The order matters: ComputeAlteration looks up the accidental state by the diatonic
        // number set here. Without a clef the number is left as it was, and the alteration becomes
        // 0.
        if (GetClefInForce() != nullptr)
            ComputeDiatonic();
        ComputeAlteration();
    }
    const int nStemId = GetStem()->GetObjectId();
    writer.WriteValue(&nStemId, 4);
    writer.WriteValue(&m_nPitchPosition, 4);
    writer.WriteValue(&m_nAccidental, 1);
    const signed char nDiatonic = static_cast<signed char>(m_nDiatonic);
    const signed char nAlteration = static_cast<signed char>(m_nAlteration);
    writer.WriteValue(&nDiatonic, 1);
    writer.WriteValue(&nAlteration, 1);
    // Writing refreshes the cached key, so the record holds the key the head sounds now and not
    // one left over from an earlier edit.
    const signed char nKey = static_cast<signed char>(UpdateMidiKeyCache());
    writer.WriteValue(&nKey, 1);
    // The count goes ahead of the ids because Read takes them back as one counted array.
    const WORD wCount = LINK_ID_COUNT;
    writer.WriteValue(&wCount, 2);
    // The slots run incoming tie, outgoing tie, incoming glissando, outgoing glissando. SetTieRef
    // fills the first two by position, so the order must not change.
    const int links[LINK_ID_COUNT] = {ObjectIdOf(m_pIncomingTie), ObjectIdOf(m_pOutgoingTie),
                                      ObjectIdOf(m_pIncomingGlissando), ObjectIdOf(m_pOutgoingGlissando)};
    for (const int nLink : links)
        writer.WriteValue(&nLink, 4);
    const BYTE nVelocity = static_cast<BYTE>(m_nVelocity);
    const BYTE nShape = static_cast<BYTE>(m_nHeadShape);
    writer.WriteValue(&nVelocity, 1);
    writer.WriteValue(&nShape, 1);
    m_imageRegion.Write(writer);
}

int CNoteChunk::GetParam(int nIndex) const
{
    switch (nIndex) {
    case paramAccidental:
        return m_nAccidental;
    // Both pitch parameters read the same member. They differ only in SetParam, where the linked
    // one moves the whole tie chain and the other this head alone.
    case paramPitchLinked:
    case paramPitch:
        return m_nPitchPosition;
    case paramHeadShape:
        return m_nHeadShape;
    default:
        return CNoteBaseChunk::GetParam(nIndex);
    }
}

void CNoteChunk::SetParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case paramAccidental:
        SetAccidentalDirect(nValue);
        // An accidental can change the key, so the MIDI note is converted again. The pitch cases
        // do this for each head they move in SetPitchLinked, and the head shape needs no
        // conversion.
        SyncMidiNote();
        break;
    case paramPitchLinked:
        SetPitchLinked(nValue, FALSE);
        break;
    case paramPitch:
        SetPitchLinked(nValue, TRUE);
        break;
    case paramHeadShape:
        m_nHeadShape = nValue;
        break;
    default:
        CNoteBaseChunk::SetParam(nIndex, nValue);
        break;
    }
}

int CNoteChunk::GetMidiKey(BOOL bOwn) const
{
    // A tied continuation sounds as the head the chain starts with.
    if (!bOwn) {
        // The start is asked with TRUE and so does not search the chain again: the recursion ends
        // after one step.
        const CNoteChunk* pStart = GetChainStart();
        if (pStart != this)
            return pStart->GetMidiKey(TRUE);
    }
    // A bracketed accidental only reminds: the state decides.
    const int nCode = (m_nAccidental & accParentheses) != 0 ? static_cast<int>(accNone) : m_nAccidental;
    return MidiKeyFor(m_nPitchPosition, nCode);
}

BOOL CNoteChunk::IsGrace() const
{
    return GetStem() != nullptr && GetStem()->GetGraceKind() != 0;
}

CNoteChunk* CNoteChunk::Insert(COperationManager* pRecorder, CStemChunk* pStem, int nPitchPosition)
{
    // The stem first gets a head with default values, and the pitch follows as a change of its
    // own. The answer is null when no head was made, and callers must check it.
    auto* pHead = TagCast<CNoteChunk>(InsertHead(pRecorder, pStem));
    if (pHead != nullptr)
        pHead->SetPitch(pRecorder, nPitchPosition, 0);
    return pHead;
}

// Mode 0 selects the linked pitch and moves the whole tie chain; mode 1 selects the parameter
// after it and moves this head alone. The sum works only while paramPitch directly follows
// paramPitchLinked.
void CNoteChunk::SetPitch(COperationManager* pRecorder, int nPitchPosition, int nMode)
{
    // Beams and MIDI notes, which follow a pitch change, are not modelled yet.
    ChangeParam(pRecorder, nMode + paramPitchLinked, nPitchPosition);
}

void CNoteChunk::SetPitchLinked(int nPitchPosition, BOOL bThisOnly)
{
    std::vector<CNoteChunk*> heads = bThisOnly ? std::vector<CNoteChunk*>{this} : GetTieChain();
    for (CNoteChunk* pHead : heads) {
        // Other heads of the chain that already stand at the pitch are skipped. This head is never
        // skipped, so setting its present pitch again still resorts the stem, converts the note
        // and places the ties.
        if (pHead != this && pHead->m_nPitchPosition == nPitchPosition)
            continue;
        pHead->m_nPitchPosition = nPitchPosition;
        if (CStemChunk* pStem = pHead->GetStemChunk())
            pStem->ResortHeads();
        pHead->SyncMidiNote();
        // A tie between two heads of the chain is placed twice: first while its far end still has
        // the old pitch, then again when that head is moved, which gives the final shape.
        for (CTieChunkData* pTie : {pHead->m_pIncomingTie, pHead->m_pOutgoingTie}) {
            if (pTie != nullptr)
                pTie->PlaceEnds();
        }
    }
}

void CNoteChunk::SetAccidental(COperationManager* pRecorder, int nCode)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_INSERT_ACCIDENTAL);
    ChangeParam(pRecorder, paramAccidental, nCode);
    // The heads tied on take their own codes again in the same step, so
    // that they are refreshed with this one.
    for (CNoteBaseChunk* pTied = GetTiedNext(); pTied != nullptr && pTied != this; pTied = pTied->GetTiedNext())
        pTied->ChangeParam(pRecorder, paramAccidental, pTied->GetParam(paramAccidental));
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CNoteChunk::SetAccidentalDirect(int nCode)
{
    m_nAccidental = static_cast<BYTE>(nCode);
    if (CStemChunk* pStem = GetStemChunk())
        pStem->ResortHeads();
}

void CNoteChunk::SetHeadShape(COperationManager* pRecorder, int nShape)
{
    ChangeParam(pRecorder, paramHeadShape, nShape);
}

// The selector in the pitch position can put a head on the staff above or below that of its stem,
// so the clef asked for is the one of the staff the head is drawn on. Null without a stem or an
// event.
const CClefChunk* CNoteChunk::GetClefInForce() const
{
    const CDurationChunk* pStem = GetStem();
    CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    return pEvent != nullptr ? pEvent->GetClefForStaff(GetPitchSelector(m_nPitchPosition)) : nullptr;
}

int CNoteChunk::GetStateAlteration(int nDiatonic, BOOL bAfter) const
{
    const CDurationChunk* pStem = GetStem();
    CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    if (pEvent == nullptr || nDiatonic < 0)
        return 0;
    const CVeBaseChunk* pContext = pEvent->GetEventForStaff(GetPitchSelector(m_nPitchPosition));
    const CAccidentalState& state = bAfter ? pContext->GetAccidentalsAfter() : pContext->GetAccidentalsBefore();
    // Number 38 reads row 5, step 3. Negative numbers were turned away above, since their
    // remainder would be no valid index.
    return state[static_cast<size_t>(nDiatonic / 7 % ACCIDENTAL_OCTAVES)][static_cast<size_t>(nDiatonic % 7)];
}

void CNoteChunk::SetPitchFromMidiKey(int nKey, COperationManager* pRecorder)
{
    const CClefChunk* pClef = GetClefInForce();
    // On a tablature staff, or without a clef, a key has no staff position to go to, so the head
    // stays unchanged.
    if (pClef == nullptr || pClef->GetKind() == CClefChunk::kindTablature)
        return;
    const DWORD dwSelector = GetPitchSelector(m_nPitchPosition);
    const CMeasure* pMeasure = GetStem()->GetMeasure();
    if (pClef->GetKind() == CClefChunk::kindPercussion) {
        const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
        if (pStaff == nullptr)
            return;
        const int nCode = FindPercussionStep(pStaff->GetPercussionMap(),
                                             pMeasure->GetParam(CMeasure::paramStaffLineCount), nKey);
        // A key that the percussion map places nowhere leaves the head as it is. Percussion heads
        // get no accidental here.
        if (nCode != -1)
            SetPitch(pRecorder, MakePitchPosition(GetPitchStep(nCode), dwSelector), 0);
        return;
    }
    const CStemChunk* pStem = GetStemChunk();
    const int nShift = pStem != nullptr ? pStem->GetOctaveShift() : 0;
    const CKeySignatureChunk* pKey = pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr;
    // The octave shift is taken off before spelling and put back by MidiKeyFor: a head under a
    // shift of 1 that should sound 72 is spelled as 60. Without a key signature the kind and the
    // count are both 0.
    const tagSpelledPitch spelled = SpellMidiKey(nKey - 12 * nShift, pKey != nullptr ? pKey->GetKind() : 0,
                                                 pKey != nullptr ? pKey->GetCount() : 0);
    const int nStep = pClef->PitchIndexToStep(spelled.nStep, spelled.nOctave);
    // Show the accidental only where the state before the event would not
    // already give the pitch, and cancel what the state gives otherwise.
    int nAccidental = spelled.nAccidental;
    switch (GetStateAlteration(7 * spelled.nOctave + spelled.nStep)) {
    case 0:
        break;
    case 1:
        // Where the state already sharpens the step, a wanted sharp needs no sign, a wanted
        // natural needs a natural sign, and any other alteration keeps its own sign. The flat case
        // below is the mirror image.
        nAccidental = spelled.nAccidental == accSharp ? accNone : (spelled.nAccidental == accNone ? accNatural : nAccidental);
        break;
    case -1:
        nAccidental = spelled.nAccidental == accFlat ? accNone : (spelled.nAccidental == accNone ? accNatural : nAccidental);
        break;
    default:
        // A state of two semitones either way: any sign overrides it, but a plain pitch needs the
        // natural to cancel it.
        if (spelled.nAccidental == accNone)
            nAccidental = accNatural;
        break;
    }
    // The pitch goes with mode 0 and so moves the heads tied to this one, while the accidental
    // code is given to this head only. SetAccidental merely has the tied heads take their own
    // codes again.
    SetPitch(pRecorder, MakePitchPosition(nStep, dwSelector), 0);
    SetAccidental(pRecorder, nAccidental);
}

// Works out the key of a position and accidental as if the head had them, without changing the
// head. Each kind of clef has its own way: tablature answers 0, percussion asks the staff's map,
// the others count diatonic steps.
int CNoteChunk::MidiKeyFor(int nPitchPosition, int nAccidental) const
{
    const CClefChunk* pClef = GetClefInForce();
    const int nStep = GetPitchStep(nPitchPosition);
    // With no clef to read the position by, the bare step stands in for the key.
    if (pClef == nullptr)
        return nStep;
    if (pClef->GetKind() == CClefChunk::kindTablature)
        return 0;
    if (pClef->GetKind() == CClefChunk::kindPercussion) {
        const CMeasure* pMeasure = GetStem()->GetMeasure();
        const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
        if (pStaff == nullptr)
            return 0;
        return GetPercussionKey(pStaff->GetPercussionMap(), pMeasure->GetParam(CMeasure::paramStaffLineCount),
                                MakePitchPosition(nStep));
    }
    const int nDiatonic = pClef->StepToPitchIndex(nStep);
    if (nDiatonic < 0)
        return 0;
    int nAlteration = 0;
    // A sign replaces the state and does not add to it: a sharp on a step the key signature
    // already sharpens still gives 1, not 2. Only without a sign does the accidental state before
    // the event decide; a natural falls to the default and gives 0.
    switch (nAccidental) {
    case accNone:
        nAlteration = GetStateAlteration(nDiatonic);
        break;
    case accFlat:
        nAlteration = -1;
        break;
    case accDoubleFlat:
        nAlteration = -2;
        break;
    case accSharp:
        nAlteration = 1;
        break;
    case accDoubleSharp:
        nAlteration = 2;
        break;
    default:
        break;
    }
    const CStemChunk* pStem = GetStemChunk();
    const int nOctaveShift = pStem != nullptr ? pStem->GetOctaveShift() : 0;
    // F sharp above middle C is number 38 with alteration 1, so 60 + 5 + 1 = 66; under an octave
    // shift of 1 it sounds as 78.
    return KeyOfDiatonic(nDiatonic, nAlteration) + 12 * nOctaveShift;
}

int CNoteChunk::ComputeDiatonic()
{
    const CClefChunk* pClef = GetClefInForce();
    m_nDiatonic = pClef != nullptr ? pClef->StepToPitchIndex(GetPitchStep(m_nPitchPosition)) : 0;
    return m_nDiatonic;
}

int CNoteChunk::ComputeAlteration()
{
    ComputeOwnAlteration();
    // The continuations follow in chain order because each may copy the alteration of the head
    // before it: taken the other way round, they would copy old values. The test against this head
    // stops a chain that closes into a ring.
    for (CNoteBaseChunk* pTied = GetTiedNext(); pTied != nullptr && pTied != this; pTied = pTied->GetTiedNext()) {
        if (auto* pNote = TagCast<CNoteChunk>(pTied))
            pNote->ComputeOwnAlteration();
    }
    return m_nAlteration;
}

void CNoteChunk::ComputeOwnAlteration()
{
    // The state after the event is used, so accidentals that stand in this very event count as
    // well. The diatonic number must be up to date by now.
    m_nAlteration = GetClefInForce() != nullptr ? GetStateAlteration(m_nDiatonic, TRUE) : 0;
    // A tied continuation without an accidental of its own keeps the
    // alteration it is tied from, over a barline too.
    const auto* pPrevious = static_cast<const CNoteChunk*>(GetTiedPrevious());
    // A sharpened head tied into the next bar finds a state of 0 there and copies the 1 from its
    // predecessor. A natural of its own prevents that, and so does a missing clef.
    if (m_nAlteration == 0 && (m_nAccidental & accNatural) == 0 && pPrevious != nullptr && pPrevious != this
        && GetClefInForce() != nullptr)
        m_nAlteration = pPrevious->m_nAlteration;
}

// Each code and its bracketed form have separate entries. Brackets widen the third figure, for
// example from 4 to 6 for the sharp, while the first stays the same; no accidental gives zeros.
CNoteChunk::AccidentalExtents CNoteChunk::GetAccidentalExtents(int nCode)
{
    switch (nCode) {
    case accNatural:
        return {3, 3, 3};
    case accNatural + accParentheses:
        return {3, 3, 6};
    case accFlat:
        return {4, 2, 3};
    case accFlat + accParentheses:
        return {4, 3, 6};
    case accDoubleFlat:
        return {4, 2, 6};
    case accDoubleFlat + accParentheses:
        return {4, 3, 8};
    case accSharp:
        return {3, 3, 4};
    case accSharp + accParentheses:
        return {3, 3, 6};
    case accDoubleSharp:
        return {1, 1, 4};
    case accDoubleSharp + accParentheses:
        return {1, 1, 6};
    default:
        return {0, 0, 0};
    }
}

BOOL CNoteChunk::CanOverlapWith(const CNoteChunk& other) const
{
    const CDurationChunk* pStem = GetStem();
    const CDurationChunk* pOther = other.GetStem();
    if (pStem == nullptr || pOther == nullptr)
        return FALSE;
    const CMeasure* pMeasure = pStem->GetMeasure();
    const CScore* pScore = pMeasure != nullptr ? pMeasure->GetScore() : nullptr;
    CScoreDocument* pDocument = pScore != nullptr ? pScore->GetDocument() : nullptr;
    // The setting forbids sharing only when the set has an entry for it and that entry is off.
    // Without a document, a set or an entry, sharing stays allowed.
    if (pDocument != nullptr) {
        const IPropertiesOwner& properties = pDocument->GetDocumentProperties();
        const CPropertySet* pSet = properties.GetVisibleSet();
        if (pSet != nullptr && pSet->FindItem(PROPERTY_OVERLAP_NOTES) != nullptr
            && !properties.GetVisibleBool(PROPERTY_OVERLAP_NOTES))
            return FALSE;
    }
    const int nValue = pStem->GetNoteValue();
    const int nOtherValue = pOther->GetNoteValue();
    // Values below the half note never share a head. Above it the values may differ, so a quarter
    // and an eighth can share one as long as their dots agree.
    if (nValue < CDurationChunk::NOTE_VALUE_HALF || nOtherValue < CDurationChunk::NOTE_VALUE_HALF)
        return FALSE;
    // A half note's hollow head cannot stand for a filled one.
    if ((nValue == CDurationChunk::NOTE_VALUE_HALF || nOtherValue == CDurationChunk::NOTE_VALUE_HALF) && nValue != nOtherValue)
        return FALSE;
    return pStem->GetDots() == pOther->GetDots();
}

int CNoteChunk::ScaleHeadWidth(int nWidth, int nShape)
{
    // A width of 8 becomes 6 for kind 1, 14 for kind 2 and 12 for the rest.
    switch (nShape) {
    case 1:
        return nWidth * 3 / 4;
    case 2:
        return nWidth * 7 / 4;
    default:
        return nWidth * 6 / 4;
    }
}

int CNoteChunk::GetHeadColumn() const
{
    const CStemChunk* pStem = GetStemChunk();
    if (pStem == nullptr)
        return 0;
    // Counted in quarter columns. When the stem has heads on its left they fill the first column,
    // and the others start one head further on: with an offset of 2, a displaced head is at 2 and
    // the others are at 6.
    return pStem->GetColumnOffset() + (!IsDisplaced() && pStem->HasLeftHeads() ? NOTE_HEAD_COLUMN_WIDTH : 0);
}

BOOL CNoteChunk::IsInsideArpeggio() const
{
    const CDurationChunk* pStem = GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    const CArpeggioChunk* pArpeggio = pEvent != nullptr ? pEvent->GetArpeggio() : nullptr;
    return pArpeggio != nullptr && pArpeggio->Covers(m_nPitchPosition);
}

BOOL CNoteChunk::MatchImagePoint(const tagImageLine& line, int nEnd, int& nDistance) const
{
    if (!m_imageRegion.IsSet())
        return FALSE;
    // In doubles: rectangles come from files, and their squares would
    // overflow any integer.
    const RECT& r = m_imageRegion.rect;
    const double w = static_cast<double>(r.right) - r.left;
    const double h = static_cast<double>(r.bottom) - r.top;
    const POINT& point = nEnd == 0 ? line.second : line.first;
    const double x = point.x;
    const double y = point.y;
    // Only one side is limited here, which depends on the end of the line being matched. How far
    // the point may lie on the other side is left to the radius test below.
    if (nEnd == 0 ? x > r.right + IMAGE_MATCH_SIDEWAYS * w : x < r.left - IMAGE_MATCH_SIDEWAYS * w)
        return FALSE;
    const double dReach = std::trunc(h * 6 / 5);
    const double dHalf = std::trunc(h / 2);
    const BOOL bBelow = line.nOrientation == 1;
    if (bBelow ? (y < r.top - dHalf || y > r.bottom + dReach) : (y < r.top - dReach || y > r.bottom + dHalf))
        return FALSE;
    // The window reaches further on the line's side; there the vertical
    // distance counts double.
    const double yCentre = std::trunc((static_cast<double>(r.top) + r.bottom) / 2);
    double dy = y - yCentre;
    if (bBelow ? y > yCentre : y < yCentre)
        dy *= 2;
    const double dx = x - std::trunc((static_cast<double>(r.left) + r.right) / 2);
    // A head region from 0 to 10 across and 0 to 8 down, with a line below, accepts y from -4 to
    // 17. A point at 15, 14 lies 10 to the side and 10 under the centre; the doubled vertical part
    // makes 100 + 400 = 500, well under the limit of 25 * 164 = 4100.
    const double dSquared = dx * dx + dy * dy;
    // A region without width and height has a limit of 0, which rejects every point.
    if (dSquared >= IMAGE_MATCH_RADIUS_SQUARED * (h * h + w * w))
        return FALSE;
    // INT_MAX stands for "no head" with the callers.
    nDistance = static_cast<int>(std::min(dSquared, static_cast<double>(INT_MAX - 1)));
    return TRUE;
}

CNoteChunk* CNoteChunk::PasteInto(CStemChunk* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                                  const CPasteOptions* pOptions)
{
    const CMeasure* pMeasure = pTarget != nullptr ? pTarget->GetMeasure() : nullptr;
    const DWORD dwSelector = GetPitchSelector(m_nPitchPosition);
    const BOOL bNoStaffThere =
        (dwSelector == PITCH_SELECTOR_ABOVE && (pMeasure == nullptr || pMeasure->GetMeasureAbove(FALSE) == nullptr))
        || (dwSelector == PITCH_SELECTOR_BELOW && (pMeasure == nullptr || pMeasure->GetMeasureBelow(FALSE) == nullptr));
    // A head drawn on a neighbouring staff returns to the target's own staff at the same step when
    // no such neighbour exists there.
    const int nPosition = bNoStaffThere ? MakePitchPosition(GetPitchStep(m_nPitchPosition)) : m_nPitchPosition;
    CNoteChunk* pCopy = Insert(pRecorder, pTarget, nPosition);
    if (pCopy == nullptr)
        return nullptr;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pCopy);
    // The stored velocity is copied, not the effective one, so the dynamics at the target apply
    // once and those of the source not at all.
    pCopy->SetVelocity(pRecorder, m_nVelocity);
    pCopy->SetHeadShape(pRecorder, m_nHeadShape);
    if (m_nAccidental != accNone)
        pCopy->SetAccidental(pRecorder, m_nAccidental);
    // Whole bars and staves bring their clefs and keys: the place is kept.
    if (pOptions == nullptr || pOptions->bAtBarline || pOptions->bWholeStaff)
        return pCopy;
    // A percussion or tablature head spells no pitch to keep.
    const CClefChunk* pClef = GetClefInForce();
    if (pClef == nullptr || !CClefChunk::HasPitchReference(pClef->GetKind()))
        return pCopy;
    // Both calls also update the source head's own fields, and the diatonic number must come
    // first. With number 35 and alteration 1 the key is 61; for a target under an octave shift of
    // 1, 73 is handed on, and SetPitchFromMidiKey takes the 12 off again.
    const int nDiatonic = ComputeDiatonic();
    const int nAlteration = ComputeAlteration();
    if (nDiatonic < 0)
        return pCopy;
    // SetMidiKey spells a sounding key less the target's octave shift:
    // adding it keeps the written pitch.
    pCopy->SetMidiKey(KeyOfDiatonic(nDiatonic, nAlteration) + 12 * pTarget->GetOctaveShift(), pRecorder);
    return pCopy;
}

CTabulatureNoteChunk* CNoteChunk::PasteIntoTablature(CTabulatureStemChunk* pTarget, COperationManager* pRecorder,
                                                     CPasteAssociationsMap* pPasteMap)
{
    // The key comes from the cache and is not computed here, so it has to be current: Read loads
    // it where the file has one, and UpdateMidiKeyCache renews it.
    CTabulatureNoteChunk* pCopy = CTabulatureNoteChunk::CreateForKey(pRecorder, pTarget, 0, GetMidiKeyCache());
    if (pCopy == nullptr)
        return nullptr;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pCopy);
    pCopy->SetVelocity(pRecorder, m_nVelocity);
    return pCopy;
}

CStemChunk* CNoteChunk::GetStemChunk() const
{
    return TagCast<CStemChunk>(GetStem());
}

CNoteBaseChunk* CNoteChunk::GetTiedNext() const
{
    return m_pOutgoingTie != nullptr ? m_pOutgoingTie->GetSecondNote() : nullptr;
}

CNoteBaseChunk* CNoteChunk::GetTiedPrevious() const
{
    return m_pIncomingTie != nullptr ? m_pIncomingTie->GetFirstNote() : nullptr;
}

CTieChunkData* CNoteChunk::GetTie(int nIndex) const
{
    return nIndex == TIE_INCOMING ? m_pIncomingTie : nIndex == TIE_OUTGOING ? m_pOutgoingTie : nullptr;
}

void CNoteChunk::SetTieLink(CTieChunkData* pTie, BOOL bIncoming)
{
    (bIncoming ? m_pIncomingTie : m_pOutgoingTie) = pTie;
}

const CNoteChunk* CNoteChunk::GetChainStart() const
{
    // Each head has one incoming tie, so a chain that closes into a ring
    // does so through this head.
    const CNoteChunk* pHead = this;
    while (pHead->m_pIncomingTie != nullptr) {
        const CNoteChunk* pPrevious = pHead->m_pIncomingTie->GetFirstNote();
        if (pPrevious == nullptr || pPrevious == this)
            break;
        pHead = pPrevious;
    }
    return pHead;
}

// Goes back to the first head, then forward along the outgoing ties, so the heads come out in
// playing order from whichever one is asked. A head without ties answers itself alone; the list is
// never empty, and SetMidiKey relies on that for front and back.
std::vector<CNoteChunk*> CNoteChunk::GetTieChain()
{
    CNoteChunk* pStart = this;
    while (pStart->m_pIncomingTie != nullptr) {
        CNoteChunk* pPrevious = pStart->m_pIncomingTie->GetFirstNote();
        if (pPrevious == nullptr || pPrevious == this)
            break;
        pStart = pPrevious;
    }
    std::vector<CNoteChunk*> chain{pStart};
    for (CNoteChunk* pHead = pStart; pHead->m_pOutgoingTie != nullptr;) {
        pHead = pHead->m_pOutgoingTie->GetSecondNote();
        if (pHead == nullptr || pHead == pStart)
            break;
        chain.push_back(pHead);
    }
    return chain;
}

// Changing one head can alter what later heads in the bar sound, because an accidental holds for
// those after it. So the keys of every measure from the chain's first to its last are noted before
// anything moves. If a sharpened F becomes natural, a later F that relied on the sharp is given
// its own.
void CNoteChunk::SetMidiKey(int nKey, COperationManager* pRecorder)
{
    const std::vector<CNoteChunk*> chain = GetTieChain();
    CMeasure* pFirst = chain.front()->GetStem() != nullptr ? chain.front()->GetStem()->GetMeasure() : nullptr;
    const CMeasure* pLast = chain.back()->GetStem() != nullptr ? chain.back()->GetStem()->GetMeasure() : nullptr;
    if (pFirst == nullptr || pLast == nullptr)
        return;
    // Every head keeps the key it sounds now unless it is in the chain; the
    // heads are spelled again in time order, each after the accidentals
    // that those before it were given.
    HeadKeyPairs assigned;
    for (CMeasure* pMeasure = pFirst; pMeasure != nullptr; pMeasure = pMeasure->GetNextInStaff()) {
        pMeasure->CollectHeadKeyPairs(assigned);
        if (pMeasure == pLast)
            break;
    }
    for (auto& [pHead, nAssigned] : assigned) {
        if (std::find(chain.begin(), chain.end(), pHead) != chain.end())
            nAssigned = nKey;
    }
    // The key is asked afresh for each head, after those before it were respelled. Heads that
    // still sound right are not touched, which keeps needless changes out of the recorded step.
    for (const auto& [pHead, nAssigned] : assigned) {
        if (pHead->GetMidiKey(TRUE) != nAssigned)
            pHead->SetPitchFromMidiKey(nAssigned, pRecorder);
    }
}

CTieChunkData* CNoteChunk::TieTo(COperationManager* pRecorder, CNoteBaseChunk* pOther, BOOL bHidden, BOOL bBelow)
{
    auto* pTarget = TagCast<CNoteChunk>(pOther);
    // A head takes one tie each way. A link counts as taken only when that tie really has a head
    // at its other end.
    if (pTarget == nullptr || (m_pOutgoingTie != nullptr && m_pOutgoingTie->GetSecondNote() != nullptr)
        || (pTarget->m_pIncomingTie != nullptr && pTarget->m_pIncomingTie->GetFirstNote() != nullptr))
        return nullptr;
    CMeasure* pMeasure = GetStem() != nullptr ? GetStem()->GetMeasure() : nullptr;
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    CObjectIdCounter* pCounter = pStaff != nullptr ? pStaff->GetObjectIdCounter() : nullptr;
    if (pStaff == nullptr || (pRecorder == nullptr && pCounter == nullptr))
        return nullptr;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_INSERT_TIE);
    // The id comes from the recorder when there is one, otherwise from the staff's counter. The
    // create operation hands back no object, so the new tie is looked up by this id.
    const int nId = pRecorder != nullptr ? pRecorder->NextObjectId() : pCounter->Next();
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkCreate>(pStaff, CTieChunkData::TAG, nId, 0));
    auto* pTie = TagCast<CTieChunkData>(pStaff->FindSpannerById(nId));
    // If no tie came of it, the settings are skipped but the code still runs on to EndOperation,
    // so that begin and end stay paired, and the answer is null.
    if (pTie != nullptr) {
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pTie, this));
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pTie, pTarget));
        COpHideLongChunk::Change(pRecorder, pTie, bHidden);
        pTie->ChangeProperty(pRecorder, CTieChunkData::PROPERTY_BELOW, bBelow);
        // The layout shapes the tie; the step keeps the shape.
        pTie->LayOutRecorded(pRecorder);
    }
    // Slur ends an earlier edit left unsettled move in this step, not in the
    // refresh after it, where nothing would record them.
    pStaff->SettleSlurEnds(pRecorder);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    // Runs after the step is closed, so changes made by the refresh are not part of it.
    pStaff->RefreshSpanners();
    pStaff->UpdateSpannerAnchors();
    return pTie;
}

CTieChunkData* CNoteChunk::TieToAuto(COperationManager* pRecorder, CNoteBaseChunk* pOther, BOOL bHidden)
{
    // A head exactly on the middle line's step also gets its tie below. Only the step counts, not
    // the staff selector.
    return TieTo(pRecorder, pOther, bHidden, GetPitchStep(m_nPitchPosition) <= GetPitchStep(PITCH_MIDDLE_LINE));
}

CNoteChunk* CNoteChunk::FindTieTarget() const
{
    const CDurationChunk* pStem = GetStem();
    if (pStem == nullptr || pStem->GetMeasure() == nullptr || pStem->GetVerticalEvent() == nullptr)
        return nullptr;
    const LONGLONG nOwnKey = pStem->GetVerticalEvent()->GetOrderKey();
    CNoteChunk* pBest = nullptr;
    LONGLONG nBestKey = 0;
    // The head's own voice comes first. A later candidate must be strictly earlier in time to
    // replace the best one, so among heads that start together the own voice wins; its second turn
    // in the list then changes nothing.
    const int nVoices[] = {pStem->GetVoice(), 0, 1, 2, 3};
    for (const int nVoice : nVoices) {
        const CMeasure* pMeasure = pStem->GetMeasure();
        const CDurationChunk* pNext = pMeasure->FindNextInVoice(pStem, nVoice);
        // Each voice offers only its next chunk. In the following measures the search starts with
        // null, that is from the beginning, and goes on to the end of the staff if the voice stays
        // empty.
        while (pNext == nullptr && (pMeasure = pMeasure->GetNextInStaff()) != nullptr)
            pNext = pMeasure->FindNextInVoice(nullptr, nVoice);
        const auto* pNextStem = TagCast<CStemChunk>(pNext);
        for (int i = 0; pNextStem != nullptr && i < pNextStem->GetHeadCount(); ++i) {
            CNoteChunk* pHead = pNextStem->GetHead(i);
            const LONGLONG nKey = pNextStem->GetVerticalEvent()->GetOrderKey();
            if (pHead->m_nPitchPosition == m_nPitchPosition && (pBest == nullptr || nKey < nBestKey)) {
                pBest = pHead;
                nBestKey = nKey;
            }
        }
    }
    // Two systems on is too far for a tie.
    constexpr LONGLONG MAX_TIE_REACH = 0x200000000LL;
    // The earliest matching head decides: when it already has an incoming tie the answer is null,
    // and no later head is tried instead. A distance of exactly the limit is still accepted.
    if (pBest == nullptr || pBest->m_pIncomingTie != nullptr || nBestKey - nOwnKey > MAX_TIE_REACH)
        return nullptr;
    return pBest;
}

CNoteChunk* CNoteChunk::FindTiePredecessor() const
{
    const CDurationChunk* pStem = GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return nullptr;
    // Only the event directly before counts, unlike FindTieTarget, which follows each voice.
    // Measures without events are stepped over backwards.
    const CVerticalEventChunk* pPrevious = pMeasure->FindPreviousVerticalEvent(pEvent);
    for (const CMeasure* pBefore = pMeasure; pPrevious == nullptr && (pBefore = pBefore->GetPreviousInStaff()) != nullptr;)
        pPrevious = pBefore->FindPreviousVerticalEvent(nullptr);
    for (int k = 0; pPrevious != nullptr && k < CVerticalEventChunk::VOICE_SLOTS; ++k) {
        const auto* pCandidate = TagCast<CStemChunk>(pPrevious->GetVoiceChunk(k));
        for (int i = 0; pCandidate != nullptr && i < pCandidate->GetHeadCount(); ++i) {
            CNoteChunk* pHead = pCandidate->GetHead(i);
            // The first head of the same pitch settles it. If a tie already leaves that head, the
            // answer is null, even if a head in another voice would be free.
            if (pHead->m_nPitchPosition == m_nPitchPosition)
                return pHead->m_pOutgoingTie == nullptr ? pHead : nullptr;
        }
    }
    return nullptr;
}

BOOL CNoteChunk::CanTieForward() const
{
    return m_pOutgoingTie == nullptr && FindTieTarget() != nullptr;
}

CTieChunkData* CNoteChunk::TieToNext(COperationManager* pRecorder, BOOL bHidden, BOOL bBelow)
{
    CNoteChunk* pTarget = FindTieTarget();
    return pTarget != nullptr ? TieTo(pRecorder, pTarget, bHidden, bBelow) : nullptr;
}

CTieChunkData* CNoteChunk::TieToNextAuto(COperationManager* pRecorder, BOOL bHidden)
{
    CNoteChunk* pTarget = FindTieTarget();
    return pTarget != nullptr ? TieToAuto(pRecorder, pTarget, bHidden) : nullptr;
}

void CNoteChunk::DeleteOutgoingTie(COperationManager* pRecorder)
{
    if (m_pOutgoingTie != nullptr)
        m_pOutgoingTie->Delete(pRecorder, 0);
}

void CNoteChunk::SetGlissandoLink(CGlissChunkData* pGlissando, BOOL bIncoming)
{
    (bIncoming ? m_pIncomingGlissando : m_pOutgoingGlissando) = pGlissando;
}

CNoteChunk* CNoteChunk::FindGlissandoTarget() const
{
    const CStemChunk* pStem = GetStemChunk();
    const CMeasure* pMeasure = pStem != nullptr ? pStem->GetMeasure() : nullptr;
    const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr)
        return nullptr;
    const auto* pNext = TagCast<CStemChunk>(pStaff->FindNextInVoice(pStem, pStem->GetVoice()));
    // Heads are paired by their index in the two stems, so the second head of a chord runs to the
    // second head of the next stem in the same voice.
    return pNext != nullptr ? pNext->GetHead(pStem->IndexOfHead(this)) : nullptr;
}

CGlissChunkData* CNoteChunk::InsertGlissandoToNext(COperationManager* pRecorder)
{
    // A head records one glissando each way: a second one would not load.
    CNoteChunk* pTarget = m_pOutgoingGlissando == nullptr ? FindGlissandoTarget() : nullptr;
    // The target's incoming side is checked as well, for the same reason.
    if (pTarget != nullptr && pTarget->m_pIncomingGlissando != nullptr)
        pTarget = nullptr;
    // FindGlissandoTarget answers a head only when this one has a stem, a measure and a staff, so
    // the chain of calls meets no null.
    CStaff* pStaff = pTarget != nullptr ? GetStem()->GetMeasure()->GetStaff() : nullptr;
    CObjectIdCounter* pCounter = pStaff != nullptr ? pStaff->GetObjectIdCounter() : nullptr;
    if (pStaff == nullptr || (pRecorder == nullptr && pCounter == nullptr))
        return nullptr;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_INSERT_GLISSANDO);
    const int nId = pRecorder != nullptr ? pRecorder->NextObjectId() : pCounter->Next();
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkCreate>(pStaff, CGlissChunkData::TAG, nId, 0));
    auto* pGlissando = TagCast<CGlissChunkData>(pStaff->FindSpannerById(nId));
    if (pGlissando != nullptr) {
        // This head is associated before the target, the direction in which the glissando runs, as
        // TieTo does for ties.
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pGlissando, this));
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pGlissando, pTarget));
    }
    pStaff->SettleSlurEnds(pRecorder);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    pStaff->RefreshSpanners();
    pStaff->UpdateSpannerAnchors();
    return pGlissando;
}

void CNoteChunk::DeleteOutgoingGlissando(COperationManager* pRecorder)
{
    if (m_pOutgoingGlissando != nullptr)
        m_pOutgoingGlissando->Delete(pRecorder, 0);
}

void CNoteChunk::SetTieRef(int nWhich, int nId)
{
    // Preparing the lists sets every id to 0 again, the stem's in list 0 included.
    if (GetReferenceLists().size() <= LINK_ID_LIST || GetReferenceList(LINK_ID_LIST).size() != LINK_ID_COUNT)
        PrepareReferenceLists();
    // Only the lowest bit of nWhich counts, and it is inverted: 1 writes slot 0, the incoming tie,
    // and 0 writes slot 1, the outgoing one.
    GetReferenceList(LINK_ID_LIST)[static_cast<size_t>((nWhich ^ 1) & 1)] = nId;
}

int LedgerLineHalfLength(int nSpacing, int nKind)
{
    // Uses the same quarters as ScaleHeadWidth, so ledger lines keep pace with the head: a spacing
    // of 8 gives 6 for kind 1, 14 for kind 2 and 12 otherwise.
    const int k = nKind == 1 ? 3 : nKind == 2 ? 7 : 6;
    return nSpacing * k / 4;
}

} // namespace tv
