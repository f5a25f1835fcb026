/*
 * Builds and runs a dialog that enables MIDI output ports and edits the settings of their sound
 * sources. LoadPorts reads the ports and the stored choice into m_ports and m_dwWorkingMask, and
 * FillPortList turns them into rows whose user value is the engine device. A change of selection
 * picks the settings page and binds it to the device. Apply goes the other way: pages first, then
 * the checked rows into a mask and a name list, then the profile and the port table. Row n must
 * stay the entry m_ports[n + 1] throughout, because Apply finds the names by position.
 */
#include "MIDI/Editor/MidiDeviceDialog.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/PlaybackSetupWidget.h"
#include "MIDI/NativeSounds/SoundFontSlots.h"
#include "UI/BlueTabBar.h"
#include "UI/DialogItem.h"
#include "UI/MainFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>

#include <algorithm>
#include <memory>
#include <string>

namespace tv {

namespace {

using Devices = CMidiDeviceDialog;

// A static inside the function exists from the first call on, so SetPageFactory also works during
// the start-up of other static objects.
CMidiDeviceDialog::PageFactory& DevicePageFactory()
{
    static CMidiDeviceDialog::PageFactory factory;
    return factory;
}

// The form's own texts are translated under "CMidiDeviceDlg", the messages under
// "CMidiDeviceDialog". A text looked up under the other context may come back untranslated.
QString DeviceText(const char* pszText)
{
    return QCoreApplication::translate("CMidiDeviceDlg", pszText);
}

QString DeviceMessageText(const char* pszText)
{
    return QCoreApplication::translate("CMidiDeviceDialog", pszText);
}

// Falls back to a plain widget when there is no factory or it answers null, so that the stack
// always gets a page and the later pages keep their indexes.
QWidget* MakeDevicePage(int nPage, QWidget* pParent)
{
    QWidget* pPage = DevicePageFactory() ? DevicePageFactory()(nPage, pParent) : nullptr;
    return pPage != nullptr ? pPage : new QWidget(pParent);
}

// The port list's container: the hidden check box keeps the column of the
// rows' check boxes, the names line up under "Sound Source".
QWidget* BuildDevicePortColumn(CMidiDeviceDialog* pDlg, QWidget* pForm)
{
    auto* pContainer = new QWidget(pForm);
    pContainer->setObjectName("widget");
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(5);
    pContainer->setSizePolicy(policy);
    auto* pGrid = new QGridLayout(pContainer);
    pGrid->setObjectName("gridLayout");
    pGrid->setContentsMargins(0, 0, 0, 0);
    auto* pCheck = new QCheckBox(QString(), pContainer);
    pCheck->setObjectName("checkBox");
    QSizePolicy keep = pCheck->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    pCheck->setSizePolicy(keep);
    pCheck->hide();
    pGrid->addWidget(pCheck, 0, 0);
    pGrid->addWidget(AddMidiDialogLabel(pContainer, "CMidiDeviceDlg", "labelPort", "MIDI Port"), 0, 1);
    pGrid->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
    auto* pName = AddMidiDialogLabel(pContainer, "CMidiDeviceDlg", "labelName", "Sound Source");
    QSizePolicy nameStretch(QSizePolicy::Preferred, QSizePolicy::Preferred);
    nameStretch.setHorizontalStretch(1);
    pName->setSizePolicy(nameStretch);
    pGrid->addWidget(pName, 0, 3);
    auto* pList = NamedDialogItem(new QListWidget(pContainer), "listOutput", Devices::IDC_PORT_LIST,
                                  CONTROL_KIND_LIST_BOX);
    pList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // With pForm as the context object the connection ends with the form, so the lambda does not
    // run for a form that is gone.
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pForm, [pDlg] { pDlg->OnPortSelChanged(); });
    pGrid->addWidget(pList, 1, 0, 1, 5);
    auto* pResizeFilter = new LambdaEventFilter(pContainer);
    // The tab stop is taken from the laid-out position of the "Sound Source" label, so it has to
    // be measured again after each resize. Returning false lets the container handle the event as
    // well.
    pResizeFilter->AddHandler(QEvent::Resize, [pDlg, pContainer, pName](QObject*, QEvent*) {
        const int nStop = pName->mapTo(pContainer, QPoint(0, 0)).x();
        pDlg->GetPortList().SetTabStops(1, &nStop);
        return false;
    });
    pContainer->installEventFilter(pResizeFilter);
    return pContainer;
}

TVQtDialog* BuildDeviceForm(CMidiDeviceDialog* pDlg)
{
    // The smart pointer owns the form while it is being filled; release at the end hands it to the
    // caller.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CMidiDeviceDlg");
    pDialog->setWindowTitle(DeviceText("Playback Setup"));
    pDialog->resize(651, 473);
    pDialog->setMinimumWidth(352);
    pDialog->setSizeGripEnabled(false);
    auto* pOuter = new QGridLayout(pForm);
    pOuter->setObjectName("gridLayout_2");
    auto* pTop = new QHBoxLayout;
    pTop->setObjectName("horizontalLayout_2");
    auto* pRefresh = new QPushButton(DeviceText("Refresh Midi Devices"), pForm);
    pRefresh->setObjectName("btnRefresh");
    QObject::connect(pRefresh, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnRefresh(); });
    pTop->addWidget(pRefresh);
    pTop->addItem(new QSpacerItem(53, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    // Apply has the apply role in the button box and does not emit accepted, so it needs a
    // connection of its own.
    QObject::connect(pButtons->button(QDialogButtonBox::Apply), &QPushButton::clicked, pForm, [pDlg] { pDlg->Apply(); });
    pDialog->setButtonBox(pButtons);
    pTop->addWidget(pButtons);
    pOuter->addLayout(pTop, 0, 0, 1, 2);
    pOuter->addWidget(BuildDevicePortColumn(pDlg, pForm), 1, 0);

    auto* pSettingsLabel = AddMidiDialogLabel(pForm, "CMidiDeviceDlg", "labelSettings", "Settings:");
    pSettingsLabel->setStyleSheet("QLabel { background-color : rgb(0,0,168); color: rgb(255,255,255); "
                                  "padding-top: 8px; padding-bottom: 8px; padding-left: 9px;}");
    pOuter->addWidget(pSettingsLabel, 0, 5);
    auto* pPages = new QStackedWidget(pForm);
    pPages->setObjectName("settingsWidget");
    QSizePolicy pagesPolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    pagesPolicy.setHorizontalStretch(2);
    pPages->setSizePolicy(pagesPolicy);
    // The order of adding fixes the stack indexes: SoundFont 0, plug-ins 1, and the plain widget
    // added after the loop 2, which is PAGE_EMPTY. Page and ShowPage use these numbers directly.
    for (const int nPage : {Devices::PAGE_SOUNDFONT, Devices::PAGE_PLUGINS})
        pPages->addWidget(MakeDevicePage(nPage, pPages));
    pPages->addWidget(new QWidget(pPages));
    pOuter->addWidget(pPages, 1, 5);
    return pDialog.release();
}

} // namespace

// The factory is asked while a form is being built, so a new one counts only for forms built
// afterwards.
void CMidiDeviceDialog::SetPageFactory(PageFactory factory)
{
    DevicePageFactory() = std::move(factory);
}

CMidiDeviceDialog::CMidiDeviceDialog(CWnd* pParent) : CDialog(pParent)
{
    // The ports are read before any window exists, so GetPorts and GetWorkingMask already answer
    // for a dialog that has not been run.
    LoadPorts();
    RegisterDialogFactory(this, [this] { return BuildDeviceForm(this); });
}

CMidiDeviceDialog::~CMidiDeviceDialog() = default;

int CMidiDeviceDialog::ReadEnabledPortMask()
{
    // The tv:: is needed: without it the call would find this member itself and recurse without
    // end.
    return static_cast<int>(tv::ReadEnabledPortMask());
}

// Replaces the working mask with the stored choice, so checks that were not applied are lost.
// Without an application object the stored names count as empty.
void CMidiDeviceDialog::LoadPorts()
{
    BuildMidiOutPorts(m_ports);
    CWinApp* pApp = AfxGetApp();
    const CString strNames = pApp != nullptr ? pApp->GetProfileString("Midi Devs", "OutDevNames", "") : CString();
    m_dwWorkingMask = tv::ReadEnabledPortMask(m_ports, strNames);
}

void CMidiDeviceDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PORT_LIST, m_portList);
}

