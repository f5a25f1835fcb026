/*
 * Asks whether a TIFF that is already there should be reused or made again. The constructor only
 * registers a factory, which builds the Qt form when it is called and tags the path field and both
 * radio buttons with item numbers. DoDataExchange uses those numbers to move the path and the
 * choice between the widgets and the public members. A caller therefore sets m_strFilePath before
 * DoModal and reads m_nChoice after IDOK.
 */
#include "ImageEditor/PdfToTiffFileExistDlg.h"

#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace tv {

namespace {

QString FileExistText(const char* pszText)
{
    return QCoreApplication::translate("CPdfToTiffFileExistDlg", pszText);
}

TVQtDialog* BuildFileExistForm(CPdfToTiffFileExistDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    // The unique_ptr owns the form until release() hands it to the caller. The widgets are
    // children of the dialog, so they are destroyed with it.
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    pDialog->setObjectName("CPdfToTiffFileExistDlg");
    pDialog->setWindowTitle(FileExistText("PDF to Tiff conversion"));
    pDialog->resize(388, 178);
    auto* pGrid = new QGridLayout(pDialog.get());
    auto* pExists = new QLabel(FileExistText("File already exists:"), pDialog.get());
    pExists->setObjectName("static0");
    auto* pPath = new QLineEdit(pDialog.get());
    pPath->setObjectName("edit1");
    pPath->setReadOnly(true);
    auto* pEarlier = new QLabel(FileExistText("It seems to be previously converted version of this pdf."), pDialog.get());
    pEarlier->setObjectName("static1");
    auto* pAgain = new TVQtRadioButtonG(FileExistText("Delete this file and convert PDF again."), pDialog.get());
    pAgain->setObjectName("radio1");
    // This matches the initial m_nChoice, CHOICE_CONVERT_AGAIN.
    pAgain->setChecked(true);
    auto* pUse = new QRadioButton(FileExistText("Don't convert PDF, just use this file."), pDialog.get());
    pUse->setObjectName("radio2");
    auto* pGroup = new QButtonGroup(pDialog.get());
    pGroup->setObjectName("buttonGroup");
    pGroup->addButton(pAgain);
    pGroup->addButton(pUse);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
    pButtonBox->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtonBox);
    // The order of this list is the order on screen, from the first label in row 0 to the button
    // box in row 5.
    int nRow = 0;
    for (QWidget* pWidget : {static_cast<QWidget*>(pExists), static_cast<QWidget*>(pPath),
                             static_cast<QWidget*>(pEarlier), static_cast<QWidget*>(pAgain),
                             static_cast<QWidget*>(pUse), static_cast<QWidget*>(pButtonBox)})
        pGrid->addWidget(pWidget, nRow++, 0);
    RegisterDialogItem(pPath, CPdfToTiffFileExistDlg::IDC_FILE_PATH);
    RegisterDialogItem(pAgain, CPdfToTiffFileExistDlg::IDC_CONVERT_AGAIN);
    RegisterDialogItem(pUse, CPdfToTiffFileExistDlg::IDC_USE_EXISTING);
    return pDialog.release();
}

} // namespace

CPdfToTiffFileExistDlg::CPdfToTiffFileExistDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildFileExistForm(this); });
}

CPdfToTiffFileExistDlg::~CPdfToTiffFileExistDlg() = default;

void CPdfToTiffFileExistDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILE_PATH, m_strFilePath);
    // Only the first button of the pair is named here. The value is a position: 0 for converting
    // again, 1 for using the file.
    DDX_Radio(pDX, IDC_CONVERT_AGAIN, m_nChoice);
}

} // namespace tv
