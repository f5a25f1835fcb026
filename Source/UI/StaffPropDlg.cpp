/*
 * Lets the user edit a staff record in a modal dialog and writes the answers back when it closes
 * with OK. Run copies the record into the members, the registered factory builds the Qt form, and
 * DoDataExchange moves values between members and controls. The handlers of the check boxes and
 * combos read the controls into the members, let UpdateControls work from the members, and write
 * the members back, since UpdateControls may itself change one. m_nStaffType is at once the index
 * of the type combo and the row in STAFF_TYPES, so the numbers of a staff type are looked up there
 * and not kept in the members.
 */
#include "UI/StaffPropDlg.h"

#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"
#include "UI/CustTabDlg.h"
#include "UI/DrumSetDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace tv {

// The row order is the order of the type combo, and TYPE_NORMAL, TYPE_GUITAR_TAB and
// TYPE_CUSTOM_TAB are indices into it, so rows and constants must move together. Where the line
// count is fixed, the top step is 0x8000 + 5 - lines: six lines give 0x7FFF, one line gives
// 0x8004. The 2-line percussion row has three lines and the hidden-lines value 2, which is all
// that tells its numbers from the 3-line row.
const CStaffPropDlg::StaffType CStaffPropDlg::STAFF_TYPES[TYPE_COUNT] = {
    {"5-line melody (default)", 5, 0x8000, 0, KIND_NORMAL},
    {"6-string Guitar TAB", 6, 0x7FFF, 0, KIND_TABLATURE},
    {"5-string Guitar TAB", 5, 0x8000, 0, KIND_TABLATURE},
    {"4-string Guitar TAB", 4, 0x8001, 0, KIND_TABLATURE},
    {"Custom TAB", -1, 0x8001, 0, KIND_TABLATURE},
    {"1-line percussion", 1, 0x8004, 0, KIND_PERCUSSION},
    {"2-line percussion", 3, 0x8002, 2, KIND_PERCUSSION},
    {"3-line percussion", 3, 0x8002, 0, KIND_PERCUSSION},
    {"4-line percussion", 4, 0x8001, 0, KIND_PERCUSSION},
    {"5-line percussion", 5, 0x8000, 0, KIND_PERCUSSION},
};

