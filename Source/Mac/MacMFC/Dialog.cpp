#include "Mac/MacMFC/Dialog.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include <mutex>
#include <unordered_map>
#include <utility>

namespace tv {

namespace {

constexpr UINT_PTR NO_TEMPLATE_ID = 0xFFFF;

// One factory per live dialog object, under keys never reused in a run.
// Locked, since progress objects (which are dialogs) may be made on any
// thread.
struct DialogFactoryRegistry {
    std::mutex mutex;
    UINT nNextId = 1;
    std::unordered_map<UINT, CDialog::DialogFactory> factories;
};

DialogFactoryRegistry& GetDialogFactoryRegistry()
{
    static DialogFactoryRegistry registry;
    return registry;
}

CDialog::DialogFactory FindDialogFactory(UINT nKey)
{
    DialogFactoryRegistry& registry = GetDialogFactoryRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.factories.find(nKey);
    return it != registry.factories.end() ? it->second : CDialog::DialogFactory();
}

void RemoveDialogFactory(UINT nKey)
{
    DialogFactoryRegistry& registry = GetDialogFactoryRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.factories.erase(nKey);
}

struct StandardButtonId {
    QDialogButtonBox::StandardButton button;
    int nID;
};

constexpr StandardButtonId kStandardButtonIds[] = {
    {QDialogButtonBox::Ok, IDOK},         {QDialogButtonBox::Cancel, IDCANCEL},
    {QDialogButtonBox::Close, IDCLOSE},   {QDialogButtonBox::Abort, IDABORT},
    {QDialogButtonBox::Retry, IDRETRY},   {QDialogButtonBox::Ignore, IDIGNORE},
    {QDialogButtonBox::Yes, IDYES},       {QDialogButtonBox::No, IDNO},
};

} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

// The window's modal result starts as a cancel.
CDialog::CDialog()
{
    m_nModalResult = IDCANCEL;
}

CDialog::CDialog(CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd)
    , m_nIDHelp(0xFFFFFFFF)
    , m_nIDTemplate(NO_TEMPLATE_ID)
{
    m_nModalResult = IDCANCEL;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd)
    , m_nIDHelp(nIDTemplate)
    , m_nIDTemplate(nIDTemplate & 0xFFFF)
{
    m_nModalResult = IDCANCEL;
}

CDialog::~CDialog()
{
    DestroyWindow();
    if (m_bRegistered)
        RemoveDialogFactory(m_nIDHelp);
}

void CDialog::RegisterDialogFactory(CDialog* pDialog, DialogFactory factory)
{
    if (pDialog->m_bRegistered)
        RemoveDialogFactory(pDialog->m_nIDHelp);
    DialogFactoryRegistry& registry = GetDialogFactoryRegistry();
    const std::lock_guard lock(registry.mutex);
    const UINT nKey = registry.nNextId++;
    registry.factories[nKey] = std::move(factory);
    pDialog->m_nIDHelp = nKey;
    pDialog->m_bRegistered = true;
}

TVQtDialog* CDialog::DialogWidget() const
{
    return dynamic_cast<TVQtDialog*>(m_hWnd);
}

int CDialog::DoModal()
{
    const DialogFactory factory = m_bRegistered ? FindDialogFactory(m_nIDHelp) : DialogFactory();
    if (!factory) {
        ShowNotImplementedBox();
        return IDCANCEL;
    }
    ReleaseCapture();
    if (m_nIDTemplate == 0)
        return IDCANCEL;
    m_nModalResult = IDCANCEL;
    if (m_hWnd == nullptr) {
        m_hWnd = factory();
        if (m_hWnd == nullptr)
            return IDCANCEL;
        AttachWidget();
        m_bOwnsWidget = true;
    }
    TVQtDialog* pDialog = DialogWidget();
    m_hWnd->setCursor(Qt::ArrowCursor);
    OnInitDialog();
    // A dialog ended while it started (a failed initialisation) must not
    // enter an event loop that nothing would end.
    if (pDialog != nullptr && !pDialog->HasEnded())
        pDialog->exec();
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::OnInitDialog()
{
    if (CWinThread* pThread = AfxGetThread())
        pThread->OnIdle(0);
    TVQtDialog* pDialog = DialogWidget();
    if (pDialog != nullptr) {
        TagStandardButtons(pDialog);
        ConnectButtons(pDialog);
        auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), pDialog);
        pEscape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(pEscape, &QShortcut::activated, pDialog, &QWidget::close);
    }
    AttachControls();
    if (UpdateData(FALSE))
        return TRUE;
    EndDialog(-1);
    return FALSE;
}

void CDialog::TagStandardButtons(TVQtDialog* pDialog)
{
    QDialogButtonBox* pButtonBox = pDialog->buttonBox();
    if (pButtonBox == nullptr)
        return;
    for (const StandardButtonId& entry : kStandardButtonIds) {
        if (QAbstractButton* pButton = pButtonBox->button(entry.button))
            RegisterDialogItem(pButton, entry.nID);
    }
}

void CDialog::ConnectButtons(TVQtDialog* pDialog)
{
    const std::pair<int, void (CDialog::*)()> handlers[] = {
        {IDOK, &CDialog::OnOK},
        {IDCANCEL, &CDialog::OnCancel},
        {IDCLOSE, &CDialog::OnClose},
    };
    for (const auto& [nID, pfnHandler] : handlers) {
        auto* pButton = qobject_cast<QAbstractButton*>(FindChildControl(pDialog, ControlID{nID, CONTROL_KIND_BUTTON}));
        if (pButton != nullptr)
            connect(pButton, &QAbstractButton::clicked, this, [this, pfnHandler] { (this->*pfnHandler)(); });
    }
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    ShowWindow(SW_HIDE);
    m_nModalResult = nResult;
    if (TVQtDialog* pDialog = DialogWidget())
        pDialog->done(nResult);
}

void CDialog::OnClose()
{
    OnCancel();
}

BOOL CDialog::DestroyWindow()
{
    if (TVQtDialog* pDialog = DialogWidget())
        pDialog->ReleaseOwner();
    return CWnd::DestroyWindow();
}

CWnd* GetOwnerOrMainWnd(CWnd* pWnd)
{
    return pWnd != nullptr ? pWnd : AfxGetMainWnd();
}

} // namespace tv
