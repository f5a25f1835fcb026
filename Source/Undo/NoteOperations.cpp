/*
 * Creates, deletes and moves note heads and ties them to MIDI notes, as atoms that can be undone.
 * Each atom keeps a path of object ids; Apply resolves it to live objects and answers FALSE,
 * changing nothing in the score, when that fails. CreateInverse carries the ids over: insert and
 * delete turn into each other, a move exchanges its two paths, a link flips its flag. This depends
 * on ids outliving their objects, so a head that is made again must get the id it had before.
 */
#include "Undo/NoteOperations.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <iterator>

namespace tv {

namespace {


// Fills measure, event and stem levels of the path from a live stem.
void FillFromStem(CDurationChunk* pStem, CScoreObjectPath& path)
{
    CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    CScoreAtomOperation::FillFromMeasure(pStem->GetMeasure(), path);
    path.m_nIds[CScoreObjectPath::levelChunk] = ObjectIdOf(pEvent);
    // The path keeps void pointers that are read back as CChunk*, so the cast has to come before
    // the store; the address of a derived object may differ from that of its base.
    path.m_pObjects[CScoreObjectPath::levelChunk] = static_cast<CChunk*>(pEvent);
    path.m_nIds[CScoreObjectPath::levelStem] = pStem->GetObjectId();
    path.m_pObjects[CScoreObjectPath::levelStem] = static_cast<CChunk*>(pStem);
}

// Copies ids only and stops above the note level, so the receiving path still names its own head.
// Its pointers are not updated until the next resolve.
void CopyStemLevels(const CScoreObjectPath& from, CScoreObjectPath& to)
{
    for (int nLevel = CScoreObjectPath::levelPart; nLevel <= CScoreObjectPath::levelStem; ++nLevel)
        to.m_nIds[nLevel] = from.m_nIds[nLevel];
}

} // namespace

CNoteBaseChunk* CreateHeadDirectly(CChunk* pStem, int nId)
{
    if (auto* pTabStem = TagCast<CTabulatureStemChunk>(pStem))
        return pTabStem->CreateHead(nId);
    auto* pNoteStem = TagCast<CStemChunk>(pStem);
    return pNoteStem != nullptr ? pNoteStem->CreateHead(nId) : nullptr;
}

CNoteBaseChunk* InsertHead(COperationManager* pRecorder, CDurationChunk* pStem)
{
    if (pRecorder == nullptr || pStem == nullptr)
        return nullptr;
    // Drawn before the branch, so that either way the head is made under this id and the lookup
    // below finds it.
    const int nId = pRecorder->NextObjectId();
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpNoteIns>(pStem, nId));
    else
        CreateHeadDirectly(pStem, nId);
    return TagCast<CNoteBaseChunk>(pStem->FindChildById(nId));
}

COpNoteBase::COpNoteBase(CNoteBaseChunk* pHead, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    // Any stem kind: a path without the stem's levels resolves nowhere
    // once the stem has been re-created.
    if (CDurationChunk* pStem = pHead->GetStem())
        FillFromStem(pStem, m_path);
    SetPathLevel(CScoreObjectPath::levelNote, pHead->GetObjectId(), static_cast<CChunk*>(pHead));
    SetDepth(DEPTH_NOTE);
}

// The depth is set anew because the source may be an insert, whose own depth ends at the stem.
COpNoteBase::COpNoteBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey)
{
    SetDepth(DEPTH_NOTE);
}

// Resolves on every call instead of trusting an earlier pointer, since undo and redo can replace
// the head by another object with the same id.
CNoteBaseChunk* COpNoteBase::GetHead()
{
    if (!ResolvePath())
        return nullptr;
    return TagCast<CNoteBaseChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelNote)));
}

COpNoteIns::COpNoteIns(CDurationChunk* pStem, int nId)
{
    FillFromStem(pStem, m_path);
    // The head does not exist yet, so its level gets an id without a pointer. With the depth at
    // the stem, resolving does not look for it and so does not fail.
    SetPathLevel(CScoreObjectPath::levelNote, nId, nullptr);
    SetDepth(DEPTH_STEM);
}

COpNoteIns::COpNoteIns(const CScoreAtomOperation& source) : CScoreAtomOperation(source, 0)
{
    SetDepth(DEPTH_STEM);
}

std::unique_ptr<COperation> COpNoteIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpNoteDel(*this));
}

BOOL COpNoteIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    // The id comes from the path, so a redo brings the head back under the same id and later atoms
    // that name it still resolve.
    return CreateHeadDirectly(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelStem)),
                              GetPath().m_nIds[CScoreObjectPath::levelNote]) != nullptr;
}

COpNoteDel::COpNoteDel(CNoteBaseChunk* pHead) : COpNoteBase(pHead, 0) {}

COpNoteDel::COpNoteDel(const CScoreAtomOperation& source) : COpNoteBase(source, 0) {}

// Only the path is handed over: the insert makes a head with the old id on the old stem, but knows
// none of the parameters the deleted head had.
std::unique_ptr<COperation> COpNoteDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpNoteIns(*this));
}

BOOL COpNoteDel::Apply()
{
    CNoteBaseChunk* pHead = GetHead();
    if (pHead == nullptr)
        return FALSE;
    pHead->DeleteDirect();
    return TRUE;
}

COpNoteHeadChgStem::COpNoteHeadChgStem(CNoteBaseChunk* pHead, CDurationChunk* pTarget) : COpNoteBase(pHead, 0)
{
    FillFromStem(pTarget, m_target);
}