namespace {

// The position in this list is the value of m_nApplyTo, so the first two texts must stay at
// APPLY_TO_ALL_PARTS (0) and APPLY_TO_ENTIRE_PART (1).
constexpr const char* STAFF_APPLY_TO_TEXTS[] = {"All parts in all systems", "Entire part", "System+",
                                                 "Current staffline or system"};

// Looks the text up in the translation context "CStaffPropDlg"; Qt hands back the source text when
// there is no translation.
QString StaffPropText(const char* pszText)
{
    return QCoreApplication::translate("CStaffPropDlg", pszText);
}

// Returns the widget it was given, with its own type, so that a call can be nested in addWidget.
template <typename Widget>
Widget* StaffPropItem(Widget* pWidget, const char* pszName, int nID, uint32_t nKind)
{
    pWidget->setObjectName(pszName);
    // A negative id marks a plain label that no exchange or enabling needs to find; it gets an
    // object name but no control id.
    if (nID >= 0)
        RegisterDialogItem(pWidget, nID, nKind);
    return pWidget;
}

QCheckBox* StaffPropCheck(CStaffPropDlg* pDlg, QWidget* pForm, const char* pszName, const char* pszText, int nID,
                          void (CStaffPropDlg::*pfnHandler)())
{
    auto* pCheck = StaffPropItem(new QCheckBox(StaffPropText(pszText), pForm), pszName, nID, CONTROL_KIND_CHECK_BOX);
    // clicked comes from the user and not from setChecked, so writing the members back to the box
    // doesn't run the handler again. With pForm as the context, the connection ends with the form.
    QObject::connect(pCheck, &QCheckBox::clicked, pForm, [pDlg, pfnHandler] { (pDlg->*pfnHandler)(); });
    return pCheck;
}

QPushButton* StaffPropButton(CStaffPropDlg* pDlg, QWidget* pForm, const char* pszName, const char* pszText, int nID,
                             void (CStaffPropDlg::*pfnHandler)())
{
    auto* pButton = StaffPropItem(new QPushButton(StaffPropText(pszText), pForm), pszName, nID, CONTROL_KIND_BUTTON);
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them
    // instead of OK.
    pButton->setAutoDefault(false);
    QObject::connect(pButton, &QPushButton::clicked, pForm, [pDlg, pfnHandler] { (pDlg->*pfnHandler)(); });
    return pButton;
}

// Builds the form on a seven-row grid. The widgets are children of the form and go with it; the
// unique_ptr holds the form itself until it is finished, and release passes it to the caller.
TVQtDialog* BuildStaffPropForm(CStaffPropDlg* pDlg)
{
    using S = CStaffPropDlg;
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CStaffPropDlg");
    pDialog->setWindowTitle(StaffPropText("Staff properties"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    pGrid->addWidget(StaffPropItem(new QLabel(StaffPropText("Part name:"), pForm), "static0", -1, 0), 0, 0);
    // "Static" is a placeholder that the first exchange replaces with m_strStaffName.
    pGrid->addWidget(StaffPropItem(new QLabel("Static", pForm), "partname", S::IDC_STAFF_NAME, CONTROL_KIND_STATIC), 0,
                     1, 1, 3);

    pGrid->addWidget(
        StaffPropCheck(pDlg, pForm, "check1", "Visibility", S::IDC_VISIBILITY, &S::OnVisibilityChanged), 1, 0);
    auto* pHide = StaffPropItem(new QRadioButton(StaffPropText("Hide Staff"), pForm), "radio1", S::IDC_HIDE_STAFF,
                                CONTROL_KIND_RADIO);
    auto* pShow = StaffPropItem(new QRadioButton(StaffPropText("Show Staff"), pForm), "radio2", S::IDC_SHOW_STAFF,
                                CONTROL_KIND_RADIO);
    auto* pGroup = new QButtonGroup(pForm);
    pGroup->setObjectName("buttonGroup");
    pGroup->addButton(pHide);
    pGroup->addButton(pShow);
    QObject::connect(pHide, &QRadioButton::clicked, pForm, [pDlg] { pDlg->OnHideStaffClicked(); });
    QObject::connect(pShow, &QRadioButton::clicked, pForm, [pDlg] { pDlg->OnShowStaffClicked(); });
    pGrid->addWidget(pHide, 1, 1);
    pGrid->addWidget(pShow, 1, 2);

    pGrid->addWidget(StaffPropCheck(pDlg, pForm, "check4", "Apply staff type", S::IDC_APPLY_STAFF_TYPE,
                                    &S::OnApplyStaffTypeChanged),
                     2, 0);
    auto* pTypes = StaffPropItem(new QComboBox(pForm), "combo2", S::IDC_STAFF_TYPE, CONTROL_KIND_COMBO);
    // Filled straight from the table, so that the combo index can be used as the row index without
    // any mapping.
    for (const S::StaffType& type : S::STAFF_TYPES)
        pTypes->addItem(StaffPropText(type.pszText));
    // activated is sent for a choice by the user, not for an index set by code, so
    // UpdateData(FALSE) doesn't come back into the handler.
    QObject::connect(pTypes, &QComboBox::activated, pForm, [pDlg] { pDlg->OnStaffTypeChanged(); });
    pGrid->addWidget(pTypes, 2, 1);
    pGrid->addWidget(StaffPropButton(pDlg, pForm, "button1", "Percussion Map...", S::IDC_PERCUSSION_MAP,
                                     &S::OnPercussionMap),
                     2, 2);
    pGrid->addWidget(
        StaffPropButton(pDlg, pForm, "button5", "Custom TAB Setup...", S::IDC_CUSTOM_TAB, &S::OnCustomTab), 2, 3);
    pGrid->addWidget(StaffPropItem(new QCheckBox(StaffPropText("Convert fingerings"), pForm), "convertfingerings",
                                   S::IDC_CONVERT_FINGERINGS, CONTROL_KIND_CHECK_BOX),
                     2, 4);

    pGrid->addWidget(StaffPropCheck(pDlg, pForm, "check2", "Apply current line spacing", S::IDC_LINE_SPACING,
                                    &S::OnLineSpacingChanged),
                     3, 0);
    pGrid->addWidget(StaffPropButton(pDlg, pForm, "openSpacing", "Open Line/Staff Spacing", S::IDC_OPEN_SPACING,
                                     &S::OnOpenSpacing),
                     3, 1);

    pGrid->addWidget(StaffPropCheck(pDlg, pForm, "check3", "Set number of measures", S::IDC_MEASURES,
                                    &S::OnSetMeasuresChanged),
                     4, 0);
    auto* pSpin = StaffPropItem(new TVQtSpinBox(pForm), "spin1", S::IDC_MEASURES_SPIN, CONTROL_KIND_SPIN);
    pSpin->setRange(S::MIN_MEASURES, S::MAX_MEASURES);
    // The number field inside the spin box has an id of its own, because DoDataExchange reads the
    // number from the edit while the range and buddy are set on the spin control.
    RegisterDialogItem(pSpin->GetLineEdit(), S::IDC_MEASURES_EDIT, CONTROL_KIND_EDIT);
    pGrid->addWidget(pSpin, 4, 1);

    pGrid->addWidget(StaffPropItem(new QLabel(StaffPropText("Apply to:"), pForm), "static1", -1, 0), 5, 0);
    auto* pApplyTo = StaffPropItem(new QComboBox(pForm), "applyto", S::IDC_APPLY_TO, CONTROL_KIND_COMBO);
    for (const char* pszText : STAFF_APPLY_TO_TEXTS)
        pApplyTo->addItem(StaffPropText(pszText));
    QObject::connect(pApplyTo, &QComboBox::activated, pForm, [pDlg] { pDlg->OnApplyToChanged(); });
    pGrid->addWidget(pApplyTo, 5, 1, 1, 2);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 6, 0, 1, 5);
    return pDialog.release();
}

} // namespace

// The tuning and the percussion map get default contents here, so both dialogs opened from this
// one have something to show even if Run never fills the members. The factory holds this, so it
// may be used only while the object lives.
CStaffPropDlg::CStaffPropDlg() : CDialog(IDD, nullptr)
{
    InitDefaultTabTuning(m_tuning);
    InitDefaultPercussionMap(m_drumMap);
    RegisterDialogFactory(this, [this] { return BuildStaffPropForm(this); });
}

CStaffPropDlg::~CStaffPropDlg() = default;

// Bridges the caller's record and a dialog that lives for this one call. The visibility, line
// spacing and set-measures ticks are not taken from the record: they start clear, and the range
// starts at the entire part.
int CStaffPropDlg::Run(tagStaffPropertiesDialog& staff)
{
    CStaffPropDlg dlg;
    dlg.m_strStaffName = staff.staffName;
    dlg.m_drumMap = staff.drumMap;
    dlg.m_tuning = staff.tuning;
    dlg.m_bLineSpacingAllowed = staff.bLineSpacingAllowed ? 1 : 0;
    dlg.m_nShowStaff = staff.bShowStaff ? 1 : 0;
    dlg.m_nMeasures = staff.nMeasures;
    dlg.m_bApplyStaffType = staff.bApplyStaffType ? 1 : 0;
    // The custom row has -1 lines, so a search by a real line count could not find it; the flag
    // selects it directly. If the search below finds no row, the type stays TYPE_NORMAL.
    if (staff.bCustomTuning)
        dlg.m_nStaffType = TYPE_CUSTOM_TAB;
    else
        dlg.SelectStaffType(staff.nLines, staff.nTopStep, staff.nHiddenLines, staff.nKind);
    const int nResult = dlg.DoModal();
    // Any result other than OK leaves the record as it was; this includes RESULT_OPEN_SPACING,
    // which the caller can tell apart by the return value.
    if (nResult != IDOK)
        return nResult;
    staff.drumMap = dlg.m_drumMap;
    staff.tuning = dlg.m_tuning;
    // For Custom TAB this puts -1 into nLines, so the reader must test bCustomTuning and take the
    // line count from the tuning.
    dlg.GetStaffType(staff.nLines, staff.nTopStep, staff.nHiddenLines, staff.nKind);
    staff.bCustomTuning = dlg.m_nStaffType == TYPE_CUSTOM_TAB;
    staff.nMeasures = dlg.m_nMeasures;
    staff.nApplyTo = dlg.m_nApplyTo;
    staff.bVisibility = dlg.m_bVisibility != 0;
    staff.bShowStaff = dlg.m_nShowStaff == 1;
    staff.bApplyLineSpacing = dlg.m_bApplyLineSpacing != 0;
    staff.bDrumMapChanged = dlg.m_bDrumMapChanged != 0;
    staff.bApplyStaffType = dlg.m_bApplyStaffType != 0;
    staff.bConvertFingerings = dlg.m_bConvertFingerings != 0;
    staff.bSetMeasures = dlg.m_bSetMeasures != 0;
    return nResult;
}

void CStaffPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STAFF_NAME, m_strStaffName);
    DDX_Check(pDX, IDC_VISIBILITY, m_bVisibility);
    DDX_Radio(pDX, IDC_SHOW_STAFF, m_nShowStaff);
    // The two radio buttons are exclusive: one is always the checked one.
    if (!pDX->m_bSaveAndValidate)
        CheckRadioButton(IDC_HIDE_STAFF, IDC_SHOW_STAFF, m_nShowStaff == 1 ? IDC_SHOW_STAFF : IDC_HIDE_STAFF);
    DDX_Check(pDX, IDC_APPLY_STAFF_TYPE, m_bApplyStaffType);
    DDX_CBIndex(pDX, IDC_STAFF_TYPE, m_nStaffType);
    DDX_Check(pDX, IDC_CONVERT_FINGERINGS, m_bConvertFingerings);
    DDX_Check(pDX, IDC_LINE_SPACING, m_bApplyLineSpacing);
    DDX_Check(pDX, IDC_MEASURES, m_bSetMeasures);
    DDX_TextInt(pDX, IDC_MEASURES_EDIT, m_nMeasures);
    // The range check belongs directly after the exchange of the same field. A number outside 1 to
    // 20 makes UpdateData(TRUE) fail, which is what keeps OnOK from closing the dialog.
    DDV_MinMaxInt(pDX, m_nMeasures, MIN_MEASURES, MAX_MEASURES);
    DDX_CBIndex(pDX, IDC_APPLY_TO, m_nApplyTo);
    DDX_Control(pDX, IDC_MEASURES_SPIN, m_measuresSpin);
}

