/*
 * Runs a modal message box with an icon, a text, an optional check box and up to three buttons.
 * Show, ShowWithButtons and ShowWithButtonTexts each build a local box, pass the caller's check
 * state in, run it and copy the state back. A run must be prepared first: the members are filled
 * and m_bPrepared is set, then DoModal leads to OnInitDialog, which puts the members into the
 * widgets. GetButtonResults maps the button set in m_nType to an answer per position, and the
 * visibility of the buttons and their handlers go by it. OnDestroy ends the preparation.
 */
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <memory>

namespace tv {

namespace {

QString CheckedBoxText(const char* pszText)
{
    return QCoreApplication::translate("CCheckedMessageBox", pszText);
}

// A standard button text, read as the Win32 string loader does into a
// 16-byte buffer.
QString CheckedBoxButtonText(UINT nID)
{
    char szText[16] = {};
    // The size counts the terminator, so at most 15 bytes of text come through.
    LoadStringA(nullptr, nID, szText, sizeof(szText));
    return QString::fromUtf8(szText);
}

// A text by string id; the application-title id is the program's title.
CString CheckedBoxString(UINT nID)
{
    if (nID == CCheckedMessageBox::CAPTION_PROGRAM_TITLE)
        return CString("Tonvia 64");
    CString strText;
    strText.LoadString(nID);
    return strText;
}

// Builds the form with placeholder texts, which OnInitDialog replaces by looking the widgets up
// under their registered ids. The unique_ptr owns the dialog until release hands it to the caller;
// the child widgets belong to the form.
TVQtDialog* BuildCheckedMessageBoxForm(CCheckedMessageBox* pBox)
{
    QWidget* pParentWidget = GetDialogParentWidget(pBox->m_pParentWnd);
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pBox);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CCheckedMessageBox");
    pDialog->setWindowTitle(CheckedBoxText("[Message Box Title]"));
    pDialog->resize(523, 229);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pIcon = new QLabel(CheckedBoxText("Icon"), pForm);
    pIcon->setObjectName("label");
    RegisterDialogItem(pIcon, CCheckedMessageBox::IDC_ICON);
    pGrid->addWidget(pIcon, 0, 0);
    auto* pMessage = new QLabel(CheckedBoxText("[Message Text] [Message Text]"), pForm);
    pMessage->setObjectName("label2");
    pMessage->setTextFormat(Qt::AutoText);
    pMessage->setWordWrap(true);
    pMessage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    RegisterDialogItem(pMessage, CCheckedMessageBox::IDC_MESSAGE);
    pGrid->addWidget(pMessage, 0, 1);
    auto* pCheck = new QCheckBox(CheckedBoxText("[CheckBox Text]"), pForm);
    pCheck->setObjectName("checkBox1");
    RegisterDialogItem(pCheck, CCheckedMessageBox::IDC_CHECK);
    pGrid->addWidget(pCheck, 1, 1);
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName("horizontalLayout");
    pRow->addStretch();
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtonBox->setObjectName("buttonBox");
    // The first two buttons get no item id here: GetButton finds them through the dialog's button
    // box.
    pDialog->setButtonBox(pButtonBox);
    pRow->addWidget(pButtonBox);
    auto* pThird = new QPushButton(CheckedBoxText("[Button]"), pForm);
    pThird->setObjectName("pushButton1");
    RegisterDialogItem(pThird, CCheckedMessageBox::IDC_THIRD_BUTTON);
    // pForm as context ends the connection with the form, but pBox is a plain pointer, so the box
    // must outlive the form.
    QObject::connect(pThird, &QPushButton::clicked, pForm, [pBox] { pBox->OnThirdButton(); });
    pRow->addWidget(pThird);
    pRow->addStretch();
    pGrid->addLayout(pRow, 2, 0, 1, 2);
    return pDialog.release();
}

} // namespace

CCheckedMessageBox::CCheckedMessageBox(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The factory captures this, so it is bound to this very object and not to a copy.
    RegisterDialogFactory(this, [this] { return BuildCheckedMessageBoxForm(this); });
}

CCheckedMessageBox::~CCheckedMessageBox() = default;

int CCheckedMessageBox::ShowMessage(const CString& strCaption, const CString& strMessage, const CString& strCheckText,
                                    UINT nType, int nCheckState)
{
    m_strCaption = strCaption;
    m_strMessage = strMessage;
    m_strCheckText = strCheckText;
    // The low four bits hold the button set and the next four the icon, as for the Win32
    // MessageBox.
    m_nType = nType;
    m_nCheckState = nCheckState;
    m_bCheckBoxShown = TRUE;
    // Selects the standard texts of the button set, even if PrepareButtons set custom ones before.
    m_bCustomButtonTexts = FALSE;
    m_bPrepared = TRUE;
    return DoModal();
}

