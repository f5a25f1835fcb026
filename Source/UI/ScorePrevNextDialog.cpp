/*
 * Runs the six step buttons of a score dialog and the editors placed over the cells of its list. A
 * button's click becomes a command, OnCommand turns it into one of the virtual step handlers, and
 * these meet in Step, which asks PrepareStep, moves the shared context, redraws, has the dialog
 * reload and sets the buttons again. Derived dialogs hook in through PrepareStep,
 * ReloadFromContext, ApplyChanges and GetRowText, which do next to nothing here. The context has
 * to be set before the dialog is initialized, since without it all six buttons stay disabled.
 * HitTestCell finds a cell's rectangle, BeginCellEdit lays an editor over such a rectangle, and
 * EndCellEdit puts the row's text back.
 */
#include "UI/ScorePrevNextDialog.h"

#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/ScoreContext.h"
#include "Settings/PropertiesOwner.h"
#include "UI/ScrollListBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace tv {

// Holds plain pointers into a widget tree that Qt owns. When a form deletes that tree the pointers
// go stale, so MakeStepWidget replaces the whole struct together with the widget.
struct CScorePrevNextWidget {
    QGridLayout* gridLayout = nullptr;
    QPushButton* btnPrevPart = nullptr;
    QPushButton* btnPrevPage = nullptr;
    QPushButton* btnPrevSystem = nullptr;
    QPushButton* btnNextPart = nullptr;
    QPushButton* btnNextPage = nullptr;
    QPushButton* btnNextSystem = nullptr;

    // Fills an empty widget. The layout and the buttons become children of pForm and are deleted
    // with it, so nothing here needs its own cleanup.
    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("CScorePrevNextWidget");
        pForm->setWindowTitle("Form");
        pForm->resize(338, 74);
        gridLayout = new QGridLayout(pForm);
        gridLayout->setObjectName("gridLayout");
        // Takes the button pointer by reference, so that each call fills the member which
        // MakeStepWidget later registers and connects.
        const auto add = [pForm, this](QPushButton*& pButton, const char* pszName, const char* pszText, int nRow,
                                       int nColumn) {
            pButton = new QPushButton(QCoreApplication::translate("CScorePrevNextWidget", pszText), pForm);
            pButton->setObjectName(pszName);
            gridLayout->addWidget(pButton, nRow, nColumn);
        };
        add(btnPrevPart, "btnPrevPart", "<< Prev Part", 0, 0);
        add(btnPrevPage, "btnPrevPage", "<< Prev Page", 0, 1);
        add(btnPrevSystem, "btnPrevSystem", "<< Prev System", 0, 2);
        add(btnNextPart, "btnNextPart", "Next Part >>", 1, 0);
        add(btnNextPage, "btnNextPage", "Next Page >>", 1, 1);
        add(btnNextSystem, "btnNextSystem", "Next System >>", 1, 2);
    }
};

namespace {

// Both ends count: with 1152 and 1167, the ids 1152 and 1167 are in and 1168 is out.
bool IdIn(int nID, int nFirst, int nLast)
{
    return nID >= nFirst && nID <= nLast;
}

} // namespace

// The buttons exist from construction on, before any form is built, so a derived dialog's form can
// ask for them while it is being put together.
CScorePrevNextDialog::CScorePrevNextDialog(UINT nIDTemplate, CWnd* pParent) : CScoreDialog(nIDTemplate, pParent)
{
    MakeStepWidget();
}

// The pointer is a QPointer and reads null once a form has deleted the widget. With a parent set,
// deletion is left to that parent, which avoids a double delete.
CScorePrevNextDialog::~CScorePrevNextDialog()
{
    // A widget no form took over is still ours.
    if (m_pStepWidget != nullptr && m_pStepWidget->parent() == nullptr)
        delete m_pStepWidget.data();
}

