/*
 * Lets the user choose, by ticking staves of the current part, which of them the current layout
 * line shows. FillLinkList reads line and part into the list, the flags in m_linked and the
 * counts; OnRowCheckToggled keeps these in step with each click. ApplyLinks accepts the choice
 * only if as many staves are ticked as the line has regular rows, and then passes their indices to
 * the line inside one operation. The step buttons either move through the base class or, with the
 * merge box ticked, join the line with its neighbour. The context has to be set before the dialog
 * opens.
 */
#include "UI/RelinkDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Undo/OperationManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

using R = CRelinkDlg;

// Tab stops until the form has its layout.
constexpr int RELINK_DLG_TAB_STOPS[] = {86, 140};

// Texts are looked up under the context "CRelinkDlg", so a translation must be filed under that
// name.
QString RelinkDlgText(const char* pszText)
{
    return QCoreApplication::translate("CRelinkDlg", pszText);
}

QLabel* AddRelinkLabel(QWidget* pParent, const char* pszName, const char* pszText)
{
    auto* pLabel = new QLabel(RelinkDlgText(pszText), pParent);
    pLabel->setObjectName(pszName);
    return pLabel;
}

// The header labels over the staff list with its scroll bar.
QWidget* BuildRelinkListArea(CRelinkDlg* pDlg, QWidget* pForm)
{
    auto* pArea = new QWidget(pForm);
    pArea->setObjectName("widget");
    auto* pGrid = new QGridLayout(pArea);
    pGrid->setObjectName("gridLayout");
    pGrid->setContentsMargins(0, 0, 0, 0);
    QLabel* pBlank = AddRelinkLabel(pArea, "label", "");
    pBlank->setFixedWidth(16);
    pGrid->addWidget(pBlank, 0, 0);
    pGrid->addWidget(AddRelinkLabel(pArea, "labelPartName", "Part name "), 0, 1);
    pGrid->addWidget(AddRelinkLabel(pArea, "labelAbbr", "Abbr"), 0, 2);
    auto* pList = new QListWidget(pArea);
    pList->setObjectName("listWidget");
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RegisterDialogItem(pList, R::IDC_STAFF_LIST, CONTROL_KIND_LIST_BOX);
    // The list's own scroll bar gets a separate id, so that DoDataExchange can bind it to
    // m_scrollBar as a control of its own.
    RegisterDialogItem(pList->verticalScrollBar(), R::IDC_LIST_SCROLL, CONTROL_KIND_SCROLL_BAR);
    pGrid->addWidget(pList, 1, 0, 1, 3);
    // The model reports every kind of change to an item, so the role test lets only changes of the
    // check state through. The first row of the changed range is passed on, which is enough for a
    // click, as that alters one item.
    QObject::connect(pList->model(), &QAbstractItemModel::dataChanged, pDlg,
                     [pDlg](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                         if (roles.contains(Qt::CheckStateRole))
                             pDlg->OnRowCheckToggled(topLeft.row());
                     });
    // The abbreviation column follows its header on every resize.
    auto* pFilter = new LambdaEventFilter(pArea);
    // The update is posted, not run at once, because the header label may not have its new place
    // while the resize is being handled. The QPointer drops the task if the area is gone by then;
    // returning false lets the event go on to the widget.
    pFilter->AddHandler(QEvent::Resize, [pDlg, pArea](QObject*, QEvent*) {
        PostTask([pSelf = QPointer<QWidget>(pArea), pDlg] {
            if (pSelf != nullptr)
                pDlg->UpdateTabStops();
        });
        return false;
    });
    pArea->installEventFilter(pFilter);
    return pArea;
}

