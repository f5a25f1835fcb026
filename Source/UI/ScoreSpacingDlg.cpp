/*
 * Shows the staff rows of the score line the context stands on, with three distances each, and
 * writes edits into the score at once. An edit goes from a text or spin control through
 * OnDistanceEdited or OnSystemValueEdited to ApplySpacing, which cancels the open undo operation
 * and records the line's values again, so all edits made at one place form one operation.
 * ReloadFromContext opens that operation; PrepareStep, OnOK or the destructor ends it, and
 * OnCancel drops it. The system m_pAnchor keeps the context on the same line when a new layout
 * moves it. The flags m_bWriting and m_bReady keep the dialog's own writes to its controls from
 * counting as edits.
 */
#include "UI/ScoreSpacingDlg.h"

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
#include "Score/Measure.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/ScorePage.h"
#include "Score/System.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

namespace tv {

// The form's dialog: a resize closes the cell editor, which would stand
// off its cell.
class TVQtZUZSpacingDlg : public TVQtDialog {
public:
    using TVQtDialog::TVQtDialog;

protected:
    // The owner may already be something other than this dialog class, or null, so the cast is
    // tested before the editor is closed. The base call runs first to let the new size take
    // effect.
    void resizeEvent(QResizeEvent* pEvent) override
    {
        TVQtDialog::resizeEvent(pEvent);
        if (auto* pDlg = dynamic_cast<CScoreSpacingDlg*>(GetOwner()); pDlg != nullptr && pDlg->IsCellEditorOpen())
            pDlg->CloseCellEditor();
    }
};

namespace {

using SD = CScoreSpacingDlg;

// A spin control with the edit it writes: its range, the factor from the
// edit's value to its position and the edit text's format.
struct tagSpacingSpin {
    int nSpin;
    int nEdit;
    int nMin;
    int nMax;
    // Position = value times factor: 2.5 with factor 10 is position 25. The spin box holds whole
    // numbers, so the factor also sets the size of one step, here 0.1.
    double dFactor;
    const char* pszFormat;
    // True for the distances of the edited row, false for the two values of the system. It decides
    // which handler a change of the spin goes to.
    bool bRowValue;
};

// SyncSpinPositions pairs these entries by index with its own list of values, so the two must be
// kept in the same order.
constexpr tagSpacingSpin SPACING_SPINS[] = {
    {SD::IDC_TOP_DISTANCE_SPIN, SD::IDC_TOP_DISTANCE, 1, 1000, 10.0, "%.1lf", true},
    {SD::IDC_BOTTOM_DISTANCE_SPIN, SD::IDC_BOTTOM_DISTANCE, 1, 1000, 10.0, "%.1lf", true},
    {SD::IDC_LINE_DISTANCE_SPIN, SD::IDC_LINE_DISTANCE, 1, 1000, 100.0, "%.02f", true},
    {SD::IDC_SYSTEM_SPACING_SPIN, SD::IDC_SYSTEM_SPACING, 1, 100, 10.0, "%.1lf", false},
    {SD::IDC_TOP_OFFSET_SPIN, SD::IDC_TOP_OFFSET, -3200, 3200, 1.0, "%.0lf", false},
};

// A value rounded to the given number of decimals, halves away from zero.
double RoundSpacingValue(double dValue, double dScale)
{
    // With scale 10, 2.54 becomes 25.4, then 25, then 2.5.
    return std::round(dValue * dScale) / dScale;
}

QString SpacingDlgText(const char* pszText)
{
    return QCoreApplication::translate("CScoreSpacingDlg", pszText);
}

// The edit reports each change of its text to the dialog, including changes the program makes
// itself. The handlers sort those out by m_bWriting and m_bReady.
QLineEdit* AddSpacingEdit(CScoreSpacingDlg* pDlg, QWidget* pParent, const char* pszName, int nID)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(pszName);
    RegisterDialogItem(pEdit, nID, CONTROL_KIND_EDIT);
    // Depends on the order of the ids: the three row edits must not lie above IDC_LINE_DISTANCE,
    // and the two system edits must lie above it.
    const bool bRowValue = nID <= SD::IDC_LINE_DISTANCE;
    QObject::connect(pEdit, &QLineEdit::textChanged, pDlg, [pDlg, bRowValue](const QString&) {
        if (bRowValue)
            pDlg->OnDistanceEdited();
        else
            pDlg->OnSystemValueEdited();
    });
    return pEdit;
}

// The spin is tied to its edit by id through SPACING_SPINS, so a new spin needs an entry there as
// well, or OnSpinChanged ignores it.
QSpinBox* AddSpacingSpin(CScoreSpacingDlg* pDlg, QWidget* pParent, const char* pszName, int nID, QLineEdit* pEdit)
{
    auto* pSpin = new QSpinBox(pParent);
    pSpin->setObjectName(pszName);
    pSpin->setFixedWidth(17);
    RegisterDialogItem(pSpin, nID, CONTROL_KIND_SPIN);
    QObject::connect(pSpin, &QSpinBox::valueChanged, pDlg, [pDlg, nID](int) { pDlg->OnSpinChanged(nID); });
    pEdit->installEventFilter(new TVQtStepSpinFilter(pSpin, pEdit));
    return pSpin;
}

// An edit with its spin in a row of their own.
QWidget* AddSpacingEditor(CScoreSpacingDlg* pDlg, QWidget* pParent, const char* pszWidget, const char* pszEdit,
                          int nEdit, int nSpin, int nWidgetID)
{
    auto* pWidget = new QWidget(pParent);
    pWidget->setObjectName(pszWidget);
    auto* pRow = new QHBoxLayout(pWidget);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setSpacing(0);
    QLineEdit* pEdit = AddSpacingEdit(pDlg, pWidget, pszEdit, nEdit);
    pRow->addWidget(pEdit);
    // The spin's object name follows from the edit's: lineEditSpacing gives spinBoxSpacing.
    const QByteArray spinName = QByteArray(pszEdit).replace("lineEdit", "spinBox");
    pRow->addWidget(AddSpacingSpin(pDlg, pWidget, spinName.constData(), nSpin, pEdit));
    // Zero marks an editor whose surrounding widget needs no id of its own. The cell editors do
    // need one, because it is shown, moved and hidden with them.
    if (nWidgetID != 0)
        RegisterDialogItem(pWidget, nWidgetID, CONTROL_KIND_STATIC);
    return pWidget;
}

// The headings also serve as the ruler for the list: UpdateTabStops finds the row and its labels
// by object name and takes the columns from their positions. Renaming one of them breaks that link
// without an error.
QWidget* BuildSpacingHeadings(QWidget* pForm)
{
    auto* pRow = new QWidget(pForm);
    pRow->setObjectName("widgetTab");
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, const char*> headings[] = {
        {"label_0", ""},
        {"labelPartName", "Part Name"},
        {"labelAnd", "&"},
        {"labelAbbr", "Abbr"},
        {"labelTopDistance", "Top distance"},
        {"labelBottomDistance", "Bottom distance"},
        {"labelLineDistance", "Line distance"},
    };
    for (const auto& [pszName, pszText] : headings) {
        auto* pLabel = new QLabel(SpacingDlgText(pszText), pRow);
        pLabel->setObjectName(pszName);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        if (pszText[0] == '\0')
            pLabel->setMinimumWidth(20);
        // The number column and the "&" keep their natural width, and the other headings share the
        // rest equally.
        pLayout->addWidget(pLabel, pszText[0] == '&' || pszText[0] == '\0' ? 0 : 1);
    }
    return pRow;
}

// The unique_ptr holds the half-built form and frees it if something throws. At the end release
// hands the form to the caller. The controls register under their ids here, which is how the rest
// of the class finds them.
TVQtDialog* BuildSpacingDlgForm(CScoreSpacingDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtZUZSpacingDlg>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CScoreSpacingDlg");
    pDialog->setWindowTitle(SpacingDlgText("Spacing"));
    pDialog->resize(899, 505);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    QWidget* pHeadings = BuildSpacingHeadings(pForm);
    pGrid->addWidget(pHeadings, 0, 0);
    auto* pContainer = new QWidget(pForm);
    pContainer->setObjectName("listWidgetLayout");
    pContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGrid->addWidget(pContainer, 2, 0, 4, 1);
    auto* pList = new QListWidget(pContainer);
    pList->setObjectName("listWidget");
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RegisterDialogItem(pList, SD::IDC_ROW_LIST, CONTROL_KIND_LIST_BOX);
    InstallLambdaEventFilter(pContainer, pList);
    const struct {
        const char* pszWidget;
        const char* pszEdit;
        int nEdit;
        int nSpin;
        int nWidget;
    } cells[] = {
        {"widgetTopDistance", "lineEditTopDistance", SD::IDC_TOP_DISTANCE, SD::IDC_TOP_DISTANCE_SPIN,
         SD::IDC_TOP_DISTANCE_CELL},
        {"widgetBottomDistance", "lineEditBottomDistance", SD::IDC_BOTTOM_DISTANCE, SD::IDC_BOTTOM_DISTANCE_SPIN,
         SD::IDC_BOTTOM_DISTANCE_CELL},
        {"widgetLineDistance", "lineEditLineDistance", SD::IDC_LINE_DISTANCE, SD::IDC_LINE_DISTANCE_SPIN,
         SD::IDC_LINE_DISTANCE_CELL},
    };
    // The cell editors are children of the list's container but in no layout, so they can be
    // placed freely over the list. They stay hidden until OpenCellEditor shows one.
    for (const auto& cell : cells)
        AddSpacingEditor(pDlg, pContainer, cell.pszWidget, cell.pszEdit, cell.nEdit, cell.nSpin, cell.nWidget)->hide();
    auto* pSpacingLabel = new QLabel(SpacingDlgText("System spacing"), pForm);
    pSpacingLabel->setObjectName("labelSystemSpacing");
    pGrid->addWidget(pSpacingLabel, 2, 3);
    QWidget* pSpacing = AddSpacingEditor(pDlg, pForm, "widgetSpacing", "lineEditSpacing", SD::IDC_SYSTEM_SPACING,
                                         SD::IDC_SYSTEM_SPACING_SPIN, 0);
    pSpacing->findChild<QLineEdit*>()->setMaximumWidth(75);
    pGrid->addWidget(pSpacing, 2, 4);
    auto* pOffsetLabel = new QLabel(SpacingDlgText("System Top offset"), pForm);
    pOffsetLabel->setObjectName("labelTopOffset");
    pGrid->addWidget(pOffsetLabel, 3, 3);
    QWidget* pOffset = AddSpacingEditor(pDlg, pForm, "widgetTopOffset", "lineEditTopOffset", SD::IDC_TOP_OFFSET,
                                        SD::IDC_TOP_OFFSET_SPIN, 0);
    pOffset->findChild<QLineEdit*>()->setMaximumWidth(75);
    pGrid->addWidget(pOffset, 3, 4);
    auto* pGroup = new QGroupBox(SpacingDlgText("Copy settings to:"), pForm);
    pGroup->setObjectName("groupBox");
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    auto* pTarget = new QComboBox(pGroup);
    pTarget->setObjectName("comboBoxCopySettings");
    pTarget->addItems({SpacingDlgText("Next systems"), SpacingDlgText("All systems")});
    // The constant is used as an index into the two entries above, so their order must match what
    // OnCopySettings compares with.
    pTarget->setCurrentIndex(SD::COPY_ALL_SYSTEMS);
    RegisterDialogItem(pTarget, SD::IDC_COPY_TARGET, CONTROL_KIND_COMBO);
    pGroupLayout->addWidget(pTarget);
    auto* pCopy = new QPushButton(SpacingDlgText("Copy"), pGroup);
    pCopy->setObjectName("btnCopySettings");
    RegisterDialogItem(pCopy, SD::IDC_COPY, CONTROL_KIND_BUTTON);
    QObject::connect(pCopy, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnCopySettings(); });
    pGroupLayout->addWidget(pCopy);
    pGrid->addWidget(pGroup, 5, 3, 1, 2);
    auto* pSteps = new QHBoxLayout();
    pSteps->setObjectName("prevNextLayout_2");
    // Adding the widget to this layout makes the form its parent, so it goes with the form, and
    // the next run gets a new one.
    pSteps->addWidget(pDlg->GetStepWidget());
    pGrid->addLayout(pSteps, 6, 0);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 7, 3, 1, 2);
    auto* pFilter = new LambdaEventFilter(pHeadings);
    pFilter->AddHandler(QEvent::Resize, [pDlg, pHeadings](QObject*, QEvent*) {
        // Measuring is put off to a task, so that the labels have their new places by then. The
        // guarded pointer skips the task when the form has been deleted meanwhile.
        PostTask([pSelf = QPointer<QWidget>(pHeadings), pDlg] {
            if (pSelf != nullptr)
                pDlg->UpdateTabStops();
        });
        // The resize itself must still reach the heading row.
        return false;
    });
    pHeadings->installEventFilter(pFilter);
    return pDialog.release();
}

} // namespace

