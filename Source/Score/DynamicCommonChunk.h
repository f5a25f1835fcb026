#pragma once
// What hairpins ('dyn') and crescendo lines ('cre') share: a change of
// loudness between a begin marker and an end marker, in one direction
// (kind 1 crescendo, 2 decrescendo), over the stems of its voice (or of
// all voices) between the markers. Each stem lists the line and the line
// lists the stem; its MIDI partner sets the velocities of their notes. The
// kind's four tags come from one ChunkTypes object per kind, shared by all
// its spanners and views.

#include "Score/ViewedSpannerData.h"

#include <memory>
#include <vector>

namespace tv {

class CMidiCrescendo;
class CNoteBaseChunk;
class CStemChunk;
class CVerticalEventChunk;

class CDynamicCommonChunkData : public CViewedSpannerData<CLongChunkData> {
public:
    // The tags of one kind.
    class ChunkTypes {
    public:
        virtual ~ChunkTypes() = default;
        virtual LONG GetViewTag() const = 0;
        virtual LONG GetDataTag() const = 0;
        virtual LONG GetBeginTag() const = 0;
        virtual LONG GetEndTag() const = 0;
    };

    static BOOL MatchesTag(LONG tag) { return tag == TAG_HAIRPIN || tag == TAG_CRESCENDO; }
    enum Kind { kindCrescendo = 1, kindDecrescendo = 2 };
    static constexpr int ALL_VOICES = -1;

    // All voices, no stems or views; a MIDI partner.
    CDynamicCommonChunkData(int nId, const ChunkTypes& types, int nKind);
    // The views go, the stems forget the line, the partner goes.
    ~CDynamicCommonChunkData() override;

    // New spanner data of the kind with its markers, through the recorder;
    // null when it cannot be made. Opens no step.
    static CDynamicCommonChunkData* Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd,
                                           int nEnd, const ChunkTypes& types, int nKind);

    // The shared part, then the voice (from version 524), kind and base
    // pitch.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer) override;
    // Views from marker to marker, the stems relinked, the layout.
    void RebuildViews() override;
    void LayoutViews() override;
    int GetCreateParam() const override { return m_nKind; }
    BOOL HasBasePitch() const override;
    int GetBasePitch() const override { return m_nBasePitch; }
    int GetVoice() const override { return m_nVoice; }
    // 9/8 of a line spacing past the end marker.
    int GetEndOverhang(int nLineSpacing) const override;
    // A line of the kind and direction with its markers where the paste map
    // sent this one's, carrying this one's properties.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;
    void OnVoiceChanged() override;
    void RebuildMidiPartner() override;
    void MarkAnchors(BOOL bFlag) override;

    // A new view of the kind for one measure.
    virtual std::unique_ptr<CLongChunk> CreateView(int nId) = 0;
    // Velocities of the first and last notes, 0 .. 127.
    virtual int GetBeginVelocity() const = 0;
    virtual int GetEndVelocity() const = 0;

    const ChunkTypes& GetTypes() const { return *m_pTypes; }
    BOOL IsCrescendo() const { return m_nKind == kindCrescendo; }
    std::vector<CStemChunk*> GetStems() const { return m_stems; }
    // The stem's own side of linking: the notes join or leave the partner.
    void AddStem(CStemChunk* pStem);
    void RemoveStem(CStemChunk* pStem);
    // A head that joins or leaves one of the line's stems joins or leaves
    // the partner.
    void AddStemHead(const CStemChunk* pStem, const CNoteBaseChunk* pHead);
    void RemoveStemHead(const CStemChunk* pStem, const CNoteBaseChunk* pHead);
    void UnlinkAllStems();
    // The first (last) stem belongs to the event.
    BOOL IsFirstStemOf(const CVerticalEventChunk* pEvent) const;
    BOOL IsLastStemOf(const CVerticalEventChunk* pEvent) const;
    // The stems of the voice between the markers link themselves; none
    // without both markers.
    void RelinkStems();
    CMidiCrescendo* GetMidiPartner() const { return m_pMidiPartner.get(); }

protected:
    // The MIDI measures of the partner's notes must be made again, and the
    // playback learns of it.
    void InvalidatePlayback();
    // The direct paths of ChangeBasePitch and ChangeVoice, for their atoms;
    // a kind sets its first height here.
    void SetBasePitch(int nValue) override { m_nBasePitch = nValue; }
    void SetVoice(int nVoice) override { m_nVoice = nVoice; }

private:
    const ChunkTypes* m_pTypes;
    int m_nKind;
    std::vector<CStemChunk*> m_stems;
    int m_nVoice = ALL_VOICES;
    int m_nBasePitch = 0x08801000;
    std::unique_ptr<CMidiCrescendo> m_pMidiPartner;
};

// The line in one measure.
class CDynamicCommonChunk : public CWholeSpannerView<CDynamicCommonChunkData> {
public:
    static BOOL MatchesTag(LONG tag) { return tag == TAG_HAIRPIN_VIEW || tag == TAG_CRESCENDO_VIEW; }

    // The spanner's view tag.
    CDynamicCommonChunk(int nId, CDynamicCommonChunkData* pSpanner);

    // The spanner's own text, or else its default word, where it begins;
    // the dashed line after it in the editing modes that show it.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // The crescendo line's tools: decrescendo for any kind but 1.
    int GetToolId() const override;
    // Over the view (and the overhang on the last), a step below the base
    // pitch to two steps above it.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
};

} // namespace tv
