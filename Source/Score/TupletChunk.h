#pragma once
// Tuplets: a bracket over notes and rests that play at a ratio of their
// written lengths, actual notes in the time of normal ones. The data
// ('tup-') lists the duration chunks of its voice between its markers
// ('tup[', 'tup]') as its elements, each of which lists the tuplet and
// scales its length by it; the views ('tup~') draw the bracket.

#include "Score/ViewedSpannerData.h"

#include <string>
#include <utility>
#include <vector>

namespace tv {

class CTupletChunk;

// The ratio and the text shown, as one value of the undo atom.
struct tagTupletData {
    int nActual = 3;
    int nNormal = 2;
    std::string text;
    bool operator==(const tagTupletData&) const = default;
};

// A (normal, actual) pair of counts.
using TupletCounts = std::pair<int, int>;

class CTupletChunkData : public CVoicedSpannerData<CViewedSpannerData<CLongChunkData>> {
public:
    static constexpr LONG TAG = TAG_TUPLET;
    // Both heights of a new bracket: step 16 of the own staff.
    static constexpr int DEFAULT_HEIGHT = 0x8801000;
    // GetParam and SetParam.
    static constexpr int END_LEFT = 0;
    static constexpr int END_RIGHT = 1;

    // 3:2 with text "3", all voices, both heights at the default.
    explicit CTupletChunkData(int nId);
    // The elements forget it; the views go.
    ~CTupletChunkData() override;

    // The shared part; the voice from version 524, the counts, the text,
    // the heights from version 514.
    void Read(CZuzReader& reader) override;
    // Views from the begin marker's measure to the end marker's, the
    // elements, the layout.
    void RebuildViews() override;
    void LayoutViews() override;
    // One step of its own; undo re-creates the tuplet and restores ratio,
    // text, heights, voice and visibility.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void WriteBody(CZuzWriter& writer) override;
    // b + b/4 with b 9/8 of a line spacing, 9/16 on a tablature staff.
    int GetEndOverhang(int nLineSpacing) const override;
    // The markers go where the paste map sent this tuplet's, carried on by
    // the offset.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override;
    void OnVoiceChanged() override;
    // Both markers: the elements again; one or none: no elements.
    void OnMarkersChanged() override;

    // The plain setters the undo atoms apply.
    void SetRatio(int nActual, int nNormal, const std::string& text);
    tagTupletData GetData() const { return {m_nActual, m_nNormal, m_text}; }
    // The left or right height; 0 for another end.
    int GetParam(int nEnd) const;
    // Recorded in the caller's step with a history, else set directly.
    void ChangeParam(COperationManager* pRecorder, int nEnd, int nPosition);
    // The height of an end (END_LEFT or END_RIGHT), as ChangeParam.
    void SetEndAnchor(COperationManager* pRecorder, int nEnd, int nAnchor) { ChangeParam(pRecorder, nEnd, nAnchor); }
    void RecordSetData(COperationManager* pRecorder, int nActual, int nNormal, const std::string& text);
    void RecordStandardData(COperationManager* pRecorder, const TupletCounts& counts);

    // The duration chunks of the voice between the markers become the
    // elements. Their lengths follow the ratio, so when the elements change
    // the systems of those that gained or lost it are retimed.
    void CollectElements();
    // No elements; the systems of those it had are retimed.
    void ReleaseElements();
    // No elements, nothing retimed: for a tuplet that goes with its measures.
    void ClearElements();
    CDurationChunk* GetFirstElement() const override { return m_elements.empty() ? nullptr : m_elements.front(); }
    // Null after the last or for a chunk that is no element.
    CDurationChunk* GetNextElement(const CDurationChunk* pElement) const override;
    // The chunk's own side of its tuplet list.
    void AddElement(CDurationChunk* pElement);
    void RemoveElement(CDurationChunk* pElement);

