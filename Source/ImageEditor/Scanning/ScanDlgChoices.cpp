// The choices around a scan: what to do with the scanned pages, which
// scanner to use, and the cycling dots of their waiting texts.
#include "ImageEditor/Scanning/ScanDlg.h"

#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Settings/PropertiesOwner.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace tv {

// The dots of a waiting text are its own counter: the dots already there are counted, the text is
// rebuilt without them, and the next number is put at the end. With n = 6 one dot becomes two,
// four become five, and five give (5 + 1) % 6 = 0, which is raised to one, so the text runs
// through one to five dots.
CString CycleProgressDots(const CString& text, int n)
{
    const std::string strText = text.GetString();
    // A text that is empty or doesn't end in a dot is no waiting text and comes back unchanged.
    // This lets the timer run on over a finished status such as "Device list refreshed".
    if (strText.empty() || strText.back() != '.')
        return text;
    std::string strRest;
    int d = 0;
    for (const char c : strText) {
        if (c == '.')
            ++d;
        else
            strRest += c;
    }
    // An n of 0 or below would make the modulo invalid or meaningless, so it yields a single dot.
    int k = n > 0 ? (d + 1) % n : 1;
    // At least one dot must stay. Without any, the next call would take the text for a finished
    // one and the cycle would stop.
    if (k < 2)
        k = 1;
    strRest.append(static_cast<size_t>(k), '.');
    return CString(strRest.c_str());
}

namespace {

// The context string is part of the lookup key, so it has to match the one in the translation
// catalogue. Otherwise Qt returns the source text untranslated.
QString PostScanText(const char* pszText)
{
    return QCoreApplication::translate("CPostScanDlg", pszText);
}

QString SelectSourceText(const char* pszText)
{
    return QCoreApplication::translate("CScanSelectSourceDlg", pszText);
}

// The button is made without a parent because addButton gives it to the box, which then owns it.
// The role decides which signal of the box a click raises, and nId is the control id the button is
// registered under.
QPushButton* PostScanButton(QDialogButtonBox* pBox, const char* pszName, const char* pszText,
                            QDialogButtonBox::ButtonRole role, int nId)
{
    auto* pButton = new QPushButton(PostScanText(pszText));
    pButton->setObjectName(pszName);
    pBox->addButton(pButton, role);
    RegisterDialogItem(pButton, nId, CONTROL_KIND_BUTTON);
    return pButton;
}

// The unique_ptr holds the form while it is filled, so an exception on the way deletes it along
// with the children parented to it. Only the finished form is released to the caller.
TVQtDialog* BuildPostScanForm(CPostScanDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName("CPostScanDlg");
    pDialog->setWindowTitle(PostScanText("Dialog"));
    pDialog->resize(511, 427);
    pDialog->setWindowFlag(Qt::FramelessWindowHint);
    auto* pGrid = new QGridLayout(pDialog.get());
    auto* pButtons = new QDialogButtonBox(Qt::Vertical, pDialog.get());
    pButtons->setObjectName("buttonBox");
    PostScanButton(pButtons, "btnSaveAs", "Save As and Begin Recognition", QDialogButtonBox::AcceptRole, IDOK);
    QPushButton* pOpen = PostScanButton(pButtons, "btnOpen", "Open Pages in Image Editor",
                                        QDialogButtonBox::ActionRole, CPostScanDlg::ID_OPEN_PAGES);
    PostScanButton(pButtons, "btnCancel", "Cancel", QDialogButtonBox::RejectRole, IDCANCEL);
    // A button with ActionRole raises neither accepted nor rejected on the box, unlike the other
    // two, so its click is connected by hand. The form is the context object, which ends the
    // connection when the form is deleted.
    QObject::connect(pOpen, &QPushButton::clicked, pDialog.get(), [pDlg] { pDlg->OnOpenPages(); });
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 0, 0);
    return pDialog.release();
}

// The object names set here are the only link between the form and the dialog's methods, which
// find the widgets through SelectSourceChild. Renaming "listWidget", "status" or "btnRefresh" on
// one side only makes the lookup return null, and the method then silently skips its work.
TVQtDialog* BuildSelectSourceForm(CScanSelectSourceDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName("CScanSelectSourceDlg");
    pDialog->setWindowTitle(SelectSourceText("Select Source"));
    pDialog->resize(406, 258);
    auto* pGrid = new QGridLayout(pDialog.get());
    auto* pList = new QListWidget(pDialog.get());
    pList->setObjectName("listWidget");
    // The list and the status line span both columns; Refresh and the OK and Cancel buttons share
    // the third row.
    pGrid->addWidget(pList, 0, 0, 1, 2);
    auto* pStatus = new QLabel(pDialog.get());
    pStatus->setObjectName("status");
    pGrid->addWidget(pStatus, 1, 0, 1, 2);
    auto* pRefresh = new QPushButton(SelectSourceText("Refresh"), pDialog.get());
    pRefresh->setObjectName("btnRefresh");
    pGrid->addWidget(pRefresh, 2, 0);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 2, 1);
    return pDialog.release();
}

// Looks the widget up afresh on each call instead of keeping a pointer. The result is null without
// a window, or when no child has both that name and that type, so callers test it.
template <typename Widget>
Widget* SelectSourceChild(CWnd& dlg, const char* pszName)
{
    return dlg.m_hWnd != nullptr ? dlg.m_hWnd->findChild<Widget*>(pszName) : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CPostScanDlg, CDialog)
    ON_COMMAND(CPostScanDlg::ID_OPEN_PAGES, OnOpenPages)
END_MESSAGE_MAP()

