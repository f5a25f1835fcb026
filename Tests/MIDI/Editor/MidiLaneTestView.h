#pragma once
// A lane view of three rows of 128 units over one track, each row showing
// the track's measure of the bar with one item per note (from unit 32 to
// 96 of the row), and the document it tests on: one part of 4/4 bars at
// division 120 whose first bar is repeated twice.

#include "../../Score/View/ViewTestSupport.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiViewBase.h"

#include <QSplitter>

#include <memory>
#include <type_traits>

namespace tv {

class CMidiLaneTestView : public CMidiViewBase, public CMidiPerTrackView {
    DECLARE_DYNCREATE(CMidiLaneTestView)
public:
    static constexpr int ROW_HEIGHT = 128;
    static constexpr int ROWS = 3;

    int GetRowCount() const override { return ROWS; }
    int GetDefaultRowHeight() const override { return ROW_HEIGHT; }
    int GetRowHeight(int nRow) const override { return nRow >= 0 && nRow < ROWS ? ROW_HEIGHT : 0; }
    CMidiMeasure* GetRowMeasure(CMidiSystem* pBar, int nRow) const override;
    void FillMeasureRect(CMidiMeasureRect* pRect, CMidiMeasure* pMeasure, int nRow) override;
    CMidiTrack* GetTrack() const override { return m_pTrack; }
    void SetTrack(CMidiTrack* pTrack) override { m_pTrack = pTrack; }

    CMidiTrack* m_pTrack = nullptr;
};

namespace midieditortest {

// One part with a track after its first: two 4/4 bars at division 120,
// the first repeated twice.
class LaneDocument : public MidiViewDocument {
public:
    LaneDocument()
    {
        track = midi_test::AddPartWithTrack(*this, 2);
        midi.GetPart(0)->GetFirstSystem()->SetRepeatCount(2);
        midi.GetPart(0)->RecomputeStartTicks(0);
        instrument = midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(midi.NextObjectId()));
    }

    CMidiNote* AddNote(int nTick, int nKey, int nLength)
    {
        return AddMidiNote(midi, instrument, track, nTick, nKey, nLength);
    }

    CMidiTrack* track = nullptr;
    CMidiInstrument* instrument = nullptr;
};

// A view of the document made as a pane, so that it has scroll bars of its
// own, with a client area of 600 x 500 pixels while both bars show; it has
// had its first update. A lane view is pointed at the track first.
template <class View>
class MidiViewPane {
public:
    explicit MidiViewPane(CDocument& document, CMidiTrack* pTrack = nullptr) : pView(new View), m_document(document)
    {
        parent.Attach(pSplitter.get());
        if constexpr (std::is_same_v<View, CMidiLaneTestView>)
            pView->m_pTrack = pTrack;
        document.AddView(pView);
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 500), &parent, 0xE900, nullptr);
        viewtest::SizeClientArea(*pView, 600, 500);
        pView->OnInitialUpdate();
    }
    ~MidiViewPane()
    {
        m_document.RemoveView(pView);
        delete pView;
    }
    MidiViewPane(const MidiViewPane&) = delete;
    MidiViewPane& operator=(const MidiViewPane&) = delete;

    View* operator->() const { return pView; }

    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    View* pView;

private:
    CDocument& m_document;
};

using LaneViewPane = MidiViewPane<CMidiLaneTestView>;

} // namespace midieditortest
} // namespace tv
