/*
 * Edits the bracket, brace and barline groups of a list of staves, working directly on the
 * snapshot it was given. A staff has one flags value with a family of member, start and end bits
 * for each kind of group. The group buttons arrive as WM_COMMAND; OnCommand turns them into an
 * action and a kind, and ApplyGroup changes the selected rows, applies the options that are
 * checked and repaints the list. The rows are painted from the same flags, and a row's number is
 * also the staff's index. OnOK checks the groups before it lets the dialog close.
 */
#include "UI/BracketDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Score/StaffGroupingSnapshot.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <tuple>

namespace tv {

namespace {

using B = CBracketDlg;

QString BracketDlgText(const char* pszText)
{
    return QCoreApplication::translate("CBracketDlg", pszText);
}

// With an id, the button is registered as a dialog item and a click is sent as WM_COMMAND, so it
// ends up in OnCommand. An id of 0 skips both, and the caller has to connect the button itself.
QPushButton* AddBracketButton(CBracketDlg* pDlg, QWidget* pParent, const char* pszName, const char* pszText, int nID)
{
    auto* pButton = new QPushButton(BracketDlgText(pszText), pParent);
    pButton->setObjectName(pszName);
    if (nID != 0) {
        RegisterDialogItem(pButton, nID, CONTROL_KIND_BUTTON);
        QObject::connect(pButton, &QPushButton::clicked, pDlg,
                         [pDlg, nID] { pDlg->WindowProc(WM_COMMAND, static_cast<WPARAM>(nID), 0); });
    }
    return pButton;
}

QCheckBox* AddBracketCheck(CBracketDlg* pDlg, QWidget* pParent, const char* pszName, const char* pszText, int nID)
{
    auto* pCheck = new QCheckBox(BracketDlgText(pszText), pParent);
    pCheck->setObjectName(pszName);
    RegisterDialogItem(pCheck, nID, CONTROL_KIND_CHECK_BOX);
    // Reacts to clicked, which Qt does not emit when code sets the check mark through setChecked,
    // so that the handler answers the user and not the program.
    QObject::connect(pCheck, &QCheckBox::clicked, pDlg,
                     [pDlg, nID] { pDlg->WindowProc(WM_COMMAND, static_cast<WPARAM>(nID), 0); });
    return pCheck;
}

// A group box holding the set and clear buttons of one kind.
QGroupBox* AddBracketGroup(CBracketDlg* pDlg, QWidget* pForm, const char* pszName, const char* pszTitle,
                           std::initializer_list<std::tuple<const char*, const char*, int>> buttons)
{
    auto* pGroup = new QGroupBox(BracketDlgText(pszTitle), pForm);
    pGroup->setObjectName(pszName);
    auto* pRow = new QHBoxLayout(pGroup);
    for (const auto& [pszButton, pszText, nID] : buttons)
        pRow->addWidget(AddBracketButton(pDlg, pGroup, pszButton, pszText, nID));
    return pGroup;
}

// Builds the form and gives up ownership of it at the end; the unique_ptr only guards it until
// then. The captions do not follow the ids: "Brace Group" sends the IDC_BRACKET commands and
// "Grand Staff Group" the IDC_BRACE commands, so go by the ids when tracing a button to its flags.
TVQtDialog* BuildBracketDlgForm(CBracketDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CBracketDlg");
    pDialog->setWindowTitle(BracketDlgText("Bracketing Options"));
    pDialog->resize(725, 433);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");
    auto* pLabel = new QLabel(BracketDlgText("Part List:"), pForm);
    pLabel->setObjectName("label");
    pLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pGrid->addWidget(pLabel, 0, 0);
    auto* pList = new QListWidget(pForm);
    pList->setObjectName("listWidget");
    pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RegisterDialogItem(pList, B::IDC_STAFF_LIST, CONTROL_KIND_LIST_BOX);
    // Each change of the selection updates the buttons, also while the list is being filled;
    // UpdateButtons has to cope with a list that is not bound yet.
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pDlg, [pDlg] { pDlg->UpdateButtons(); });
    // The list spans rows 1 to 8 of the grid, beside the eight cells of the right column. Another
    // row on the right needs a larger span here.
    pGrid->addWidget(pList, 1, 0, 8, 1);
    pGrid->addWidget(AddBracketGroup(pDlg, pForm, "groupBox", "Brace Group",
                                     {{"btnBraceSet", "[ Set Sel ]", B::IDC_BRACKET_SET},
                                      {"btnBraceClear", "[ Clear Sel ]", B::IDC_BRACKET_CLEAR}}),
                     1, 1);
    pGrid->addWidget(AddBracketGroup(pDlg, pForm, "groupBox_2", "Grand Staff Group",
                                     {{"btnGrandStaffSet", "{ Set Sel }", B::IDC_BRACE_SET},
                                      {"btnGrandStaffClear", "{ Clear Sel }", B::IDC_BRACE_CLEAR}}),
                     2, 1);
    pGrid->addWidget(AddBracketGroup(pDlg, pForm, "groupBox_3", "Barline Group",
                                     {{"btnBarlineSet", "| Set Sel |", B::IDC_BARLINE_SET},
                                      {"btnBarlineClear", "| Clear Sel |", B::IDC_BARLINE_CLEAR}}),
                     3, 1);
    pGrid->addWidget(
        AddBracketButton(pDlg, pForm, "btnClearSelectedParts", "Clear Selected Parts", B::IDC_CLEAR_SELECTED_PARTS), 4,
        1);
    // Has no command id, so it bypasses OnCommand and calls its handler directly.
    QPushButton* pBreak = AddBracketButton(pDlg, pForm, "btnBreakBarlinesByStaff", "Break all Barlines by Staff", 0);
    QObject::connect(pBreak, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnBreakBarlinesByStaff(); });
    pGrid->addWidget(pBreak, 5, 1);
    pGrid->addWidget(
        AddBracketCheck(pDlg, pForm, "checkBoxGroupsCorrection", "Groups Correction", B::IDC_GROUPS_CORRECTION), 6, 1);
    pGrid->addWidget(
        AddBracketCheck(pDlg, pForm, "checkBoxByBrackets", "Break Barlines by Brackets", B::IDC_BY_BRACKETS), 7, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 8, 1);
    return pDialog.release();
}

