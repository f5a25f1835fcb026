#pragma once
// Hairpins ('dyn-', drawn as a wedge) and crescendo lines ('cre-', drawn as
// a word or the line's own text followed by a line): loudness runs from a
// begin to an end level in per mille of the reference velocity, the
// velocity of the first note under the line.

#include "Mac/MacMFC/String.h"
#include "Score/DynamicCommonChunk.h"
#include "Score/TempoChunk.h"

namespace tv {

class CRelativeDynamicChunkData : public CDynamicCommonChunkData {
public:
    static BOOL MatchesTag(LONG tag) { return tag == TAG_CRESCENDO || tag == TAG_HAIRPIN; }
    // The reference velocity when no note is under the line.
    static constexpr int DEFAULT_REFERENCE_VELOCITY = 85;

    // Kind 1 from settings 1028 / 1029, kind 2 from 1024 / 1023 (percent,
    // times 10); any other kind waits for the record.
    CRelativeDynamicChunkData(int nId, const ChunkTypes& types, int nKind);

    // The common part, then both levels: 16 bits from version 586, older
    // files one byte in 1/85 of the reference.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer) override;
    // (level x reference + 500) / 1000, within 0 .. 127.
    int GetBeginVelocity() const override;
    int GetEndVelocity() const override;

    int GetBeginPermill() const { return m_permill.nBegin; }
    int GetEndPermill() const { return m_permill.nEnd; }
    // Each stores the level; the MIDI measures of the notes must be made
    // again.
    void SetBeginPermill(int nValue);
    void SetEndPermill(int nValue);
    tagBeginEndValues GetBeginEndPermill() const { return m_permill; }
    // In a step "Dynamics properties".
    void ChangeBeginEndPermill(COperationManager* pRecorder, int nBegin, int nEnd);
    // Recorded in the caller's step with a history, else set directly.
    void RecordBeginEndPermill(COperationManager* pRecorder, int nBegin, int nEnd);

private:
    friend struct CSpannerValueAtoms;
    // The direct path of the pair, for its atom.
    void SetBeginEndPermill(const tagBeginEndValues& permill);

    int VelocityOf(int nPermill) const;

    tagBeginEndValues m_permill;
};

class CHairpinChunkData : public CRelativeDynamicChunkData {
public:
    static constexpr LONG TAG = TAG_HAIRPIN;
    static constexpr int DEFAULT_BASE_PITCH = 0x08801300;
    static constexpr int DEFAULT_OPENING = 512;
    // The narrowest opening a drag leaves.
    static constexpr int MIN_OPENING = 128;

    CHairpinChunkData(int nId, int nKind);

    static CHairpinChunkData* Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd,
                                     int nEnd, int nKind);

    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer) override;
    // One step of its own; undo restores voice, visibility, levels, base
    // pitch and opening.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    int GetProperty0() const override { return m_nOpening; }
    void SetProperty0(int nValue) override { m_nOpening = nValue; }
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override;
    std::unique_ptr<CLongChunk> CreateView(int nId) override;

    // Half the height of the open end.
    int GetOpening() const { return m_nOpening; }
    void SetOpening(int nOpening) { m_nOpening = nOpening; }

private:
    int m_nOpening = DEFAULT_OPENING;
};

class CCrescendoChunkData : public CRelativeDynamicChunkData {
public:
    static constexpr LONG TAG = TAG_CRESCENDO;

    CCrescendoChunkData(int nId, int nKind);

    static CCrescendoChunkData* Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd,
                                       int nEnd, int nKind);

    // The text from version 577.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer) override;
    // One step of its own; undo restores voice, visibility, base pitch,
    // text and both levels.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override;
    CString GetUncommonName() const override { return m_strText; }
    std::unique_ptr<CLongChunk> CreateView(int nId) override;

private:
    // For its atom: see ChangeUncommonName.
    void SetUncommonName(const CString& strText) override { m_strText = strText; }

    CString m_strText;
};

// The tags of the two kinds; one object each, made on first use from any
// thread.
const CDynamicCommonChunkData::ChunkTypes& GetHairpinTypes();
const CDynamicCommonChunkData::ChunkTypes& GetCrescendoTypes();

// The wedge in one measure; its hot spots drag the markers, the base pitch
// and the opening.
class CHarpinChunk : public CDynamicCommonChunk {
public:
    static constexpr LONG TAG = TAG_HAIRPIN_VIEW;
    // Hot-spot numbers, a bit set.
    enum HotSpot {
        spotBegin = HOT_SPOT_BEGIN_MARKER,
        spotEnd = HOT_SPOT_END_MARKER,
        spotBase = HOT_SPOT_BASE_PITCH,
        spotOpening = 8,
        spotUpper = 16,
        spotLower = 32
    };

    CHarpinChunk(int nId, CHairpinChunkData* pHairpin) : CDynamicCommonChunk(nId, pHairpin) {}

    // Opening (at least 128 from the base pitch), base pitch, then the
    // marker of the end the hot spot stands at.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // At the point of the wedge the base pitch and the marker, at the open
    // end the two edges with the opening.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // The part of the whole wedge that lies over this view.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // The hairpin tools: decrescendo only for kind 2.
    int GetToolId() const override;
    // From the base pitch less the opening to the base pitch plus it.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;

    CHairpinChunkData* GetHairpin() const { return static_cast<CHairpinChunkData*>(GetSpanner()); }
};

class CCrescendoChunk : public CDynamicCommonChunk {
public:
    static constexpr LONG TAG = TAG_CRESCENDO_VIEW;

    CCrescendoChunk(int nId, CCrescendoChunkData* pLine) : CDynamicCommonChunk(nId, pLine) {}
};

} // namespace tv
