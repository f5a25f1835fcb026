#pragma once
// Beams: spanner data anchored to the stems it joins (CBeamChunkData, in
// time order), shown by one view per measure from the first stem's measure
// to the last stem's (CBeamChunk). The beam line runs straight from the
// left position at the first stem to the right position at the last; both
// are staff position words (a pitch position shifted left by 8) and carry
// the same staff selector.

#include "Score/Direction.h"
#include "Score/LongChunk.h"
#include "Score/StaffPositionWord.h"

#include <vector>

namespace tv {

class CBeamChunk;
class CDurationChunk;

class CBeamChunkData : public CLongChunkData {
public:
    static constexpr LONG TAG = TAG_BEAM;
    // Own staff, step 16.
    static constexpr int DEFAULT_POSITION = 0x8801000;
    // The value part of a position beside its selector.
    static constexpr DWORD VALUE_MASK = ~STAFF_REFERENCE_MASK;
    // The ends of COpBeamPitchEx.
    enum End { endRight = 0, endLeft = 1 };

    explicit CBeamChunkData(int nId);
    // Its stems forget it and its views go.
    ~CBeamChunkData() override;

    // Two of its stems are copy-marked.
    BOOL IsCopyMarked() const override;
    // The shared part, the stem ids, the two positions.
    void Read(CZuzReader& reader) override;
    // A listed stem that has no beam yet joins the list (of two beams that
    // name one stem the first keeps it); the rest as for any spanner.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    void PostLoad() override;
    // The first stem's hidden flag; hidden without stems.
    BOOL IsHidden() const override;
    // Sorts the stems, keeps one view per measure crossed and hands the
    // stems out to them; no layout.
    void RebuildViews() override;
    // View widths, the length, the stem tips and the level tables.
    void LayoutViews() override;
    // It holds a stem: a beam whose stems all went beams nothing, however
    // many views an earlier layout left it (a save leaves it out, as a
    // load would find it empty).
    BOOL IsComplete() const override;
    void AttachMarker(CLongChunkEnd* pMarker) override;
    // With a history both positions are recorded first, so that undo gives
    // them back; then every stem leaves, then the data goes.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void CollectViews(CScoreObjectList& views) override;
    CLongChunk* GetFirstView() const override;
    CLongChunk* GetLastView() const override;
    // The stems.
    CDurationChunk* GetFirstElement() const override { return GetFirstStem(); }
    CDurationChunk* GetNextElement(const CDurationChunk* pElement) const override { return GetNextStem(pElement); }
    void WriteBody(CZuzWriter& writer) override;
    // The first stem's voice; -1 without stems.
    int GetVoice() const override;
    // A beam over the pasted counterparts of its stems: its line shifted
    // with the notes from a staff to a staff, aligned to the notes from
    // tablature to a staff, the new beam's own line otherwise. Nothing is
    // made (null) unless two stems or more were pasted: a beam of fewer is
    // not valid.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;
    // To the staff of its stems; a beam over two staves deletes itself.
    void MoveToMarkersStaff(COperationManager* pRecorder) override;
    BOOL IsValid() const override;

    BOOL IsFirstView(const CBeamChunk* pView) const;
    BOOL IsLastView(const CBeamChunk* pView) const;

    // A new beam in the staff, recorded when the recorder records; null
    // when it cannot be found after.
    static CBeamChunkData* CreateInStaff(COperationManager* pRecorder, CStaff* pStaff);
    // The stem takes this beam (leaving any other) and joins the list.
    void AddStem(CDurationChunk* pStem);
    // The stem leaves the beam.
    void RemoveStem(CDurationChunk* pStem);
    // The stem's own side: it names another beam or none now. With
    // bRebuild the views follow.
    void ForgetStem(const CDurationChunk* pStem, BOOL bRebuild);
    // The stems in the order of their systems and event positions
    // (stable); for when a stem's event moved. An older file's list may
    // stand in another order, which is kept until the beam is rebuilt.
    BOOL HasStemsInOrder() const;
    void SortStems();
    void AssociateStem(COperationManager* pRecorder, CDurationChunk* pStem);
    void DeassociateStem(COperationManager* pRecorder, CDurationChunk* pStem);
    // Every stem of the other beam moves here, and the other goes.
    void TakeStemsOf(COperationManager* pRecorder, CBeamChunkData* pOther);
    // The stems after (before) the given one move into a new beam; both
    // beams are aligned.
    void SplitAfter(COperationManager* pRecorder, CDurationChunk* pStem);
    void SplitBefore(COperationManager* pRecorder, CDurationChunk* pStem);
    // The end stems agree in direction and set the line, every end at
    // least 5 steps beyond the notes of its staff.
    void AlignEndStems(COperationManager* pRecorder);
    // Mirrors the line about the end chords.
    void Flip(COperationManager* pRecorder);
    void ChangeLeftPosition(COperationManager* pRecorder, int nPosition);
    void ChangeRightPosition(COperationManager* pRecorder, int nPosition);
    // Stores the end; the other end takes its selector. Answers the other
    // end's selector as it was.
    DWORD SetLeftPosition(int nPosition);
    DWORD SetRightPosition(int nPosition);
    int GetLeftPosition() const { return m_nLeft; }
    int GetRightPosition() const { return m_nRight; }
    // By End.
    int GetEndPosition(int nEnd) const;

