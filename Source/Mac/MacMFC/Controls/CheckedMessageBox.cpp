#include "Mac/MacMFC/Controls/CheckedMessageBox.h"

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
    LoadStringA(nullptr, nID, szText, sizeof(szText));
    return QString::fromUtf8(szText);
}

CString CheckedBoxString(UINT nID)
{
    if (nID == CCheckedMessageBox::CAPTION_PROGRAM_TITLE)
        return CString("Tonvia 64");
    CString strText;
    strText.LoadString(nID);
    return strText;
}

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
    pDialog->setButtonBox(pButtonBox);
    pRow->addWidget(pButtonBox);
    auto* pThird = new QPushButton(CheckedBoxText("[Button]"), pForm);
    pThird->setObjectName("pushButton1");
    RegisterDialogItem(pThird, CCheckedMessageBox::IDC_THIRD_BUTTON);
    QObject::connect(pThird, &QPushButton::clicked, pForm, [pBox] { pBox->OnThirdButton(); });
    pRow->addWidget(pThird);
    pRow->addStretch();
    pGrid->addLayout(pRow, 2, 0, 1, 2);
    return pDialog.release();
}

} // namespace

CCheckedMessageBox::CCheckedMessageBox(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildCheckedMessageBoxForm(this); });
}

CCheckedMessageBox::~CCheckedMessageBox() = default;

int CCheckedMessageBox::ShowMessage(const CString& strCaption, const CString& strMessage, const CString& strCheckText,
                                    UINT nType, int nCheckState)
{
    m_strCaption = strCaption;
    m_strMessage = strMessage;
    m_strCheckText = strCheckText;
    m_nType = nType;
    m_nCheckState = nCheckState;
    m_bPrepared = TRUE;
    return static_cast<int>(DoModal());
}

int CCheckedMessageBox::ShowMessageById(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nType,
                                        int nCheckState)
{
    return ShowMessage(CheckedBoxString(nCaptionID), CheckedBoxString(nMessageID), CheckedBoxString(nCheckTextID),
                       nType, nCheckState);
}

int CCheckedMessageBox::ShowMessageByIds(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nType,
                                         UINT /*nPreferenceID*/)
{
    return ShowMessageById(nCaptionID, nMessageID, nCheckTextID, nType, 0);
}

int CCheckedMessageBox::AskQuestion(UINT nCaptionID, UINT nMessageID, UINT nCheckTextID, UINT nFirstID,
                                    UINT nSecondID, UINT nThirdID, UINT nType, int nCheckState, UINT /*nPreferenceID*/)
{
    m_buttonTextIds[0] = nFirstID;
    m_buttonTextIds[1] = nSecondID;
    m_buttonTextIds[2] = nThirdID;
    const UINT nButtons = nThirdID != 0 ? MB_YESNOCANCEL : MB_YESNO;
    return ShowMessageById(nCaptionID, nMessageID, nCheckTextID, (nType & ~0xFu) | nButtons, nCheckState);
}

void CCheckedMessageBox::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CHECK, m_nCheckState);
}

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

BOOL CCheckedMessageBox::OnInitDialog()
{
    if (!m_bPrepared) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    if (!CDialog::OnInitDialog())
        return FALSE;
    auto* pDialog = dynamic_cast<TVQtDialog*>(m_hWnd);
    if (pDialog == nullptr)
        return TRUE;
    pDialog->setWindowTitle(m_strCaption.ToQString());
    if (auto* pMessage = qobject_cast<QLabel*>(tv::GetDlgItem(pDialog, IDC_MESSAGE)))
        pMessage->setText(m_strMessage.ToQString());
    if (auto* pCheck = qobject_cast<QCheckBox*>(tv::GetDlgItem(pDialog, IDC_CHECK))) {
        pCheck->setText(m_strCheckText.ToQString());
        pCheck->setVisible(m_bCheckBoxShown != FALSE);
    }
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxWarning;
    switch (m_nType & 0xF0) {
    case MB_ICONHAND: icon = QStyle::SP_MessageBoxCritical; break;
    case MB_ICONQUESTION: icon = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONINFORMATION: icon = QStyle::SP_MessageBoxInformation; break;
    default: break;
    }
    if (auto* pIcon = qobject_cast<QLabel*>(tv::GetDlgItem(pDialog, IDC_ICON))) {
        const int nSize = pDialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, pDialog);
        pIcon->setPixmap(pDialog->style()->standardIcon(icon, nullptr, pDialog).pixmap(nSize, nSize));
    }
    int results[3];
    GetButtonResults(results);
    static constexpr UINT STANDARD_TEXTS[][3] = {
        {IDS_BUTTON_OK, 0, 0},
        {IDS_BUTTON_OK, IDS_BUTTON_CANCEL, 0},
        {IDS_BUTTON_ABORT, IDS_BUTTON_RETRY, IDS_BUTTON_IGNORE},
        {IDS_BUTTON_YES, IDS_BUTTON_NO, IDS_BUTTON_CANCEL},
        {IDS_BUTTON_YES, IDS_BUTTON_NO, 0},
        {IDS_BUTTON_RETRY, IDS_BUTTON_CANCEL, 0},
    };
    const UINT nSet = (m_nType & 0xF) <= MB_RETRYCANCEL ? (m_nType & 0xF) : MB_OK;
    QAbstractButton* buttons[3] = {};
    if (QDialogButtonBox* pBox = pDialog->buttonBox()) {
        buttons[0] = pBox->button(QDialogButtonBox::Ok);
        buttons[1] = pBox->button(QDialogButtonBox::Cancel);
    }
    buttons[2] = qobject_cast<QAbstractButton*>(tv::GetDlgItem(pDialog, IDC_THIRD_BUTTON));
    for (int i = 0; i < 3; ++i) {
        if (buttons[i] == nullptr)
            continue;
        buttons[i]->setVisible(results[i] != 0);
        if (results[i] != 0)
            buttons[i]->setText(m_buttonTextIds[i] != 0 ? CheckedBoxString(m_buttonTextIds[i]).ToQString()
                                                         : CheckedBoxButtonText(STANDARD_TEXTS[nSet][i]));
    }
    const int nDefault = m_nDefaultButton >= 1 && m_nDefaultButton <= 3 && results[m_nDefaultButton - 1] != 0
                             ? m_nDefaultButton - 1
                             : 0;
    if (auto* pDefault = qobject_cast<QPushButton*>(buttons[nDefault])) {
        pDefault->setDefault(true);
        pDefault->setFocus();
    }
    return TRUE;
}

void CCheckedMessageBox::OnOK()
{
    int results[3];
    GetButtonResults(results);
    if (UpdateData(TRUE))
        EndDialog(results[0]);
}

void CCheckedMessageBox::OnCancel()
{
    // Escape and the close button answer as the second button; a box
    // without one stays.
    int results[3];
    GetButtonResults(results);
    if (results[1] != 0 && UpdateData(TRUE))
        EndDialog(results[1]);
}

void CCheckedMessageBox::OnThirdButton()
{
    int results[3];
    GetButtonResults(results);
    if (results[2] != 0 && UpdateData(TRUE))
        EndDialog(results[2]);
}

} // namespace tv
