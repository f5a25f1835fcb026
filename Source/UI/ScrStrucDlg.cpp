/*
 * Lets the user edit a score's structure as four linked columns of rows, from documents through
 * score parts and parts to voices, by drag and drop, buttons and a context menu. Edits go to
 * m_working, and m_committed changes only when OnOK has found the structure valid, so OnReset can
 * reload it. The control draws m_working through a pointer and turns pixels into columns and
 * slots, while the dialog owns the scroll offset kept in the control's m_rcView. Handlers that
 * change rows follow one order: change the table, recount the slots, update the scroll bar, then
 * redraw. The Qt widgets are built by factory functions registered in the constructors, and the
 * handlers find them again by control ID.
 */
#include "UI/ScrStrucDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <memory>

namespace tv {

namespace {

using Table = CScrStrucTable;

// COLORREF keeps red in the lowest byte, so 0xF0FFF0 is a pale green, 0xFFF0F0 a pale blue and
// 0xFF0000 a full blue, not red.
constexpr COLORREF SCR_STRUC_BOX_COLOUR = 0xF0FFF0;
constexpr COLORREF SCR_STRUC_SELECTED_BOX_COLOUR = 0xFFF0F0;
constexpr COLORREF SCR_STRUC_SELECTION_COLOUR = 0xFF0000;
constexpr UINT SCR_STRUC_BEEP = 64;

// One push button of the bottom row: its control ID, its grid column and the dialog method that a
// click calls.
struct tagScrStrucButton {
    const char* pszObjectName;
    const char* pszText;
    int nID;
    int nColumn;
    void (CScrStrucDlg::*pfnHandler)();
};
// Grid column 2 is left free between Remove and Duplicate. Columns 8 and up belong to the check
// box and the OK/Cancel box, so a new button there would collide with them.
constexpr std::array<tagScrStrucButton, 7> SCR_STRUC_BUTTONS = {
    tagScrStrucButton{"btnAdd", "Add", CScrStrucDlg::IDC_ADD, 0, &CScrStrucDlg::OnAdd},
    {"btnRemove", "Remove", CScrStrucDlg::IDC_REMOVE, 1, &CScrStrucDlg::OnRemove},
    {"btnDuplicate", "Duplicate", CScrStrucDlg::IDC_DUPLICATE, 3, &CScrStrucDlg::OnDuplicate},
    {"btnReset", "Reset", CScrStrucDlg::IDC_RESET, 4, &CScrStrucDlg::OnReset},
    {"btnArrange", "Arrange", CScrStrucDlg::IDC_ARRANGE, 5, &CScrStrucDlg::OnArrange},
    {"btnIsolate", "Isolate", CScrStrucDlg::IDC_ISOLATE, 6, &CScrStrucDlg::OnIsolate},
    {"btnJoin", "Join", CScrStrucDlg::IDC_JOIN, 7, &CScrStrucDlg::OnJoin},
};

// One column heading. nX and nWidth only give the starting geometry, because LayoutHeaders
// replaces both once the paint frame has a size.
struct tagScrStrucHeader {
    const char* pszObjectName;
    const char* pszText;
    int nX;
    int nWidth;
};
// The order matters: LayoutHeaders gives the entry at position n the left edge of table column n.
constexpr std::array<tagScrStrucHeader, 4> SCR_STRUC_HEADERS = {
    tagScrStrucHeader{"labelZuzDocs", "ZUZ Documents", 112, 119},
    {"labelScoreParts", "System / Score Part", 343, 87},
    {"labelParts", "Parts", 542, 46},
    {"labelVoices", "Voices", 700, 54},
};
constexpr int SCR_STRUC_HEADER_HEIGHT = 19;

// Both dialogs translate their texts in the context "CScrStrucDlg", including those of the item
// properties form, so translations must be filed under that name.
QString ScrStrucText(const char* pszText)
{
    return QCoreApplication::translate("CScrStrucDlg", pszText);
}

// Passes width and height because QRect's corner constructor counts the bottom right pixel as
// inside, whereas a CRect excludes its right and bottom edges.
QRect ScrStrucQRect(const CRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// The dialog's own widget, whose resizing lays the headers out again.
class TVQtScrStrucDlg : public TVQtDialog {
public:
    TVQtScrStrucDlg(QWidget* pParent, CScrStrucDlg* pOwner) : TVQtDialog(pParent, pOwner), m_pOwner(pOwner) {}

protected:
    // LayoutHeaders must come first, since UpdateScrollBar compares the content with the view
    // height it stores. It also puts the view back at offset 0, so resizing scrolls to the top.
    // Before m_hWnd is set, PaintFrame gives null and the layout step returns at once.
    void resizeEvent(QResizeEvent* pEvent) override
    {
        m_pOwner->LayoutHeaders();
        m_pOwner->UpdateScrollBar(TRUE);
        TVQtDialog::resizeEvent(pEvent);
    }
    // The paint frame has its laid-out size only once the dialog shows.
    void showEvent(QShowEvent* pEvent) override
    {
        TVQtDialog::showEvent(pEvent);
        m_pOwner->LayoutHeaders();
        m_pOwner->UpdateScrollBar(TRUE);
    }

private:
    // Not owned; the dialog object must outlive this widget.
    CScrStrucDlg* m_pOwner;
};

// Builds the widget tree for the main dialog and hands ownership to the caller. The unique_ptr
// covers the time until release, and the child widgets belong to their Qt parents. Each widget
// that handlers look up later is registered under its control ID, as ScrollBar, PaintFrame and
// UpdateButtons depend on it.
TVQtDialog* BuildScrStrucForm(CScrStrucDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtScrStrucDlg>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CScrStrucDlg");
    pDialog->setWindowTitle(ScrStrucText("Score Structure"));
    pDialog->resize(1190, 598);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");

    auto* pFrame = new QFrame(pForm);
    pFrame->setObjectName("frame");
    pFrame->setFrameShape(QFrame::Panel);
    pFrame->setFrameShadow(QFrame::Raised);
    auto* pFrameGrid = new QGridLayout(pFrame);
    pFrameGrid->setObjectName("gridLayout");
    // The headings sit in a plain widget without a layout, so that LayoutHeaders can move and size
    // them by hand to match the painted columns.
    auto* pHeaders = new QWidget(pFrame);
    pHeaders->setObjectName("widget");
    pHeaders->setMinimumHeight(20);
    for (const tagScrStrucHeader& header : SCR_STRUC_HEADERS) {
        auto* pLabel = new QLabel(ScrStrucText(header.pszText), pHeaders);
        pLabel->setObjectName(header.pszObjectName);
        pLabel->setFrameShape(QFrame::Panel);
        pLabel->setFrameShadow(QFrame::Sunken);
        pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pLabel->setGeometry(header.nX, 0, header.nWidth, SCR_STRUC_HEADER_HEIGHT);
    }
    pFrameGrid->addWidget(pHeaders, 0, 0, 3, 2);
    auto* pPaint = new TVQtPaintFrame(pFrame);
    pPaint->setObjectName("paintFrame");
    pPaint->setFrameShape(QFrame::StyledPanel);
    pPaint->setFrameShadow(QFrame::Raised);
    pPaint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pPaint->setMinimumSize(870, 450);
    pPaint->setStyleSheet("background-color: rgb(255, 255, 255)");
    RegisterDialogItem(pPaint, CScrStrucDlg::IDC_STRUCTURE, CONTROL_KIND_STATIC);
    pFrameGrid->addWidget(pPaint, 3, 0, 1, 2);
    auto* pScroll = new QScrollBar(Qt::Vertical, pFrame);
    pScroll->setObjectName("scrollBar");
    RegisterDialogItem(pScroll, CScrStrucDlg::IDC_SCROLLBAR, CONTROL_KIND_SCROLL_BAR);
    // pForm is the context object, so the connection ends with the form and the lambda can't run
    // after the form is gone. actionTriggered reports user actions only; setValue in
    // UpdateScrollBar doesn't come back through here.
    QObject::connect(pScroll, &QScrollBar::actionTriggered, pForm,
                     [pDlg](int nAction) { pDlg->OnScrollAction(nAction); });
    pFrameGrid->addWidget(pScroll, 3, 2);
    pGrid->addWidget(pFrame, 0, 0, 1, 11);

    for (const tagScrStrucButton& button : SCR_STRUC_BUTTONS) {
        auto* pButton = new QPushButton(ScrStrucText(button.pszText), pForm);
        pButton->setObjectName(button.pszObjectName);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // trigger one of these editing commands.
        pButton->setAutoDefault(false);
        RegisterDialogItem(pButton, button.nID, CONTROL_KIND_BUTTON);
        const auto pfnHandler = button.pfnHandler;
        QObject::connect(pButton, &QPushButton::clicked, pForm, [pDlg, pfnHandler] { (pDlg->*pfnHandler)(); });
        pGrid->addWidget(pButton, 1, button.nColumn);
    }
    auto* pShowVoices = new QCheckBox(ScrStrucText("Show Voices"), pForm);
    pShowVoices->setObjectName("checkBoxShowVoices");
    RegisterDialogItem(pShowVoices, CScrStrucDlg::IDC_SHOW_VOICES, CONTROL_KIND_CHECK_BOX);
    // clicked is sent for user clicks but not for setChecked, so OnInitDialog can set the box
    // without running OnShowVoices.
    QObject::connect(pShowVoices, &QCheckBox::clicked, pForm, [pDlg] { pDlg->OnShowVoices(); });
    pGrid->addWidget(pShowVoices, 1, 8);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pButtons->button(QDialogButtonBox::Ok)->setText(ScrStrucText("Apply to New"));
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 1, 9, 1, 2);
    // The button box column takes the spare width, which keeps the command buttons together on the
    // left.
    pGrid->setColumnStretch(9, 1);

    auto* pInfo = new QLabel(ScrStrucText("Drag & drop to reorder o reconnect. | %1 + Click or Shift + Click for "
                                          "multiselection. | Right click for other functions menu.")
                                 .arg(ScrStrucText("Ctrl")),
                             pForm);
    pInfo->setObjectName("labelInfo");
    pInfo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pGrid->addWidget(pInfo, 2, 0, 1, 10);
    return pDialog.release();
}

// Builds the small properties form with a name field, a selectable text and a vertical OK/Cancel
// box. Ownership passes to the caller in the same way as in BuildScrStrucForm.
TVQtDialog* BuildScrStrucInfoForm(CScrStrucInfoDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CScrStrucInfoDlg");
    pDialog->setWindowTitle(ScrStrucText("Item Properties"));
    pDialog->resize(366, 134);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pLabel = new QLabel(ScrStrucText("Name:"), pForm);
    pLabel->setObjectName("label");
    pGrid->addWidget(pLabel, 0, 0);
    auto* pName = new QLineEdit(pForm);
    pName->setObjectName("lineEdit");
    RegisterDialogItem(pName, CScrStrucInfoDlg::IDC_NAME, CONTROL_KIND_EDIT);
    pGrid->addWidget(pName, 0, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 0, 2, 2, 1);
    auto* pText = new QLabel(pForm);
    pText->setObjectName("text");
    pText->setFrameShape(QFrame::Box);
    pText->setFrameShadow(QFrame::Plain);
    // Row names end up in this text, and plain format stops Qt from reading markup characters in
    // them as rich text.
    pText->setTextFormat(Qt::PlainText);
    pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    RegisterDialogItem(pText, CScrStrucInfoDlg::IDC_INFO, CONTROL_KIND_STATIC);
    pGrid->addWidget(pText, 1, 0, 1, 2);
    return pDialog.release();
}

} // namespace

// The control.

CScrStrucCtrl::CScrStrucCtrl() = default;

CScrStrucCtrl::~CScrStrucCtrl() = default;

// Reports the background as already erased; the white behind the rows comes from the paint frame's
// style sheet.
BOOL CScrStrucCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CScrStrucCtrl::OnDraw(CDC* pDC)
{
    if (QPainter* pPainter = pDC != nullptr ? pDC->GetPainter() : nullptr)
        DrawStructure(*pPainter);
}

// Gives a row's box in view coordinates, or an empty rectangle if there is no such row. A row at
// slot 3 with two lines covers slots 3 and 4, and its bottom edge is at 5 times the row height.
// The box is then shrunk by one pixel per side and shifted up by the scroll offset, so it can lie
// outside the view.
CRect CScrStrucCtrl::GetRowRect(const tagScrStrucPos& pos) const
{
    const CScrStrucRow* pRow = m_pTable != nullptr ? m_pTable->GetRow(pos) : nullptr;
    if (pRow == nullptr)
        return CRect();
    const int nLeft = pos.nColumn * m_nColumnWidth;
    CRect rect(nLeft, pRow->slot * m_nRowHeight, nLeft + m_nColumnWidth - COLUMN_GAP,
               (pRow->slot + pRow->GetLineCount()) * m_nRowHeight);
    rect.DeflateRect(1, 1);
    rect.OffsetRect(0, -m_rcView.top);
    return rect;
}

// Paints each row of the visible columns and a line to its parent in the column to the left. Boxes
// outside the view are skipped, but connectors aren't, because a line between two rows can cross
// the view even when an end is out of sight.
void CScrStrucCtrl::DrawStructure(QPainter& painter) const
{
    if (m_pTable == nullptr)
        return;
    painter.save();
    QFont font("Arial");
    font.setPixelSize(12);
    font.setWeight(QFont::Light);
    painter.setFont(font);
    const QPen blackPen(Qt::black);
    for (int c = 0; c < m_pTable->columnCount && c < Table::COLUMN_COUNT; ++c) {
        for (int i = 0; i < m_pTable->GetRowCount(c); ++i) {
            const CScrStrucRow& row = m_pTable->columns[c].rows[i];
            const CRect rect = GetRowRect({c, i});
            if (rect.bottom > 0 && rect.top < m_rcView.Height()) {
                const bool bSelected = row.IsSelected();
                // The selection frame is a blue rectangle one pixel larger on each side, filled
                // before the box covers its middle. The one-pixel shrink in GetRowRect leaves room
                // for it.
                if (bSelected)
                    painter.fillRect(ScrStrucQRect(rect).adjusted(-1, -1, 1, 1),
                                     ColorFromColorRef(SCR_STRUC_SELECTION_COLOUR));
                painter.setPen(blackPen);
                painter.setBrush(ColorFromColorRef(bSelected ? SCR_STRUC_SELECTED_BOX_COLOUR : SCR_STRUC_BOX_COLOUR));
                // Qt's outline extends one pixel past the rectangle's width and height, hence the
                // reduction by one at the right and bottom.
                painter.drawRect(ScrStrucQRect(rect).adjusted(0, 0, -1, -1));
                // The inner save and restore limit the clip to this box; otherwise the connectors
                // and the later rows would be clipped too.
                painter.save();
                painter.setClipRect(ScrStrucQRect(rect).adjusted(0, 0, -2, 0));
                painter.setPen(ColorFromColorRef(row.textColour));
                // Each name takes one line of row height, so a row with three names fills the
                // heights of three slots.
                for (size_t k = 0; k < row.names.size(); ++k) {
                    const QRect line(rect.left + 2, rect.top + static_cast<int>(k) * m_nRowHeight + 1,
                                     rect.Width(), m_nRowHeight);
                    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, row.names[k].ToQString());
                }
                painter.restore();
            }
            tagScrStrucPos parent;
            if (!m_pTable->FindParent({c, i}, parent))
                continue;
            const CRect parentRect = GetRowRect(parent);
            const int nMiddle = (rect.top + rect.bottom) / 2;
            const int nParentMiddle = (parentRect.top + parentRect.bottom) / 2;
            // A selected row's connector gets a two-pixel blue line under the black one, which
            // leaves a coloured edge visible beside it.
            if (row.IsSelected()) {
                painter.setPen(QPen(ColorFromColorRef(SCR_STRUC_SELECTION_COLOUR), 2));
                painter.drawLine(rect.left, nMiddle, parentRect.right, nParentMiddle);
            }
            painter.setPen(blackPen);
            painter.drawLine(rect.left, nMiddle, parentRect.right - 1, nParentMiddle);
        }
    }
    painter.restore();
}

