// Stem edits that reach beyond the chord: moving its heads, pasting it,
// splitting it into two voices, head shapes, beaming from the stem, ties
// across it and the sides of its slurs.

#include "Score/StemChunk.h"

#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TieChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>

namespace tv {

namespace {

// The voice number of a stem whose highest head lies below the middle line
// (an up stem) is its slot plus this.
constexpr int STEM_UP_VOICE_RAISE = 4;

// A head earlier in the head's tie chain is selected: moving that one moves
// this one along.
BOOL IsMovedWithEarlierTiedHead(const CNoteChunk& head)
{
    for (const CNoteBaseChunk* pEarlier = head.GetTiedPrevious(); pEarlier != nullptr && pEarlier != &head;
         pEarlier = pEarlier->GetTiedPrevious()) {
        if (pEarlier->IsSelected())
            return TRUE;
    }
    return FALSE;
}

// The position nSteps higher on the staff nStaffShift staves further down;
// the staff selector names the own staff or one of its neighbours.
int MovedPitchPosition(int nPosition, int nSteps, int nStaffShift)
{
    const int nStaff = nStaffShift + GetReferencedStaffOffset(PitchToStaffPosition(nPosition));
    const DWORD dwSelector = nStaff == 0  ? PITCH_SELECTOR_OWN
                             : nStaff < 0 ? PITCH_SELECTOR_ABOVE
                                          : PITCH_SELECTOR_BELOW;
    return MakePitchPosition(GetPitchStep(nPosition) + nSteps, dwSelector);
}

} // namespace

void CStemChunk::MoveBy(COperationManager* pRecorder, int nSteps, int nStaffShift)
{
    const std::vector<CNoteChunk*> heads = GetHeads();
    for (CNoteChunk* pHead : heads) {
        if (IsMovedWithEarlierTiedHead(*pHead))
            continue;
        const int nOld = pHead->GetPitchPosition();
        const int nNew = MovedPitchPosition(nOld, nSteps, nStaffShift);
        pHead->SetPitch(pRecorder, nNew, 0);
        // The highest head decides the side the stem points to.
        if (pHead == heads.back())
            FollowHeadPosition(pRecorder, nOld, nNew);
    }
    UpdateSlurSides(pRecorder);
}

void CStemChunk::FollowHeadPosition(COperationManager* pRecorder, int nOld, int nNew)
{
    const BOOL bUpper = nNew >= PITCH_MIDDLE_LINE;
    if ((nOld >= PITCH_MIDDLE_LINE) == bUpper)
        return;
    FlipStem(pRecorder, FALSE);
    if (GetVoiceSlot() >= 0)
        SetVoiceNumber(pRecorder, GetVoiceSlot() + (bUpper ? 0 : STEM_UP_VOICE_RAISE));
}

void CStemChunk::CopyToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot, COperationManager* pRecorder,
                                     CPasteAssociationsMap* pPasteMap, const CPasteOptions* pOptions)
{
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return;
    if (pMeasure->IsTablature()) {
        // Tablature has two voices.
        if (nSlot >= CTabulatureStemChunk::TAB_VOICES)
            return;
        auto* pChord = TagCast<CTabulatureStemChunk>(
            CTabulatureStemChunk::GetOrInsert(pRecorder, pEvent, nSlot, GetNoteValue()));
        if (pChord == nullptr)
            return;
        if (pPasteMap != nullptr)
            pPasteMap->Associate(GetObjectId(), pChord);
        pChord->SetDots(pRecorder, GetDots(), FALSE);
        PassHiddenTo(pRecorder, pChord);
        for (CNoteChunk* pHead : GetHeads())
            pHead->PasteIntoTablature(pChord, pRecorder, pPasteMap);
        return;
    }
    auto* pStem = TagCast<CStemChunk>(GetOrInsert(pRecorder, pEvent, nSlot, GetNoteValue()));
    if (pStem == nullptr)
        return;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pStem);
    pStem->SetStemLength(pRecorder, GetStemLength());
    pStem->SetVoiceNumber(pRecorder, GetVoiceNumber());
    pStem->ChangeFermata(pRecorder, GetFermata());
    pStem->ChangeParam(pRecorder, paramFermataTempo, GetFermataTempo());
    pStem->SetDots(pRecorder, GetDots(), FALSE);
    pStem->ChangeArticulations(pRecorder, m_articulations);
    PassHiddenTo(pRecorder, pStem);
    for (CNoteChunk* pHead : GetHeads())
        pHead->PasteInto(pStem, pRecorder, pPasteMap, pOptions);
}

