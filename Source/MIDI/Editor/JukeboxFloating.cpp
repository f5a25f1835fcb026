/*
 * Runs the jukebox's list from one small floating window. GetJukeboxFloating hands out the single
 * instance through g_pJukeboxFloating. The first show registers the window with the jukebox, which
 * starts the list; OnEntryChanged and the loading handlers then update the form. Space, whether
 * pressed in the window or on one of its buttons, ends in OnPause, and a mouse drag moves the
 * window. OnCancel unregisters, gives up the shared pointer, destroys the window and leaves the
 * deletion to a posted task.
 */
#include "MIDI/Editor/JukeboxFloating.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "UI/DialogItem.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace tv {

namespace {

using Player = CJukeboxFloating;

// Set by the constructor and cleared by OnCancel or the destructor. It does not own the window,
// which deletes itself after OnCancel.
CJukeboxFloating* g_pJukeboxFloating = nullptr;

QString JukeboxFloatingText(const char* pszText)
{
    return QCoreApplication::translate("CJukeboxFloating", pszText);
}

QLineEdit* AddJukeboxNameField(QWidget* pForm, const char* pszName, int nID)
{
    auto* pField = NamedDialogItem(new QLineEdit(pForm), pszName, nID, CONTROL_KIND_EDIT);
    pField->setReadOnly(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    pField->setSizePolicy(policy);
    return pField;
}

TVQtDialog* BuildJukeboxFloatingForm(CJukeboxFloating* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CJukeboxFloating");
    pDialog->setWindowTitle(QString());
    pDialog->resize(909, 66);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    pGrid->addWidget(AddJukeboxNameField(pForm, "next", Player::IDC_NEXT), 0, 0);
    pGrid->addWidget(AddJukeboxNameField(pForm, "current", Player::IDC_CURRENT), 0, 1);
    auto* pPause = NamedDialogItem(new QPushButton(JukeboxFloatingText("Pause"), pForm), "pause", Player::IDC_PAUSE,
                                   CONTROL_KIND_BUTTON);
    // Keeps Enter from pressing Pause as the dialog's automatic default button.
    pPause->setAutoDefault(false);
    QObject::connect(pPause, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnPause(); });
    pGrid->addWidget(pPause, 0, 4);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 0, 5);
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CJukeboxFloating", "static0", "Next up"), 1, 0);
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CJukeboxFloating", "static1", "Now playing"), 1, 1);
    pGrid->addWidget(NamedDialogItem(new QLabel(JukeboxFloatingText("Loading. Please wait..."), pForm),
                                     "loadingStatic", Player::IDC_LOADING, CONTROL_KIND_STATIC),
                     1, 4);
    return pDialog.release();
}

} // namespace

void CJukeboxButton::TakeKeys()
{
    // Needs the button's window, so OnInitDialog calls it only after the base class has done its
    // part.
    FilterQtEvents({QEvent::KeyPress});
}

void CJukeboxButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Just the space bar is diverted to the player; other keys keep the button's normal handling.
    if (nChar != VK_SPACE || m_hWnd == nullptr) {
        CButton::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // The player hears the key once this press is over, while it still lives.
    PostTask([pParent = QPointer<QWidget>(m_hWnd->window()), nRepCnt, nFlags] {
        // The QPointer turns null when the window is destroyed before the task runs, and the key
        // is then dropped.
        if (CWnd* pWnd = pParent != nullptr ? CWnd::FromHandle(pParent.data()) : nullptr)
            pWnd->OnKeyDown(VK_SPACE, nRepCnt, nFlags);
    });
}

CJukeboxFloating* GetJukeboxFloating(bool bCreate, CWnd* pParent)
{
    // An open player is returned whatever bCreate and pParent say.
    if (g_pJukeboxFloating != nullptr || !bCreate)
        return g_pJukeboxFloating;
    auto* pFloating = new CJukeboxFloating;
    // The constructor has already set the shared pointer. Deleting the object after a failure
    // clears it again through the destructor, so a later call can try anew.
    if (!pFloating->CreateFromId(CJukeboxFloating::IDD, pParent)) {
        delete pFloating;
        return nullptr;
    }
    return pFloating;
}

CJukeboxFloating::CJukeboxFloating() : CDialog(IDD, nullptr)
{
    // Set before the window is created, so a GetJukeboxFloating call during creation finds this
    // instance instead of making a second.
    g_pJukeboxFloating = this;
    RegisterDialogFactory(this, [this] { return BuildJukeboxFloatingForm(this); });
}

CJukeboxFloating::~CJukeboxFloating()
{
    // Still true only when the player goes without OnCancel, which does its own unregistering.
    if (m_bRegistered) {
        if (CJukebox* pJukebox = GetJukebox(false))
            pJukebox->RemoveListenerAndStop(this);
    }
    // Deletion after OnCancel is delayed, and a new player may have taken the pointer by then; the
    // comparison leaves that one alone.
    if (g_pJukeboxFloating == this)
        g_pJukeboxFloating = nullptr;
}

