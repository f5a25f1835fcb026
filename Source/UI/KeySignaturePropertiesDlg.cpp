/*
 * Runs two modal dialogs that share one form layout: a combo box of signatures, a check box, and
 * OK and Cancel. Each Run copies the opener's record into the dialog's members, shows the dialog
 * and writes the members back only on IDOK. The key dialog's answer is simply the combo index, so
 * data exchange does all its work. The time dialog composes a text from its two numbers when it
 * opens and parses that text again on OK.
 */
#include "UI/KeySignaturePropertiesDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/Pagging/PropertyDialogHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include <array>
#include <cstdlib>
#include <memory>

namespace tv {

namespace {

// The position is the stored value, since DDX_CBIndex passes the bare index: "3b" is 7 - 3 = 4 and
// "2#" is 7 + 2 = 9. Reordering the items would change what a saved index means.
constexpr std::array<const char*, 15> KEY_SIGNATURE_ITEMS = {"7b", "6b", "5b", "4b", "3b", "2b", "1b", "-",
                                                             "1#", "2#", "3#", "4#", "5#", "6#", "7#"};
// Matched by text, not by position, so the order is free. An n/d item must be spelled as
// OnInitDialog formats it, without spaces, or findText will not select it.
constexpr std::array<const char*, 13> TIME_SIGNATURE_ITEMS = {"12/8", "2/2", "2/4", "3/4", "3/8", "4/4", "4/8",
                                                              "6/4",  "6/8", "8/8", "9/8", "C",   "C|"};
// The beats of the two symbol forms.
constexpr int COMMON_TIME_BEATS = 4;
constexpr int CUT_TIME_BEATS = 2;
constexpr int LARGEST_BEAT_TYPE = 128;

// One signature form: a label and a combo box of the items, the check box
// and OK and Cancel. The class name is also the translation context.
TVQtDialog* BuildSignatureForm(CDialog* pDlg, const char* pszClass, const char* pszTitle, const char* pszCheck,
                               const char* const* ppszItems, size_t nItems, bool bEditable)
{
    const auto text = [pszClass](const char* pszText) { return QCoreApplication::translate(pszClass, pszText); };
    // Owns the half-built dialog until release() at the end. The widgets are children of the form,
    // so Qt deletes them with it.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName(pszClass);
    pDialog->setWindowTitle(text(pszTitle));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pLabel = new QLabel(text("Signature type:"), pForm);
    pLabel->setObjectName("static0");
    pGrid->addWidget(pLabel, 0, 0);
    auto* pCombo = new QComboBox(pForm);
    pCombo->setObjectName("combo1");
    pCombo->setEditable(bEditable);
    // A typed text is read, never added to the list.
    pCombo->setInsertPolicy(QComboBox::NoInsert);
    for (size_t i = 0; i < nItems; ++i)
        pCombo->addItem(QString::fromLatin1(ppszItems[i]));
    // Both dialog classes give their two controls the same ids, so the key dialog's constants
    // serve both forms. An id changed in one class alone would part the time dialog's data
    // exchange from its controls.
    RegisterDialogItem(pCombo, CKeySignaturePropertiesDlg::IDC_SIGNATURE,
                       bEditable ? CONTROL_KIND_COMBO_EDIT : CONTROL_KIND_COMBO);
    pGrid->addWidget(pCombo, 0, 1);
    auto* pCheck = new QCheckBox(text(pszCheck), pForm);
    pCheck->setObjectName("check1");
    RegisterDialogItem(pCheck, CKeySignaturePropertiesDlg::IDC_NO_COURTESY, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pCheck, 1, 0, 1, 2);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 2, 0, 1, 2);
    return pDialog.release();
}

// The integer at the start of the text, as atoi reads it.
int LeadingInteger(const CString& strText)
{
    return std::atoi(strText.GetString());
}

// Tries 1, 2, 4 and so on up to 128; 0, negative numbers and values such as 6 match none of them.
bool IsBeatType(int nBeatType)
{
    for (int d = 1; d <= LARGEST_BEAT_TYPE; d *= 2) {
        if (d == nBeatType)
            return true;
    }
    return false;
}

} // namespace

CKeySignaturePropertiesDlg::CKeySignaturePropertiesDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The form is built when the factory runs, not here. The lambda holds this, so the dialog
    // object must stay at its address until then.
    RegisterDialogFactory(this, [this] {
        return BuildSignatureForm(this, "CKeySignaturePropertiesDlg", "Key Signature properties",
                                  "Don't show key change at the end of staff.", KEY_SIGNATURE_ITEMS.data(),
                                  KEY_SIGNATURE_ITEMS.size(), false);
    });
}

