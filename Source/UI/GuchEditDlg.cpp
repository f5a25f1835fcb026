/*
 * Runs the chord editor: the Qt form is built in code, its widgets are registered under control
 * ids, and the handlers edit one working chord held by the dialog. Finished diagram edits, from
 * the mouse, the selectors or the Clear and Paste buttons, meet in DiagramChanged, which repaints
 * and posts a refresh of the Add button. Label edits go through OnLabelChanged, which applies the
 * controls to the same chord and posts that refresh too. The marking tool and the copied diagram
 * are shared by the whole process and outlive the dialog. Having a library or not decides whether
 * OK adds the chord or closes.
 */
#include "UI/GuchEditDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/GuchLibrary.h"
#include "UI/GuchLabelControls.h"
#include "UI/GuchPopupDlg.h"
#include "UI/ToolBtnStyle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace tv {

namespace {

using GuchEditor = CGuchEditDlg;

// The grid bytes of "String x Frets:": strings in the high nibble, rows
// (one more than the frets shown) in the low one.
constexpr std::array<std::pair<const char*, BYTE>, 16> GUCH_GRID_ITEMS = {{
    {"6 x 3", 0x64}, {"6 x 4", 0x65}, {"6 x 5", 0x66}, {"6 x 6", 0x67}, {"4 x 4", 0x45}, {"4 x 5", 0x46},
    {"4 x 6", 0x47}, {"5 x 4", 0x55}, {"5 x 5", 0x56}, {"5 x 6", 0x57}, {"7 x 4", 0x75}, {"7 x 5", 0x76},
    {"7 x 6", 0x77}, {"8 x 4", 0x85}, {"8 x 5", 0x86}, {"8 x 6", 0x87}}};
// The first fret of "Position Selector:"; there is no 11.
constexpr std::array<std::pair<const char*, int>, 11> GUCH_POSITION_ITEMS = {{
    {"Open", 1}, {"2 Fr", 2}, {"3 Fr", 3}, {"4 Fr", 4}, {"5 Fr", 5}, {"6 Fr", 6}, {"7 Fr", 7}, {"8 Fr", 8},
    {"9 Fr", 9}, {"10 Fr", 10}, {"12 Fr", 12}}};
// The tool buttons and their commands' pictures, in id order.
constexpr std::array<const char*, 6> GUCH_TOOL_BUTTONS = {"toolBtnStringMarker", "toolBtnMuteMarker",
                                                         "toolBtnBarreMarker", "toolBtnClear",
                                                         "toolBtnCopy",        "toolBtnPaste"};
constexpr WORD GUCH_WORD_MARKS = 0x7F;

// Hands out a reference to a static, so OnSelectTool can write the choice through it and the next
// editor opened finds it there.
int& GuchCurrentTool()
{
    static int nTool = GuchEditor::TOOL_STRING_MARKER;
    return nTool;
}

QString GuchEditText(const char* pszText)
{
    return QCoreApplication::translate("CGuchEditDlg", pszText);
}

QWidget* BuildGuchLabelPage(CGuchEditDlg* pDlg, QWidget* pParent)
{
    auto* pPage = new QWidget(pParent);
    pPage->setObjectName("tabLabel");
    RegisterDialogItem(pPage, 100, CONTROL_KIND_WIDGET);
    auto* pGrid = new QGridLayout(pPage);
    pGrid->setObjectName("gridLayout");
    const tagGuchLabelNames names = {
        "CGuchEditDlg", {"label_8", "label_13", "label_11", nullptr, "label_10", "label_12"}, "lineEditPreviewLabel"};
    BuildGuchLabelControls(pPage, pGrid, 0, names, [pDlg](int nId) { pDlg->OnLabelButton(nId); },
                           [pDlg] { pDlg->OnLabelChanged(); });
    pGrid->setRowStretch(7, 1);
    return pPage;
}

// Registers the combo box but neither fills it nor places it in a layout; the caller does both.
QComboBox* AddGuchSelector(QWidget* pParent, const char* pszName, int nId)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(pszName);
    RegisterDialogItem(pCombo, nId, CONTROL_KIND_COMBO);
    return pCombo;
}

