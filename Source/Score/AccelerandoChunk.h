#pragma once
// Accelerando lines ('acc-'): "accel." (kind 3), "decel." (4) or "rit."
// (9) followed by a line from a begin marker 'acc[' to an end marker
// 'acc]'. The tempo runs from the begin to the end value, in per cent of
// the tempo where the line starts, over the vertical events between the
// markers. The views ('acc~') draw it in every measure it crosses.

#include "Mac/MacMFC/String.h"
#include "Score/TempoChunk.h"
#include "Score/ViewedSpannerData.h"

namespace tv {

class CAccelerandoChunkData : public CViewedSpannerData<CTempoChunkData> {
public:
    static constexpr LONG TAG = TAG_ACCELERANDO;
    enum Kind { kindAccelerando = 3, kindDecelerando = 4, kindRitenuto = 9 };

    // A kind outside the table is an accelerando from 100 to 150; the
    // values of the others come from their settings.
    CAccelerandoChunkData(int nId, int nKind);
    // The views leave their measures.
    ~CAccelerandoChunkData() override;

    static CAccelerandoChunkData* Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd,
                                         int nEnd, int nKind);
    // The word drawn for a kind; empty outside the table.
    static const char* GetWord(int nKind);

    // The shared part, base pitch, kind, both values and (from version
    // 577) the text.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer) override;
    // Views from marker to marker, the events relinked, the layout.
    void RebuildViews() override;
    void LayoutViews() override;
    int GetCreateParam() const override { return m_nKind; }
    // One step of its own; undo restores both values, base pitch,
    // visibility and text.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    // 9/8 of a line spacing past the end marker.
    int GetEndOverhang(int nLineSpacing) const override;
    // A line of the kind with its markers where the paste map sent this
    // one's, carrying this one's values, height and text.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override;
    CString GetUncommonName() const override { return m_strText; }

    // In a step "Accelerando/descelerando properties".
    void ChangeBeginEndValues(COperationManager* pRecorder, int nBegin, int nEnd);
    // Recorded in the caller's step with a history, else set directly.
    void RecordBeginEndValues(COperationManager* pRecorder, int nBegin, int nEnd);

private:
    // For its atom: see ChangeUncommonName.
    void SetUncommonName(const CString& strText) override { m_strText = strText; }

    int m_nKind;
    CString m_strText;
};

// The line in one measure.
class CAccelerandoChunk : public CWholeSpannerView<CAccelerandoChunkData> {
public:
    static constexpr LONG TAG = TAG_ACCELERANDO_VIEW;

    CAccelerandoChunk(int nId, CAccelerandoChunkData* pLine);

    // The line's own text, or else its kind's word, where it begins; the
    // dashed line after it in the editing modes that show it.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // By kind; an accelerando for a kind outside the table.
    int GetToolId() const override;
    // Over the view (and the overhang on the last), a step below the base
    // pitch to two steps above it.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
};

} // namespace tv