BOOL CStaffPropDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Has to follow the base call, whose first exchange attaches m_measuresSpin to its control.
    m_measuresSpin.SetRange(MIN_MEASURES, MAX_MEASURES);
    m_measuresSpin.SetBuddy(GetDlgItem(IDC_MEASURES_EDIT));
    // Taken once, from the type the staff had on opening. Later choices in the combo must not
    // change it, as it decides whether there are fingerings to convert.
    m_bWasTablature = SelectedKind() == KIND_TABLATURE;
    UpdateControls();
    // Written again because UpdateControls may have set m_nShowStaff after the base class loaded
    // the controls.
    UpdateData(FALSE);
    return TRUE;
}

// Gives -1 when the combo has no valid selection; no KIND_ constant has that value, so the
// controls tied to a kind go off.
int CStaffPropDlg::SelectedKind() const
{
    return m_nStaffType >= 0 && m_nStaffType < TYPE_COUNT ? STAFF_TYPES[m_nStaffType].nKind : -1;
}

// Works from the members alone, so callers read the controls first with UpdateData(TRUE). They
// write back afterwards, because the last step can change m_nShowStaff.
void CStaffPropDlg::UpdateControls()
{
    const auto enable = [this](int nID, bool bEnable) {
        if (CWnd* pItem = GetDlgItem(nID))
            pItem->EnableWindow(bEnable);
    };
    const int nKind = SelectedKind();
    enable(IDC_LINE_SPACING, m_bLineSpacingAllowed != 0);
    // Hiding is not offered for all parts at once; the step at the end moves the choice to "show"
    // so that a disabled button isn't left checked.
    enable(IDC_HIDE_STAFF, m_bVisibility != 0 && m_nApplyTo != APPLY_TO_ALL_PARTS);
    enable(IDC_SHOW_STAFF, m_bVisibility != 0);
    enable(IDC_MEASURES_EDIT, m_bSetMeasures != 0);
    enable(IDC_MEASURES_SPIN, m_bSetMeasures != 0);
    enable(IDC_STAFF_TYPE, m_bApplyStaffType != 0);
    // Fingerings can be converted only from one tablature to another, so both the opening type and
    // the chosen type must be tablature, and the type must be applied at all.
    enable(IDC_CONVERT_FINGERINGS, m_bApplyStaffType != 0 && m_bWasTablature != 0 && nKind == KIND_TABLATURE);
    enable(IDC_PERCUSSION_MAP, nKind == KIND_PERCUSSION);
    enable(IDC_CUSTOM_TAB, m_nStaffType == TYPE_CUSTOM_TAB && m_bApplyStaffType != 0);
    if (m_nApplyTo == APPLY_TO_ALL_PARTS && m_bVisibility != 0)
        m_nShowStaff = 1;
}

