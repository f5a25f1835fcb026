/*
 * Edits the numbers of a tagValueDialog in one or two rows of slider and spin box. Run picks a
 * mode from the filled fields, copies them into a dialog, shows it modally and copies the results
 * back unless it was cancelled. In between, the slider values are the ones that count: the
 * handlers read the controls, KeepCoupling adjusts the pair, and ShowValues writes slider and spin
 * box alike. m_bReady is off while ShowValues and OnOK write to the controls, so that the signals
 * of those writes are ignored.
 */
#include "UI/DynaChunkPropDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/DialogItem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cstdlib>
#include <memory>

namespace tv {

namespace {

using DynaDlg = CDynaChunkPropDlg;

QString DynaText(const char* pszText)
{
    return QCoreApplication::translate("CDynaChunkPropDlg", pszText);
}

// With id 0 the label is not registered as a dialog item and is reached by its object name, as the
// percent signs are.
QLabel* DynaLabel(QWidget* pParent, const char* pszName, const char* pszText, int nId = 0)
{
    auto* pLabel = new QLabel(DynaText(pszText), pParent);
    pLabel->setObjectName(pszName);
    if (nId != 0)
        RegisterDialogItem(pLabel, nId, CONTROL_KIND_STATIC);
    return pLabel;
}

// One row of the pair: name, slider, spin box and "%".
struct DynaRowNames {
    const char* pszLabel;
    const char* pszLabelText;
    int nLabelId;
    const char* pszSlider;
    int nSliderId;
    const char* pszSpin;
    int nEditId;
    const char* pszPercent;
};

// Only the line edit of the spin box gets an id, so the box as a whole is found by its object
// name. The slider is not connected here; the constructor does that through the CSliderCtrl
// members.
void AddDynaRow(CDynaChunkPropDlg* pDlg, QWidget* pForm, QGridLayout* pGrid, int nRow, const DynaRowNames& names,
                bool bEnd)
{
    pGrid->addWidget(DynaLabel(pForm, names.pszLabel, names.pszLabelText, names.nLabelId), nRow, 0);
    auto* pSlider = NamedDialogItem(new QSlider(Qt::Horizontal, pForm), names.pszSlider, names.nSliderId,
                                    CONTROL_KIND_SLIDER);
    pGrid->addWidget(pSlider, nRow, 1);
    auto* pSpin = new TVQtSpinBox(pForm);
    pSpin->setObjectName(names.pszSpin);
    pSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A typed number counts once it is complete, not at each keystroke.
    pSpin->setKeyboardTracking(false);
    pSpin->setMinimumWidth(pSpin->fontMetrics().horizontalAdvance("00000"));
    RegisterDialogItem(pSpin->GetLineEdit(), names.nEditId, CONTROL_KIND_EDIT);
    // Fires for changes made by code too; the handlers drop those by testing m_bReady.
    QObject::connect(pSpin, &QSpinBox::valueChanged, pForm, [pDlg, bEnd](int nValue) {
        if (bEnd)
            pDlg->OnEndSpinChanged(nValue);
        else
            pDlg->OnStartSpinChanged(nValue);
    });
    pGrid->addWidget(pSpin, nRow, 2);
    pGrid->addWidget(DynaLabel(pForm, names.pszPercent, "%"), nRow, 3);
}

// The title, the row names and the text of check1 are replaced in OnInitDialog by the strings that
// Run sets. The caller owns the returned form.
TVQtDialog* BuildDynaChunkPropForm(CDynaChunkPropDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CDynaChunkPropDlg");
    pDialog->setWindowTitle(DynaText("Dialog"));
    auto* pMain = new QGridLayout(pForm);
    pMain->setObjectName("gridLayout_2");

    auto* pRows = new QGridLayout;
    pRows->setObjectName("gridLayout");
    AddDynaRow(pDlg, pForm, pRows, 0,
               {"slider1Name", "Start", DynaDlg::IDC_START_LABEL, "slider1", DynaDlg::IDC_START_SLIDER, "spinBoxStart",
                DynaDlg::IDC_START_EDIT, "labelStart"},
               false);
    AddDynaRow(pDlg, pForm, pRows, 1,
               {"slider2Name", "Ending", DynaDlg::IDC_END_LABEL, "slider2", DynaDlg::IDC_END_SLIDER, "spinBoxEnd",
                DynaDlg::IDC_END_EDIT, "labelEnd"},
               true);
    pRows->setColumnStretch(1, 4);
    pMain->addLayout(pRows, 0, 0, 1, 3);

    auto* pNone = NamedDialogItem(new QCheckBox(DynaText("None"), pForm), "none", DynaDlg::IDC_NONE,
                                  CONTROL_KIND_CHECK_BOX);
    QObject::connect(pNone, &QCheckBox::toggled, pForm, [pDlg] { pDlg->OnNoneToggled(); });
    pMain->addWidget(pNone, 1, 0);
    auto* pDefault = NamedDialogItem(new QPushButton(DynaText("Back to default"), pForm), "btnDefault",
                                     DynaDlg::IDC_BACK_TO_DEFAULT, CONTROL_KIND_BUTTON);
    // Push buttons in a Qt dialog are auto-default, so Enter could otherwise press this one
    // instead of OK.
    pDefault->setAutoDefault(false);
    QObject::connect(pDefault, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnBackToDefault(); });
    pMain->addWidget(pDefault, 1, 2);

