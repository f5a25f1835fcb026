/*
 * Lets the user choose an arpeggio's spread on a slider, translating between stored spread values
 * and slider positions. Run sets the position from the record's value, shows the form built by the
 * registered factory, and converts the position back on OK. In between, m_nPosition holds the
 * choice, and DoDataExchange moves it to and from the slider. The two default buttons work on the
 * settings owner and leave the record alone.
 */
#include "UI/ArpeggioPropDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/ArpeggioChunk.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Settings/PropertiesOwner.h"
#include "UI/DialogItem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <memory>

namespace tv {

namespace {

using ArpeggioDlg = CArpeggioPropDlg;

// The spread of each slider position, in 128ths of the chord's duration.
constexpr std::array<int, ArpeggioDlg::LAST_POSITION + 1> ARPEGGIO_POSITION_VALUES = {0, 32, 64, 96, 128};
// Index of 64 in the table above, and the fallback for spreads without a position of their own.
constexpr int ARPEGGIO_HALF_POSITION = 2;

QString ArpeggioText(const char* pszText)
{
    return QCoreApplication::translate("CArpeggioPropDlg", pszText);
}

// A centred label of the slider's scale.
QLabel* ArpeggioScaleLabel(QWidget* pParent, const char* pszName, const char* pszText)
{
    auto* pLabel = new QLabel(ArpeggioText(pszText), pParent);
    pLabel->setObjectName(pszName);
    pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return pLabel;
}

TVQtDialog* BuildArpeggioPropForm(CArpeggioPropDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CArpeggioPropDlg");
    pDialog->setWindowTitle(ArpeggioText("Arpeggio properties"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    auto* pSlider =
        NamedDialogItem(new QSlider(Qt::Horizontal, pForm), "slider1", ArpeggioDlg::IDC_SLIDER, CONTROL_KIND_SLIDER);
    pSlider->setRange(0, ArpeggioDlg::LAST_POSITION);
    // Qt's default page step of 10 is larger than the whole range; with 1, a click beside the
    // handle moves it by one position.
    pSlider->setPageStep(1);
    pSlider->setTickPosition(QSlider::TicksBelow);
    pSlider->setTickInterval(1);
    pGrid->addWidget(pSlider, 0, 0, 1, 2);

    // The layout starts without a parent; addLayout below hands it to the grid. Its labels stand
    // under positions 0, 2 and 4, while 1 and 3 have tick marks alone.
    auto* pScale = new QHBoxLayout;
    pScale->setObjectName("horizontalLayout");
    pScale->addWidget(ArpeggioScaleLabel(pForm, "static0", "Don't play\narpeggio"), 0, Qt::AlignLeft);
    pScale->addWidget(ArpeggioScaleLabel(pForm, "static2", "Half duration\narpeggio"), 0, Qt::AlignHCenter);
    pScale->addWidget(ArpeggioScaleLabel(pForm, "static1", "Full duration\narpeggio"), 0, Qt::AlignRight);
    pGrid->addLayout(pScale, 1, 0, 1, 2);

    auto* pDefault = NamedDialogItem(new QPushButton(ArpeggioText("Back to default"), pForm), "btnDefault",
                                     ArpeggioDlg::IDC_BACK_TO_DEFAULT, CONTROL_KIND_BUTTON);
    // Push buttons in a Qt dialog are auto-default unless told otherwise, so Enter could press
    // this one while it has the focus.
    pDefault->setAutoDefault(false);
    QObject::connect(pDefault, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnBackToDefault(); });
    pGrid->addWidget(pDefault, 2, 1);
    auto* pAll = new QCheckBox(ArpeggioText("Apply these settings to all arpeggios"), pForm);
    NamedDialogItem(pAll, "check1", ArpeggioDlg::IDC_APPLY_TO_ALL, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pAll, 3, 0, 1, 2);
    auto* pFuture = new QCheckBox(ArpeggioText("Apply these settings for all future files?"), pForm);
    NamedDialogItem(pFuture, "applyToLib", ArpeggioDlg::IDC_APPLY_TO_FUTURE_FILES, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pFuture, 4, 0);
    auto* pReset = NamedDialogItem(new QPushButton(ArpeggioText("Reset Defaults"), pForm), "btnResetDefaults",
                                   ArpeggioDlg::IDC_RESET_DEFAULTS, CONTROL_KIND_BUTTON);
    pReset->setAutoDefault(false);
    QObject::connect(pReset, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnResetDefaults(); });
    pGrid->addWidget(pReset, 4, 1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 5, 0, 1, 2);
    return pDialog.release();
}

} // namespace

CArpeggioPropDlg::CArpeggioPropDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildArpeggioPropForm(this); });
}