int CCheckedMessageBox::ShowMessageById(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nType,
                                        int nCheckState)
{
    return ShowMessage(CheckedBoxString(nCaptionID), CheckedBoxString(nMessageID), CheckedBoxString(nCheckTextID),
                       nType, nCheckState);
}

// Turns the presence of the second and third button into a button set. The answers follow from
// that set and not from the texts: a lone button answers IDOK, otherwise the positions answer
// IDYES, IDNO and IDCANCEL.
void CCheckedMessageBox::PrepareButtons(const CString& strButton1, const CString& strButton2, const CString& strButton3,
                                        bool bSecond, bool bThird, UINT nExtraType)
{
    m_strButton1 = strButton1;
    m_strButton2 = strButton2;
    m_strButton3 = strButton3;
    // The second button decides first: without it a third is not shown.
    UINT nButtons = MB_YESNOCANCEL;
    if (!bSecond)
        nButtons = MB_OK;
    else if (!bThird)
        nButtons = MB_YESNO;
    // nExtraType is merged in whole, so it must leave the low four bits alone. MB_YESNO (0x4) with
    // MB_ICONQUESTION (0x20) gives 0x24, which is later split again by the masks 0xF and 0xF0.
    m_nType = nButtons | nExtraType;
    m_bCustomButtonTexts = TRUE;
    m_bPrepared = TRUE;
}

int CCheckedMessageBox::ShowMessageWithButtons(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nButton1ID,
                                               UINT nButton2ID, UINT nButton3ID, UINT nExtraType, int nCheckState,
                                               int nDefaultButton)
{
    m_strCaption = CheckedBoxString(nCaptionID);
    m_strMessage = CheckedBoxString(nMessageID);
    m_strCheckText = CheckedBoxString(nCheckTextID);
    m_nCheckState = nCheckState;
    m_nDefaultButton = nDefaultButton;
    m_bCheckBoxShown = TRUE;
    // Id 0 stands for an absent button and gives an empty text without a string lookup.
    const auto buttonText = [](UINT nID) { return nID != 0 ? CheckedBoxString(nID) : CString(); };
    PrepareButtons(buttonText(nButton1ID), buttonText(nButton2ID), buttonText(nButton3ID), nButton2ID != 0,
                   nButton3ID != 0, nExtraType);
    return DoModal();
}

int CCheckedMessageBox::AskWithButtons(UINT nCaptionID, const CString& strMessage, UINT nButton1ID, UINT nButton2ID)
{
    m_strCaption = CheckedBoxString(nCaptionID);
    m_strMessage = strMessage;
    m_strCheckText.Empty();
    m_bCheckBoxShown = FALSE;
    // Two buttons make an MB_YESNO set, so the first answers IDYES and the second IDNO. The extra
    // type 0 has no icon bits, which leaves the warning icon.
    PrepareButtons(CheckedBoxString(nButton1ID), CheckedBoxString(nButton2ID), CString(), true, false, 0);
    return DoModal();
}

int CCheckedMessageBox::Show(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nType, int* pCheckState,
                             CWnd* pParent)
{
    CCheckedMessageBox box(pParent != nullptr ? pParent : AfxGetMainWnd());
    // Without a state pointer the check box starts checked, and the user's choice is not reported.
    const int nResult =
        box.ShowMessageById(nCaptionID, nMessageID, nCheckTextID, nType, pCheckState != nullptr ? *pCheckState : 1);
    // A box closed by one of its buttons has passed UpdateData(TRUE), so m_nCheckState holds the
    // user's choice by now.
    if (pCheckState != nullptr)
        *pCheckState = box.m_nCheckState;
    return nResult;
}

int CCheckedMessageBox::ShowWithButtons(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nButton1ID,
                                        UINT nButton2ID, UINT nButton3ID, UINT nExtraType, int* pCheckState,
                                        int nDefaultButton)
{
    CCheckedMessageBox box(AfxGetMainWnd());
    const int nResult = box.ShowMessageWithButtons(nCaptionID, nMessageID, nCheckTextID, nButton1ID, nButton2ID,
                                                   nButton3ID, nExtraType, pCheckState != nullptr ? *pCheckState : 1,
                                                   nDefaultButton);
    if (pCheckState != nullptr)
        *pCheckState = box.m_nCheckState;
    return nResult;
}