// Finds the stack by its object name, which must match the one BuildDeviceForm sets. Null before
// the form exists and for an index outside the stack.
QWidget* CMidiDeviceDialog::Page(int nPage) const
{
    const auto* pForm = m_hWnd;
    auto* pPages = pForm != nullptr ? pForm->findChild<QStackedWidget*>("settingsWidget") : nullptr;
    return pPages != nullptr ? pPages->widget(nPage) : nullptr;
}

void CMidiDeviceDialog::ShowPage(int nPage)
{
    if (auto* pPages = m_hWnd != nullptr ? m_hWnd->findChild<QStackedWidget*>("settingsWidget") : nullptr)
        pPages->setCurrentIndex(nPage);
}

void CMidiDeviceDialog::ApplyPages()
{
    for (const int nPage : {PAGE_SOUNDFONT, PAGE_PLUGINS, PAGE_EMPTY}) {
        if (auto* pPage = dynamic_cast<IPlaybackSetupWidget*>(Page(nPage)))
            pPage->Apply();
    }
}

BOOL CMidiDeviceDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // The pages load before the list is filled, because FillPortList ends in OnPortSelChanged,
    // which applies the SoundFont page when a SoundFont row is selected. Applying it before Load
    // would store settings that were never read.
    for (const int nPage : {PAGE_SOUNDFONT, PAGE_PLUGINS, PAGE_EMPTY}) {
        if (auto* pPage = dynamic_cast<IPlaybackSetupWidget*>(Page(nPage)))
            pPage->Load();
    }
    m_portList.EnableItemDelegate();
    FillPortList();
    return TRUE;
}