// The field of one family (bits 0-2, 4-6 or 8-10) as 0 to 7.
int GroupField(int nFlags, int nKind)
{
    // The kind is the lowest bit of its family, so the division shifts the family down to bit 0.
    // Flags of 0x53 give 3 for a kind of 1 and 5 for a kind of 16.
    return (nFlags / nKind) & 7;
}

// Replaces the three barline bits and leaves the bracket and brace bits alone, whereas AddFlags
// only adds bits and clears none.
void SetBarlineBits(CStaffGroupingSnapshot& groups, int nIndex, int nBits)
{
    groups.SetFlags(nIndex, (groups.GetFlags(nIndex) & ~B::BARLINE_BITS) | nBits);
}

void AddFlags(CStaffGroupingSnapshot& groups, int nIndex, int nBits)
{
    groups.SetFlags(nIndex, groups.GetFlags(nIndex) | nBits);
}

// One group column of a preview row in the shape of its field value.
void DrawGroupColumn(CDC* pDC, const CRect& column, const CRect& row, int nValue, COLORREF crFill)
{
    // Sides that run on into a neighbouring row reach the row's edge, so the shapes of adjoining
    // rows join into one frame: a start is open below, an end is open above, a member has only its
    // two sides and a single is a closed box. A field with any other value, such as 0 for no
    // group, draws nothing.
    switch (nValue) {
    case B::FIELD_MEMBER:
        pDC->FillSolidRect(column.left, row.top, column.Width(), row.Height(), crFill);
        pDC->MoveTo(column.left, row.top);
        pDC->LineTo(column.left, row.bottom);
        pDC->MoveTo(column.right, row.top);
        pDC->LineTo(column.right, row.bottom);
        break;
    case B::FIELD_START:
        pDC->FillSolidRect(column.left, column.top, column.Width(), row.bottom - column.top, crFill);
        pDC->MoveTo(column.right, row.bottom);
        pDC->LineTo(column.right, column.top);
        pDC->LineTo(column.left, column.top);
        pDC->LineTo(column.left, row.bottom);
        break;
    case B::FIELD_END:
        pDC->FillSolidRect(column.left, row.top, column.Width(), column.bottom - row.top, crFill);
        pDC->MoveTo(column.left, row.top);
        pDC->LineTo(column.left, column.bottom);
        pDC->LineTo(column.right, column.bottom);
        pDC->LineTo(column.right, row.top);
        break;
    case B::FIELD_SINGLE:
        pDC->FillSolidRect(&column, crFill);
        pDC->MoveTo(column.left, column.top);
        pDC->LineTo(column.right, column.top);
        pDC->LineTo(column.right, column.bottom);
        pDC->LineTo(column.left, column.bottom);
        pDC->LineTo(column.left, column.top);
        break;
    default:
        break;
    }
}

} // namespace

