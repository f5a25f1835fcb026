#pragma once
// Free text in a measure (tag 'text'): lines of Unicode text in one of the
// score's text styles, placed by the height of its top edge. A rehearsal
// mark (tag 'fing') is a text whose style is always the rehearsal-marks
// style.

#include "Score/ChunkTextList.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectTags.h"

#include <map>

namespace tv {

class CDC;

class CTextChunk : public CMeasureSimplePosChunk {
public:
    static BOOL MatchesTag(LONG tag) { return tag == TAG_TEXT || tag == TAG_FINGERING; }
    // Four spaces above the top line of a five-line staff.
    static constexpr int DEFAULT_PLACEMENT = 0x08801000;
    static constexpr int REHEARSAL_STYLE = 5;

    // One empty line of style 0, not measured.
    explicit CTextChunk(int nId, LONG tag = TAG_TEXT);

    // A new text through the recorder; null when none was made.
    static CTextChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition);

    // The positioned body, then the text list.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // The lines in the colour of their style (style 0 for one outside the
    // table); nothing while the in-place editor has the chunk.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // One step "Delete text": the text goes first so that undo brings it
    // back, then the chunk.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // From the placement down by the measured height, the measured width
    // wide.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // CopyTextTo without a style map.
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;
    // A new text chunk in the measure at the offset position, with this
    // chunk's placement and lines. The style is the map's entry for this
    // chunk's style, style 0 without one; it is added to the used styles.
    CTextChunk* CopyTextTo(CMeasure* pMeasure, COperationManager* pRecorder, const std::map<int, int>* pStyleMap,
                           std::vector<int>* pUsedStyles, int nPositionOffset);

    const CChunkTextList& GetText() const { return m_text; }
    // In a step "Change text" with a recorder, else directly.
    void SetText(COperationManager* pRecorder, const CChunkTextList& list);
    // Nothing when the style is the current one.
    void SetStyle(COperationManager* pRecorder, int nStyle);
    // Style 0, only for a chunk of that style (the style goes from the
    // table).
    void ResetStyle(COperationManager* pRecorder, int nStyle);
    // Width and height at zoom 100 in the score's styles.
    void Measure(CDC* pDC);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    BOOL IsEditing() const { return m_nEditing != 0; }
    void SetEditing(BOOL bEditing) { m_nEditing = bEditing ? 1 : 0; }

protected:
    CChunkTextList& TextList() { return m_text; }
    // The direct twin of SetText, for its atom: copies the lines (unless
    // the list is the chunk's own) and the style.
    friend struct CMeasureSymbolValueAtoms;
    virtual void SetTextDirect(const CChunkTextList& list);

private:
    CChunkTextList m_text;
    int m_nWidth = -1;
    int m_nHeight = 0;
    int m_nEditing = 0;
};

class CRehearsalChunk : public CTextChunk {
public:
    static constexpr LONG TAG = TAG_FINGERING;
    // The character of mark 0 ("1"); older files store marks by number.
    static constexpr char32_t FIRST_MARK_CHARACTER = 49;

    explicit CRehearsalChunk(int nId);
    // One line holding the character 49 + k.
    CRehearsalChunk(int nId, int k);

    static CRehearsalChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition);

    // From version 586 the text's body and the hidden byte again; before,
    // the mark's number and the hidden byte.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;

protected:
    // The lines; the style stays the rehearsal-marks style.
    void SetTextDirect(const CChunkTextList& list) override;
};

} // namespace tv