// The plain read, update and write cycle. OnLineSpacingChanged and OnSetMeasuresChanged run it
// through this virtual method, so an override here affects them too.
void CStaffPropDlg::OnVisibilityChanged()
{
    UpdateData(TRUE);
    UpdateControls();
    UpdateData(FALSE);
}

void CStaffPropDlg::OnLineSpacingChanged()
{
    OnVisibilityChanged();
}

void CStaffPropDlg::OnSetMeasuresChanged()
{
    OnVisibilityChanged();
}

void CStaffPropDlg::OnApplyToChanged()
{
    // From now on the range is the user's own choice, and OnStaffTypeChanged no longer resets it.
    m_bApplyToChanged = 1;
    UpdateData(TRUE);
    // Done even when Visibility is unticked, a case UpdateControls leaves alone, so ticking it
    // later starts from "show".
    if (m_nApplyTo == APPLY_TO_ALL_PARTS)
        m_nShowStaff = 1;
    UpdateData(FALSE);
    UpdateControls();
    UpdateData(FALSE);
}

void CStaffPropDlg::OnStaffTypeChanged()
{
    // The new type is read in either case: writing back unread would undo
    // the user's choice.
    UpdateData(TRUE);
    // Until the user has picked a range, choosing a staff type sets it back to the entire part.
    // This comes before UpdateControls, which enables "Hide Staff" by the range.
    if (!m_bApplyToChanged)
        m_nApplyTo = APPLY_TO_ENTIRE_PART;
    UpdateData(FALSE);
    UpdateControls();
    UpdateData(FALSE);
}