TVQtDialog* BuildRelinkDlgForm(CRelinkDlg* pDlg)
{
    // The unique_ptr owns the form while it is being built and gives it up with release() at the
    // end, so the caller becomes the owner.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CRelinkDlg");
    pDialog->setWindowTitle(RelinkDlgText("Re-link parts"));
    pDialog->resize(540, 365);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");
    // The list area covers rows 0 to 8 of the first two columns; the controls of column 2 stand
    // beside it in those same rows.
    pGrid->addWidget(BuildRelinkListArea(pDlg, pForm), 0, 0, 9, 2);
    pGrid->addItem(new QSpacerItem(40, 20), 1, 2);
    pGrid->addWidget(AddRelinkLabel(pForm, "label_3", "Apply to"), 2, 2);
    auto* pApplyTo = new QComboBox(pForm);
    pApplyTo->setObjectName("comboBoxApply");
    // The order of the entries counts: the chosen index picks the code from APPLY_CODES in
    // ApplyLinks.
    pApplyTo->addItems({RelinkDlgText("System"), RelinkDlgText("System +")});
    RegisterDialogItem(pApplyTo, R::IDC_APPLY_TO, CONTROL_KIND_COMBO);
    pGrid->addWidget(pApplyTo, 3, 2);
    // Two editors the dialog never opens.
    auto* pHiddenCombo = new QComboBox(pForm);
    pHiddenCombo->setObjectName("comboBoxString");
    // Must come before the call to lineEdit() below, which returns null for a combo box that is
    // not editable.
    pHiddenCombo->setEditable(true);
    pHiddenCombo->addItems({"Item 1", "Item 2", "Item 3"});
    // Registered although it is hidden, because DoDataExchange looks for this id on every
    // exchange.
    RegisterDialogItem(pHiddenCombo, R::IDC_HIDDEN_COMBO, CONTROL_KIND_COMBO_EDIT);
    pHiddenCombo->lineEdit()->setMaxLength(127);
    pGrid->addWidget(pHiddenCombo, 4, 2);
    pHiddenCombo->hide();
    auto* pHiddenEdit = new QLineEdit(pForm);
    pHiddenEdit->setObjectName("lineEditString");
    pHiddenEdit->setMaxLength(15);
    RegisterDialogItem(pHiddenEdit, R::IDC_HIDDEN_EDIT, CONTROL_KIND_EDIT);
    pGrid->addWidget(pHiddenEdit, 5, 2);
    pHiddenEdit->hide();
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 2);
    auto* pApply = new QPushButton(RelinkDlgText("Apply"), pForm);
    pApply->setObjectName("btnApply");
    // Applies the ticks and leaves the dialog open, unlike the OK button, which ends in OnOK.
    QObject::connect(pApply, &QPushButton::clicked, pDlg, [pDlg] { pDlg->ApplyChanges(); });
    pGrid->addWidget(pApply, 7, 2);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 8, 2);
    auto* pIcon = AddRelinkLabel(pForm, "label_2", "");
    pIcon->setFixedWidth(16);
    pIcon->setPixmap(QPixmap(":/icons/other/relinkVisibilityLine.svg").scaled(16, 16, Qt::KeepAspectRatio));
    pGrid->addWidget(pIcon, 9, 0);
    pGrid->addWidget(AddRelinkLabel(pForm, "labelVisibility", "Visibility"), 9, 1);
    auto* pSteps = new QHBoxLayout();
    pSteps->setObjectName("prevNextLayout");
    pSteps->addWidget(pDlg->GetStepWidget());
    pGrid->addLayout(pSteps, 10, 0, 1, 2);
    // Changes what the step buttons do; MergeOrStep reads this box at each press.
    auto* pMerge = new QCheckBox(RelinkDlgText("Merge with"), pForm);
    pMerge->setObjectName("checkBoxMerge");
    RegisterDialogItem(pMerge, R::IDC_MERGE, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pMerge, 10, 2);
    return pDialog.release();
}

} // namespace

// m_pSelf holds a pointer to the dialog in shared storage. Posted tasks keep a weak_ptr to it and
// can thus find out whether the dialog still exists. The form itself is made later, by the factory
// registered here.
CRelinkDlg::CRelinkDlg(CWnd* pParent)
    : CScorePrevNextDialog(IDD, pParent), m_pSelf(std::make_shared<CRelinkDlg*>(this))
{
    RegisterDialogFactory(this, [this] { return BuildRelinkDlgForm(this); });
}

CRelinkDlg::~CRelinkDlg()
{
    // Resetting first makes the weak pointers in waiting tasks expire before the members and the
    // base class are torn down.
    m_pSelf.reset();
}

int CRelinkDlg::Run(CScoreContext& context)
{
    CRelinkDlg dlg;
    // OnInitDialog fills the list from the context, so it is set before DoModal. Only a pointer is
    // kept, and the dialog ends with this call, within the lifetime of the context.
    dlg.m_pContext = &context;
    return dlg.DoModal();
}

