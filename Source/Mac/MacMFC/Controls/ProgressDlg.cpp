/*
 * Shows the progress of a task in a dialog with a bar, three times and a Cancel button, and runs
 * that task on a worker thread. The worker and the dialog share the position, the done and cancel
 * flags and the status text. A timer reads them, refreshes the form and ends the dialog once the
 * done flag is up; cancelling only asks the task to stop. Run starts the worker, may wait briefly
 * before showing anything, and returns the result after the task has ended.
 */
#include "Mac/MacMFC/Controls/ProgressDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/Threads/ProgressThread.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

constexpr int IDC_PROGRESS = 2042;
constexpr int IDC_ELAPSED = 2049;
constexpr int IDC_REMAINING = 2050;
constexpr int IDC_TOTAL = 2051;
constexpr int IDC_STATUS = 2052;

constexpr UINT TICK_PERIOD_MS = 500;
// The bar counts thousandths: a position of 0.25 shows as 250.
constexpr int BAR_RANGE = 1000;

QString Translate(const char* lpszText)
{
    return QCoreApplication::translate("CProgressDlg", lpszText);
}

QLabel* AddLabel(TVQtDialog* pDialog, QGridLayout* pGrid, const char* lpszName, Qt::Alignment alignment, int nRow,
                 int nColumn, int nColumnSpan = 1)
{
    auto* pLabel = new QLabel(pDialog);
    pLabel->setObjectName(lpszName);
    pLabel->setAlignment(alignment);
    pGrid->addWidget(pLabel, nRow, nColumn, 1, nColumnSpan);
    return pLabel;
}

TVQtDialog* BuildProgressForm(CProgressDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    // Holds the form until it is complete; the widgets made below are its children and go with it.
    // The release at the end hands it to the caller.
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    pDialog->setObjectName("CProgressDlg");
    pDialog->setWindowTitle(Translate("Please wait"));
    pDialog->resize(508, 166);

    auto* pGrid = new QGridLayout(pDialog.get());
    pGrid->setObjectName("gridLayout");
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

    QLabel* pStatus = AddLabel(pDialog.get(), pGrid, "messageLabel", Qt::AlignCenter, 0, 0, 2);
    auto* pBar = new QProgressBar(pDialog.get());
    pBar->setObjectName("progressBar");
    pBar->setMinimumWidth(490);
    pBar->setValue(0);
    pGrid->addWidget(pBar, 1, 0, 1, 2);
    AddLabel(pDialog.get(), pGrid, "label", right, 2, 0)->setText(Translate("Current"));
    QLabel* pElapsed = AddLabel(pDialog.get(), pGrid, "time1Label", left, 2, 1);
    AddLabel(pDialog.get(), pGrid, "label_2", right, 3, 0)->setText(Translate("Remaining"));
    QLabel* pRemaining = AddLabel(pDialog.get(), pGrid, "time2Label", left, 3, 1);
    AddLabel(pDialog.get(), pGrid, "label_3", right, 4, 0)->setText(Translate("Total"));
    QLabel* pTotal = AddLabel(pDialog.get(), pGrid, "time3Label", left, 4, 1);

    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, pDialog.get());
    pButtonBox->setObjectName("buttonBox");
    pButtonBox->setCenterButtons(true);
    pGrid->addWidget(pButtonBox, 5, 0, 1, 2);
    pDialog->setButtonBox(pButtonBox);

    // DoDataExchange finds the controls by these ids, so both places must use the same ones.
    RegisterDialogItem(pStatus, IDC_STATUS);
    RegisterDialogItem(pBar, IDC_PROGRESS);
    RegisterDialogItem(pElapsed, IDC_ELAPSED);
    RegisterDialogItem(pRemaining, IDC_REMAINING);
    RegisterDialogItem(pTotal, IDC_TOTAL);
    return pDialog.release();
}

// Hours are not capped at two digits: 3725 gives 01:02:05 and 360000 gives 100:00:00.
CString FormatSeconds(long long nSeconds)
{
    CString strText;
    strText.Format("%02i:%02i:%02i", static_cast<int>(nSeconds / 3600), static_cast<int>(nSeconds % 3600 / 60),
                   static_cast<int>(nSeconds % 60));
    return strText;
}

} // namespace

