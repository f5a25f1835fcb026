#pragma once
// Two-note tremolos: one to four strokes between the stems of two
// consecutive chords of a voice, played as a measured alternation. The
// tremolo has no markers: its ends are the two stems, which know it and
// count half their written length each. Its views ('tre~') draw the
// strokes in every measure it crosses; its MIDI partner plays it.

#include "Score/TwoAnchorSpannerData.h"

#include <memory>

namespace tv {

class CMidiAltTremolo;
class CStemChunk;

class CLongTremoloChunkData : public CTwoAnchorSpannerData<CLongChunkData, CStemChunk> {
public:
    static constexpr LONG TAG = TAG_TREMOLO;
    // Pending list 2: first stem id, second stem id.
    static constexpr size_t STEM_ID_LIST = ANCHOR_ID_LIST;
    // The property of the number of strokes.
    static constexpr int PROPERTY_STROKES = 2;
    static constexpr int DEFAULT_STROKES = 1;

    // One stroke, no stems, no views; a MIDI partner.
    explicit CLongTremoloChunkData(int nId);
    // The stems lose their link; the views and the MIDI partner go.
    ~CLongTremoloChunkData() override;

    // The stem ids, then the strokes.
    void Read(CZuzReader& reader) override;
    // The staff as any spanner; a stem that list 2 names, only when the
    // stem names the tremolo in turn.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // A missing stem, else the first stem's or the second stem's flag.
    BOOL IsHidden() const override;
    // Views from the first stem's measure to the second's.
    void RebuildViews() override;
    // From stem to stem; the stem ends from their own lengths.
    void LayoutViews() override;
    // Strokes back to one first, so that undo restores them; then the
    // stems and the data, in the caller's step.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void WriteBody(CZuzWriter& writer) override;
    // Property 2 is the number of strokes; playback learns of a change.
    int GetProperty(int nIndex) const override;
    // The first stem's, else the second stem's; -1 without stems.
    int GetVoice() const override;
    // Between the copies the paste map knows of both stems, with this one's
    // strokes; nothing when a stem's copy is unknown or no staff stem, as a
    // tremolo of one stem would halve that stem's time for nothing.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;
    void RebuildMidiPartner() override;

    // The routines of associating: the first stem taken fills the first
    // slot, later ones the second; a stem the second slot held before
    // leaves the tremolo. Removing clears the stem's slot.
    void AddStem(CStemChunk* pStem);
    void RemoveStem(CStemChunk* pStem);
    CStemChunk* GetFirstStem() const { return m_pFirst; }
    CStemChunk* GetSecondStem() const { return m_pSecond; }
    // The second stem for the first, else the first.
    CStemChunk* GetOtherStem(const CStemChunk* pStem) const;
    BOOL IsFirstStemDown() const;
    CMidiAltTremolo* GetMidiPartner() const;

    int GetStrokes() const { return m_nStrokes; }
    int GetLength() const { return m_nLength; }
    int GetFirstEnd() const { return m_nFirstEnd; }
    int GetSecondEnd() const { return m_nSecondEnd; }

private:
    // For its atom: see ChangeProperty.
    void SetProperty(int nIndex, int nValue) override;

    // 0: the first slot, 1: the second; the stem links the tremolo.
    void SetStem(int nIndex, CStemChunk* pStem);
    // The stem leaves the slot that holds it and its notes leave playback.
    void ReleaseStem(CStemChunk* pStem);

    std::unique_ptr<CMidiAltTremolo> m_pMidiTremolo;
    int m_nStrokes = DEFAULT_STROKES;
    int m_nLength = 1;
    int m_nFirstEnd = 0;
    int m_nSecondEnd = 0;
};

// A new tremolo over the two stems, in the first stem's staff: recorded
// with a history, made directly otherwise. Null without a recorder or a
// staff.
CLongTremoloChunkData* CreateTwoNoteTremolo(COperationManager* pRecorder, CStemChunk* pFirst, CStemChunk* pSecond);
// The palette tool on a stem, in step "Insert tremolo": strokes = tool -
// 16563. A stem in a tremolo only changes its strokes; otherwise the stem
// and its next candidate lose their beams and are joined. Null when there
// is no candidate.
CLongTremoloChunkData* InsertTwoNoteTremolo(COperationManager* pRecorder, CStemChunk* pStem, int nToolId);

// The strokes in one measure. It keeps a selection of its own.
class CLongTremoloChunk : public CLongChunk {
public:
    static constexpr LONG TAG = TAG_TREMOLO_VIEW;

    CLongTremoloChunk(int nId, CLongTremoloChunkData* pTremolo);
    ~CLongTremoloChunk() override;

    // Its own part of the strokes along the line from stem end to stem end.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // The tremolo's deletion.
    BOOL Delete(COperationManager* pRecorder) override;
    int GetToolId() const override;
    // Over the view's x range, a fixed band of the staff.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // Nothing to drag.
    void AddHotSpots(IHotSpotPool&, std::vector<int>&, const CLayoutCell*) override {}

    CLongTremoloChunkData* GetTremolo() const { return static_cast<CLongTremoloChunkData*>(GetSpanner()); }
};

} // namespace tv