    pMain->addWidget(DynaLabel(pForm, "uncommonLabel", "Uncommon name:", DynaDlg::IDC_NAME_LABEL), 2, 0,
                     Qt::AlignBottom);
    pMain->addWidget(NamedDialogItem(new QLineEdit(pForm), "edit1", DynaDlg::IDC_NAME, CONTROL_KIND_EDIT), 2, 1, 1, 2);
    pMain->addWidget(DynaLabel(pForm, "uncommonLabel2", "(leave empty for default)", DynaDlg::IDC_NAME_NOTE), 3, 0,
                     1, 3);
    pMain->addWidget(NamedDialogItem(new QCheckBox(DynaText("Check1"), pForm), "check1", DynaDlg::IDC_APPLY_TO_ALL,
                                     CONTROL_KIND_CHECK_BOX),
                     4, 0, 1, 3);
    pMain->addWidget(NamedDialogItem(new QCheckBox(DynaText("Apply these settings for all future files?"), pForm),
                                     "applyToLib", DynaDlg::IDC_APPLY_TO_FUTURE_FILES, CONTROL_KIND_CHECK_BOX),
                     5, 0, 1, 2);
    auto* pReset = NamedDialogItem(new QPushButton(DynaText("Reset Defaults"), pForm), "btnResetDefaults",
                                   DynaDlg::IDC_RESET_DEFAULTS, CONTROL_KIND_BUTTON);
    pReset->setAutoDefault(false);
    QObject::connect(pReset, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnResetDefaults(); });
    pMain->addWidget(pReset, 5, 2);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    pMain->addWidget(pButtons, 6, 0, 1, 3);
    return pDialog.release();
}

// The widget of that object name on the dialog's form.
template <typename Widget>
Widget* DynaWidget(const CDynaChunkPropDlg& dlg, const char* pszName)
{
    // Null before the form exists or when no child has this name and type, so callers test the
    // result. Lookup by name also works before DDX_Control has attached the control members.
    return dlg.m_hWnd != nullptr ? dlg.m_hWnd->findChild<Widget*>(pszName) : nullptr;
}

void HideDynaWidget(const CDynaChunkPropDlg& dlg, const char* pszName)
{
    if (auto* pWidget = DynaWidget<QWidget>(dlg, pszName))
        pWidget->hide();
}

} // namespace

CDynaChunkPropDlg::CDynaChunkPropDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_strNoneText.LoadString(IDS_VALUE_DIALOG_NONE);
    // A CButton can be a push button as well, so these three are marked as check boxes.
    for (CButton* pCheck : {&m_none, &m_applyToAll, &m_applyToFutureFiles})
        pCheck->m_nKindTag = CONTROL_KIND_CHECK_BOX;
    RegisterDialogFactory(this, [this] { return BuildDynaChunkPropForm(this); });
    for (CSliderCtrl* pSlider : {&m_startSlider, &m_endSlider}) {
        // Passes on which slider moved, from which OnHScroll tells the end row from the start row.
        // The slider is the context object, so the connection ends with it.
        QObject::connect(pSlider, &CSliderCtrl::sliderActionTriggered, pSlider,
                         [this](UINT nSBCode, UINT nPos, CSliderCtrl* pMoved) { OnHScroll(nSBCode, nPos, pMoved); });
    }
}

CDynaChunkPropDlg::~CDynaChunkPropDlg() = default;

