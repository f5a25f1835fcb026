/*
 * Builds and runs three small number dialogs, for a rest's measure count, a time signature and a
 * rhythmic group, from one table of grid cells. A spin box change reads the boxes into the
 * dialog's members, and StoreCustomValues then copies them to the shared palette values;
 * LoadCustomValues goes the other way. The rest dialog can also be run modally to ask for a count,
 * and then it has OK and Cancel and leaves the palette values alone. That choice, m_bAsking, must
 * be made before the window is built, because the form depends on it.
 */
#include "UI/PalCustomDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <vector>

namespace tv {

namespace {

// One cell of a custom dialog's grid: a label, or a spin box when nSpinId
// is set.
struct tagPalCustomCell {
    int nRow;
    int nColumn;
    const char* pszObjectName;
    // Null for a spin box cell, which carries no text.
    const char* pszText;
    int nSpinId = 0;
    int nEditId = 0;
    bool bCentred = false;
};

struct tagPalCustomForm {
    // Serves as the form's object name and as the translation context of its title and labels.
    const char* pszClass;
    const char* pszTitle;
    QSize size;
    std::vector<tagPalCustomCell> cells;
};

// The id picks the form by its distance from the rest dialog's id, so the three template ids must
// be consecutive and in the order of the table.
const tagPalCustomForm& PalCustomForm(UINT nIDTemplate)
{
    using D = CPalCustomDlg;
    static const tagPalCustomForm forms[] = {
        {"CPalCustomRestDlg", "Multiple-measure Rest", QSize(184, 44),
         {{0, 0, "static0", "Measure Count:"}, {0, 1, "scrollBar1", nullptr, D::IDC_FIRST_SPIN, D::IDC_FIRST_EDIT}}},
        {"CPalCustomTimeSignatureDlg", "Time Signature", QSize(184, 76),
         {{0, 0, "static0", "Numerator:"},
          {0, 1, "scrollBar1", nullptr, D::IDC_FIRST_SPIN, D::IDC_FIRST_EDIT},
          {1, 0, "static1", "Denominator:"},
          {1, 1, "scrollBar2", nullptr, D::IDC_SECOND_SPIN, D::IDC_SECOND_EDIT}}},
        {"CPalCustomRhytmicGroupDlg", "Rhythmic Groups", QSize(184, 67),
         {{0, 0, "static0", "Divisions"},
          {0, 2, "static1", "Value"},
          {1, 0, "scrollBar1", nullptr, D::IDC_FIRST_SPIN, D::IDC_FIRST_EDIT},
          {1, 1, "static2", ":", 0, 0, true},
          {1, 2, "scrollBar2", nullptr, D::IDC_SECOND_SPIN, D::IDC_SECOND_EDIT}}},
    };
    return forms[nIDTemplate - CPalCustomRestDlg::IDD];
}

// The spin boxes hold 1 to nMaximum from the start, so that the first
// exchange already shows a value as the ranged box will.
TVQtDialog* BuildPalCustomForm(CPalCustomDlg* pDlg, UINT nIDTemplate, int nMaximum)
{
    const tagPalCustomForm& form = PalCustomForm(nIDTemplate);
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName(form.pszClass);
    pDialog->setWindowTitle(QCoreApplication::translate(form.pszClass, form.pszTitle));
    pDialog->resize(form.size);
    auto* pGrid = new QGridLayout(pDialog.get());
    pGrid->setObjectName("gridLayout");
    for (const tagPalCustomCell& cell : form.cells) {
        if (cell.nSpinId == 0) {
            auto* pLabel = new QLabel(QCoreApplication::translate(form.pszClass, cell.pszText), pDialog.get());
            pLabel->setObjectName(cell.pszObjectName);
            if (cell.bCentred)
                pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            pGrid->addWidget(pLabel, cell.nRow, cell.nColumn);
            continue;
        }
        auto* pSpin = new TVQtSpinBox(pDialog.get());
        pSpin->setObjectName(cell.pszObjectName);
        // Set before the signal is connected: a new spin box stands at 0, so the range moves it to
        // 1, and that change must not reach the handlers while the form is incomplete.
        pSpin->setRange(1, nMaximum);
        RegisterDialogItem(pSpin, cell.nSpinId, CONTROL_KIND_SPIN);
        RegisterDialogItem(pSpin->GetLineEdit(), cell.nEditId, CONTROL_KIND_EDIT);
        pGrid->addWidget(pSpin, cell.nRow, cell.nColumn);
        // The denominator box goes through a handler that steps over odd numbers; the remaining
        // boxes report straight to OnSpinChanged.
        auto* pTimeSignature = dynamic_cast<CPalCustomTimeSignatureDlg*>(pDlg);
        if (pTimeSignature != nullptr && cell.nSpinId == CPalCustomDlg::IDC_SECOND_SPIN)
            QObject::connect(pSpin, &QSpinBox::valueChanged, pDlg,
                             [pTimeSignature](int nValue) { pTimeSignature->OnDenominatorChanged(nValue); });
        else
            QObject::connect(pSpin, &QSpinBox::valueChanged, pDlg, [pDlg](int) { pDlg->OnSpinChanged(); });
    }
    if (pDlg->m_bAsking) {
        auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
        pButtons->setObjectName("buttonBox");
        pDialog->setButtonBox(pButtons);
        // rowCount() is the first row below the cells, so the buttons span the full width under
        // forms of any height.
        pGrid->addWidget(pButtons, pGrid->rowCount(), 0, 1, pGrid->columnCount());
    }
    return pDialog.release();
}

// A spin box of the form, kept quiet while the members are exchanged;
// null when the form has none.
QObject* PalCustomSpinBox(CWnd* pDlg, const char* pszObjectName)
{
    return pDlg->m_hWnd != nullptr ? pDlg->m_hWnd->findChild<TVQtSpinBox*>(pszObjectName) : nullptr;
}

// While this mode is on, a spin change still updates the dialog's members but does not reach the
// shared palette values.
bool IsRestoringTools()
{
    return GetToolPaletteState().HasMode(CToolPaletteState::MODE_RESTORING);
}

// The boxes stop at 127 or 64, so the narrowing to 16 bits loses nothing from them.
WORD ToCustomValue(int nValue)
{
    return static_cast<WORD>(nValue);
}

} // namespace

CPalCustomDlg::CPalCustomDlg(UINT nIDTemplate, CWnd* pParent, int nSpinCount, int nMaximum)
    : CDialog(nIDTemplate, pParent)
    , m_nSpinCount(nSpinCount)
    , m_nMaximum(nMaximum)
{
    // The callback reads m_bAsking when it runs, not here, which lets AskCount set the flag after
    // construction.
    RegisterDialogFactory(this,
                          [this, nIDTemplate, nMaximum] { return BuildPalCustomForm(this, nIDTemplate, nMaximum); });
}

BOOL CPalCustomDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The palette form becomes a tool window. Qt hides a widget whose window flags change, so this
    // belongs here, before ShowDialog makes it visible.
    if (!m_bAsking)
        m_hWnd->setWindowFlag(Qt::Tool, true);
    m_spinFirst.SetRange(1, m_nMaximum);
    m_spinFirst.SetBuddy(GetDlgItem(IDC_FIRST_EDIT));
    // The rest dialog has no second box, and its exchange never binds m_spinSecond.
    if (m_nSpinCount > 1) {
        m_spinSecond.SetRange(1, m_nMaximum);
        m_spinSecond.SetBuddy(GetDlgItem(IDC_SECOND_EDIT));
    }
    // The ranges may have clamped the values the exchange wrote.
    UpdateData(FALSE);
    return TRUE;
}

