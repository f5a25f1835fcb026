#pragma once
// One entry of a part's staff line-up (tag 'staf'): a normal staff or an
// ossia staff above or below one. It holds, for every system of the part,
// its measure in that system.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreObject.h"

#include <vector>

namespace tv {

class CMeasure;
class CPart;
class CSystemManager;

class CStaff : public CScoreObject {
public:
    enum Kind { kindNormal, kindOssiaAbove, kindOssiaBelow };

    // A normal staff without owner or measures, index 0.
    explicit CStaff(int nId);
    // The measures it still holds forget it.
    ~CStaff() override;
    CStaff(const CStaff&) = delete;
    CStaff& operator=(const CStaff&) = delete;

    // Stores owner and index and makes one empty measure slot per system.
    void Attach(CSystemManager* pOwner, int nIndex, int nSystemCount);
    CSystemManager* GetOwner() const { return m_pOwner; }
    CPart* GetPart() const;
    // Position in the owner's staff vector, 0 = top.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind) { m_nKind = nKind; }

    int GetMeasureCount() const { return static_cast<int>(m_measures.size()); }
    // Null out of range.
    CMeasure* GetMeasure(int nSystemIndex) const;
    // Stores the measure (the slots grow to hold the index) and makes this
    // staff its staff. Not owned: the system owns its measures.
    void SetMeasureAt(int nSystemIndex, CMeasure* pMeasure);
    // The slot of the measure's system is tried first, then every slot; -1
    // when the measure holds none.
    int IndexOfMeasure(const CMeasure* pMeasure) const;

    // Clef and key chaining over the measures in order.
    // Key signatures are linked in order, every measure takes the key in
    // force, then every measure resolves its clefs.
    void ChainKeySignatures();
    // Every measure's clef links are cleared and set again from the clef in
    // force carried from measure to measure.
    void ChainClefs();

private:
    CSystemManager* m_pOwner = nullptr;
    int m_nIndex = 0;
    std::vector<CMeasure*> m_measures;
    int m_nKind = kindNormal;
};

} // namespace tv