// Binds the three control members and exchanges the three values by id, so each id used here must
// have been registered while the form was built. The hidden editors take part like the others.
void CRelinkDlg::DoDataExchange(CDataExchange* pDX)
{
    CScorePrevNextDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STAFF_LIST, m_list);
    DDX_Control(pDX, IDC_LIST_SCROLL, m_scrollBar);
    DDX_Control(pDX, IDC_MERGE, m_mergeBox);
    DDX_CBIndex(pDX, IDC_APPLY_TO, m_nApplyIndex);
    DDX_CBString(pDX, IDC_HIDDEN_COMBO, m_strComboText);
    DDX_Text(pDX, IDC_HIDDEN_EDIT, m_strEditText);
}

BOOL CRelinkDlg::OnInitDialog()
{
    // Set before the base call because in MFC that call runs the data exchange that writes the
    // members into the controls; the combo box thus opens on "System".
    m_nApplyIndex = 0;
    CScorePrevNextDialog::OnInitDialog();
    // Without a window there are no controls to set up, so the rest is skipped.
    if (m_hWnd == nullptr)
        return TRUE;
    m_list.SetTabStops(2, RELINK_DLG_TAB_STOPS);
    m_list.SetListStyle(CScrollListBox::STYLE_SHORTEN | CScrollListBox::STYLE_NO_REDRAW);
    m_list.EnableItemDelegate();
    FillLinkList();
    // The header has its final place only after the layout has run, so the measured tab stop
    // replaces the fixed ones in a posted task. It does nothing if the dialog has gone by then.
    PostTask([pWeak = std::weak_ptr<CRelinkDlg*>(m_pSelf)] {
        if (auto pSelf = pWeak.lock())
            (*pSelf)->UpdateTabStops();
    });
    return TRUE;
}

// Puts the tab stop under the "Abbr" header. Both positions are converted to the dialog's
// coordinates, and their difference is the offset inside the list: a viewport at x = 12 and a
// header at x = 210 give a stop at 198. It returns without a change if the list or the label
// cannot be found.
void CRelinkDlg::UpdateTabStops()
{
    QListWidget* pList = ScrollListWidget(m_list.m_hWnd);
    auto* pAbbr = m_hWnd != nullptr ? m_hWnd->findChild<QLabel*>("labelAbbr") : nullptr;
    if (pList == nullptr || pAbbr == nullptr)
        return;
    const int nOrigin = pList->viewport()->mapTo(m_hWnd, QPoint(0, 0)).x();
    const int stops[] = {pAbbr->mapTo(m_hWnd, QPoint(0, 0)).x() - nOrigin};
    m_list.SetTabStops(1, stops);
}

CPart* CRelinkDlg::GetPart() const
{
    return m_pContext != nullptr ? m_pContext->GetCurrentPart() : nullptr;
}

// Null when there is no context or no current part, so the callers test the result before use.
CSystemManager* CRelinkDlg::GetSystemManager() const
{
    CPart* pPart = GetPart();
    return pPart != nullptr ? pPart->GetSystemManager() : nullptr;
}

COperationManager* CRelinkDlg::GetManager() const
{
    return m_pContext != nullptr ? m_pContext->GetOperationManager() : nullptr;
}

// nRow counts the part's regular staves, as the list does. The tab sends the abbreviation to the
// column set by UpdateTabStops; a row without a staff gives an empty text.
CString CRelinkDlg::GetRowText(int nRow)
{
    const CSystemManager* pManager = GetSystemManager();
    const CStaff* pStaff = pManager != nullptr ? pManager->GetRegularStaff(nRow) : nullptr;
    CString strText;
    if (pStaff != nullptr)
        strText.Format("%s\t%s", static_cast<LPCSTR>(pStaff->GetName()),
                       static_cast<LPCSTR>(pStaff->GetAbbreviation()));
    return strText;
}

