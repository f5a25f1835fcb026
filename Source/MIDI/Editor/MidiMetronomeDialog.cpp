/*
 * Edits the metronome settings on copies held by the dialog. The constructor loads the copies,
 * control signals and DoDataExchange change them, and only OnOK writes them back, so Cancel leaves
 * the settings as they were. The port and channel decide how the pitch lists name their keys, so a
 * change of either refills both lists. Signals are blocked while code fills lists or sets check
 * boxes, so that the handlers answer the user and not the code.
 */
#include "MIDI/Editor/MidiMetronomeDialog.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/MetronomeSettings.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "Resources/MidiNames.h"
#include "UI/DialogItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

using Metronome = CMidiMetronomeDialog;

// MIDI keys run from 0 to 127; the pitch lists show them from the highest down.
constexpr int METRONOME_KEY_COUNT = 128;
// Channels are held as 0 to 15 and shown as 1 to 16.
constexpr int METRONOME_CHANNEL_COUNT = 16;
// The lead-in mode whose count the settings hold.
constexpr int METRONOME_LEAD_IN_MODE_COUNTED = 0;

QString MetronomeText(const char* pszText)
{
    return QCoreApplication::translate("CMidiMetronomeDialog", pszText);
}

QCheckBox* AddMetronomeCheck(QWidget* pParent, const char* pszName, int nID, const char* pszText)
{
    return NamedDialogItem(new QCheckBox(MetronomeText(pszText), pParent), pszName, nID, CONTROL_KIND_CHECK_BOX);
}

// Registers two ids for one control: the spin box for DDX_Control, and the line edit inside it for
// DDX_TextInt and as the spin's buddy.
TVQtSpinBox* AddMetronomeSpin(QWidget* pParent, const char* pszName, int nSpinID, int nEditID)
{
    auto* pSpin = NamedDialogItem(new TVQtSpinBox(pParent), pszName, nSpinID, CONTROL_KIND_SPIN);
    pSpin->setRange(0, 127);
    RegisterDialogItem(pSpin->GetLineEdit(), nEditID, CONTROL_KIND_EDIT);
    return pSpin;
}

// The object names, texts and ids in which the two beat boxes differ, so that AddMetronomeBeat can
// build both.
struct MetronomeBeatNames {
    const char* pszGroup;
    const char* pszGroupText;
    const char* pszLayout;
    const char* pszPitchLabel;
    const char* pszVolumeLabel;
    const char* pszCheck;
    int nCheckID;
    const char* pszCombo;
    int nComboID;
    const char* pszSpin;
    int nSpinID;
    int nEditID;
};

// The member pointers tie a box to its beat: pfnPitch is the handler run when the pitch selection
// changes, pVelocity the dialog field that receives the volume.
QGroupBox* AddMetronomeBeat(CMidiMetronomeDialog* pDlg, QWidget* pForm, const MetronomeBeatNames& names,
                            void (CMidiMetronomeDialog::*pfnPitch)(), int CMidiMetronomeDialog::*pVelocity)
{
    auto* pBox = new QGroupBox(MetronomeText(names.pszGroupText), pForm);
    pBox->setObjectName(names.pszGroup);
    auto* pGrid = new QGridLayout(pBox);
    pGrid->setObjectName(names.pszLayout);
    pGrid->addWidget(AddMidiDialogLabel(pBox, "CMidiMetronomeDialog", names.pszPitchLabel, "Pitch:"), 0, 1);
    pGrid->addWidget(AddMidiDialogLabel(pBox, "CMidiMetronomeDialog", names.pszVolumeLabel, "Volume:"), 0, 2);
    pGrid->addWidget(AddMetronomeCheck(pBox, names.pszCheck, names.nCheckID, "On"), 1, 0);
    auto* pCombo = NamedDialogItem(new QComboBox(pBox), names.pszCombo, names.nComboID, CONTROL_KIND_COMBO);
    QObject::connect(pCombo, &QComboBox::currentIndexChanged, pForm, [pDlg, pfnPitch] { (pDlg->*pfnPitch)(); });
    pGrid->addWidget(pCombo, 1, 1);
    auto* pSpin = AddMetronomeSpin(pBox, names.pszSpin, names.nSpinID, names.nEditID);
    // The volume goes straight into the dialog's field at each change, without waiting for the
    // data exchange.
    QObject::connect(pSpin, &QSpinBox::valueChanged, pForm, [pDlg, pVelocity](int nValue) { pDlg->*pVelocity = nValue; });
    pGrid->addWidget(pSpin, 1, 2);
    return pBox;
}