// Until the heading row has its layout.
std::array<int, 6> CScoreSpacingDlg::s_tabStops = {40, 240, 320, 470, 620, 770};

// The form is built later, when the dialog needs it, so the context set by Run after construction
// is in place by then.
CScoreSpacingDlg::CScoreSpacingDlg(CWnd* pParent) : CScorePrevNextDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildSpacingDlgForm(this); });
}

// After OK or Cancel m_bStepOpen is already false and this does nothing.
CScoreSpacingDlg::~CScoreSpacingDlg()
{
    // A run ended without OK or Cancel keeps what it recorded.
    EndSpacingStep();
}

// The context is set before DoModal because OnInitDialog reads it. The dialog keeps just a
// pointer, so the context has to outlive the run.
int CScoreSpacingDlg::Run(CScoreContext& context)
{
    CScoreSpacingDlg dlg;
    dlg.m_pContext = &context;
    return dlg.DoModal();
}

// The page units setting picks the scale. Non-zero takes 360 units as 1, so 720 gives 2.0; zero,
// or no settings, takes 9144 units as 10, so 2286 gives 2.5.
double CScoreSpacingDlg::UnitsToDisplay(int nUnits)
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings != nullptr && pSettings->GetVisibleInt(PROPERTY_PAGE_UNITS) != 0)
        return nUnits / 360.0;
    return nUnits * 10.0 / 9144.0;
}

