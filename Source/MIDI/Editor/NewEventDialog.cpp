/*
 * Lets the user pick an event type and, for controllers and meta events, a subtype, and keeps the
 * choice as numbers. The constructor registers a factory that builds the Qt form; OnInitDialog
 * fills the type list from the allowed bits, and OnSelChangeEventType refills the subtype list
 * when the type changes. Each row carries its MIDI number as item data, so rows can be left out
 * without disturbing the values that OnOK reads back. The allowed types, the two mode bytes and
 * the status have to be set before the dialog runs.
 */
#include "MIDI/Editor/NewEventDialog.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <memory>

namespace tv {

namespace {

// Decimal MIDI values: 176 (0xB0) and 255 (0xFF) are status bytes, the three after them are meta
// event types.
constexpr int NEW_EVENT_CONTROL = 176;
constexpr int NEW_EVENT_META = 255;
constexpr int NEW_EVENT_END_OF_TRACK = 47;
constexpr int NEW_EVENT_TEMPO = 81;
constexpr int NEW_EVENT_TIME_SIGNATURE = 88;
// The name of a controller without one of its own ("@ Undefined").
constexpr UINT IDS_NEW_EVENT_UNDEFINED_CONTROLLER = IDS_CONTROLLER_NAME_BASE + 3;

// The type list in its order: the bits that offer an entry and its status.
struct NewEventTypeEntry {
    WORD wBits;
    int nStatus;
};
// Rows are added in this order. Either note bit is enough for the note entry, and the system
// exclusive bit adds two entries, 240 and 247.
constexpr NewEventTypeEntry NEW_EVENT_TYPES[] = {
    {CNewEventDialog::TYPE_NOTE_ON | CNewEventDialog::TYPE_NOTE_OFF, 144},
    {CNewEventDialog::TYPE_CONTROL, 176},
    {CNewEventDialog::TYPE_SYSTEM_EXCLUSIVE, 240},
    {CNewEventDialog::TYPE_SYSTEM_EXCLUSIVE, 247},
    {CNewEventDialog::TYPE_PROGRAM, 192},
    {CNewEventDialog::TYPE_KEY_PRESSURE, 160},
    {CNewEventDialog::TYPE_CHANNEL_PRESSURE, 208},
    {CNewEventDialog::TYPE_PITCH_BEND, 224},
    {CNewEventDialog::TYPE_META, 255},
};

QString NewEventText(const char* pszText)
{
    return QCoreApplication::translate("CNewEventDialog", pszText);
}

QLabel* AddNewEventLabel(QWidget* pForm, const char* pszName, const char* pszText, UINT nID)
{
    auto* pLabel = new QLabel(NewEventText(pszText), pForm);
    pLabel->setObjectName(pszName);
    RegisterDialogItem(pLabel, static_cast<int>(nID), CONTROL_KIND_STATIC);
    return pLabel;
}

TVQtDialog* BuildNewEventForm(CNewEventDialog* pDlg)
{
    // Held by the smart pointer until release, so an exception while building frees the half-made
    // form.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CNewEventDialog");
    pDialog->setWindowTitle(NewEventText("Create New Event"));
    pDialog->resize(358, 349);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    pGrid->addWidget(AddNewEventLabel(pForm, "labelEventType", "Event Type:", IDC_NEW_EVENT_TYPE_LABEL), 0, 0);
    auto* pType = new QComboBox(pForm);
    pType->setObjectName("comboBoxEventType");
    RegisterDialogItem(pType, static_cast<int>(IDC_NEW_EVENT_TYPE), CONTROL_KIND_COMBO);
    QObject::connect(pType, &QComboBox::currentIndexChanged, pForm, [pDlg](int) { pDlg->OnSelChangeEventType(); });
    pGrid->addWidget(pType, 1, 0);
    pGrid->addWidget(
        AddNewEventLabel(pForm, "labelEventSubtype", "Event Subtype:", IDC_NEW_EVENT_SUBTYPE_LABEL), 2, 0);
    auto* pSubtype = new QComboBox(pForm);
    pSubtype->setObjectName("comboBoxEventSubtype");
    RegisterDialogItem(pSubtype, static_cast<int>(IDC_NEW_EVENT_SUBTYPE), CONTROL_KIND_COMBO);
    pGrid->addWidget(pSubtype, 3, 0);
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    // Column 1 across rows 0 to 4, beside the labels and lists; the spacer in row 4 takes up the
    // spare height.
    pGrid->addWidget(pButtons, 0, 1, 5, 1);
    return pDialog.release();
}

} // namespace

CNewEventDialog::CNewEventDialog(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_subtypeLabel.m_nKindTag = CONTROL_KIND_STATIC;
    RegisterDialogFactory(this, [this] { return BuildNewEventForm(this); });
}

CNewEventDialog::~CNewEventDialog() = default;

void CNewEventDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEW_EVENT_SUBTYPE_LABEL, m_subtypeLabel);
    DDX_Control(pDX, IDC_NEW_EVENT_TYPE, m_typeList);
    DDX_Control(pDX, IDC_NEW_EVENT_SUBTYPE, m_subtypeList);
}