void CRelinkDlg::FillLinkList()
{
    // Held true until the end, so that the check marks set below are not taken for clicks by
    // OnRowCheckToggled, which would count them a second time.
    m_bFilling = true;
    if (m_pContext != nullptr)
        m_pContext->EnsureSynced();
    const CLayoutLine* pLine = m_pContext != nullptr ? m_pContext->GetCurrentLine() : nullptr;
    const CSystemManager* pManager = GetSystemManager();
    // The two counts differ in kind: the line's regular rows are the number of ticks needed, while
    // the part's regular staves are the rows offered.
    m_nRequiredCount = pLine != nullptr ? pLine->CountRegularRows() : 0;
    m_nStaffCount = pManager != nullptr ? pManager->CountRegularStaves() : 0;
    m_list.ResetContent();
    m_linked.fill(0);
    for (int i = 0; i < m_nStaffCount; ++i)
        m_list.AddString(GetRowText(i));
    // The range is the number of rows that do not fit; a list no longer than VISIBLE_ROWS gets 0
    // and cannot scroll.
    m_scrollBar.SetScrollRange(0, std::max(0, m_nStaffCount - VISIBLE_ROWS));
    m_nScrollPos = 0;
    // A row whose staff has no regular index among the flags (none at all,
    // or one past their end) links nothing.
    for (int j = 0; pLine != nullptr && pManager != nullptr && j < m_nRequiredCount; ++j) {
        const CLayoutStaffRow* pRow = pLine->GetRegularRow(j);
        const int r = pRow != nullptr ? pManager->IndexOfRegularStaff(pRow->GetStaff()) : -1;
        if (r >= 0 && r < MAX_LINKS)
            m_linked[static_cast<size_t>(r)] = 1;
    }
    // Counted from the flags, not from the rows, so two rows of the same staff count once. Four
    // rows of which two share a staff give 3 ticks against 4 required, and ApplyLinks would then
    // ask for one more.
    m_nCheckedCount = static_cast<int>(std::count(m_linked.begin(), m_linked.end(), 1));
    // Staves past MAX_LINKS are listed but have no flag, so they get no check mark from here.
    for (int i = 0; i < std::min(m_nStaffCount, MAX_LINKS); ++i)
        m_list.SetCheck(i, m_linked[static_cast<size_t>(i)]);
    m_nModified = 0;
    m_bFilling = false;
}

// Takes over a click on a check box. Calls during a fill and rows without a flag are ignored.
void CRelinkDlg::OnRowCheckToggled(int nRow)
{
    if (m_bFilling || nRow < 0 || nRow >= std::min(m_nStaffCount, MAX_LINKS))
        return;
    const int nChecked = m_list.GetCheck(nRow) ? 1 : 0;
    int& nLinked = m_linked[static_cast<size_t>(nRow)];
    // The count below moves by one per call, so a notice that brings no new state has to stop here
    // or the count would drift from the flags.
    if (nChecked == nLinked)
        return;
    nLinked = nChecked;
    m_list.SetCurSel(nRow);
    m_nCheckedCount += nChecked != 0 ? 1 : -1;
    m_nModified = 1;
}

// Returns FALSE only if the number of ticks is wrong. With no line or no system manager there is
// nothing to change and it still returns TRUE, which lets OnOK close the dialog.
BOOL CRelinkDlg::ApplyLinks()
{
    UpdateData(TRUE);
    // The line's number of rows is fixed here, so the ticks must match it exactly. With 5 rows and
    // 3 ticks the message carries the number 2 and asks for more; with 6 ticks it carries 1 and
    // asks for fewer.
    if (m_nCheckedCount != m_nRequiredCount) {
        CString strCount;
        strCount.Format("%u", static_cast<unsigned>(std::abs(m_nCheckedCount - m_nRequiredCount)));
        CString strMessage;
        AfxFormatString1(strMessage,
                         m_nCheckedCount < m_nRequiredCount ? IDS_RELINK_CHECK_MORE : IDS_RELINK_UNCHECK_MORE,
                         strCount);
        AfxMessageBox(strMessage);
        return FALSE;
    }
    m_nModified = 0;
    // Holds the indices of the ticked staves in rising order: flags 1, 0, 1, 1 give 0, 2, 3. The
    // staves are thus passed on in the order of the part.
    std::vector<int> order;
    for (int i = 0; i < std::min(m_nStaffCount, MAX_LINKS); ++i)
        if (m_linked[static_cast<size_t>(i)] != 0)
            order.push_back(i);
    CLayoutLine* pLine = m_pContext != nullptr ? m_pContext->GetCurrentLine() : nullptr;
    CSystemManager* pSystems = GetSystemManager();
    COperationManager* pManager = GetManager();
    if (pLine == nullptr || pSystems == nullptr)
        return TRUE;
    // The clamp covers an index of -1, which a combo box has when nothing is selected; it then
    // counts as "System".
    const int nCode = APPLY_CODES[static_cast<size_t>(std::clamp(m_nApplyIndex, 0, 1))];
    // The new order and the removal of empty ossia staves share one operation. Without a manager
    // the changes are made all the same, with no operation around them.
    if (pManager != nullptr)
        pManager->BeginOperation(IDS_RELINK_PARTS);
    pLine->ApplyStaffOrder(pManager, order, static_cast<int>(order.size()), nCode);
    pSystems->RefreshStaves();
    pSystems->RemoveEmptyOssiaStaves(pManager);
    if (pManager != nullptr)
        pManager->EndOperation();
    return TRUE;
}