CProgressDlg::CProgressDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
    , m_dwStartTime(GetTickCount())
    , m_pSelf(std::make_shared<std::atomic<CProgressDlg*>>(this))
{
    // The lambda holds a bare this, so it may be called only while the dialog object lives.
    RegisterDialogFactory(this, [this] { return BuildProgressForm(this); });
}

CProgressDlg::~CProgressDlg()
{
    // Tasks posted by NotifyTaskEnded hold their own reference to this cell; they find null in it
    // and leave the dead dialog alone.
    m_pSelf->store(nullptr);
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_ELAPSED, m_strElapsed);
    DDX_Text(pDX, IDC_REMAINING, m_strRemaining);
    DDX_Text(pDX, IDC_TOTAL, m_strTotal);
    // The worker may replace the text meanwhile: exchange a copy.
    CString strStatus = GetStatusText();
    DDX_Text(pDX, IDC_STATUS, strStatus);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CProgressDlg::OnInitDialog()
{
    // The base call comes first: m_progress has to be bound through DoDataExchange, as SetRange on
    // an unbound bar changes nothing.
    CDialog::OnInitDialog();
    SetTimer(TIMER_ID, TICK_PERIOD_MS, nullptr);
    m_progress.SetRange(0, BAR_RANGE);
    return TRUE;
}

void CProgressDlg::OnTimer(UINT_PTR)
{
    // A position outside 0..1 (a task that reports past its end, or not a
    // number) shows as the nearer end, which keeps the conversions defined.
    double dPos = m_dPos;
    // The comparison is false for a value that is not a number, which therefore becomes 0.
    dPos = dPos >= 0.0 ? std::min(dPos, 1.0) : 0.0;
    m_progress.SetPos(static_cast<int>(dPos * BAR_RANGE));

    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
    // ms.
    const DWORD dwElapsedSeconds = (GetTickCount() - m_dwStartTime.load()) / 1000;
    m_strElapsed = FormatSeconds(dwElapsedSeconds);
    // Up to 1% there is no estimate, which also rules out dividing by 0, and the earlier texts
    // stay. After 30 s at 0.25 the total is 120 s and 90 s remain; as dPos is at most 1, the
    // remainder is never negative.
    if (dPos > 0.01) {
        const long long nTotal = static_cast<long long>(dwElapsedSeconds / dPos);
        m_strTotal = FormatSeconds(nTotal);
        m_strRemaining = FormatSeconds(nTotal - dwElapsedSeconds);
    }
    UpdateData(FALSE);

    // The dialog ends here, not in OnCancel, so a cancelled task keeps it open until the done flag
    // rises.
    if (m_bDone)
        EndDialog(0);
    else
        ShowWindow(SW_SHOW);
}

void CProgressDlg::OnCancel()
{
    // The base OnCancel, which would close the dialog, is not called: the task still has to notice
    // the flag.
    m_bCancel = true;
    m_btnCancel.EnableWindow(FALSE);
}

BOOL CProgressDlg::DestroyWindow()
{
    // The timer belongs to the window, so it is stopped while the window still exists.
    KillTimer(TIMER_ID);
    return CDialog::DestroyWindow();
}

void CProgressDlg::RestartClock()
{
    m_dwStartTime = GetTickCount();
    m_dPos = 0.0;
}

// m_bDone must be raised before this is called, since both the waiter and the posted task test it.
void CProgressDlg::NotifyTaskEnded()
{
    // A task run on the caller's thread has no dialog to end; its object
    // may go on that thread, so nothing is posted.
    if (!m_bModalTask)
        return;
    {
        // The waiter tests the flag under the lock: it cannot miss the rise.
        const std::lock_guard lock(m_doneMutex);
    }
    m_doneRaised.notify_all();
    // Ends the dialog without waiting for the next tick. If this runs before the window exists it
    // does nothing, and the dialog's first timer tick ends it instead.
    PostTask([pSelf = m_pSelf] {
        CProgressDlg* pDlg = pSelf->load();
        if (pDlg != nullptr && pDlg->m_hWnd != nullptr && pDlg->m_bDone)
            pDlg->OnTimer(TIMER_ID);
    });
}

bool CProgressDlg::WaitUntilDone(std::chrono::milliseconds timeout)
{
    // True once the task is done, false on timeout. The flag is tested before sleeping, so a task
    // that has already ended returns at once.
    std::unique_lock lock(m_doneMutex);
    return m_doneRaised.wait_for(lock, timeout, [this] { return m_bDone.load(); });
}