void CStemChunk::SplitChord(COperationManager* pRecorder)
{
    CVerticalEventChunk* pEvent = GetVerticalEvent();
    const int nHeads = GetHeadCount();
    if (nHeads == 0 || nHeads % 2 != 0 || pEvent == nullptr || pEvent->GetFirstFreeSlot() == -1)
        return;
    if (IsStemDown())
        FlipStem(pRecorder, FALSE);
    auto* pLower = TagCast<CStemChunk>(GetOrInsert(pRecorder, pEvent, -1, GetNoteValue()));
    if (pLower == nullptr || pLower == this)
        return;
    pLower->ChangeParam(pRecorder, paramDots, GetDots());
    pLower->FlipStem(pRecorder, FALSE);
    for (int i = 0; i < nHeads / 2; ++i) {
        if (CNoteChunk* pLowest = GetFirstHead())
            pLowest->ChangeStem(pRecorder, pLower);
    }
}

void CStemChunk::SetHeadShapes(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape)
{
    const CDurationChunk* pModelStem = pModel != nullptr ? pModel->GetStem() : nullptr;
    const BOOL bStemMatches = pModelStem == nullptr
                              || (pModelStem->GetNoteValue() == GetNoteValue() && pModelStem->GetDots() == GetDots()
                                  && pModelStem->HasBeam() == HasBeam());
    // A copy: a shape change may re-sort the heads.
    for (CNoteChunk* pHead : GetHeads()) {
        const BOOL bMatches = pModel == nullptr
                              || (bStemMatches && pHead->GetPitchPosition() == pModel->GetPitchPosition()
                                  && pHead->GetAccidental() == pModel->GetAccidental()
                                  && pHead->GetMidiKey(FALSE) == pModel->GetMidiKey(FALSE));
        if (bMatches)
            pHead->SetHeadShape(pRecorder, nShape);
    }
}

void CStemChunk::InsertMultipleTie(COperationManager* pRecorder, BOOL bFlip)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_INSERT_MULTIPLE_TIE);
    for (const auto& pHead : m_heads) {
        if (!pHead->CanTieForward())
            continue;
        CTieChunkData* pTie = pHead->TieToNextAuto(pRecorder, FALSE);
        if (pTie != nullptr && bFlip) {
            const int nBelow = pTie->GetProperty(CTieChunkData::PROPERTY_BELOW);
            pTie->ChangeProperty(pRecorder, CTieChunkData::PROPERTY_BELOW, nBelow != 0 ? 0 : 1);
            // Shaped for the new side now, in the step, not by the next
            // tie's refresh of the staff.
            pTie->LayOutRecorded(pRecorder);
        }
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CStemChunk::DeleteMultipleTie(COperationManager* pRecorder)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_MULTIPLE_TIE);
    for (CNoteChunk* pHead : GetHeads())
        pHead->DeleteOutgoingTie(pRecorder);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

std::vector<CStemChunk*> CStemChunk::RepairTies(COperationManager* pRecorder)
{
    std::vector<CStemChunk*> stems{this};
    std::vector<CTieChunkData*> joined;
    // The tie takes the head as its missing end; the head's chord is then
    // one to tie on from.
    const auto join = [&](CTieChunkData* pTie, CNoteChunk* pHead) {
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pTie, pHead));
        joined.push_back(pTie);
        auto* pStem = TagCast<CStemChunk>(pHead->GetStem());
        if (pStem != nullptr && std::find(stems.begin(), stems.end(), pStem) == stems.end())
            stems.push_back(pStem);
    };
    for (CNoteChunk* pHead : GetHeads()) {
        CTieChunkData* pIncoming = pHead->GetTie(CNoteChunk::TIE_INCOMING);
        if (pIncoming != nullptr && pIncoming->GetFirstNote() == nullptr) {
            if (CNoteChunk* pPrevious = pHead->FindTiePredecessor())
                join(pIncoming, pPrevious);
            else
                pIncoming->Delete(pRecorder, 0);
        }
        // A tie target never has an incoming tie of its own.
        CTieChunkData* pOutgoing = pHead->GetTie(CNoteChunk::TIE_OUTGOING);
        if (pOutgoing != nullptr && pOutgoing->GetSecondNote() == nullptr) {
            if (CNoteChunk* pTarget = pHead->FindTieTarget())
                join(pOutgoing, pTarget);
            else
                pOutgoing->Delete(pRecorder, 0);
        }
    }
    // Shaped between their heads in the step, so that undo and redo give
    // the shape back; the other spanners of the staff keep theirs.
    for (CTieChunkData* pTie : joined)
        pTie->LayOutRecorded(pRecorder);
    return stems;
}

