#pragma once
// The message box with a check box under its message, for questions and
// notices the user may dismiss for good. The box remembers nothing: the
// caller reads the check state afterwards and keeps the answer. Every run
// needs a show operation first; the end of a run clears what it prepared.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

class QAbstractButton;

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
    // Buttons with texts of their own (string ids): one button without a
    // second id, two without a third, else three; the extra type bits (the
    // icon) are added. The default button is 1, 2 or 3 (-1 for the first).
    int ShowMessageWithButtons(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nButton1ID, UINT nButton2ID,
                               UINT nButton3ID, UINT nExtraType, int nCheckState, int nDefaultButton);
    // A two-button question without the check box; the check state stays.
    int AskWithButtons(UINT nCaptionID, const CString& strMessage, UINT nButton1ID, UINT nButton2ID);

    // Run a box of their own under the main window (or the parent given).
    // The state pointer gives the initial check state and takes the final
    // one; without it the box starts ticked.
    static int Show(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nType, int* pCheckState = nullptr,
                    CWnd* pParent = nullptr);
    static int ShowWithButtons(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nButton1ID, UINT nButton2ID,
                               UINT nButton3ID, UINT nExtraType, int* pCheckState = nullptr, int nDefaultButton = -1);
    // ShowWithButtons with the button texts as strings; an empty text counts
    // as a missing button.
    static int ShowWithButtonTexts(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, const CString& strButton1,
                                   const CString& strButton2, const CString& strButton3, int* pCheckState = nullptr);

    // -1 without showing anything when no show operation prepared the box.
    int DoModal() override;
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
    BOOL m_bCustomButtonTexts = FALSE;
    CString m_strButton1;
    CString m_strButton2;
    CString m_strButton3;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Moves the default to the second or third button when asked.
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    // Clears the prepared flag and the custom button texts.
    void OnDestroy() override;

private:
    // The first, second or third button of the form; null before it exists.
    QAbstractButton* GetButton(int nButton) const;
    // Custom texts, the button set of the buttons given and the extra type
    // bits; prepares the box.
    void PrepareButtons(const CString& strButton1, const CString& strButton2, const CString& strButton3, bool bSecond,
                        bool bThird, UINT nExtraType);
    // The answers of the three buttons of the type's set; 0 for a hidden one.
    void GetButtonResults(int* pResults) const;
};

} // namespace tv