QWidget* BuildGuchFretsPage(CGuchEditDlg* pDlg, QWidget* pParent)
{
    auto* pPage = new QWidget(pParent);
    pPage->setObjectName("tabFrets");
    RegisterDialogItem(pPage, 101, CONTROL_KIND_WIDGET);
    auto* pGrid = new QGridLayout(pPage);
    pGrid->setObjectName("gridLayout_5");
    const auto label = [pPage, pGrid](const char* pszName, const char* pszText, int nRow) {
        auto* pLabel = new QLabel(GuchEditText(pszText), pPage);
        if (pszName != nullptr)
            pLabel->setObjectName(pszName);
        pGrid->addWidget(pLabel, nRow, 0);
    };
    label("label_2", "Position Selector:", 0);
    QComboBox* pPosition = AddGuchSelector(pPage, "comboBoxPosSelector", GuchEditor::IDC_POSITION);
    for (const auto& item : GUCH_POSITION_ITEMS)
        pPosition->addItem(GuchEditText(item.first));
    // Connected after the items are in: the first item added to an empty combo box moves its index
    // from -1 to 0, which would signal a change the user never made.
    QObject::connect(pPosition, &QComboBox::currentIndexChanged, pPage, [pDlg] { pDlg->OnPositionChanged(); });
    pGrid->addWidget(pPosition, 0, 1);
    label("label_4", "Label Preview:", 1);
    auto* pPreview = new QLineEdit(pPage);
    pPreview->setObjectName("lineEditPreviewFrets");
    pPreview->setReadOnly(true);
    RegisterDialogItem(pPreview, GuchEditor::IDC_FRETS_PREVIEW, CONTROL_KIND_EDIT);
    pGrid->addWidget(pPreview, 1, 1);
    label(nullptr, "String x Frets:", 2);
    QComboBox* pGridItems = AddGuchSelector(pPage, "comboBoxStringFrets", GuchEditor::IDC_GRID);
    for (const auto& item : GUCH_GRID_ITEMS)
        pGridItems->addItem(QString::fromUtf8(item.first));
    QObject::connect(pGridItems, &QComboBox::currentIndexChanged, pPage, [pDlg] { pDlg->OnGridChanged(); });
    pGrid->addWidget(pGridItems, 2, 1);
    label("label_3", "Fret Symbols:", 3);
    auto* pTools = new QGridLayout;
    pTools->setObjectName("gridLayout_3");
    for (size_t i = 0; i < GUCH_TOOL_BUTTONS.size(); ++i) {
        // The ids run without a gap from 1024 to 1029 and the picture ids are offset the same way,
        // so the order of GUCH_TOOL_BUTTONS decides what a button does: index 4 becomes 1028,
        // which is Copy.
        const int nId = GuchEditor::TOOL_STRING_MARKER + static_cast<int>(i);
        auto* pButton = new QToolButton(pPage);
        pButton->setObjectName(GUCH_TOOL_BUTTONS[i]);
        pButton->setMinimumSize(50, 50);
        // The three markers stay chosen and can be checked; Clear, Copy and Paste act at once and
        // hold no state.
        pButton->setCheckable(nId <= GuchEditor::TOOL_BARRE_MARKER);
        RegisterDialogItem(pButton, nId, CONTROL_KIND_BUTTON);
        ApplyToolButtonStyle(pButton, ID_GUCH_STRING_MARKER + static_cast<int>(i), false);
        QObject::connect(pButton, &QToolButton::clicked, pPage, [pDlg, nId] {
            if (nId <= GuchEditor::TOOL_BARRE_MARKER)
                pDlg->OnSelectTool(nId);
            else if (nId == GuchEditor::IDC_CLEAR)
                pDlg->OnClear();
            else if (nId == GuchEditor::IDC_COPY)
                pDlg->OnCopy();
            else
                pDlg->OnPaste();
        });
        // Two rows of three: index 4 lands in row 1, column 1.
        pTools->addWidget(pButton, static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    pGrid->addLayout(pTools, 4, 0, 1, 2);
    auto* pMouse = new QLabel(pPage);
    pMouse->setObjectName("pixmapClearString");
    pMouse->setPixmap(QPixmap(":/icons/MOUSE.PNG"));
    pGrid->addWidget(pMouse, 5, 0);
    pGrid->setRowStretch(6, 1);
    return pPage;
}

// The widgets are children of the form, and the unique_ptr holds the form until release, so an
// exception halfway frees what was built. After the return the caller owns the form.
TVQtDialog* BuildGuchEditForm(CGuchEditDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CGuchEditDlg");
    pDialog->setWindowTitle(GuchEditText("Dialog"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_4");
    auto* pColumn = new QVBoxLayout;
    pColumn->setObjectName("verticalLayout");
    auto* pMatrix = new TVQtPaintFrame(pForm);
    pMatrix->setObjectName("matrix");
    pMatrix->setFrameShape(QFrame::Panel);
    pMatrix->setFrameShadow(QFrame::Sunken);
    pMatrix->setMinimumSize(245, 144);
    // This id is what AttachControls, DoDataExchange and the cursor calls use to find the drawing
    // area.
    RegisterDialogItem(pMatrix, IDC_GUCH_MATRIX, CONTROL_KIND_STATIC);
    pColumn->addWidget(pMatrix, 1);
    pGrid->addLayout(pColumn, 0, 0);
    auto* pTabs = new QTabWidget(pForm);
    pTabs->setObjectName("tabWidget");
    RegisterDialogItem(pTabs, GuchEditor::IDC_TABS, CONTROL_KIND_TABS);
    pTabs->addTab(BuildGuchLabelPage(pDlg, pTabs), GuchEditText("Label"));
    pTabs->addTab(BuildGuchFretsPage(pDlg, pTabs), GuchEditText("Frets"));
    pGrid->addWidget(pTabs, 0, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 1, 0, 1, 2);
    return pDialog.release();
}

// Gives null both for an id without a widget and for a widget that is no combo box, so callers
// have to test the result.
QComboBox* GuchEditCombo(CWnd& dlg, int nId)
{
    return qobject_cast<QComboBox*>(tv::GetDlgItem(dlg.m_hWnd, nId));
}

} // namespace

// The shared pointer to the dialog itself has a deleter that does nothing. It never frees the
// dialog; it exists so that posted tasks can tell through a weak pointer whether the dialog is
// still there.
CGuchEditDlg::CGuchEditDlg(UINT nTitleId, CWnd* pParent, CGuchLibrary* pLibrary)
    : CDialog(IDD, pParent), m_nTitleId(nTitleId), m_pLibrary(pLibrary),
      m_pSelf(this, [](CGuchEditDlg*) {})
{
    // Only records how to build the form; the widgets are not created here.
    RegisterDialogFactory(this, [this] { return BuildGuchEditForm(this); });
}

CGuchEditDlg::~CGuchEditDlg()
{
    // Dropped first, so that a refresh still waiting in the queue finds nothing to lock and does
    // nothing.
    m_pSelf.reset();
    // The diagram holds a plain pointer to m_working, which is taken away here before the members
    // are destroyed.
    m_diagram.SetChord(nullptr);
}

int CGuchEditDlg::GetCurrentTool()
{
    return GuchCurrentTool();
}

void CGuchEditDlg::AttachControls()
{
    CDialog::AttachControls();
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_GUCH_MATRIX)))
        pFrame->SetOwner(&m_diagram);
}

void CGuchEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TABS, m_tabs);
    DDX_Control(pDX, IDC_GUCH_MATRIX, m_diagram);
}

BOOL CGuchEditDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Both are reset here and not just at construction, because one dialog object can be run again
    // and the count is meant for a single run.
    m_nAdded = 0;
    m_nBarreStart = -1;
    ModifyStyle(0, WS_THICKFRAME);
    SetSizeConstraints(constraintMinimum, constraintMinimum);
    if (QWidget* pMatrix = tv::GetDlgItem(m_hWnd, IDC_GUCH_MATRIX)) {
        // The matrix paints through m_diagram, but its mouse events go to this dialog, whose
        // handlers pass the point on to HitTest.
        FilterQtEvents({QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove}, pMatrix);
        // Without tracking, Qt reports mouse moves only while a button is held down.
        pMatrix->setMouseTracking(true);
    }
    SetWindowText(LoadStringResource(m_nTitleId).GetString());
    auto* pButtons = m_hWnd->findChild<QDialogButtonBox*>("buttonBox");
    if (IsAddMode() && pButtons != nullptr) {
        pButtons->button(QDialogButtonBox::Ok)->setText(LoadStringResource(IDS_GUCH_ADD).ToQString());
        pButtons->button(QDialogButtonBox::Cancel)->setText(LoadStringResource(IDS_GUCH_DONE).ToQString());
        PostRefresh();
    }
    m_diagram.SetChord(&m_working);
    m_diagram.SetColors(CGuchCtrl::MARKER_COLOR, CGuchCtrl::DIAGRAM_COLOR);
    // Applies the remembered tool to this dialog's buttons and cursor, which know nothing of the
    // choice made in an earlier editor.
    OnSelectTool(GuchCurrentTool());
    ShowSelectors();
    // A grid byte of zero has neither strings nor rows, so there would be nothing to paste; OnCopy
    // repeats this test after filling the holder.
    if (CWnd* pPaste = GetDlgItem(IDC_PASTE))
        pPaste->EnableWindow(CGuchClipboard::Instance().GetData().shape != 0);
    FillGuchAugmentationItems(*this, m_working);
    FillGuchLabelControls(*this, m_working);
    RefreshGuchTonalityItems(*this, IsGuchLongTonality(m_working));
    ShowLabel();
    if (auto* pTabs = qobject_cast<QTabWidget*>(tv::GetDlgItem(m_hWnd, IDC_TABS))) {
        // The label can be edited in Add mode only; Change mode disables its tab and opens on the
        // diagram.
        pTabs->setTabEnabled(0, IsAddMode());
        pTabs->setCurrentIndex(IsAddMode() ? 0 : 1);
    }
    return TRUE;
}

