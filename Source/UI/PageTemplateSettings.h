#pragma once
// The page layout editor: one page layout's name, paper, orientation, size
// and margins, shown in inches or centimetres with a live preview whose
// margin lines the mouse drags. The opener fills the record before the run
// and reads the record and the typed name after OK; nothing else changes.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"
#include "Score/ScorePage.h"
#include "UI/PagePreviewWnd.h"

class QLineEdit;
class QSpinBox;

namespace tv {

class CPageTemplateSettings : public CDialog {
public:
    static constexpr UINT IDD = 131;
    static constexpr int IDC_UNIT_TOP = 1088;
    static constexpr int IDC_UNIT_RIGHT = 1089;
    static constexpr int IDC_UNIT_HEIGHT = 1090;
    static constexpr int IDC_PREVIEW = 1091;
    static constexpr int IDC_UNIT_BOTTOM = 1092;
    static constexpr int IDC_UNIT_LEFT = 1093;
    static constexpr int IDC_UNIT_WIDTH = 1094;
    static constexpr int IDC_PAPER = 1137;
    static constexpr int IDC_ORIENTATION = 1138;
    // Length edits; each one's spin box is its id + SPIN_OFFSET.
    static constexpr int IDC_WIDTH = 1152;
    static constexpr int IDC_HEIGHT = 1153;
    static constexpr int IDC_LEFT = 1154;
    static constexpr int IDC_RIGHT = 1155;
    static constexpr int IDC_TOP = 1156;
    static constexpr int IDC_BOTTOM = 1157;
    static constexpr int SPIN_OFFSET = 16;
    static constexpr int IDC_NAME = 1185;

    // Suppression bits: the editor writes an edit's text, or sets a combo.
    static constexpr int SUPPRESS_EDIT = 0x2;
    static constexpr int SUPPRESS_COMBO = 0x4;
    // Hover flags: the margin lines under the mouse.
    static constexpr int HOVER_BOTTOM = 0x01;
    static constexpr int HOVER_RIGHT = 0x02;
    static constexpr int HOVER_TOP = 0x10;
    static constexpr int HOVER_LEFT = 0x20;

    explicit CPageTemplateSettings(CWnd* pParent = nullptr);
    ~CPageTemplateSettings() override;

    // Width and height from the paper kind (standard kinds) or the record's
    // own, ordered by the orientation: landscape puts the larger first.
    void SetPaperSize();

    // The edit's number in 1/360 mm by the page units; text that is no
    // number reads as 0.
    int GetEditValue(int nEditId) const;
    // "%.1f" of the length in the unit, and the spin box in tenths.
    void SetEditValue(int nEditId, int nLength);
    void SetRecordValue(int nEditId, int nLength);
    void UpdatePreview();
    // Every control from the record; the name box takes the record's name
    // only with bRecordName, so that a typed name outlives a paper change.
    void UpdateControls(bool bRecordName);

    BOOL OnInitDialog() override;
    // Refuses, with a message, margins that are negative or leave no room
    // to print; otherwise the record keeps the name from before the read
    // and the typed one is in m_strName.
    void OnOK() override;
    void AttachControls() override;
    BOOL DestroyWindow() override;

    void OnSelchangePaperType();
    void OnSelchangeOrientation();
    void OnSpinChange(int nSpinId);
    void OnEditChange(int nEditId);

    // Points in the dialog's client coordinates.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

    // The hover flags of a point in page units.
    int HoverFlagsAt(CPoint ptPage) const;
    int GetHoverFlags() const { return m_nHover; }

    // 0 inches, otherwise centimetres.
    static int GetPageUnits();
    // 1/360 mm per unit of the page units.
    static int UnitLength();

    tagScorePage m_record;
    CPagePreviewWnd m_preview;
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The preview frame paints nothing more: Qt may delete it after this
    // object has gone.
    void DetachPreview();
    QLineEdit* Edit(int nEditId) const;
    QSpinBox* Spin(int nEditId) const;
    // The point in the preview's client coordinates; false outside it.
    bool MapToPreview(CPoint pointDialog, CPoint& ptClient) const;
    // The mouse moved over the preview with the button held.
    void DragMargins(CPoint ptPage);

    int m_nSuppress = 0;
    int m_nHover = 0;
};

} // namespace tv
