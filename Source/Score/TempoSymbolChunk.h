#pragma once
// A tempo word (tag 'temp': Lento, Largo, Adagio, Andante, Allegro,
// Allegretto, Presto, Prestissimo, "a tempo") or an own text, with a tempo
// value in quarter notes per minute; 0 means the score's default tempo.

#include "Mac/MacMFC/String.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectTags.h"
#include "Score/TempoChange.h"

namespace tv {

class CTempoSymbolChunk : public CSimpleMeasureChunk, public ITempoChange {
public:
    static constexpr LONG TAG = TAG_TEMPO_SYMBOL;
    static constexpr int DEFAULT_PLACEMENT = 0x08800C00;
    enum Code { codeLento = 1, codeAllegro = 5, codePrestissimo = 8, codeATempo = 9 };

    // The code at most 9, one at or below 0 a Lento; the tempo of the
    // code's setting.
    CTempoSymbolChunk(int nId, int nCode);

    // A new word with the id through the recorder; null when none was made.
    static CTempoSymbolChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nCode, int nPosition,
                                     int nId);
    // The word of a code; empty outside 1 .. 9.
    static const char* GetWord(int nCode);

    // The simple-symbol body, the tempo value, the text and the hidden byte
    // again.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // The own text when there is one, else the word of the code.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // One step "Delete symbol": placement, tempo value, text and visibility
    // go first so that undo brings them back, then the word.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // By code; Allegro's outside the table.
    int GetToolId() const override;
    CString GetUncommonName() const override;
    // The copy takes placement, text and tempo value.
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;
    // The text's length, else the word's width; other codes keep it.
    void UpdateWidth() override;

    // The tempo value, else the score's default tempo.
    int GetTempo() const override;
    void ChangeTempo(COperationManager* pRecorder, int nQuarterTempo) override;
    int GetTime() const override;
    void MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime) override;

    // The stored value, 0 included.
    int GetTempoValue() const { return m_nTempoValue; }
    // Recorded in the caller's step with a history, else set directly.
    void ChangeTempoValue(COperationManager* pRecorder, int nValue);
    BOOL HasText() const { return !m_strText.IsEmpty(); }

protected:
    // The width follows.
    void SetUncommonName(const CString& strText) override;

private:
    // The direct twin of ChangeTempoValue, for its atom: stores the value;
    // the linked MIDI tempo follows.
    friend struct CMeasureChunkValueAtoms;
    void SetTempoValue(int nValue);

    CString m_strText;
    int m_nTempoValue;
};

} // namespace tv