// The inverse of UnitsToDisplay, with the fraction cut off: at the second scale 0.25 is 228.6 and
// becomes 228. Converted back that is about 0.2493, which the rounding to two decimals shows as
// 0.25 again.
int CScoreSpacingDlg::DisplayToUnits(double dValue)
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings != nullptr && pSettings->GetVisibleInt(PROPERTY_PAGE_UNITS) != 0)
        return static_cast<int>(dValue * 360.0);
    return static_cast<int>(dValue * 9144.0 / 10.0);
}

// Moves values both ways between the controls and the members. UpdateData(TRUE) reads the texts,
// UpdateData(FALSE) writes them and sets off the edits' change signals, which is why callers raise
// m_bWriting around the latter.
void CScoreSpacingDlg::DoDataExchange(CDataExchange* pDX)
{
    CScorePrevNextDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ROW_LIST, m_list);
    DDX_TextDouble(pDX, IDC_TOP_DISTANCE, m_dTopDistance);
    DDX_TextDouble(pDX, IDC_BOTTOM_DISTANCE, m_dBottomDistance);
    DDX_TextDouble(pDX, IDC_LINE_DISTANCE, m_dLineDistance);
    DDX_TextDouble(pDX, IDC_SYSTEM_SPACING, m_dSystemSpacing);
    DDX_TextDouble(pDX, IDC_TOP_OFFSET, m_dTopOffset);
    DDX_CBIndex(pDX, IDC_COPY_TARGET, m_nCopyTarget);
}

