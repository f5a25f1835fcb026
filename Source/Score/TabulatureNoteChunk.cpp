/*
 * Keeps one fret number of a tablature chord and converts between its string and fret and the key
 * it sounds. The key is not stored as such but follows from the open pitch of the string in the
 * stem's measure, so the key work leans on the stem and falls back to an open pitch of 0 without
 * one. Edits change string and fret as two separate parameters, and where the key must survive,
 * the new fret is worked out before the first change. SetParam brings the key cache, the chord's
 * event and the MIDI note into line. Loading leaves a bare stem id, which LinkReference later
 * turns into the pointer.
 */
#include "Score/TabulatureNoteChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/StaffPositionWord.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/ToolFlags.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/NoteOperations.h"
#include "Undo/OperationManager.h"

namespace tv {

namespace {

// Files from this version on carry velocity and key.
constexpr WORD ZUZ_VERSION_TAB_NOTE_VELOCITY = 579;
// The entry frame reaches this far above and below the number's box.
constexpr int ENTRY_FRAME_MARGIN = 170;
// Step of the staff's bottom line when the fret number has no measure.
constexpr int DEFAULT_BOTTOM_STEP = STAFF_STEP_BOTTOM_LINE;

// Both ends count as inside. SetParam uses it for string numbers too, with the byte limit as
// maximum.
BOOL IsFretInRange(int nFret, int nMax)
{
    return nFret >= 0 && nFret <= nMax;
}

// The largest string and fret a record holds.
constexpr int RECORD_BYTE_MAX = 255;

} // namespace

CTabulatureNoteChunk::CTabulatureNoteChunk(int nId) : CNoteBaseChunk(TAG, nId) {}

// Takes the fields in the order WriteBody puts them. String and fret go straight into the members,
// past SetParam, since the stem is still only an id here.
void CTabulatureNoteChunk::Read(CZuzReader& reader)
{
    CNoteBaseChunk::Read(reader);
    // front() needs an entry to write to; PrepareReferenceLists gives list 0 its single one.
    GetReferenceList(0).front() = reader.ReadInt();
    m_nString = reader.ReadByte();
    m_nFret = reader.ReadByte();
    // An older record ends after the fret, so reading on would eat into the bytes that follow it.
    // Velocity and key then keep the values they had.
    if (reader.GetVersion() >= ZUZ_VERSION_TAB_NOTE_VELOCITY) {
        m_nVelocity = reader.ReadByte();
        m_nMidiKeyCache = reader.ReadSignedByte();
    }
}

void CTabulatureNoteChunk::LinkReference(CScoreObject* pObject, CLoadedObjects&)
{
    const auto& lists = GetReferenceLists();
    // A stem already set is kept, and an empty list 0 has no id to compare with.
    if (GetStem() != nullptr || lists.empty() || lists.front().empty())
        return;
    auto* pStem = TagCast<CTabulatureStemChunk>(pObject);
    if (pStem != nullptr && pStem->GetObjectId() == lists.front().front())
        SetStem(pStem);
}

void CTabulatureNoteChunk::MoveToX(const IHotSpot& hotSpot, int, int nValue, COperationManager* pRecorder)
{
    const CMeasure* pMeasure = GetStem() != nullptr ? GetStem()->GetMeasure() : nullptr;
    CTabulatureStemChunk* pStem = GetTabStem();
    if (hotSpot.GetSubKind() != HOT_SPOT_STRING || pMeasure == nullptr || pStem == nullptr)
        return;
    const int nString = GetString();
    const int nKey = GetMidiKey(FALSE);
    // Counts staff steps from the pointer up to the string's line, so a negative result means the
    // pointer is above it. Strings are two steps apart: with string 2 at step b + 4, a drag to b +
    // 6 gives -2 and string 3, while b + 5 gives -1 and changes nothing.
    const auto f = static_cast<short>(GetStringStep() - GetPitchStep(nValue / 256));
    int nTarget = 0;
    if (f < -1) {
        // Strings are numbered from 0, one to a staff line, so the top one is the line count less
        // 1 and has no string above it.
        if (nString >= pMeasure->GetStaffLineCount() - 1)
            return;
        nTarget = nString + 1;
    } else if (f >= 2) {
        if (nString < 1)
            return;
        nTarget = nString - 1;
    } else {
        return;
    }
    // The fret that keeps the key on the new string. Fret 5 on an open 40 is key 45: on an open 45
    // it becomes fret 0, on an open 50 it would be -5 and the drag is refused.
    const int nFret = nKey - GetOpenPitch(nTarget);
    if (!IsFretInRange(nFret, MAX_FRET))
        return;
    // The fret number on the target string changes places, keeping its key.
    if (CTabulatureNoteChunk* pOther = pStem->FindHeadOnString(nTarget)) {
        // Both frets are checked before either number changes, so a refused swap leaves the chord
        // as it was.
        const int nOtherFret = pOther->GetMidiKey(FALSE) - GetOpenPitch(nString);
        if (!IsFretInRange(nOtherFret, MAX_FRET))
            return;
        pOther->ChangeParam(pRecorder, paramString, nString);
        pOther->ChangeParam(pRecorder, paramFret, nOtherFret);
    }
    // nFret was worked out from the old string above. Between these two changes the number has the
    // new string with the old fret, so a key asked for at that moment is a passing one.
    ChangeParam(pRecorder, paramString, nTarget);
    ChangeParam(pRecorder, paramFret, nFret);
}

void CTabulatureNoteChunk::AddDisplayItems(IDisplayItemPool& pool, int nSpacing, int x, std::vector<int>& rowItems)
{
    // Half the item's width, in integer steps from left to right: a spacing of 256 gives 288, then
    // 216, so the item runs from x - 216 to x + 216.
    const int a = nSpacing * 9 / 8 * 3 / 4;
    const int y = MakeStaffPosition(GetStringStep(), 0);
    rowItems.push_back(pool.NewItem(this, x - a, x + a, y - STAFF_POSITION_STEP_UNIT, y + STAFF_POSITION_STEP_UNIT, x));
}

void CTabulatureNoteChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    if (pCell == nullptr)
        return;
    // The sub-kind given here is the one MoveToX insists on; a handle with another sub-kind would
    // not drag the number.
    rowSlots.push_back(pool.NewHotSpot(this, (pCell->GetX() + pCell->GetRight()) / 2,
                                       MakeStaffPosition(GetStringStep(), 0),
                                       HOT_SPOT_KIND_HANDLE, HOT_SPOT_STRING));
}

void CTabulatureNoteChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    // The frame is drawn before the voice's colour is pushed and before the number, which
    // therefore lies on top of it.
    if (m_nEntryState != entryNone)
        context.DrawTabEntryFrame(pItem->GetLeft(), pItem->GetTop() - ENTRY_FRAME_MARGIN, pItem->GetRight(),
                                  pItem->GetBottom() + ENTRY_FRAME_MARGIN);
    if (IsSelected())
        nFlags += 1;
    if (IsHidden())
        nFlags += 0x10;
    context.PushColor(nFlags, GetVoice(), 0);
    context.DrawTabFretNumber(pItem->GetValue(), GetStringStep(), GetFret());
    context.PopColors(1);
}

BOOL CTabulatureNoteChunk::Delete(COperationManager* pRecorder)
{
    CTabulatureStemChunk* pStem = GetTabStem();
    // Without a history the stem's own Delete is not called, even for the last number.
    if (pRecorder == nullptr) {
        DeleteDirect();
        return TRUE;
    }
    pRecorder->BeginOperation(IDS_DELETE_NOTEHEAD);
    BOOL bDeleted = TRUE;
    if (pStem != nullptr && pStem->GetHeadCount() == 1) {
        // The last fret number takes its chord along.
        bDeleted = pStem->Delete(pRecorder);
    } else {
        bDeleted = DeleteFromChord(pRecorder);
    }
    // This object may be gone after either branch, so from here on only the recorder and a local
    // are used.
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CTabulatureNoteChunk::DeleteFromChord(COperationManager* pRecorder)
{
    // Also taken when there is a recorder that is not recording at the moment: no step is kept, so
    // the values need no saving.
    if (!IsRecording(pRecorder)) {
        DeleteDirect();
        return TRUE;
    }
    // Re-created it stands on string 0 at fret 0 with the default velocity:
    // the real values go into the step first.
    ChangeParam(pRecorder, paramString, 0);
    ChangeParam(pRecorder, paramFret, 0);
    SetVelocity(pRecorder, DEFAULT_VELOCITY);
    // Recorded last, so that undo meets it first. For string 2, fret 7 it re-creates the number on
    // string 0 at fret 0, then gives back the velocity, fret 7 and string 2.
    return pRecorder->RecordOperation(std::make_unique<COpNoteDel>(this));
}

void CTabulatureNoteChunk::SetVoice(COperationManager* pRecorder, int nVoice)
{
    CTabulatureStemChunk* pStem = GetTabStem();
    CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    if (nVoice < 0 || pEvent == nullptr)
        return;
    // Voices beyond the second fold onto the two slots: 2 becomes 0 and 3 becomes 1.
    const int nSlot = nVoice % CTabulatureStemChunk::TAB_VOICES;
    if (nSlot == GetVoice())
        return;
    CDurationChunk* pTarget = pEvent->GetVoiceChunk(nSlot);
    if (pTarget != nullptr && !IsA<CTabulatureStemChunk>(pTarget))
        return;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_CHANGE_VOICE);
    // With the slot free and no other number in the chord, moving the whole chord saves making a
    // second one and deleting the first.
    if (pTarget == nullptr && pStem->GetHeadCount() == 1) {
        pStem->SetVoice(pRecorder, nSlot);
    } else {
        if (pTarget == nullptr) {
            pTarget = CTabulatureStemChunk::GetOrInsert(pRecorder, pEvent, nSlot, pStem->GetNoteValue());
            if (pTarget != nullptr)
                pTarget->SetDots(pRecorder, pStem->GetDots(), FALSE);
        }
        if (pTarget != nullptr) {
            // The number has to leave before HasContent is asked. From a chord of three, two stay
            // behind and the chord remains; a lone number joining an occupied slot leaves its old
            // chord empty, and that one is deleted.
            ChangeStem(pRecorder, pTarget);
            if (!pStem->HasContent())
                pStem->Delete(pRecorder);
        }
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

BOOL CTabulatureNoteChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD)
{
    // Tests a range of ids, so a tool numbered between these two counts as a note tool here.
    const BOOL bNoteTool = nToolId >= TOOL_NOTE_BREVE && nToolId <= TOOL_CLUSTER;
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0 && bNoteTool)
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0 && (nToolId == 0 || bNoteTool))
        return TRUE;
    // Tool id 0 stands for no tool. It is accepted with the remove flag, or when insert and select
    // are both set.
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0 && (dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0)
        return TRUE;
    return (dwToolFlags & TOOL_FLAG_VOICE) != 0;
}