CArpeggioPropDlg::~CArpeggioPropDlg() = default;

int CArpeggioPropDlg::Run(tagArpeggioDialog& arpeggio)
{
    CArpeggioPropDlg dlg;
    // Of the record only the value is shown; both check boxes start from the members' initial 0,
    // whatever the record's flags say.
    dlg.SetValue(arpeggio.nValue);
    const int nResult = dlg.DoModal();
    if (nResult == IDOK) {
        arpeggio.nValue = dlg.GetValue();
        arpeggio.bApplyToAll = dlg.m_nApplyToAll != 0;
        arpeggio.bApplyToFutureFiles = dlg.m_nApplyToFutureFiles != 0;
    }
    return nResult;
}

int CArpeggioPropDlg::PositionOfValue(int nValue)
{
    // The cases mirror the table of position values and must change along with it. 64 has no case
    // because the default already gives position 2. An odd value such as 50 lands there too, so
    // SetValue(50) followed by GetValue answers 64.
    switch (nValue) {
    case 0:
        return 0;
    case 32:
        return 1;
    case 96:
        return 3;
    case 128:
        return 4;
    default:
        return ARPEGGIO_HALF_POSITION;
    }
}

int CArpeggioPropDlg::ValueOfPosition(int nPosition)
{
    // Both ends fall back to the last entry: position -1 gives 128, just as 5 does. The check also
    // keeps the cast to size_t below from seeing a negative number.
    if (nPosition < 0 || nPosition > LAST_POSITION)
        return ARPEGGIO_POSITION_VALUES.back();
    return ARPEGGIO_POSITION_VALUES[static_cast<size_t>(nPosition)];
}

int CArpeggioPropDlg::GetValue() const
{
    return ValueOfPosition(m_nPosition);
}

void CArpeggioPropDlg::SetValue(int nValue)
{
    m_nPosition = PositionOfValue(nValue);
}

BOOL CArpeggioPropDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Comes after the base call, whose first data exchange binds m_slider to its widget in MFC.
    m_slider.SetRange(0, LAST_POSITION, TRUE);
    return TRUE;
}

void CArpeggioPropDlg::OnResetDefaults()
{
    // Writes the setting straight away, so cancelling the dialog does not undo it. With no
    // settings owner nothing happens. A later OnBackToDefault reads the value stored here.
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(CArpeggioChunk::SETTING_SPREAD, CArpeggioChunk::DEFAULT_SPREAD);
}

void CArpeggioPropDlg::OnBackToDefault()
{
    // The check boxes keep what the user ticked.
    if (!UpdateData(TRUE))
        return;
    // The exchange above has also read the slider into m_nPosition, which SetValue now replaces;
    // the ticks just read are written back unchanged by the closing UpdateData.
    const IPropertiesOwner* pSettings = GetSettings();
    // Without a settings owner, -1 matches no case in PositionOfValue, so the slider goes to the
    // half position.
    SetValue(pSettings != nullptr ? pSettings->GetInt(CArpeggioChunk::SETTING_SPREAD) : -1);
    UpdateData(FALSE);
}

void CArpeggioPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLIDER, m_slider);
    // What travels here is the position from 0 to 4, not the spread; the conversion is left to
    // SetValue and GetValue.
    DDX_Slider(pDX, IDC_SLIDER, m_nPosition);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_nApplyToAll);
    DDX_Check(pDX, IDC_APPLY_TO_FUTURE_FILES, m_nApplyToFutureFiles);
}

} // namespace tv