void CMidiDeviceDialog::FillPortList()
{
    // Entry 0 gets no row, and the limit counts it: with 40 ports nEntries is 32, so entries 1 to
    // 31 make 31 rows.
    const int nEntries = std::min(static_cast<int>(m_ports.size()), MAX_PORT_ROWS + 1);
    for (int nEntry = 1; nEntry < nEntries; ++nEntry) {
        const CMidiOutPort& port = m_ports[static_cast<size_t>(nEntry)];
        const CString& strName = port.GetName();
        const bool bSoundFont = strName.Find("Soundfont") >= 0;
        CString strRow;
        // The slot becomes a letter, slot 1 giving 65, 'A'. A name that contains "Soundfont" is
        // shortened to that word, so a row may read "A", a tab, "Soundfont". OnPortSelChanged
        // splits the row at this tab again.
        strRow.Format("%c\t%s", port.GetSlot() + 64, bSoundFont ? "Soundfont" : strName.GetString());
        const int nRow = m_portList.AddString(strRow);
        // The device number is what the mask test, the selection test and Apply read back from the
        // row.
        m_portList.SetItemUserValue(nRow, port.GetDevice());
    }
    for (int nRow = 0; nRow < m_portList.GetCount(); ++nRow)
        m_portList.SetCheck(nRow, IsDeviceInMask(static_cast<int>(m_portList.GetItemUserValue(nRow)), m_dwWorkingMask));
    m_portList.SetSel(0);
    // With an empty list nothing is selected, and this call then shows the empty page and hides
    // the settings label.
    OnPortSelChanged();
}

bool CMidiDeviceDialog::IsDeviceRowSelected(int nDevice) const
{
    for (int nRow = 0; nRow < m_portList.GetCount(); ++nRow) {
        // GetSel answers a negative value on an error, so only values above 0 count as selected.
        if (m_portList.GetSel(nRow) > 0 && m_portList.GetItemUserValue(nRow) == nDevice)
            return true;
    }
    return false;
}

// Several rows may be selected at once. The SoundFont devices are tried first, in rising order,
// then the VST device, and any other selection gives the empty page. With devices 2 and 4
// selected, for example, the SoundFont page is shown, bound to slot 2.
void CMidiDeviceDialog::OnPortSelChanged()
{
    int nSoundFont = -1;
    for (int nDevice = 0; nDevice < SOUNDFONT_DEVICE_COUNT && nSoundFont < 0; ++nDevice) {
        if (IsDeviceRowSelected(nDevice))
            nSoundFont = nDevice;
    }
    if (nSoundFont >= 0) {
        ShowPage(PAGE_SOUNDFONT);
        if (auto* pPage = dynamic_cast<ISoundFontSetupWidget*>(Page(PAGE_SOUNDFONT))) {
            // The slot the page still shows keeps its changes.
            pPage->Apply();
            // The device number doubles as the index into the slot table; the search above keeps
            // it below SOUNDFONT_DEVICE_COUNT.
            const tagSoundFontSlot& slot = SOUNDFONT_SLOTS[static_cast<size_t>(nSoundFont)];
            pPage->BindSoundFontSlot(static_cast<UINT>(slot.nSettingsProperty),
                                     static_cast<UINT>(slot.nSoundfontsProperty));
        }
    } else {
        ShowPage(IsDeviceRowSelected(VST_DEVICE) ? PAGE_PLUGINS : PAGE_EMPTY);
    }
    QWidget* pLabel = m_hWnd != nullptr ? m_hWnd->findChild<QLabel*>("labelSettings") : nullptr;
    if (pLabel == nullptr)
        return;
    // The label text comes from the topmost selected row, whatever its device.
    int nFirst = -1;
    for (int nRow = 0; nRow < m_portList.GetCount() && nFirst < 0; ++nRow) {
        if (m_portList.GetSel(nRow) > 0)
            nFirst = nRow;
    }
    if (nFirst < 0) {
        pLabel->hide();
        return;
    }
    CString strRow;
    m_portList.GetText(nFirst, strRow);
    // "A", a tab, "Soundfont" becomes "Soundfont (Port A)". A row without a tab gives an empty
    // label.
    const QStringList pieces = strRow.ToQString().split('\t');
    static_cast<QLabel*>(pLabel)->setText(pieces.size() < 2 ? QString()
                                                             : pieces[1] + " (Port " + pieces[0] + ")");
    pLabel->show();
}

