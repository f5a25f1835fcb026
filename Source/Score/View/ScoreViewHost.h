#pragma once
// What the score view asks of the program's main window: the window's mode
// follows the active view, and commands go to the active score view. The
// main frame of the application layer implements it; the view finds it as
// the main window.

namespace tv {

class CView;

// Kinds of view that tell the main frame which mode to show.
constexpr int VIEW_KIND_NONE = 0;
constexpr int VIEW_KIND_SCORE = 1;
constexpr int VIEW_KIND_KARAOKE = 30;
constexpr int VIEW_KIND_IMAGE = 32;

class IScoreViewHost {
public:
    virtual ~IScoreViewHost() = default;

    // The mode of the kind of view that became active; bFlag: the score
    // window's panes are stacked.
    virtual void SetModeForView(int nViewKind, bool bFlag) = 0;
    // Selects a mode whatever the active view (4 print preview); bForce
    // also leaves print preview for a score mode.
    virtual void SelectMode(int /*nMode*/, bool /*bForce*/) {}
    // The score view the main window's commands go to; null for none.
    virtual void SetCurrentView(CView* pView) = 0;
    // A palette tool was picked in the view: the main window turns to its
    // note-editing page and the symbol selector to the tool's page.
    virtual void OnPaletteToolSelected(int /*nTool*/) {}
    // The commands of the palette windows (the symbol selector, its pages,
    // the recent-tools switch), which the view handles through its host.
    virtual void RunPaletteWindowCommand(int /*nCommand*/) {}
    virtual bool IsPaletteWindowCommandChecked(int /*nCommand*/) const { return false; }
    // The voice buttons of the mode pages show the voice (1 to 4) and
    // whether voices are shown in colour.
    virtual void SetVoiceButtons(int /*nVoice*/, bool /*bVisible*/) {}
    // The drop-down list of the view's document's undo steps (57643) or
    // redo steps (57644) under that button of the current mode page.
    virtual void ShowUndoRedoList(int /*nCommand*/, CView* /*pView*/) {}
    // The Hidden Symbols button of every mode page shows the picture of the
    // mode switched on or off.
    virtual void SetHiddenSymbolsButton(bool /*bOn*/) {}
    // The screen point under the lower left corner of the Voice Color
    // button of the current mode page; false without one.
    virtual bool GetVoiceButtonCorner(int& /*x*/, int& /*y*/) const { return false; }
    // The mode tab bar shows its "Note Editor" page.
    virtual void ShowNoteEditorPage() {}
};

// The main window as the score view's host, or null while there is none.
IScoreViewHost* GetScoreViewHost();

} // namespace tv
