/*
 * Builds the Qt form of the score format dialog and carries a tagFormatScore record between that
 * form and the caller. The form gives its widgets control IDs, and the MFC-style methods below
 * reach them through those IDs. Run works on a copy of the record, either showing the dialog or
 * driving it hidden, and copies it back for IDOK. Enabled states are computed from m_format and
 * not from the check boxes, so a change on screen has to pass through UpdateData(TRUE) before
 * UpdateEnables sees it.
 */
#include "UI/FormatScoreDlg.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <memory>

namespace tv {

namespace {

using FS = CFormatScoreDlg;

// The context string is the key under which translations are stored, so it must stay the same as
// in the translation files. Qt returns the English text when it finds no entry.
QString FormatText(const char* pszText)
{
    return QCoreApplication::translate("CFormatScoreDlg", pszText);
}

// Connects toggled rather than clicked because toggled also fires when code changes the box, which
// SelectOptimalScale depends on. The default span of 3 fills the row; the measures box passes 1 to
// leave column 1 free for its spin box.
QCheckBox* AddFormatCheck(CFormatScoreDlg* pDlg, QWidget* pForm, QGridLayout* pGrid, int nRow, const char* pszName,
                    const char* pszText, int nId, int nSpan = 3)
{
    auto* pCheck = new QCheckBox(FormatText(pszText), pForm);
    pCheck->setObjectName(pszName);
    RegisterDialogItem(pCheck, nId, CONTROL_KIND_CHECK_BOX);
    QObject::connect(pCheck, &QCheckBox::toggled, pDlg, [pDlg](bool) { pDlg->OnCheckToggled(); });
    pGrid->addWidget(pCheck, nRow, 0, 1, nSpan);
    return pCheck;
}

QLabel* AddFormatLabel(QWidget* pForm, const char* pszName, const char* pszText, int nId)
{
    auto* pLabel = new QLabel(FormatText(pszText), pForm);
    pLabel->setObjectName(pszName);
    RegisterDialogItem(pLabel, nId, CONTROL_KIND_STATIC);
    return pLabel;
}

// One grid row for a length: caption in column 0, edit in column 1, unit in column 2. The Name
// fields are Qt object names and are not translated; pszLabel is.
struct tagFormatLengthRow {
    int nRow;
    const char* pszLabelName;
    const char* pszLabel;
    int nLabelId;
    const char* pszEditName;
    int nEditId;
    const char* pszUnitName;
    int nUnitId;
};

// The word "inches" only fills the label until the first UpdateData(FALSE), when DoDataExchange
// writes m_format.unit over it. No length is converted here, so numbers and unit text must already
// agree in the record.
void AddFormatLengthRow(QWidget* pForm, QGridLayout* pGrid, const tagFormatLengthRow& row)
{
    pGrid->addWidget(AddFormatLabel(pForm, row.pszLabelName, row.pszLabel, row.nLabelId), row.nRow, 0);
    auto* pEdit = new QLineEdit(pForm);
    pEdit->setObjectName(row.pszEditName);
    RegisterDialogItem(pEdit, row.nEditId, CONTROL_KIND_EDIT);
    pGrid->addWidget(pEdit, row.nRow, 1);
    pGrid->addWidget(AddFormatLabel(pForm, row.pszUnitName, "inches", row.nUnitId), row.nRow, 2);
}

// One widget answers to two IDs: the spin ID for range and buddy calls, and the edit ID for the
// number that DoDataExchange reads and writes as text.
TVQtSpinBox* AddFormatSpin(QWidget* pForm, const char* pszName, int nSpinId, int nEditId)
{
    auto* pSpin = new TVQtSpinBox(pForm);
    pSpin->setObjectName(pszName);
    RegisterDialogItem(pSpin, nSpinId, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), nEditId, CONTROL_KIND_EDIT);
    return pSpin;
}

QPushButton* AddFormatButton(QWidget* pForm, const char* pszName, const char* pszText, int nId)
{
    auto* pButton = new QPushButton(FormatText(pszText), pForm);
    pButton->setObjectName(pszName);
    // Push buttons inside a QDialog are auto-default in Qt, so Enter could press one that has the
    // focus. Turning that off leaves Enter to the OK button.
    pButton->setAutoDefault(false);
    // An ID of 0 means the button is reached only through its Qt connection, as with "Fit to
    // page"; GetDlgItem has no ID to find it by.
    if (nId != 0)
        RegisterDialogItem(pButton, nId, CONTROL_KIND_BUTTON);
    return pButton;
}

// The unique_ptr owns the form while it is being filled, and release hands it to the caller at the
// end. Child widgets have the form or its layouts as parent, so they are freed along with it.
TVQtDialog* BuildFormatScoreForm(CFormatScoreDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CFormatScoreDlg");
    pDialog->setWindowTitle(FormatText("Format Score"));
    pDialog->resize(381, 380);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    AddFormatCheck(pDlg, pForm, pGrid, 2, "checkBoxScaleScore", "Scale entire score", FS::IDC_SCALE_SCORE);
    QPushButton* pFindOptimal = AddFormatButton(pForm, "btnFingOptimal", "Find Optimal", FS::IDC_FIND_OPTIMAL);
    QObject::connect(pFindOptimal, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnFindOptimal(); });
    pGrid->addWidget(pFindOptimal, 3, 0);
    pGrid->addWidget(AddFormatSpin(pForm, "spinBoxScale", FS::IDC_SCALE_SPIN, FS::IDC_SCALE_EDIT), 3, 1);
    pGrid->addWidget(AddFormatLabel(pForm, "labelPercent", "%", FS::IDC_LABEL_PERCENT), 3, 2);