void CPalCustomDlg::CreateHidden()
{
    CreateFromId(static_cast<UINT>(m_nIDTemplate), nullptr);
}

void CPalCustomDlg::ShowDialog(bool bShow)
{
    if (m_hWnd != nullptr)
        ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CPalCustomDlg::OnSpinChanged()
{
    // The members have to be read first, since StoreCustomValues copies from them and not from the
    // boxes.
    UpdateData(TRUE);
    if (!m_bAsking && !IsRestoringTools())
        StoreCustomValues();
}

CPalCustomRestDlg::CPalCustomRestDlg(CWnd* pParent) : CPalCustomDlg(IDD, pParent, 1, 127) {}

CPalCustomRestDlg::~CPalCustomRestDlg() = default;

// nCount is both the starting value and the answer, and it is written on OK alone. A count of 200
// starts at 127, and 0 starts at 1.
int CPalCustomRestDlg::AskCount(int& nCount)
{
    CPalCustomRestDlg dlg(nullptr);
    dlg.m_bAsking = true;
    // A count the spin box cannot hold shows, and answers, clamped.
    dlg.m_nMeasureCount = std::clamp(nCount, 1, dlg.m_nMaximum);
    const int nResult = dlg.DoModal();
    if (nResult == IDOK)
        nCount = dlg.m_nMeasureCount;
    return nResult;
}

void CPalCustomRestDlg::StoreCustomValues()
{
    PaletteCustomValues().restMeasureCount = ToCustomValue(m_nMeasureCount);
}

void CPalCustomRestDlg::LoadCustomValues()
{
    m_nMeasureCount = PaletteCustomValues().restMeasureCount;
}

void CPalCustomRestDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Text written to one box would otherwise signal a change and start a second exchange inside
    // this one. The rest form has no "scrollBar2", so the second entry is null here.
    const TVQtSignalBlocker blocker({PalCustomSpinBox(this, "scrollBar1"), PalCustomSpinBox(this, "scrollBar2")});
    DDX_Control(pDX, IDC_FIRST_SPIN, m_spinFirst);
    DDX_TextInt(pDX, IDC_FIRST_EDIT, m_nMeasureCount);
}

