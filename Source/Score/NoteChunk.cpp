#include "Score/NoteChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/PitchSpelling.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Measure.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertySet.h"
#include "Undo/NoteOperations.h"
#include "Undo/OperationManager.h"

#include <array>

namespace tv {

namespace {

// Files from this version on store the MIDI key of a head.
constexpr WORD ZUZ_VERSION_HEAD_MIDI_KEY = 579;

constexpr int ACCIDENTAL_OCTAVES = 11;
// Document setting: unisons of two voices may share one head (on unless a
// document says otherwise).
constexpr UINT PROPERTY_OVERLAP_NOTES = 8225;
// Note values: the half note is the longest with a stem.
constexpr int NOTE_VALUE_HALF = 3;

} // namespace

BOOL CNoteBaseChunk::MatchesTag(LONG tag)
{
    return tag == CNoteChunk::TAG || tag == TAG_TAB_NOTE;
}

CNoteBaseChunk::CNoteBaseChunk(LONG tag, int nId) : CChunk(tag, nId) {}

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

int CNoteBaseChunk::GetParam(int nIndex) const
{
    return nIndex == paramVelocity ? GetEffectiveVelocity() : 0;
}

void CNoteBaseChunk::SetParam(int nIndex, int nValue)
{
    if (nIndex == paramVelocity)
        m_nVelocity = nValue;
}

BOOL CNoteBaseChunk::IsGrace() const
{
    return FALSE;
}

void CNoteBaseChunk::ChangeStem(COperationManager* pRecorder, CStemChunk* pStem)
{
    if (IsRecording(pRecorder)) {
        pRecorder->RecordOperation(std::make_unique<COpNoteHeadChgStem>(this, pStem));
        return;
    }
    if (m_pStem != nullptr && pStem != nullptr && pStem != m_pStem)
        pStem->AddHead(m_pStem->RemoveHead(this));
}

void CNoteBaseChunk::SetVelocity(COperationManager* pRecorder, int nVelocity)
{
    ChangeParam(pRecorder, paramVelocity, nVelocity);
}

void CNoteBaseChunk::ChangeParam(COperationManager* pRecorder, int nIndex, int nValue)
{
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpNoteParam>(this, nIndex, nValue));
    else
        SetParam(nIndex, nValue);
}

int CNoteBaseChunk::GetEffectiveVelocity() const
{
    // Dynamics in force are not modelled yet: the stored velocity.
    return IsGrace() ? m_nVelocity * 5 / 4 : m_nVelocity;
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

void CNoteChunk::Read(CZuzReader& reader)
{
    CNoteBaseChunk::Read(reader);
    GetReferenceList(0).front() = reader.ReadInt();
    m_nPitchPosition = reader.ReadInt();
    m_nAccidental = reader.ReadByte();
    m_nDiatonic = reader.ReadSignedByte();
    m_nAlteration = reader.ReadSignedByte();
    if (reader.GetVersion() >= ZUZ_VERSION_HEAD_MIDI_KEY)
        m_nMidiKeyCache = reader.ReadSignedByte();
    reader.ReadIntArray(GetReferenceList(1));
    m_nVelocity = reader.ReadByte();
    m_nHeadShape = reader.ReadByte();
    m_imageRegion.Read(reader);
}

void CNoteChunk::LinkReference(CScoreObject* pObject, CLoadedObjects&)
{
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
    if (pItem == nullptr || pStem == nullptr)
        return;
    const int x = pItem->GetValue();
    // The stem's layout marks the heads left of it.
    const BOOL bLeft = IsDisplaced();
    context.PushColor(nFlags, pStem->GetVoiceNumber(), 0);
    if (IsGrace())
        context.DrawGraceNote(x, m_nPitchPosition, bLeft);
    else
        context.DrawNote(x, pStem->GetNoteValue(), m_nPitchPosition, bLeft, m_nHeadShape);
    if (m_nAccidental != accNone) {
        // Accidental columns stand one spacing apart left of the heads.
        const int s = context.GetItemLineSpacing(*pItem);
        const int nHead = IsGrace() ? s * 9 / 16 : s * 9 / 8;
        const int xAccidental = x - (bLeft ? nHead : 0) - m_nAccidentalColumn * s - s / 4;
        if (IsGrace())
            context.DrawGraceNoteAccidental(xAccidental, m_nPitchPosition, m_nAccidental);
        else
            context.DrawNoteAccidental(xAccidental, m_nPitchPosition, m_nAccidental);
    }
    context.PopColors(1);
}

BOOL CNoteChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr) {
        DeleteDirect();
        return TRUE;
    }
    pRecorder->BeginOperation(IDS_DELETE_NOTEHEAD);
    BOOL bDeleted = TRUE;
    if (IsRecording(pRecorder)) {
        // The head comes back with pitch 0, no accidental, velocity 85 and
        // shape 0: the real values go into the step first.
        SetAccidental(pRecorder, accNone);
        SetVelocity(pRecorder, 0);
        SetHeadShape(pRecorder, 0);
        SetPitch(pRecorder, m_nPitchPosition, 0);
        bDeleted = pRecorder->RecordOperation(std::make_unique<COpNoteDel>(this));
    } else {
        DeleteDirect();
    }
    pRecorder->EndOperation();
    return bDeleted;
}