void CBracketListBox::MeasureItem(void* lpMeasureItemStruct)
{
    if (auto* pMeasure = static_cast<MEASUREITEMSTRUCT*>(lpMeasureItemStruct))
        pMeasure->itemHeight = ROW_HEIGHT;
}

// Paints a row from the current flags each time, so after a change of the groups a repaint is
// enough and the items need no update. The row number indexes the snapshot directly.
void CBracketListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr || m_pGroups == nullptr)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    // An empty list box can ask for item -1, which becomes negative here and is turned away by the
    // range check below.
    const int nRow = static_cast<int>(lpDrawItemStruct->itemID);
    if (pDC == nullptr || nRow < 0 || nRow >= m_pGroups->GetCount())
        return;
    // The list's rows are white where not selected.
    const COLORREF crOldBack = pDC->SetBkColor(PREVIEW_BACKGROUND);
    // DrawPreviewRow fills an unselected row with the device context's background colour, so the
    // colour set above decides how it looks.
    CBracketDlg::DrawPreviewRow(pDC, lpDrawItemStruct->rcItem, m_pGroups->GetFlags(nRow), nRow,
                                m_pGroups->GetStaffName(nRow), (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
    pDC->SetBkColor(crOldBack);
}

// The list gets the same snapshot pointer for its drawing. The dialog does not own the snapshot,
// which has to outlive it.
CBracketDlg::CBracketDlg(CStaffGroupingSnapshot* pGroups, CWnd* pParent) : CDialog(IDD, pParent), m_pGroups(pGroups)
{
    m_list.m_pGroups = pGroups;
    RegisterDialogFactory(this, [this] { return BuildBracketDlgForm(this); });
}

// The edits go straight into groups, and cancelling does not undo them. The caller has to look at
// the result and drop the snapshot if it is not IDOK.
int CBracketDlg::Run(CStaffGroupingSnapshot& groups)
{
    CBracketDlg dlg(&groups);
    return dlg.DoModal();
}

void CBracketDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STAFF_LIST, m_list);
}

BOOL CBracketDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_hWnd == nullptr)
        return TRUE;
    m_list.EnableItemDelegate();
    m_list.ResetContent();
    // The rows are added in staff order and have to stay in it, because drawing and editing use
    // the row number as the staff index.
    for (int i = 0; m_pGroups != nullptr && i < m_pGroups->GetCount(); ++i) {
        const int nRow = m_list.AddString(m_pGroups->GetStaffName(i));
        m_list.SetItemData(nRow, static_cast<DWORD_PTR>(i));
        m_list.SetItemHeight(nRow, CBracketListBox::ROW_HEIGHT);
    }
    // Correction starts switched on, so ApplyGroup runs CheckGroups(TRUE) after each change until
    // the user unchecks it.
    CheckDlgButton(IDC_GROUPS_CORRECTION, 1);
    UpdateButtons();
    return TRUE;
}

