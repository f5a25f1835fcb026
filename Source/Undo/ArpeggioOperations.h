#pragma once
// Atoms over arpeggios. Their paths name the vertical event at the chunk
// level and the arpeggio at the stem level (depth 2); the insert names the
// event only (depth 1), with the new arpeggio's id at the stem level.

#include "Score/ArpeggioChunk.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CVerticalEventChunk;

// The atoms that address one arpeggio (depth 2).
class COpArpeggioBase : public CScoreAtomOperation {
public:
    using Target = CArpeggioChunk;

protected:
    COpArpeggioBase(CArpeggioChunk* pArpeggio, int nMergeKey);
    COpArpeggioBase(const CScoreAtomOperation& source, int nMergeKey);

    // The arpeggio the path names; null when it does not resolve.
    CArpeggioChunk* GetTarget();
};

class COpArpeggioDel;

// Creates an arpeggio with the id and kind and gives it to the event.
class COpArpeggioIns : public CScoreAtomOperation {
public:
    COpArpeggioIns(CVerticalEventChunk* pEvent, int nId, int nKind);

    std::unique_ptr<COperation> CreateInverse() const override;
    // FALSE when the event holds an arpeggio already.
    BOOL Apply() override;

private:
    friend class COpArpeggioDel;
    COpArpeggioIns(const CScoreAtomOperation& source, int nKind);

    int m_nKind;
};

// Takes the arpeggio from its event and destroys it.
class COpArpeggioDel : public COpArpeggioBase {
public:
    explicit COpArpeggioDel(CArpeggioChunk* pArpeggio);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpArpeggioIns;
    COpArpeggioDel(const CScoreAtomOperation& source, int nKind);

    int m_nKind;
};

// Links the lower arpeggio below the upper one, or unlinks them. A new link
// needs both in one part and one system; unlinking, and undo bringing back
// a link that was there, take them wherever they lie.
class COpArpeggioConnect : public COpArpeggioBase {
public:
    COpArpeggioConnect(CArpeggioChunk* pUpper, CArpeggioChunk* pLower, BOOL bConnect);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpArpeggioConnect(const COpArpeggioConnect& source);

    CScoreObjectPath m_lower;
    BOOL m_bConnect;
    bool m_bRestores = false;   // an inverse: gives back the link as it was
};

// The pitch range of an arpeggio, top first.
struct ArpeggioRange {
    int nTop;
    int nBottom;
    bool operator==(const ArpeggioRange&) const = default;
};
ArpeggioRange GetArpeggioRange(const CArpeggioChunk& arpeggio);
void SetArpeggioRange(CArpeggioChunk& arpeggio, const ArpeggioRange& range);

using COpArpeggioChangePitches = CValueChangeOperation<COpArpeggioBase, &GetArpeggioRange, &SetArpeggioRange>;

// CArpeggioChunk keeps the spread's setter for this table.
struct CArpeggioValueAtoms {
    // The spread, passed along the chain.
    using COpArpeggioProperty =
        CValueChangeOperation<COpArpeggioBase, &CArpeggioChunk::GetSpread, &CArpeggioChunk::SetSpread>;
};
using COpArpeggioProperty = CArpeggioValueAtoms::COpArpeggioProperty;

} // namespace tv