void CGuchEditDlg::ShowLabel()
{
    ShowGuchLabel(*this, IDC_GUCH_PREVIEW, m_working);
    ShowGuchLabel(*this, IDC_FRETS_PREVIEW, m_working);
}

void CGuchEditDlg::ShowSelectors()
{
    const CGuitarChunkData& data = m_working.GetData();
    if (QComboBox* pPosition = GuchEditCombo(*this, IDC_POSITION)) {
        const auto it = std::find_if(GUCH_POSITION_ITEMS.begin(), GUCH_POSITION_ITEMS.end(),
                                     [&data](const auto& item) { return item.second == data.GetFirstFret(); });
        if (it != GUCH_POSITION_ITEMS.end()) {
            // The selector is being set from the chord here. Unblocked, the new index would call
            // OnPositionChanged, which writes to the chord and posts a refresh as if the user had
            // chosen it.
            const TVQtSignalBlocker blocker({pPosition});
            pPosition->setCurrentIndex(static_cast<int>(it - GUCH_POSITION_ITEMS.begin()));
        }
    }
    if (QComboBox* pGrid = GuchEditCombo(*this, IDC_GRID)) {
        // The whole byte has to match: 0x65 selects "6 x 4", the item at index 1.
        const auto it = std::find_if(GUCH_GRID_ITEMS.begin(), GUCH_GRID_ITEMS.end(),
                                     [&data](const auto& item) { return item.second == data.shape; });
        if (it != GUCH_GRID_ITEMS.end()) {
            const TVQtSignalBlocker blocker({pGrid});
            pGrid->setCurrentIndex(static_cast<int>(it - GUCH_GRID_ITEMS.begin()));
        }
    }
}

void CGuchEditDlg::OnLabelChanged()
{
    // The window test covers signals that arrive without a window. When the label controls report
    // FALSE, neither the previews nor the Add button are touched.
    if (m_hWnd == nullptr || !ApplyGuchLabelControls(*this, m_working))
        return;
    ShowLabel();
    PostRefresh();
}

void CGuchEditDlg::OnLabelButton(int nButtonId)
{
    // Has to come before OnLabelChanged reads the controls, so that the chord gets the button
    // states this call leaves behind.
    ExcludeGuchAccidental(*this, nButtonId);
    if (nButtonId == IDC_GUCH_LONG_TONALITY) {
        const bool bChecked = IsDlgButtonChecked(IDC_GUCH_LONG_TONALITY) != 0;
        m_working.SetEditorFlags(bChecked ? GUCH_FLAG_SHORT_TONALITY : 0, bChecked ? 0 : GUCH_FLAG_SHORT_TONALITY);
        // Follows the flag change above, because the items are chosen by the tonality form the
        // chord now has.
        RefreshGuchTonalityItems(*this, IsGuchLongTonality(m_working));
        // Shown here as well, since OnLabelChanged below returns without updating the previews
        // when it has nothing to apply.
        ShowLabel();
    }
    OnLabelChanged();
}

