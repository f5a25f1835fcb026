/*
 * Runs dialogs whose Qt widget is built on demand by a factory kept in a locked registry, under
 * the key in the dialog's m_nIDHelp. A factory must be registered before Create or DoModal, which
 * build the widget, initialise it through OnInitDialog and then fix its size. DoModal also runs
 * the event loop and destroys the widget, so the same object can run again. Button clicks lead to
 * OnOK, OnCancel or OnClose and from there to EndDialog, which stores the result in m_nModalResult
 * before it ends the widget; DoModal returns that member.
 */
#include "Mac/MacMFC/Dialog.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tv {

namespace {

// Not 0, so that DoModal, which gives up on a template id of 0, still runs such a dialog.
constexpr UINT_PTR NO_TEMPLATE_ID = 0xFFFF;

// One factory per live dialog object, under keys never reused in a run.
// Locked, since progress objects (which are dialogs) may be made on any
// thread.
struct DialogFactoryRegistry {
    std::mutex mutex;
    // Starts at 1 because a help id of 0 means that the dialog has none.
    UINT nNextId = 1;
    std::unordered_map<UINT, CDialog::DialogFactory> factories;
};

DialogFactoryRegistry& GetDialogFactoryRegistry()
{
    // A local static is initialised once, on first use, even when several threads arrive together.
    static DialogFactoryRegistry registry;
    return registry;
}

// Returns a copy, so the factory can run after the lock is released. An unknown key gives an empty
// function, which callers test before use.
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

// Holds one extent of the widget at the laid-out size as the constraint
// says; a free extent keeps its limits.
void ConstrainExtent(QWidget* pWidget, int nConstraint, int nExtent, void (QWidget::*pfnFixed)(int),
                     void (QWidget::*pfnMinimum)(int), void (QWidget::*pfnMaximum)(int))
{
    switch (nConstraint) {
    case CDialog::constraintFixed:
        (pWidget->*pfnFixed)(nExtent);
        break;
    case CDialog::constraintMinimum:
        (pWidget->*pfnMinimum)(nExtent);
        break;
    case CDialog::constraintMaximum:
        (pWidget->*pfnMaximum)(nExtent);
        break;
    default:
        break;
    }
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

// The template id keeps only its low 16 bits: 0x12345 becomes 0x2345, and 0x10000 becomes 0, which
// DoModal treats as no template. The help id keeps the full value until a factory is registered.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd)
    , m_nIDHelp(nIDTemplate)
    , m_nIDTemplate(nIDTemplate & 0xFFFF)
{
    m_nModalResult = IDCANCEL;
}

CDialog::~CDialog()
{
    // Called here because the call still resolves to CDialog::DestroyWindow, which releases the
    // widget's owner first; from the base destructor it would not.
    DestroyWindow();
    if (m_bRegistered)
        RemoveDialogFactory(m_nIDHelp);
}

void CDialog::RegisterDialogFactory(CDialog* pDialog, DialogFactory factory)
{
    // Done before the lock below is taken: RemoveDialogFactory locks the same mutex, which is not
    // recursive, so calling it under the lock would deadlock.
    if (pDialog->m_bRegistered)
        RemoveDialogFactory(pDialog->m_nIDHelp);
    DialogFactoryRegistry& registry = GetDialogFactoryRegistry();
    const std::lock_guard lock(registry.mutex);
    const UINT nKey = registry.nNextId++;
    registry.factories[nKey] = std::move(factory);
    // Replaces any help id set by the constructor. While the dialog is registered this value must
    // not change, since both the lookup and the removal of the factory use it.
    pDialog->m_nIDHelp = nKey;
    pDialog->m_bRegistered = true;
}

TVQtDialog* CDialog::DialogWidget() const
{
    return dynamic_cast<TVQtDialog*>(m_hWnd);
}

BOOL CDialog::CreateDialogWidget(const DialogFactory& factory)
{
    m_hWnd = factory();
    if (m_hWnd == nullptr)
        return FALSE;
    m_pOuterWidget = m_hWnd;
    AttachWidget();
    m_bOwnsWidget = true;
    return TRUE;
}

BOOL CDialog::CreateFromId(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    // Holds either a small id or the address of a name, as a number: MAKEINTRESOURCE(130) is
    // stored as 130.
    m_nIDTemplate = reinterpret_cast<UINT_PTR>(lpszTemplateName);
    // A registered dialog already has a non-zero key here, so its factory key is not overwritten
    // by the template id.
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = static_cast<UINT>(m_nIDTemplate);
    m_pParentWnd = pParentWnd;
    const DialogFactory factory = m_bRegistered ? FindDialogFactory(m_nIDHelp) : DialogFactory();
    // The factory runs only when the other tests pass; a dialog that already has a window is
    // refused and keeps it.
    if (!factory || m_hWnd != nullptr || !CreateDialogWidget(factory))
        return FALSE;
    OnInitDialog();
    ApplySizeConstraints();
    return TRUE;
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE*, CWnd*)
{
    return FALSE;
}

BOOL CDialog::CreateIndirect(HGLOBAL, CWnd*)
{
    return FALSE;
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
    // Reset for each run, so that a second run ended without a new result does not return the one
    // from the first.
    m_nModalResult = IDCANCEL;
    if (m_hWnd == nullptr && !CreateDialogWidget(factory))
        return IDCANCEL;
    TVQtDialog* pDialog = DialogWidget();
    m_hWnd->setCursor(Qt::ArrowCursor);
    OnInitDialog();
    ApplySizeConstraints();
    // A dialog ended while it started (a failed initialisation) must not
    // enter an event loop that nothing would end.
    if (pDialog != nullptr && !pDialog->HasEnded())
        pDialog->exec();
    // The modal result is a member of this object and not of the widget, so it can still be
    // returned after this.
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::OnInitDialog()
{
    if (CWinThread* pThread = AfxGetThread())
        pThread->OnIdle(0);
    TVQtDialog* pDialog = DialogWidget();
    if (pDialog != nullptr) {
        SetDlgCtrlID(static_cast<int>(m_nIDTemplate & 0xFFFFFFFF));
        // Must come before ConnectButtons, which finds the buttons by the ids given here.
        TagStandardButtons(pDialog);
        ConnectButtons(pDialog);
        // Made anew for each widget and owned by it, so it disappears with the widget. The context
        // limits it to times when the focus is in the dialog or one of its children.
        auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), pDialog);
        pEscape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(pEscape, &QShortcut::activated, pDialog, &QWidget::close);
    }
    // The controls are attached before the members are written, because some exchanges, such as
    // DDX_CBIndex, write through a control's window object.
    AttachControls();
    if (UpdateData(FALSE))
        return TRUE;
    // Ends the run before it has begun; DoModal then skips its event loop and returns -1.
    EndDialog(-1);
    return FALSE;
}

void CDialog::OnSetFont(CFont*)
{
}

void CDialog::TagStandardButtons(TVQtDialog* pDialog)
{
    QDialogButtonBox* pButtonBox = pDialog->buttonBox();
    if (pButtonBox == nullptr)
        return;
    for (const StandardButtonId& entry : kStandardButtonIds) {
        // The button box gives null for a standard button it does not contain, and that entry is
        // skipped.
        if (QAbstractButton* pButton = pButtonBox->button(entry.button))
            RegisterDialogItem(pButton, entry.nID);
    }
}

void CDialog::ConnectButtons(TVQtDialog* pDialog)
{
    // The pointers name virtual methods, so a click calls the override of a derived dialog.
    const std::pair<int, void (CDialog::*)()> handlers[] = {
        {IDOK, &CDialog::OnOK},
        {IDCANCEL, &CDialog::OnCancel},
        {IDCLOSE, &CDialog::OnClose},
    };
    for (const auto& [nID, pfnHandler] : handlers) {
        auto* pButton = qobject_cast<QAbstractButton*>(FindChildControl(pDialog, ControlID{nID, CONTROL_KIND_BUTTON}));
        // The handler pointer is copied into the lambda because the array is gone when a click
        // arrives. Naming this object as the context makes Qt drop the connection when the dialog
        // object is destroyed.
        if (pButton != nullptr)
            connect(pButton, &QAbstractButton::clicked, this, [this, pfnHandler = pfnHandler] { (this->*pfnHandler)(); });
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
    // Stored before done(), which lets the event loop in DoModal return and the result be read.
    m_nModalResult = nResult;
    if (TVQtDialog* pDialog = DialogWidget())
        pDialog->done(nResult);
}

void CDialog::PreInitDialog()
{
}

BOOL CDialog::OnCommandHelp(WPARAM, LPARAM lParam)
{
    if (lParam == 0) {
        if (m_nIDHelp == 0)
            return FALSE;
        // The dialog's own context is its help id on top of the resource base; the test that
        // follows refuses a sum of 0.
        lParam = HID_BASE_RESOURCE + m_nIDHelp;
        if (lParam == 0)
            return FALSE;
    }
    // The application's help entry shows nothing in this system.
    return TRUE;
}

LRESULT CDialog::OnHelpHitTest(WPARAM, LPARAM)
{
    return m_nIDHelp != 0 ? HID_BASE_RESOURCE + m_nIDHelp : 0;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    PreInitDialog();
    return Default();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM)
{
    OnSetFont(CFont::FromHandle(reinterpret_cast<HGDIOBJ>(wParam)));
    return Default();
}

void CDialog::SetSizeConstraints(int nWidthConstraint, int nHeightConstraint)
{
    m_nWidthConstraint = nWidthConstraint;
    m_nHeightConstraint = nHeightConstraint;
}

void CDialog::SetWidthConstraint(int nConstraint)
{
    m_nWidthConstraint = nConstraint;
}

void CDialog::SetHeightConstraint(int nConstraint)
{
    m_nHeightConstraint = nConstraint;
}

void CDialog::ApplySizeConstraints()
{
    if (IsSpecialHandle(m_hWnd))
        return;
    // Lifts a maximum or fixed limit left by an earlier call, which would otherwise cap the new
    // layout. Minimum limits are not lifted.
    m_hWnd->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_hWnd->adjustSize();
    const QSize size = m_hWnd->size();
    // For a layout of 400 by 300 with a fixed width and a minimum height, the width stays 400
    // while the height can grow from 300.
    ConstrainExtent(m_hWnd, m_nWidthConstraint, size.width(), &QWidget::setFixedWidth, &QWidget::setMinimumWidth,
                    &QWidget::setMaximumWidth);
    ConstrainExtent(m_hWnd, m_nHeightConstraint, size.height(), &QWidget::setFixedHeight, &QWidget::setMinimumHeight,
                    &QWidget::setMaximumHeight);
}

void CDialog::MapDialogRect(RECT* lpRect) const
{
    tv::MapDialogRect(m_hWnd, lpRect);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    const bool bCommand = nCode == static_cast<int>(CN_COMMAND) || nCode == static_cast<int>(CN_UPDATE_COMMAND_UI);
    // Id 0x8003 goes on to the parent, while 0x0003 and 0xF001 stop here, as do other notification
    // codes.
    if (!bCommand || (nID & 0x8000) == 0 || nID >= 0xF000)
        return FALSE;
    CWnd* pParent = GetOwnerOrMainWnd(m_pParentWnd);
    // The main window can be this dialog itself; without the comparison the call would recurse
    // without end.
    if (pParent != nullptr && pParent != this && pParent->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinThread* pThread = AfxGetThread();
    return pThread != nullptr && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // TRUE tells the caller that the key is used up; keys other than these two pass on.
    if (pMsg == nullptr || pMsg->message != WM_KEYDOWN || (pMsg->wParam != static_cast<WPARAM>(VK_ESCAPE) && pMsg->wParam != static_cast<WPARAM>(VK_CANCEL)))
        return FALSE;
    const std::optional<ControlID> target = ReadControlID(pMsg->hwnd);
    if (!target || target->nKind != CONTROL_KIND_EDIT || (GetWindowLongA(pMsg->hwnd, GWL_STYLE) & ES_MULTILINE) == 0)
        return FALSE;
    CWnd* pCancel = GetDlgItem(IDCANCEL);
    // A dialog without a Cancel control counts like one whose Cancel is enabled: the key is
    // swallowed.
    return pCancel == nullptr || pCancel->IsWindowEnabled();
}

void CDialog::OnClose()
{
    // Goes through the virtual OnCancel, so a dialog that overrides it also decides what closing
    // does.
    OnCancel();
}

BOOL CDialog::DestroyWindow()
{
    // The widget lets go of its owner first, while it still exists; the base call after it may
    // destroy it.
    if (TVQtDialog* pDialog = DialogWidget())
        pDialog->ReleaseOwner();
    return CWnd::DestroyWindow();
}

CWnd* GetOwnerOrMainWnd(CWnd* pWnd)
{
    return pWnd != nullptr ? pWnd : AfxGetMainWnd();
}

QWidget* GetDialogParentWidget(CWnd* pParentWnd)
{
    CWnd* pOwner = GetOwnerOrMainWnd(pParentWnd);
    // A special handle is not a real widget, so it cannot serve as a Qt parent.
    return pOwner != nullptr && !IsSpecialHandle(pOwner->m_hWnd) ? pOwner->m_hWnd : nullptr;
}

} // namespace tv