// The mode is decided in this order: a second label means a pair of rows, a text in resetButton a
// tempo word, no name row a slur, and anything else a plain single value. All modes but the pair
// use the end row alone. On IDCANCEL the caller's values stay untouched.
int CDynaChunkPropDlg::Run(tagValueDialog& values)
{
    const bool bPair = !values.label2.IsEmpty();
    const bool bTempoWord = !bPair && !values.resetButton.IsEmpty();
    const bool bSlur = !bPair && !bTempoWord && !values.bShowText;

    CDynaChunkPropDlg dlg;
    dlg.m_strTitle = values.title;
    dlg.m_strApplyAllText = values.question;
    // An empty or reversed range is not taken over; the dialog's own limits then stay.
    if (values.nMin < values.nMax) {
        dlg.m_nMinimum = values.nMin;
        dlg.m_nMaximum = values.nMax;
    }
    dlg.m_bShowNameRow = values.bShowText;
    dlg.m_strName = values.text;
    dlg.m_nApplyToAll = values.bApplyToAll ? 1 : 0;
    if (bPair) {
        dlg.m_strStartLabel = values.label1;
        dlg.m_strEndLabel = values.label2;
        dlg.m_bShowPercent = true;
        dlg.m_nStartValue = values.nValue1;
        dlg.m_nEndValue = values.nValue2;
        // A tempo line of a kind the opener does not know keeps the
        // dialog's own defaults and no coupling.
        if (values.nMin < values.nMax) {
            dlg.m_nStoredStart = values.nRemembered1;
            dlg.m_nStoredEnd = values.nRemembered2;
            dlg.m_nFactoryStart = values.nResetBase;
            dlg.m_nFactoryEnd = values.nReset;
            // The factory pair sets the direction: 40 and 80 forbid an end below the start, 80 and
            // 40 a start below the end, and equal numbers leave the rows independent.
            dlg.m_bEndNotBelowStart = values.nResetBase < values.nReset;
            dlg.m_bStartNotBelowEnd = values.nResetBase > values.nReset;
        }
    } else {
        dlg.m_strEndLabel = values.label1;
        dlg.m_bHideStartRow = true;
        // A slur carries None in the sign of its value: -40 shows 40 with None checked. The sign
        // itself goes to m_nNone below.
        dlg.m_nEndValue = std::abs(values.nValue1);
        dlg.m_nStoredEnd = std::abs(values.nRemembered1);
        dlg.m_nFactoryEnd = values.nReset;
        if (bTempoWord) {
            dlg.m_bHideNone = false;
            // For a tempo word resetButton is the text of the None check box, and its state
            // travels in flags of its own, not in the sign.
            dlg.m_strNoneText = values.resetButton;
            dlg.m_nNone = values.bDefault ? 1 : 0;
            dlg.m_nStoredNone = values.bRememberedDefault ? 1 : 0;
            dlg.m_nFactoryNone = values.bResetDefault ? 1 : 0;
        } else if (bSlur) {
            dlg.m_bHideNone = false;
            dlg.m_bShowPercent = true;
            dlg.m_nNone = values.nValue1 < 0 ? 1 : 0;
            dlg.m_nStoredNone = values.nRemembered1 < 0 ? 1 : 0;
        }
    }

    const int nResult = dlg.DoModal();
    if (nResult == IDCANCEL)
        return nResult;
    values.text = dlg.m_strName;
    values.bApplyToAll = dlg.m_nApplyToAll != 0;
    // This only passes on the user's choice. The remembered values below are returned either way,
    // since Reset Defaults may have changed them.
    values.bRemember = dlg.m_nApplyToFutureFiles != 0;
    values.bResetUsed = dlg.m_bResetRequested;
    if (bPair) {
        values.nValue1 = dlg.m_nStartValue;
        values.nValue2 = dlg.m_nEndValue;
        values.nRemembered1 = dlg.m_nStoredStart;
        values.nRemembered2 = dlg.m_nStoredEnd;
    } else {
        const bool bNone = dlg.m_nNone != 0;
        // Puts the sign back for a slur, so 40 with None checked returns as -40. A tempo word
        // returns the plain number and reports None in bDefault.
        values.nValue1 = bSlur && bNone ? -dlg.m_nEndValue : dlg.m_nEndValue;
        values.nRemembered1 = bSlur && dlg.m_nStoredNone != 0 ? -dlg.m_nStoredEnd : dlg.m_nStoredEnd;
        if (bTempoWord) {
            values.bDefault = bNone;
            values.bRememberedDefault = dlg.m_nStoredNone != 0;
        }
    }
    return nResult;
}

