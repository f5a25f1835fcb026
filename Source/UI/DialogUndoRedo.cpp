/*
 * Turns the pointer's position over a popup list into a count of history steps. The event filter
 * that OnInitDialog installs on the list's viewport passes moves and left releases to
 * CMenuListBox, which selects rows 0 to the pointed one and keeps that row in m_nLastRow. The list
 * then calls back its owner: ShowStepCount on a move, Apply on a release. Apply reads the row back
 * from the list, so the row must be settled before the owner is called.
 */
#include "UI/DialogUndoRedo.h"

#include "Mac/MacMFC/Controls/AutoSizeListWidget.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/View/Tonvia4View.h"
#include "UI/MainFrame.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

TVQtDialog* BuildUndoRedoForm(CDialogUndoRedo* pDlg)
{
    // Held by a unique_ptr until the form is complete; release() at the end hands ownership to the
    // caller.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName("CDialogUndoRedo");
    pDialog->setWindowTitle(QCoreApplication::translate("CDialogUndoRedo", "Dialog"));
    pDialog->resize(282, 193);
    auto* pLayout = new QVBoxLayout(pDialog.get());
    pLayout->setObjectName("verticalLayout");
    pLayout->setContentsMargins(0, 0, 0, 6);
    auto* pList = new TVQtAutoSizeListWidget(pDialog.get(), CDialogUndoRedo::MAX_SHOWN_ROWS);
    pList->setObjectName("listWidget");
    pList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    pList->setSelectionMode(QAbstractItemView::MultiSelection);
    // DoDataExchange binds m_list through this ID.
    RegisterDialogItem(pList, CDialogUndoRedo::IDC_STEP_LIST, CONTROL_KIND_LIST_BOX);
    pLayout->addWidget(pList, 1);
    auto* pLabel = new QLabel(pDialog.get());
    // ShowStepCount finds the label by this object name, so the two strings have to stay equal.
    pLabel->setObjectName("label");
    pLabel->setAlignment(Qt::AlignCenter);
    RegisterDialogItem(pLabel, CDialogUndoRedo::IDC_STEP_COUNT, CONTROL_KIND_STATIC);
    pLayout->addWidget(pLabel);
    return pDialog.release();
}

// A row's height: that of the first row, or of a line of the list's font.
int RowHeightOf(const QListWidget& list)
{
    // An empty list has no row to measure, and a hint of 0 or less is no use as a divisor in
    // RowAtPoint; both cases fall back to the font's height.
    const int nHeight = list.count() > 0 ? list.sizeHintForRow(0) : 0;
    return nHeight > 0 ? nHeight : list.fontMetrics().height();
}

CPoint PointOf(const QMouseEvent& event)
{
    const QPoint point = event.position().toPoint();
    return CPoint(point.x(), point.y());
}

UINT FlagsOf(const QMouseEvent& event)
{
    // Only the left button is carried over; other buttons and the modifier keys are dropped.
    return (event.buttons() & Qt::LeftButton) != 0 ? MK_LBUTTON : 0;
}

} // namespace

void CMenuListBox::ResetContent()
{
    CListBox::ResetContent();
    // Forgets the range of the former contents: until the pointer picks a row again, Apply
    // computes -1 + 1 = 0 steps and runs nothing.
    m_nLastRow = -1;
}

int CMenuListBox::AddString(const CString& strText)
{
    return CListBox::AddString(strText.GetString());
}

int CMenuListBox::RowAtPoint(CPoint point) const
{
    const auto* pList = qobject_cast<const QListWidget*>(m_hWnd);
    if (pList == nullptr || pList->count() == 0)
        return -1;
    const int nTop = std::max(GetTopIndex(), 0);
    // With rows 16 high, top row 3 and y = 40 the result is 40 / 16 + 3 = 5, or 4 if the list has
    // just five rows. Division rounds toward zero, so y = -5 would give the top row; the mouse
    // handlers therefore test for a negative y first.
    return std::min(point.y / RowHeightOf(*pList) + nTop, pList->count() - 1);
}

void CMenuListBox::SelectUpTo(int nRow)
{
    const int nCount = GetCount();
    // For row 2 of five, rows 0 to 2 are selected and 3 to 4 deselected. With -1 just the second
    // call runs, over the whole list; with the last row just the first; on an empty list with -1,
    // neither.
    if (nRow >= 0)
        SelItemRange(TRUE, 0, nRow);
    if (nRow + 1 < nCount)
        SelItemRange(FALSE, nRow + 1, nCount - 1);
}

void CMenuListBox::OnMouseMove(UINT nFlags, CPoint point)
{
    if (point.y < 0) {
        // Clears the selection and the label but leaves m_nLastRow as it was; a release up here
        // resets it in OnLButtonUp.
        SelectUpTo(-1);
        if (m_pOwner != nullptr)
            m_pOwner->ShowStepCount(-1);
        return;
    }
    m_nLastRow = RowAtPoint(point);
    SelectUpTo(m_nLastRow);
    if (m_pOwner != nullptr)
        m_pOwner->ShowStepCount(m_nLastRow);
    CListBox::OnMouseMove(nFlags, point);
}

void CMenuListBox::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Let go above the rows, the button selects nothing: the steps the
    // pointer passed over before are not the user's choice.
    if (point.y < 0) {
        SelectUpTo(-1);
        m_nLastRow = -1;
    } else {
        // Worked out anew from the release point, so the result doesn't depend on a move having
        // come just before.
        m_nLastRow = RowAtPoint(point);
        SelectUpTo(m_nLastRow);
    }
    if (m_pOwner != nullptr)
        m_pOwner->Apply();
    CListBox::OnLButtonUp(nFlags, point);
}