// Builds the widget and ties each button to its control id. It runs in the constructor and again
// from GetStepWidget when the previous widget is gone, so it must set up everything from scratch.
void CScorePrevNextDialog::MakeStepWidget()
{
    m_pForm = std::make_unique<CScorePrevNextWidget>();
    // Created without a parent. Until a layout adopts it, the destructor is responsible for it.
    m_pStepWidget = new QWidget();
    m_pForm->setupUi(m_pStepWidget);
    const std::pair<QPushButton*, int> buttons[] = {
        {m_pForm->btnPrevPart, IDC_PREV_PART},     {m_pForm->btnPrevPage, IDC_PREV_PAGE},
        {m_pForm->btnPrevSystem, IDC_PREV_SYSTEM}, {m_pForm->btnNextSystem, IDC_NEXT_SYSTEM},
        {m_pForm->btnNextPage, IDC_NEXT_PAGE},     {m_pForm->btnNextPart, IDC_NEXT_PART},
    };
    for (const auto& [pButton, nID] : buttons) {
        RegisterDialogItem(pButton, nID, CONTROL_KIND_BUTTON);
        // nID is copied into the capture because the loop's binding ends with the loop. The click
        // takes the same path as a command sent to the dialog, so an override of OnCommand sees it
        // too. The dialog is the connection's context, which ends the connection when the dialog
        // goes.
        QObject::connect(pButton, &QPushButton::clicked, this, [this, nID = nID] {
            OnCommand(static_cast<WPARAM>(nID), 0);
        });
    }
}

// The pointer returned is to be put into a layout. A caller must not keep it past the form's life,
// as the next run gets another widget.
QWidget* CScorePrevNextDialog::GetStepWidget()
{
    if (m_pStepWidget == nullptr)
        MakeStepWidget();
    return m_pStepWidget;
}

// The base call comes first, so that the controls are in place before the buttons are looked up by
// id.
BOOL CScorePrevNextDialog::OnInitDialog()
{
    CScoreDialog::OnInitDialog();
    EnableStepButtons(TRUE);
    return TRUE;
}

void CScorePrevNextDialog::DoDataExchange(CDataExchange* pDX)
{
    CScoreDialog::DoDataExchange(pDX);
    // Relies on the six ids being consecutive: index 0 is 1029 (previous part) and index 5 is 1034
    // (next part). A gap or a new order in the ids would attach the wrong buttons.
    for (int i = 0; i < 6; ++i)
        DDX_Control(pDX, IDC_PREV_PART + i, m_stepButtons[static_cast<size_t>(i)]);
}

// Needs both the list's widget and the dialog's window, so it has to be called after the window
// exists; otherwise it does nothing. Each call installs another filter, so one call per window is
// enough.
void CScorePrevNextDialog::ForwardListPresses(CListBox& list)
{
    QListWidget* pList = ScrollListWidget(list.m_hWnd);
    if (pList == nullptr || m_hWnd == nullptr)
        return;
    // The viewport is the filter's parent, so the filter lives as long as the widget it watches.
    auto* pFilter = new LambdaEventFilter(pList->viewport());
    pFilter->AddHandler(QEvent::MouseButtonPress, [this, pDialog = QPointer<QWidget>(m_hWnd),
                                                   pViewport = QPointer<QWidget>(pList->viewport())](
                                                      QObject*, QEvent* pEvent) {
        // The position is copied out now, because the event object is no longer valid when the
        // posted task runs.
        const QPoint point = static_cast<QMouseEvent*>(pEvent)->position().toPoint();
        // The window goes no later than the dialog object.
        PostTask([this, pDialog, pViewport, point] {
            // Between the press and the task the window may have been closed or replaced by
            // another run's window. Comparing with m_hWnd catches the second case.
            if (pDialog == nullptr || pViewport == nullptr || m_hWnd != pDialog)
                return;
            const QPoint inDialog = pViewport->mapTo(pDialog, point);
            OnLButtonDown(0, CPoint(inDialog.x(), inDialog.y()));
        });
        // Returning false lets the list handle the press as usual. It selects the row first, and
        // the posted task then finds that row current.
        return false;
    });
    pList->viewport()->installEventFilter(pFilter);
}