BOOL CScoreSpacingDlg::OnInitDialog()
{
    // The base class writes the first values into the edits, and these must not be taken for edits
    // by the user.
    m_bWriting = true;
    CScorePrevNextDialog::OnInitDialog();
    m_bWriting = false;
    if (m_hWnd == nullptr)
        return TRUE;
    ForwardListPresses(m_list);
    FilterQtEvents({QEvent::MouseButtonPress});
    m_list.EnableItemDelegate();
    m_list.ResetContent();
    // The stops are shared by all runs, so a second dialog starts with the columns measured for
    // the first.
    m_list.SetTabStops(static_cast<int>(s_tabStops.size()), s_tabStops.data());
    m_list.SetListStyle(CScrollListBox::STYLE_SHORTEN | CScrollListBox::STYLE_NO_REDRAW | 0x05);
    FillRowList();
    for (const tagSpacingSpin& spin : SPACING_SPINS) {
        CWnd* pSpin = GetDlgItem(spin.nSpin);
        if (auto* pBox = pSpin != nullptr ? qobject_cast<QSpinBox*>(pSpin->m_hWnd) : nullptr) {
            // A new range can push the current value inside it, as 0 becomes 1 for a range from 1.
            // Blocking the signal keeps that from being written to the edit.
            const QSignalBlocker blocker(pBox);
            pBox->setRange(spin.nMin, spin.nMax);
        }
    }
    // Must be set before ReloadFromContext, whose BeginSpacingStep does nothing without a manager.
    m_pManager = m_pContext != nullptr ? m_pContext->GetOperationManager() : nullptr;
    ReloadFromContext();
    // Set last, so that nothing during setup reaches ApplySpacing.
    m_bReady = true;
    return TRUE;
}

// Returns the line to work on, first moving the context back to the one that holds m_pAnchor.
// Without an anchor it is simply the context's current line. It may move the context and may
// return null, and a line got earlier should not be used after the score was changed.
CLayoutLine* CScoreSpacingDlg::GetCurrentLine()
{
    if (m_pContext == nullptr)
        return nullptr;
    m_pContext->EnsureSynced();
    const CSystemManager* pSystems = m_pAnchor != nullptr ? m_pAnchor->GetManager() : nullptr;
    // The anchor may have left its manager, in which case the index is no longer valid and the
    // context stays where it is.
    const int nTarget = pSystems != nullptr ? pSystems->IndexOfSystem(m_pAnchor) : -1;
    const bool bAnchored = nTarget >= 0 && pSystems != nullptr && nTarget < pSystems->GetSystemCount();
    // Each move passes one line; a part has fewer lines than systems.
    for (int nMoves = 0; bAnchored && nMoves <= pSystems->GetSystemCount(); ++nMoves) {
        const CLayoutLine* pLine = m_pContext->GetCurrentLine();
        if (pLine == nullptr)
            break;
        // With the anchor at index 5 and a line holding systems 2 to 4, the context goes forward;
        // once 5 lies between first and last, the loop stops.
        if (nTarget < pSystems->IndexOfSystem(pLine->GetFirstSystem()) && m_pContext->HasPreviousLine())
            m_pContext->GoToPreviousLine();
        else if (nTarget > pSystems->IndexOfSystem(pLine->GetLastSystem()) && m_pContext->HasNextLine())
            m_pContext->GoToNextLine();
        else
            break;
    }
    return m_pContext->GetCurrentLine();
}

// The first measure stands for the entire row. A row without measures falls back on the spacing of
// the row itself.
CScoreSpacingDlg::RowDistances CScoreSpacingDlg::ReadRowDistances(const CLayoutStaffRow& row)
{
    const CMeasure* pMeasure = row.GetFirstMeasure();
    if (pMeasure == nullptr)
        return {row.GetSpaceAbove(), row.GetSpaceBelow(), row.GetLineSpacing()};
    return {pMeasure->GetParam(CMeasure::paramLayoutLength0), pMeasure->GetParam(CMeasure::paramLayoutLength1),
            pMeasure->GetParam(CMeasure::paramLayoutLength2)};
}