// Example: head 7 goes from stem 3 to stem 5, so the path reads 3/7 and the target 5. The inverse
// gets the path 5/7, where the head is after the move, and the target 3. The base has already
// copied the head's id.
COpNoteHeadChgStem::COpNoteHeadChgStem(const COpNoteHeadChgStem& source) : COpNoteBase(source, 0)
{
    CopyStemLevels(source.m_target, m_path);
    CopyStemLevels(source.m_path, m_target);
}

std::unique_ptr<COperation> COpNoteHeadChgStem::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpNoteHeadChgStem(*this));
}

// Both the head and the target stem must resolve before anything moves, so a failed apply leaves
// the head on its stem.
BOOL COpNoteHeadChgStem::Apply()
{
    CNoteBaseChunk* pHead = GetHead();
    if (pHead == nullptr || !m_target.Resolve(GetRoot(), DEPTH_STEM))
        return FALSE;
    auto* pTarget = TagCast<CDurationChunk>(static_cast<CChunk*>(m_target.m_pObjects[CScoreObjectPath::levelStem]));
    if (pTarget == nullptr)
        return FALSE;
    pHead->ChangeStem(nullptr, pTarget);
    return TRUE;
}

COpNoteMidiLink::COpNoteMidiLink(CNoteBaseChunk* pHead, CMidiNote* pNote, BOOL bLink)
    : COpNoteBase(pHead, 0), m_bLink(bLink)
{
    // Walks up from the note to its part. If an owner is missing, the ids and the root keep their
    // defaults.
    const CMidiMeasure* pMeasure = pNote->GetMeasure();
    const CMidiTrack* pTrack = pMeasure != nullptr ? pMeasure->GetTrack() : nullptr;
    const CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pPart == nullptr)
        return;
    m_pMidiRoot = pPart->GetMidi();
    m_note.m_nIds[CMidiObjectPath::levelPart] = pPart->GetObjectId();
    // Without a bar the system id is 0, and resolving then finds the measure through the track.
    m_note.m_nIds[CMidiObjectPath::levelSystem] = pMeasure->GetBar() != nullptr ? pMeasure->GetBar()->GetObjectId() : 0;
    m_note.m_nIds[CMidiObjectPath::levelTrack] = pTrack->GetObjectId();
    m_note.m_nIds[CMidiObjectPath::levelMeasure] = pMeasure->GetObjectId();
    m_note.m_nIds[CMidiObjectPath::levelEvent] = pNote->GetObjectId();
}

COpNoteMidiLink::COpNoteMidiLink(const COpNoteMidiLink& source, BOOL bLink)
    : COpNoteBase(source, 0), m_note(source.m_note), m_pMidiRoot(source.m_pMidiRoot), m_bLink(bLink)
{
    // Drops the pointers copied with the source's path, so the new atom starts from ids alone.
    std::fill(std::begin(m_note.m_pObjects), std::end(m_note.m_pObjects), nullptr);
}

void COpNoteMidiLink::Change(COperationManager* pRecorder, CNoteBaseChunk* pHead, CMidiNote* pNote, BOOL bLink)
{
    if (pHead == nullptr || pNote == nullptr)
        return;
    // A note outside a measure cannot be named by a path, so its link is changed directly even
    // while recording.
    if (IsRecording(pRecorder) && pNote->GetMeasure() != nullptr)
        pRecorder->RecordOperation(std::make_unique<COpNoteMidiLink>(pHead, pNote, bLink));
    else
        LinkDirectly(pHead, pNote, bLink);
}

void COpNoteMidiLink::LinkDirectly(CNoteBaseChunk* pHead, CMidiNote* pNote, BOOL bLink)
{
    if (!bLink) {
        // Lets go only if the note is tied to this very head; a link to another head stays as it
        // is.
        if (pNote->GetNoteChunk() == pHead)
            pNote->SyncWith(nullptr);
        return;
    }
    // A different note held by the head is untied first and then taken out of its measure, which
    // leaves the head free for the new link. If the head already holds this note, nothing is
    // removed.
    if (CMidiNote* pOwn = pHead->GetMidiNote(); pOwn != nullptr && pOwn != pNote) {
        pOwn->SyncWith(nullptr);
        if (CMidiMeasure* pMeasure = pOwn->GetMeasure())
            pMeasure->RemoveEvent(pOwn, TRUE);
    }
    pNote->SyncWithChunk(pHead);
    pHead->SyncMidiNote();
}

void COpNoteMidiLink::Bind(COperationDocument& document)
{
    COpNoteBase::Bind(document);
    // The document's root replaces the one taken from the note; if the document has none, the
    // earlier root stays.
    if (CMidiPathRoot* pRoot = document.GetMidiPathRoot())
        m_pMidiRoot = pRoot;
}

std::unique_ptr<COperation> COpNoteMidiLink::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpNoteMidiLink(*this, !m_bLink));
}

BOOL COpNoteMidiLink::Apply()
{
    CNoteBaseChunk* pHead = GetHead();
    if (pHead == nullptr || !m_note.Resolve(m_pMidiRoot, CMidiObjectPath::levelEvent))
        return FALSE;
    // An event of another kind under this id gives null, and the atom fails before touching the
    // head.
    CMidiNote* pNote = EventCast<CMidiNote>(static_cast<CMidiTrackEvent*>(m_note.m_pObjects[CMidiObjectPath::levelEvent]));
    if (pNote == nullptr)
        return FALSE;
    LinkDirectly(pHead, pNote, m_bLink);
    return TRUE;
}

} // namespace tv
