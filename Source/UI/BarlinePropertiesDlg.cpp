/*
 * Runs the modal dialog that edits the settings of one barline. Run copies the caller's record
 * into the dialog's members, DoDataExchange moves them to the controls and back, and Run writes
 * them to the record again when the dialog ends with IDOK. The form is a Qt dialog built by a
 * factory that the constructor registers. Control ids tie the two sides together: the builders
 * register their controls under ids, and the data exchange reaches them through the same ids.
 */
#include "UI/BarlinePropertiesDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/Pagging/PropertyDialogHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <initializer_list>
#include <memory>

namespace tv {

namespace {

using BarlineDlg = CBarlinePropertiesDlg;

// Looks the text up under one fixed translation context, which has to match the context name in
// the translation files; Qt returns the source text when it finds no entry.
QString BarlineText(const char* pszText)
{
    return QCoreApplication::translate("CBarlinePropertiesDlg", pszText);
}

// A right-aligned label; one without an id is not a control.
QLabel* BarlineLabel(QWidget* pParent, const char* pszName, int nId, const char* pszText)
{
    auto* pLabel = new QLabel(BarlineText(pszText), pParent);
    pLabel->setObjectName(pszName);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (nId != 0)
        RegisterDialogItem(pLabel, nId, CONTROL_KIND_STATIC);
    return pLabel;
}

// Adds the items in the order given, and that order is the stored value: DDX_CBIndex exchanges the
// position, so "Break page at this barline", second in its list, is 1. Moving an item changes what
// an existing record means.
QComboBox* BarlineCombo(QWidget* pParent, const char* pszName, int nId, std::initializer_list<const char*> items)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(pszName);
    for (const char* pszItem : items)
        pCombo->addItem(BarlineText(pszItem));
    RegisterDialogItem(pCombo, nId, CONTROL_KIND_COMBO);
    return pCombo;
}

QCheckBox* BarlineCheck(QWidget* pParent, const char* pszName, int nId, const char* pszText)
{
    auto* pCheck = new QCheckBox(BarlineText(pszText), pParent);
    pCheck->setObjectName(pszName);
    RegisterDialogItem(pCheck, nId, CONTROL_KIND_CHECK_BOX);
    return pCheck;
}

QGroupBox* BuildBarlinePropertiesGroup(QWidget* pForm)
{
    auto* pGroup = new QGroupBox(BarlineText("Properties:"), pForm);
    pGroup->setObjectName("groupStatic0");
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->setObjectName("gridLayout");
    pGrid->addWidget(BarlineLabel(pGroup, "static2", BarlineDlg::IDC_PLAYBACK_LABEL, "Playback:"), 0, 0);
    pGrid->addWidget(
        BarlineCombo(pGroup, "combo1", BarlineDlg::IDC_PLAYBACK, {"Current Time Signature", "As written"}), 0, 1);
    pGrid->addWidget(
        BarlineLabel(pGroup, "static3", BarlineDlg::IDC_PLAYBACK_NOTE, "(number of beats in measure)"), 1, 0);
    pGrid->addWidget(BarlineLabel(pGroup, "static0", 0, "Page layout:"), 2, 0);
    pGrid->addWidget(BarlineCombo(pGroup, "combo6", BarlineDlg::IDC_PAGE_LAYOUT,
                                  {"Default", "Break page at this barline", "Never break system at this barline"}),
                     2, 1);
    pGrid->addWidget(BarlineCheck(pGroup, "check1", BarlineDlg::IDC_INVISIBLE, "Make invisible"), 3, 1);
    pGrid->addWidget(BarlineLabel(pGroup, "static1", BarlineDlg::IDC_REPEAT_LABEL, "Repeat Section:"), 4, 0);
    // The list has to keep REPEAT_ITEM_COUNT entries, since DoDataExchange checks the index
    // against that number. An index is the play count less 2, so index 3 selects "5".
    pGrid->addWidget(
        BarlineCombo(pGroup, "combo2", BarlineDlg::IDC_REPEAT, {"2 (Default)", "3", "4", "5", "6", "7", "8"}), 4, 1);
    return pGroup;
}

// Holds the dialog in a unique_ptr while its children are added and releases it at the end, so the
// caller becomes the owner. The child widgets belong to their Qt parents.
TVQtDialog* BuildBarlinePropertiesForm(CBarlinePropertiesDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CBarlinePropertiesDlg");
    pDialog->setWindowTitle(BarlineText("Measure Properties"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");
    pGrid->addWidget(BuildBarlinePropertiesGroup(pForm), 0, 0);

    auto* pActions = new QGroupBox(BarlineText("Actions:"), pForm);
    pActions->setObjectName("groupStatic2");
    auto* pColumn = new QVBoxLayout(pActions);
    pColumn->setObjectName("verticalLayout");
    pColumn->addWidget(BarlineCheck(pActions, "check2", BarlineDlg::IDC_SPLIT, "Split Systems"));
    pGrid->addWidget(pActions, 1, 0);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 2, 0);
    return pDialog.release();
}

} // namespace

CBarlinePropertiesDlg::CBarlinePropertiesDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The "Split Systems" object stands for a check box.
    m_checkSplit.m_nKindTag = CONTROL_KIND_CHECK_BOX;
    // The lambda only captures this; the widgets come into being when the factory is called, so
    // the dialog object has to be alive then.
    RegisterDialogFactory(this, [this] { return BuildBarlinePropertiesForm(this); });
}