// Calling it while a step is open changes nothing, so operations are not nested. m_bStepOpen has
// to be kept in line with the manager by all who end or cancel one.
void CScoreSpacingDlg::BeginSpacingStep()
{
    if (m_pManager == nullptr || m_bStepOpen)
        return;
    m_pManager->BeginOperation(IDS_CHANGE_SPACING);
    m_bStepOpen = true;
}

// Keeps the recorded changes as one undo operation. A second call has no effect.
void CScoreSpacingDlg::EndSpacingStep()
{
    if (m_pManager == nullptr || !m_bStepOpen)
        return;
    m_pManager->EndOperation();
    m_bStepOpen = false;
}

// The refresh comes first, since the layout it brings can put the anchor on another line. The
// context is then led back before the views are drawn.
void CScoreSpacingDlg::RedrawAfterEdit()
{
    if (m_pContext != nullptr)
        m_pContext->RefreshAfterEdit();
    // The context stays on the edited line, wherever it was laid out.
    GetCurrentLine();
    RedrawViews();
}

// Starts work on the line the context now stands on: a new operation, a new anchor, and fresh
// values in all controls. Any earlier operation should be ended before, or the new line's edits
// join it.
void CScoreSpacingDlg::ReloadFromContext()
{
    BeginSpacingStep();
    // The old anchor has to go before GetCurrentLine is called, because that would otherwise take
    // the context back to the line just left.
    m_pAnchor = nullptr;
    if (const CLayoutLine* pLine = GetCurrentLine()) {
        m_pAnchor = pLine->GetFirstSystem();
        const CSystem* pFirst = pLine->GetFirstSystem();
        const int nSpacing = pFirst != nullptr ? pFirst->GetLayoutParam(CSystem::paramVerticalGap) : 0;
        const int nOffset = pFirst != nullptr ? pFirst->GetLayoutParam(CSystem::paramSpaceAbove) : 0;
        // Rounded to what the edit shows, so the member and its text agree: one decimal here, none
        // for the top offset.
        m_dSystemSpacing = RoundSpacingValue(UnitsToDisplay(nSpacing), 10.0);
        m_dTopOffset = RoundSpacingValue(UnitsToDisplay(nOffset), 1.0);
    }
    FillRowList();
    m_bWriting = true;
    UpdateData(FALSE);
    m_bWriting = false;
    // The spins were not part of UpdateData and still show the previous line's positions.
    SyncSpinPositions();
}

// List index i is row i of the line; the cell editors depend on that. The list is emptied first,
// so with no line it stays empty and the selection is lost in either case.
void CScoreSpacingDlg::FillRowList()
{
    const CLayoutLine* pLine = GetCurrentLine();
    m_list.ResetContent();
    for (int i = 0; pLine != nullptr && i < pLine->GetRowCount(); ++i) {
        const CLayoutStaffRow& row = *pLine->GetRows()[static_cast<size_t>(i)];
        const CStaff* pStaff = row.GetStaff();
        const RowDistances distances = ReadRowDistances(row);
        CString strText;
        // The tabs split the text into the columns used by HitTestCell: number, name, abbreviation
        // and the three distances. The staff index counts from 0 and is shown from 1.
        strText.Format("%i.\t%s\t%s\t%.1lf\t%.1lf\t%.2lf", row.GetIndexOfStaff() + 1,
                       static_cast<LPCSTR>(pStaff != nullptr ? pStaff->GetName() : CString()),
                       static_cast<LPCSTR>(pStaff != nullptr ? pStaff->GetAbbreviation() : CString()),
                       UnitsToDisplay(distances.nTop), UnitsToDisplay(distances.nBottom),
                       UnitsToDisplay(distances.nLine));
        m_list.SetItemEnabled(m_list.AddString(strText), TRUE);
    }
}

// Stop i is where column i + 1 begins, so the number column ends at the left edge of the part
// name. With the list's left edge at 12 and that label at 52, the first stop is 40.
void CScoreSpacingDlg::UpdateTabStops()
{
    QListWidget* pList = ScrollListWidget(m_list.m_hWnd);
    auto* pHeadings = m_hWnd != nullptr ? m_hWnd->findChild<QWidget*>("widgetTab") : nullptr;
    if (pList == nullptr || pHeadings == nullptr)
        return;
    const int nOrigin = pList->viewport()->mapTo(m_hWnd, QPoint(0, 0)).x();
    size_t i = 0;
    for (const char* pszName :
         {"labelPartName", "labelAbbr", "labelTopDistance", "labelBottomDistance", "labelLineDistance"}) {
        // A label that is not found leaves its old stop in place, while the index still moves on,
        // so later columns keep their positions.
        if (auto* pLabel = pHeadings->findChild<QLabel*>(pszName))
            s_tabStops[i] = pLabel->mapTo(m_hWnd, QPoint(0, 0)).x() - nOrigin;
        ++i;
    }
    // The five labels fill stops 0 to 4; the last column ends at the width of the heading row.
    s_tabStops[i] = pHeadings->width();
    m_list.SetTabStops(static_cast<int>(s_tabStops.size()), s_tabStops.data());
}