// The order matters: ranges, base call, which attaches the controls, texts and visibility, the
// write of all values, and m_bReady only then.
BOOL CDynaChunkPropDlg::OnInitDialog()
{
    for (const char* pszSlider : {"slider1", "slider2"}) {
        if (auto* pSlider = DynaWidget<QSlider>(*this, pszSlider)) {
            // The range is set before the base call writes any value, because a slider or spin box
            // clips a number outside its current range. The blocker silences the change of value
            // that a new range can force.
            const QSignalBlocker blocker(pSlider);
            pSlider->setRange(m_nMinimum, m_nMaximum);
        }
    }
    for (const char* pszSpin : {"spinBoxStart", "spinBoxEnd"}) {
        if (auto* pSpin = DynaWidget<TVQtSpinBox>(*this, pszSpin)) {
            const QSignalBlocker blocker(pSpin);
            pSpin->setRange(m_nMinimum, m_nMaximum);
        }
    }
    CDialog::OnInitDialog();
    if (!m_bShowPercent) {
        HideDynaWidget(*this, "labelStart");
        HideDynaWidget(*this, "labelEnd");
    }
    SetWindowText(m_strTitle);
    m_applyToAll.SetWindowText(m_strApplyAllText);
    // Each number is held twice, once for the slider and once for the edit, and both have to agree
    // before UpdateData(FALSE) writes them.
    m_nStartField = m_nStartValue;
    m_nEndField = m_nEndValue;
    if (m_bHideNone)
        m_none.ShowWindow(SW_HIDE);
    else
        m_none.SetWindowText(m_strNoneText);
    // The spin box and the percent sign have no control member and are hidden by name; m_startEdit
    // is attached only to the line edit inside the box.
    if (m_bHideStartRow) {
        m_startSlider.ShowWindow(SW_HIDE);
        HideDynaWidget(*this, "spinBoxStart");
        HideDynaWidget(*this, "labelStart");
    }
    if (m_bHideEndRow) {
        m_endSlider.ShowWindow(SW_HIDE);
        HideDynaWidget(*this, "spinBoxEnd");
        HideDynaWidget(*this, "labelEnd");
    }
    if (!m_bShowNameRow) {
        m_nameEdit.ShowWindow(SW_HIDE);
        m_nameLabel.ShowWindow(SW_HIDE);
        m_nameNote.ShowWindow(SW_HIDE);
    }
    if (!m_bShowApplyAll)
        m_applyToAll.ShowWindow(SW_HIDE);
    if (!m_bShowApplyFuture)
        m_applyToFutureFiles.ShowWindow(SW_HIDE);
    if (!m_bShowReset)
        m_resetDefaults.ShowWindow(SW_HIDE);
    UpdateData(FALSE);
    m_bReady = true;
    // The check state was written while m_bReady was off, so its toggle was ignored; the end
    // slider is brought in line here.
    if (!m_bHideNone)
        OnNoneToggled();
    return TRUE;
}

void CDynaChunkPropDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strName.TrimLeft();
    m_strName.TrimRight();
    // The trimmed name goes back into the edit because CDialog::OnOK reads the controls once more,
    // as in MFC, and would otherwise bring the spaces back.
    m_bReady = false;
    UpdateData(FALSE);
    m_bReady = true;
    CDialog::OnOK();
}

// The row that moved keeps its value and the other follows. If the end must not lie below the
// start, a start of 50 and an end moved to 30 become 30 and 30.
void CDynaChunkPropDlg::KeepCoupling(bool bEndMoved)
{
    const bool bBroken = (m_bEndNotBelowStart && m_nEndValue < m_nStartValue)
                         || (m_bStartNotBelowEnd && m_nStartValue < m_nEndValue);
    if (!bBroken)
        return;
    if (bEndMoved)
        m_nStartValue = m_nEndValue;
    else
        m_nEndValue = m_nStartValue;
}

// Writes all bound members, not only the two numbers, so the controls have to be read with
// UpdateData(TRUE) beforehand or the user's other entries are lost.
void CDynaChunkPropDlg::ShowValues()
{
    m_nStartField = m_nStartValue;
    m_nEndField = m_nEndValue;
    // Without this the spin boxes would call their handlers in the middle of the write, while some
    // controls still show old values.
    m_bReady = false;
    UpdateData(FALSE);
    m_bReady = true;
}