CPalCustomTimeSignatureDlg::CPalCustomTimeSignatureDlg(CWnd* pParent) : CPalCustomDlg(IDD, pParent, 2, 64) {}

CPalCustomTimeSignatureDlg::~CPalCustomTimeSignatureDlg() = default;

void CPalCustomTimeSignatureDlg::StoreCustomValues()
{
    PaletteCustomValues().timeSigNumerator = ToCustomValue(m_nNumerator);
    PaletteCustomValues().timeSigDenominator = ToCustomValue(m_nDenominator);
}

void CPalCustomTimeSignatureDlg::LoadCustomValues()
{
    m_nNumerator = PaletteCustomValues().timeSigNumerator;
    m_nDenominator = PaletteCustomValues().timeSigDenominator;
}

// Keeps the denominator even, or 1. m_nDenominator still holds the previous value at this point
// and tells the direction: from 4, a step up to 5 goes on to 6, and a step down to 3 goes on to 2.
// The largest odd value, 63, can still move up to 64.
void CPalCustomTimeSignatureDlg::OnDenominatorChanged(int nValue)
{
    if (nValue % 2 != 0 && nValue != 1) {
        // Setting the box runs this handler again with the even value.
        m_spinSecond.SetPos(nValue < m_nDenominator ? nValue - 1 : nValue + 1);
    }
    // Reads the box, not nValue, so after a correction it takes the even number. It comes last
    // because it overwrites the previous value compared above.
    OnSpinChanged();
}

void CPalCustomTimeSignatureDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // With two fields the blocking protects the second: a signal from writing the numerator would
    // read both boxes back and replace m_nDenominator with the old number still on show.
    const TVQtSignalBlocker blocker({PalCustomSpinBox(this, "scrollBar1"), PalCustomSpinBox(this, "scrollBar2")});
    DDX_Control(pDX, IDC_FIRST_SPIN, m_spinFirst);
    DDX_Control(pDX, IDC_SECOND_SPIN, m_spinSecond);
    DDX_TextInt(pDX, IDC_FIRST_EDIT, m_nNumerator);
    DDX_TextInt(pDX, IDC_SECOND_EDIT, m_nDenominator);
}

CPalCustomRhytmicGroupDlg::CPalCustomRhytmicGroupDlg(CWnd* pParent) : CPalCustomDlg(IDD, pParent, 2, 64) {}

CPalCustomRhytmicGroupDlg::~CPalCustomRhytmicGroupDlg() = default;

void CPalCustomRhytmicGroupDlg::StoreCustomValues()
{
    PaletteCustomValues().groupDivisions = ToCustomValue(m_nDivisions);
    PaletteCustomValues().groupValue = ToCustomValue(m_nValue);
}

void CPalCustomRhytmicGroupDlg::LoadCustomValues()
{
    m_nDivisions = PaletteCustomValues().groupDivisions;
    m_nValue = PaletteCustomValues().groupValue;
}

void CPalCustomRhytmicGroupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    const TVQtSignalBlocker blocker({PalCustomSpinBox(this, "scrollBar1"), PalCustomSpinBox(this, "scrollBar2")});
    DDX_Control(pDX, IDC_FIRST_SPIN, m_spinFirst);
    DDX_Control(pDX, IDC_SECOND_SPIN, m_spinSecond);
    DDX_TextInt(pDX, IDC_FIRST_EDIT, m_nDivisions);
    // In MFC a range check must directly follow the exchange of its own field, because a failure
    // returns the focus to the control exchanged last. The limits repeat the maximum of 64 given
    // to the constructor, so the two must change together.
    DDV_MinMaxInt(pDX, m_nDivisions, 1, 64);
    DDX_TextInt(pDX, IDC_SECOND_EDIT, m_nValue);
    DDV_MinMaxInt(pDX, m_nValue, 1, 64);
}

} // namespace tv