// Visibility is the state here, and no separate flag is kept. The surrounding widget and the spin
// are not looked at, so the edit must be shown and hidden together with them.
BOOL CScoreSpacingDlg::IsCellEditorOpen()
{
    for (const int nID : {IDC_TOP_DISTANCE, IDC_BOTTOM_DISTANCE, IDC_LINE_DISTANCE}) {
        const CWnd* pEdit = GetDlgItem(nID);
        if (pEdit != nullptr && pEdit->m_hWnd != nullptr && pEdit->m_hWnd->isVisible())
            return TRUE;
    }
    return FALSE;
}

// Opens the editor for the cell under the cursor in the selected row. The selection must be set
// beforehand, because both HitTestCell and the row number come from it.
void CScoreSpacingDlg::OpenCellEditor()
{
    UpdateData(TRUE);
    RECT cellRect{};
    const int nColumn = HitTestCell(&m_list, &m_clickedCell, &cellRect, TRUE);
    const int nRow = m_list.GetCurSel();
    if (nRow < 0 || m_list.GetItemEnabled(nRow) == 0)
        return;
    int nWidget = 0;
    int nEdit = 0;
    int nSpin = 0;
    // The distance columns are the editable ones; a press on the number, name or abbreviation ends
    // here with nothing opened.
    switch (nColumn) {
    case COLUMN_TOP_DISTANCE:
        nWidget = IDC_TOP_DISTANCE_CELL, nEdit = IDC_TOP_DISTANCE, nSpin = IDC_TOP_DISTANCE_SPIN;
        break;
    case COLUMN_BOTTOM_DISTANCE:
        nWidget = IDC_BOTTOM_DISTANCE_CELL, nEdit = IDC_BOTTOM_DISTANCE, nSpin = IDC_BOTTOM_DISTANCE_SPIN;
        break;
    case COLUMN_LINE_DISTANCE:
        nWidget = IDC_LINE_DISTANCE_CELL, nEdit = IDC_LINE_DISTANCE, nSpin = IDC_LINE_DISTANCE_SPIN;
        break;
    default:
        return;
    }
    const CLayoutLine* pLine = GetCurrentLine();
    // The list may have more rows than the line has now, so the index is checked before use.
    if (pLine == nullptr || nRow >= pLine->GetRowCount())
        return;
    m_nEditedRow = nRow;
    const RowDistances distances = ReadRowDistances(*pLine->GetRows()[static_cast<size_t>(nRow)]);
    // All three distances are loaded although one is edited, because ApplySpacing writes all three
    // members for this row. Stale values in the other two would change them unnoticed.
    m_dTopDistance = RoundSpacingValue(UnitsToDisplay(distances.nTop), 10.0);
    m_dBottomDistance = RoundSpacingValue(UnitsToDisplay(distances.nBottom), 10.0);
    m_dLineDistance = RoundSpacingValue(UnitsToDisplay(distances.nLine), 100.0);
    m_list.Invalidate();
    // Filling the edits with the row's values is not an edit, so the change handlers are held off.
    m_bWriting = true;
    const BOOL bWritten = UpdateData(FALSE);
    m_bWriting = false;
    if (bWritten) {
        // The surrounding widget is placed first, then the spin, then the edit. Each call raises
        // its control and takes the focus, so this order leaves the edit ready for typing.
        BeginCellEdit(nullptr, nWidget, cellRect);
        RECT spinRect = cellRect;
        // The spin takes the last CELL_SPIN_WIDTH pixels of the cell and the edit the rest, so the
        // two do not overlap.
        spinRect.left = cellRect.right - CELL_SPIN_WIDTH;
        BeginCellEdit(nullptr, nSpin, spinRect);
        RECT editRect = cellRect;
        editRect.right -= CELL_SPIN_WIDTH;
        BeginCellEdit(nullptr, nEdit, editRect);
    }
    if (CWnd* pSpin = GetDlgItem(nSpin)) {
        pSpin->ShowWindow(SW_SHOW);
        pSpin->Invalidate();
    }
    if (CWnd* pEditWnd = GetDlgItem(nEdit))
        pEditWnd->Invalidate();
    SyncSpinPositions();
}