void CDynaChunkPropDlg::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // The slider members now hold the new position, while the edit members still hold the old
    // number until ShowValues overwrites them.
    if (m_bReady && UpdateData(TRUE)) {
        KeepCoupling(pScrollBar == &m_endSlider);
        ShowValues();
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CDynaChunkPropDlg::OnStartSpinChanged(int nValue)
{
    if (!m_bReady)
        return;
    // The slider goes first because m_nStartValue is read from it, not from the edit; otherwise
    // the next line would bring back the old value.
    m_startSlider.SetPos(nValue);
    if (!UpdateData(TRUE))
        return;
    KeepCoupling(false);
    ShowValues();
}

void CDynaChunkPropDlg::OnEndSpinChanged(int nValue)
{
    if (!m_bReady)
        return;
    m_endSlider.SetPos(nValue);
    if (!UpdateData(TRUE))
        return;
    // True makes the start follow the end when the coupling is broken, the reverse of the start
    // handler.
    KeepCoupling(true);
    ShowValues();
}

// Shows the stored values, which are the factory ones once OnResetDefaults has run. They are taken
// as they are, without KeepCoupling.
void CDynaChunkPropDlg::OnBackToDefault()
{
    // The check boxes and the name keep what the user gave them.
    if (!m_bReady || !UpdateData(TRUE))
        return;
    m_nStartValue = m_nStoredStart;
    m_nEndValue = m_nStoredEnd;
    if (!m_bHideNone)
        m_nNone = m_nStoredNone;
    ShowValues();
    // ShowValues set the check box with m_bReady off, so the slider's enabled state is updated by
    // hand.
    if (!m_bHideNone)
        OnNoneToggled();
}

// Changes the stored values but not the rows. With 50 shown and stored and a factory value of 80,
// the row stays at 50 until Back to default shows 80. Run hands the stored values and the request
// back unless the dialog is cancelled.
void CDynaChunkPropDlg::OnResetDefaults()
{
    m_nStoredStart = m_nFactoryStart;
    m_nStoredEnd = m_nFactoryEnd;
    if (!m_bHideNone)
        m_nStoredNone = m_nFactoryNone;
    m_bResetRequested = true;
}

// Checking None only disables the end slider; the number stays as it is, so it is still there when
// None is cleared.
void CDynaChunkPropDlg::OnNoneToggled()
{
    if (m_bReady)
        m_endSlider.EnableWindow(m_none.GetCheck() == 0 ? TRUE : FALSE);
}

// The controls are attached before any value moves. Slider and edit of a row are bound to separate
// members; the handlers and Run work with the slider's, and the edit's only mirror it.
void CDynaChunkPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NONE, m_none);
    DDX_Control(pDX, IDC_START_SLIDER, m_startSlider);
    DDX_Control(pDX, IDC_END_SLIDER, m_endSlider);
    DDX_Control(pDX, IDC_START_EDIT, m_startEdit);
    DDX_Control(pDX, IDC_END_EDIT, m_endEdit);
    DDX_Control(pDX, IDC_APPLY_TO_ALL, m_applyToAll);
    DDX_Control(pDX, IDC_NAME, m_nameEdit);
    DDX_Control(pDX, IDC_NAME_LABEL, m_nameLabel);
    DDX_Control(pDX, IDC_NAME_NOTE, m_nameNote);
    DDX_Control(pDX, IDC_APPLY_TO_FUTURE_FILES, m_applyToFutureFiles);
    DDX_Control(pDX, IDC_RESET_DEFAULTS, m_resetDefaults);
    DDX_Text(pDX, IDC_START_LABEL, m_strStartLabel);
    DDX_Slider(pDX, IDC_START_SLIDER, m_nStartValue);
    DDX_TextInt(pDX, IDC_START_EDIT, m_nStartField);
    DDX_Text(pDX, IDC_END_LABEL, m_strEndLabel);
    DDX_Slider(pDX, IDC_END_SLIDER, m_nEndValue);
    DDX_TextInt(pDX, IDC_END_EDIT, m_nEndField);
    DDX_Check(pDX, IDC_NONE, m_nNone);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_nApplyToAll);
    DDX_Check(pDX, IDC_APPLY_TO_FUTURE_FILES, m_nApplyToFutureFiles);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

} // namespace tv