CKeySignaturePropertiesDlg::~CKeySignaturePropertiesDlg() = default;

int CKeySignaturePropertiesDlg::Run(tagKeySignatureDialog& key)
{
    CKeySignaturePropertiesDlg dlg;
    dlg.m_nSignature = key.nIndex;
    dlg.m_nNoCourtesy = key.bChecked ? 1 : 0;
    const int nResult = dlg.DoModal();
    if (nResult == IDOK) {
        key.nIndex = dlg.m_nSignature;
        key.bChecked = dlg.m_nNoCourtesy != 0;
    }
    return nResult;
}

void CKeySignaturePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_NO_COURTESY, m_nNoCourtesy);
    DDX_CBIndex(pDX, IDC_SIGNATURE, m_nSignature);
}

CTimeSignaturePropertiesDlg::CTimeSignaturePropertiesDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] {
        return BuildSignatureForm(this, "CTimeSignaturePropertiesDlg", "Time Signature properties",
                                  "Don't show signature change at the end of system.", TIME_SIGNATURE_ITEMS.data(),
                                  TIME_SIGNATURE_ITEMS.size(), true);
    });
}

CTimeSignaturePropertiesDlg::~CTimeSignaturePropertiesDlg() = default;

// A denominator of 0 passes through unchanged in both directions and stands for the symbol forms.
int CTimeSignaturePropertiesDlg::Run(tagTimeSignatureDialog& meter)
{
    CTimeSignaturePropertiesDlg dlg;
    dlg.m_nBeats = meter.nNumerator;
    dlg.m_nBeatType = meter.nDenominator;
    dlg.m_nNoCourtesy = meter.bChecked ? 1 : 0;
    const int nResult = dlg.DoModal();
    if (nResult == IDOK) {
        meter.nNumerator = dlg.m_nBeats;
        meter.nDenominator = dlg.m_nBeatType;
        meter.bChecked = dlg.m_nNoCourtesy != 0;
    }
    return nResult;
}

BOOL CTimeSignaturePropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Beat type 0 has no fraction to show: 2 beats give "C|", any other count gives "C".
    if (m_nBeatType != 0)
        m_strText.Format("%i/%i", m_nBeats, m_nBeatType);
    else
        m_strText = m_nBeats == CUT_TIME_BEATS ? "C|" : "C";
    // Has to follow the composing of m_strText, because this call carries the text to the combo
    // box.
    UpdateData(FALSE);
    // A signature of the list is also its selected item.
    auto* pCombo = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_SIGNATURE));
    // findText gives -1 for a signature outside the list, such as 5/4, which then stays as plain
    // text in the edit field. The blocker keeps the selection from being signalled as a user's
    // change.
    if (const int nItem = pCombo != nullptr ? pCombo->findText(m_strText.ToQString()) : -1; nItem >= 0) {
        const TVQtSignalBlocker blocker({pCombo});
        pCombo->setCurrentIndex(nItem);
    }
    return TRUE;
}

void CTimeSignaturePropertiesDlg::OnOK()
{
    // When the exchange fails, the dialog stays open and the members are not parsed.
    if (!UpdateData(TRUE))
        return;
    CString strText = m_strText;
    strText.TrimLeft();
    strText.TrimRight();
    if (strText == "c" || strText == "C") {
        m_nBeats = COMMON_TIME_BEATS;
        m_nBeatType = 0;
    } else if (strText == "c|" || strText == "C|") {
        m_nBeats = CUT_TIME_BEATS;
        m_nBeatType = 0;
    } else if (const int nSlash = strText.Find('/'); nSlash > 0) {
        // A text without "/" is no signature: "4" is not read as 4/4.
        const int nBeats = LeadingInteger(strText);
        // For "6/8" the slash is at 1: atoi stops there and gives 6, and Mid(2) gives 8.
        const int nBeatType = LeadingInteger(strText.Mid(nSlash + 1));
        // Both numbers are tested before either is stored, so the pair changes together or not at
        // all. "-3/4" is stored as 3 and 4, while "0/4" and "5/6" leave the old pair.
        if (nBeats != 0 && IsBeatType(nBeatType)) {
            m_nBeats = std::abs(nBeats);
            m_nBeatType = nBeatType;
        }
    }
    // Also reached when the text was not understood; Run then writes back the old beats along with
    // the new check box state.
    CDialog::OnOK();
}

void CTimeSignaturePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Exchanged as a string, not an index, because a typed signature need not be in the list.
    DDX_CBString(pDX, IDC_SIGNATURE, m_strText);
    DDX_Check(pDX, IDC_NO_COURTESY, m_nNoCourtesy);
}

} // namespace tv