    AddFormatCheck(pDlg, pForm, pGrid, 4, "checkBoxNumOfMeasures", "Set num of measures per system to",
             FS::IDC_SET_MEASURES, 1);
    pGrid->addWidget(AddFormatSpin(pForm, "spinBoxMeasures", FS::IDC_MEASURES_SPIN, FS::IDC_MEASURES_EDIT), 4, 1);

    AddFormatCheck(pDlg, pForm, pGrid, 5, "checkBoxSetupIndents", "Setup indents", FS::IDC_SETUP_INDENTS);
    AddFormatLengthRow(pForm, pGrid,
                 {6, "labelIndent", "Indent of first system:", FS::IDC_LABEL_INDENT, "lineEditIndent", FS::IDC_INDENT,
                  "labelUnitIndent", FS::IDC_UNIT_INDENT});
    AddFormatCheck(pDlg, pForm, pGrid, 7, "checkBoxSetupSpacing", "Setup spacing", FS::IDC_SETUP_SPACING);
    AddFormatLengthRow(pForm, pGrid,
                 {8, "labelOverStaff", "Over staff:", FS::IDC_LABEL_OVER_STAFF, "lineEditOverStaff", FS::IDC_OVER_STAFF,
                  "labelUnitOverStaff", FS::IDC_UNIT_OVER_STAFF});
    AddFormatLengthRow(pForm, pGrid,
                 {9, "labelBelowStaff", "Below staff:", FS::IDC_LABEL_BELOW_STAFF, "lineEditBelowStaff",
                  FS::IDC_BELOW_STAFF, "labelUnitBelowStaff", FS::IDC_UNIT_BELOW_STAFF});
    AddFormatLengthRow(pForm, pGrid,
                 {10, "labelBetweenSystems", "Between systems:", FS::IDC_LABEL_BETWEEN_SYSTEMS,
                  "lineEditBetweenSystems", FS::IDC_BETWEEN_SYSTEMS, "labelUnitBetweenSystems",
                  FS::IDC_UNIT_BETWEEN_SYSTEMS});