BOOL CNewEventDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_typeList.ResetContent();
    m_subtypeList.ResetContent();
    // With just the control and program bits allowed, 176 gets row 0 and 192 row 1; a given
    // m_nStatus of 192 preselects row 1, while 0 matches nothing and falls back to row 0. With no
    // matching bit the list is empty and the selection is -1.
    int nChosen = -1;
    for (const NewEventTypeEntry& entry : NEW_EVENT_TYPES) {
        if ((m_wAllowedTypes & entry.wBits) == 0)
            continue;
        const int nIndex = m_typeList.AddString(MidiStatusName(entry.nStatus));
        m_typeList.SetItemData(nIndex, static_cast<DWORD_PTR>(entry.nStatus));
        if (entry.nStatus == m_nStatus && nChosen < 0)
            nChosen = nIndex;
    }
    if (nChosen < 0 && m_typeList.GetCount() > 0)
        nChosen = 0;
    m_typeList.SetCurSel(nChosen);
    // Called directly, since a combo box signals only a change of row: the subtype list must be
    // filled even if this row was already current.
    OnSelChangeEventType();
    return TRUE;
}

void CNewEventDialog::OnSelChangeEventType()
{
    const int nIndex = m_typeList.GetCurSel();
    // Status 0 stands for no selection and takes the path that disables the subtype.
    const int nStatus = nIndex >= 0 ? static_cast<int>(m_typeList.GetItemData(nIndex)) : 0;
    m_subtypeList.ResetContent();
    const BOOL bSubtype = nStatus == NEW_EVENT_CONTROL || nStatus == NEW_EVENT_META ? TRUE : FALSE;
    m_subtypeList.EnableWindow(bSubtype);
    m_subtypeLabel.EnableWindow(bSubtype);
    if (!bSubtype)
        return;
    const auto add = [this](const CString& name, int nValue) {
        const int nRow = m_subtypeList.AddString(name);
        m_subtypeList.SetItemData(nRow, static_cast<DWORD_PTR>(nValue));
    };
    if (nStatus == NEW_EVENT_CONTROL) {
        const CString undefined = LoadResourceText(IDS_NEW_EVENT_UNDEFINED_CONTROLLER);
        for (int n = 0; n < 128; ++n) {
            // Names equal to the undefined text are left out, so a row number is not the
            // controller number; the item data holds that.
            const CString name = MidiControllerName(n);
            if (name != undefined)
                add(name, n);
        }
    } else {
        const CString undefined = LoadResourceText(IDS_META_TYPE_OTHER);
        const bool bTempoAndMeterOnly = m_byMirrorsScore != 0 && m_byMetaOnly != 0;
        for (int nType = 0; nType < 128; ++nType) {
            // End of track is not offered. When both mode bytes are set, only tempo (81) and time
            // signature (88) remain.
            if (nType == NEW_EVENT_END_OF_TRACK ||
                (bTempoAndMeterOnly && nType != NEW_EVENT_TEMPO && nType != NEW_EVENT_TIME_SIGNATURE))
                continue;
            const CString name = MidiMetaTypeName(nType);
            if (name != undefined)
                add(name, nType);
        }
    }
    m_subtypeList.SetCurSel(m_subtypeList.GetCount() > 0 ? 0 : -1);
}

void CNewEventDialog::OnOK()
{
    // Read from the lists before the base class closes the dialog. A type without subtypes, such
    // as 192, sets the subtype to 0 and so replaces a value left from before.
    const int nIndex = m_typeList.GetCurSel();
    m_nStatus = nIndex >= 0 ? static_cast<int>(m_typeList.GetItemData(nIndex)) : 0;
    const int nSubIndex = m_subtypeList.GetCurSel();
    if ((m_nStatus == NEW_EVENT_CONTROL || m_nStatus == NEW_EVENT_META) && nSubIndex >= 0)
        m_nSubtype = static_cast<int>(m_subtypeList.GetItemData(nSubIndex));
    else
        m_nSubtype = 0;
    CDialog::OnOK();
}

} // namespace tv
