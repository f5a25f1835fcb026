#pragma once
// The base of every object of the MIDI model: the partner link to its score
// object, an object id and three flag bytes (selected, marked and the
// selection state that commands read after marking).

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/MidiSyncObject.h"

namespace tv {

class CScoreObject;

class CMidiObject : public CMidiSyncObject {
public:
    CMidiObject() = default;
    explicit CMidiObject(int nId) : m_nObjectId(nId) {}

    int GetObjectId() const { return m_nObjectId; }
    void SetObjectId(int nId) { m_nObjectId = nId; }

    // Links this object and the score object both ways, unlinking former
    // partners; null only breaks this side's link.
    void SyncWith(CScoreObject* pScoreObject);
    // The partner as a score object (every score-side partner is one).
    CScoreObject* GetScorePartner() const;

    virtual BOOL IsSelected() const { return m_bySelected; }
    virtual void Select() { m_bySelected = 1; }
    virtual void Deselect() { m_bySelected = 0; }
    virtual BOOL IsMarked() const { return m_byMarked; }
    virtual void Mark() { m_byMarked = 1; }
    virtual void Unmark() { m_byMarked = 0; }
    virtual BYTE GetSelState() const { return m_bySelState; }
    virtual void SetSelState(BYTE byState) { m_bySelState = byState; }
    // Keeps the marked flag as the selection state and answers it.
    virtual BYTE CommitMark();

private:
    int m_nObjectId = -1;
    BYTE m_bySelected = 0;
    BYTE m_byMarked = 0;
    BYTE m_bySelState = 0;
};

} // namespace tv