int CTabulatureNoteChunk::GetToolId() const
{
    return 0;
}

void CTabulatureNoteChunk::PrepareReferenceLists()
{
    CNoteBaseChunk::PrepareReferenceLists();
    GetReferenceList(0).assign(1, 0);
    GetReferenceList(CNoteChunk::LINK_ID_LIST).assign(CNoteChunk::LINK_ID_COUNT, 0);
}

void CTabulatureNoteChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CNoteBaseChunk::WriteBody(writer, bCopy);
    // The stem id opens this part of the record, and LinkReference needs it to find the chord
    // again on loading.
    if (GetStem() == nullptr) {
        writer.Refuse("a fret number without a stem");
        return;
    }
    const int nStemId = GetStem()->GetObjectId();
    writer.WriteValue(&nStemId, 4);
    // The casts for string and fret lose nothing: Read fills them from single bytes and SetParam
    // refuses values outside 0 to 255.
    const BYTE nString = static_cast<BYTE>(m_nString);
    const BYTE nFret = static_cast<BYTE>(m_nFret);
    const BYTE nVelocity = static_cast<BYTE>(m_nVelocity);
    writer.WriteValue(&nString, 1);
    writer.WriteValue(&nFret, 1);
    writer.WriteValue(&nVelocity, 1);
    // The key is brought up to date at this point because it depends on the measure's tuning as
    // well as on string and fret, and SetParam does not run when only the tuning changes.
    const signed char nKey = static_cast<signed char>(UpdateMidiKeyCache());
    writer.WriteValue(&nKey, 1);
}