    // "3" for 3:2 and the other standard ratios, "actual:normal" otherwise.
    static std::string GetDefaultText(int nNormal, int nActual);
    // The palette tool of the ratio.
    static int GetToolIdOfRatio(int nActual, int nNormal);
    // The ratio and text of the number printed over a recognised group
    // (2 .. 10); other numbers change nothing.
    void SetRecognisedNumber(int nNumber);
    // Both ends three steps outside the elements: above unless the bracket
    // lies at or below the middle line.
    void PlaceOutsideElements(COperationManager* pRecorder);
    // After recognition, without undo: the markers grow over or shrink out
    // of the beam groups the tuplet nearly covers; then the height.
    void FitToBeams();
    // The written value (code, dots) one normal note of the tuplet stands
    // for, in nDivisions per quarter; FALSE when there is none.
    BOOL GetNormalNoteType(int nDivisions, int& nNoteValue, int& nDots) const;
    // Two characters per element: 64 + value (+32 for a rest), '0' + dots.
    std::string GetRhythmSignature() const;
    // The bracket lies at or below the middle line.
    BOOL IsBelow() const;

    int GetActual() const { return m_nActual; }
    int GetNormal() const { return m_nNormal; }
    const std::string& GetText() const { return m_text; }
    int GetLeftPosition() const { return m_nLeft; }
    int GetRightPosition() const { return m_nRight; }
    const std::vector<CDurationChunk*>& GetElements() const { return m_elements; }

private:
    friend struct CSpannerValueAtoms;
    // For their atoms: see RecordSetData and ChangeParam.
    void SetData(const tagTupletData& data) { SetRatio(data.nActual, data.nNormal, data.text); }
    void SetParam(int nEnd, int nPosition);

    // A marker moved without undo, then the elements again.
    void MoveMarker(CLongChunkEnd* pMarker, int nPosition);

    std::vector<CDurationChunk*> m_elements;
    int m_nActual = 3;
    int m_nNormal = 2;
    std::string m_text = "3";
    int m_nLeft = DEFAULT_HEIGHT;
    int m_nRight = DEFAULT_HEIGHT;
};

// A tuplet with markers at the positions of the two measures (of one
// staff); recorded with a history, else made directly. Null when the
// staff has no id counter to number it.
CTupletChunkData* CreateTuplet(COperationManager* pRecorder, CMeasure* pStart, int nStart, CMeasure* pEnd, int nEnd);
// The two characters of a duration chunk in a rhythm signature: 64 + note
// value (+32 for a rest), '0' + dots.
std::string RhythmCode(const CDurationChunk& chunk);
// The (normal, actual) pairs the MIDI side recognises, in order.
std::vector<TupletCounts> GetTupletDetectionRatios();
// value × actual / normal.
int ScaleByTupletRatio(const TupletCounts& counts, int nValue);

// The bracket in one measure.
class CTupletChunk : public CWholeSpannerView<CTupletChunkData> {
public:
    static constexpr LONG TAG = TAG_TUPLET_VIEW;
    // Hot spot numbers of the two ends.
    static constexpr int HOT_SPOT_LEFT = HOT_SPOT_BEGIN_MARKER;
    static constexpr int HOT_SPOT_RIGHT = HOT_SPOT_END_MARKER;

    CTupletChunk(int nId, CTupletChunkData* pTuplet);

    // The height of the dragged end; a level bracket (style 0 or 3) takes
    // it at both ends. The end's marker follows as any spanner's.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // The ends at their heights, keeping the overhangs.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // The bracket in the score's style with the text; on a tablature staff
    // only where its rhythm shows.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // Over the view, the end overhang on the last, two steps around both
    // heights.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;

    // The bracket is level: style 0 ("Flat") or 3 ("None").
    BOOL IsLevel() const;
    // The score's bracket style; -1 without the property.
    int GetStyle() const;
    // The height the bracket's end is drawn at, by the style.
    int GetEndHeight() const;
};

} // namespace tv