CDialogUndoRedo::CDialogUndoRedo(CMainFrame* pOwnerFrame) : CDialog(IDD, pOwnerFrame), m_pOwnerFrame(pOwnerFrame)
{
    m_list.SetOwner(this);
    // The lambda keeps this pointer, so the dialog object must stay at its address for as long as
    // the factory can be called.
    RegisterDialogFactory(this, [this] { return BuildUndoRedoForm(this); });
}

CDialogUndoRedo::~CDialogUndoRedo() = default;

BOOL CDialogUndoRedo::CreateModeless()
{
    return CreateFromId(IDD, m_pParentWnd);
}

BOOL CDialogUndoRedo::OnInitDialog()
{
    // Has to come first: as in MFC, the base call runs the data exchange that binds m_list, and
    // its m_hWnd is read below.
    CDialog::OnInitDialog();
    // A popup: a click anywhere else closes it.
    m_hWnd->setWindowFlags(Qt::Popup);
    m_hWnd->setMouseTracking(true);
    auto* pList = qobject_cast<QListWidget*>(m_list.m_hWnd);
    if (pList == nullptr)
        return TRUE;
    pList->setMouseTracking(true);
    QWidget* pViewport = pList->viewport();
    // Qt reports moves without a pressed button only to widgets that track the mouse, and a list's
    // mouse events arrive at its viewport. Tracking and the filter are therefore both needed here.
    pViewport->setMouseTracking(true);
    // The list's own selection never follows a press: the pointer chooses.
    auto* pFilter = new LambdaEventFilter(pViewport);
    // Returning true keeps the event from the list, whose multi-selection mode would otherwise
    // toggle the pressed row.
    pFilter->AddHandler(QEvent::MouseButtonPress, [](QObject*, QEvent*) { return true; });
    pFilter->AddHandler(QEvent::MouseButtonDblClick, [](QObject*, QEvent*) { return true; });
    pFilter->AddHandler(QEvent::MouseMove, [this](QObject*, QEvent* pEvent) {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        m_list.OnMouseMove(FlagsOf(*pMouse), PointOf(*pMouse));
        return true;
    });
    pFilter->AddHandler(QEvent::MouseButtonRelease, [this](QObject*, QEvent* pEvent) {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // Releases of other buttons are swallowed too, but apply nothing.
        if (pMouse->button() == Qt::LeftButton)
            m_list.OnLButtonUp(0, PointOf(*pMouse));
        return true;
    });
    pViewport->installEventFilter(pFilter);
    return TRUE;
}

void CDialogUndoRedo::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STEP_LIST, m_list);
}

void CDialogUndoRedo::PlaceBelow(const CRect& rectButton, int nSteps)
{
    const auto* pList = qobject_cast<const QListWidget*>(m_list.m_hWnd);
    if (m_hWnd == nullptr || pList == nullptr)
        return;
    // One row is added to the steps, up to the limit: 4 steps with rows 16 high give 5 * 16 + 19 =
    // 99 pixels, 40 steps give 31 * 16 + 19 = 515. The row height is measured now, so rows should
    // be in the list before this call.
    const int nRows = std::min(nSteps + 1, MAX_SHOWN_ROWS);
    m_hWnd->setGeometry(rectButton.left, rectButton.bottom, LIST_WIDTH, RowHeightOf(*pList) * nRows + LABEL_HEIGHT);
}

void CDialogUndoRedo::ShowStepCount(int nLastRow)
{
    auto* pLabel = m_hWnd != nullptr ? m_hWnd->findChild<QLabel*>("label") : nullptr;
    if (pLabel == nullptr)
        return;
    // Any command other than redo is worded as undo, including the initial 0.
    const bool bUndo = m_nCommand != ID_EDIT_REDO;
    CString strText;
    // Rows count from 0 and steps from 1: row 0 takes the wording for one action, row 4 is
    // formatted as 5. For -1 the string stays empty and clears the label.
    if (nLastRow == 0)
        strText = LoadStringResource(bUndo ? IDS_UNDO_ONE_ACTION : IDS_REDO_ONE_ACTION);
    else if (nLastRow > 0)
        strText.Format(LoadFormatStringResource(bUndo ? IDS_UNDO_ACTIONS : IDS_REDO_ACTIONS).GetString(), nLastRow + 1);
    pLabel->setText(strText.ToQString());
}

void CDialogUndoRedo::Apply()
{
    // Read before the dialog ends, while the list still holds the range the user released on.
    const int nSteps = m_list.GetLastRow() + 1;
    // Closed first: a step that fails tells the user in a window of its own.
    if (m_hWnd != nullptr)
        m_hWnd->releaseMouse();
    EndDialog(IDOK);
    // Looked up at each click because the frame's current view can change between uses; the cast
    // gives null for a view of another kind, and then no step runs.
    auto* pView = m_pOwnerFrame != nullptr ? dynamic_cast<CTonvia4View*>(m_pOwnerFrame->GetCurrentView()) : nullptr;
    if (pView != nullptr && nSteps > 0)
        pView->RunHistorySteps(m_nCommand, nSteps);
}

bool CDialogUndoRedo::IsShown() const
{
    return m_hWnd != nullptr && m_hWnd->isVisible();
}

} // namespace tv
