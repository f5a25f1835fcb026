#pragma once
// The chord editor: a chord's label on the "Label" tab and its fretboard
// diagram on the "Frets" tab, drawn with markers, mutes and barres by mouse.
// In Add mode it adds chords to a library and stays open ("Add", "Done");
// in Change mode only the diagram changes and OK closes it.

#include "Mac/MacMFC/Controls/TabCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/GuitarChordChunk.h"
#include "UI/GuchCtrl.h"

#include <memory>

namespace tv {

class CGuchLibrary;

class CGuchEditDlg : public CDialog {
public:
    static constexpr UINT IDD = 211;
    static constexpr int IDC_TABS = 2007;
    static constexpr int IDC_POSITION = 1142;
    static constexpr int IDC_FRETS_PREVIEW = 1153;
    static constexpr int IDC_GRID = 1141;
    // The marking tools, also their cursors' ids.
    static constexpr int TOOL_STRING_MARKER = 1024;
    static constexpr int TOOL_MUTE_MARKER = 1025;
    static constexpr int TOOL_BARRE_MARKER = 1026;
    static constexpr int IDC_CLEAR = 1027;
    static constexpr int IDC_COPY = 1028;
    static constexpr int IDC_PASTE = 1029;
    // The cursor while a barre is dragged.
    static constexpr WORD CURSOR_BARRE_DRAG = 1039;

    // Title 102 with a library is Add mode; 103 without one Change mode.
    CGuchEditDlg(UINT nTitleId, CWnd* pParent, CGuchLibrary* pLibrary);
    ~CGuchEditDlg() override;

    bool IsAddMode() const { return m_pLibrary != nullptr; }
    CGuitarChordChunk& GetWorkingChord() { return m_working; }
    CGuchCtrl& GetDiagram() { return m_diagram; }
    // How many chords Add put into the library during the last run.
    int GetAddedCount() const { return m_nAdded; }
    // The marking tool every editor starts with: the one last chosen.
    static int GetCurrentTool();

    BOOL OnInitDialog() override;
    // The diagram paints the "matrix".
    void AttachControls() override;
    // Change mode closes; Add mode adds the chord (asking first when its
    // label is in the library already) and stays open.
    void OnOK() override;

    // The "matrix": the tool's mark at the string and row clicked, a barre
    // dragged from string to string, a right click clearing a string.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;

    void OnLabelChanged();
    void OnLabelButton(int nButtonId);
    void OnSelectTool(int nTool);
    void OnGridChanged();
    void OnPositionChanged();
    void OnClear();
    void OnCopy();
    void OnPaste();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The diagram changed: repaint it, then refresh later.
    void DiagramChanged();
    // A task for later that does nothing once the dialog is gone: in Add
    // mode "Add" is enabled only while the chord is not in the library.
    void PostRefresh();
    void RefreshAddButton();
    // The two selectors from the chord; a value not in a table keeps its
    // item.
    void ShowSelectors();
    void ShowLabel();
    void AddWorkingChord();

    CGuitarChordChunk m_working;
    CGuchCtrl m_diagram;
    CTabCtrl m_tabs;
    UINT m_nTitleId;
    CGuchLibrary* m_pLibrary;   // not owned; null in Change mode
    int m_nBarreStart = -1;     // the string a barre drag started at
    int m_nAdded = 0;
    // Deferred refreshes hold it weakly; it goes with the dialog.
    std::shared_ptr<CGuchEditDlg> m_pSelf;
};

} // namespace tv
