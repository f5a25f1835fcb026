#pragma once
// The message box with a check box under its message, for questions and
// notices the user may dismiss for good. The box remembers nothing: the
// caller reads the check state afterwards and keeps the answer.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CCheckedMessageBox : public CDialog {
public:
    static constexpr UINT IDD = 180;
    static constexpr int IDC_ICON = 1088;
    static constexpr int IDC_MESSAGE = 1089;
    static constexpr int IDC_CHECK = 1040;
    static constexpr int IDC_THIRD_BUTTON = 1024;
    // The caption id that stands for the program's title.
    static constexpr UINT CAPTION_PROGRAM_TITLE = 0xE000;

    explicit CCheckedMessageBox(CWnd* pParent = nullptr);
    ~CCheckedMessageBox() override;

    // Runs the box with the standard texts of the type's button set (its
    // low four bits) and the type's icon; the id of the button that ended
    // it, as a Win32 message box answers.
    int ShowMessage(const CString& strCaption, const CString& strMessage, const CString& strCheckText, UINT nType,
                    int nCheckState);
    // ShowMessage with the three texts loaded by string id; caption 0xE000
    // is the program title.
    int ShowMessageById(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nType, int nCheckState);
    // For callers that keep an ask-preference: the box starts unticked; the
    // preference stays the caller's to change.
    int ShowMessageByIds(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nType, UINT nPreferenceID);
    // A question with buttons of its own texts (string ids): Yes and No
    // without a third text, Yes, No and Cancel with one; IDYES answers the
    // first. The type gives the icon; the preference stays the caller's.
    int AskQuestion(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nFirstID, UINT nSecondID,
                    UINT nThirdID, UINT nType, int nCheckState, UINT nPreferenceID);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The third button was clicked.
    void OnThirdButton();

    int m_nCheckState = 0;
    int m_nDefaultButton = -1;
    BOOL m_bPrepared = FALSE;
    BOOL m_bCheckBoxShown = TRUE;
    CString m_strCaption;
    CString m_strMessage;
    CString m_strCheckText;
    UINT m_nType = 0;
    // Button texts by string id in place of the standard ones; 0 keeps one.
    UINT m_buttonTextIds[3] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The answers of the three buttons of the type's set; 0 for a hidden one.
    void GetButtonResults(int* pResults) const;
};

} // namespace tv