int CCheckedMessageBox::ShowWithButtonTexts(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID,
                                            const CString& strButton1, const CString& strButton2,
                                            const CString& strButton3, int* pCheckState)
{
    CCheckedMessageBox box(AfxGetMainWnd());
    box.m_strCaption = CheckedBoxString(nCaptionID);
    box.m_strMessage = CheckedBoxString(nMessageID);
    box.m_strCheckText = CheckedBoxString(nCheckTextID);
    box.m_nCheckState = pCheckState != nullptr ? *pCheckState : 1;
    // Here the texts themselves decide which buttons exist. With an empty second text the third is
    // dropped as well: "A", "", "C" shows only "A", which answers IDOK.
    box.PrepareButtons(strButton1, strButton2, strButton3, !strButton2.IsEmpty(), !strButton3.IsEmpty(), 0);
    const int nResult = box.DoModal();
    if (pCheckState != nullptr)
        *pCheckState = box.m_nCheckState;
    return nResult;
}

int CCheckedMessageBox::DoModal()
{
    // None of the button answers is -1, so a caller can tell a refused run from a choice.
    if (!m_bPrepared)
        return -1;
    return CDialog::DoModal();
}

void CCheckedMessageBox::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Works in the direction of pDX: the button handlers call UpdateData(TRUE), which brings the
    // check box state into m_nCheckState.
    DDX_Check(pDX, IDC_CHECK, m_nCheckState);
}

// Fills three entries, one per button position; 0 means that the position has no button. For
// m_nType 0x24 the mask leaves 4, MB_YESNO, and the entries are IDYES, IDNO and 0. MB_OK and
// unknown sets share the default. A new set needs a row in STANDARD_TEXTS too.
void CCheckedMessageBox::GetButtonResults(int* pResults) const
{
    switch (m_nType & 0xF) {
    case MB_OKCANCEL: pResults[0] = IDOK, pResults[1] = IDCANCEL, pResults[2] = 0; break;
    case MB_ABORTRETRYIGNORE: pResults[0] = IDABORT, pResults[1] = IDRETRY, pResults[2] = IDIGNORE; break;
    case MB_YESNOCANCEL: pResults[0] = IDYES, pResults[1] = IDNO, pResults[2] = IDCANCEL; break;
    case MB_YESNO: pResults[0] = IDYES, pResults[1] = IDNO, pResults[2] = 0; break;
    case MB_RETRYCANCEL: pResults[0] = IDRETRY, pResults[1] = IDCANCEL, pResults[2] = 0; break;
    default: pResults[0] = IDOK, pResults[1] = 0, pResults[2] = 0; break;
    }
}

// Takes a position from 1 to 3. Positions 1 and 2 are the Ok and Cancel buttons of the button box
// whatever their texts say, which is why OnOK answers with the first result and OnCancel with the
// second. The answer is null without a dialog or button box, so callers must check it.
QAbstractButton* CCheckedMessageBox::GetButton(int nButton) const
{
    auto* pDialog = dynamic_cast<TVQtDialog*>(m_hWnd);
    if (pDialog == nullptr)
        return nullptr;
    if (nButton == 3)
        return qobject_cast<QAbstractButton*>(tv::GetDlgItem(pDialog, IDC_THIRD_BUTTON));
    QDialogButtonBox* pBox = pDialog->buttonBox();
    return pBox != nullptr ? pBox->button(nButton == 1 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel) : nullptr;
}

