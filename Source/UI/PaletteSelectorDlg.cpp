/*
 * Shows the palette's symbols in a tool window, with a list of page names beside a stack of pages.
 * The constructor registers a factory that builds the form with empty pages, and OnInitDialog then
 * fills them from one static table, whose order gives the page numbers. The list's current row is
 * the one record of the current page: code sets the row, and a signal moves the stack along.
 * Showing and hiding the window restore and store its geometry through the settings.
 */
#include "UI/PaletteSelectorDlg.h"

#include "Mac/MacMFC/Controls/AutoSizeListWidget.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Resources/ResourceIds.h"
#include "Score/ToolPaletteState.h"
#include "Settings/PropertiesOwner.h"
#include "UI/ToolBtn.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QMainWindow>
#include <QSpacerItem>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tv {

namespace {

// The palette pictures of the commands.
constexpr int SELECTOR_ICON_SET = 1;

// A run of buttons of one size on a page.
struct tagSelectorRun {
    QSize size;
    std::vector<int> ids;
};

// The text is kept untranslated and goes through SelectorText at each use; the object name is not
// translated.
struct tagSelectorPage {
    const char* pszObjectName;
    const char* pszText;
    std::vector<tagSelectorRun> runs;
};

// The position of an entry is its page number, so NOTES_PAGE must be changed if entries move, and
// PAGE_COUNT if their number changes. A command may stand on more than one page: 16416 is on page
// 0 and on page 7. The -1 among the key signatures comes after eight buttons that fill the first
// row, so it leaves the first column of the second row empty and the other seven buttons stand in
// columns 1 to 7.
const std::vector<tagSelectorPage>& SelectorPages()
{
    const QSize square(31, 31);
    const QSize tall(31, 46);
    const QSize wide(69, 31);
    static const std::vector<tagSelectorPage> pages = {
        {"pageAccidentals", "Accidentals", {{square, {16416, 16417, 16418, 16419, 16420, 16421}}}},
        {"pageArticulations", "Articulations",
         {{square, {16436, 16548, 16439, 16434, 16435, 16437, 16438, 16440, 16441, 16442, 16443, 16444, 16445, 16446,
                    16564, 16565, 16566, 16567, 16556, 16557}}}},
        {"pageBarlinesAndRepeats", "Barlines & Repeats",
         {{tall, {16456, 16457, 16459, 16460, 16461, 16458, 16468, 16469}},
          {wide, {16473, 16465, 16463, 16470, 16462, 16464, 16559, 16560, 16467, 16466, 16471, 16472}}}},
        {"pageClefs", "Clefs", {{tall, {16447, 16452, 16453, 16448, 16454, 16455, 16578, 16449, 16450, 16451}}}},
        {"pageDynamics", "Dynamics",
         {{wide, {16504, 16505, 16506, 16507, 16555, 16515, 16514, 16513, 16512, 16558, 16511, 16510, 16509, 16508,
                  16554, 16516, 16517}}}},
        {"pageExpressions", "Expressions", {{square, {16563, 16534, 16535, 16532, 16533, 16549, 16550}}}},
        {"pageKeySignatures", "Key Signatures",
         {{tall, {16482, 16483, 16484, 16485, 16486, 16487, 16488, 16489, -1, 16490, 16491, 16492, 16493, 16494, 16495,
                  16496}}}},
        {"pageNotes", "Notes",
         {{square, {16400, 16401, 16402, 16403, 16404, 16405, 16406, 16407, 16408, 16409, 16414, 16415, 16432,
                    16433, 16575, 16574, 16416, 16417, 16418, 16419, 16420, 16410, 16412, 16411, 16421}}}},
        {"pageOttavas", "Ottavas", {{tall, {16546, 16547}}}},
        {"pageRests", "Rests", {{square, {16422, 16423, 16424, 16425, 16426, 16427, 16428, 16429, 16430, 16431}}}},
        {"pageTempo", "Tempo",
         {{wide, {16528, 16518, 16519, 16520, 16521, 16522, 16523, 16524, 16525, 16562, 16527, 16552, 16526}}}},
        {"pageTextAndTools", "Text & Tools", {{square, {16529, 16530, 16531, 16577, 16551, ID_NUDGE_MODE}}}},
        {"pageTimeSignatures", "Time Signatures",
         {{tall, {16474, 16475, 16476, 16477, 16478, 16479, 16480, 16481, 16497}}}},
        {"pageTuplets", "Tuplets", {{square, {16498, 16499, 16500, 16501, 16502, 16561, 16503}}}},
    };
    return pages;
}

QString SelectorText(const char* pszText)
{
    return QCoreApplication::translate("CPaletteSelectorDlg", pszText);
}

TVQtDialog* BuildPaletteSelectorForm(CPaletteSelectorDlg* pDlg)
{
    // The unique_ptr holds the dialog only while it is being built; release at the end passes
    // ownership to the caller.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName("CPaletteSelectorDlg");
    pDialog->setWindowTitle(SelectorText("Symbol Selection"));
    pDialog->resize(810, 502);
    auto* pGrid = new QGridLayout(pDialog.get());
    pGrid->setObjectName("gridLayout");
    auto* pList = new TVQtAutoSizeListWidget(pDialog.get(), CPaletteSelectorDlg::PAGE_COUNT);
    pList->setObjectName("listWidget");
    auto* pStack = new QStackedWidget(pDialog.get());
    pStack->setObjectName("stackedWidget");
    for (const tagSelectorPage& page : SelectorPages()) {
        pList->addItem(SelectorText(page.pszText));
        auto* pPage = new TVQtPageWidget(pStack);
        pPage->setObjectName(page.pszObjectName);
        pStack->addWidget(pPage);
    }
    pList->setFixedWidth(pList->sizeHint().width());
    // Connected before the first row is chosen, so that this choice already goes through the same
    // path as later ones.
    QObject::connect(pList, &QListWidget::currentRowChanged, pStack, &QStackedWidget::setCurrentIndex);
    pList->setCurrentRow(0);
    // The list spans both grid rows and so stands beside the stack and the button box.
    pGrid->addWidget(pList, 0, 0, 2, 1);
    pGrid->addWidget(pStack, 0, 1);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, pDialog.get());
    pButtonBox->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtonBox);
    pGrid->addWidget(pButtonBox, 1, 1);
    return pDialog.release();
}

} // namespace