void CStaffPropDlg::OnApplyStaffTypeChanged()
{
    UpdateData(TRUE);
    UpdateControls();
    UpdateData(FALSE);
    // Ticking or unticking the box counts as a change of type as well, so the default range is
    // applied here too.
    OnStaffTypeChanged();
}

// Moves only the radio buttons; m_nShowStaff follows at the next UpdateData(TRUE).
void CStaffPropDlg::OnHideStaffClicked()
{
    CheckRadioButton(IDC_HIDE_STAFF, IDC_SHOW_STAFF, IDC_HIDE_STAFF);
}

void CStaffPropDlg::OnShowStaffClicked()
{
    CheckRadioButton(IDC_HIDE_STAFF, IDC_SHOW_STAFF, IDC_SHOW_STAFF);
}

// Edits a copy of the map, which replaces m_drumMap on OK. The kind test also proves that
// m_nStaffType is a valid row before it is used as an index.
void CStaffPropDlg::OnPercussionMap()
{
    if (SelectedKind() != KIND_PERCUSSION)
        return;
    const StaffType& type = STAFF_TYPES[m_nStaffType];
    CDrumSetDlg dialog;
    dialog.m_resultMap = m_drumMap;
    // The map dialog wants the lines that are seen: 2-line percussion gives 3 - 1 = 2, 3-line
    // percussion gives 3 - 0 = 3.
    dialog.m_nLines = type.nLines - (type.nHiddenLines != 0 ? 1 : 0);
    if (dialog.DoModal() != IDOK)
        return;
    m_drumMap = dialog.m_resultMap;
    m_bDrumMapChanged = 1;
}

