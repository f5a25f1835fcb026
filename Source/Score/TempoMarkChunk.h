#pragma once
// Point tempo changes placed at a position of a measure: the metronome
// mark (tag 'temk': a beat unit with dots and beats per minute) and the
// rubato mark (tag 'temr': a deviation in per mille from the tempo in
// effect before it).

#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectTags.h"
#include "Score/TempoChange.h"

namespace tv {

// The values a tempo mark's undo atom carries.
struct tagTempoMarkValues {
    int nBeatUnit = 4;
    int nDots = 0;
    int nBeatsPerMinute = 120;
    BYTE bShown = 1;
    bool operator==(const tagTempoMarkValues&) const = default;
};

class CTempoMarkChunk : public CMeasureSimplePosChunk, public ITempoChange {
public:
    static constexpr LONG TAG = TAG_TEMPO_MARK;
    static constexpr int DEFAULT_PLACEMENT = 0x08800C00;

    // A quarter at 120, shown.
    explicit CTempoMarkChunk(int nId);

    // A new mark with the id through the recorder; null when none was made.
    static CTempoMarkChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition, int nId);

    // The positioned body, beat unit, dots, beats per minute, the hidden
    // byte again and (from version 522) the shown byte.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // The metronome mark: note value, dots and beats per minute.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // One step "Remove tempo mark": the values and the visibility go first
    // so that undo brings them back, then the mark.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // "Metronome Mark".
    int GetToolId() const override;
    // Only a shown mark can be hit: from half a unit left of x to eight
    // units right, six steps up from the placement.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;

    // Beats per minute x the beat's length in quarters.
    int GetTempo() const override;
    // The beats per minute that give the tempo, in a step of its own;
    // nothing for a beat without length.
    void ChangeTempo(COperationManager* pRecorder, int nQuarterTempo) override;
    int GetTime() const override;
    void MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime) override;

    void GetValues(int& nBeatUnit, int& nDots, int& nBeatsPerMinute) const;
    // Stores the four values; the linked MIDI tempo follows.
    void SetValues(int nBeatUnit, int nDots, int nBeatsPerMinute, BYTE bShown);
    tagTempoMarkValues GetMarkValues() const { return m_values; }
    // In a step "Tempo mark properties"; the shown flag stays.
    void SetProperties(COperationManager* pRecorder, int nBeatUnit, int nDots, int nBeatsPerMinute);

    int GetBeatUnit() const { return m_values.nBeatUnit; }
    int GetDots() const { return m_values.nDots; }
    int GetBeatsPerMinute() const { return m_values.nBeatsPerMinute; }
    BOOL IsShown() const { return m_values.bShown; }

private:
    // The direct twin of SetProperties, for its atom.
    friend struct CMeasureSymbolValueAtoms;
    void SetMarkValues(const tagTempoMarkValues& values);

    tagTempoMarkValues m_values;
};

class CTempoRubatoChunk : public CMeasureSimplePosChunk, public ITempoChange {
public:
    static constexpr LONG TAG = TAG_TEMPO_RUBATO;
    static constexpr int DEFAULT_PLACEMENT = 0x08800C00;
    // Changes made through ChangeTempo stay within this many per mille.
    static constexpr int MAX_DEVIATION = 150;

    explicit CTempoRubatoChunk(int nId);

    // A new mark with the id and deviation (truncated toward zero) through
    // the recorder; null when none was made.
    static CTempoRubatoChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition, int nId,
                                     double dDeviation);
    // The height of a mark and its deviation, both ways, over 22 steps.
    static int StaffPositionToPermill(int nStaffPosition);
    static int PermillToStaffPosition(int nDeviation);

    // The positioned body, then the deviation.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // "R=" with the deviation in per mille.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // Never picked by a tool.
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;

    // The base tempo bent by the deviation.
    int GetTempo() const override;
    // The deviation that gives the tempo, within -150 .. 150, in a step of
    // its own; nothing without a base tempo.
    void ChangeTempo(COperationManager* pRecorder, int nQuarterTempo) override;
    int GetTime() const override;
    void MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime) override;

    int GetPermill() const { return m_nDeviation; }
    // The tempo in effect before the mark over all staves of the part: the
    // last tempo mark or word strictly before it; the score's tempo when
    // there is none, 120 outside a score.
    int FindBaseTempo() const;

private:
    // The direct twin of ChangeTempo, for its atom.
    friend struct CMeasureSymbolValueAtoms;
    void SetPermill(int nValue) { m_nDeviation = nValue; }

    int m_nDeviation = 0;
};

} // namespace tv