TVQtDialog* BuildMetronomeForm(CMidiMetronomeDialog* pDlg)
{
    // Held by the unique_ptr until the form is complete, so an exception on the way frees it with
    // its child widgets; release then hands it to the caller.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CMidiMetronomeDialog");
    pDialog->setWindowTitle(MetronomeText("Metronome Settings"));
    pDialog->resize(434, 395);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_3");

    auto* pMetronome = AddMetronomeCheck(pForm, "checkBoxMetronome", Metronome::IDC_METRONOME, "Metronome On");
    // Uses clicked, which Qt emits for the user's action but not for setChecked, because the
    // handler itself sets check boxes.
    QObject::connect(pMetronome, &QCheckBox::clicked, pForm, [pDlg] { pDlg->OnMetronomeClicked(); });
    pGrid->addWidget(pMetronome, 0, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 0, 3, 3, 1);
    auto* pSynchro = AddMetronomeCheck(pForm, "checkBoxSynchro", Metronome::IDC_SYNCHRO, "Synchro On");
    QObject::connect(pSynchro, &QCheckBox::clicked, pForm, [pDlg] { pDlg->OnSynchroClicked(); });
    pGrid->addWidget(pSynchro, 1, 1);
    auto* pStep = AddMetronomeCheck(pForm, "checkBoxStep", Metronome::IDC_STEP, "Step On");
    QObject::connect(pStep, &QCheckBox::clicked, pForm, [pDlg] { pDlg->OnStepClicked(); });
    pGrid->addWidget(pStep, 2, 1);

    pGrid->addWidget(AddMidiDialogLabel(pForm, "CMidiMetronomeDialog", "label_5", "MIDI Port:"), 3, 1);
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CMidiMetronomeDialog", "label_6", "MIDI Channel:"), 3, 2);
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CMidiMetronomeDialog", "label_7", "Lead-in meas:"), 3, 3);
    auto* pPort = NamedDialogItem(new QComboBox(pForm), "comboBoxMIDIPort", Metronome::IDC_PORT, CONTROL_KIND_COMBO);
    QObject::connect(pPort, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnPortChanged(); });
    pGrid->addWidget(pPort, 4, 1);
    auto* pChannel =
        NamedDialogItem(new QComboBox(pForm), "comboBoxMIDIChannel", Metronome::IDC_CHANNEL, CONTROL_KIND_COMBO);
    // The rows are added before the signal is connected: the first one moves the current index
    // from -1 to 0, which would otherwise call OnChannelChanged. Row 0 reads "1", so the row index
    // is the stored channel.
    for (int nChannel = 1; nChannel <= METRONOME_CHANNEL_COUNT; ++nChannel)
        pChannel->addItem(QString::number(nChannel));
    QObject::connect(pChannel, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnChannelChanged(); });
    pGrid->addWidget(pChannel, 4, 2);
    auto* pLeadIn = AddMetronomeSpin(pForm, "spinBoxLeadInMeas", Metronome::IDC_LEAD_IN_SPIN, Metronome::IDC_LEAD_IN);
    QObject::connect(pLeadIn, &QSpinBox::valueChanged, pForm, [pDlg](int nValue) { pDlg->OnLeadInChanged(nValue); });
    pGrid->addWidget(pLeadIn, 4, 3);

    pGrid->addWidget(AddMetronomeBeat(pDlg, pForm,
                                      {"groupBox", "Primary beat", "gridLayout", "label", "label_2",
                                       "checkBoxPrimaryBeat", Metronome::IDC_PRIMARY_ON, "comboBoxPrimaryPitch",
                                       Metronome::IDC_PRIMARY_PITCH, "spinBoxPrimaryVolume",
                                       Metronome::IDC_PRIMARY_VOLUME_SPIN, Metronome::IDC_PRIMARY_VOLUME},
                                      &Metronome::OnPrimaryPitchChanged, &Metronome::m_nPrimaryVelocity),
                     5, 1, 1, 3);
    pGrid->addWidget(AddMetronomeBeat(pDlg, pForm,
                                      {"groupBox_2", "Secondary beat", "gridLayout_2", "label_3", "label_4",
                                       "checkBoxSecondaryBeat", Metronome::IDC_SECONDARY_ON, "comboBoxSecondaryPitch",
                                       Metronome::IDC_SECONDARY_PITCH, "spinBoxSecondaryVolume",
                                       Metronome::IDC_SECONDARY_VOLUME_SPIN, Metronome::IDC_SECONDARY_VOLUME},
                                      &Metronome::OnSecondaryPitchChanged, &Metronome::m_nSecondaryVelocity),
                     6, 1, 1, 3);
    return pDialog.release();
}