// Turns a view point into a column and a slot, and fails in the gap between columns. With a column
// width of 220 and a gap of 20, x = 205 gives column 0 but lies past its edge at 200, so it fails,
// while x = 225 gives column 1. nColumn may be written even when the result is FALSE. The point
// isn't checked against the view height, so a drag above or below the frame still yields a slot.
BOOL CScrStrucCtrl::HitTest(CPoint point, int& nColumn, int& nSlot) const
{
    if (m_pTable == nullptr || m_nColumnWidth <= 0 || point.x <= 0)
        return FALSE;
    nColumn = point.x / m_nColumnWidth;
    if (point.x >= (nColumn + 1) * m_nColumnWidth - COLUMN_GAP || nColumn >= m_pTable->columnCount)
        return FALSE;
    const int nY = m_rcView.top + point.y;
    if (nY < 0)
        return FALSE;
    nSlot = nY / m_nRowHeight;
    return TRUE;
}

// Item Properties.

CScrStrucInfoDlg::CScrStrucInfoDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildScrStrucInfoForm(this); });
}

CScrStrucInfoDlg::~CScrStrucInfoDlg() = default;

// Copies the caller's fields into the widgets. m_strName, m_strInfo and m_bNameEditable therefore
// have to be set before DoModal.
BOOL CScrStrucInfoDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    if (auto* pName = qobject_cast<QLineEdit*>(tv::GetDlgItem(m_hWnd, IDC_NAME))) {
        pName->setText(m_strName.ToQString());
        pName->setEnabled(m_bNameEditable != 0);
    }
    if (auto* pInfo = qobject_cast<QLabel*>(tv::GetDlgItem(m_hWnd, IDC_INFO)))
        pInfo->setText(m_strInfo.ToQString());
    return TRUE;
}

