/*
 * Offers four actions on a chord library: save it to a file, load it from one, restore the default
 * and remove everything. A table describes the panels, and the form builder turns each entry into
 * a picture, a text and a button tied to its handler. The handlers work directly on the library
 * they were given, so there is nothing to confirm or undo when the dialog closes. Finish ends the
 * dialog with a code that tells the caller which action was run.
 */
#include "UI/GuchAdvancedDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Score/GuchLibrary.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <array>
#include <memory>

namespace tv {

namespace {

using GuchAdvanced = CGuchAdvancedDlg;

// Texts and widget names for one panel. Only pszText and pszButtonText are translated; the others
// are Qt object names and a resource path.
struct tagGuchAdvancedPanel {
    const char* pszFrame;
    const char* pszLayout;
    const char* pszPictureLabel;
    const char* pszPicture;
    const char* pszTextLabel;
    const char* pszText;
    int nButtonId;
    const char* pszButton;
    const char* pszButtonText;
};

// The order here is the order on screen. A further entry also needs its own branch in the click
// handler, where an ID that matches none of the first three runs OnClear.
constexpr std::array<tagGuchAdvancedPanel, 4> GUCH_ADVANCED_PANELS = {{
    {"frame", "gridLayout_2", "label_5", ":/icons/GuchAExp.png", "label", "This operation will save library on disk.",
     GuchAdvanced::IDC_EXPORT, "btnExport", "Export Library..."},
    {"frame_2", "gridLayout_3", "label_8", ":/icons/GuchAImp.png", "label_4",
     "This operation will load library from disk. All data from active library will be overwritten.", GuchAdvanced::IDC_IMPORT,
     "btnImport", "Import Library..."},
    {"frame_3", "gridLayout", "label_6", ":/icons/GuchARes.png", "label_2",
     "This operation will reset all library data tot default. Your changes will be lost.", GuchAdvanced::IDC_DEFAULT,
     "btnDefault", "Reset to Default"},
    {"frame_4", "gridLayout_4", "label_7", ":/icons/GuchAClr.png", "label_3",
     "This operation will clear all library data . Your changes will be lost.", GuchAdvanced::IDC_CLEAR, "btnClear",
     "Clear All Chords"},
}};

QString GuchAdvancedText(const char* pszText)
{
    return QCoreApplication::translate("CGuchAdvancedDlg", pszText);
}

TVQtDialog* BuildGuchAdvancedForm(CGuchAdvancedDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CGuchAdvancedDlg");
    pDialog->setWindowTitle(GuchAdvancedText("Advanced Library Management"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_5");
    int nRow = 0;
    for (const tagGuchAdvancedPanel& panel : GUCH_ADVANCED_PANELS) {
        auto* pFrame = new QFrame(pForm);
        pFrame->setObjectName(panel.pszFrame);
        pFrame->setFrameShape(QFrame::StyledPanel);
        auto* pPanel = new QGridLayout(pFrame);
        pPanel->setObjectName(panel.pszLayout);
        auto* pPicture = new QLabel(pFrame);
        pPicture->setObjectName(panel.pszPictureLabel);
        pPicture->setPixmap(QPixmap(panel.pszPicture));
        // The picture covers both rows of column 0, beside the text in row 0 and the button in row
        // 1.
        pPanel->addWidget(pPicture, 0, 0, 2, 1);
        auto* pText = new QLabel(GuchAdvancedText(panel.pszText), pFrame);
        pText->setObjectName(panel.pszTextLabel);
        pText->setWordWrap(true);
        pPanel->addWidget(pText, 0, 1);
        auto* pButton = new QPushButton(GuchAdvancedText(panel.pszButtonText), pFrame);
        pButton->setObjectName(panel.pszButton);
        RegisterDialogItem(pButton, panel.nButtonId, CONTROL_KIND_BUTTON);
        const int nId = panel.nButtonId;
        // The ID is captured by value because the loop variable is gone by the time of a click.
        // With pFrame as context object, Qt drops the connection when the frame is destroyed.
        QObject::connect(pButton, &QPushButton::clicked, pFrame, [pDlg, nId] {
            if (nId == GuchAdvanced::IDC_EXPORT)
                pDlg->OnExport();
            else if (nId == GuchAdvanced::IDC_IMPORT)
                pDlg->OnImport();
            else if (nId == GuchAdvanced::IDC_DEFAULT)
                pDlg->OnDefault();
            else
                pDlg->OnClear();
        });
        pPanel->addWidget(pButton, 1, 1, Qt::AlignRight);
        pPanel->setColumnStretch(1, 1);
        pGrid->addWidget(pFrame, nRow++, 0);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    // After the loop nRow equals the number of panels, 4, so the button box lands just below the
    // last one.
    pGrid->addWidget(pButtons, nRow, 0);
    // A height of 0 asks for as little as possible, leaving the layout's minimum to set the real
    // height for the wrapped texts.
    pDialog->resize(420, 0);
    return pDialog.release();
}

} // namespace

// The library is kept as a pointer and is not deleted in this code, so it must outlive the dialog.
CGuchAdvancedDlg::CGuchAdvancedDlg(CGuchLibrary* pLibrary, CWnd* pParent) : CDialog(IDD, pParent), m_pLibrary(pLibrary)
{
    RegisterDialogFactory(this, [this] { return BuildGuchAdvancedForm(this); });
}

CGuchAdvancedDlg::~CGuchAdvancedDlg() = default;

// Resets the result each time the dialog opens, so that an earlier run's code cannot be returned
// again.
BOOL CGuchAdvancedDlg::OnInitDialog()
{
    m_nResult = RESULT_NONE;
    return CDialog::OnInitDialog();
}

// Returns m_nResult in place of the usual IDCANCEL, so leaving without an action gives
// RESULT_NONE.
void CGuchAdvancedDlg::OnCancel()
{
    EndDialog(m_nResult);
}

// An empty path means the file dialog was cancelled, and this dialog then stays open. It also
// stays open after a failed save, reported by a negative return, so that another place can be
// tried.
void CGuchAdvancedDlg::OnExport()
{
    const QString strPath = TVQtFileDialog::GetSaveFileName(FILE_TYPE_CHORD_LIBRARY, FILE_TYPE_CHORD_LIBRARY,
                                                            QString(), nullptr);
    if (strPath.isEmpty() || m_pLibrary == nullptr)
        return;
    // Held in a variable because the path is needed twice, for saving and for the message;
    // constData is valid only as long as the array lives.
    const QByteArray path = strPath.toUtf8();
    if (m_pLibrary->SaveFile(path.constData()) < 0) {
        ShowChordLibraryNotSaved(path.constData());
        return;
    }
    Finish(RESULT_EXPORTED);
}

// Cancelling the file dialog leaves the library as it was and this dialog open. The temporary
// UTF-8 array lives until the LoadFile call has returned, so its pointer is good for that call.
void CGuchAdvancedDlg::OnImport()
{
    const QString strPath = TVQtFileDialog::GetOpenFileName(FILE_TYPE_CHORD_LIBRARY, FILE_TYPE_CHORD_LIBRARY, QString());
    if (strPath.isEmpty() || m_pLibrary == nullptr)
        return;
    m_pLibrary->LoadFile(strPath.toUtf8().constData());
    Finish(RESULT_IMPORTED);
}

// No file has to be chosen here, so a single click carries out the action and closes the dialog.
void CGuchAdvancedDlg::OnDefault()
{
    if (m_pLibrary != nullptr)
        m_pLibrary->LoadDefault();
    Finish(RESULT_RESET);
}

void CGuchAdvancedDlg::OnClear()
{
    if (m_pLibrary != nullptr)
        m_pLibrary->RemoveAll();
    Finish(RESULT_CLEARED);
}

// Expects a UTF-8 path. The path is put in after translation, so a translated sentence may place
// %1 wherever its grammar needs it.
void ShowChordLibraryNotSaved(const char* lpszPath)
{
    const QString strText = QCoreApplication::translate("CGuchAdvancedDlg", "The chord library could not be saved to "
                                                                             "\"%1\".")
                                .arg(QString::fromUtf8(lpszPath));
    AfxMessageBox(strText.toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
}

// The code is stored as well as passed on, so that an OnCancel arriving later would end with the
// same result.
void CGuchAdvancedDlg::Finish(int nResult)
{
    m_nResult = nResult;
    EndDialog(nResult);
}

} // namespace tv
