#include "UI/TempoDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <memory>

namespace tv {

namespace {

struct tagTempoBeat {
    const char* pszText;
    int nNote;
    int nDots;
};

constexpr std::array<tagTempoBeat, 4> TEMPO_BEATS = {
    tagTempoBeat{"Eighth", 8, 0}, {"Quarter", 4, 0}, {"Dotted quarter", 4, 1}, {"Half", 2, 0}};

QString TempoText(const char* pszText)
{
    return QCoreApplication::translate("CTempoDlg", pszText);
}

TVQtDialog* BuildTempoForm(CTempoDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName("CTempoDlg");
    pDialog->setWindowTitle(TempoText("Tempo"));
    auto* pGrid = new QGridLayout(pDialog.get());
    pGrid->setObjectName("gridLayout");
    auto* pBeatLabel = new QLabel(TempoText("Beat"), pDialog.get());
    pGrid->addWidget(pBeatLabel, 0, 0);
    auto* pBeat = new QComboBox(pDialog.get());
    pBeat->setObjectName("comboBoxBeat");
    for (const tagTempoBeat& beat : TEMPO_BEATS)
        pBeat->addItem(TempoText(beat.pszText));
    RegisterDialogItem(pBeat, CTempoDlg::IDC_BEAT, CONTROL_KIND_COMBO);
    pGrid->addWidget(pBeat, 0, 1);
    auto* pTempoLabel = new QLabel(TempoText("Beats per minute"), pDialog.get());
    pGrid->addWidget(pTempoLabel, 1, 0);
    auto* pSpin = new TVQtSpinBox(pDialog.get());
    pSpin->setObjectName("spinBoxTempo");
    RegisterDialogItem(pSpin, CTempoDlg::IDC_TEMPO_SPIN, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), CTempoDlg::IDC_TEMPO_EDIT, CONTROL_KIND_EDIT);
    pGrid->addWidget(pSpin, 1, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pButtons->setCenterButtons(true);
    pGrid->addWidget(pButtons, 2, 0, 1, 2);
    return pDialog.release();
}

} // namespace

CTempoDlg::CTempoDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildTempoForm(this); });
}

CTempoDlg::~CTempoDlg() = default;

BOOL CTempoDlg::OnInitDialog()
{
    m_nBeat = 1;
    for (size_t i = 0; i < TEMPO_BEATS.size(); ++i) {
        if (TEMPO_BEATS[i].nNote == m_nNote && TEMPO_BEATS[i].nDots == m_nDots)
            m_nBeat = static_cast<int>(i);
    }
    CDialog::OnInitDialog();
    m_spinTempo.SetRange(MIN_TEMPO, MAX_TEMPO);
    m_spinTempo.SetBuddy(GetDlgItem(IDC_TEMPO_EDIT));
    UpdateData(FALSE);
    return TRUE;
}

void CTempoDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const tagTempoBeat& beat = TEMPO_BEATS[static_cast<size_t>(m_nBeat)];
    m_nNote = beat.nNote;
    m_nDots = beat.nDots;
    EndDialog(IDOK);
}

void CTempoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEMPO_SPIN, m_spinTempo);
    DDX_CBIndex(pDX, IDC_BEAT, m_nBeat);
    DDV_MinMaxInt(pDX, m_nBeat, 0, static_cast<int>(TEMPO_BEATS.size()) - 1);
    DDX_TextInt(pDX, IDC_TEMPO_EDIT, m_nTempo);
    DDV_MinMaxInt(pDX, m_nTempo, MIN_TEMPO, MAX_TEMPO);
}

} // namespace tv