// Accepts any tablature type, although UpdateControls enables the button just for Custom TAB.
// Cancel in the inner dialog leaves m_tuning unchanged.
void CStaffPropDlg::OnCustomTab()
{
    if (SelectedKind() != KIND_TABLATURE)
        return;
    CCustTabDlg dialog;
    dialog.m_tuning = m_tuning;
    if (dialog.DoModal() == IDOK)
        m_tuning = dialog.m_tuning;
}

void CStaffPropDlg::OnOpenSpacing()
{
    // Ends the dialog without passing through OnOK, so nothing is read or asked, and Run returns
    // before it writes to the record.
    EndDialog(RESULT_OPEN_SPACING);
}

void CStaffPropDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    IPropertiesOwner* pSettings = GetSettings();
    // Asks only if the visibility is to be applied and "hide" is chosen. The question counts as
    // wanted while the setting is missing, and is skipped when there is no settings owner.
    if (m_bVisibility != 0 && m_nShowStaff == 0 && pSettings != nullptr
        && pSettings->GetVisibleBoolOr(PROPERTY_ASK_BEFORE_HIDING_STAFF, true)) {
        // The box starts unticked, so that no one opts out unawares.
        int nChecked = 0;
        const int nAnswer =
            CCheckedMessageBox::Show(CCheckedMessageBox::CAPTION_PROGRAM_TITLE, IDS_HIDE_STAFF_QUESTION,
                                     IDS_DONT_DISPLAY_INFORMATION_AGAIN, MB_YESNO | MB_ICONINFORMATION, &nChecked);
        // Stored before the answer is looked at, so the tick holds even if the user then says No
        // and stays in the dialog.
        if (nChecked != 0)
            pSettings->SetVisibleBool(PROPERTY_ASK_BEFORE_HIDING_STAFF, false);
        if (nAnswer == IDNO)
            return;
    }
    CDialog::OnOK();
}

// All four values are needed for a match: five lines with top step 0x8000 fit the melody, the
// 5-string TAB and the 5-line percussion rows, and the kind decides between them.
bool CStaffPropDlg::SelectStaffType(int nLines, int nTopStep, int nHiddenLines, int nKind)
{
    for (int i = 0; i < TYPE_COUNT; ++i) {
        const StaffType& type = STAFF_TYPES[i];
        if (type.nLines == nLines && type.nTopStep == nTopStep && type.nHiddenLines == nHiddenLines
            && type.nKind == nKind) {
            m_nStaffType = i;
            return true;
        }
    }
    return false;
}

// The counterpart of SelectStaffType. An index outside the table, such as -1 for no selection,
// yields the values of the normal staff.
void CStaffPropDlg::GetStaffType(int& nLines, int& nTopStep, int& nHiddenLines, int& nKind) const
{
    const StaffType& type = STAFF_TYPES[m_nStaffType >= 0 && m_nStaffType < TYPE_COUNT ? m_nStaffType : TYPE_NORMAL];
    nLines = type.nLines;
    nTopStep = type.nTopStep;
    nHiddenLines = type.nHiddenLines;
    nKind = type.nKind;
}

} // namespace tv