void CGuchEditDlg::OnSelectTool(int nTool)
{
    GuchCurrentTool() = nTool;
    // Makes the three buttons act as one group. Clicking the tool already chosen would uncheck it
    // by itself; this loop checks it again.
    for (int nId = TOOL_STRING_MARKER; nId <= TOOL_BARRE_MARKER; ++nId)
        CheckDlgButton(nId, nId == nTool ? 1 : 0);
    if (m_hWnd != nullptr)
        tv::SetCursor(tv::LoadCursorA(nullptr, static_cast<WORD>(nTool)), tv::GetDlgItem(m_hWnd, IDC_GUCH_MATRIX));
}

void CGuchEditDlg::OnLButtonDown(UINT, CPoint point)
{
    int nString = 0;
    int nRow = 0;
    if (!m_diagram.HitTest(point, nString, nRow))
        return;
    // Mutes belong to row 0, above the nut. A mute click on row 2, say, switches to the string
    // marker, and the same click then sets a played mark there; the switch lasts until another
    // tool is chosen.
    if (GuchCurrentTool() == TOOL_MUTE_MARKER && nRow > 0)
        OnSelectTool(TOOL_STRING_MARKER);
    CGuitarChunkData& data = m_working.Data();
    if (GuchCurrentTool() == TOOL_BARRE_MARKER) {
        // Capture keeps the moves and the release coming to this dialog when the pointer leaves
        // the matrix during the drag; OnLButtonUp gives it back.
        SetCapture();
        m_nBarreStart = nString;
        data.SetBarre(nString, nRow);
        tv::SetCursor(tv::LoadCursorA(nullptr, CURSOR_BARRE_DRAG), tv::GetDlgItem(m_hWnd, IDC_GUCH_MATRIX));
    } else {
        // Marks that no drag is running, so the move and release handlers ignore what follows this
        // click.
        m_nBarreStart = -1;
        const int nMark = GuchCurrentTool() == TOOL_STRING_MARKER ? CGuitarChunkData::MARK_PLAYED
                                                                  : CGuitarChunkData::MARK_MUTED;
        data.SetStringMark(nString, nRow, nMark);
    }
    DiagramChanged();
}

void CGuchEditDlg::OnMouseMove(UINT, CPoint point)
{
    int nString = 0;
    int nRow = 0;
    // The start string doubles as the drag flag, -1 meaning none. A barre grows only towards
    // higher strings: started at 2, moving to 4 ends it at 4, while moving on to 1 is ignored and
    // leaves the end where it was.
    if (m_nBarreStart < 0 || !m_diagram.HitTest(point, nString, nRow) || nString < m_nBarreStart)
        return;
    CGuitarChunkData& data = m_working.Data();
    // Many moves stay within one string and change nothing, so the diagram is repainted only when
    // the data differs. The Add button waits for the release.
    const CGuitarChunkData before = data;
    data.SetBarreEnd(m_nBarreStart, nString);
    if (!(data == before))
        m_diagram.Invalidate();
}

// The release point is not used: the barre ends at the string last recorded by OnMouseMove. A
// release without a barre drag is ignored, so capture is given back only if it was taken.
void CGuchEditDlg::OnLButtonUp(UINT, CPoint)
{
    if (m_nBarreStart < 0)
        return;
    ReleaseCapture();
    m_nBarreStart = -1;
    tv::SetCursor(tv::LoadCursorA(nullptr, TOOL_BARRE_MARKER), tv::GetDlgItem(m_hWnd, IDC_GUCH_MATRIX));
    // Left until the release, because just after the press a barre has its start but may have no
    // end yet.
    m_working.Data().ClearIncompleteBarres();
    DiagramChanged();
}

void CGuchEditDlg::OnRButtonDown(UINT, CPoint point)
{
    int nString = 0;
    int nRow = 0;
    if (!m_diagram.HitTest(point, nString, nRow))
        return;
    // The string hit itself: the hit test keeps it inside the grid, the last
    // string included.
    m_working.Data().strings[nString] = 0;
    DiagramChanged();
}

void CGuchEditDlg::OnGridChanged()
{
    if (m_hWnd == nullptr)
        return;
    const QComboBox* pGrid = GuchEditCombo(*this, IDC_GRID);
    const int nItem = pGrid != nullptr ? pGrid->currentIndex() : -1;
    // Item indexes equal table indexes, as the combo box was filled from the table in order. No
    // selection falls back to the first item, "6 x 3". Only the grid byte changes, so marks on
    // strings outside a smaller grid stay in the chord and return with a larger one.
    m_working.Data().shape = GUCH_GRID_ITEMS[static_cast<size_t>(std::max(nItem, 0))].second;
    DiagramChanged();
}