    // Expanding spacers of equal size on both sides keep the two buttons centred when the dialog
    // is widened.
    auto* pFollowUps = new QHBoxLayout();
    pFollowUps->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QPushButton* pPageSetup = AddFormatButton(pForm, "btnOpenPageSetup", "Open Page Setup", FS::IDC_OPEN_PAGE_SETUP);
    QPushButton* pFit = AddFormatButton(pForm, "btnFitToPage", "Fit to page", 0);
    QObject::connect(pPageSetup, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnOpenPageSetup(); });
    // Run returns this code unchanged, which lets its caller tell the request from OK and Cancel.
    QObject::connect(pFit, &QPushButton::clicked, pDlg, [pDlg] { pDlg->EndDialog(FS::RESULT_FIT_TO_PAGE); });
    pFollowUps->addWidget(pPageSetup);
    pFollowUps->addWidget(pFit);
    pFollowUps->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pGrid->addLayout(pFollowUps, 12, 0, 1, 3);

    AddFormatCheck(pDlg, pForm, pGrid, 14, "checkBoxApplyPunctuation", "Apply punctuation", FS::IDC_APPLY_PUNCTUATION);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pButtons->setCenterButtons(true);
    pGrid->addWidget(pButtons, 15, 0, 1, 3);
    return pDialog.release();
}

} // namespace

// Only registers how to build the form. The lambda keeps a bare this pointer, so it must not be
// called after the dialog object is gone.
CFormatScoreDlg::CFormatScoreDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildFormatScoreForm(this); });
}

CFormatScoreDlg::~CFormatScoreDlg() = default;

int CFormatScoreDlg::Run(tagFormatScore& format, BOOL bFit)
{
    CFormatScoreDlg dlg;
    dlg.m_format = format;
    int nResult = IDOK;
    // The hidden path creates the window without a modal loop, since the choice goes through the
    // real check box and button. If creation fails, IDCANCEL is returned and the caller's record
    // stays as it was. Otherwise nResult is still IDOK from above, and m_format outlives the
    // destroyed window.
    if (bFit) {
        if (!dlg.CreateFromId(IDD))
            return IDCANCEL;
        dlg.SelectOptimalScale();
        dlg.DestroyWindow();
    } else {
        nResult = dlg.DoModal();
    }
    if (nResult == IDOK)
        format = dlg.m_format;
    return nResult;
}

// The base call comes first because it runs the data exchange that binds the two spin members, and
// SetRange needs them bound. The ranges are then set before the second fill: a scale of 150 would
// be cut down by a spin box whose former maximum was lower.
BOOL CFormatScoreDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_spinMeasures.SetRange(MIN_MEASURES, MAX_MEASURES);
    m_spinScale.SetRange(MIN_SCALE, MAX_SCALE);
    // The spin boxes held their values to their former ranges.
    UpdateData(FALSE);
    UpdateEnables();
    m_spinMeasures.SetBuddy(GetDlgItem(IDC_MEASURES_EDIT));
    m_spinScale.SetBuddy(GetDlgItem(IDC_SCALE_EDIT));
    return TRUE;
}

// Runs in both directions, with pDX deciding whether controls are filled or read. A field missing
// here would neither appear on screen nor come back in the record.
void CFormatScoreDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_TextInt(pDX, IDC_MEASURES_EDIT, m_format.measuresPerLine);
    DDX_Check(pDX, IDC_SET_MEASURES, m_format.setMeasures);
    DDX_Check(pDX, IDC_APPLY_PUNCTUATION, m_format.applyPunctuation);
    DDX_Check(pDX, IDC_SETUP_INDENTS, m_format.setupIndents);
    DDX_Check(pDX, IDC_SETUP_SPACING, m_format.setupSpacing);
    DDX_Check(pDX, IDC_SCALE_SCORE, m_format.scaleScore);
    // One unit string serves all four labels. When reading, it is taken back from each in turn,
    // which is harmless while they show the same text.
    for (const int nUnit : {IDC_UNIT_INDENT, IDC_UNIT_OVER_STAFF, IDC_UNIT_BELOW_STAFF, IDC_UNIT_BETWEEN_SYSTEMS})
        DDX_Text(pDX, nUnit, m_format.unit);
    DDX_TextDouble(pDX, IDC_BETWEEN_SYSTEMS, m_format.betweenSystems);
    DDX_TextDouble(pDX, IDC_BELOW_STAFF, m_format.belowStaff);
    DDX_TextDouble(pDX, IDC_OVER_STAFF, m_format.overStaff);
    DDX_TextDouble(pDX, IDC_INDENT, m_format.indent);
    DDX_TextInt(pDX, IDC_SCALE_EDIT, m_format.scale);
    DDX_Control(pDX, IDC_MEASURES_SPIN, m_spinMeasures);
    DDX_Control(pDX, IDC_SCALE_SPIN, m_spinScale);
}

