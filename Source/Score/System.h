#pragma once
// One column of a part (tag 'syst'): the bar that all staves share. It
// holds one measure per staff, in the manager's staff order, its width and
// layout parameters and the time signature in force.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreObject.h"

#include <vector>

namespace tv {

class CMeasure;
class CPart;
class CSystemManager;
class CTimeSignatureChunk;

class CSystem : public CScoreObject {
public:
    // The layout parameter kinds of GetLayoutParam and SetLayoutParam.
    enum LayoutParam {
        paramVerticalGap,
        paramLeftIndent,
        paramRightIndent,
        paramNamePosition,
        paramSpaceAbove,
        paramLockToTimeSignature,
        paramCount
    };
    static constexpr int DEFAULT_WIDTH = 10668;

    // nMeasureSlots empty slots; width 10668; parameters 0 .. 4 zero and 5
    // (lock to the time signature) one; no time signature.
    CSystem(int nId, int nMeasureSlots, CSystemManager* pOwner, int nIndex);
    // Deletes every measure.
    ~CSystem() override;
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    CSystemManager* GetManager() const { return m_pOwner; }
    void SetManager(CSystemManager* pOwner) { m_pOwner = pOwner; }
    CPart* GetPart() const;
    // Position in the manager.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    // The system after (before) this one in the manager; null at the end.
    CSystem* GetNext() const;
    CSystem* GetPrevious() const;

    int GetMeasureCount() const { return static_cast<int>(m_measures.size()); }
    // Null out of range.
    CMeasure* GetMeasure(int nSlot) const;
    // Stores the measure (owned from now on) and makes this its system.
    // The slots grow to hold the index.
    void SetMeasureAt(int nSlot, CMeasure* pMeasure);
    // Hands the measure out of its slot, which becomes empty.
    CMeasure* TakeMeasureAt(int nSlot);
    // -1 when the measure holds no slot here.
    int IndexOfMeasure(const CMeasure* pMeasure) const;

    int GetWidth() const { return m_nWidth; }
    int GetDisplayWidth() const { return m_nDisplayWidth; }
    // Width and display width become max(w, 1).
    void SetWidth(int nWidth);
    // Parameter 5 as 0 or 1; 0 for other kinds.
    int GetLayoutParam(int nKind) const;
    // Kind 5 stores value != 0; other kinds are ignored.
    void SetLayoutParam(int nKind, int nValue);

    CTimeSignatureChunk* GetTimeSignature() const { return m_pTimeSignature; }
    void AttachTimeSignaturePointer(CTimeSignatureChunk* pTimeSignature) { m_pTimeSignature = pTimeSignature; }

    // Lets every measure compute the time positions of its chunks.
    void UpdateTimePositions();

private:
    int m_nIndex;
    CSystemManager* m_pOwner;
    std::vector<CMeasure*> m_measures; // owned
    int m_nWidth = DEFAULT_WIDTH;
    int m_nDisplayWidth = DEFAULT_WIDTH;
    int m_nVerticalGap = 0;
    int m_nSpaceAbove = 0;
    BYTE m_bLockToTimeSignature = 1;
    int m_nLeftIndent = 0;
    int m_nRightIndent = 0;
    int m_nNamePosition = 0;
    CTimeSignatureChunk* m_pTimeSignature = nullptr;
};

} // namespace tv
