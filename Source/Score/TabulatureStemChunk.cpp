/*
 * Holds the fret numbers of one tablature voice together with its rhythm, and carries them through
 * loading, drawing, deleting, pasting and merging. Loading has two stages: Read takes only the ids
 * of heads and beam, and LinkReference later takes over the head objects those ids name. Delete
 * first decides whether the whole event has to go; DeleteFromEvent removes just this chord, in the
 * order beam, heads, chord. Stem direction and the rhythm's place follow from the voice slot and
 * the staff's outer lines, not from the strings played.
 */
#include "Score/TabulatureStemChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/RestChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/ToolFlags.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/StemOperations.h"

#include <algorithm>

namespace tv {

namespace {

// Files from this version on carry the beam id.
constexpr WORD ZUZ_VERSION_TAB_BEAM = 579;
// The hit band of the rhythm reaches five steps off the staff.
constexpr int RHYTHM_BAND_NEAR = 256;
// With the near edge at 256 the band is 1024 units high and leaves a gap between itself and the
// staff's outer line.
constexpr int RHYTHM_BAND_FAR = 1280;

} // namespace

CTabulatureStemChunk::CTabulatureStemChunk(int nId, int nNoteValue, int nDots)
    : CDurationChunk(TAG, nId, nNoteValue, nDots)
{
}

CTabulatureStemChunk::~CTabulatureStemChunk() = default;

void CTabulatureStemChunk::Read(CZuzReader& reader)
{
    CDurationChunk::Read(reader);
    // A record may end before the id lists; the chord then keeps the lists it has.
    if (reader.IsExhausted())
        return;
    // Head ids come before beam ids, as WriteBody puts them.
    reader.ReadIntArray(GetReferenceList(HEAD_ID_LIST));
    if (reader.GetVersion() >= ZUZ_VERSION_TAB_BEAM)
        reader.ReadIntArray(GetReferenceList(BEAM_ID_LIST));
}

void CTabulatureStemChunk::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    auto* pHead = TagCast<CTabulatureNoteChunk>(pObject);
    if (pHead != nullptr && HasReference(HEAD_ID_LIST, pHead->GetObjectId())) {
        if (CHeadList<CTabulatureNoteChunk>::IsUnclaimedHeadOf(*pHead, GetObjectId())) {
            // Take hands the loaded head over as a unique_ptr, so from here on the chord owns it.
            // When it yields nothing the chord goes without that head.
            if (std::unique_ptr<CTabulatureNoteChunk> pTaken = load.Take(pHead))
                AddHead(std::move(pTaken));
        }
        // A listed head is finished with here whether or not it was taken; the base class does not
        // get to see it.
        return;
    }
    // The beam links its stems itself.
    CDurationChunk::LinkReference(pObject, load);
}

void CTabulatureStemChunk::CollectInto(CScoreObjectList& objects)
{
    m_heads.CollectInto(objects);
    CDurationChunk::CollectInto(objects);
}

void CTabulatureStemChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode)
{
    if (pItem == nullptr)
        return;
    if (IsSelected())
        nFlags += 1;
    if (IsHidden())
        nFlags += 0x10;
    // In mode 0 the numbers are not drawn from here: DrawAtDisplayItems draws them at items of
    // their own. In other modes they share the chord's item.
    if (nMode != 0) {
        context.PushColor(nFlags, GetVoiceSlot(), 0);
        for (const auto& pHead : m_heads)
            pHead->Draw(context, pItem, nFlags, nMode);
        context.PopColors(1);
    }
    // Unless the settings ask for it, the rhythm shows only on the
    // screen's emphasised row, in the hidden colour.
    if (!context.GetTablatureRhythmFlags(nFlags))
        return;
    // A beam with only this stem counts as no beam, and the chord is drawn with its own note
    // value.
    const CBeamChunkData* pBeam = GetBeam();
    // A beam of two or more draws the flags itself.
    const int nCode = pBeam != nullptr && pBeam->GetStemCount() >= 2 ? 4 : GetNoteValue();
    context.PushColor(nFlags, GetVoiceSlot(), 0);
    context.DrawTabStem(pItem->GetValue(), nCode, GetDots(), GetVoiceSlot() == 0);
    context.PopColors(1);
}