// Reads the name back before the base class ends the dialog. Cancel doesn't pass through here, so
// m_strName then keeps its old value.
void CScrStrucInfoDlg::OnOK()
{
    if (auto* pName = qobject_cast<QLineEdit*>(tv::GetDlgItem(m_hWnd, IDC_NAME)))
        m_strName = CString(pName->text());
    CDialog::OnOK();
}

// The dialog.

CScrStrucDlg::CScrStrucDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildScrStrucForm(this); });
    m_working.columnCount = 4;
    // The control holds a pointer to this member, so replacing the contents of m_working is fine,
    // but the dialog object must not be moved.
    m_ctrl.m_pTable = &m_working;
}

CScrStrucDlg::~CScrStrucDlg() = default;

void CScrStrucDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STRUCTURE, m_ctrl);
}

// Makes m_ctrl the owner of the paint frame, which links the Qt widget to the control that draws
// the structure.
void CScrStrucDlg::AttachControls()
{
    CDialog::AttachControls();
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(PaintFrame()))
        pFrame->SetOwner(&m_ctrl);
}

// Returns null before the window exists, as PaintFrame does; callers have to check.
QScrollBar* CScrStrucDlg::ScrollBar() const
{
    return m_hWnd != nullptr ? qobject_cast<QScrollBar*>(tv::GetDlgItem(m_hWnd, IDC_SCROLLBAR)) : nullptr;
}

QWidget* CScrStrucDlg::PaintFrame() const
{
    return m_hWnd != nullptr ? tv::GetDlgItem(m_hWnd, IDC_STRUCTURE) : nullptr;
}

void CScrStrucDlg::Redraw()
{
    if (QWidget* pFrame = PaintFrame())
        pFrame->update();
}