void CTabulatureNoteChunk::DeleteDirect()
{
    // The MIDI note goes first, while this object can still name it.
    CMidiNote* pNote = GetMidiNote();
    if (pNote != nullptr && pNote->GetMeasure() != nullptr)
        pNote->GetMeasure()->RemoveEvent(pNote, TRUE);
    CNoteBaseChunk::DeleteDirect();
}

int CTabulatureNoteChunk::GetParam(int nIndex) const
{
    switch (nIndex) {
    case paramFret:
        return GetFret();
    case paramString:
        return GetString();
    default:
        return CNoteBaseChunk::GetParam(nIndex);
    }
}

void CTabulatureNoteChunk::SetParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case paramFret:
    case paramString:
        // The record keeps each in one unsigned byte; a value it cannot
        // hold would come back as another note.
        if (!IsFretInRange(nValue, RECORD_BYTE_MAX))
            return;
        (nIndex == paramFret ? m_nFret : m_nString) = static_cast<DWORD>(nValue);
        break;
    default:
        CNoteBaseChunk::SetParam(nIndex, nValue);
        break;
    }
    UpdateMidiKeyCache();
    // A number not yet linked to a chord has no event to refresh.
    if (CTabulatureStemChunk* pStem = GetTabStem())
        pStem->UpdateVerticalEvent();
    if (CMidiNote* pNote = GetMidiNote()) {
        // The note takes key and both velocities whichever parameter was set, so the two cannot
        // drift apart through this path.
        pNote->SetPitch(GetMidiKey(FALSE));
        pNote->SetVelocities(m_nVelocity, m_nVelocity, TRUE);
    }
}

// Fret 3 on a string with open pitch 45 gives 48. Without a measure the open pitch is 0 and the
// result is the bare fret.
int CTabulatureNoteChunk::GetMidiKey(BOOL) const
{
    return GetOpenPitch(GetString()) + GetFret();
}

// Staying on the current string is preferred, even if another would give a lower fret. With open
// pitches 40, 45 and 50 and the number on string 0, key 52 stays there at fret 12. Key 70 would
// need fret 30 there and 25 on string 1, both above 24, so it goes to string 2 at fret 20.
void CTabulatureNoteChunk::SetMidiKey(int nKey, COperationManager* pRecorder)
{
    const CMeasure* pMeasure = GetStem() != nullptr ? GetStem()->GetMeasure() : nullptr;
    const int nLines = pMeasure != nullptr ? pMeasure->GetStaffLineCount() : 0;
    auto fits = [&](int nString) { return IsFretInRange(nKey - GetOpenPitch(nString), MAX_PLACED_FRET); };
    int nString = GetString();
    if (!fits(nString)) {
        nString = -1;
        for (int s = 0; s < nLines && nString < 0; ++s) {
            if (fits(s))
                nString = s;
        }
    }
    // Leaves string and fret untouched without telling the caller; CreateForKey finds out by
    // comparing keys.
    if (nString < 0)
        return;
    const int nFret = nKey - GetOpenPitch(nString);
    ChangeParam(pRecorder, paramString, nString);
    ChangeParam(pRecorder, paramFret, nFret);
}

CTabulatureNoteChunk* CTabulatureNoteChunk::Create(COperationManager* pRecorder, CTabulatureStemChunk* pStem,
                                                   int nString)
{
    auto* pHead = TagCast<CTabulatureNoteChunk>(InsertHead(pRecorder, pStem));
    // A new number starts on string 0 at fret 0, so only the string needs setting; the fret is
    // left to the caller.
    if (pHead != nullptr)
        pHead->ChangeParam(pRecorder, paramString, nString);
    return pHead;
}

CTabulatureNoteChunk* CTabulatureNoteChunk::CreateForKey(COperationManager* pRecorder, CTabulatureStemChunk* pStem,
                                                         int nString, int nKey)
{
    // The number must exist in the chord before a key can be placed, since open pitches are looked
    // up through its stem.
    CTabulatureNoteChunk* pHead = Create(pRecorder, pStem, nString);
    if (pHead == nullptr)
        return nullptr;
    pHead->SetMidiKey(nKey, pRecorder);
    // An unplaceable key leaves fret 0 on the string asked for. Key 30 over an open 40 would sound
    // 40, fails this test and is taken out again; key 40 passes at fret 0.
    if (pHead->GetMidiKey(FALSE) == nKey)
        return pHead;
    pHead->DeleteFromChord(pRecorder);
    return nullptr;
}

