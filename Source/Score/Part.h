#pragma once
// One section of a score (a movement or piece of a recognised score, the
// whole of a new one), not an instrument. It carries its place in the
// score, its name and the four header parameters that the header dialog and
// the view set. Reference list 0 holds the ids of its staves in order,
// list 1 those of its systems; both exist on every part that has been read
// or attached.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreObject.h"

namespace tv {

class CScore;

class CPart : public CScoreObject {
public:
    // Index of the reference lists that hold staff and system ids.
    static constexpr size_t STAFF_ID_LIST = 0;
    static constexpr size_t SYSTEM_ID_LIST = 1;

    // Empty name, parameters 0, no score.
    explicit CPart(int nId);
    ~CPart() override;

    CScore* GetScore() const { return m_pScore; }
    // The plain pointer: set by the score that adopts the part, and by a
    // clone for the time it runs its post-load pass.
    void SetScore(CScore* pScore) { m_pScore = pScore; }
    // The reader's attachment: sets the score and makes sure both reference
    // lists exist.
    void AttachToScore(CScore* pScore);

    // Position in the score's part vector; the score keeps it current.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }

    // Append to reference list 0 or 1, both lists made first; the reader
    // of old versions lists the contents this way.
    void AddStaffId(int nId);
    void AddSystemId(int nId);

    const CString& GetName() const { return m_strName; }

    // 0 and 1: the header switches as 0 or 1; 2 and 3: the header
    // distances (1/360 mm); 0 for any other index.
    int GetParam(int nIndex) const;
    // Stores value != 0 for 0 and 1, the value for 2 and 3; other indices
    // change nothing.
    void ApplyParam(int nIndex, int nValue);

private:
    CScore* m_pScore = nullptr;
    int m_nIndex = 0;
    CString m_strName;
    BYTE m_bHeaderSwitch0 = 0;
    BYTE m_bHeaderSwitch1 = 0;
    int m_nHeaderDistance2 = 0;
    int m_nHeaderDistance3 = 0;
};

} // namespace tv
