#pragma once
// "Text style": edits a copy of a score's text-style table (fonts, colours,
// frames), adds styles, deletes any but the six standard ones, and trades
// styles with the user's library. The opener's table changes only on OK,
// and keeps every record in its place: a deleted style stays in the table,
// its texts moved to style 0 by the command that ran the dialog.

#include "Mac/MacMFC/Array.h"
#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"
#include "Score/ETextStyleMgr.h"

namespace tv {

class COperationManager;
class CScore;

// The preview: the sample text (or the style's name) in a style of a table.
class CTextCtrl : public CStatic {
public:
    // White, then the text through the score's text drawer at zoom 1.0 from
    // (8, 8), with the style's frame.
    void OnDraw(CDC* pDC) override;

    int m_nStyle = 0;
    const CETextStyleMgr* m_pStyles = nullptr;   // not owned
    CString m_strText;
};

class CTextStylesDlg : public CDialog {
public:
    static constexpr UINT IDD = 208;
    static constexpr int IDC_LIST = 1120;
    static constexpr int IDC_PREVIEW = 1076;
    static constexpr int IDC_SELECT_FONT = 1025;
    static constexpr int IDC_SELECT_COLOR = 1027;
    static constexpr int IDC_ADD_STYLE = 1024;
    static constexpr int IDC_DELETE_STYLE = 1026;
    static constexpr int IDC_SAVE_STYLE = 2012;
    static constexpr int IDC_LOAD_STYLES = 2016;
    // The Win32 flags of the font dialog: screen fonts, effects and the
    // initial font.
    static constexpr DWORD FONT_DIALOG_FLAGS = 0x40101;

    CTextStylesDlg(CETextStyleMgr& styles, const CString& strSample, CWnd* pParent = nullptr);
    ~CTextStylesDlg() override;

    BOOL OnInitDialog() override;
    // The preview paints the example frame.
    void AttachControls() override;
    // Records that came from the opener go back to their places; added ones
    // are appended.
    void OnOK() override;

    void OnSelChange();
    // The frame check box or its shape changed.
    void OnAttributes();
    void OnSelectFont();
    void OnSelectColor();
    void OnAddStyle();
    void OnDeleteStyle();
    void OnSaveStyle();
    void OnLoadStyles();

    // The current style; record 0 with none.
    const tagETextStyle& CurrentStyle() const;
    // The working index a row stands for.
    int RowStyle(int nRow) const;

    int m_nCount = 0;
    int m_nCurrent = 0;
    int m_nLastTarget = -1;
    CETextStyleMgr* m_pTarget;   // not owned
    CETextStyleMgr m_styles;
    CString m_strSample;
    int m_bLocked = 0;
    CArray<int> m_deleted;
    CArray<int> m_targetIndex;
    CListBox m_list;
    CTextCtrl m_preview;
    CButton m_btnSave;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // "Delete style" and "Save Style..." only from style 6 on; the preview
    // follows the current style.
    void ApplyEnabling();
    // Appends a record as an added style with its row.
    void AppendStyle(const tagETextStyle& style);
    // The library opened for a change: a user file that did not load is
    // written over only when the user agrees. FALSE when the user keeps it.
    BOOL ConfirmLibraryOverwrite(CETextStyleLib& library);
    // Writes the library and reports a failed write.
    void SaveLibrary(CETextStyleLib& library);
    // Changes the current style's record (none: nothing), then redraws.
    void WriteCurrent(const tagETextStyle& style);
};

// Runs the dialog over a score's table and turns its answer into one undo
// step "Change text styles".
class CTextStylesCommand {
public:
    CTextStylesCommand(CScore& score, COperationManager* pManager) : m_score(score), m_pManager(pManager) {}

    // The index, in the table handed back, of the style current at OK; -1
    // for Cancel, which changes nothing.
    int Run(int nStyle, BOOL bLocked);
    // Run as the editing context asks for it: from nStyle (0 when negative),
    // and nStyle holds the result; IDOK or IDCANCEL.
    static int RunForContext(CScore& score, COperationManager* pManager, BOOL bLocked, int& nStyle);

private:
    CScore& m_score;
    COperationManager* m_pManager;
};

} // namespace tv