void CTabulatureStemChunk::AddHitAreas(IDisplayItemPool& pool, int nHeadWidth, int x, std::vector<int>& rowItems)
{
    // The qualified call gets the plain x of the chord, without the half width that
    // GetLayoutX(int) below adds for a stem pointing up.
    const int xStem = x + CDurationChunk::GetLayoutX();
    const int nHalf = nHeadWidth * 9 / 16;
    const BOOL bAbove = GetVoiceSlot() == 0;
    // Voice slot 0 has its rhythm above the staff, slot 1 below. Positions grow upwards: a top
    // line at 1000 gives a band from 1256 to 2280, a bottom line at 0 gives one from -1280 to
    // -256.
    const int nTop = bAbove ? GetTopY() + RHYTHM_BAND_FAR : GetBottomY() - RHYTHM_BAND_NEAR;
    const int nBottom = bAbove ? GetTopY() + RHYTHM_BAND_NEAR : GetBottomY() - RHYTHM_BAND_FAR;
    rowItems.push_back(pool.NewItem(this, xStem - nHalf, xStem + nHalf, nBottom, nTop, xStem));
    // The numbers are centred on the same x as the rhythm, so the two stay in one column.
    for (const auto& pHead : m_heads)
        pHead->AddDisplayItems(pool, nHeadWidth, xStem, rowItems);
}

void CTabulatureStemChunk::DrawAtDisplayItems(CPaintContext& context, const CLayoutStaffRow* pRow, int nFlags,
                                              int nMode)
{
    CDurationChunk::DrawAtDisplayItems(context, pRow, nFlags, nMode);
    // AddHitAreas gave the heads items of their own, so they have to be drawn separately from the
    // chord.
    for (const auto& pHead : m_heads)
        pHead->DrawAtDisplayItems(context, pRow, nFlags, nMode);
}

// The count of voices can still be 1 while the event deletes its last one. Without the
// IsDeletingVoices test that call would be sent straight back to the event.
BOOL CTabulatureStemChunk::Delete(COperationManager* pRecorder)
{
    CVerticalEventChunk* pEvent = GetVerticalEvent();
    // The only voice takes its event along, unless the event is what
    // deletes its voices: then this one goes alone.
    if (pEvent != nullptr && pEvent->CountVoices(FALSE) == 1 && !pEvent->IsDeletingVoices())
        return pEvent->Delete(pRecorder);
    return DeleteFromEvent(pRecorder);
}

BOOL CTabulatureStemChunk::DeleteFromEvent(COperationManager* pRecorder)
{
    if (pRecorder == nullptr) {
        if (GetBeam() != nullptr)
            GetBeam()->DeassociateStem(nullptr, this);
        // Each head takes its MIDI note along.
        m_heads.DeleteAll([](CTabulatureNoteChunk& head) { head.DeleteDirect(); });
        // Comes last because the chord may not outlive it; the heads and the beam still need the
        // chord before that.
        DetachFromVerticalEvent(TRUE);
        return TRUE;
    }
    pRecorder->BeginOperation(IDS_DELETE_NOTE);
    // The beam lets go while the chord still has its heads, dots and voice.
    if (GetBeam() != nullptr)
        GetBeam()->DeassociateStem(pRecorder, this);
    if (IsRecording(pRecorder)) {
        // A re-created chunk has no dots, voice number slot + 1, no image
        // region and is shown.
        SetDots(pRecorder, 0, FALSE);
        SetVoiceNumber(pRecorder, 0);
        ChangeHidden(pRecorder, FALSE);
        // These resets are recorded ahead of the deletion, so undo runs them after the chord
        // exists again and gives back its dots, voice number, hidden state and image region.
        pRecorder->RecordOperation(std::make_unique<COpDurationChunkImageRegion>(this, tagImageRegion()));
    }
    // Not by the heads' own Delete: the last one would take the chord along
    // again.
    m_heads.DeleteAll([pRecorder](CTabulatureNoteChunk& head) { head.DeleteFromChord(pRecorder); });
    BOOL bDeleted = TRUE;
    // The chord is recorded after its heads. Undo therefore re-creates the chord first, and the
    // heads find a stem to return to.
    if (IsRecording(pRecorder))
        bDeleted = pRecorder->RecordOperation(std::make_unique<COpStemDel>(this));
    else
        DetachFromVerticalEvent(TRUE);
    // The chord may be gone by now, so only the recorder and a local are touched.
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CTabulatureStemChunk::HasContent() const
{
    return !m_heads.empty();
}

CChunk* CTabulatureStemChunk::FindChildById(int nId)
{
    return m_heads.FindById(nId);
}

BOOL CTabulatureStemChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    // This modifier bit overrides the rest: any tool is accepted, whatever its flags.
    if ((dwModifiers & 1) != 0)
        return TRUE;
    const auto inRange = [nToolId](int nFirst, int nLast) { return nToolId >= nFirst && nToolId <= nLast; };
    const BOOL bNoteValue = inRange(TOOL_NOTE_BREVE, TOOL_NOTE_128TH);
    const BOOL bDotTool = nToolId == TOOL_DOT || nToolId == TOOL_DOUBLE_DOT;
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0) {
        if (bNoteValue)
            return TRUE;
        // Each of these may add dots.
        if (bDotTool || nToolId == TOOL_CLUSTER || nToolId == TOOL_LEGATO
            || inRange(TOOL_DUPLET, TOOL_LAST_DYNAMICS_LINE) || nToolId == TOOL_SEPTUPLET)
            return GetDots() < MAX_DOTS;
        // The insert flag settles the matter, so remove or properties flags set along with it are
        // not looked at.
        return FALSE;
    }
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0) {
        if (nToolId == 0 || bNoteValue)
            return TRUE;
        // A dot tool has something to remove only if the chord has dots.
        return bDotTool && GetDots() > 0;
    }
    return (dwToolFlags & TOOL_FLAG_PROPERTIES) != 0;
}