// The command id is in the low word. Each group button maps to an action and a kind, and an id
// that is not listed goes to the base class, which handles the likes of OK and Cancel.
BOOL CBracketDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(LOWORD(wParam))) {
    case IDC_BRACKET_SET:
        ApplyGroup(actionSet, KIND_BRACKET);
        return TRUE;
    case IDC_BRACKET_CLEAR:
        ApplyGroup(actionClear, KIND_BRACKET);
        return TRUE;
    case IDC_BRACE_SET:
        ApplyGroup(actionSet, KIND_BRACE);
        return TRUE;
    case IDC_BRACE_CLEAR:
        ApplyGroup(actionClear, KIND_BRACE);
        return TRUE;
    case IDC_BARLINE_SET:
        ApplyGroup(actionSet, KIND_BARLINE);
        return TRUE;
    case IDC_BARLINE_CLEAR:
        ApplyGroup(actionClear, KIND_BARLINE);
        return TRUE;
    case IDC_CLEAR_SELECTED_PARTS:
        ApplyGroup(actionClearParts, 0);
        return TRUE;
    case IDC_GROUPS_CORRECTION:
        OnGroupsCorrection();
        return TRUE;
    case IDC_BY_BRACKETS:
        OnBarlinesByBrackets();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

// Expects the rows in ascending order, as SelectedRows returns them, because the first and the
// last are taken as the ends of the group. Start and end are the kind times 2 and times 4; for the
// barline kind the bits are 1, 2 and 4.
void CBracketDlg::ChangeGroups(CStaffGroupingSnapshot& groups, GroupAction action, int nKind,
                               const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    const int nMember = nKind;
    const int nStart = 2 * nKind;
    const int nEnd = 4 * nKind;
    const int nFirst = rows.front();
    const int nLast = rows.back();
    switch (action) {
    case actionSet:
        // A single row is start and end at once and gets all three bits.
        if (rows.size() == 1) {
            AddFlags(groups, nFirst, nMember | nStart | nEnd);
            return;
        }
        // Each row also loses the bits that do not belong to its new place, or an old group's ends
        // would remain inside the new one. Setting barlines on rows 2, 3 and 4 gives them 3, 1 and
        // 5.
        groups.SetFlags(nFirst, (groups.GetFlags(nFirst) & ~nEnd) | nMember | nStart);
        for (size_t i = 1; i + 1 < rows.size(); ++i)
            groups.SetFlags(rows[i], (groups.GetFlags(rows[i]) & ~(nStart | nEnd)) | nMember);
        groups.SetFlags(nLast, (groups.GetFlags(nLast) & ~nStart) | nMember | nEnd);
        return;
    case actionClear:
        for (const int nRow : rows)
            groups.SetFlags(nRow, groups.GetFlags(nRow) & ~(nMember | nStart | nEnd));
        // Barlines need ends that fit the rows around the cleared ones. In a group of rows 0 to 5,
        // clearing rows 1 to 3 leaves 5 at row 1, 0 at row 2 and 3 at row 3;
        // NormaliseBarlineGroups then makes row 2 a group of its own. For a single cleared row the
        // second write wins, so it starts a new group.
        if (nKind == KIND_BARLINE) {
            // The group above ends at the first row, a new one starts at
            // the last.
            groups.SetFlags(nFirst, (groups.GetFlags(nFirst) & ~2) | 5);
            groups.SetFlags(nLast, (groups.GetFlags(nLast) & ~4) | 3);
        }
        return;
    // The kind plays no part here: brackets and braces go together and the barline bits stay.
    case actionClearParts:
        for (const int nRow : rows)
            groups.SetFlags(nRow, groups.GetFlags(nRow) & ~BRACKET_AND_BRACE_BITS);
        return;
    }
}

// Rebuilds the barline groups from the bracket and brace flags. A new group begins where a row's
// memberships differ from the row above or where a bracket or brace starts. With a bracket on rows
// 0 and 1 of four and nothing on rows 2 and 3, the barline fields become 3, 5, 3, 5.
void CBracketDlg::BarlinesFromBrackets(CStaffGroupingSnapshot& groups)
{
    // No combination of member bits equals -1, so the first row always opens a group.
    int nSignature = -1;
    for (int i = 0; i < groups.GetCount(); ++i) {
        const int nFlags = groups.GetFlags(i);
        const int nOwn = nFlags & (KIND_BRACKET | KIND_BRACE);
        if (nOwn != nSignature || (nFlags & (2 * KIND_BRACKET | 2 * KIND_BRACE)) != 0) {
            // The row above has its new bits by now, so adding the end bit completes it: 1 becomes
            // 5, and 3 becomes 7 for a group of one.
            if (i > 0)
                AddFlags(groups, i - 1, 4);
            nSignature = nOwn;
            SetBarlineBits(groups, i, 3);
        } else {
            SetBarlineBits(groups, i, 1);
        }
    }
    // No later row closes the last group, so its end bit is added here.
    if (groups.GetCount() > 0)
        AddFlags(groups, groups.GetCount() - 1, 4);
}

// Makes the barline groups whole after an edit by completing the start and end bits around each
// run of members. Setting rows 2 and 3 inside a group of rows 0 to 5 leaves 3, 1, 3, 5, 1, 5; row
// 1 gains an end and row 4 a start, which gives 3, 5, 3, 5, 3, 5.
void CBracketDlg::NormaliseBarlineGroups(CStaffGroupingSnapshot& groups)
{
    std::vector<int> run;
    const auto closeRun = [&] {
        if (run.empty())
            return;
        // Adding bits is enough: a row with a start bit begins its run and a row with an end bit
        // closes it, so the rows in between carry neither.
        for (const int nRow : run)
            AddFlags(groups, nRow, 1);
        AddFlags(groups, run.front(), 2);
        AddFlags(groups, run.back(), 4);
        run.clear();
    };
    for (int i = 0; i < groups.GetCount(); ++i) {
        const int nFlags = groups.GetFlags(i);
        const bool bMember = (nFlags & 1) != 0;
        if (bMember)
            run.push_back(i);
        // Looks ahead, since a start in the next row has to close this run even when this row
        // lacks its end bit.
        const bool bNextStarts = i + 1 < groups.GetCount() && (groups.GetFlags(i + 1) & 2) != 0;
        if ((nFlags & 4) != 0 || !bMember || bNextStarts)
            closeRun();
        // A row outside any group becomes a group of one, so every staff has a barline field
        // afterwards.
        if (!bMember)
            SetBarlineBits(groups, i, BARLINE_BITS);
    }
    // Closes a run that reaches the last staff without an end bit.
    closeRun();
}

void CBracketDlg::BreakBarlinesByStaff(CStaffGroupingSnapshot& groups)
{
    for (int i = 0; i < groups.GetCount(); ++i)
        SetBarlineBits(groups, i, BARLINE_BITS);
}

void CBracketDlg::DrawPreviewRow(CDC* pDC, const RECT& rowRect, int nFlags, int nIndex, const CString& strName,
                                 BOOL bSelected)
{
    if (pDC == nullptr)
        return;
    const CRect row(rowRect);
    // Relies on the caller having set the background colour for rows that are not selected.
    pDC->FillSolidRect(&row, bSelected ? GetThemeColor(THEME_HIGHLIGHT) : pDC->GetBkColor());
    if (bSelected)
        pDC->SetTextColor(GetThemeColor(THEME_HIGHLIGHT_TEXT));
    pDC->SetBkMode(TRANSPARENT);
    CFont font;
    font.CreateFont(row.Height() / 2, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva");
    CFont* pOldFont = pDC->SelectFont(&font);
    // The columns are nested and drawn in this order, so the brace lies on top of the bracket. In
    // a row from 0 to 200 the bracket spans 8 to 186, the brace 12 to 182 and the barline strip
    // 191 to 194.
    const struct {
        int nKind;
        CRect column;
        int nRole;
    } columns[] = {
        {KIND_BRACKET, CRect(row.left + 8, row.top + 2, row.right - 8 - 6, row.bottom - 2), THEME_MARK_1},
        {KIND_BRACE, CRect(row.left + 12, row.top + 5, row.right - 12 - 6, row.bottom - 5), THEME_MARK_2},
        {KIND_BARLINE, CRect(row.right - 6 - 3, row.top + 2, row.right - 6, row.bottom - 2), THEME_MARK_3},
    };
    // A selected row fills its columns with the highlight colour, so that only the outlines show.
    for (const auto& column : columns)
        DrawGroupColumn(pDC, column.column, row, GroupField(nFlags, column.nKind),
                        GetThemeColor(bSelected ? THEME_HIGHLIGHT : column.nRole));
    CString strNumber;
    strNumber.Format("%d", nIndex + 1);
    // Right alignment makes the numbers end at 32 whatever their length; the names start at 40.
    const UINT nOldAlign = pDC->SetTextAlign(TA_RIGHT);
    pDC->TextOutString(row.left + 32, row.top + 5, strNumber);
    pDC->SetTextAlign(TA_LEFT);
    pDC->TextOutString(row.left + 40, row.top + 5, strName);
    pDC->SetTextAlign(nOldAlign);
    // The local font must leave the device context before it is destroyed at the end of the
    // function.
    pDC->SelectFont(pOldFont);
}

// Returns at most MAX_SELECTED rows, sorted because ChangeGroups depends on it. A negative count,
// as a list box returns on an error, is treated as no selection, and the vector is cut to the
// number of rows really delivered.
std::vector<int> CBracketDlg::SelectedRows() const
{
    const int nCount = std::min(m_list.GetSelCount(), MAX_SELECTED);
    std::vector<int> rows(static_cast<size_t>(std::max(0, nCount)));
    if (!rows.empty())
        rows.resize(static_cast<size_t>(std::max(0, m_list.GetSelItems(nCount, rows.data()))));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CBracketDlg::RepaintList()
{
    // A Qt item view paints on its viewport, so the update has to go there and not to the list
    // widget.
    if (QListWidget* pList = m_list.m_hWnd != nullptr ? qobject_cast<QListWidget*>(m_list.m_hWnd) : nullptr)
        pList->viewport()->update();
}

// Applies one action to the selection and then the options. The order counts: CheckGroups(TRUE)
// runs before the barlines are derived, so they follow the brackets as it leaves them. Normalising
// is needed only after a barline edit, and not when the barlines are rebuilt from the brackets
// anyway. Without a selection the groups stay as they are.
void CBracketDlg::ApplyGroup(GroupAction action, int nKind)
{
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty() && m_pGroups != nullptr) {
        ChangeGroups(*m_pGroups, action, nKind, rows);
        if (m_hWnd != nullptr) {
            if (IsDlgButtonChecked(IDC_GROUPS_CORRECTION) == 1)
                m_pGroups->CheckGroups(TRUE);
            if (IsDlgButtonChecked(IDC_BY_BRACKETS) == 1)
                BarlinesFromBrackets(*m_pGroups);
            else if (nKind == KIND_BARLINE)
                NormaliseBarlineGroups(*m_pGroups);
            Invalidate();
        }
    }
    RepaintList();
}

// While barlines follow the brackets, both barline buttons are off, because ApplyGroup would
// overwrite a manual change at once.
void CBracketDlg::UpdateButtons()
{
    const bool bSelected = m_list.m_hWnd != nullptr && m_list.GetSelCount() > 0;
    const bool bByBrackets = IsDlgButtonChecked(IDC_BY_BRACKETS) == 1;
    for (const int nID :
         {IDC_BRACKET_SET, IDC_BRACKET_CLEAR, IDC_BRACE_SET, IDC_BRACE_CLEAR, IDC_CLEAR_SELECTED_PARTS})
        if (CWnd* pButton = GetDlgItem(nID))
            pButton->EnableWindow(bSelected ? TRUE : FALSE);
    if (CWnd* pSet = GetDlgItem(IDC_BARLINE_SET))
        pSet->EnableWindow(bSelected && !bByBrackets ? TRUE : FALSE);
    if (CWnd* pClear = GetDlgItem(IDC_BARLINE_CLEAR))
        pClear->EnableWindow(bByBrackets ? FALSE : TRUE);
}

void CBracketDlg::OnGroupsCorrection()
{
    if (IsDlgButtonChecked(IDC_GROUPS_CORRECTION) == 1 && m_pGroups != nullptr) {
        m_pGroups->CheckGroups(TRUE);
        RepaintList();
    }
}

// Checking the box rebuilds the barlines right away; unchecking it keeps them as they are and only
// gives the barline buttons back.
void CBracketDlg::OnBarlinesByBrackets()
{
    if (IsDlgButtonChecked(IDC_BY_BRACKETS) == 1 && m_pGroups != nullptr) {
        BarlinesFromBrackets(*m_pGroups);
        RepaintList();
    }
    UpdateButtons();
}

void CBracketDlg::OnBreakBarlinesByStaff()
{
    if (m_pGroups != nullptr)
        BreakBarlinesByStaff(*m_pGroups);
    RepaintList();
}

// CheckGroups(FALSE) returns the index of a staff whose groups do not fit, or a negative value
// when there is none; only then does the dialog close with OK.
void CBracketDlg::OnOK()
{
    const int nMisfit = m_pGroups != nullptr ? m_pGroups->CheckGroups(FALSE) : -1;
    if (nMisfit < 0) {
        CDialog::OnOK();
        return;
    }
    // An index of -1 addresses all rows, so the old selection is cleared and only the misfit row
    // is marked.
    m_list.SetSel(-1, FALSE);
    m_list.SetSel(nMisfit, TRUE);
    CString strNumber;
    strNumber.Format("%d", nMisfit + 1);
    CString strMessage;
    AfxFormatString2(strMessage, IDS_GROUPING_ERROR_AT, strNumber, m_pGroups->GetStaffName(nMisfit));
    // Retry leaves the dialog open with that row selected, and Cancel ends it as cancelled.
    if (AfxMessageBox(strMessage, MB_RETRYCANCEL | MB_ICONERROR) == IDCANCEL)
        EndDialog(IDCANCEL);
}

} // namespace tv
