/*
 * Builds and runs a modal form that edits the paste options of a score clipboard. Run hands the
 * clipboard to the dialog, the registered factory builds the Qt widgets, and OnInitDialog sets the
 * buttons from the stored options. From then on each toggle goes through its handler, which clears
 * the rival buttons and has OnModeChanged or OnPlaceChanged read the check states back into the
 * options. Choices are thus written as the buttons change, not gathered when OK is pressed.
 */
#include "UI/DialogPaste.h"

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/Pagging/ScoreClipboard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QSpacerItem>

#include <memory>

namespace tv {

namespace {

QString PasteDialogText(const char* pszText)
{
    // The context string has to match the one in the translation files; without a match Qt returns
    // the source text.
    return QCoreApplication::translate("CDialogPaste", pszText);
}

QRadioButton* AddPasteRadio(CDialogPaste* pDlg, QWidget* pForm, QButtonGroup* pGroup, const char* pszName,
                            const char* pszText, int nId, void (CDialogPaste::*pHandler)())
{
    auto* pRadio = new QRadioButton(PasteDialogText(pszText), pForm);
    pRadio->setObjectName(pszName);
    pGroup->addButton(pRadio);
    RegisterDialogItem(pRadio, nId, CONTROL_KIND_RADIO);
    // Qt emits toggled when a radio goes off as well as on. The lambda drops the new state, so the
    // handlers have to ask the buttons which one is checked.
    QObject::connect(pRadio, &QRadioButton::toggled, pDlg, [pDlg, pHandler](bool) { (pDlg->*pHandler)(); });
    return pRadio;
}

TVQtDialog* BuildPasteForm(CDialogPaste* pDlg)
{
    using P = CDialogPaste;
    // Holds the form until release() passes it to the caller, so an exception on the way frees it
    // along with its child widgets.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CDialogPaste");
    pDialog->setWindowTitle(PasteDialogText("Paste options dialog"));
    pDialog->resize(405, 206);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    // Two groups are needed because radios sharing a parent exclude each other by default: without
    // them, choosing before or after would clear the Insert mode.
    auto* pMode = new QButtonGroup(pForm);
    pMode->setObjectName("buttonGroup");
    auto* pPlace = new QButtonGroup(pForm);
    pPlace->setObjectName("buttonGroup_2");
    pGrid->addWidget(AddPasteRadio(pDlg, pForm, pMode, "radioButtonMerge", "Merge with existing bars", P::IDC_MERGE,
                                   &P::OnMergeToggled),
                     0, 0, 1, 2);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 0, 2, 2, 1);
    pGrid->addWidget(AddPasteRadio(pDlg, pForm, pMode, "radioButtonInsert", "Insert new bars", P::IDC_INSERT,
                                   &P::OnInsertToggled),
                     1, 0, 1, 2);
    // Before and after belong to Insert, indented under it.
    pGrid->addItem(new QSpacerItem(20, 20), 2, 0);
    pGrid->addWidget(AddPasteRadio(pDlg, pForm, pPlace, "radioButtonPasteBefore", "Paste before the barline",
                                   P::IDC_PASTE_BEFORE, &P::OnBeforeToggled),
                     2, 1);
    pGrid->addItem(new QSpacerItem(20, 20), 3, 0);
    pGrid->addWidget(AddPasteRadio(pDlg, pForm, pPlace, "radioButtonPasteAfter", "Paste after barline",
                                   P::IDC_PASTE_AFTER, &P::OnAfterToggled),
                     3, 1);
    pGrid->addWidget(AddPasteRadio(pDlg, pForm, pMode, "radioButtonReplace", "Replace existing bars", P::IDC_REPLACE,
                                   &P::OnReplaceToggled),
                     4, 0, 1, 2);
    auto* pShow = new QCheckBox(PasteDialogText("Show this dialog before each paste"), pForm);
    pShow->setObjectName("checkBoxShowBefore");
    RegisterDialogItem(pShow, P::IDC_SHOW_BEFORE, CONTROL_KIND_CHECK_BOX);
    QObject::connect(pShow, &QCheckBox::toggled, pDlg, [pDlg](bool) { pDlg->OnShowBeforeToggled(); });
    pGrid->addWidget(pShow, 5, 0, 1, 2);
    return pDialog.release();
}

} // namespace

CDialogPaste::CDialogPaste(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The builder reads m_pParentWnd when it is called, not when it is registered here.
    RegisterDialogFactory(this, [this] { return BuildPasteForm(this); });
}

CDialogPaste::~CDialogPaste() = default;