// IDs without a control are skipped, so a list may name items that the form does not hold.
void CFormatScoreDlg::EnableItems(std::initializer_list<int> ids, BOOL bEnable)
{
    for (const int nId : ids) {
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(bEnable);
    }
}

// Each group follows its own flag. With setupSpacing at 0, for example, nine controls go grey:
// three edits, their captions and their units.
void CFormatScoreDlg::UpdateEnables()
{
    EnableItems({IDC_MEASURES_EDIT, IDC_MEASURES_SPIN}, m_format.setMeasures != 0);
    EnableItems({IDC_OVER_STAFF, IDC_BELOW_STAFF, IDC_BETWEEN_SYSTEMS, IDC_LABEL_OVER_STAFF, IDC_LABEL_BELOW_STAFF,
                 IDC_LABEL_BETWEEN_SYSTEMS, IDC_UNIT_OVER_STAFF, IDC_UNIT_BELOW_STAFF, IDC_UNIT_BETWEEN_SYSTEMS},
                m_format.setupSpacing != 0);
    EnableItems({IDC_INDENT, IDC_LABEL_INDENT, IDC_UNIT_INDENT}, m_format.setupIndents != 0);
    EnableItems({IDC_SCALE_EDIT, IDC_FIND_OPTIMAL, IDC_LABEL_PERCENT, IDC_SCALE_SPIN}, m_format.scaleScore != 0);
}

void CFormatScoreDlg::OnCheckToggled()
{
    UpdateData(TRUE);
    UpdateEnables();
}

// The optimum is not calculated here; it arrives in the record as optimalScale. Reading the
// controls first matters because UpdateData(FALSE) rewrites them all, and edits not yet in
// m_format would be lost. With 90 typed and an optimum of 74, the field changes to 74 and the
// other fields keep what was typed.
void CFormatScoreDlg::OnFindOptimal()
{
    UpdateData(TRUE);
    m_format.scale = m_format.optimalScale;
    UpdateData(FALSE);
}

// The command is posted and not sent, so it waits in the queue while this handler goes on to end
// the dialog. Ending with IDCANCEL drops the edits made so far.
void CFormatScoreDlg::OnOpenPageSetup()
{
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_PAGE_SETUP_COMMAND, 0);
    EndDialog(IDCANCEL);
}

// The order matters because click does nothing on a disabled button. Ticking the box fires
// OnCheckToggled, which enables "Find Optimal". If the box was ticked already, no signal comes,
// but OnInitDialog has enabled the button by then. The click runs OnFindOptimal before it returns,
// so m_format.scale is ready for Run.
void CFormatScoreDlg::SelectOptimalScale()
{
    const CWnd* pCheck = GetDlgItem(IDC_SCALE_SCORE);
    const CWnd* pFind = GetDlgItem(IDC_FIND_OPTIMAL);
    if (auto* pBox = pCheck != nullptr ? qobject_cast<QAbstractButton*>(pCheck->m_hWnd) : nullptr)
        pBox->setChecked(true);
    if (auto* pButton = pFind != nullptr ? qobject_cast<QAbstractButton*>(pFind->m_hWnd) : nullptr)
        pButton->click();
}

} // namespace tv
