#pragma once
// The console's place among the views of the document it shows: a view
// without a window that hands every update hint of the document to the
// console. It draws nothing and is never shown.

#include "Mac/MacMFC/View.h"
#include "MIDI/Editor/MidiView.h"

namespace tv {

class CMidiConsoleViewProxy : public CView, public CMidiView {
    DECLARE_DYNCREATE(CMidiConsoleViewProxy)
public:
    CMidiConsoleViewProxy() = default;

    // NotifyMidiConsole with the view's document.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // The MIDI document of the view's document; null without one.
    CMidi* GetMidi() const override;
    void UpdateView(CView* pSender, LPARAM lHint, CObject* pHint) override;
};

} // namespace tv