// The selected entry's item data, or the value when nothing is selected.
int SelectedItemData(const CComboBox& combo, int nValue)
{
    // GetCurSel gives -1 without a selection, and the caller's value then stands.
    const int nSel = combo.GetCurSel();
    return nSel >= 0 ? static_cast<int>(combo.GetItemData(nSel)) : nValue;
}

} // namespace

// Takes the copies before any form exists; the form is built later, when the registered factory is
// called.
CMidiMetronomeDialog::CMidiMetronomeDialog(CWnd* pParent) : CDialog(pParent)
{
    m_bMetronomeOn = IsMetronomeOn() ? 1 : 0;
    m_bPrimaryOn = IsPrimaryBeatOn() ? 1 : 0;
    m_bSecondaryOn = IsSecondaryBeatOn() ? 1 : 0;
    m_bSynchroOn = IsSynchroStartOn() ? 1 : 0;
    m_nLeadIn = GetLeadInMeasures(METRONOME_LEAD_IN_MODE_COUNTED);
    m_nPrimaryVelocity = GetPrimaryBeatVolume();
    m_nSecondaryVelocity = GetSecondaryBeatVolume();
    // A stored channel outside the list shows the percussion channel.
    m_nChannel = GetMetronomeChannel();
    // Valid channels are 0 to 15; the fallback 9 is the row labelled "10".
    if (m_nChannel < 0 || m_nChannel >= METRONOME_CHANNEL_COUNT)
        m_nChannel = 9;
    m_nPort = GetMetronomePort();
    m_nPrimaryKey = GetPrimaryBeatPitch();
    m_nSecondaryKey = GetSecondaryBeatPitch();
    RegisterDialogFactory(this, [this] { return BuildMetronomeForm(this); });
}

CMidiMetronomeDialog::~CMidiMetronomeDialog() = default;

// The port and the two pitches are not exchanged as values here, because their row numbers differ
// from what they stand for; OnInitDialog and OnOK handle them through item data. The controls are
// attached first, so a handler set off by a later exchange finds its combos ready.
void CMidiMetronomeDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SECONDARY_VOLUME_SPIN, m_secondarySpin);
    DDX_Control(pDX, IDC_PRIMARY_VOLUME_SPIN, m_primarySpin);
    DDX_Control(pDX, IDC_LEAD_IN_SPIN, m_leadInSpin);
    DDX_Control(pDX, IDC_SECONDARY_PITCH, m_secondaryCombo);
    DDX_Control(pDX, IDC_PRIMARY_PITCH, m_primaryCombo);
    DDX_Control(pDX, IDC_CHANNEL, m_channelCombo);
    DDX_Control(pDX, IDC_PORT, m_portCombo);
    DDX_Check(pDX, IDC_METRONOME, m_bMetronomeOn);
    DDX_Check(pDX, IDC_PRIMARY_ON, m_bPrimaryOn);
    DDX_Check(pDX, IDC_SECONDARY_ON, m_bSecondaryOn);
    DDX_Check(pDX, IDC_SYNCHRO, m_bSynchroOn);
    DDX_TextInt(pDX, IDC_LEAD_IN, m_nLeadIn);
    DDX_TextInt(pDX, IDC_PRIMARY_VOLUME, m_nPrimaryVelocity);
    DDX_TextInt(pDX, IDC_SECONDARY_VOLUME, m_nSecondaryVelocity);
    // The row index can be exchanged directly, since it equals the zero-based channel.
    DDX_CBIndex(pDX, IDC_CHANNEL, m_nChannel);
    DDX_Check(pDX, IDC_STEP, m_bStepOn);
}