int CTabulatureStemChunk::GetToolId() const
{
    return GetNoteValueToolId();
}

int CTabulatureStemChunk::GetMatchingToolIdA(const CToolPaletteState&) const
{
    return GetBeamToolId();
}

int CTabulatureStemChunk::GetMatchingToolIdB(const CToolPaletteState&) const
{
    return GetDotsToolId();
}

void CTabulatureStemChunk::WriteDependents(CZuzWriter& writer, BOOL bCopy)
{
    m_heads.WriteRecords(writer, bCopy);
}

void CTabulatureStemChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CDurationChunk::WriteBody(writer, bCopy);
    WriteIntArray(writer, m_heads.GetRecordIds(bCopy));
    std::vector<int> beamIds;
    // In a copy the beam id is written only when the beam is copied too; otherwise the pasted
    // chord would name a beam that did not come with it.
    if (GetBeam() != nullptr && (!bCopy || GetBeam()->IsCopyMarked()))
        beamIds.push_back(GetBeam()->GetObjectId());
    // The list is written even when empty, because Read expects a second list after the head ids
    // from version 579 on.
    WriteIntArray(writer, beamIds);
}

// True even for a chord without any fret number; HasContent is the test for whether one is left.
BOOL CTabulatureStemChunk::HasHeads() const
{
    return TRUE;
}

void CTabulatureStemChunk::CopyToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot, COperationManager* pRecorder,
                                               CPasteAssociationsMap* pPasteMap, const CPasteOptions*)
{
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return;
    // The target measure decides what is made, so a tablature chord pasted on an ordinary staff
    // becomes a staff stem.
    const BOOL bTablature = pMeasure->IsTablature();
    CDurationChunk* pCopy = bTablature ? GetOrInsert(pRecorder, pEvent, nSlot, GetNoteValue())
                                       : CStemChunk::GetOrInsert(pRecorder, pEvent, nSlot, GetNoteValue());
    if (pCopy == nullptr)
        return;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pCopy);
    // The note value was handed over at insertion; voice number, dots and hidden state have to
    // follow separately.
    pCopy->SetVoiceNumber(pRecorder, GetVoiceNumber());
    pCopy->SetDots(pRecorder, GetDots(), FALSE);
    PassHiddenTo(pRecorder, pCopy);
    // The copy is one kind or the other, so at most one of these two pointers is set. It picks
    // between pasting string and fret, and pasting the key.
    auto* pChord = TagCast<CTabulatureStemChunk>(pCopy);
    auto* pStem = TagCast<CStemChunk>(pCopy);
    for (const auto& pHead : m_heads) {
        if (pChord != nullptr)
            pHead->PasteInto(pChord, pRecorder, pPasteMap);
        else if (pStem != nullptr)
            pHead->PasteIntoStaff(pStem, pRecorder, pPasteMap);
    }
}

CNoteBaseChunk* CTabulatureStemChunk::AddHead(std::unique_ptr<CNoteBaseChunk> pHead)
{
    // The type is tested before the pointer is released, as the cast below would be wrong for
    // another kind of head. A refused head is destroyed with the parameter, so a caller cannot get
    // it back.
    if (!IsA<CTabulatureNoteChunk>(pHead))
        return nullptr;
    auto* pFretNumber = static_cast<CTabulatureNoteChunk*>(pHead.release());
    return m_heads.Adopt(this, std::unique_ptr<CTabulatureNoteChunk>(pFretNumber));
}

std::unique_ptr<CNoteBaseChunk> CTabulatureStemChunk::RemoveHead(CNoteBaseChunk* pHead)
{
    return m_heads.Release(pHead);
}

int CTabulatureStemChunk::GetAccidentalSpace() const
{
    return 0;
}

void CTabulatureStemChunk::CollectHeadKeys(std::vector<int>& keys) const
{
    m_heads.CollectKeys(keys);
}

void CTabulatureStemChunk::CollectNoteHeads(std::vector<CNoteBaseChunk*>& heads) const
{
    for (const auto& pHead : m_heads)
        heads.push_back(pHead.get());
}

void CTabulatureStemChunk::UpdateHeadKeys()
{
    m_heads.UpdateKeys();
}