    const std::vector<CDurationChunk*>& GetStems() const { return m_stems; }
    const std::vector<CBeamChunk*>& GetViews() const { return m_views; }
    int GetStemCount() const { return static_cast<int>(m_stems.size()); }
    CDurationChunk* GetFirstStem() const { return m_stems.empty() ? nullptr : m_stems.front(); }
    CDurationChunk* GetLastStem() const { return m_stems.empty() ? nullptr : m_stems.back(); }
    CDurationChunk* GetNextStem(const CDurationChunk* pStem) const;
    CDurationChunk* GetPreviousStem(const CDurationChunk* pStem) const;
    BOOL IsSecondStem(const CDurationChunk* pStem) const;
    BOOL IsSecondToLastStem(const CDurationChunk* pStem) const;
    BOOL IsFirstStemGrace() const;
    BOOL IsFirstStemDown() const;
    void ChangeVoiceOfStems(COperationManager* pRecorder, int nVoice);
    void ChangePermanentVoiceOfStems(COperationManager* pRecorder, int nVoice);
    // Hands the stems out to the views again, the views kept.
    void RedistributeStems();
    // Layout results: the length over all views (at least 1), the first
    // stem's end and the last one's minus it.
    int GetLength() const { return m_nLength; }
    int GetFirstTip() const { return m_nFirstTip; }
    int GetTipDifference() const { return m_nTipDifference; }

    // The view's own side of its destruction.
    void ForgetView(const CBeamChunk* pView);

private:
    friend struct CSpannerValueAtoms;
    // For its atom.
    void SetEndPosition(int nEnd, int nPosition);

    CDurationChunk* GetNeighbourStem(const CDurationChunk* pStem, int nStep) const;
    // The stems beyond the given one in the direction move into a new beam
    // in the staff of the stem's measure.
    void Split(COperationManager* pRecorder, CDurationChunk* pStem, Direction direction);
    void MoveStemTo(COperationManager* pRecorder, CDurationChunk* pStem, CBeamChunkData* pTarget);

    std::vector<CDurationChunk*> m_stems;
    std::vector<CBeamChunk*> m_views;
    int m_nLength = -1;
    int m_nTipDifference = 0;
    int m_nFirstTip = 0;
    int m_nLeft = DEFAULT_POSITION;
    int m_nRight = DEFAULT_POSITION;
    bool m_bChangingVoice = false;
};

// One entry of a view's level table.
struct BeamLevelEntry {
    int x = 0;
    int nLeftLevels = 0;
    int nRightLevels = 0;
    int nLevels = 0;
    BYTE bStubLeft = 0;
};

// A stretch of the beam line that the score view's beam routine draws with
// nLevels beams.
struct tagBeamSegment {
    int nLevels;
    int nStart;
    int nEnd;
    bool operator==(const tagBeamSegment&) const = default;
};

// Stems and tablature stems: the chunks a beam joins.
BOOL IsStemKind(const CScoreObject* pObject);

// Checks over the run chunks[nFirst] .. chunks[nEnd - 1] of a list of
// duration chunks; indices outside the list are left out of the run.
// Whether any chunk of the run is beamed.
BOOL HasBeamedChunk(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd);
// The beam that every chunk of the run shares with its neighbour; null
// when two neighbours differ or the run holds fewer than two chunks.
CBeamChunkData* CommonBeam(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd);
// The run is exactly one beam: two or more chunks sharing a beam that
// starts at the run's first chunk and ends at its last.
BOOL IsWholeBeam(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd);

class CBeamChunk : public CLongChunk {
public:
    static constexpr LONG TAG = TAG_BEAM_VIEW;
    // Hot spots of the line's two ends.
    static constexpr int HOT_SPOT_LEFT = 0;
    static constexpr int HOT_SPOT_RIGHT = 1;
    // The hit band of a view.
    static constexpr int HIT_BOTTOM = 0x800C00;
    static constexpr int HIT_TOP = 0x800E00;

    CBeamChunk(int nId, CBeamChunkData* pBeam);
    // Its stems forget it and the beam drops it.
    ~CBeamChunk() override;

    // The ends of the line move vertically only.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // The view's segments of the beam line, on tablature under the rule
    // of "Print note values".
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    int GetToolId() const override;
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    BOOL IsFirstView() const override;
    BOOL IsLastView() const override;

    CBeamChunkData* GetBeam() const;
    void AddStem(CDurationChunk* pStem);
    void ClearStems();
    void RemoveStem(CDurationChunk* pStem);
    const std::vector<CDurationChunk*>& GetStems() const { return m_stems; }
    CDurationChunk* GetFirstStem() const { return m_stems.empty() ? nullptr : m_stems.front(); }
    CDurationChunk* GetLastStem() const { return m_stems.empty() ? nullptr : m_stems.back(); }
    // Every plain stem's tip on the beam line.
    void SetStemTips();
    // The level table from the neighbouring views' nearest stems.
    void ComputeLevels(const CDurationChunk* pPrevious, const CDurationChunk* pNext);
    const std::vector<BeamLevelEntry>& GetLevels() const { return m_levels; }
    // The stretches the view draws, from nBeginX (0: the measure's layout
    // left) to nEndX, with stubs of nStubLength; stem x plus nXOffset.
    std::vector<tagBeamSegment> GetSegments(int nBeginX, int nEndX, int nXOffset, int nStubLength) const;
    // Stubs are 9/8 of the line spacing, 9/16 on grace and tablature beams.
    int GetStubLength(int nLineSpacing) const;

private:
    std::vector<CDurationChunk*> m_stems;
    std::vector<BeamLevelEntry> m_levels;
};

} // namespace tv
