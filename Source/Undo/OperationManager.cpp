/*
 * Applies atoms as they are recorded and gathers them in one open step, which goes to the history
 * when the outermost EndOperation closes it. The insertion helpers open and close steps of their
 * own, so inside a wider step their atoms simply join it. For MIDI objects they draw an id first,
 * record an atom that creates the object under it, and then look the object up by that id.
 */
#include "Undo/OperationManager.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Undo/MidiOperations.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/ScoreAtomOperation.h"

namespace tv {

COperationManager::COperationManager(COperationDocument* pDocument, COperationHistory* pHistory,
                                     CObjectIdCounter* pCounter)
    : m_pDocument(pDocument), m_pHistory(pHistory), m_pCounter(pCounter)
{
    if (m_pCounter == nullptr) {
        m_pOwnCounter = std::make_unique<CObjectIdCounter>();
        m_pCounter = m_pOwnCounter.get();
    }
}

COperationManager::~COperationManager() = default;

void COperationManager::BeginOperation(UINT nNameId)
{
    // Only the outermost call tells the document, and it does so before m_pStep exists: an atom
    // recorded during this callback would be refused.
    if (m_nNesting == 0 && m_pDocument != nullptr)
        m_pDocument->OnStepBeginning();
    // Nested calls raise the count but their names are ignored: beginning A and then B gives a
    // single step named A.
    if (++m_nNesting == 1)
        m_pStep = std::make_unique<CMultiOperation>(nNameId);
}

BOOL COperationManager::RecordOperation(std::unique_ptr<CAtomOperation> pAtom)
{
    if (m_pStep == nullptr || pAtom == nullptr)
        return FALSE;
    if (m_pDocument != nullptr)
        pAtom->Bind(*m_pDocument);
    // This comes after Bind so that the override has the last word on a score atom's root. Atoms
    // of other classes keep what Bind gave them.
    if (m_pScoreOverride != nullptr) {
        if (auto* pScoreAtom = dynamic_cast<CScoreAtomOperation*>(pAtom.get()))
            pScoreAtom->SetRoot(m_pScoreOverride);
    }
    // Applying comes before Append, because Append may fold the atom into an earlier one and
    // destroy it. An atom that fails never enters the step, so a rollback does not try to reverse
    // it.
    if (!pAtom->Apply())
        return FALSE;
    m_pStep->Append(std::move(pAtom));
    return TRUE;
}

void COperationManager::EndOperation()
{
    // The zero test also absorbs the End calls still due after CancelOperation: cancelled at depth
    // 2, the count drops to 0 at once and both later calls return here.
    if (m_nNesting == 0 || --m_nNesting != 0)
        return;
    std::unique_ptr<CMultiOperation> pStep = std::move(m_pStep);
    // An empty step is discarded without touching the history, so a command that changed nothing
    // does not cost the user the redo steps.
    if (pStep != nullptr && !pStep->IsEmpty() && m_pHistory != nullptr) {
        if (m_pDocument != nullptr)
            m_pDocument->SetModifiedByHistory(TRUE);
        m_pHistory->Push(std::move(pStep));
    }
}

BOOL COperationManager::CancelOperation()
{
    if (m_pStep == nullptr)
        return TRUE;
    // The atoms have already changed the model, so dropping the step is not enough; its inverse
    // has to run first, while the step still holds them.
    const BOOL bRolledBack = m_pStep->CreateInverseStep()->Apply();
    m_pStep.reset();
    m_nNesting = 0;
    return bRolledBack;
}

int COperationManager::NextObjectId()
{
    return m_pCounter->Next();
}

CMidiSystem* COperationManager::InsertMidiBar(CMidiPart* pPart, int nIndex)
{
    if (pPart == nullptr)
        return nullptr;
    // A score part's bars follow its systems: the new system brings the bar.
    if (CPart* pScorePart = pPart->GetScorePart()) {
        CSystemManager* pSystems = pScorePart->GetSystemManager();
        if (pSystems == nullptr)
            return nullptr;
        BeginOperation(IDS_INSERT_BARLINE);
        const CSystem* pSystem = pSystems->InsertSystem(this, nIndex, FALSE);
        EndOperation();
        return pSystem != nullptr ? pSystem->GetMidiSystem() : nullptr;
    }
    BeginOperation(IDS_ADD_MIDI_SYSTEM);
    const int nId = NextObjectId();
    CMidiSystem* pBar = nullptr;
    if (RecordOperation(std::make_unique<COpMidiSystemIns>(pPart, nId, nIndex)))
        pBar = pPart->FindBarById(nId);
    // The first bar has no predecessor and keeps its own meter. Recording the change as an atom,
    // rather than setting it directly, lets undo reverse it along with the insertion.
    if (pBar != nullptr && pBar->GetPrev() != nullptr && pBar->GetPrev()->GetMeter() != pBar->GetMeter())
        RecordOperation(std::make_unique<COpMidiTimeSignatureChg>(pBar, pBar->GetPrev()->GetMeter()));
    // A null bar skips the loop rather than returning early, so that EndOperation still balances
    // BeginOperation.
    for (int i = 0; pBar != nullptr && i < pPart->GetTrackCount(FALSE); ++i)
        CMidiMeasure::Insert(this, pPart->GetTrack(i), pBar);
    EndOperation();
    return pBar;
}

CMidiInstrument* COperationManager::CreateInstrument(CMidi* pMidi, int nProgram, int nPort, int nChannel,
                                                    BOOL bPercussion, BOOL bFixed)
{
    if (pMidi == nullptr)
        return nullptr;
    TMidiInstrumentFields fields;
    fields.nId = NextObjectId();
    fields.nProgram = nProgram;
    fields.nPort = nPort;
    fields.nChannel = nChannel;
    fields.bPercussion = bPercussion;
    fields.bChannelFixed = bFixed;
    BeginOperation(IDS_INSERT_INSTRUMENT);
    RecordOperation(std::make_unique<COpMidiInstrumentIns>(fields));
    EndOperation();
    // The result of recording is not looked at: a failed insertion leaves nothing under the fresh
    // id, and the lookup shows it.
    return pMidi->GetInstrumentSet().FindById(fields.nId);
}

CMidiTrack* COperationManager::InsertMidiTrack(CMidiPart* pPart, int nIndex, const CString& strName)
{
    if (pPart == nullptr)
        return nullptr;
    if (CPart* pScorePart = pPart->GetScorePart()) {
        CSystemManager* pManager = pScorePart->GetSystemManager();
        if (pManager == nullptr)
            return nullptr;
        // Track i stands for regular staff i - 1: track 0 is the first track.
        const CStaff* pBefore = pManager->GetRegularStaff(nIndex - 1);
        BeginOperation(IDS_CREATE_STAFF);
        // The track number is turned into a staff index through the regular staff found above:
        // nIndex 1 takes the index of regular staff 0. Where no such staff is found, the new one
        // goes in at the staff count, after the existing staves.
        CStaff* pStaff = pManager->InsertStaff(this, CStaff::kindNormal, pBefore != nullptr ? pBefore->GetIndex() : pManager->GetStaffCount());
        if (pStaff != nullptr)
            pStaff->SetNameAndAbbreviation(this, strName, strName);
        EndOperation();
        return pStaff != nullptr ? pStaff->GetMidiTrack() : nullptr;
    }
    BeginOperation(IDS_ADD_MIDI_TRACK);
    const int nId = NextObjectId();
    CMidiTrack* pTrack = nullptr;
    if (RecordOperation(std::make_unique<COpMidiTrackIns>(pPart, nId, nIndex, strName)))
        pTrack = pPart->FindTrackById(nId);
    // The counterpart of the loop in InsertMidiBar: there a new bar gets a measure for the tracks,
    // here a new track gets one in each bar. Both run inside the open step, so undo removes the
    // measures with their track.
    for (CMidiSystem* pBar = pPart->GetFirstSystem(); pTrack != nullptr && pBar != nullptr; pBar = pBar->GetNext())
        CMidiMeasure::Insert(this, pTrack, pBar);
    EndOperation();
    return pTrack;
}

} // namespace tv