// The command id is in the low word of wParam. Ids other than the six go on to the base class with
// both parameters untouched.
BOOL CScorePrevNextDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(LOWORD(wParam))) {
    case IDC_PREV_PART:
        OnPrevPart();
        return TRUE;
    case IDC_PREV_PAGE:
        OnPrevPage();
        return TRUE;
    case IDC_PREV_SYSTEM:
        OnPrevSystem();
        return TRUE;
    case IDC_NEXT_SYSTEM:
        OnNextSystem();
        return TRUE;
    case IDC_NEXT_PAGE:
        OnNextPage();
        return TRUE;
    case IDC_NEXT_PART:
        OnNextPart();
        return TRUE;
    default:
        return CScoreDialog::OnCommand(wParam, lParam);
    }
}

void CScorePrevNextDialog::EnableStepButtons(BOOL bEnable)
{
    // Starts with all six false, which is the result for bEnable FALSE as well as for a missing
    // context.
    std::array<bool, 6> possible{};
    if (bEnable && m_pContext != nullptr) {
        CScoreContext& context = *m_pContext;
        // The order must follow the ids 1029 to 1034, because the loop below pairs entry i with
        // IDC_PREV_PART + i. The next moves therefore run system, page, part, the reverse of the
        // previous ones.
        possible = {context.HasPreviousPart(), context.HasPreviousPage(), context.HasPreviousLine(),
                    context.HasNextLine(),     context.HasNextPage(),     context.HasNextPart()};
    }
    for (int i = 0; i < 6; ++i) {
        if (CWnd* pButton = GetDlgItem(IDC_PREV_PART + i))
            pButton->EnableWindow(possible[static_cast<size_t>(i)] ? TRUE : FALSE);
    }
}

// The context is brought up to date before the refresh, so that both views draw from the current
// state. Without a context nothing happens.
void CScorePrevNextDialog::RedrawViews()
{
    if (m_pContext == nullptr)
        return;
    m_pContext->EnsureSynced();
    m_pContext->RefreshRulersOfBothViews();
}

// The one path for all six moves. When PrepareStep refuses, the context, the dialog's values and
// the buttons stay as they were.
void CScorePrevNextDialog::Step(StepMove move)
{
    if (!PrepareStep())
        return;
    if (m_pContext != nullptr) {
        switch (move) {
        case StepMove::prevPart:
            m_pContext->GoToPreviousPart();
            break;
        case StepMove::prevPage:
            m_pContext->GoToPreviousPage();
            break;
        case StepMove::prevSystem:
            m_pContext->GoToPreviousLine();
            break;
        case StepMove::nextSystem:
            m_pContext->GoToNextLine();
            break;
        case StepMove::nextPage:
            m_pContext->GoToNextPage();
            break;
        case StepMove::nextPart:
            m_pContext->GoToNextPart();
            break;
        }
        // Follows the move and precedes the reload, so ReloadFromContext reads a context that is
        // already synced to its new place.
        RedrawViews();
        ReloadFromContext();
    }
    // The new place may be the first or last of its kind, so each button is judged again after the
    // move.
    EnableStepButtons(m_pContext != nullptr ? TRUE : FALSE);
}

void CScorePrevNextDialog::OnPrevPart()
{
    Step(StepMove::prevPart);
}

void CScorePrevNextDialog::OnPrevPage()
{
    Step(StepMove::prevPage);
}

void CScorePrevNextDialog::OnPrevSystem()
{
    Step(StepMove::prevSystem);
}

void CScorePrevNextDialog::OnNextSystem()
{
    Step(StepMove::nextSystem);
}

void CScorePrevNextDialog::OnNextPage()
{
    Step(StepMove::nextPage);
}

void CScorePrevNextDialog::OnNextPart()
{
    Step(StepMove::nextPart);
}

// The base lets each step go ahead without looking at m_nModified. A dialog with pending changes
// has to override this, for instance to call QueryLeaveChanges.
BOOL CScorePrevNextDialog::PrepareStep()
{
    return TRUE;
}

