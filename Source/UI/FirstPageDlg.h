#pragma once
// "Header": the title, composer and part name printed at the top of a
// part's first page, whether each shows, and the font and colour of the
// title and composer lines. It only collects values.

#include "Mac/MacMFC/Dialog.h"
#include "Score/Pagging/EditDialogHooks.h"

namespace tv {

class CFirstPageDlg : public CDialog {
public:
    static constexpr UINT IDD = 170;
    static constexpr int IDC_SHOW_TITLE = 1040;
    static constexpr int IDC_SHOW_COMPOSER = 1041;
    static constexpr int IDC_SHOW_PART_NAME = 1042;
    static constexpr int IDC_TITLE = 1152;
    static constexpr int IDC_COMPOSER = 1153;
    static constexpr int IDC_PART_NAME = 1154;
    // An edit's check box is this far below it.
    static constexpr int CHECK_OFFSET = 112;
    static constexpr int IDC_TITLE_FONT = 2012;
    static constexpr int IDC_TITLE_COLOR = 2013;
    static constexpr int IDC_COMPOSER_FONT = 2016;
    static constexpr int IDC_COMPOSER_COLOR = 2017;
    // Screen fonts, effects, TrueType fonts only.
    static constexpr DWORD FONT_FLAGS = 0x40101;

    explicit CFirstPageDlg(CWnd* pParent = nullptr);
    ~CFirstPageDlg() override;

    // Runs the dialog over the record; on OK it holds the answer.
    static int Run(tagPageHeader& header);

    // The first character typed into an empty edit ticks its line.
    void OnTextChanged(int nEditId);
    void OnTitleFont();
    void OnComposerFont();
    void OnTitleColor();
    void OnComposerColor();

    tagPageHeader m_header;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    static void ChooseFont(LOGFONT& font, COLORREF& color);
    static void ChooseColor(COLORREF& color);
};

} // namespace tv