void CGuchEditDlg::OnPositionChanged()
{
    if (m_hWnd == nullptr)
        return;
    const QComboBox* pPosition = GuchEditCombo(*this, IDC_POSITION);
    const int nItem = pPosition != nullptr ? pPosition->currentIndex() : -1;
    // Unlike the grid, a missing selection leaves the position as it was.
    if (nItem < 0)
        return;
    BYTE& position = m_working.Data().position;
    // Only the low nibble holds the first fret, and the high one must survive: 0x23 with "5 Fr"
    // becomes 0x25. The largest entry, 12, still fits the nibble.
    position = static_cast<BYTE>((position & 0xF0) | GUCH_POSITION_ITEMS[static_cast<size_t>(nItem)].second);
    DiagramChanged();
}

void CGuchEditDlg::OnClear()
{
    ClearChordDiagram(&m_working);
    DiagramChanged();
    ShowSelectors();
}

void CGuchEditDlg::OnCopy()
{
    CGuchClipboard& clipboard = CGuchClipboard::Instance();
    // The words are copied by value, so later edits of the working chord do not alter what Paste
    // will give.
    clipboard.CopyDiagram(&m_working);
    if (CWnd* pPaste = GetDlgItem(IDC_PASTE))
        pPaste->EnableWindow(clipboard.GetData().shape != 0);
}

void CGuchEditDlg::OnPaste()
{
    CGuchClipboard::Instance().PasteDiagram(&m_working);
    // Grid and position came with the pasted diagram, so both selectors have to follow; the label
    // stays and its previews need no update.
    ShowSelectors();
    DiagramChanged();
}

void CGuchEditDlg::DiagramChanged()
{
    // The window is tested before the repaint; the refresh is posted either way.
    if (m_diagram.m_hWnd != nullptr)
        m_diagram.Invalidate();
    PostRefresh();
}

void CGuchEditDlg::PostRefresh()
{
    // The task captures a weak pointer and not the dialog itself, because it may run after the
    // dialog is gone. Locking only tells whether the destructor has run; it does not keep the
    // dialog alive.
    std::weak_ptr<CGuchEditDlg> pDialog = m_pSelf;
    PostTask([pDialog] {
        if (const std::shared_ptr<CGuchEditDlg> pAlive = pDialog.lock())
            pAlive->RefreshAddButton();
    });
}

void CGuchEditDlg::RefreshAddButton()
{
    // The object can outlast its window, so a late refresh may find the dialog there but no button
    // to enable.
    if (!IsAddMode() || m_hWnd == nullptr)
        return;
    // A negative index means not found. The button therefore goes grey right after a chord is
    // added and returns with an edit that makes the chord differ.
    if (CWnd* pAdd = GetDlgItem(IDOK))
        pAdd->EnableWindow(m_pLibrary->FindChord(&m_working) < 0);
}

void CGuchEditDlg::OnOK()
{
    if (!IsAddMode()) {
        CDialog::OnOK();
        return;
    }
    // A chord without a root spells its label as a blank.
    std::string label;
    m_working.GetDocumentLabel(label);
    // Refuses an empty label as well as one made of blanks, and stays open without a message.
    if (label.find_first_not_of(' ') == std::string::npos)
        return;
    // Looks for the name alone, while the Add button depends on FindChord. A second chord under an
    // existing label is allowed, but only after a Yes; any other answer leaves the library and the
    // dialog as they are.
    if (m_pLibrary->FindChordByName(&m_working, 0) >= 0) {
        CString strQuestion;
        AfxFormatString1(strQuestion, IDS_GUCH_LABEL_EXISTS, label.c_str());
        if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    AddWorkingChord();
}

void CGuchEditDlg::AddWorkingChord()
{
    m_pLibrary->AddChord(m_working);
    // Lets the opener learn through GetAddedCount whether the library changed, even if the dialog
    // is then left with the "Done" button.
    ++m_nAdded;
    // The library now has this chord, so the posted refresh disables Add until the chord is
    // edited.
    PostRefresh();
    ShowReadyNotice(500, this);
}

} // namespace tv
