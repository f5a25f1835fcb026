#pragma once
// The MDI child frames of the MIDI editor's windows. CMidiBaseFrame holds
// the event list and the overview: opened on a document read from a MIDI
// file it tells once how to make a score of it. CMidiKaraokeFrame holds the
// karaoke view across the top third of the main window's MDI area.

#include "UI/ChildFrame.h"

namespace tv {

// Application setting: the conversion hint is still to be shown.
constexpr UINT PROPERTY_SHOW_MIDI_CONVERSION_HINT = 8345;

class CMidiBaseFrame : public CChildFrame {
    DECLARE_DYNCREATE(CMidiBaseFrame)
public:
    CMidiBaseFrame() = default;
    ~CMidiBaseFrame() override;

    // The standard update, then the conversion hint.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
    // Activated for another document than the one before: the console
    // follows its document.
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    // For a document with a MIDI model and no score of its own, while the
    // setting asks for it: the hint in a box with "never again" ticked;
    // the setting then keeps whether the tick was taken away.
    static void ShowConversionHint(CDocument* pDoc);
};

class CMidiKaraokeFrame : public CMidiBaseFrame {
    DECLARE_DYNCREATE(CMidiKaraokeFrame)
public:
    CMidiKaraokeFrame() = default;
    ~CMidiKaraokeFrame() override;

    // The standard handling, then the place: the top third of the MDI area.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The frame's rectangle in an MDI area of that size: its full width and
    // a third of its height, at its top left.
    static CRect GetKaraokeRect(const CRect& rectMdiArea);
};

} // namespace tv