BOOL CScrStrucDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Asks for the mouse events that the handlers at the end of this class work from.
    FilterQtEvents({QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                    QEvent::MouseButtonDblClick});
    // The order counts: the slots must be counted and the view measured before the scroll bar can
    // compare the content with the page.
    LoadWorkingTable();
    LayoutHeaders();
    UpdateScrollBar(TRUE);
    if (auto* pShowVoices = qobject_cast<QCheckBox*>(tv::GetDlgItem(m_hWnd, IDC_SHOW_VOICES)))
        pShowVoices->setChecked(m_working.columnCount == 4);
    UpdateButtons();
    // Clicking the button in code runs the connected OnArrange, so the dialog opens with the rows
    // already arranged.
    if (auto* pArrange = qobject_cast<QPushButton*>(tv::GetDlgItem(m_hWnd, IDC_ARRANGE)))
        pArrange->click();
    return TRUE;
}

// Starts the edit again from the last accepted state; edits in m_working are lost. Slots are
// recounted because drawing and hit testing work from them.
void CScrStrucDlg::LoadWorkingTable()
{
    m_working.CopyColumnsFrom(m_committed);
    m_working.RecountSlots();
}

// Makes the edited table the accepted one. Only OnOK calls it, after all checks have passed.
void CScrStrucDlg::CommitWorkingTable()
{
    m_committed.CopyColumnsFrom(m_working);
    m_committed.columnCount = m_working.columnCount;
}

// Measures the paint frame and aligns the headings with the columns. Adding one gap before
// dividing by 4 makes the last column end at the frame's edge: a width of 860 and a gap of 20 give
// 880 / 4 = 220, and column 3 runs from 660 to 860. The divisor stays 4 when voices are hidden, so
// the other columns keep their places.
void CScrStrucDlg::LayoutHeaders()
{
    QWidget* pFrame = PaintFrame();
    if (pFrame == nullptr)
        return;
    m_ctrl.m_rcView = CRect(0, 0, pFrame->width(), pFrame->height());
    m_ctrl.m_nColumnWidth = (m_ctrl.m_rcView.Width() + CScrStrucCtrl::COLUMN_GAP) / 4;
    int nColumn = 0;
    for (const tagScrStrucHeader& header : SCR_STRUC_HEADERS) {
        if (auto* pLabel = m_hWnd->findChild<QLabel*>(header.pszObjectName)) {
            pLabel->move(nColumn * m_ctrl.m_nColumnWidth, 0);
            pLabel->resize(m_ctrl.m_nColumnWidth - CScrStrucCtrl::COLUMN_GAP, pLabel->height());
        }
        ++nColumn;
    }
}

// Shifts the view without changing its height. It neither redraws nor touches the scroll bar; that
// is left to the caller.
void CScrStrucDlg::MoveViewTo(int nOffset)
{
    const int nHeight = m_ctrl.m_rcView.Height();
    m_ctrl.m_rcView.top = nOffset;
    m_ctrl.m_rcView.bottom = nOffset + nHeight;
}

// Sets the scroll bar from the content height. The last voice may span several slots, and its
// extra ones are added: 10 slots with a last span of 3 give 12 rows. If 12 rows of 16 pixels meet
// a page of 150, the range is 0 to 42. If everything fits, the view returns to the top and the bar
// is disabled. bRedraw only matters in that second case.
void CScrStrucDlg::UpdateScrollBar(BOOL bRedraw)
{
    const auto& voices = m_working.columns[Table::COLUMN_VOICES].rows;
    const int nRows = voices.empty() ? m_working.totalSlots : m_working.totalSlots + voices.back().GetSpan() - 1;
    const int nContent = nRows * m_ctrl.m_nRowHeight;
    QScrollBar* pScroll = ScrollBar();
    const int nPage = m_ctrl.m_rcView.Height();
    if (nPage < nContent) {
        if (pScroll != nullptr) {
            pScroll->setRange(0, nContent - nPage);
            pScroll->setPageStep(nPage);
            pScroll->setSingleStep(m_ctrl.m_nRowHeight);
            pScroll->setValue(m_ctrl.m_rcView.top);
            pScroll->setEnabled(true);
        }
        return;
    }
    if (m_ctrl.m_rcView.top != 0) {
        MoveViewTo(0);
        if (bRedraw)
            Redraw();
    }
    if (pScroll != nullptr) {
        pScroll->setValue(0);
        pScroll->setEnabled(false);
    }
}

// Replaces Qt's own step sizes. The signal arrives before the bar's value changes, so value() is
// still the old position and sliderPosition() the new one. A page step goes straight to the end in
// its direction. With a row height of 16 and a maximum of 100, a single step from 95 gives 111,
// which is clamped to 100.
void CScrStrucDlg::OnScrollAction(int nAction)
{
    QScrollBar* pScroll = ScrollBar();
    if (pScroll == nullptr)
        return;
    const int nPosition = pScroll->value();
    const int nMaximum = pScroll->maximum();
    int nOffset = m_ctrl.m_rcView.top;
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub:
        nOffset = nPosition - m_ctrl.m_nRowHeight;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        nOffset = nPosition + m_ctrl.m_nRowHeight;
        break;
    case QAbstractSlider::SliderPageStepSub:
    case QAbstractSlider::SliderToMinimum:
        nOffset = 0;
        break;
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderToMaximum:
        nOffset = nMaximum;
        break;
    case QAbstractSlider::SliderMove:
        nOffset = pScroll->sliderPosition();
        break;
    default:
        return;
    }
    nOffset = std::clamp(nOffset, 0, nMaximum);
    // The action's own step gives way to this one.
    pScroll->setSliderPosition(nOffset);
    if (nOffset != m_ctrl.m_rcView.top) {
        MoveViewTo(nOffset);
        Redraw();
    }
}

// Scrolls as little as needed to show a whole slot and tells whether the view moved; the caller
// then updates the scroll bar and redraws. With a view from 100 to 500 and a row height of 16,
// slot 31 ends at 512, so the top becomes 112. Slot 5 starts at 80, so the top becomes 80.
BOOL CScrStrucDlg::ScrollToSlot(int nSlot)
{
    const int nY = nSlot * m_ctrl.m_nRowHeight;
    if (nY < m_ctrl.m_rcView.top) {
        MoveViewTo(nY);
        return TRUE;
    }
    if (m_ctrl.m_rcView.bottom < nY + m_ctrl.m_nRowHeight) {
        MoveViewTo(m_ctrl.m_rcView.top + nY + m_ctrl.m_nRowHeight - m_ctrl.m_rcView.bottom);
        return TRUE;
    }
    return FALSE;
}

