#pragma once
// "Paste options dialog": how bars pasted at a barline are placed. Every
// click goes straight into the clipboard's paste options, so Cancel stops
// the paste but keeps what was clicked.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CScoreClipboard;

class CDialogPaste : public CDialog {
public:
    static constexpr UINT IDD = 308;
    static constexpr int IDC_SHOW_BEFORE = 2041;
    static constexpr int IDC_PASTE_BEFORE = 2042;
    static constexpr int IDC_PASTE_AFTER = 2043;
    static constexpr int IDC_INSERT = 2044;
    static constexpr int IDC_MERGE = 2045;
    static constexpr int IDC_REPLACE = 2099;

    explicit CDialogPaste(CWnd* pParent = nullptr);
    ~CDialogPaste() override;

    // The score library's runner: the dialog over the clipboard's options.
    static int Run(CScoreClipboard& clipboard);

    BOOL OnInitDialog() override;

    void OnPlaceChanged();
    void OnModeChanged();
    void OnShowBeforeToggled();
    void OnBeforeToggled();
    void OnAfterToggled();
    void OnInsertToggled();
    void OnMergeToggled();
    void OnReplaceToggled();

    // Set by the caller before DoModal.
    CScoreClipboard* m_pClipboard = nullptr;

private:
    void Uncheck(int nId);
    void EnablePlace(BOOL bEnable);
};

} // namespace tv