void CJukeboxFloating::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CURRENT, m_strCurrent);
    DDX_Text(pDX, IDC_NEXT, m_strNext);
    DDX_Control(pDX, IDC_PAUSE, m_pauseButton);
    DDX_Control(pDX, IDCANCEL, m_cancelButton);
}

BOOL CJukeboxFloating::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Key presses serve the pause, the mouse events the dragging, and show and hide OnShowWindow.
    FilterQtEvents({QEvent::KeyPress, QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove,
                    QEvent::Show, QEvent::Hide});
    m_pauseButton.TakeKeys();
    m_cancelButton.TakeKeys();
    return TRUE;
}

void CJukeboxFloating::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // Registering starts the list: only the first show does, not a show
    // after a hide between two files or while paused.
    CJukebox* pJukebox = GetJukebox(false);
    if (bShow && !m_bRegistered && pJukebox != nullptr && !IsJukeboxPlaying()) {
        // Set before the call, so that another show during the start does not register a second
        // time.
        m_bRegistered = true;
        pJukebox->AddListenerAndStart(this);
    }
}

void CJukeboxFloating::UpdateEntryNames()
{
    CJukebox* pJukebox = GetJukebox(false);
    const UINT nCount = pJukebox != nullptr ? static_cast<UINT>(pJukebox->GetFiles().size()) : 0;
    const UINT nCurrent = pJukebox != nullptr ? pJukebox->GetPlayingIndex() : 0;
    // With three files and index 2, the current name is shown, but 3 < 3 fails and the next one
    // reads NO_ENTRY. Without a jukebox the count is 0, so neither line touches the null pointer.
    m_strCurrent = nCurrent < nCount ? pJukebox->GetFileName(nCurrent) : CString(NO_ENTRY);
    m_strNext = nCurrent + 1 < nCount ? pJukebox->GetFileName(nCurrent + 1) : CString(NO_ENTRY);
}

void CJukeboxFloating::OnEntryChanged()
{
    UpdateEntryNames();
    // Copies the two new strings into the edit fields through DoDataExchange.
    UpdateData(FALSE);
}

void CJukeboxFloating::OnLoadingStarted()
{
    if (QWidget* pLabel = tv::GetDlgItem(m_hWnd, IDC_LOADING))
        pLabel->show();
}

void CJukeboxFloating::OnLoadingFinished()
{
    if (QWidget* pLabel = tv::GetDlgItem(m_hWnd, IDC_LOADING))
        pLabel->hide();
}

void CJukeboxFloating::OnPause()
{
    if (CJukebox* pJukebox = GetJukebox(false)) {
        // The result is the state before the toggle: a list that was running is now being paused,
        // so the button offers to resume.
        const bool bWasRunning = pJukebox->PostTogglePause();
        m_pauseButton.SetWindowText(LoadStringResource(bWasRunning ? IDS_JUKEBOX_RESUME : IDS_JUKEBOX_PAUSE));
    }
    // Ends a drag that may be under way, so the window stops following the mouse.
    ReleaseCapture();
}

void CJukeboxFloating::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_SPACE)
        OnPause();
    else
        CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CJukeboxFloating::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (GetCapture() == nullptr) {
        // The drag is measured in screen coordinates, because the window moves under the cursor
        // and client coordinates would shift with it.
        GetCursorPos(&m_dragPoint);
        SetCapture();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CJukeboxFloating::OnMouseMove(UINT nFlags, CPoint point)
{
    if (GetCapture() == this) {
        CPoint cursor;
        GetCursorPos(&cursor);
        CRect rect;
        GetWindowRect(&rect);
        // The window moves by the cursor's step: with its left edge at 100 and the cursor going
        // from 500 to 510, it lands at 110.
        MoveWindow(rect.left + cursor.x - m_dragPoint.x, rect.top + cursor.y - m_dragPoint.y, rect.Width(),
                   rect.Height());
        // The next move counts from here; without this, the distance already covered would be
        // added again.
        m_dragPoint = cursor;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CJukeboxFloating::OnLButtonUp(UINT nFlags, CPoint point)
{
    // A capture held by another window is left alone.
    if (GetCapture() == this)
        ReleaseCapture();
    CDialog::OnLButtonUp(nFlags, point);
}

void CJukeboxFloating::OnCancel()
{
    CJukebox* pJukebox = GetJukebox(false);
    if (pJukebox == nullptr)
        return;
    // Tells the destructor that the listener has already been removed.
    m_bRegistered = false;
    pJukebox->RemoveListenerAndStop(this);
    // Cleared now and not at the delayed deletion, so GetJukeboxFloating already finds no player
    // when the command posted below is handled.
    if (g_pJukeboxFloating == this)
        g_pJukeboxFloating = nullptr;
    // Posted and not sent, so the command is handled after this handler rather than in the middle
    // of closing.
    if (CWnd* pParent = GetOwnerOrMainWnd(m_pParentWnd))
        pParent->PostMessage(WM_COMMAND, ID_JUKEBOX);
    CDialog::OnCancel();
    DestroyWindow();
    // The window may be inside its own button's signal: it goes once that is over.
    PostTask([this] { delete this; });
}

} // namespace tv