// Enables the commands that suit the selection. Add stays enabled with nothing selected because
// OnAdd then asks for the kind of row. The context menu calls the handlers directly and isn't
// bound by these states, so each handler needs its own checks.
void CScrStrucDlg::UpdateButtons()
{
    if (m_hWnd == nullptr)
        return;
    const int nSelected = m_working.CountSelected();
    tagScrStrucPos voice{Table::COLUMN_VOICES, 0};
    const bool bVoiceSelected = m_working.NextSelected(voice);
    const tagScrStrucPos first = m_working.FirstSelected();
    const auto enable = [this](int nID, bool bEnable) {
        if (QWidget* pButton = tv::GetDlgItem(m_hWnd, nID))
            pButton->setEnabled(bEnable);
    };
    enable(IDC_ADD, nSelected <= 1 && !bVoiceSelected);
    enable(IDC_REMOVE, nSelected >= 1);
    enable(IDC_ISOLATE, nSelected >= 1);
    enable(IDC_DUPLICATE, nSelected == 1 && !bVoiceSelected);
    enable(IDC_JOIN, nSelected >= 2 && !bVoiceSelected && first.nColumn == Table::COLUMN_SCORE_PARTS);
}

// Inserts a row, gives it a parent and makes it the selected row. Returns its index, or a negative
// value if the table refused; by then the old selection has already been cleared.
int CScrStrucDlg::InsertRowAt(int nColumn, int nSlot)
{
    m_working.ClearSelection(-1);
    const int n = m_working.InsertRow(nColumn, nSlot);
    if (n < 0)
        return n;
    // A new document gets a score part of its own at the same slot, so it doesn't start without a
    // child.
    if (nColumn == Table::COLUMN_DOCUMENTS) {
        const short nDocId = m_working.columns[nColumn].rows[n].id;
        const int nScorePart = m_working.InsertRow(Table::COLUMN_SCORE_PARTS, nSlot);
        if (nScorePart >= 0)
            m_working.columns[Table::COLUMN_SCORE_PARTS].rows[nScorePart].parent = nDocId;
    } else {
        auto& rows = m_working.columns[nColumn].rows;
        // The new row takes the parent of the nearest row above it that has one. If the rows above
        // have parents 5 and -1, the search passes over the -1 and takes 5. Without a match, the
        // first row of the column to the left becomes the parent, and if that column is empty the
        // value stays -1.
        short nParent = -1;
        for (int i = n - 1; i >= 0 && nParent == -1; --i)
            nParent = rows[i].parent;
        if (nParent == -1 && m_working.GetRowCount(nColumn - 1) > 0)
            nParent = m_working.columns[nColumn - 1].rows.front().id;
        rows[n].parent = nParent;
    }
    Table::SetSelected(m_working.columns[nColumn].rows[n], true);
    m_working.RecountSlots();
    if (nColumn == Table::COLUMN_DOCUMENTS) {
        OnArrange();
    } else {
        UpdateScrollBar(TRUE);
        Redraw();
        UpdateButtons();
    }
    return n;
}

// With a selection, inserts a row in the same column at the slot of the first selected row.
// Without one, it opens a menu for the kind, and the insertion happens in OnInsertKind while the
// menu runs.
void CScrStrucDlg::OnAdd()
{
    const tagScrStrucPos first = m_working.FirstSelected();
    if (first.nColumn < 0) {
        QMenu menu(m_hWnd);
        menu.setObjectName("menuInsertKind");
        const char* kinds[] = {"Document", "Score Part", "Part", "Voice"};
        // The command ID is the base plus the column number, and OnInsertKind subtracts the base
        // again, so the order of the names must match the order of the columns.
        for (UINT k = 0; k < 4; ++k) {
            menu.addAction(ScrStrucText(kinds[k]), [this, k] { OnInsertKind(ID_INSERT_DOCUMENT + k); });
        }
        QWidget* pAdd = tv::GetDlgItem(m_hWnd, IDC_ADD);
        menu.exec(pAdd != nullptr ? pAdd->mapToGlobal(pAdd->rect().bottomLeft()) : QCursor::pos());
        return;
    }
    // The limit on parts is checked before inserting; OnOK reports too many score parts or voices
    // through Validate.
    if (first.nColumn == Table::COLUMN_PARTS && m_working.GetRowCount(first.nColumn) == Table::MAX_PARTS)
        return;
    InsertRowAt(first.nColumn, m_working.GetRow(first)->slot);
}

void CScrStrucDlg::OnInsertKind(UINT nID)
{
    const int nColumn = static_cast<int>(nID) - static_cast<int>(ID_INSERT_DOCUMENT);
    if (nColumn == Table::COLUMN_PARTS && m_working.GetRowCount(nColumn) >= Table::MAX_PARTS)
        return;
    InsertRowAt(nColumn, 0);
}

void CScrStrucDlg::RefreshAfterRemoval()
{
    m_working.RecountSlots();
    UpdateScrollBar(TRUE);
    Redraw();
    UpdateButtons();
}

void CScrStrucDlg::OnRemove()
{
    tagScrStrucPos pos = m_working.FirstSelected();
    bool bRemoved = false;
    while (pos.nColumn >= 0 && m_working.NextSelected(pos)) {
        // The removal has to stand left of ||. The other way round, it would be skipped once
        // bRemoved is true, the row would stay selected and the loop would not end. pos isn't
        // advanced, because the next row moves into the freed index.
        bRemoved = m_working.RemoveSubtree(pos) > 0 || bRemoved;
    }
    if (bRemoved)
        RefreshAfterRemoval();
}

// Keeps the selected rows in the column of the first selected one and removes that column's other
// rows with their subtrees, using the same in-place search as OnRemove.
void CScrStrucDlg::OnIsolate()
{
    const int nColumn = m_working.FirstSelected().nColumn;
    if (nColumn < 0)
        return;
    bool bRemoved = false;
    tagScrStrucPos pos{nColumn, 0};
    while (m_working.NextUnselected(pos))
        bRemoved = m_working.RemoveSubtree(pos) > 0 || bRemoved;
    if (bRemoved)
        RefreshAfterRemoval();
}

void CScrStrucDlg::OnDuplicate()
{
    const tagScrStrucPos pos = m_working.FirstSelected();
    const CScrStrucRow* pRow = m_working.GetRow(pos);
    if (pRow == nullptr)
        return;
    m_working.ClearSelection(-1);
    // The slot is read before the copy starts. pRow must not be used after this call, since adding
    // rows can move them in memory; the returned index finds the copy.
    const int n = m_working.CopySubtree(pos, pRow->slot + 1);
    if (n >= 0) {
        Table::SetSelected(m_working.columns[pos.nColumn].rows[n], true);
        m_working.RecountSlots();
        UpdateScrollBar(TRUE);
    }
    // Also needed when the copy failed, because the selection has been cleared by then.
    Redraw();
    UpdateButtons();
}