CTabulatureNoteChunk* CTabulatureNoteChunk::CreateAtStep(COperationManager* pRecorder, CTabulatureStemChunk* pStem,
                                                         int nStep)
{
    const CMeasure* pMeasure = pStem != nullptr ? pStem->GetMeasure() : nullptr;
    const int nBottom = pMeasure != nullptr ? pMeasure->GetBottomStep() : DEFAULT_BOTTOM_STEP;
    const int nAbove = GetPitchStep(nStep) - nBottom;
    // Below the bottom line the string number would wrap round.
    if (nAbove < 0)
        return nullptr;
    // A step between two lines goes to the string below it: 4 and 5 steps above the bottom line
    // both give string 2.
    return Create(pRecorder, pStem, nAbove / 2);
}

CTabulatureNoteChunk* CTabulatureNoteChunk::PasteInto(CTabulatureStemChunk* pTarget, COperationManager* pRecorder,
                                                      CPasteAssociationsMap* pPasteMap)
{
    CTabulatureNoteChunk* pCopy = Create(pRecorder, pTarget, GetString());
    if (pCopy == nullptr)
        return nullptr;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pCopy);
    // String and fret are copied, not the key, so in a measure with another tuning the copy sounds
    // another key. PasteIntoStaff carries the key instead.
    pCopy->ChangeParam(pRecorder, paramFret, GetFret());
    return pCopy;
}

CNoteChunk* CTabulatureNoteChunk::PasteIntoStaff(CStemChunk* pTarget, COperationManager* pRecorder,
                                                 CPasteAssociationsMap* pPasteMap)
{
    // The bottom line is only a starting place; SetMidiKey below gives the head its real pitch.
    CNoteChunk* pHead = CNoteChunk::Insert(pRecorder, pTarget, MakePitchPosition(STAFF_STEP_BOTTOM_LINE));
    if (pHead == nullptr)
        return nullptr;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pHead);
    // Uses the cached key, since GetMidiKey would give the bare fret if this number's stem has no
    // measure.
    pHead->SetMidiKey(GetMidiKeyCache(), pRecorder);
    return pHead;
}

void CTabulatureNoteChunk::TypeDigit(COperationManager* pRecorder, int nDigit)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    // Appending keeps the last two digits: fret 1 and digit 2 give 12, and a further 5 gives 125 %
    // 100 = 25. The entry state is only read here; moving it on from entryStart is left to the
    // caller.
    const int nValue = m_nEntryState == entryStart ? nDigit : (GetFret() * 10 + nDigit) % (MAX_FRET + 1);
    ChangeParam(pRecorder, paramFret, nValue);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CTabulatureNoteChunk::EraseDigit(COperationManager* pRecorder)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    // Drops the last digit: 12 becomes 1, then 0, where it stays.
    ChangeParam(pRecorder, paramFret, GetFret() / 10);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

int CTabulatureNoteChunk::GetOpenPitch(int nString) const
{
    const CMeasure* pMeasure = GetStem() != nullptr ? GetStem()->GetMeasure() : nullptr;
    return pMeasure != nullptr ? pMeasure->GetStringPitch(nString, 0) : 0;
}

int CTabulatureNoteChunk::GetStringStep() const
{
    const CMeasure* pMeasure = GetStem() != nullptr ? GetStem()->GetMeasure() : nullptr;
    const int nBottom = pMeasure != nullptr ? pMeasure->GetBottomStep() : DEFAULT_BOTTOM_STEP;
    // The inverse of the division in CreateAtStep: string 3 lies six steps above the bottom line.
    return nBottom + 2 * GetString();
}

CTabulatureStemChunk* CTabulatureNoteChunk::GetTabStem() const
{
    return TagCast<CTabulatureStemChunk>(GetStem());
}

} // namespace tv