int CDialogPaste::Run(CScoreClipboard& clipboard)
{
    CDialogPaste dlg;
    // Must be set before DoModal, since OnInitDialog and the toggle handlers do nothing with the
    // options while the pointer is null.
    dlg.m_pClipboard = &clipboard;
    return static_cast<int>(dlg.DoModal());
}

BOOL CDialogPaste::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pClipboard != nullptr) {
        const CPasteOptions& options = m_pClipboard->GetPasteOptions();
        // Insert wins if both flags are set, and merge is the case with neither: bInsert 0 and
        // bReplace 1 select IDC_REPLACE, 0 and 0 select IDC_MERGE.
        const int nMode = options.bInsert ? IDC_INSERT : options.bReplace ? IDC_REPLACE : IDC_MERGE;
        for (const int nId : {IDC_INSERT, IDC_REPLACE, IDC_MERGE})
            CheckDlgButton(nId, nId == nMode ? 1 : 0);
        EnablePlace(options.bInsert);
        CheckDlgButton(IDC_PASTE_BEFORE, options.bBefore ? 1 : 0);
        CheckDlgButton(IDC_PASTE_AFTER, options.bBefore ? 0 : 1);
    }
    // Shown only while the flag is on.
    CheckDlgButton(IDC_SHOW_BEFORE, 1);
    SetSizeConstraints(constraintFixed, constraintFixed);
    return TRUE;
}

void CDialogPaste::Uncheck(int nId)
{
    // The cast gives null both for a missing item and for one that is not a CButton, and either is
    // skipped.
    if (auto* pButton = dynamic_cast<CButton*>(GetDlgItem(nId)))
        pButton->SetCheck(0);
}

// Before and after apply only to Insert. Disabling them leaves bBefore alone, so the earlier place
// is still there when Insert is chosen again.
void CDialogPaste::EnablePlace(BOOL bEnable)
{
    for (const int nId : {IDC_PASTE_BEFORE, IDC_PASTE_AFTER}) {
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(bEnable);
    }
}

// With neither radio checked, bBefore keeps its value.
void CDialogPaste::OnPlaceChanged()
{
    if (m_pClipboard == nullptr)
        return;
    CPasteOptions& options = m_pClipboard->GetPasteOptions();
    if (IsDlgButtonChecked(IDC_PASTE_BEFORE) == 1)
        options.bBefore = 1;
    else if (IsDlgButtonChecked(IDC_PASTE_AFTER) == 1)
        options.bBefore = 0;
}

// Stores the mode as two flags that are never both set here: insert is 1 and 0, merge 0 and 0,
// replace 0 and 1. If no mode radio is checked, the flags and the place radios stay as they are.
void CDialogPaste::OnModeChanged()
{
    if (m_pClipboard == nullptr)
        return;
    CPasteOptions& options = m_pClipboard->GetPasteOptions();
    if (IsDlgButtonChecked(IDC_INSERT) == 1) {
        EnablePlace(TRUE);
        options.bInsert = 1;
        options.bReplace = 0;
    } else if (IsDlgButtonChecked(IDC_MERGE) == 1) {
        EnablePlace(FALSE);
        options.bInsert = 0;
        options.bReplace = 0;
    } else if (IsDlgButtonChecked(IDC_REPLACE) == 1) {
        EnablePlace(FALSE);
        options.bInsert = 0;
        options.bReplace = 1;
    }
}

void CDialogPaste::OnShowBeforeToggled()
{
    // Goes straight to the clipboard, separately from the paste mode and place.
    if (m_pClipboard != nullptr)
        m_pClipboard->SetShowPasteOptions(IsDlgButtonChecked(IDC_SHOW_BEFORE) == 1);
}

void CDialogPaste::OnBeforeToggled()
{
    Uncheck(IDC_PASTE_AFTER);
    OnPlaceChanged();
}

void CDialogPaste::OnAfterToggled()
{
    // Has to come first: OnPlaceChanged tests the before radio first, so one still checked would
    // win over after.
    Uncheck(IDC_PASTE_BEFORE);
    OnPlaceChanged();
}

void CDialogPaste::OnInsertToggled()
{
    Uncheck(IDC_REPLACE);
    Uncheck(IDC_MERGE);
    OnModeChanged();
}

void CDialogPaste::OnMergeToggled()
{
    // Insert is tested ahead of merge in OnModeChanged, so it is cleared before the mode is read.
    Uncheck(IDC_REPLACE);
    Uncheck(IDC_INSERT);
    OnModeChanged();
}

void CDialogPaste::OnReplaceToggled()
{
    // Replace is tested last, so either of the other two left checked would hide it.
    Uncheck(IDC_INSERT);
    Uncheck(IDC_MERGE);
    OnModeChanged();
}

} // namespace tv