BOOL CMidiMetronomeDialog::OnInitDialog()
{
    // The base call comes first: its data exchange attaches the combos and spins used below.
    if (!CDialog::OnInitDialog())
        return FALSE;
    m_leadInSpin.SetBuddy(GetDlgItem(IDC_LEAD_IN));
    m_primarySpin.SetBuddy(GetDlgItem(IDC_PRIMARY_VOLUME));
    m_secondarySpin.SetBuddy(GetDlgItem(IDC_SECONDARY_VOLUME));
    {
        // Without the blocker, the first row added to the port list would become current and
        // OnPortChanged would overwrite the stored port before it is looked up. The key lists have
        // blockers of their own in FillKeyList.
        const TVQtSignalBlocker blocker({m_portCombo.m_hWnd, m_primaryCombo.m_hWnd, m_secondaryCombo.m_hWnd});
        m_primaryCombo.ResetContent();
        m_secondaryCombo.ResetContent();
        m_portCombo.ResetContent();
        const CMidiPortTable& table = CMidiPortTable::GetInstance();
        for (int nSlot = 0; nSlot < table.GetPortCount(); ++nSlot) {
            const CMidiOutPort* pPort = table.GetPort(nSlot);
            // Leaves out empty slots, the mapper device and slots that are not enabled, so a row
            // number need not equal its slot number.
            if (pPort == nullptr || pPort->GetDevice() == CMidiOutPort::MAPPER_DEVICE || !table.IsSlotEnabled(nSlot))
                continue;
            CString strLetter;
            // Slot 1 gives character 65, "A", and slot 2 gives "B".
            strLetter.Format("%c", nSlot + 64);
            const int nRow = m_portCombo.AddString(strLetter);
            // The slot travels as item data, because the row alone no longer tells it.
            m_portCombo.SetItemData(nRow, static_cast<DWORD_PTR>(nSlot));
        }
        // The first row is the fallback; the loop moves the selection if the stored port is
        // listed.
        m_portCombo.SetCurSel(0);
        for (int nRow = 0; nRow < m_portCombo.GetCount(); ++nRow) {
            if (static_cast<int>(m_portCombo.GetItemData(nRow)) == m_nPort)
                m_portCombo.SetCurSel(nRow);
        }
        // Brings m_nPort into line with the list. With slots 1 and 3 listed and port 5 stored, row
        // 0 stays selected and m_nPort becomes 1; with no rows at all it keeps 5.
        m_nPort = SelectedItemData(m_portCombo, m_nPort);
    }
    // Comes after the port is settled, since the key names depend on it.
    FillKeyLists();
    return TRUE;
}

// Decides whether the pitch lists show drum names. A port number without a port counts as not
// percussion.
bool CMidiMetronomeDialog::IsPercussionOnPort() const
{
    const CMidiOutPort* pPort = CMidiPortTable::GetInstance().GetPort(m_nPort);
    return pPort != nullptr && pPort->IsPercussionChannel(m_nChannel);
}

// Rebuilds one pitch list for the current port and channel and selects the given key again, so a
// change of names does not change the chosen pitch.
void CMidiMetronomeDialog::FillKeyList(CComboBox& combo, int nKey)
{
    // Refilling moves the selection, and the pitch handlers would store those passing rows as the
    // user's choice.
    const TVQtSignalBlocker blocker({combo.m_hWnd});
    combo.ResetContent();
    FillKeyNameCombo(combo, IsPercussionOnPort(), NAMING_SCHEME_GM_DRUMS);
    // Turns the key into its row, counted from the top: key 127 is row 0, key 60 is row 67 and key
    // 0 is row 127. A key outside the range is clamped first, so -1 selects row 127.
    combo.SetCurSel(METRONOME_KEY_COUNT - 1 - std::clamp(nKey, 0, METRONOME_KEY_COUNT - 1));
}

void CMidiMetronomeDialog::FillKeyLists()
{
    FillKeyList(m_primaryCombo, m_nPrimaryKey);
    FillKeyList(m_secondaryCombo, m_nSecondaryKey);
}

// Shows a state in a check box without setting off its signals. An id with no check box behind it
// is ignored.
void CMidiMetronomeDialog::SetCheckShown(int nID, int bChecked)
{
    // The tv:: qualifier is needed to reach the free function, which the window's own GetDlgItem
    // would otherwise hide.
    if (auto* pBox = qobject_cast<QCheckBox*>(tv::GetDlgItem(m_hWnd, nID))) {
        const TVQtSignalBlocker blocker({pBox});
        pBox->setChecked(bChecked != 0);
    }
}