// Reads the last text, hides the open editor and shows the values in the list. m_nEditedRow stays
// set, so a later change of a system value still writes that row from the members; PrepareStep is
// what clears it.
void CScoreSpacingDlg::CloseCellEditor()
{
    UpdateData(TRUE);
    const std::array<std::array<int, 3>, 3> editors = {{
        {IDC_TOP_DISTANCE, IDC_TOP_DISTANCE_SPIN, IDC_TOP_DISTANCE_CELL},
        {IDC_BOTTOM_DISTANCE, IDC_BOTTOM_DISTANCE_SPIN, IDC_BOTTOM_DISTANCE_CELL},
        {IDC_LINE_DISTANCE, IDC_LINE_DISTANCE_SPIN, IDC_LINE_DISTANCE_CELL},
    }};
    for (const auto& ids : editors) {
        CWnd* pEdit = GetDlgItem(ids[0]);
        // Just the editor that is showing has its three controls hidden.
        if (pEdit == nullptr || pEdit->m_hWnd == nullptr || !pEdit->m_hWnd->isVisible())
            continue;
        for (const int nID : ids)
            if (CWnd* pControl = GetDlgItem(nID))
                pControl->ShowWindow(SW_HIDE);
    }
    FillRowList();
    // Refilling the list dropped the selection, so the edited row is selected again.
    if (m_nEditedRow >= 0)
        m_list.SetCurSel(m_nEditedRow);
    m_list.EnableWindow(TRUE);
}

// Brings the spins in line with the members. The values below must stand in the order of
// SPACING_SPINS.
void CScoreSpacingDlg::SyncSpinPositions()
{
    const double values[] = {m_dTopDistance, m_dBottomDistance, m_dLineDistance, m_dSystemSpacing, m_dTopOffset};
    for (size_t i = 0; i < std::size(SPACING_SPINS); ++i) {
        CWnd* pSpin = GetDlgItem(SPACING_SPINS[i].nSpin);
        if (auto* pBox = pSpin != nullptr ? qobject_cast<QSpinBox*>(pSpin->m_hWnd) : nullptr) {
            // Without the blocker the spin would report a change, and OnSpinChanged would rewrite
            // the text the user is still typing.
            const QSignalBlocker blocker(pBox);
            // Rounded, as a product such as 0.29 * 100 can come out just under 29 and would be cut
            // to 28. A value outside the range is held at its limit.
            pBox->setValue(static_cast<int>(std::round(values[i] * SPACING_SPINS[i].dFactor)));
        }
    }
}

// Writes the position into the edit as text and then applies it just like a typed value: position
// 25 with factor 10 becomes "2.5". An id without an entry is ignored.
void CScoreSpacingDlg::OnSpinChanged(int nSpinID)
{
    for (const tagSpacingSpin& spin : SPACING_SPINS) {
        if (spin.nSpin != nSpinID)
            continue;
        CWnd* pSpin = GetDlgItem(spin.nSpin);
        const auto* pBox = pSpin != nullptr ? qobject_cast<QSpinBox*>(pSpin->m_hWnd) : nullptr;
        CWnd* pEdit = GetDlgItem(spin.nEdit);
        if (pBox == nullptr || pEdit == nullptr)
            return;
        CString strText;
        strText.Format(spin.pszFormat, pBox->value() / spin.dFactor);
        {
            // The edit's signal is blocked because the handler is called directly below; otherwise
            // the change would be applied twice.
            const QSignalBlocker blocker(pEdit->m_hWnd);
            pEdit->SetWindowText(strText);
        }
        if (spin.bRowValue)
            OnDistanceEdited();
        else
            OnSystemValueEdited();
        return;
    }
}

// The row's distances count while a cell editor is open. Without that check a change to the hidden
// edits would be written to the row.
void CScoreSpacingDlg::OnDistanceEdited()
{
    if (!m_bReady || m_bWriting || !IsCellEditorOpen())
        return;
    ApplySpacing(FALSE);
    SyncSpinPositions();
}

// No cell editor is needed here, as these two edits are visible all the time.
void CScoreSpacingDlg::OnSystemValueEdited()
{
    if (!m_bReady || m_bWriting)
        return;
    ApplySpacing(FALSE);
    SyncSpinPositions();
}

// Writes the members into the score, replacing what the open operation had recorded. Typing 2,
// then 2.5, leaves one operation holding 2.5. bToFollowing is passed on with the row distances and
// the system spacing.
void CScoreSpacingDlg::ApplySpacing(BOOL bToFollowing)
{
    // A text that is no number leaves the last values in force.
    UpdateData(TRUE);
    const CLayoutLine* pBefore = GetCurrentLine();
    if (pBefore == nullptr || m_pManager == nullptr)
        return;
    // The rows are copied before the operation is cancelled, because earlier edits to other rows
    // belong to the same operation and would be lost with it. The edited row comes from the
    // members, the others from the score.
    std::vector<RowDistances> rows;
    for (int i = 0; i < pBefore->GetRowCount(); ++i) {
        if (i == m_nEditedRow)
            rows.push_back({DisplayToUnits(m_dTopDistance), DisplayToUnits(m_dBottomDistance),
                            DisplayToUnits(m_dLineDistance)});
        else
            rows.push_back(ReadRowDistances(*pBefore->GetRows()[static_cast<size_t>(i)]));
    }
    m_pManager->CancelOperation();
    // Has to be cleared first, since BeginSpacingStep does nothing while a step counts as open.
    m_bStepOpen = false;
    BeginSpacingStep();
    // Fetched again after the cancel, which can bring a new layout; pBefore is not used from here
    // on.
    CLayoutLine* pLine = GetCurrentLine();
    if (pLine == nullptr)
        return;
    // The smaller count is used in case the line has a different number of rows than before.
    for (int i = 0; i < std::min(pLine->GetRowCount(), static_cast<int>(rows.size())); ++i) {
        const RowDistances& row = rows[static_cast<size_t>(i)];
        pLine->SetRowMeasureSpacing(m_pManager, i, row.nTop, row.nBottom, row.nLine, bToFollowing);
    }
    pLine->SetVerticalPadding(m_pManager, DisplayToUnits(m_dSystemSpacing), bToFollowing);
    // The top offset is passed with FALSE even when the other values go to the following systems.
    pLine->SetSpaceAbove(m_pManager, DisplayToUnits(m_dTopOffset), FALSE);
    RedrawAfterEdit();
}

