#pragma once
// Trill lines: the trill sign, an optional accidental and a wavy line
// between a begin marker 'tri[' and an end marker 'tri]'. The stems of
// its voice between the markers are trilled: each lists the trill and the
// trill lists it. Its MIDI partner plays the alternation at the trill's
// permutation level; its views ('tri~') draw it.

#include "Score/ViewedSpannerData.h"

#include <memory>
#include <vector>

namespace tv {

class CMidiTrill;
class CStemChunk;
class CTrillChunk;

class CTrillChunkData : public CPitchedSpannerData<CVoicedSpannerData<CViewedSpannerData<CLongChunkData>, 0>> {
public:
    static constexpr LONG TAG = TAG_TRILL;
    static constexpr int DEFAULT_HEIGHT = 0x8801000;
    // The permutation level of a new trill where the settings hold none;
    // only the low 6 bits of a level are used.
    static constexpr int DEFAULT_PERMUTATION_LEVEL = 8;
    static constexpr int PERMUTATION_LEVEL_MASK = 0x3F;
    // Application setting: the permutation level of new trills.
    static constexpr UINT SETTING_PERMUTATION_LEVEL = 1030;

    // Voice 0, no accidental, the default height, the level of the
    // settings; a MIDI partner.
    explicit CTrillChunkData(int nId);
    // The stems drop it; the views and the MIDI partner go.
    ~CTrillChunkData() override;

    // The shared part; the voice from version 529, the level, the
    // accidental from version 520, the height from version 529.
    void Read(CZuzReader& reader) override;
    // Views from marker to marker, the trilled stems, the layout.
    void RebuildViews() override;
    void LayoutViews() override;
    int GetAccidental() const override { return m_nAccidental; }
    // One step of its own; undo restores accidental, voice, visibility,
    // height and level.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void WriteBody(CZuzWriter& writer) override;
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override;
    void OnVoiceChanged() override;
    void RebuildMidiPartner() override;
    void MarkAnchors(BOOL bFlag) override;

    // The low 6 bits of the level.
    int GetPermutationLevel() const { return m_nPermutationLevel & PERMUTATION_LEVEL_MASK; }
    // Each in a step of its own.
    void ChangeAccidental(COperationManager* pRecorder, int nAccidental);
    void ChangePermutationLevel(COperationManager* pRecorder, int nLevel);
    // Recorded in the caller's step with a history, else set directly.
    void RecordPermutationLevel(COperationManager* pRecorder, int nLevel);

    // The stem's own side of trilling.
    void AddStem(CStemChunk* pStem);
    void RemoveStem(CStemChunk* pStem);
    void ClearStems();
    // The stems (not rests) of the voice between the markers.
    void CollectStems();
    const std::vector<CStemChunk*>& GetStems() const { return m_stems; }
    // After recognition, without undo: a begin marker within 9/8 staff
    // space of the nearest event moves just before it (and an end marker
    // in the same measure just after it).
    void SnapToEvent();
    CMidiTrill* GetMidiPartner() const;

private:
    friend struct CSpannerValueAtoms;
    // The direct paths of ChangePermutationLevel and ChangeAccidental, for
    // their atoms. The level is stored whole; the MIDI trill refreshes,
    // playback learns of it. The accidental is an accidental code.
    void SetPermutationLevel(int nLevel);
    void SetAccidental(int nAccidental) { m_nAccidental = static_cast<BYTE>(nAccidental); }

    std::vector<CStemChunk*> m_stems;
    std::unique_ptr<CMidiTrill> m_pMidiTrill;
    int m_nPermutationLevel;
    BYTE m_nAccidental = 0;
};

// The line in one measure.
class CTrillChunk : public CWholeSpannerView<CTrillChunkData> {
public:
    static constexpr LONG TAG = TAG_TRILL_VIEW;

    CTrillChunk(int nId, CTrillChunkData* pTrill);

    // The sign on the first view, the wavy line on every view.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // Over the view (and the overhang on the last), one step around the
    // height.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;

    // The trill's, in its step.
    void ChangeAccidental(COperationManager* pRecorder, int nAccidental);
    // The accidental a palette tool gives a trill: sharp, flat or natural,
    // none for any other tool.
    static int AccidentalOfTool(int nToolId);
};

} // namespace tv