void CMidiMetronomeDialog::OnChannelChanged()
{
    m_nChannel = m_channelCombo.GetCurSel();
    FillKeyLists();
}

// The new port may treat the current channel differently, so both lists are named afresh; the
// chosen keys stay.
void CMidiMetronomeDialog::OnPortChanged()
{
    m_nPort = SelectedItemData(m_portCombo, m_nPort);
    FillKeyLists();
}

// Stores the row's item data, which is the key number; with no selection the former key stays.
void CMidiMetronomeDialog::OnPrimaryPitchChanged()
{
    m_nPrimaryKey = SelectedItemData(m_primaryCombo, m_nPrimaryKey);
}

void CMidiMetronomeDialog::OnSecondaryPitchChanged()
{
    m_nSecondaryKey = SelectedItemData(m_secondaryCombo, m_nSecondaryKey);
}

// Flips the stored value, not the box's own state, then makes the box match. Turning one option on
// turns the other off, while turning it off leaves the other alone. With the metronome on, a click
// on Step gives step 1 and metronome 0; a second click gives 0 and 0.
void CMidiMetronomeDialog::ToggleExcluding(int& bValue, int nID, int& bExcluded, int nExcludedID)
{
    bValue = bValue != 0 ? 0 : 1;
    SetCheckShown(nID, bValue);
    if (bValue != 0) {
        bExcluded = 0;
        SetCheckShown(nExcludedID, 0);
    }
}

void CMidiMetronomeDialog::OnMetronomeClicked()
{
    ToggleExcluding(m_bMetronomeOn, IDC_METRONOME, m_bStepOn, IDC_STEP);
}

void CMidiMetronomeDialog::OnStepClicked()
{
    ToggleExcluding(m_bStepOn, IDC_STEP, m_bMetronomeOn, IDC_METRONOME);
}

void CMidiMetronomeDialog::OnSynchroClicked()
{
    m_bSynchroOn = m_bSynchroOn != 0 ? 0 : 1;
    SetCheckShown(IDC_SYNCHRO, m_bSynchroOn);
}

// A lead-in of one or more measures turns the synchro start off; going back to 0 does not turn it
// on again.
void CMidiMetronomeDialog::OnLeadInChanged(int nMeasures)
{
    m_nLeadIn = nMeasures;
    if (nMeasures != 0) {
        m_bSynchroOn = 0;
        SetCheckShown(IDC_SYNCHRO, 0);
    }
}

// The one place where the copies reach the settings, and only after the whole form has been read.
void CMidiMetronomeDialog::OnOK()
{
    // A form that does not read writes nothing and stays open.
    if (!UpdateData(TRUE))
        return;
    // UpdateData does not cover these three, so they are read from the selected rows; a list
    // without a selection keeps the value held.
    m_nPort = SelectedItemData(m_portCombo, m_nPort);
    m_nPrimaryKey = SelectedItemData(m_primaryCombo, m_nPrimaryKey);
    m_nSecondaryKey = SelectedItemData(m_secondaryCombo, m_nSecondaryKey);
    SetMetronomeOn(m_bMetronomeOn != 0);
    SetPrimaryBeatOn(m_bPrimaryOn != 0);
    SetSecondaryBeatOn(m_bSecondaryOn != 0);
    SetSynchroStartOn(m_bSynchroOn != 0);
    SetLeadInMeasures(m_nLeadIn);
    SetPrimaryBeatVolume(m_nPrimaryVelocity);
    SetSecondaryBeatVolume(m_nSecondaryVelocity);
    SetPrimaryBeatPitch(m_nPrimaryKey);
    SetSecondaryBeatPitch(m_nSecondaryKey);
    SetMetronomeChannel(m_nChannel);
    SetMetronomePort(m_nPort);
    // Closes the dialog last, when all values are stored.
    CDialog::OnOK();
}

// The result of DoModal is not needed, since OnOK has already stored the values and a cancelled
// dialog has nothing to undo.
void RunMetronomeSettings()
{
    CMidiMetronomeDialog dialog(nullptr);
    dialog.DoModal();
}

} // namespace tv
