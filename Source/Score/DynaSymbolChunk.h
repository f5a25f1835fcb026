#pragma once
// A dynamics symbol (tag 'dyns': ppp .. fff, sf, sfz, pppp, ffff, fp) at a
// position of a measure. Besides its symbol code it carries a volume, the
// velocity of the notes it governs, and an optional own text drawn instead
// of the symbol. The staff chains its dynamics (CStaff::ChainDynamics):
// every measure knows the symbol in effect at its start and end, every
// vertical event the one in effect at it, and the symbol keeps the matching
// back references so that a volume change reaches exactly the MIDI measures
// it governs.

#include "Mac/MacMFC/String.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectTags.h"

#include <vector>

namespace tv {

class CVerticalEventChunk;

class CDynaSymbolChunk : public CSimpleMeasureChunk {
public:
    static constexpr LONG TAG = TAG_DYNAMICS;
    static constexpr int DEFAULT_PLACEMENT = 0x08800C00;
    // Codes 0 .. 15; 3 .. 15 have letters.
    static constexpr int CODE_COUNT = 16;
    enum Code { codePPP = 3, codePP, codeP, codeMP, codeMF, codeF, codeFF, codeFFF, codeSF, codeSFZ, codePPPP,
                codeFFFF, codeFP };
    // Which measure list of AddMeasureRef and RemoveMeasureRef.
    enum Which { measuresStarting, measuresEnding };

    // The code clamped to 0 .. 15, the volume of its setting, its width.
    CDynaSymbolChunk(int nId, int nCode);
    // Measures and events it governs forget it.
    ~CDynaSymbolChunk() override;

    // A new symbol through the recorder (the staff relinks its dynamics);
    // null when none was made.
    static CDynaSymbolChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nCode, int nPosition);
    // The letters of a code, empty outside 3 .. 15.
    static const char* GetLetters(int nCode);
    // The volume a new symbol of the code takes: setting 1031 + code.
    static int GetDefaultVolume(int nCode);

    // The simple-symbol body, then volume and text.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // The own text when there is one, else the letters of the code.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // One step "Delete symbol": placement, visibility, volume and text go
    // first so that undo brings them back, then the symbol.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    CString GetUncommonName() const override;
    // The copy takes placement, text and volume.
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;
    // The text's length, else the code's width; codes without one keep it.
    void UpdateWidth() override;

    int GetVolume() const { return m_nVolume; }
    // In a step "Dynamic symbol properties".
    void ChangeVolume(COperationManager* pRecorder, int nVolume);
    // Recorded in the caller's step with a history, else set directly.
    void RecordVolume(COperationManager* pRecorder, int nVolume);

    // The measure's side of its start and end dynamics; both lists stay
    // ordered by system index.
    void AddMeasureRef(CMeasure* pMeasure, int nWhich);
    void RemoveMeasureRef(CMeasure* pMeasure, int nWhich);
    const std::vector<CMeasure*>& GetMeasures(int nWhich) const;
    // The event's side of its dynamics.
    void AddEventRef(CVerticalEventChunk* pEvent);
    void RemoveEventRef(CVerticalEventChunk* pEvent);
    const std::vector<CVerticalEventChunk*>& GetEvents() const { return m_events; }

protected:
    // The width follows.
    void SetUncommonName(const CString& strText) override;

private:
    // The direct twin of RecordVolume, for its atom: stores the volume; the
    // MIDI measures of its own measure and of every measure it governs must
    // be made again.
    friend struct CMeasureChunkValueAtoms;
    void SetVolume(int nVolume);

    int m_nVolume;
    CString m_strText;
    std::vector<CMeasure*> m_measures[2];
    std::vector<CVerticalEventChunk*> m_events;
};

// The playback velocity of a dynamics code (its low byte): 30 for pppp up to
// 120 for ffff, 0 for none, 85 for anything unknown.
int GetDynamicsVelocity(int nCode);

} // namespace tv