// For all systems the current line is written first, and its values are then carried over to the
// part. For the next systems ApplySpacing does the work through its flag.
void CScoreSpacingDlg::OnCopySettings()
{
    UpdateData(TRUE);
    if (m_nCopyTarget == COPY_ALL_SYSTEMS) {
        ApplySpacing(FALSE);
        CLayoutLine* pLine = GetCurrentLine();
        CPart* pPart = m_pContext != nullptr ? m_pContext->GetCurrentPart() : nullptr;
        CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
        if (pLine != nullptr && pSystems != nullptr && m_pManager != nullptr) {
            pSystems->SetAllSystemGaps(m_pManager, DisplayToUnits(m_dSystemSpacing));
            for (const auto& pRow : pLine->GetRows()) {
                // Read back from the line just written, so the copied numbers are the same whole
                // units as in the score and are not converted again.
                const RowDistances row = ReadRowDistances(*pRow);
                // A row without a staff has nothing to copy to and is skipped.
                if (CStaff* pStaff = pRow->GetStaff())
                    pStaff->SetMeasureParams(m_pManager, row.nTop, row.nBottom, row.nLine);
            }
        }
    } else {
        ApplySpacing(TRUE);
    }
    // Ends the operation, so the copy stays in the score even if the dialog is cancelled later.
    // ReloadFromContext then opens a new one for further edits.
    PrepareStep();
    ReloadFromContext();
    RedrawAfterEdit();
}

// Accepts what was done on this line and lets the step go on. The editor is closed before the row
// number is cleared, because CloseCellEditor uses it to restore the selection.
BOOL CScoreSpacingDlg::PrepareStep()
{
    if (IsCellEditorOpen())
        CloseCellEditor();
    m_nEditedRow = -1;
    EndSpacingStep();
    return TRUE;
}

// Nothing is asked, as edits are already in the score when the user leaves.
BOOL CScoreSpacingDlg::QueryLeaveChanges()
{
    return PrepareStep();
}

// With a cell editor open, OK closes just the editor and the dialog stays; the next OK ends it.
// OnLButtonDown relies on this.
void CScoreSpacingDlg::OnOK()
{
    if (IsCellEditorOpen()) {
        CloseCellEditor();
        return;
    }
    EndSpacingStep();
    EndDialog(IDOK);
}

// Takes back the operation still open. Edits ended earlier by a step to another line or by a copy
// remain.
void CScoreSpacingDlg::OnCancel()
{
    if (m_pManager != nullptr && m_bStepOpen)
        m_pManager->CancelOperation();
    // Cleared so that the destructor does not end an operation that has been cancelled.
    m_bStepOpen = false;
    RedrawAfterEdit();
    EndDialog(IDCANCEL);
}

// Reached by presses on the dialog and, through ForwardListPresses, by presses on the list's rows.
// The point is in dialog coordinates in both cases.
void CScoreSpacingDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // An editor is open, so this call closes it and does not end the dialog. A press on another
    // cell thus moves the editor there in one go.
    if (IsCellEditorOpen())
        OnOK();
    QListWidget* pList = ScrollListWidget(m_list.m_hWnd);
    if (pList != nullptr && m_hWnd != nullptr) {
        // The list looks up rows in its viewport's coordinates. A point beyond the viewport is
        // given row -1, so presses elsewhere open nothing.
        const QPoint ptList = pList->viewport()->mapFrom(m_hWnd, QPoint(point.x, point.y));
        BOOL bOutside = TRUE;
        const int nRow = pList->viewport()->rect().contains(ptList)
                             ? m_list.ItemFromPoint(CPoint(ptList.x(), ptList.y()), &bOutside)
                             : -1;
        if (nRow >= 0 && nRow < m_list.GetCount() && !bOutside) {
            // The row must be current before OpenCellEditor, which works on the selection.
            if (m_list.GetCurSel() != nRow)
                m_list.SetCurSel(nRow);
            OpenCellEditor();
        }
    }
    CScorePrevNextDialog::OnLButtonDown(nFlags, point);
}

} // namespace tv