CBarlinePropertiesDlg::~CBarlinePropertiesDlg() = default;

int CBarlinePropertiesDlg::Run(tagBarlineDialog& barline)
{
    CBarlinePropertiesDlg dlg;
    dlg.m_nPlayback = barline.nPlayback;
    dlg.m_nPageLayout = barline.nPageLayout;
    dlg.m_nInvisible = barline.bInvisible ? 1 : 0;
    dlg.m_nSplit = barline.bSplit ? 1 : 0;
    // The three allowed flags only go in: they steer OnInitDialog and are not copied back.
    dlg.m_nSplitAllowed = barline.bSplitAllowed ? 1 : 0;
    dlg.m_nRepeatAllowed = barline.bRepeatAllowed ? 1 : 0;
    dlg.m_nPlaybackAllowed = barline.bPlaybackAllowed ? 1 : 0;
    dlg.m_nRepeatIndex = barline.nRepeatIndex;
    const int nResult = dlg.DoModal();
    if (nResult == IDOK) {
        barline.nPlayback = dlg.m_nPlayback;
        barline.nPageLayout = dlg.m_nPageLayout;
        barline.bInvisible = dlg.m_nInvisible != 0;
        barline.bSplit = dlg.m_nSplit != 0;
        barline.nRepeatIndex = dlg.m_nRepeatIndex;
    }
    return nResult;
}

BOOL CBarlinePropertiesDlg::OnInitDialog()
{
    // The base call comes first: in MFC it runs the data exchange that binds the control members
    // used below.
    CDialog::OnInitDialog();
    if (m_nSplitAllowed == 0)
        m_checkSplit.EnableWindow(FALSE);
    if (m_nRepeatAllowed == 0) {
        m_comboRepeat.EnableWindow(FALSE);
        m_staticRepeat.EnableWindow(FALSE);
    }
    if (m_nPlaybackAllowed == 0) {
        m_comboPlayback.EnableWindow(FALSE);
        m_staticPlayback.EnableWindow(FALSE);
        m_staticPlaybackNote.EnableWindow(FALSE);
    }
    return TRUE;
}

// Runs in both directions, filling the controls when the dialog opens and reading them when it is
// accepted; m_bSaveAndValidate tells which.
void CBarlinePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPLIT, m_checkSplit);
    DDX_Control(pDX, IDC_REPEAT, m_comboRepeat);
    DDX_Control(pDX, IDC_PLAYBACK, m_comboPlayback);
    DDX_Control(pDX, IDC_REPEAT_LABEL, m_staticRepeat);
    DDX_Control(pDX, IDC_PLAYBACK_LABEL, m_staticPlayback);
    DDX_Control(pDX, IDC_PLAYBACK_NOTE, m_staticPlaybackNote);
    DDX_CBIndex(pDX, IDC_PLAYBACK, m_nPlayback);
    DDX_CBIndex(pDX, IDC_PAGE_LAYOUT, m_nPageLayout);
    DDX_Check(pDX, IDC_INVISIBLE, m_nInvisible);
    // A count without an item shows no selection and reads back as given.
    int nRepeatIndex = m_nRepeatIndex >= 0 && m_nRepeatIndex < REPEAT_ITEM_COUNT ? m_nRepeatIndex : -1;
    DDX_CBIndex(pDX, IDC_REPEAT, nRepeatIndex);
    // Stores only a real choice. With a given index of 9 the combo box starts without a selection
    // and -1 comes back, so 9 survives; once the user picks "4", index 2 replaces it.
    if (pDX->m_bSaveAndValidate && nRepeatIndex >= 0)
        m_nRepeatIndex = nRepeatIndex;
    DDX_Check(pDX, IDC_SPLIT, m_nSplit);
}

} // namespace tv