// Follows the staff and not the numbers, so chords in one measure share it whichever strings they
// use. Without a measure it is 0.
int CTabulatureStemChunk::GetTopPosition() const
{
    const CMeasure* pMeasure = GetMeasure();
    return pMeasure != nullptr ? MakePitchPosition(pMeasure->GetTopStep()) : 0;
}

int CTabulatureStemChunk::GetBottomPosition() const
{
    const CMeasure* pMeasure = GetMeasure();
    return pMeasure != nullptr ? MakePitchPosition(pMeasure->GetBottomStep()) : 0;
}

BOOL CTabulatureStemChunk::IsStemDown() const
{
    // Matches the rhythm band of AddHitAreas: slot 1 points down, slot 0 up.
    return GetVoiceSlot() == 1;
}

CDurationChunk* CTabulatureStemChunk::GetOrInsert(COperationManager* pRecorder, CVerticalEventChunk* pEvent,
                                                  int nSlot, int nNoteValue)
{
    // Shares the staff stem's way of finding or filling a slot; TAG and the factory make the
    // result a tablature chord. The factory passes no dots, so callers that need them set them
    // afterwards.
    return CStemChunk::GetOrInsertChord(
        pRecorder, pEvent, nSlot, nNoteValue, TAG,
        [nNoteValue](int nId) { return std::make_unique<CTabulatureStemChunk>(nId, nNoteValue); });
}

CTabulatureNoteChunk* CTabulatureStemChunk::CreateHead(int nId)
{
    auto* pHead = static_cast<CTabulatureNoteChunk*>(AddHead(std::make_unique<CTabulatureNoteChunk>(nId)));
    // Comes after AddHead, because without a stem the head finds no open pitch and its key would
    // be the bare fret.
    pHead->SyncMidiNote();
    return pHead;
}

CTabulatureNoteChunk* CTabulatureStemChunk::GetHead(int nIndex) const
{
    return m_heads.Get(nIndex);
}

BOOL CTabulatureStemChunk::HasHeadOnString(int nString) const
{
    return FindHeadOnString(nString) != nullptr;
}

CTabulatureNoteChunk* CTabulatureStemChunk::FindHeadOnString(int nString) const
{
    // Should two numbers share a string, the first in the chord's order is returned.
    const auto it = std::find_if(m_heads.begin(), m_heads.end(),
                                 [nString](const auto& pHead) { return pHead->GetString() == nString; });
    return it != m_heads.end() ? it->get() : nullptr;
}

int CTabulatureStemChunk::GetLowestFret() const
{
    // Open strings do not count: frets 0, 3 and 5 give 3, and a chord of open strings gives
    // NO_FRET. Taking the minimum works only while NO_FRET is greater than any real fret.
    int nLowest = NO_FRET;
    for (const auto& pHead : m_heads) {
        if (pHead->GetFret() > 0)
            nLowest = std::min(nLowest, pHead->GetFret());
    }
    return nLowest;
}

// Appends to the vector without clearing it, and the pointers stay owned by the chord.
void CTabulatureStemChunk::CollectHeads(std::vector<CTabulatureNoteChunk*>& heads) const
{
    for (const auto& pHead : m_heads)
        heads.push_back(pHead.get());
}

void CTabulatureStemChunk::MergeFrom(COperationManager* pRecorder, CTabulatureStemChunk* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    // The heads are listed first because ChangeStem takes them out of the other chord, which would
    // upset a loop running over its own list.
    std::vector<CTabulatureNoteChunk*> heads;
    pOther->CollectHeads(heads);
    for (CTabulatureNoteChunk* pHead : heads) {
        // The string is checked afresh for each head, counting those already moved. If both chords
        // have a number on string 2, this one's is kept and the other's stays in its old chord.
        if (!HasHeadOnString(pHead->GetString()))
            pHead->ChangeStem(pRecorder, this);
    }
    // The greater number wins: 4 merged with 8 becomes 8, while 8 merged with 4 stays 8.
    if (GetNoteValue() < pOther->GetNoteValue())
        ChangeNoteValue(pRecorder, pOther->GetNoteValue());
    // A beam this chord already has is kept; the other's is joined only when there is none.
    if (GetBeam() == nullptr && pOther->GetBeam() != nullptr)
        pOther->GetBeam()->AssociateStem(pRecorder, this);
}

void CTabulatureStemChunk::UpdateVerticalEvent()
{
    // The heads call this from SetParam, which can happen before the chord is in an event.
    if (CVerticalEventChunk* pEvent = GetVerticalEvent())
        pEvent->RefreshVoices();
}

int CTabulatureStemChunk::GetLayoutX(int nWidth) const
{
    const int x = CDurationChunk::GetLayoutX();
    // A stem pointing up is moved right by half the width: x 1000 and width 256 give 1128, while a
    // stem pointing down stays at 1000.
    return IsStemDown() ? x : x + nWidth / 2;
}

} // namespace tv