// The result of ApplyLinks is not used: a wrong count has already been reported there, and the
// dialog stays open either way. The refresh and redraw follow in both cases.
void CRelinkDlg::ApplyChanges()
{
    ApplyLinks();
    if (m_pContext == nullptr)
        return;
    m_pContext->RefreshAfterEdit();
    RedrawViews();
}

void CRelinkDlg::OnOK()
{
    // Either a failed data exchange or a wrong number of ticks keeps the dialog open, so the user
    // can correct the entry.
    if (!UpdateData(TRUE) || !ApplyLinks())
        return;
    if (m_pContext != nullptr)
        m_pContext->RefreshAfterEdit();
    EndDialog(IDOK);
}

BOOL CRelinkDlg::PrepareStep()
{
    return QueryLeaveChanges();
}

// Flags, counts and scroll position are all built anew, since another line can have other staves
// and another number of rows.
void CRelinkDlg::ReloadFromContext()
{
    FillLinkList();
}

void CRelinkDlg::OnPrevSystem()
{
    MergeOrStep(Direction::Previous);
}

void CRelinkDlg::OnNextSystem()
{
    MergeOrStep(Direction::Next);
}

// Serves both step buttons. Without a tick in the merge box the base class makes the step; with
// one, the current line is merged with its neighbour in the given direction.
void CRelinkDlg::MergeOrStep(Direction direction)
{
    const bool bNext = direction == Direction::Next;
    if (IsDlgButtonChecked(IDC_MERGE) != 1) {
        if (bNext)
            CScorePrevNextDialog::OnNextSystem();
        else
            CScorePrevNextDialog::OnPrevSystem();
        return;
    }
    // Comes before the merge so that pending ticks are dealt with while the line they belong to is
    // still as it was; a refusal ends the call with nothing changed.
    if (!PrepareStep() || m_pContext == nullptr)
        return;
    // The line is fetched only after the sync, so that the pointer is taken from the updated
    // layout.
    m_pContext->EnsureSynced();
    CLayoutLine* pLine = m_pContext->GetCurrentLine();
    if (pLine == nullptr || !(bNext ? pLine->CanMergeWithNext() : pLine->CanMergeWithPrev()))
        return;
    // Either way a merge that stops half-way is taken back whole.
    COperationManager* pManager = GetManager();
    if (pManager != nullptr)
        pManager->BeginOperation(IDS_MERGE_SYSTEMS);
    const BOOL bMerged = MergeLine(*pLine, direction, pManager);
    if (pManager != nullptr) {
        if (bMerged)
            pManager->EndOperation();
        else
            pManager->CancelOperation();
    }
    // Done after a cancelled merge too, because the line may have been altered in part and then
    // restored.
    m_pContext->RefreshAfterEdit();
    RedrawViews();
    EnableStepButtons(TRUE);
    // The merged line can have a different number of rows, so the required count and the ticks are
    // read again; this also clears m_nModified.
    FillLinkList();
}

BOOL CRelinkDlg::MergeLine(CLayoutLine& line, Direction direction, COperationManager* pManager)
{
    return direction == Direction::Next ? line.MergeStavesWithNext(pManager) : line.MergeStavesWithPrev(pManager);
}

// Moves the list by one row for line and page commands alike. A message from another scroll bar is
// ignored; one without a scroll bar, or from a different object with the same window, is accepted.
void CRelinkDlg::OnVScroll(UINT nSBCode, UINT, CWnd* pScrollBar)
{
    if (pScrollBar != nullptr && pScrollBar != &m_scrollBar && pScrollBar->m_hWnd != m_scrollBar.m_hWnd)
        return;
    // The same limit as the range set in FillLinkList; the position stays between 0 and this
    // value. Other scroll codes, such as thumb tracking, leave m_nScrollPos alone.
    const int nMax = std::max(0, m_nStaffCount - VISIBLE_ROWS);
    if (nSBCode == SB_LINEUP || nSBCode == SB_PAGEUP)
        m_nScrollPos = std::max(0, m_nScrollPos - 1);
    else if (nSBCode == SB_LINEDOWN || nSBCode == SB_PAGEDOWN)
        m_nScrollPos = std::min(nMax, m_nScrollPos + 1);
    else
        return;
    m_list.SetTopIndex(m_nScrollPos);
}

} // namespace tv