int CNoteChunk::GetToolId() const
{
    return GetStem() != nullptr ? GetStem()->GetToolId() : 0;
}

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
    const signed char nKey = static_cast<signed char>(UpdateMidiKeyCache());
    writer.WriteValue(&nKey, 1);
    // No ties or glissandos are linked yet: four empty ids.
    const WORD wCount = LINK_ID_COUNT;
    writer.WriteValue(&wCount, 2);
    const int nNoLink = 0;
    for (size_t i = 0; i < LINK_ID_COUNT; ++i)
        writer.WriteValue(&nNoLink, 4);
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

int CNoteChunk::GetMidiKey(BOOL) const
{
    // Ties are not modelled yet, so a head always sounds its own key. A
    // bracketed accidental only reminds: the state decides.
    const int nCode = (m_nAccidental & accParentheses) != 0 ? static_cast<int>(accNone) : m_nAccidental;
    return MidiKeyFor(m_nPitchPosition, nCode);
}

BOOL CNoteChunk::IsGrace() const
{
    return GetStem() != nullptr && GetStem()->GetGraceKind() != 0;
}

CNoteChunk* CNoteChunk::Insert(COperationManager* pRecorder, CStemChunk* pStem, int nPitchPosition)
{
    if (pRecorder == nullptr || pStem == nullptr)
        return nullptr;
    const int nId = pRecorder->NextObjectId();
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpNoteIns>(pStem, nId));
    else
        pStem->CreateHead(nId);
    auto* pHead = TagCast<CNoteChunk>(pStem->FindChildById(nId));
    if (pHead != nullptr)
        pHead->SetPitch(pRecorder, nPitchPosition, 0);
    return pHead;
}

void CNoteChunk::SetPitch(COperationManager* pRecorder, int nPitchPosition, int nMode)
{
    // Beams and MIDI notes, which follow a pitch change, are not modelled yet.
    ChangeParam(pRecorder, nMode + paramPitchLinked, nPitchPosition);
}

void CNoteChunk::SetPitchLinked(int nPitchPosition, BOOL)
{
    // Without ties the chain is the head alone.
    m_nPitchPosition = nPitchPosition;
    if (CStemChunk* pStem = GetStemChunk())
        pStem->ResortHeads();
}

void CNoteChunk::SetAccidental(COperationManager* pRecorder, int nCode)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_INSERT_ACCIDENTAL);
    ChangeParam(pRecorder, paramAccidental, nCode);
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

CClefChunk* CNoteChunk::GetClefInForce() const
{
    const CDurationChunk* pStem = GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    if (pEvent == nullptr)
        return nullptr;
    const CMeasure* pMeasure = pEvent->GetMeasure();
    switch (GetPitchSelector(m_nPitchPosition)) {
    case PITCH_SELECTOR_ABOVE:
        pMeasure = pMeasure != nullptr ? pMeasure->GetMeasureAbove(FALSE) : nullptr;
        return pMeasure != nullptr ? pMeasure->GetStartClef() : nullptr;
    case PITCH_SELECTOR_BELOW:
        pMeasure = pMeasure != nullptr ? pMeasure->GetMeasureBelow(FALSE) : nullptr;
        return pMeasure != nullptr ? pMeasure->GetStartClef() : nullptr;
    default:
        return pEvent->GetClef();
    }
}