void CScrStrucDlg::OnReset()
{
    LoadWorkingTable();
    UpdateScrollBar(TRUE);
    Redraw();
    UpdateButtons();
    OnArrange();
}

// Slots are recounted after arranging, since the row positions and the content height both derive
// from them.
void CScrStrucDlg::OnArrange()
{
    m_working.Arrange();
    m_working.RecountSlots();
    UpdateScrollBar(TRUE);
    Redraw();
}

// Voices are shown or hidden through columnCount alone; their rows stay in the table. Drawing and
// hit testing stop at that count.
void CScrStrucDlg::OnShowVoices()
{
    const auto* pShowVoices = qobject_cast<QCheckBox*>(tv::GetDlgItem(m_hWnd, IDC_SHOW_VOICES));
    m_working.columnCount = pShowVoices != nullptr && pShowVoices->isChecked() ? 4 : 3;
    m_working.RecountSlots();
    UpdateScrollBar(TRUE);
    Redraw();
    UpdateButtons();
}

// Joins the other selected score parts into the first selected one. Parts below each of them are
// merged under the target, then its names and sources are appended and its row is removed. A score
// part without parts is only deselected and stays. Each pass removes or deselects one selected
// row, so the loop ends.
void CScrStrucDlg::OnJoin()
{
    const tagScrStrucPos first = m_working.FirstSelected();
    if (first.nColumn != Table::COLUMN_SCORE_PARTS)
        return;
    // The target is held by ID and looked up again on each use, because merging and removing rows
    // can shift indices and move rows in memory.
    const short nTargetId = m_working.columns[first.nColumn].rows[first.nIndex].id;
    const auto target = [this, nTargetId] {
        return tagScrStrucPos{Table::COLUMN_SCORE_PARTS, m_working.IndexOfRowId(Table::COLUMN_SCORE_PARTS, nTargetId)};
    };
    // The target is deselected first so that the search below finds only the score parts to be
    // joined to it.
    Table::SetSelected(*m_working.GetRow(target()), false);
    int nLines = m_working.GetRow(target())->GetLineCount();
    tagScrStrucPos next{Table::COLUMN_SCORE_PARTS, target().nIndex};
    while (m_working.NextSelected(next)) {
        CScrStrucRow& other = m_working.columns[Table::COLUMN_SCORE_PARTS].rows[next.nIndex];
        const short nOtherId = other.id;
        // The running line count: a target with 2 lines and another score part with 1 give 3,
        // which is passed on to the merge and the padding.
        nLines += other.GetLineCount();
        bool bHandled = false;
        const int nParts = m_working.GetRowCount(Table::COLUMN_PARTS);
        for (int i = 0; i < nParts; ++i) {
            const CScrStrucRow& part = m_working.columns[Table::COLUMN_PARTS].rows[i];
            if (part.parent != nOtherId)
                continue;
            bHandled = true;
            const int k = m_working.MergeInto({Table::COLUMN_PARTS, i}, part.slot, target(), nLines, Table::mergeByName);
            if (k >= 0) {
                // Hanging the merged part under the target takes it out of the other score part's
                // subtree, which is removed below.
                m_working.columns[Table::COLUMN_PARTS].rows[k].parent = nTargetId;
                m_working.RecountSlots();
            }
        }
        const tagScrStrucPos otherPos{Table::COLUMN_SCORE_PARTS,
                                      m_working.IndexOfRowId(Table::COLUMN_SCORE_PARTS, nOtherId)};
        if (bHandled) {
            CScrStrucRow& joined = *m_working.GetRow(target());
            const CScrStrucRow& from = *m_working.GetRow(otherPos);
            // These insertions change vectors inside the two rows, not the row list, so both
            // references stay valid until RemoveSubtree.
            joined.sources.insert(joined.sources.end(), from.sources.begin(), from.sources.end());
            joined.names.insert(joined.names.end(), from.names.begin(), from.names.end());
            m_working.RemoveSubtree(otherPos);
            m_working.RecountSlots();
            // The search restarts at the target because the removal changed the indices. Nothing
            // is done twice: joined rows are gone and passed-over ones are no longer selected.
            next.nIndex = target().nIndex;
        } else {
            Table::SetSelected(*m_working.GetRow(otherPos), false);
            next.nIndex = otherPos.nIndex + 1;
        }
        m_working.PadChildren(target(), nLines);
    }
    OnArrange();
}

// Shows the first selected row's name, origin and parent, and stores the name if the user accepts.
// Voice names are shown but can't be edited.
void CScrStrucDlg::OnProperties()
{
    const tagScrStrucPos pos = m_working.FirstSelected();
    CScrStrucRow* pRow = m_working.GetRow(pos);
    if (pRow == nullptr)
        return;
    CScrStrucInfoDlg dlg(this);
    dlg.m_strName = pRow->JoinNames();
    dlg.m_bNameEditable = pos.nColumn != Table::COLUMN_VOICES ? 1 : 0;
    CString strInfo;
    // No sources means a new row. Otherwise the first source decides: the row's own ID marks an
    // original item, an ID still found in the column names the row it derives from, and an ID no
    // longer found means that row has been removed.
    if (pRow->sources.empty()) {
        strInfo.LoadString(IDS_ITEM_NEW);
    } else {
        const short nSource = pRow->sources.front();
        const CScrStrucRow* pOrigin = m_working.FindRowById(pos.nColumn, nSource);
        if (nSource == pRow->id)
            strInfo.LoadString(IDS_ITEM_ORIGINAL);
        else if (pOrigin != nullptr)
            strInfo.Format(IDS_ITEM_DERIVED_FROM, pOrigin->JoinNames().GetString());
        else
            strInfo.LoadString(IDS_ITEM_DERIVED_FROM_REMOVED);
        // Documents have no column to their left, so the parent is looked up only for later
        // columns and only when its ID isn't negative.
        const CScrStrucRow* pParent = pRow->parent >= 0 && pos.nColumn > Table::COLUMN_DOCUMENTS
                                          ? m_working.FindRowById(pos.nColumn - 1, pRow->parent)
                                          : nullptr;
        CString strParent;
        if (pParent != nullptr)
            strParent.Format(IDS_ITEM_CHILD_OF, pParent->JoinNames().GetString());
        else
            strParent.LoadString(IDS_ITEM_NO_PARENT);
        strInfo += strParent;
    }
    dlg.m_strInfo = strInfo;
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog may have let the row move in memory: look it up again.
    if (CScrStrucRow* pEdited = m_working.GetRow(pos)) {
        // The name field held all names joined into one text, so accepting it leaves the row with
        // a single name.
        pEdited->names.assign(1, dlg.m_strName);
        Redraw();
    }
}