// The buttons live in an inner widget, and the two expanding spacers below and to the right of it
// take up the spare room. Without them the grid would spread its cells over the whole page.
TVQtPageWidget::TVQtPageWidget(QWidget* pParent) : QWidget(pParent)
{
    resize(388, 283);
    auto* pOuter = new QGridLayout(this);
    pOuter->setObjectName("gridLayout_2");
    pOuter->setContentsMargins(0, 0, 0, 0);
    auto* pInner = new QWidget(this);
    pInner->setObjectName("widget");
    m_pGrid = new QGridLayout(pInner);
    m_pGrid->setObjectName("gridLayout");
    m_pGrid->setSpacing(CELL_SPACING);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(pInner, 0, 0);
    pOuter->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    pOuter->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
}

// The spans come from dividing the button size by cell plus spacing, 37 pixels, and rounding up: a
// width of 69 gives 1.86 and so two columns, a height of 46 gives 1.24 and so two rows. Row and
// column are members, so a second run goes on where the first one stopped. On the barlines page
// eight tall buttons fill columns 0 to 7, the row moves from 0 to 2, and the wide buttons follow
// four to a row.
void TVQtPageWidget::AddPageButtons(const std::vector<int>& ids, const QSize& size)
{
    const QSize cell = GetCellSize();
    const int nColumnSpan =
        static_cast<int>(std::ceil(static_cast<float>(size.width()) / static_cast<float>(cell.width() + CELL_SPACING)));
    const int nRowSpan = static_cast<int>(
        std::ceil(static_cast<float>(size.height()) / static_cast<float>(cell.height() + CELL_SPACING)));
    for (const int nID : ids) {
        if (nID != -1) {
            auto* pButton = new CTVToolBtn(size, nID, m_pGrid->parentWidget(), SELECTOR_ICON_SET, true);
            m_pGrid->addWidget(pButton, m_nRow, m_nColumn, nRowSpan, nColumnSpan);
        }
        // The column moves on for -1 too, which is what makes the gap.
        m_nColumn += nColumnSpan;
        if (m_nColumn >= COLUMN_COUNT) {
            m_nColumn = 0;
            m_nRow += nRowSpan;
        }
    }
}

// The search has to be recursive, as findChildren is by default, because the buttons are children
// of the inner widget and not of the page itself.
CTVToolBtn* TVQtPageWidget::FindButton(int nID) const
{
    for (CTVToolBtn* pButton : findChildren<CTVToolBtn*>()) {
        if (pButton->GetID() == nID)
            return pButton;
    }
    return nullptr;
}

CPaletteSelectorDlg::CPaletteSelectorDlg(CWnd* pParent) : CDialog(pParent)
{
    RegisterDialogFactory(this, [this] { return BuildPaletteSelectorForm(this); });
}

CPaletteSelectorDlg::~CPaletteSelectorDlg() = default;

BOOL CPaletteSelectorDlg::CreateModeless()
{
    return Create(MAKEINTRESOURCE(static_cast<UINT>(m_nIDTemplate)), nullptr);
}

BOOL CPaletteSelectorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Qt hides a widget when its window flags change, so this belongs here, before the window is
    // first shown.
    m_hWnd->setWindowFlag(Qt::Tool, true);
    // The size is fixed before the buttons go in, so filling the pages can't stretch the window.
    m_hWnd->setFixedSize(m_hWnd->size());
    FilterQtEvents({QEvent::Show, QEvent::Hide});
    const std::vector<tagSelectorPage>& pages = SelectorPages();
    // The loop indexes the table up to PAGE_COUNT without a bounds check, so the table must have
    // at least that many entries.
    for (int i = 0; i < PAGE_COUNT; ++i) {
        for (const tagSelectorRun& run : pages[static_cast<size_t>(i)].runs)
            GetPage(i)->AddPageButtons(run.ids, run.size);
    }
    return TRUE;
}

