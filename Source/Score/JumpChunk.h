#pragma once
// A navigation mark (tag 'repe'): segno, coda, "To Coda", Fine and the da
// capo and dal segno instructions. It belongs to a barline and is placed
// relative to it by an x offset and a staff position word.

#include "Score/Chunk.h"

#include <utility>

namespace tv {

class CBarlineChunk;
class COperationManager;

class CJumpChunk : public CChunk {
public:
    static constexpr LONG TAG = MakeTag("repe");

    enum Kind {
        kindDaCapoAlCoda = 1,
        kindDalSegnoAlCoda,
        kindDaCapoAlFine,
        kindDaCapoAlSegno,
        kindFine,
        kindSegno,
        kindDalSegnoAlFine,
        kindCoda,
        kindToCoda,
        kindRepeatLastMeasure,
        kindDaCapo,
        kindDalSegno,
    };
    static constexpr int LAST_KIND = kindDalSegno;
    // Three spaces above the top line of a five-line staff.
    static constexpr int DEFAULT_Y = 0x08800E00;

    // No barline, default height, offset 0.
    explicit CJumpChunk(int nId, int nKind = kindSegno);
    ~CJumpChunk() override;

    void Read(CZuzReader& reader) override;
    // One hot spot on the mark, valued its height.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // The mark follows the drag's x and takes the value as its height.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // Position, visibility and the jump itself recorded in one step; the
    // direct deletion without history; FALSE without a recorder.
    BOOL Delete(COperationManager* pRecorder) override;

    // Stores the barline id as list 0's entry.
    void SetBarlineRefId(int nId);
    int GetBarlineRefId() const;
    // The id of the barline it stands at, else of the one its record names;
    // 0 for none.
    int GetBarlineId() const;

    int GetKind() const { return m_nKind; }
    // Recognition only, before the score is edited: no undo.
    void SetKind(int nKind) { m_nKind = nKind; }
    int GetY() const { return m_nY; }
    int GetXOffset() const { return m_nXOffset; }
    CBarlineChunk* GetBarline() const { return m_pBarline; }
    // Sets the barline and joins the end of its list.
    void AttachToBarline(CBarlineChunk* pBarline);
    // Its barline lets it go: with bDelete the jump is destroyed, else its
    // caller holds it.
    void Detach(BOOL bDelete);
    // A jump of the same kind and visibility on the target, at the default
    // placement, in a step of its own; FALSE when nothing was created.
    BOOL CopyToBarline(CBarlineChunk* pTarget, COperationManager* pRecorder);
    // In a step of its own; directly without history.
    void SetHidden(COperationManager* pRecorder, BOOL bHidden);

    // Whether the mark is registered at a barline that starts or ends a
    // row: a barline that closes one row and opens the next shows segno
    // and coda at the row start, the others at the row end.
    BOOL IsShownAt(BOOL bRowStart, BOOL bRowEnd) const;
    // Left and right of the mark for barline x and spacing s.
    std::pair<int, int> GetHorizontalExtent(int x, int nSpacing) const;

private:
    // The direct twin of MoveToX, for its atom.
    friend struct CBarlineValueAtoms;
    void SetPlacement(int nY, int nXOffset);

    CBarlineChunk* m_pBarline = nullptr;
    int m_nKind;
    int m_nY = DEFAULT_Y;
    int m_nXOffset = 0;
};

} // namespace tv