// Commits and closes only if every check passes; otherwise the dialog stays open, scrolls to the
// first selected row and reports the reason. Sorting and pruning have changed m_working even when
// the result is refused.
void CScrStrucDlg::OnOK()
{
    m_working.SortAll();
    int nCode = m_working.Validate();
    // Rows without children don't fail at once. Score parts are pruned before documents, because a
    // document can lose its last child in the first step, and then the table is validated again.
    if (nCode == Table::validNoChild) {
        m_working.PruneScoreParts();
        m_working.PruneDocuments();
        nCode = m_working.Validate();
    }
    if (nCode == Table::validOk)
        nCode = m_working.CheckVoiceSources(m_committed);
    if (nCode == Table::validOk) {
        CommitWorkingTable();
        CDialog::OnOK();
        return;
    }
    CString strMessage;
    // The message IDs must follow the order of the result codes without gaps: code 1 gives
    // IDS_STRUCTURE_NO_PARENT, code 2 the next ID. The three limit messages take the maximum as an
    // argument.
    const UINT nID = IDS_STRUCTURE_NO_PARENT + static_cast<UINT>(nCode - 1);
    switch (nCode) {
    case Table::validTooManyScoreParts:
        strMessage.Format(nID, Table::MAX_SCORE_PARTS);
        break;
    case Table::validTooManyParts:
        strMessage.Format(nID, Table::MAX_PARTS);
        break;
    case Table::validTooManyVoices:
        strMessage.Format(nID, Table::MAX_VOICES);
        break;
    default:
        strMessage.LoadString(nID);
        break;
    }
    int nSlot = 0;
    // Uses the same arithmetic as ScrollToSlot to bring the row into view before the message
    // appears.
    if (m_working.GetRowSlot(m_working.FirstSelected(), nSlot)) {
        const int nTop = nSlot * m_ctrl.m_nRowHeight;
        bool bMoved = false;
        if (nTop < m_ctrl.m_rcView.top) {
            MoveViewTo(nTop);
            bMoved = true;
        } else if (m_ctrl.m_rcView.bottom < nTop + m_ctrl.m_nRowHeight) {
            MoveViewTo(m_ctrl.m_rcView.top + nTop + m_ctrl.m_nRowHeight - m_ctrl.m_rcView.bottom);
            bMoved = true;
        }
        if (bMoved)
            UpdateScrollBar(TRUE);
    }
    Redraw();
    UpdateButtons();
    AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
}

// Mouse.

bool CScrStrucDlg::IsInsideControl(CPoint point) const
{
    QWidget* pFrame = PaintFrame();
    return pFrame != nullptr && pFrame->rect().contains(QPoint(point.x, point.y));
}

// Finds the row under a point. Outside a column, both outputs are -1; over an empty slot they keep
// the cell, and the returned position is the default one, for which callers expect GetRow to give
// null.
tagScrStrucPos CScrStrucDlg::RowAtPoint(CPoint point, int& nColumn, int& nSlot) const
{
    tagScrStrucPos pos;
    nColumn = -1;
    nSlot = -1;
    if (m_ctrl.HitTest(point, nColumn, nSlot))
        m_working.RowAtSlot(nColumn, nSlot, true, pos);
    else
        nColumn = nSlot = -1;
    return pos;
}

namespace {

// The point in the paint frame's coordinates.
CPoint ScrStrucControlPoint(QWidget* pDialog, QWidget* pFrame, CPoint point)
{
    if (pDialog == nullptr || pFrame == nullptr)
        return point;
    const QPoint pt = pFrame->mapFrom(pDialog, QPoint(point.x, point.y));
    return CPoint(pt.x(), pt.y());
}

} // namespace

// Starts a click or a drag. A row that isn't selected is selected at once, but a selected one is
// left alone, so that a group can be dragged by any of its rows. Whether it was a click that
// should change the selection is settled in OnLButtonUp.
void CScrStrucDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    const CPoint pt = ScrStrucControlPoint(m_hWnd, PaintFrame(), point);
    if (!IsInsideControl(pt)) {
        CDialog::OnLButtonDown(nFlags, point);
        return;
    }
    m_drag = DragState();
    const UINT nKeys = nFlags;
    // Shift and Ctrl count only when pressed alone; both together act like a plain click.
    const bool bShift = (nKeys & MK_SHIFT) != 0 && (nKeys & MK_CONTROL) == 0;
    const bool bCtrl = (nKeys & MK_CONTROL) != 0 && (nKeys & MK_SHIFT) == 0;
    int nColumn = -1;
    int nSlot = -1;
    const tagScrStrucPos pos = RowAtPoint(pt, nColumn, nSlot);
    if (CScrStrucRow* pRow = m_working.GetRow(pos)) {
        m_drag.source = pos;
        m_drag.nLastColumn = nColumn;
        m_drag.nLastSlot = nSlot;
        // Counted before the press changes the selection, as OnLButtonUp needs the earlier state.
        m_drag.nSelectedAtPress = m_working.CountSelected();
        m_drag.bWasSelected = pRow->IsSelected();
        if (!m_drag.bWasSelected) {
            const tagScrStrucPos first = m_working.FirstSelected();
            // A range needs an anchor in the same column; without one, Shift selects just the
            // pressed row.
            if (bShift && first.nColumn == pos.nColumn) {
                m_working.ClearSelection(-1);
                m_working.SelectRange(first, pos);
            } else if (bCtrl) {
                m_working.ClearSelection(pos.nColumn);
                Table::SetSelected(*pRow, true);
            } else {
                m_working.ClearSelection(-1);
                Table::SetSelected(*pRow, true);
            }
        }
        if (QWidget* pFrame = PaintFrame())
            pFrame->setCursor(Qt::SizeAllCursor);
    } else if (!bCtrl) {
        m_working.ClearSelection(-1);
    }
    Redraw();
}

// Qt sends a double-click event in place of the second press. Without this forwarding, that press
// would be lost and the following release would have no source row.
void CScrStrucDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (!IsInsideControl(ScrStrucControlPoint(m_hWnd, PaintFrame(), point))) {
        CDialog::OnLButtonDblClk(nFlags, point);
        return;
    }
    OnLButtonDown(nFlags, point);
}