int CNoteChunk::GetStateAlteration(int nDiatonic, BOOL bAfter) const
{
    const CDurationChunk* pStem = GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    const DWORD dwSelector = GetPitchSelector(m_nPitchPosition);
    if (pEvent == nullptr || nDiatonic < 0 || dwSelector == PITCH_SELECTOR_ABOVE || dwSelector == PITCH_SELECTOR_BELOW)
        return 0;
    const CAccidentalState& state = bAfter ? pEvent->GetAccidentalsAfter() : pEvent->GetAccidentalsBefore();
    return state[static_cast<size_t>(nDiatonic / 7 % ACCIDENTAL_OCTAVES)][static_cast<size_t>(nDiatonic % 7)];
}

void CNoteChunk::SetPitchFromMidiKey(int nKey, COperationManager* pRecorder)
{
    const CClefChunk* pClef = GetClefInForce();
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
        if (nCode != -1)
            SetPitch(pRecorder, MakePitchPosition(GetPitchStep(nCode), dwSelector), 0);
        return;
    }
    const CStemChunk* pStem = GetStemChunk();
    const int nShift = pStem != nullptr ? pStem->GetOctaveShift() : 0;
    const CKeySignatureChunk* pKey = pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr;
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
        nAccidental = spelled.nAccidental == accSharp ? accNone : (spelled.nAccidental == accNone ? accNatural : nAccidental);
        break;
    case -1:
        nAccidental = spelled.nAccidental == accFlat ? accNone : (spelled.nAccidental == accNone ? accNatural : nAccidental);
        break;
    default:
        if (spelled.nAccidental == accNone)
            nAccidental = accNatural;
        break;
    }
    SetPitch(pRecorder, MakePitchPosition(nStep, dwSelector), 0);
    SetAccidental(pRecorder, nAccidental);
}

int CNoteChunk::MidiKeyFor(int nPitchPosition, int nAccidental) const
{
    const CClefChunk* pClef = GetClefInForce();
    const int nStep = GetPitchStep(nPitchPosition);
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
    return 12 * (nDiatonic / 7) + DIATONIC_SEMITONES[static_cast<size_t>(nDiatonic % 7)] + nAlteration + 12 * nOctaveShift;
}

int CNoteChunk::ComputeDiatonic()
{
    const CClefChunk* pClef = GetClefInForce();
    m_nDiatonic = pClef != nullptr ? pClef->StepToPitchIndex(GetPitchStep(m_nPitchPosition)) : 0;
    return m_nDiatonic;
}

int CNoteChunk::ComputeAlteration()
{
    m_nAlteration = GetClefInForce() != nullptr ? GetStateAlteration(m_nDiatonic, TRUE) : 0;
    return m_nAlteration;
}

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
    if (pDocument != nullptr) {
        const IPropertiesOwner& properties = pDocument->GetDocumentProperties();
        const CPropertySet* pSet = properties.GetVisibleSet();
        if (pSet != nullptr && pSet->FindItem(PROPERTY_OVERLAP_NOTES) != nullptr
            && !properties.GetVisibleBool(PROPERTY_OVERLAP_NOTES))
            return FALSE;
    }
    const int nValue = pStem->GetNoteValue();
    const int nOtherValue = pOther->GetNoteValue();
    if (nValue < NOTE_VALUE_HALF || nOtherValue < NOTE_VALUE_HALF)
        return FALSE;
    // A half note's hollow head cannot stand for a filled one.
    if ((nValue == NOTE_VALUE_HALF || nOtherValue == NOTE_VALUE_HALF) && nValue != nOtherValue)
        return FALSE;
    return pStem->GetDots() == pOther->GetDots();
}

int CNoteChunk::ScaleHeadWidth(int nWidth, int nShape)
{
    switch (nShape) {
    case 1:
        return nWidth * 3 / 4;
    case 2:
        return nWidth * 7 / 4;
    default:
        return nWidth * 6 / 4;
    }
}

CStemChunk* CNoteChunk::GetStemChunk() const
{
    return TagCast<CStemChunk>(GetStem());
}

int LedgerLineHalfLength(int nSpacing, int nKind)
{
    const int k = nKind == 1 ? 3 : nKind == 2 ? 7 : 6;
    return nSpacing * k / 4;
}

} // namespace tv
