/*
 * Builds the Qt forms of two small dialogs and handles picking and removing styles in a library
 * that belongs to the opener. Each constructor registers a factory, and the form it builds carries
 * the control ids that DoDataExchange binds to. Removing changes the library at once and keeps a
 * record of what went, which Cancel uses to put the styles back. OK gathers the selected styles
 * for the opener and lets the removals stand.
 */
#include "UI/TextStylesLibDialog.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "UI/DialogItem.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace tv {

namespace {

TVQtDialog* BuildTextStylesLibForm(CTextStylesLibDialog* pDlg)
{
    const auto text = [](const char* pszText) { return QCoreApplication::translate("CTextStylesLibDialog", pszText); };
    // The unique_ptr holds the form until release(), so an exception on the way deletes it
    // together with the widgets parented to it.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CTextStylesLibDialog");
    pDialog->setWindowTitle(text("Text Style Library"));
    pDialog->resize(451, 308);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pLabel = new QLabel(text("Select text styles, that you want to add to active ZUZ document and click 'OK'."),
                              pForm);
    pLabel->setObjectName("label");
    pLabel->setWordWrap(true);
    pGrid->addWidget(pLabel, 0, 0, 1, 2);
    auto* pList = NamedDialogItem(new QListWidget(pForm), "listWidget", CTextStylesLibDialog::IDC_LIST,
                                  CONTROL_KIND_LIST_BOX);
    pList->setSelectionMode(QAbstractItemView::SingleSelection);
    pGrid->addWidget(pList, 1, 0, 3, 1);
    auto* pRemove = NamedDialogItem(new QPushButton(text("Remove"), pForm), "btnRemove",
                                    CTextStylesLibDialog::IDC_REMOVE, CONTROL_KIND_BUTTON);
    // Push buttons in a QDialog are auto-default, which lets Enter press them; this keeps Enter
    // from removing a style.
    pRemove->setAutoDefault(false);
    // pForm is the connection's context object, so the captured pDlg is not called once the form
    // is gone.
    QObject::connect(pRemove, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnRemove(); });
    pGrid->addWidget(pRemove, 1, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 2, 1, Qt::AlignTop);
    return pDialog.release();
}

TVQtDialog* BuildTextStylesNewForm(CTextStylesNewDlg* pDlg)
{
    const auto text = [](const char* pszText) { return QCoreApplication::translate("CTextStylesNewDlg", pszText); };
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CTextStylesNewDlg");
    pDialog->setWindowTitle(text("Dialog"));
    pDialog->resize(352, 97);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pLabel = new QLabel(text("Please enter the name of the new style:"), pForm);
    pLabel->setObjectName("label");
    pGrid->addWidget(pLabel, 0, 0);
    pGrid->addWidget(
        NamedDialogItem(new QLineEdit(pForm), "lineEdit", CTextStylesNewDlg::IDC_NAME, CONTROL_KIND_EDIT), 1, 0);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 2, 0, Qt::AlignRight);
    return pDialog.release();
}

} // namespace

CTextStylesLibDialog::CTextStylesLibDialog(CETextStyleLib* pLib, CWnd* pParent) : CDialog(IDD, pParent), m_pLib(pLib)
{
    RegisterDialogFactory(this, [this] { return BuildTextStylesLibForm(this); });
}

CTextStylesLibDialog::~CTextStylesLibDialog() = default;

void CTextStylesLibDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CTextStylesLibDialog::OnInitDialog()
{
    // The base call comes first: as in MFC, it runs the data exchange that binds m_list, which
    // FillList writes to.
    CDialog::OnInitDialog();
    m_chosen.RemoveAll();
    m_removed.RemoveAll();
    FillList();
    return TRUE;
}

void CTextStylesLibDialog::FillList()
{
    m_list.ResetContent();
    for (int i = 0; i < m_pLib->GetSize(); ++i)
        m_list.AddString(m_pLib->GetStyle(i).szName);
}

// Styles are matched to rows by name because the list is rebuilt only after the loop, so a removal
// shifts library indexes but not rows. With A, B, C and B selected, i = 1 removes B, C moves down
// to index 1, and i stays there so that C is looked up next. A name without a row ends the scan.
void CTextStylesLibDialog::OnRemove()
{
    for (int i = 0; i < m_pLib->GetSize();) {
        const int nRow = m_list.FindStringExact(-1, m_pLib->GetStyle(i).szName);
        if (nRow < 0)
            break;
        if (m_list.GetSel(nRow) > 0) {
            // Recorded before the removal, which overwrites this slot with the next style or cuts
            // it off.
            m_removed.Add(m_pLib->GetStyle(i));
            RemoveTextStyleEntry(*m_pLib, i);
        } else {
            ++i;
        }
    }
    FillList();
}

// Reads the selection before the base call ends the dialog. The library itself is not changed
// here.
void CTextStylesLibDialog::OnOK()
{
    for (int i = 0; i < m_pLib->GetSize(); ++i) {
        const int nRow = m_list.FindStringExact(-1, m_pLib->GetStyle(i).szName);
        if (nRow < 0)
            break;
        if (m_list.GetSel(nRow) > 0)
            m_chosen.Add(m_pLib->GetStyle(i));
    }
    CDialog::OnOK();
}

void CTextStylesLibDialog::OnCancel()
{
    // Appending does not restore the old order: A, B, C with A removed comes back as B, C, A.
    for (int i = 0; i < m_removed.GetSize(); ++i)
        m_pLib->Add(m_removed.GetStyle(i));
    CDialog::OnCancel();
}

CTextStylesNewDlg::CTextStylesNewDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildTextStylesNewForm(this); });
}

CTextStylesNewDlg::~CTextStylesNewDlg() = default;

void CTextStylesNewDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Carries the name both ways, as in MFC. Nothing here checks it, so an empty name reaches the
    // opener as it is.
    DDX_Text(pDX, IDC_NAME, m_strName);
}

} // namespace tv
