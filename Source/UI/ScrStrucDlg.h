#pragma once
// "Score Structure": the structure table of the open score documents drawn
// as four columns of boxes joined by lines (documents, score parts, parts,
// voices), edited with buttons, a context menu and drag and drop; "Apply
// to New" checks the result and commits it for the structure model. With
// it the control that draws the table and "Item Properties".

#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "UI/ScrStrucTable.h"

#include <memory>

class QObject;
class QPainter;
class QScrollBar;
class QWidget;

namespace tv {

// Draws the table on the dialog's paint frame and answers hit tests.
class CScrStrucCtrl : public CStatic {
public:
    static constexpr int ROW_HEIGHT = 19;
    static constexpr int COLUMN_GAP = 40;

    CScrStrucCtrl();
    ~CScrStrucCtrl() override;

    void OnDraw(CDC* pDC) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void DrawStructure(QPainter& painter) const;
    // The column and slot under the point (control coordinates); FALSE
    // when the point is in no shown column or above the first slot.
    BOOL HitTest(CPoint point, int& nColumn, int& nSlot) const;
    // The row's box in control coordinates, scrolled.
    CRect GetRowRect(const tagScrStrucPos& pos) const;
    int GetScrollOffset() const { return m_rcView.top; }

    CScrStrucTable* m_pTable = nullptr;
    int m_nColumnWidth = 0;
    int m_nRowHeight = ROW_HEIGHT;
    // Its top is the scroll offset in pixels.
    CRect m_rcView;
};

// "Item Properties": a row's name, editable unless it is a voice, and
// where it comes from.
class CScrStrucInfoDlg : public CDialog {
public:
    static constexpr UINT IDD = 133;
    static constexpr int IDC_NAME = 1152;
    static constexpr int IDC_INFO = 1153;

    explicit CScrStrucInfoDlg(CWnd* pParent = nullptr);
    ~CScrStrucInfoDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strInfo;
    CString m_strName;
    int m_bNameEditable = 1;
};

class CScrStrucDlg : public CDialog {
public:
    static constexpr UINT IDD = 132;
    static constexpr int IDC_ADD = 1024;
    static constexpr int IDC_REMOVE = 1025;
    static constexpr int IDC_DUPLICATE = 1026;
    static constexpr int IDC_RESET = 1027;
    static constexpr int IDC_ARRANGE = 1028;
    static constexpr int IDC_JOIN = 1030;
    static constexpr int IDC_ISOLATE = 1031;
    static constexpr int IDC_SHOW_VOICES = 1040;
    static constexpr int IDC_STRUCTURE = 1119;
    static constexpr int IDC_SCROLLBAR = 1168;
    // The kind menu's entries: document, score part, part, voice.
    static constexpr UINT ID_INSERT_DOCUMENT = 256;
    // Application setting: warn when a voice move is refused.
    static constexpr UINT PROPERTY_WARN_VOICE_MOVE = 81;

    explicit CScrStrucDlg(CWnd* pParent = nullptr);
    ~CScrStrucDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void AttachControls() override;

    virtual void OnAdd();
    virtual void OnRemove();
    virtual void OnIsolate();
    virtual void OnDuplicate();
    virtual void OnReset();
    virtual void OnArrange();
    virtual void OnJoin();
    virtual void OnShowVoices();
    virtual void OnProperties();
    virtual void OnInsertKind(UINT nID);

    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // The scroll bar's action (QAbstractSlider::SliderAction).
    void OnScrollAction(int nAction);

    void LayoutHeaders();
    void UpdateScrollBar(BOOL bRedraw);
    void UpdateButtons();
    BOOL ScrollToSlot(int nSlot);
    int InsertRowAt(int nColumn, int nSlot);

    // The structure the dialog opens with; after OK the accepted result.
    CScrStrucTable m_committed;
    CScrStrucTable m_working;
    CScrStrucCtrl m_ctrl;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    struct DragState {
        tagScrStrucPos source;
        int nLastColumn = -1;
        int nLastSlot = -1;
        int nSelectedAtPress = 0;
        bool bWasSelected = false;
        bool bMoved = false;
    };

    void LoadWorkingTable();
    void CommitWorkingTable();
    void Redraw();
    void RefreshAfterRemoval();
    QScrollBar* ScrollBar() const;
    QWidget* PaintFrame() const;
    // A row hit at the point; (-1, -1) when none.
    tagScrStrucPos RowAtPoint(CPoint point, int& nColumn, int& nSlot) const;
    bool IsInsideControl(CPoint point) const;
    void ShowRefusedMoveWarning();
    void MoveViewTo(int nOffset);

    DragState m_drag;
    bool m_bRefused = false;
    std::unique_ptr<QObject> m_pMouseFilter;
};

} // namespace tv