// TRUE means the caller may leave, FALSE that the user chose to stay.
BOOL CScorePrevNextDialog::QueryLeaveChanges()
{
    if (m_nModified == 0)
        return TRUE;
    IPropertiesOwner* pSettings = GetSettings();
    // Without settings the rule counts as 0, so the user is asked.
    const int nRule = pSettings != nullptr ? pSettings->GetVisibleInt(PROPERTY_STEP_RULE) : 0;
    if (nRule == 1) {
        ApplyChanges();
        return TRUE;
    }
    if (nRule != 0)
        return TRUE;
    int nCheck = 0;
    const int nAnswer = CCheckedMessageBox::ShowWithButtons(
        CCheckedMessageBox::CAPTION_PROGRAM_TITLE, IDS_CHANGES_NOT_APPLIED, IDS_DONT_DISPLAY_AGAIN, IDS_BUTTON_APPLY,
        IDS_BUTTON_DISCARD, IDS_BUTTON_CANCEL, 0, &nCheck);
    // Yes stands for Apply. The rule is stored after the changes are applied, and just when the
    // box was ticked and there are settings to keep it.
    if (nAnswer == IDYES) {
        ApplyChanges();
        if (nCheck != 0 && pSettings != nullptr)
            pSettings->SetVisibleInt(PROPERTY_STEP_RULE, 1);
        return TRUE;
    }
    if (nAnswer == IDNO) {
        // Discarding clears the pending mark and nothing else. Values shown in the dialog are
        // replaced when the caller reloads.
        m_nModified = 0;
        if (nCheck != 0 && pSettings != nullptr)
            pSettings->SetVisibleInt(PROPERTY_STEP_RULE, 2);
        return TRUE;
    }
    // Any other answer refuses the step and leaves both the pending mark and the stored rule
    // alone, even with the box ticked.
    return FALSE;
}

// Called by Step after each move; a derived dialog reads its values from the context here.
void CScorePrevNextDialog::ReloadFromContext() {}

// An override that writes the changes also has to clear m_nModified, as QueryLeaveChanges does not
// do so after applying.
void CScorePrevNextDialog::ApplyChanges() {}

CString CScorePrevNextDialog::GetRowText(int)
{
    return CString();
}