// Apply rebuilds the mask from the check marks alone, so a port without a row does not stay
// enabled. Each way out has to restore the cursor, since Qt keeps override cursors on a stack.
void CMidiDeviceDialog::Apply()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyPages();
    m_dwWorkingMask = 0;
    // At least one port stays enabled while the list has rows; with an empty list the mask and the
    // names remain empty.
    if (m_portList.GetCheckedCount() == 0 && m_portList.GetCount() > 0)
        m_portList.SetCheck(0, TRUE);
    std::string names;
    for (int nRow = 0; nRow < m_portList.GetCount(); ++nRow) {
        if (!m_portList.GetCheck(nRow))
            continue;
        m_dwWorkingMask |= SlotBitOfDevice(static_cast<int>(m_portList.GetItemUserValue(nRow)));
        // The full port name is stored, not the shortened row text, one name to a line. The + 1
        // skips the entry that FillPortList left out.
        names += m_ports[static_cast<size_t>(nRow + 1)].GetName().ToStdString() + "\n";
    }
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileString("Midi Devs", "OutDevNames", names.c_str());
    if (CMidiPortTable* pTable = CMidiPortTable::FindInstance()) {
        // The table gets the dialog's own port list along with the mask, so both come from the
        // same LoadPorts.
        if (pTable->ApplyPorts(m_ports, m_dwWorkingMask)) {
            RefreshMidiDevices();
        } else {
            // Every refusal is reported: the plug-in's own text while its row
            // is selected, else that the ports stay as they were.
            const QString strText = IsDeviceRowSelected(VST_DEVICE)
                                        ? DeviceMessageText("The plug-in you selected didn’t work for some reason. Pleased "
                                                     "try another plug-in. There are lots of them out there.")
                                        : DeviceMessageText("The selected output ports could not be enabled.");
            // The wait cursor goes before the message box opens, or it would stay over the box
            // while the user has to answer it.
            QApplication::restoreOverrideCursor();
            MessageBox(CString(strText), nullptr, 0);
            return;
        }
    } else {
        // GetInstance is given neither ports nor mask, so the choice must already be in the
        // profile when it is called.
        CMidiPortTable::GetInstance();
        RefreshMidiDevices();
    }
    QApplication::restoreOverrideCursor();
}

void CMidiDeviceDialog::OnRefresh()
{
    // FillPortList only adds rows, so the old ones have to go first.
    m_portList.ResetContent();
    LoadPorts();
    FillPortList();
}

void CMidiDeviceDialog::OnOK()
{
    Apply();
    CDialog::OnOK();
}

void RunPlaybackSetup()
{
    // Playback stops before the dialog opens, since Apply may change the ports it plays on.
    CMidiPlayback::EnsureInstance().Stop();
    CMidiDeviceDialog dialog(nullptr);
    dialog.DoModal();
    // From here on everything runs after Cancel too, because the result of DoModal is not looked
    // at.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); pFrame != nullptr && pFrame->GetModeTabBar() != nullptr)
        pFrame->GetModeTabBar()->SelectModePage(PAGE_PLAYBACK);
    NotifyMidiConsole(MIDI_CONSOLE_HINT_PROGRAM);
    if (CNativeSoundsDevice* pVst = GetNativeSoundsDevice(CMidiDeviceDialog::VST_DEVICE))
        pVst->ShowEditor(0);
}

} // namespace tv