CPostScanDlg::CPostScanDlg(CWnd* pParent) : CDialog(pParent)
{
    RegisterDialogFactory(this, [this] { return BuildPostScanForm(this); });
}

CPostScanDlg::~CPostScanDlg() = default;

// Ends the modal loop with its own id, so the caller of DoModal can tell this choice from IDOK and
// IDCANCEL.
void CPostScanDlg::OnOpenPages()
{
    EndDialog(ID_OPEN_PAGES);
}

CScanSelectSourceDlg::CScanSelectSourceDlg(CWnd* pParent) : CDialog(pParent)
{
    RegisterDialogFactory(this, [this] { return BuildSelectSourceForm(this); });
}

CScanSelectSourceDlg::~CScanSelectSourceDlg() = default;

BOOL CScanSelectSourceDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Twice a second OnTimer moves the dots on by one step.
    SetTimer(TIMER_DOTS, 500, nullptr);
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    if (CScannerSignals* pSignals = manager.GetSignals()) {
        // Connected before any refresh is requested below, so the answer can't be missed. The
        // dialog is the context object, so the connection ends with it although the signals object
        // lives on.
        QObject::connect(pSignals, &CScannerSignals::deviceListRefreshed, this, [this] {
            FillDeviceList();
            if (auto* pStatus = SelectSourceChild<QLabel>(*this, "status"))
                pStatus->setText(QCoreApplication::translate("QObject", "Device list refreshed"));
            if (auto* pRefresh = SelectSourceChild<QPushButton>(*this, "btnRefresh"))
                pRefresh->setEnabled(true);
        });
    }
    if (auto* pRefresh = SelectSourceChild<QPushButton>(*this, "btnRefresh"))
        QObject::connect(pRefresh, &QPushButton::clicked, this, [this] { RefreshDeviceList(); });
    if (manager.NeedsRefresh())
        RefreshDeviceList();
    // Shows the cached list at once, even when a refresh was just started. The deviceListRefreshed
    // handler fills it again when the new list arrives.
    FillDeviceList();
    return TRUE;
}

// The text ends in a dot on purpose: that is what makes OnTimer animate it. The button stays
// disabled until deviceListRefreshed arrives, and if a refresh is already waiting, the signal of
// that one enables it.
void CScanSelectSourceDlg::RefreshDeviceList()
{
    if (auto* pStatus = SelectSourceChild<QLabel>(*this, "status"))
        pStatus->setText(QCoreApplication::translate("QObject", "Refreshing device list."));
    if (auto* pRefresh = SelectSourceChild<QPushButton>(*this, "btnRefresh"))
        pRefresh->setEnabled(false);
    CScannerDeviceManager::Instance().RefreshDevices();
}

void CScanSelectSourceDlg::FillDeviceList()
{
    auto* pList = SelectSourceChild<QListWidget>(*this, "listWidget");
    if (pList == nullptr)
        return;
    // Deletes the old items too, so no item pointer may be kept across a call.
    pList->clear();
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    const CString connected = manager.GetSelectedDeviceId();
    QListWidgetItem* pConnected = nullptr;
    for (const TScannerDeviceInfo& device : manager.GetDevices()) {
        // Passing pList to the constructor both appends the item and makes the list its owner.
        auto* pItem = new QListWidgetItem(device.name.ToQString(), pList);
        // The id travels in UserRole, the description in the tool tip and the name in the text.
        // OnOK rebuilds the device record from these three, so both places must use the same
        // roles.
        pItem->setData(Qt::UserRole, device.id.ToQString());
        pItem->setData(Qt::ToolTipRole, device.description.ToQString());
        // With no scanner connected the id is empty, and the test for that keeps a device with an
        // empty id from being marked as connected.
        if (!connected.IsEmpty() && device.id == connected)
            pConnected = pItem;
    }
    if (pConnected != nullptr)
        pList->setCurrentItem(pConnected);
}

// Remembers the selected scanner in the settings but doesn't connect it. Without a selection the
// first row counts; in an empty list item(0) is null, so the remembered scanner stays as it was
// and the dialog still closes.
void CScanSelectSourceDlg::OnOK()
{
    const QListWidget* pList = SelectSourceChild<QListWidget>(*this, "listWidget");
    const QListWidgetItem* pItem = nullptr;
    if (pList != nullptr) {
        const QList<QListWidgetItem*> selected = pList->selectedItems();
        pItem = !selected.isEmpty() ? selected.first() : pList->item(0);
    }
    if (pItem != nullptr) {
        CScannerDeviceManager::SaveDevice({CString(pItem->data(Qt::UserRole).toString()), CString(pItem->text()),
                                           CString(pItem->data(Qt::ToolTipRole).toString())});
    }
    CDialog::OnOK();
}

void CScanSelectSourceDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_DOTS) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (auto* pStatus = SelectSourceChild<QLabel>(*this, "status")) {
        const CString text(pStatus->text());
        const CString cycled = CycleProgressDots(text, 6);
        // The label is written only when the text changed, so a finished status causes no needless
        // update every half second.
        if (cycled != text)
            pStatus->setText(cycled.ToQString());
    }
}

void CScanSelectSourceDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(TIMER_DOTS);
}

// The bit depth is set to grey before the dialog opens, so that setting remains even when the user
// cancels. The result only tells whether the dialog was closed with OK; the choice itself is in
// the saved device.
bool SelectScannerSource()
{
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(CScanDlg::PROPERTY_SCAN_BIT_DEPTH, CScanDlg::GREY_BIT_DEPTH);
    CScanSelectSourceDlg dialog(nullptr);
    return dialog.DoModal() == IDOK;
}

} // namespace tv