// An empty stored value means that no geometry has been saved yet, and only then is the corner
// placement used. Without settings or a window nothing is restored, placed or stored.
void CPaletteSelectorDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || m_hWnd == nullptr)
        return;
    if (bShow) {
        const std::vector<BYTE>& stored = pSettings->GetBinary(PROPERTY_SELECTOR_GEOMETRY);
        if (!stored.empty())
            m_hWnd->restoreGeometry(QByteArray(reinterpret_cast<const char*>(stored.data()),
                                               static_cast<int>(stored.size())));
        else
            PlaceInDocumentCorner();
    } else {
        const QByteArray geometry = m_hWnd->saveGeometry();
        pSettings->SetBinary(PROPERTY_SELECTOR_GEOMETRY, std::vector<BYTE>(geometry.begin(), geometry.end()));
    }
}

// QRect's right and bottom lie one pixel inside the edge, hence the + 1. With an area from x = 100
// that is 1000 wide and a frame of 810, the window goes to 1099 + 1 - 8 - 810 = 282. In an area
// only 600 wide the sum would be -118, and max puts the window at 100, so that its left edge stays
// inside the area. The owner itself serves as the area when there is no central widget.
void CPaletteSelectorDlg::PlaceInDocumentCorner()
{
    const QWidget* pOwner = m_hWnd->parentWidget();
    if (pOwner == nullptr)
        return;
    const auto* pMain = qobject_cast<const QMainWindow*>(pOwner->window());
    const QWidget* pArea = pMain != nullptr && pMain->centralWidget() != nullptr ? pMain->centralWidget() : pOwner;
    const QRect area(pArea->mapToGlobal(QPoint(0, 0)), pArea->size());
    const QSize frame = m_hWnd->frameGeometry().size();
    m_hWnd->move(std::max(area.left(), area.right() + 1 - CORNER_MARGIN - frame.width()),
                 std::max(area.top(), area.bottom() + 1 - CORNER_MARGIN - frame.height()));
}

// Finds the list by the object name set in BuildPaletteSelectorForm, so both names must change
// together.
QListWidget* CPaletteSelectorDlg::GetList() const
{
    return m_hWnd != nullptr ? m_hWnd->findChild<QListWidget*>("listWidget") : nullptr;
}

int CPaletteSelectorDlg::GetCurrentPage() const
{
    const QListWidget* pList = GetList();
    return pList != nullptr ? pList->currentRow() : -1;
}

// Goes through the list, whose signal switches the stack; moving the stack directly would leave
// the list on another row.
void CPaletteSelectorDlg::SetCurrentPage(int nPage)
{
    if (QListWidget* pList = GetList())
        pList->setCurrentRow(nPage);
}

// The cast holds because only TVQtPageWidget objects are added to the stack. A number outside the
// stack gives null.
TVQtPageWidget* CPaletteSelectorDlg::GetPage(int nPage) const
{
    const auto* pStack = m_hWnd != nullptr ? m_hWnd->findChild<QStackedWidget*>("stackedWidget") : nullptr;
    return pStack != nullptr ? static_cast<TVQtPageWidget*>(pStack->widget(nPage)) : nullptr;
}

// For a command found on several pages the lowest page wins, so 16416 selects page 0 and not the
// notes page.
void CPaletteSelectorDlg::SelectPageOfTool(int nID)
{
    for (int i = 0; i < PAGE_COUNT; ++i) {
        if (TVQtPageWidget* pPage = GetPage(i); pPage != nullptr && pPage->FindButton(nID) != nullptr) {
            SetCurrentPage(i);
            return;
        }
    }
}

bool CPaletteSelectorDlg::IsShown() const
{
    return m_hWnd != nullptr && m_hWnd->isVisible();
}

void CPaletteSelectorDlg::Toggle()
{
    if (m_hWnd != nullptr)
        ShowWindow(IsShown() ? SW_HIDE : SW_SHOW);
}

QString CPaletteSelectorDlg::GetPageName(int nPage)
{
    const std::vector<tagSelectorPage>& pages = SelectorPages();
    return nPage >= 0 && nPage < static_cast<int>(pages.size()) ? SelectorText(pages[static_cast<size_t>(nPage)].pszText)
                                                                : QString();
}

void CPaletteSelectorDlg::OnPageCommand(int nCommand)
{
    int nPage = nCommand - ID_SELECTOR_PAGE_FIRST;
    if (nPage < 0 || nPage >= PAGE_COUNT)
        nPage = NOTES_PAGE;
    // Must be read before SetCurrentPage, which would make the comparison always equal. With page
    // 7 current and the window shown, the command of page 7 hides it, while that of page 3 only
    // switches the page.
    const bool bChanged = nPage != GetCurrentPage();
    SetCurrentPage(nPage);
    if (!IsShown())
        ShowWindow(SW_SHOW);
    else if (!bChanged)
        ShowWindow(SW_HIDE);
}

} // namespace tv