void CStemChunk::ReconnectTies(COperationManager* pRecorder)
{
    for (CStemChunk* pStem : RepairTies(pRecorder)) {
        const std::vector<CNoteChunk*> heads = pStem->GetHeads();
        if (std::any_of(heads.begin(), heads.end(),
                        [](const CNoteChunk* pHead) { return pHead->GetTie(CNoteChunk::TIE_OUTGOING) != nullptr; }))
            pStem->InsertMultipleTie(pRecorder, FALSE);
    }
}

void CStemChunk::UpdateSlurSides(COperationManager* pRecorder)
{
    // Slurs keep to the heads' side: below the chord of an up stem.
    const BOOL bBelow = !IsStemDown();
    for (CSlurChunkData* pSlur : std::vector<CSlurChunkData*>(m_slurs))
        pSlur->SetDirection(pRecorder, bBelow);
}

CBeamChunkData* CStemChunk::GetNeighbourBeam(Direction direction) const
{
    const CMeasure* pMeasure = GetMeasure();
    const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr)
        return nullptr;
    const auto* pNeighbour = TagCast<CStemChunk>(direction == Direction::Next
                                                     ? pStaff->FindNextInVoice(this, GetVoice())
                                                     : pStaff->FindPreviousInVoice(this, GetVoice()));
    if (pNeighbour == nullptr || (pNeighbour->GetGraceKind() != 0) != (GetGraceKind() != 0))
        return nullptr;
    return pNeighbour->GetBeam();
}

CBeamChunkData* CStemChunk::CreateBeam(COperationManager* pRecorder) const
{
    const CMeasure* pMeasure = GetMeasure();
    return CBeamChunkData::CreateInStaff(pRecorder, pMeasure != nullptr ? pMeasure->GetStaff() : nullptr);
}

void CStemChunk::JoinBeam(COperationManager* pRecorder, CBeamChunkData* pBeam)
{
    // Joining its own beam again would record a step whose undo takes the
    // stem out of it.
    CBeamChunkData* pLeft = GetBeam();
    if (pLeft == pBeam)
        return;
    pBeam->AssociateStem(pRecorder, this);
    // A beam left without stems beams nothing, and a load drops it.
    if (pLeft != nullptr && pLeft->GetStemCount() == 0)
        pLeft->Delete(pRecorder, 0);
}

void CStemChunk::BeamFromHere(COperationManager* pRecorder, Direction direction)
{
    CBeamChunkData* pBeam = GetNeighbourBeam(direction);
    if (pBeam == nullptr)
        pBeam = CreateBeam(pRecorder);
    if (pBeam == nullptr)
        return;
    JoinBeam(pRecorder, pBeam);
    // The stems on the other side leave for a beam of their own.
    if (direction == Direction::Next)
        pBeam->SplitBefore(pRecorder, this);
    else
        pBeam->SplitAfter(pRecorder, this);
    pBeam->AlignEndStems(pRecorder);
}

void CStemChunk::BeginBeamHere(COperationManager* pRecorder)
{
    BeamFromHere(pRecorder, Direction::Next);
}

void CStemChunk::EndBeamHere(COperationManager* pRecorder)
{
    BeamFromHere(pRecorder, Direction::Previous);
}

void CStemChunk::BeamBothSides(COperationManager* pRecorder)
{
    CBeamChunkData* pAfter = GetNeighbourBeam(Direction::Next);
    CBeamChunkData* pBefore = GetNeighbourBeam(Direction::Previous);
    if (pBefore != nullptr && pAfter != nullptr)
        pBefore->TakeStemsOf(pRecorder, pAfter);
    CBeamChunkData* pBeam = pBefore != nullptr ? pBefore : pAfter;
    if (pBeam == nullptr)
        pBeam = CreateBeam(pRecorder);
    if (pBeam == nullptr)
        return;
    JoinBeam(pRecorder, pBeam);
    pBeam->AlignEndStems(pRecorder);
}

} // namespace tv
