#pragma once
// Ottava lines: "8va" above the staff or "8vb" below it, between a begin
// marker 'al8[' and an end marker 'al8]'. The stems of its voice between
// the markers sound an octave higher (kind 5) or lower (kind 6); a kind the
// model does not know is drawn and deleted as 8vb but moves no pitch. Each
// stem lists the line and the line lists the stem. Its views
// ('al8~') draw it; it has no MIDI partner of its own.

#include "Score/ViewedSpannerData.h"

#include <vector>

namespace tv {

class CStemChunk;
class CVerticalEventChunk;

class CAll8ChunkData : public CPitchedSpannerData<CVoicedSpannerData<CViewedSpannerData<CLongChunkData>>> {
public:
    static constexpr LONG TAG = TAG_OTTAVA;
    static constexpr int KIND_ALTA = 5;
    static constexpr int KIND_BASSA = 6;
    // Eight steps above the top line; the bottom line for an 8vb.
    static constexpr int DEFAULT_HEIGHT_ALTA = 0x08801000;
    static constexpr int DEFAULT_HEIGHT_BASSA = 0x08800000;

    // No views, no stems, all voices; the height of the kind.
    CAll8ChunkData(int nId, int nKind);
    // The stems sound at written pitch again; the views go.
    ~CAll8ChunkData() override;

    // The shared part, the kind, the voice, the height.
    void Read(CZuzReader& reader) override;
    // Views from marker to marker, the stems under the line, the layout.
    void RebuildViews() override;
    void LayoutViews() override;
    int GetCreateParam() const override { return m_nKind; }
    // One step of its own; undo restores voice, visibility and height.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void WriteBody(CZuzWriter& writer) override;
    // The voice only: the height stays the new line's own.
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override;
    void OnVoiceChanged() override;
    void MarkAnchors(BOOL bFlag) override;

    int GetKind() const { return m_nKind; }
    void SetKind(int nKind) { m_nKind = nKind; }
    // Kind 5; every other kind is drawn, offered and deleted as 8vb.
    BOOL IsAlta() const { return m_nKind == KIND_ALTA; }
    // Octaves a stem under the line moves by: +1 for 8va, -1 for 8vb and
    // 0 for any other kind, whose meaning is unknown.
    int GetOctaveStep() const;
    int GetToolId() const;

    // The stem's own side of linking.
    void AddStem(CStemChunk* pStem);
    void RemoveStem(CStemChunk* pStem);
    // Every stem drops the line.
    void UnlinkAllStems();
    // The stems (not rests) of the voice from the begin marker to the end
    // marker, or to the staff's end without one; none without a begin
    // marker.
    void RelinkStems();
    const std::vector<CStemChunk*>& GetStems() const { return m_stems; }
    // The first (last) stem under the line stands in the event.
    BOOL IsFirstStemOf(const CVerticalEventChunk* pEvent) const;
    BOOL IsLastStemOf(const CVerticalEventChunk* pEvent) const;

private:
    std::vector<CStemChunk*> m_stems;
    int m_nKind;
};

// The line in one measure; the whole line is selected at once.
class CAll8Chunk : public CWholeSpannerView<CAll8ChunkData> {
public:
    static constexpr LONG TAG = TAG_OTTAVA_VIEW;

    CAll8Chunk(int nId, CAll8ChunkData* pOttava);

    // The text on the first view, the line across every view.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // The own tools with the delete flag, or what every spanner view takes.
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // Over the view (and the overhang on the last), one step around the
    // height.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
};

} // namespace tv
