#pragma once
// The spanner kinds with one view in every measure they cross keep the
// list of their views here and answer the view queries from it. The
// measures own the views; a view's destructor takes it off the list.
//
// The views of most such kinds stand for the whole spanner: selecting one
// selects the spanner and so every view of it, and a view answers with the
// spanner's voice and holds its handles at the spanner's base pitch. Those
// views derive from CWholeSpannerView:
//
//     class CTupletChunkData : public CVoicedSpannerData<CViewedSpannerData<CLongChunkData>> { ... };
//     class CTupletChunk : public CWholeSpannerView<CTupletChunkData> { ... };

#include "Score/LongChunk.h"

namespace tv {

template <class Base>
class CViewedSpannerData : public Base {
public:
    using Base::Base;

    void CollectViews(CScoreObjectList& views) override { m_views.CollectInto(views); }
    CLongChunk* GetFirstView() const override { return m_views.GetFirst(); }
    CLongChunk* GetLastView() const override { return m_views.GetLast(); }
    void ForgetView(const CLongChunk* pView) { m_views.Forget(pView); }

protected:
    CSpannerViews m_views;
};

// Data of a kind that holds a voice of its own (-1: all voices), which the
// kind reads and writes with its record; a new one has DefaultVoice.
template <class Base, int DefaultVoice = -1>
class CVoicedSpannerData : public Base {
public:
    using Base::Base;

    int GetVoice() const override { return m_nVoice; }

protected:
    int m_nVoice = DefaultVoice;

private:
    void SetVoice(int nVoice) override { m_nVoice = nVoice; }
};

// Data of a line at a height of its own (trills, ottavas): the height is
// its base pitch, which the kind reads and writes with its record; the
// line runs on past its end marker and pastes between its markers.
template <class Base>
class CPitchedSpannerData : public Base {
public:
    CPitchedSpannerData(LONG tag, int nId, int nHeight) : Base(tag, nId), m_nHeight(nHeight) {}

    BOOL HasBasePitch() const override { return TRUE; }
    int GetBasePitch() const override { return m_nHeight; }
    // 9/8 of a line spacing past the end marker.
    int GetEndOverhang(int nLineSpacing) const override { return nLineSpacing * 9 / 8; }
    // A line of the kind, in this one's voice, with its markers where the
    // paste map sent this one's, carried on by the offset.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int /*nIgnored*/, int nOffset) override
    {
        return this->PasteWithMarkers(pStaff, pRecorder, pPasteMap, nOffset);
    }

protected:
    int m_nHeight;

private:
    void SetBasePitch(int nValue) override { m_nHeight = nValue; }
};

// A view of spanner data of the class Data (a CViewedSpannerData) that
// hands selection, voice and handle height to the spanner; Base is
// CLongChunk or the view base of the kind's family (CArcChunk).
template <class Data, class Base = CLongChunk>
class CWholeSpannerView : public Base {
public:
    CWholeSpannerView(int nId, LONG tag, Data* pData) : Base(nId, tag, pData) {}
    // Off the spanner's list.
    ~CWholeSpannerView() override
    {
        if (Data* pData = GetData())
            pData->ForgetView(this);
    }

    // Those of the spanner; unlinked: not selected, voice -1, handles at 0.
    BOOL IsSelected() const override { return GetData() != nullptr && GetData()->IsSelected(); }
    void Select() override
    {
        if (GetData() != nullptr)
            GetData()->Select();
    }
    void Deselect() override
    {
        if (GetData() != nullptr)
            GetData()->Deselect();
    }
    int GetVoice() const override { return GetData() != nullptr ? GetData()->GetVoice() : -1; }
    int GetHandleY() const override { return GetData() != nullptr ? GetData()->GetBasePitch() : 0; }

    Data* GetData() const { return static_cast<Data*>(this->GetSpanner()); }
};

} // namespace tv