BOOL CCheckedMessageBox::OnInitDialog()
{
    // Covers a creation that did not pass through the check in DoModal.
    if (!m_bPrepared) {
        EndDialog(-1);
        return FALSE;
    }
    if (!CDialog::OnInitDialog())
        return FALSE;
    auto* pDialog = dynamic_cast<TVQtDialog*>(m_hWnd);
    if (pDialog == nullptr)
        return TRUE;
    FilterQtEvents({QEvent::Show});
    pDialog->setWindowTitle(m_strCaption.ToQString());
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxWarning;
    // Without icon bits, or with a value not listed, the warning icon chosen above stays.
    switch (m_nType & 0xF0) {
    case MB_ICONHAND: icon = QStyle::SP_MessageBoxCritical; break;
    case MB_ICONQUESTION: icon = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONINFORMATION: icon = QStyle::SP_MessageBoxInformation; break;
    default: break;
    }
    const QIcon iconImage = pDialog->style()->standardIcon(icon, nullptr, pDialog);
    auto* pIcon = qobject_cast<QLabel*>(tv::GetDlgItem(pDialog, IDC_ICON));
    if (pIcon != nullptr && !iconImage.isNull()) {
        const int nSize = pDialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, pDialog);
        pIcon->setPixmap(iconImage.pixmap(nSize, nSize));
    }
    if (auto* pMessage = qobject_cast<QLabel*>(tv::GetDlgItem(pDialog, IDC_MESSAGE)))
        pMessage->setText(m_strMessage.ToQString());
    if (auto* pCheck = qobject_cast<QCheckBox*>(tv::GetDlgItem(pDialog, IDC_CHECK))) {
        pCheck->setText(m_strCheckText.ToQString());
        pCheck->setChecked(m_nCheckState != 0);
        pCheck->setVisible(m_bCheckBoxShown != FALSE);
    }
    int results[3];
    GetButtonResults(results);
    // Rows follow the numeric values of the button sets, MB_OK (0) to MB_RETRYCANCEL (5), and
    // columns the positions. The zeros stand exactly where GetButtonResults gives 0, so the loop
    // never loads text id 0.
    static constexpr UINT STANDARD_TEXTS[][3] = {
        {IDS_BUTTON_OK, 0, 0},
        {IDS_BUTTON_OK, IDS_BUTTON_CANCEL, 0},
        {IDS_BUTTON_ABORT, IDS_BUTTON_RETRY, IDS_BUTTON_IGNORE},
        {IDS_BUTTON_YES, IDS_BUTTON_NO, IDS_BUTTON_CANCEL},
        {IDS_BUTTON_YES, IDS_BUTTON_NO, 0},
        {IDS_BUTTON_RETRY, IDS_BUTTON_CANCEL, 0},
    };
    // Keeps the index inside the table: a set of 7 uses row 0, in step with the default case of
    // GetButtonResults.
    const UINT nSet = (m_nType & 0xF) <= MB_RETRYCANCEL ? (m_nType & 0xF) : MB_OK;
    const CString* customTexts[3] = {&m_strButton1, &m_strButton2, &m_strButton3};
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* pButton = GetButton(i + 1);
        if (pButton == nullptr)
            continue;
        // Unused buttons are hidden and not deleted, so GetButton still returns them; OnShowWindow
        // has to test for that.
        pButton->setVisible(results[i] != 0);
        if (results[i] != 0)
            pButton->setText(m_bCustomButtonTexts ? customTexts[i]->ToQString()
                                                  : CheckedBoxButtonText(STANDARD_TEXTS[nSet][i]));
    }
    // The first button is the default to begin with; OnShowWindow may move this to another one
    // when the box is shown.
    if (auto* pFirst = qobject_cast<QPushButton*>(GetButton(1))) {
        pFirst->setDefault(true);
        pFirst->setFocus();
    }
    return TRUE;
}

void CCheckedMessageBox::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // Only 2 and 3 name another button; with any other value the first keeps the default it got in
    // OnInitDialog.
    if (!bShow || (m_nDefaultButton != 2 && m_nDefaultButton != 3))
        return;
    // A hidden button cannot answer Enter: the default stays where it is.
    auto* pChosen = qobject_cast<QPushButton*>(GetButton(m_nDefaultButton));
    // isHidden reports the explicit hiding done in OnInitDialog, whereas isVisible would also
    // depend on the dialog being on screen.
    if (pChosen == nullptr || !pChosen->isEnabled() || pChosen->isHidden())
        return;
    if (auto* pFirst = qobject_cast<QPushButton*>(GetButton(1)))
        pFirst->setDefault(false);
    pChosen->setDefault(true);
    pChosen->setFocus();
}

void CCheckedMessageBox::OnDestroy()
{
    CDialog::OnDestroy();
    // Makes the next run prepare itself again. m_nCheckState is left alone, because the callers
    // read it after DoModal has returned.
    m_bPrepared = FALSE;
    m_bCustomButtonTexts = FALSE;
    m_strButton1.Empty();
    m_strButton2.Empty();
    m_strButton3.Empty();
}

void CCheckedMessageBox::OnOK()
{
    int results[3];
    GetButtonResults(results);
    // A failed exchange keeps the box open. The first result is non-zero in every set, so it needs
    // no test, unlike in the other two handlers.
    if (UpdateData(TRUE))
        EndDialog(results[0]);
}

void CCheckedMessageBox::OnCancel()
{
    // Escape and the close button answer as the second button; a box
    // without one stays.
    int results[3];
    GetButtonResults(results);
    // The result is tested first, so a box that stays open exchanges no data. An MB_OK box ignores
    // Escape, and an MB_YESNOCANCEL box answers it with IDNO, not IDCANCEL.
    if (results[1] != 0 && UpdateData(TRUE))
        EndDialog(results[1]);
}

void CCheckedMessageBox::OnThirdButton()
{
    int results[3];
    GetButtonResults(results);
    // The third position answers IDIGNORE or IDCANCEL, depending on the set; in sets without one
    // the button is hidden and a call here does nothing.
    if (results[2] != 0 && UpdateData(TRUE))
        EndDialog(results[2]);
}

} // namespace tv
