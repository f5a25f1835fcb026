#pragma once
// "Instrument Templates": edits a copy of a score's instrument templates in
// place (name, abbreviation, program or drum key, transposition) with their
// colours in a strip beside the list; adds templates, loads the user's
// default list "instemp.def" or the built-in one, and can store the table
// as the user's default. Colours stay in the rows until OK.

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"
#include "Score/InstrumentTemplateSet.h"

#include <array>
#include <memory>

namespace tv {

class CInstrumentTemplatesDialog;
class CScore;

// The template list: its rows are drawn by the dialog, and a scroll
// repaints the colour strip.
class CVoiceColorsListBox : public CListBox {
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Every code but the end of a scroll (8) repaints the strip.
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

    CInstrumentTemplatesDialog* m_pDialog = nullptr;   // not owned
};

// The colour strip: one swatch beside each visible row of the list, in the
// row's item data.
class CVoiceColorsStatic : public CStatic {
public:
    void OnDraw(CDC* pDC) override;

    CInstrumentTemplatesDialog* m_pDialog = nullptr;   // not owned
};

class CInstrumentTemplatesDialog : public CDialog {
public:
    static constexpr UINT IDD = 137;
    static constexpr int IDC_ADD = 1025;
    static constexpr int IDC_DEFAULT = 1026;
    static constexpr int IDC_RESET_DEFAULT = 1027;
    static constexpr int IDC_APPLY_SETTINGS = 1168;
    static constexpr int IDC_LIST = 1120;
    static constexpr int IDC_COLORS = 1088;
    static constexpr int IDC_HEADER_NAME = 1172;
    static constexpr int IDC_HEADER_ABBREVIATION = 2119;
    static constexpr int IDC_HEADER_INSTRUMENT = 2120;
    static constexpr int IDC_HEADER_TRANSPOSE = 2121;
    static constexpr int IDC_INSTRUMENT_SCHEME = 1138;
    static constexpr int IDC_DRUM_SCHEME = 1143;
    static constexpr int IDC_TEXT_EDITOR = 1153;
    static constexpr int IDC_PROGRAM_EDITOR = 1137;
    static constexpr int IDC_DRUM_EDITOR = 1144;
    static constexpr int IDC_TRANSPOSE_EDITOR = 1142;
    static constexpr int IDC_UNUSED_COMBO = 1139;
    static constexpr int IDC_CHANNEL_COMBO = 1140;
    static constexpr int IDC_UNUSED_LABEL = 1089;

    static constexpr int COLUMN_NAME = 0;
    static constexpr int COLUMN_ABBREVIATION = 1;
    static constexpr int COLUMN_INSTRUMENT = 2;
    static constexpr int COLUMN_TRANSPOSE = 3;
    static constexpr int COLUMN_COUNT = 4;
    static constexpr int MAX_TRANSPOSE = 24;
    static constexpr COLORREF PERCUSSION_TEXT_COLOR = 255;

    explicit CInstrumentTemplatesDialog(CWnd* pParent = nullptr);
    ~CInstrumentTemplatesDialog() override;

    // Runs the dialog over a copy of the table; on OK the copy holds the
    // answer for its opener to apply.
    static int Run(CInstrumentTemplateSet& templates, CScore* pScore);

    BOOL OnInitDialog() override;
    // With an editor open: commits it and stays open.
    void OnOK() override;
    // With an editor open: closes it unchanged and stays open.
    void OnCancel() override;
    void OnAdd();
    void OnDefault();
    void OnResetDefault();
    void OnInstrumentScheme();
    void OnDrumScheme();
    // A press in the dialog: commits an open edit, then opens the editor
    // of the list cell under the point or selects the row beside the strip.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // On the strip: the colour of the row beside it.
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;

    // Opens the editor of the cell; a percussion template has none for its
    // transposition. FALSE when nothing opened.
    BOOL OpenEditor(int nRow, int nColumn);
    BOOL IsEditing() const { return m_nEditRow >= 0; }
    void CommitEdit();
    void CloseEditor();
    void DrawTemplateRow(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // The row beside a strip point (strip client coordinates); -1 for none.
    int RowOfStripPoint(int y) const;
    // The x ends of columns 0 to 2 in list coordinates, from the headers.
    std::array<int, 3> ColumnBoundaries() const;
    void RepaintStrip();

    CStatic m_headers[COLUMN_COUNT];
    CVoiceColorsStatic m_colors;
    CVoiceColorsListBox m_list;
    CInstrumentTemplateSet m_templates;
    std::unique_ptr<CInstrumentTemplateSet> m_pBuiltIn;
    bool m_bAddOnOpen = false;
    int m_nInitialRow = 0;
    int m_nEditColumn = 0;
    int m_nEditRow = -1;
    CString m_strSelectedName;
    bool m_bHasSelection = false;
    CScore* m_pScore = nullptr;   // not owned
    // Lets a posted task find out whether the dialog still exists.
    std::shared_ptr<CInstrumentTemplatesDialog*> m_pSelf;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Rows afresh from the table, each with its colour; the selected and
    // top rows stay.
    void FillList();
    // After "Default" or "Reset Default": the previous row, or row 0.
    void RefillAfterLoad();
    // "instemp.def" written; a failure is reported.
    void SaveDefaultList();
    CWnd* EditorOf(int nColumn, int nRow) const;
    bool IsEditorVisible(int nId) const;
    void EnableAdd();
};

} // namespace tv