// With tab stops 40, 240, 320, 470, 620, 770 and the cursor at x = 350, column 3 is found,
// reaching from 320 to 470. The row is the list's selected one and the cursor's height is not
// looked at, so the selection must be right before the call.
int CScorePrevNextDialog::HitTestCell(CListBox* pList, tagListCell* pCell, RECT* pRect, BOOL bByCursor)
{
    QListWidget* pWidget = pList != nullptr ? ScrollListWidget(pList->m_hWnd) : nullptr;
    const int nRow = pList != nullptr ? pList->GetCurSel() : -1;
    if (pWidget == nullptr || nRow < 0 || m_hWnd == nullptr)
        return -1;
    RECT rowRect{};
    pList->GetItemRect(nRow, &rowRect);
    POINT cursor{};
    GetCursorPos(&cursor);
    const QPoint ptCursor = pWidget->viewport()->mapFromGlobal(QPoint(cursor.x, cursor.y));
    std::vector<int> stops(static_cast<size_t>(std::max(0, pList->GetTabStopCount())));
    if (!stops.empty())
        pList->GetTabStops(static_cast<int>(stops.size()), stops.data());
    // Without a cell the wanted column is -1, which equals no index, so the search by column falls
    // through to the last column's rectangle.
    const int nWanted = pCell != nullptr ? pCell->nColumn : -1;
    int nColumn = -1;
    int nLeft = 0;
    int nRight = rowRect.right;
    for (size_t i = 0; i < stops.size(); ++i) {
        const int nStop = stops[i];
        // The left edge belongs to a column and the right edge to the next: with stops 40 and 240,
        // x = 40 is in column 1.
        const bool bHit = bByCursor ? ptCursor.x() >= nLeft && ptCursor.x() < nStop : static_cast<int>(i) == nWanted;
        if (bHit) {
            nColumn = static_cast<int>(i);
            nRight = nStop;
            break;
        }
        nLeft = nStop;
    }
    // No stop matched, so the last column is taken, from the last stop to the row's right edge.
    // Without tab stops this is the entire row.
    if (nColumn < 0) {
        nColumn = static_cast<int>(stops.size());
        nLeft = stops.empty() ? 0 : stops.back();
        nRight = rowRect.right;
    }
    if (pRect != nullptr) {
        // Row and stops are measured in the list's viewport, while callers such as BeginCellEdit
        // expect dialog coordinates, hence the mapping of both corners.
        const QPoint topLeft = pWidget->viewport()->mapTo(m_hWnd, QPoint(nLeft, rowRect.top));
        const QPoint bottomRight = pWidget->viewport()->mapTo(m_hWnd, QPoint(nRight, rowRect.bottom));
        *pRect = RECT{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
    }
    // In the search by column the caller's cell is left unchanged, and the column it asked for is
    // returned even when the rectangle is that of the last column.
    if (!bByCursor)
        return nWanted;
    if (pCell != nullptr)
        *pCell = tagListCell{nColumn, nRow};
    return nColumn;
}

// Each call raises its editor and takes the focus, so when several controls share a cell the one
// to type in must come last.
void CScorePrevNextDialog::BeginCellEdit(CWnd* pParent, int nID, const RECT& rect)
{
    CWnd* pControl = GetDlgItem(nID);
    QWidget* pEditor = pControl != nullptr ? pControl->m_hWnd : nullptr;
    const bool bStatic = IdIn(nID, IDC_CELL_STATIC_FIRST, IDC_CELL_STATIC_LAST);
    const bool bKnown = IdIn(nID, IDC_CELL_EDIT_FIRST, IDC_CELL_EDIT_LAST) ||
                        IdIn(nID, IDC_CELL_COMBO_FIRST, IDC_CELL_COMBO_LAST) ||
                        IdIn(nID, IDC_CELL_SPIN_FIRST, IDC_CELL_SPIN_LAST) || bStatic;
    if (pEditor == nullptr || !bKnown || m_hWnd == nullptr)
        return;
    // Without a parent window the editor's own parent widget is meant.
    QWidget* pTarget = pParent != nullptr && pParent->m_hWnd != nullptr ? pParent->m_hWnd : pEditor->parentWidget();
    if (pTarget == nullptr)
        pTarget = m_hWnd;
    // Geometry is relative to the parent widget, so the dialog's coordinates are converted before
    // use.
    const QPoint topLeft = pTarget->mapFrom(m_hWnd, QPoint(rect.left, rect.top));
    // The width is kept and the height grows: a rectangle with top 20 and bottom 40 gives an
    // editor 23 pixels high.
    pEditor->setGeometry(QRect(topLeft, QSize(rect.right - rect.left, rect.bottom + 3 - rect.top)));
    pEditor->show();
    pEditor->raise();
    // The text is selected so that typing replaces the old value.
    if (auto* pLine = qobject_cast<QLineEdit*>(pEditor); pLine != nullptr && IdIn(nID, IDC_CELL_EDIT_FIRST, IDC_CELL_EDIT_LAST))
        pLine->selectAll();
    pEditor->setFocus();
    if (!bStatic)
        pEditor->update();
}

// The row check keeps a cell that no longer exists from touching the list, but the mark and the
// editor are still cleared.
void CScorePrevNextDialog::EndCellEdit(CListBox* pList, int nID, tagListCell cell)
{
    if (pList != nullptr && cell.nRow >= 0 && cell.nRow < pList->GetCount()) {
        // Deleting the row would disturb the selection, so it is remembered here and restored
        // after the new text is in.
        const int nSelected = pList->GetCurSel();
        pList->DeleteString(static_cast<UINT>(cell.nRow));
        pList->InsertString(cell.nRow, GetRowText(cell.nRow));
        pList->SetCurSel(nSelected);
    }
    // A null or other kind of list gives null from the cast and is skipped. The empty rectangle
    // removes the excluded area.
    if (auto* pScrollList = dynamic_cast<CScrollListBox*>(pList))
        pScrollList->SetExcludedRect(RECT{0, 0, 0, 0});
    // The spin range is left out, so a spin control remains visible and its owner has to hide it.
    const bool bHidden = IdIn(nID, IDC_CELL_EDIT_FIRST, IDC_CELL_EDIT_LAST) ||
                         IdIn(nID, IDC_CELL_COMBO_FIRST, IDC_CELL_COMBO_LAST) ||
                         IdIn(nID, IDC_CELL_STATIC_FIRST, IDC_CELL_STATIC_LAST);
    if (CWnd* pControl = GetDlgItem(nID); pControl != nullptr && bHidden)
        pControl->ShowWindow(SW_HIDE);
}

} // namespace tv
