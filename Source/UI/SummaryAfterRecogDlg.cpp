/*
 * Turns the counts of a recognition run into a short report and lets the user choose how to go on.
 * SetStatistics has to run before the dialog opens, because OnInitDialog composes the text from
 * the stored counts and data exchange then puts it on the labels. The constructor only registers a
 * factory for the Qt form. The form's three buttons all lead to OnResultButton, which reads the
 * check box back and ends the dialog with the number of the button as its result.
 */
#include "UI/SummaryAfterRecogDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/PageScoreBuilder.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tv {

namespace {

using R = CSummaryAfterRecogDlg;

QString SummaryText(const char* pszText)
{
    // The class name is the translation context. A text without a translation comes back
    // unchanged, in English.
    return QCoreApplication::translate("CSummaryAfterRecogDlg", pszText);
}

TVQtDialog* BuildSummaryForm(CSummaryAfterRecogDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CSummaryAfterRecogDlg");
    pDialog->setWindowTitle(SummaryText("System Report"));
    pDialog->resize(545, 303);
    auto* pLayout = new QVBoxLayout(pForm);
    pLayout->setObjectName("verticalLayout");
    pLayout->setSpacing(15);
    pLayout->setContentsMargins(20, 20, 20, 20);
    auto* pReport = new QLabel(pForm);
    pReport->setObjectName("summaryLabel");
    // The control number links the label to DoDataExchange, which fills it by the same number.
    RegisterDialogItem(pReport, R::IDC_REPORT, CONTROL_KIND_STATIC);
    pLayout->addWidget(pReport);
    auto* pAdvice = new QLabel(pForm);
    pAdvice->setObjectName("infoLabel");
    pAdvice->setWordWrap(true);
    // The advice is set at nine tenths of the report's size, so 10 points become 9.
    QFont font = pReport->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    pAdvice->setFont(font);
    RegisterDialogItem(pAdvice, R::IDC_ADVICE, CONTROL_KIND_STATIC);
    pLayout->addWidget(pAdvice);
    auto* pCheck = new QCheckBox(SummaryText("Do not show System Reports anymore"), pForm);
    pCheck->setObjectName("checkBox");
    RegisterDialogItem(pCheck, R::IDC_DO_NOT_SHOW, CONTROL_KIND_CHECK_BOX);
    pLayout->addWidget(pCheck);

    auto* pButtons = new QDialogButtonBox(Qt::Horizontal, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    const std::pair<const char*, int> buttons[] = {{"Open Image Editor", R::RESULT_IMAGE_EDITOR},
                                                   {"Open Tonvia file", IDOK},
                                                   {"Open Super System", R::RESULT_SUPER_SYSTEM}};
    for (const auto& [pszText, nResult] : buttons) {
        auto* pButton = pButtons->addButton(SummaryText(pszText), QDialogButtonBox::ActionRole);
        // Without this, Qt would let Enter press whichever of these buttons has the focus; now it
        // goes to the default button, the one for IDOK.
        pButton->setAutoDefault(false);
        if (nResult != R::RESULT_IMAGE_EDITOR)
            RegisterDialogItem(pButton, nResult, CONTROL_KIND_BUTTON);
        if (nResult == IDOK)
            pButton->setDefault(true);
        // The result is copied into the lambda because the loop variable is gone by the time of a
        // click. With pForm as context, the connection ends with the form.
        QObject::connect(pButton, &QPushButton::clicked, pForm, [pDlg, nResult = nResult] { pDlg->OnResultButton(nResult); });
    }
    pLayout->addWidget(pButtons);
    return pDialog.release();
}

} // namespace

CSummaryAfterRecogDlg::CSummaryAfterRecogDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_strAdvice(LoadStringResource(IDS_RECOGNITION_REPORT_ADVICE))
{
    RegisterDialogFactory(this, [this] { return BuildSummaryForm(this); });
    SetSizeConstraints(constraintFixed, constraintFixed);
}

void CSummaryAfterRecogDlg::SetStatistics(const TRecogStatistics& statistics)
{
    // "Most" and "least" staves become the largest and smallest parts here. The values are copied,
    // so the record need not outlive the call.
    m_nSystems = statistics.nLines;
    m_nPages = statistics.nPages;
    m_nLargestParts = statistics.nMostStaves;
    m_nLargestCount = statistics.nMostCount;
    m_nLargestPage = statistics.nMostPage;
    m_nSmallestParts = statistics.nLeastStaves;
    m_nSmallestCount = statistics.nLeastCount;
    m_nSmallestPage = statistics.nLeastPage;
}

CString CSummaryAfterRecogDlg::BuildReport() const
{
    // Both numbers go into one format string, so each string resource must take exactly two
    // integers, in this order. No separator is added between the lines.
    const auto line = [](UINT nFormat, int nFirst, int nSecond) {
        CString strLine;
        strLine.Format(LoadFormatStringResource(nFormat).GetString(), nFirst, nSecond);
        return strLine;
    };
    CString strReport = line(IDS_REPORT_SYSTEMS_FOUND, m_nSystems, m_nPages);
    // The second number changes meaning with the count. With 5 parts, a count of 1 and page 3, the
    // line gets 5 and 3; with a count of 4 it gets 5 and 4, and no page is named.
    strReport += m_nLargestCount == 1 ? line(IDS_REPORT_LARGEST_ONE, m_nLargestParts, m_nLargestPage)
                                      : line(IDS_REPORT_LARGEST_MANY, m_nLargestParts, m_nLargestCount);
    strReport += m_nSmallestCount == 1 ? line(IDS_REPORT_SMALLEST_ONE, m_nSmallestParts, m_nSmallestPage)
                                       : line(IDS_REPORT_SMALLEST_MANY, m_nSmallestParts, m_nSmallestCount);
    return strReport;
}

void CSummaryAfterRecogDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DO_NOT_SHOW, m_nDoNotShowAgain);
    DDX_Text(pDX, IDC_REPORT, m_strReport);
    DDX_Text(pDX, IDC_ADVICE, m_strAdvice);
}

BOOL CSummaryAfterRecogDlg::OnInitDialog()
{
    // The report must exist before the exchange below copies it to its label.
    m_strReport = BuildReport();
    if (!CDialog::OnInitDialog())
        return FALSE;
    UpdateData(FALSE);
    return TRUE;
}

void CSummaryAfterRecogDlg::OnResultButton(int nResult)
{
    // The check box counts whichever way the user goes on.
    UpdateData(TRUE);
    // Ending comes last, so that m_nDoNotShowAgain is already up to date when the caller gets the
    // result.
    EndDialog(nResult);
}

} // namespace tv