// Carries out the drag while the mouse moves. In the source column the selected rows change their
// slots; over the column to the left they are connected to the row under the pointer. Other
// columns only cause scrolling. The frame's bounds aren't tested, so dragging past the top or
// bottom scrolls the view.
void CScrStrucDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    const CPoint pt = ScrStrucControlPoint(m_hWnd, PaintFrame(), point);
    if (m_drag.source.nColumn < 0) {
        CDialog::OnMouseMove(nFlags, point);
        return;
    }
    int nColumn = -1;
    int nSlot = -1;
    // Movement within the same cell is ignored, so that the table isn't changed again for every
    // pixel.
    if (!m_ctrl.HitTest(pt, nColumn, nSlot) || (nColumn == m_drag.nLastColumn && nSlot == m_drag.nLastSlot))
        return;
    const int nSourceColumn = m_drag.source.nColumn;
    const CScrStrucRow* pSource = m_working.GetRow(m_drag.source);
    if (pSource == nullptr)
        return;
    if (nColumn == nSourceColumn) {
        // The shift is the distance from the source row: from slot 4 to a pointer at slot 7, the
        // selected rows move by 3. If the move isn't possible, control goes on to the common
        // scrolling code below.
        if (nSlot != pSource->slot && m_working.MoveSelected(nColumn, nSlot - pSource->slot)) {
            m_drag.bMoved = true;
            ScrollToSlot(m_working.GetRow(m_drag.source)->slot);
            m_drag.nLastColumn = nColumn;
            m_drag.nLastSlot = nSlot;
            m_working.RecountSlots();
            UpdateScrollBar(TRUE);
            Redraw();
            return;
        }
    } else if (nColumn == nSourceColumn - 1) {
        tagScrStrucPos target;
        if (m_working.RowAtSlot(nColumn, nSlot, true, target)) {
            // A copy of all columns is kept, because the new parents must be in place before the
            // voice check can judge them.
            const auto saved = m_working.columns;
            const short nTargetId = m_working.GetRow(target)->id;
            for (CScrStrucRow& row : m_working.columns[nSourceColumn].rows) {
                if (row.IsSelected())
                    row.parent = nTargetId;
            }
            if (m_working.CheckVoiceSources(m_committed) != Table::validOk) {
                MessageBeep(SCR_STRUC_BEEP);
                // The refused connection is undone and the drag ends, so further moves go to the
                // base class until the next press. pSource must not be used after this assignment.
                // m_bRefused outlives the drag state and makes OnLButtonUp show the warning.
                m_working.columns = saved;
                m_drag = DragState();
                m_bRefused = true;
                Redraw();
                CDialog::OnMouseMove(nFlags, point);
                return;
            }
            m_drag.bMoved = true;
            Redraw();
        }
    }
    m_drag.nLastColumn = nColumn;
    m_drag.nLastSlot = nSlot;
    if (ScrollToSlot(nSlot)) {
        m_working.RecountSlots();
        UpdateScrollBar(TRUE);
        Redraw();
    }
}

// Ends the drag or finishes a click. The cursor is restored first, also when the button is
// released outside the frame. The drag state is cleared last because the click logic reads it.
void CScrStrucDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    const CPoint pt = ScrStrucControlPoint(m_hWnd, PaintFrame(), point);
    if (QWidget* pFrame = PaintFrame())
        pFrame->setCursor(Qt::ArrowCursor);
    CScrStrucRow* pSource = m_working.GetRow(m_drag.source);
    if (pSource == nullptr || !IsInsideControl(pt)) {
        CDialog::OnLButtonUp(nFlags, point);
    } else {
        int nColumn = -1;
        int nSlot = -1;
        const UINT nKeys = nFlags;
        const bool bShift = (nKeys & MK_SHIFT) != 0 && (nKeys & MK_CONTROL) == 0;
        const bool bCtrl = (nKeys & MK_CONTROL) != 0 && (nKeys & MK_SHIFT) == 0;
        // Only a press without a move counts as a click. Shift is left out, as its range was
        // already selected on the press.
        if (m_ctrl.HitTest(pt, nColumn, nSlot) && !m_drag.bMoved && !bShift) {
            if (bCtrl) {
                Table::SetSelected(*pSource, !m_drag.bWasSelected);
            } else {
                m_working.ClearSelection(-1);
                // A plain click on the only selected row deselects it, and on an unselected row it
                // leaves that one selected. If 3 rows were selected at the press, the clicked one
                // alone stays selected.
                Table::SetSelected(*pSource, m_drag.nSelectedAtPress < 2 ? !m_drag.bWasSelected : true);
            }
        }
        Redraw();
    }
    if (m_bRefused) {
        ShowRefusedMoveWarning();
        m_bRefused = false;
    }
    UpdateButtons();
    m_drag = DragState();
}

// Tells the user why the connection was refused, unless the setting is off or no settings exist.
// Ticking the box turns the setting off, so later refusals only beep.
void CScrStrucDlg::ShowRefusedMoveWarning()
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || !pSettings->GetVisibleBool(PROPERTY_WARN_VOICE_MOVE))
        return;
    CCheckedMessageBox box(this);
    box.ShowMessageById(CCheckedMessageBox::CAPTION_PROGRAM_TITLE, IDS_VOICE_MIXING_IMPOSSIBLE,
                        IDS_DO_NOT_DISPLAY_AGAIN, MB_ICONINFORMATION, 0);
    if (box.m_nCheckState != 0)
        pSettings->SetVisibleBool(PROPERTY_WARN_VOICE_MOVE, false);
}

// Selects the row under the pointer before opening the menu, because the menu commands work on the
// selection and not on the clicked point.
void CScrStrucDlg::OnRButtonDown(UINT nFlags, CPoint point)
{
    const CPoint pt = ScrStrucControlPoint(m_hWnd, PaintFrame(), point);
    if (!IsInsideControl(pt)) {
        CDialog::OnRButtonDown(nFlags, point);
        return;
    }
    int nColumn = -1;
    int nSlot = -1;
    const tagScrStrucPos pos = RowAtPoint(pt, nColumn, nSlot);
    if (CScrStrucRow* pRow = m_working.GetRow(pos)) {
        m_working.ClearSelection(pos.nColumn);
        Table::SetSelected(*pRow, true);
        Redraw();
        QMenu menu(m_hWnd);
        menu.setObjectName("menuStructure");
        menu.addAction(ScrStrucText("Insert"), [this] { OnAdd(); });
        menu.addAction(ScrStrucText("Remove"), [this] { OnRemove(); });
        menu.addAction(ScrStrucText("Duplicate"), [this] { OnDuplicate(); });
        menu.addAction(ScrStrucText("Properties"), [this] { OnProperties(); });
        QWidget* pFrame = PaintFrame();
        menu.exec(pFrame != nullptr ? pFrame->mapToGlobal(QPoint(pt.x, pt.y)) : QCursor::pos());
    } else {
        Redraw();
    }
    // The menu runs until it is closed, so this sees the selection its command left behind. pRow
    // is not used after the menu, since a command may have removed the row.
    UpdateButtons();
}

} // namespace tv
