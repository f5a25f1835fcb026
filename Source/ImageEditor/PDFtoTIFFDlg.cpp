/*
 * Builds a window with two read-only path fields as a Qt form behind an MFC-style dialog class.
 * The constructor registers a factory for the form, the form registers each field under its
 * control ID, and DoDataExchange moves the path strings by those IDs. The strings must be set
 * before the exchange that fills the fields.
 */
#include "ImageEditor/PDFtoTIFFDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace tv {

namespace {

QString ConversionNoticeText(const char* pszText)
{
    return QCoreApplication::translate("CPDFtoTIFFDlg", pszText);
}

TVQtDialog* BuildConversionNoticeForm(CPDFtoTIFFDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    // Owns the form until it is complete; release then hands it to the caller.
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    pDialog->setObjectName("CPDFtoTIFFDlg");
    pDialog->setWindowTitle(ConversionNoticeText("PDF to Tiff conversion"));
    pDialog->resize(394, 143);
    auto* pLayout = new QVBoxLayout(pDialog.get());
    const auto addLabel = [&](const char* pszName, const char* pszText) {
        auto* pLabel = new QLabel(ConversionNoticeText(pszText), pDialog.get());
        pLabel->setObjectName(pszName);
        pLayout->addWidget(pLabel);
    };
    const auto addPath = [&](const char* pszName, int nID) {
        auto* pEdit = new QLineEdit(pDialog.get());
        pEdit->setObjectName(pszName);
        pEdit->setReadOnly(true);
        pLayout->addWidget(pEdit);
        // Without this registration the ID used by DDX_Text would have no Qt widget behind it.
        RegisterDialogItem(pEdit, nID);
    };
    addLabel("static0", "Tonvia is converting the PDF file to TIF:");
    addPath("edit1", CPDFtoTIFFDlg::IDC_PDF_PATH);
    addLabel("static1", "Converted file will be saved as ");
    addPath("edit4", CPDFtoTIFFDlg::IDC_TIFF_PATH);
    addLabel("static2", "Please wait...");
    return pDialog.release();
}

} // namespace

CPDFtoTIFFDlg::CPDFtoTIFFDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The factory captures this dialog's address, so it may only run while the dialog exists.
    RegisterDialogFactory(this, [this] { return BuildConversionNoticeForm(this); });
}

CPDFtoTIFFDlg::~CPDFtoTIFFDlg() = default;

void CPDFtoTIFFDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PDF_PATH, m_strPdfPath);
    DDX_Text(pDX, IDC_TIFF_PATH, m_strTiffPath);
}

} // namespace tv