CString CProgressDlg::GetStatusText() const
{
    // The lock covers the copy, so a text being replaced by the worker is never read half-written.
    const std::lock_guard lock(m_statusMutex);
    return m_strStatus;
}

void CProgressDlg::SetStatusText(const CString& strText)
{
    const std::lock_guard lock(m_statusMutex);
    m_strStatus = strText;
}

// Makes a dialog without a thread or parts: Run returns 0, and the timer leaves m_dPos alone.
CMultithreadProgressDlg::CMultithreadProgressDlg(int, CWnd* pParent)
    : CProgressDlg(pParent)
    , m_nParts(0)
    , m_bHasTask(false)
{
}

CMultithreadProgressDlg::CMultithreadProgressDlg(int nParts, int nTotal, TaskFunc pfnTask, void* pUserData)
    : CProgressDlg(nullptr)
    , m_nTotal(nTotal)
    , m_nParts(std::max(nParts, 0))
    , m_bHasTask(true)
    , m_pfnTask(pfnTask)
    , m_pUserData(pUserData)
    , m_pThread(std::make_unique<CMProgressThread>(this))
{
    // The parts are made before the worker starts, and the functions below only read the vector; a
    // negative count was raised to 0.
    m_parts.reserve(m_nParts);
    for (int i = 0; i < m_nParts; ++i)
        m_parts.push_back(std::make_unique<CProgressInterface>(CProgressInterface::Task(), 1));
}

CMultithreadProgressDlg::~CMultithreadProgressDlg()
{
    // The worker reads the parts: it ends before they go.
    if (m_pThread)
        m_pThread->Wait();
}

// Off the GUI thread the task runs directly on the caller's thread, with no dialog. On it, the
// task goes to the worker while the dialog keeps the caller here.
int CMultithreadProgressDlg::Run()
{
    if (!m_pThread)
        return 0;
    m_pThread->m_pOwner = this;
    if (!IsGuiThread()) {
        m_pThread->Run();
        return m_nResult;
    }
    // Set before the worker starts, because NotifyTaskEnded reads it and would otherwise skip
    // waking the waiter.
    m_bModalTask = true;
    if (!m_pThread->Start())
        return 0;
    // A task that ends within the grace time never shows a dialog; the GUI thread is blocked while
    // it waits.
    if (m_bGrace && WaitUntilDone(TASK_GRACE_MS))
        return m_nResult;
    DoModal();
    // The dialog can return with the task still running, for instance if it could not open. The
    // task is then cancelled and waited for, so that m_nResult is final.
    if (!m_bDone) {
        CancelAll();
        m_pThread->Wait();
    }
    return m_nResult;
}

// Finished units plus the fractions of the running parts: 3 done of 8, with parts at 0.5 and 0.25,
// gives 3.75 / 8, about 0.47. A total of 0 or less gives 0.
double CMultithreadProgressDlg::GetOverallPosition() const
{
    const int nTotal = m_nTotal;
    if (nTotal <= 0)
        return 0.0;
    double dDone = m_nCompleted;
    for (const auto& pPart : m_parts)
        dDone += pPart->GetPosition();
    return dDone / nTotal;
}

void CMultithreadProgressDlg::ResetPart(int nIndex)
{
    if (CProgressInterface* pPart = GetPart(nIndex))
        pPart->Reset();
}

void CMultithreadProgressDlg::CancelAll()
{
    for (const auto& pPart : m_parts)
        pPart->Cancel();
    m_bCancel = true;
}

void CMultithreadProgressDlg::SetStatusText(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    // The string is loaded first, so the lock in the base version is held only for the assignment.
    CProgressDlg::SetStatusText(strText);
}

CProgressInterface* CMultithreadProgressDlg::GetPart(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_parts.size()))
        return nullptr;
    return m_parts[static_cast<size_t>(nIndex)].get();
}

void CMultithreadProgressDlg::OnTimer(UINT_PTR nIDEvent)
{
    // With a task the position is computed afresh before the base draws it, replacing whatever
    // m_dPos held.
    if (m_bHasTask)
        m_dPos = GetOverallPosition();
    CProgressDlg::OnTimer(nIDEvent);
}

void CMultithreadProgressDlg::OnCancel()
{
    // The base sets the dialog's own flag and disables the button; the parts carry separate cancel
    // states, so they are told as well.
    CProgressDlg::OnCancel();
    if (m_bHasTask)
        CancelAll();
}

} // namespace tv
