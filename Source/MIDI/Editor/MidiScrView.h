#pragma once
// The scrolling MIDI view: the program's scrolling view carrying the MIDI
// view interface, with the commands every scrolling MIDI view answers:
// "Show Actual Playback" (the played times in place of the written ones),
// the document's snap grid, synchronised time ranges and selection by
// range. Its document is a CScoreDocument, through which it reaches the
// MIDI model.

#include "MIDI/Editor/MidiView.h"
#include "Score/View/ScrView.h"

namespace tv {

class CCmdUI;
class CScoreDocument;
class TVQtActionManager;

// Application setting: the lane views of a part show the same time range.
constexpr UINT PROPERTY_MIDI_SYNCHRONIZE = 1444;

class CMidiScrView : public CScrView, public CMidiView {
    DECLARE_DYNCREATE(CMidiScrView)
public:
    CMidiScrView();
    ~CMidiScrView() override;

    // The command table: registered once, for any CMidiScrView.
    static void RegisterCommands(TVQtActionManager& manager);

    CMidi* GetMidi() const override;
    void UpdateView(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // The view's document as the MIDI model's document; null for another.
    CScoreDocument* GetMidiDocument() const;

    virtual void OnShowActualPlayback();
    virtual void OnUpdateShowActualPlayback(CCmdUI* pCmdUI);
    virtual void OnSnapTo(UINT nID);
    virtual void OnUpdateSnapTo(CCmdUI* pCmdUI);
    virtual void OnSynchronize();
    virtual void OnUpdateSynchronize(CCmdUI* pCmdUI);
    virtual void OnSelectByRange();
};

} // namespace tv
