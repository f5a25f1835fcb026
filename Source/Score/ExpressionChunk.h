#pragma once
// An expression mark (tag 'expr'): a word such as "dolce" at a position of
// a measure, placed by its staff position word. The text is the chunk's
// name text.

#include "Mac/MacMFC/String.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectTags.h"

namespace tv {

class CExpressionChunk : public CSimpleMeasureChunk {
public:
    static constexpr LONG TAG = TAG_EXPRESSION;
    // Two spaces above the top line of a five-line staff.
    static constexpr int DEFAULT_PLACEMENT = 0x08800C00;

    // Empty text at the default placement.
    explicit CExpressionChunk(int nId);

    // A new expression through the recorder; null without one.
    static CExpressionChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition);

    // The simple-symbol body, then the text.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // The text at the item's anchor and the placement.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // One step "Delete expression": the text goes first so that undo
    // brings it back, then the symbol.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // "Expression".
    int GetToolId() const override;
    CString GetUncommonName() const override;
    // The copy takes the placement and the text.
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;
    // The text's length in characters.
    void UpdateWidth() override;

protected:
    // The width follows.
    void SetUncommonName(const CString& strText) override;

private:
    CString m_strText;
};

} // namespace tv
