#pragma once
// Atoms over the note heads of a stem. Their paths name the event at the
// chunk level, the stem at the stem level and the head at the note level
// (depth 3); the insert names the stem (depth 2) with the new head's id at
// the note level. Objects at these levels are CChunk*.

#include "Score/NoteChunk.h"
#include "Undo/NarrowedOperation.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CNoteBaseChunk;
class CStemChunk;

// The atoms that address one head (depth 3).
class COpNoteBase : public CScoreAtomOperation {
public:
    using Target = CNoteBaseChunk;

protected:
    COpNoteBase(CNoteBaseChunk* pHead, int nMergeKey);
    COpNoteBase(const CScoreAtomOperation& source, int nMergeKey);

    // The head the path names; null when it does not resolve.
    CNoteBaseChunk* GetHead();
    CNoteBaseChunk* GetTarget() { return GetHead(); }
};

class COpNoteDel;

// A stem or tablature stem creates a head with the id; null for other
// chunks.
CNoteBaseChunk* CreateHeadDirectly(CChunk* pStem, int nId);
// A new head with the recorder's next id on the stem: recorded with a
// history, made directly otherwise; opens no step. Null without a recorder
// or when the stem takes no head.
CNoteBaseChunk* InsertHead(COperationManager* pRecorder, CDurationChunk* pStem);

// The stem creates a head with the id.
class COpNoteIns : public CScoreAtomOperation {
public:
    COpNoteIns(CDurationChunk* pStem, int nId);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpNoteDel;
    explicit COpNoteIns(const CScoreAtomOperation& source);
};

// Takes the head from its stem and destroys it.
class COpNoteDel : public COpNoteBase {
public:
    explicit COpNoteDel(CNoteBaseChunk* pHead);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpNoteIns;
    explicit COpNoteDel(const CScoreAtomOperation& source);
};

// One parameter of a head (GetStoredParam / SetParam: under dynamics the
// velocity it gives back is the stored one, not the one that sounds). A
// later change of the same kind on the same head from where this one ends
// folds into it.
// CNoteBaseChunk keeps the setter for this table.
struct CNoteValueAtoms {
    using COpNoteParam =
        CValueChangeOperation<COpNoteBase, &CNoteBaseChunk::GetStoredParam, &CNoteBaseChunk::SetParam, 8>;
};
using COpNoteParam = CNoteValueAtoms::COpNoteParam;

// The scanned-image region a head was recognised from; fails on a fret
// number.
using COpNoteImageRegion = CValueChangeOperation<CNarrowedOperation<COpNoteBase, CNoteChunk>,
                                                 &CNoteChunk::GetImageRegion, &CNoteChunk::SetImageRegion>;

// Moves the head onto another stem, keeping its id.
class COpNoteHeadChgStem : public COpNoteBase {
public:
    COpNoteHeadChgStem(CNoteBaseChunk* pHead, CDurationChunk* pTarget);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    // The two paths exchanged.
    explicit COpNoteHeadChgStem(const COpNoteHeadChgStem& source);

    // Measure, event and stem of the target; resolved anew on every apply.
    CScoreObjectPath m_target;
};

class CMidiNote;
class CMidiPathRoot;

// Links a MIDI note with a head (bLink), or lets the two go; the inverse
// does the other. A head linked here gives up the MIDI note it made for
// itself, and the note is refilled from it while score and MIDI are kept
// in step. Undo of a new notation thereby hands a MIDI note back to the
// head it had, and the note outlives the heads that go.
class COpNoteMidiLink : public COpNoteBase {
public:
    COpNoteMidiLink(CNoteBaseChunk* pHead, CMidiNote* pNote, BOOL bLink);

    // Recorded when the recorder keeps a history, else made directly.
    static void Change(COperationManager* pRecorder, CNoteBaseChunk* pHead, CMidiNote* pNote, BOOL bLink);

    void Bind(COperationDocument& document) override;
    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    // The inverse: the same paths, the other way.
    COpNoteMidiLink(const COpNoteMidiLink& source, BOOL bLink);
    static void LinkDirectly(CNoteBaseChunk* pHead, CMidiNote* pNote, BOOL bLink);

    CMidiObjectPath m_note;
    CMidiPathRoot* m_pMidiRoot = nullptr;
    BOOL m_bLink;
};

} // namespace tv
