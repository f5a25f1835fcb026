#pragma once
// The small dialogs of "Text style": the user's style library, from which
// styles are picked to load or removed, and the name of a new style.

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"
#include "Score/ETextStyleMgr.h"

namespace tv {

// Removes one element of a style table or index list; the later ones move
// down.
template <typename Array>
void RemoveTextStyleEntry(Array& array, int nIndex)
{
    for (int i = nIndex; i + 1 < array.GetSize(); ++i)
        array.SetAt(i, array[i + 1]);
    array.SetSize(array.GetSize() - 1);
}

class CTextStylesLibDialog : public CDialog {
public:
    static constexpr UINT IDD = 341;
    static constexpr int IDC_LIST = 2034;
    static constexpr int IDC_REMOVE = 2012;

    // The library is the opener's.
    explicit CTextStylesLibDialog(CETextStyleLib* pLib, CWnd* pParent = nullptr);
    ~CTextStylesLibDialog() override;

    BOOL OnInitDialog() override;
    // The selected styles go from the library to the removed ones.
    void OnRemove();
    // The selected styles are the chosen ones.
    void OnOK() override;
    // Removed styles go back, at the library's end.
    void OnCancel() override;

    CETextStyleLib* m_pLib;   // not owned
    CETextStyleMgr m_chosen;
    CETextStyleMgr m_removed;
    CListBox m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void FillList();
};

class CTextStylesNewDlg : public CDialog {
public:
    static constexpr UINT IDD = 209;
    static constexpr int IDC_NAME = 1152;

    explicit CTextStylesNewDlg(CWnd* pParent = nullptr);
    ~CTextStylesNewDlg() override;

    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
