/*
 * Edits a working copy of the instrument templates in a list whose four columns are drawn by hand,
 * with a strip of colour bars beside it. Mouse presses on both are forwarded to the dialog, which
 * selects a row, opens one hidden editor over a cell or asks for a colour. Texts, programs and
 * transpositions go into the set when an edit is committed, while colours stay in the list's item
 * data until OK copies them back. Rows and templates are paired by index, so both must keep the
 * same order.
 */
#include "UI/InstrumentTemplatesDialog.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/FieldText.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "UI/DialogItem.h"
#include "UI/TVColorDlg.h"
#include "UI/Theme.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdint>
#include <string>

namespace tv {

namespace {

using TemplatesDlg = CInstrumentTemplatesDialog;

constexpr int TEMPLATE_NAME_LIMIT = INSTRUMENT_NAME_SIZE - 1;
constexpr int TEMPLATE_ABBREVIATION_LIMIT = INSTRUMENT_ABBREVIATION_SIZE - 1;
constexpr int TEMPLATE_PROGRAMS = 128;
// Drum schemes are stored from 7 upwards, so their combo index is the scheme less 7. Instrument
// schemes, 0 to 6, equal their combo index.
constexpr int TEMPLATE_FIRST_DRUM_SCHEME = 7;
constexpr int TEMPLATE_INSTRUMENT_SCHEMES = 7;
constexpr int TEMPLATE_STRIP_MARGIN = 4;
constexpr int TEMPLATE_CELL_INSET = 2;
constexpr int TEMPLATE_EDITOR_EXTRA_HEIGHT = 3;
constexpr UINT TEMPLATE_END_SCROLL = 8;

// The translation context is the form's object name, not the class name; a text is translated only
// where the catalogue holds it under this context.
QString TemplatesText(const char* pszText)
{
    return QCoreApplication::translate("CInstrumentTemplatesDlg", pszText);
}

// Null when the item is missing or is a widget of another type, so one test covers both.
template <typename Widget>
Widget* TemplatesItem(const CWnd& dlg, int nId)
{
    return qobject_cast<Widget*>(tv::GetDlgItem(dlg.m_hWnd, nId));
}

// These combos have no place in view at first; the ones used as cell editors are positioned and
// shown by OpenEditor.
QComboBox* HiddenTemplatesCombo(QWidget* pForm, const char* pszName, int nId)
{
    auto* pCombo = NamedDialogItem(new QComboBox(pForm), pszName, nId, CONTROL_KIND_COMBO);
    pCombo->hide();
    return pCombo;
}

// Builds the widgets as children of the form, which the caller owns after the release. The
// connections use the form as context and so end with it, but they call through pDlg, which must
// live at least as long as the form.
TVQtDialog* BuildInstrumentTemplatesForm(CInstrumentTemplatesDialog* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CInstrumentTemplatesDlg");
    pDialog->setWindowTitle(TemplatesText("Instrument Templates"));
    pDialog->setMinimumWidth(700);
    auto* pOuter = new QGridLayout(pForm);
    pOuter->setObjectName("gridLayout");
    auto* pLeft = new QVBoxLayout;
    auto* pInner = new QGridLayout;
    pInner->setObjectName("gridLayout_2");
    const struct {
        const char* pszName;
        const char* pszText;
        int nId;
    } headers[] = {{"labelName", "Name", TemplatesDlg::IDC_HEADER_NAME},
                   {"labelAbbr", "Abbr", TemplatesDlg::IDC_HEADER_ABBREVIATION},
                   {"labelInstrument", "Instrument", TemplatesDlg::IDC_HEADER_INSTRUMENT},
                   {"labelTranspose", "Transpose", TemplatesDlg::IDC_HEADER_TRANSPOSE}};
    // Grid column 0 belongs to the colour strip, so the headers start at 1.
    int nColumn = 1;
    for (const auto& header : headers)
        pInner->addWidget(NamedDialogItem(new QLabel(TemplatesText(header.pszText), pForm), header.pszName,
                                          header.nId, CONTROL_KIND_STATIC),
                          0, nColumn++);
    // The stretches divide the width 16:8:11:6. ColumnBoundaries reads the headers' resulting
    // positions, so the drawn cells and the editors follow a change made here.
    pInner->setColumnStretch(1, 16);
    pInner->setColumnStretch(2, 8);
    pInner->setColumnStretch(3, 11);
    pInner->setColumnStretch(4, 6);
    auto* pStrip = new TVQtPaintFrame(pForm);
    pStrip->setObjectName("colorsFrame");
    pStrip->setFrameShape(QFrame::StyledPanel);
    pStrip->setMaximumWidth(30);
    pStrip->setMinimumWidth(30);
    RegisterDialogItem(pStrip, TemplatesDlg::IDC_COLORS, CONTROL_KIND_STATIC);
    pInner->addWidget(pStrip, 1, 0);
    auto* pListHolder = new QWidget(pForm);
    pListHolder->setObjectName("listContainer");
    auto* pHolderLayout = new QVBoxLayout(pListHolder);
    pHolderLayout->setContentsMargins(0, 0, 0, 0);
    auto* pList = NamedDialogItem(new QListWidget(pListHolder), "listWidget", TemplatesDlg::IDC_LIST,
                                  CONTROL_KIND_LIST_BOX);
    pList->setMinimumHeight(260);
    pHolderLayout->addWidget(pList);
    // The list spans all four header columns, which puts its cells below their headers.
    pInner->addWidget(pListHolder, 1, 1, 1, 4);
    pLeft->addLayout(pInner);
    auto* pScheme = HiddenTemplatesCombo(pForm, "comboBoxInstrument", TemplatesDlg::IDC_INSTRUMENT_SCHEME);
    QObject::connect(pScheme, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnInstrumentScheme(); });
    pLeft->addWidget(pScheme);
    auto* pApply = NamedDialogItem(new QCheckBox(TemplatesText("Apply these settings for all future files"), pForm),
                                   "checkBoxApplySettings", TemplatesDlg::IDC_APPLY_SETTINGS, CONTROL_KIND_CHECK_BOX);
    pLeft->addWidget(pApply);
    pOuter->addLayout(pLeft, 0, 0);

    auto* pRight = new QVBoxLayout;
    const struct {
        const char* pszName;
        const char* pszText;
        int nId;
        void (CInstrumentTemplatesDialog::*handler)();
    } buttons[] = {{"btnAdd", "Add", TemplatesDlg::IDC_ADD, &CInstrumentTemplatesDialog::OnAdd},
                   {"btnDefault", "Default", TemplatesDlg::IDC_DEFAULT, &CInstrumentTemplatesDialog::OnDefault},
                   {"btnResetDefault", "Reset Default", TemplatesDlg::IDC_RESET_DEFAULT,
                    &CInstrumentTemplatesDialog::OnResetDefault}};
    for (const auto& button : buttons) {
        auto* pButton = NamedDialogItem(new QPushButton(TemplatesText(button.pszText), pForm), button.pszName,
                                        button.nId, CONTROL_KIND_BUTTON);
        // Enter must reach the OK button, because OnOK commits an open edit; an auto-default
        // button could take the key for itself.
        pButton->setAutoDefault(false);
        QObject::connect(pButton, &QPushButton::clicked, pForm, [pDlg, handler = button.handler] { (pDlg->*handler)(); });
        pRight->addWidget(pButton);
    }
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtonBox->setObjectName("buttonBox");
    pButtonBox->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtonBox);
    pRight->addWidget(pButtonBox);
    pRight->addStretch(1);
    pOuter->addLayout(pRight, 0, 1);

    auto* pDrumScheme = HiddenTemplatesCombo(pForm, "hiddenCmb8", TemplatesDlg::IDC_DRUM_SCHEME);
    // The items are added before the signal is connected: the first one added becomes current,
    // which would otherwise call OnDrumScheme while the form is still being built.
    for (const char* pszScheme : {"None", "GM", "RolandGS", "YamahaXG", "Numeric", "Custom"})
        pDrumScheme->addItem(TemplatesText(pszScheme));
    QObject::connect(pDrumScheme, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnDrumScheme(); });
    auto* pEdit = NamedDialogItem(new QLineEdit(pForm), "hiddenEdt2", TemplatesDlg::IDC_TEXT_EDITOR, CONTROL_KIND_EDIT);
    pEdit->hide();
    HiddenTemplatesCombo(pForm, "hiddenCmb2", TemplatesDlg::IDC_PROGRAM_EDITOR);
    HiddenTemplatesCombo(pForm, "hiddenCmb9", TemplatesDlg::IDC_DRUM_EDITOR);
    auto* pTranspose = HiddenTemplatesCombo(pForm, "hiddenCmb7", TemplatesDlg::IDC_TRANSPOSE_EDITOR);
    // The highest value comes first, so an index is MAX_TRANSPOSE less the transposition: index 0
    // is MAX_TRANSPOSE, and no transposition sits at index MAX_TRANSPOSE. OpenEditor and
    // CommitEdit both rely on this order.
    for (int n = TemplatesDlg::MAX_TRANSPOSE; n >= -TemplatesDlg::MAX_TRANSPOSE; --n)
        pTranspose->addItem(QString::number(n));
    HiddenTemplatesCombo(pForm, "hiddenCmb4", TemplatesDlg::IDC_UNUSED_COMBO);
    auto* pChannels = HiddenTemplatesCombo(pForm, "hiddenCmb5", TemplatesDlg::IDC_CHANNEL_COMBO);
    for (int n = 1; n <= 16; ++n)
        pChannels->addItem(QString::number(n));
    auto* pUnused = NamedDialogItem(new QLabel(pForm), "hiddenStc2", TemplatesDlg::IDC_UNUSED_LABEL,
                                    CONTROL_KIND_STATIC);
    pUnused->setFixedSize(0, 0);
    pUnused->hide();
    return pDialog.release();
}

// The widget's rectangle in the dialog's coordinates.
QRect TemplatesRectInDialog(const QWidget* pWidget, const QWidget* pDialog)
{
    return QRect(pWidget->mapTo(pDialog, QPoint(0, 0)), pWidget->size());
}

// Where a point of one widget lies in another of the same window.
QPoint TemplatesMapBetween(const QWidget* pFrom, const QWidget* pTo, QPoint point)
{
    // mapTo accepts only an ancestor of the widget, and the common window is one for both.
    const QWidget* pWindow = pFrom->window();
    return pFrom->mapTo(pWindow, point) - pTo->mapTo(pWindow, QPoint(0, 0));
}

QListWidget* TemplatesList(const CWnd& dlg)
{
    return TemplatesItem<QListWidget>(dlg, TemplatesDlg::IDC_LIST);
}

} // namespace

void CVoiceColorsListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (m_pDialog != nullptr)
        m_pDialog->DrawTemplateRow(lpDrawItemStruct);
}

void CVoiceColorsListBox::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // The strip has no scrolling of its own. The repaint is only queued, so the strip is drawn
    // after the base class has moved the list; the end-scroll code moves nothing and needs none.
    if (nSBCode != TEMPLATE_END_SCROLL && m_pDialog != nullptr)
        m_pDialog->RepaintStrip();
    CListBox::OnVScroll(nSBCode, nPos, pScrollBar);
}

// Draws one bar level with each visible row. The colour comes from the list's item data rather
// than from the template set, so a newly picked colour shows before OK.
void CVoiceColorsStatic::OnDraw(CDC* pDC)
{
    if (m_pDialog == nullptr || m_hWnd == nullptr)
        return;
    QListWidget* pList = TemplatesList(*m_pDialog);
    if (pList == nullptr)
        return;
    const QRect client = m_hWnd->rect();
    for (int nRow = std::max(m_pDialog->m_list.GetTopIndex(), 0); nRow < pList->count(); ++nRow) {
        const QRect rowRect = pList->visualItemRect(pList->item(nRow));
        const int nTop = TemplatesMapBetween(pList->viewport(), m_hWnd, rowRect.topLeft()).y();
        const int nBottom = nTop + rowRect.height();
        // Later rows lie lower still, so the first one that reaches past the strip ends the loop.
        if (nBottom > client.bottom())
            break;
        const auto colour = static_cast<COLORREF>(reinterpret_cast<uintptr_t>(m_pDialog->m_list.GetItemDataPtr(nRow)));
        // The bar leaves a gap of 2 above it. In a strip 30 wide, a row 18 high at 36 gives a bar
        // 22 wide from x 4, starting at y 38 and 16 high.
        pDC->FillSolidRect(TEMPLATE_STRIP_MARGIN, nTop + 2, client.width() - 2 * TEMPLATE_STRIP_MARGIN,
                           nBottom - nTop - 2, colour);
    }
}

// m_pSelf holds the dialog's address for queued tasks, which keep a weak reference to it. The form
// itself is not built here but by the registered factory.
CInstrumentTemplatesDialog::CInstrumentTemplatesDialog(CWnd* pParent)
    : CDialog(IDD, pParent), m_pBuiltIn(std::make_unique<CInstrumentTemplateSet>()),
      m_pSelf(std::make_shared<CInstrumentTemplatesDialog*>(this))
{
    m_pBuiltIn->LoadBuiltIn();
    // Without these back pointers the list draws no rows and the strip no bars, as their handlers
    // return at once.
    m_list.m_pDialog = this;
    m_colors.m_pDialog = this;
    RegisterDialogFactory(this, [this] { return BuildInstrumentTemplatesForm(this); });
}

// Tells a task still in the queue that the dialog is gone.
CInstrumentTemplatesDialog::~CInstrumentTemplatesDialog()
{
    *m_pSelf = nullptr;
}

// The dialog works on a copy, so any result but IDOK leaves the caller's set as it was. A file
// written by Default or Reset Default stays written even then.
int CInstrumentTemplatesDialog::Run(CInstrumentTemplateSet& templates, CScore* pScore)
{
    auto pDlg = std::make_unique<CInstrumentTemplatesDialog>();
    pDlg->m_templates = templates;
    pDlg->m_pScore = pScore;
    const int nResult = pDlg->DoModal();
    if (nResult == IDOK)
        templates = pDlg->m_templates;
    return nResult;
}

void CInstrumentTemplatesDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COLORS, m_colors);
    DDX_Control(pDX, IDC_LIST, m_list);
    // The ids follow the column order, so m_headers[i] is the header above column i.
    const int headerIds[] = {IDC_HEADER_NAME, IDC_HEADER_ABBREVIATION, IDC_HEADER_INSTRUMENT, IDC_HEADER_TRANSPOSE};
    for (int i = 0; i < COLUMN_COUNT; ++i)
        DDX_Control(pDX, headerIds[i], m_headers[i]);
}

BOOL CInstrumentTemplatesDialog::OnInitDialog()
{
    // In MFC the base call runs DoDataExchange, which binds m_list and m_colors; it has to come
    // before they are used.
    CDialog::OnInitDialog();
    QListWidget* pList = TemplatesList(*this);
    // From here on the frame passes its painting to m_colors, whose OnDraw paints the bars.
    if (auto* pStrip = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_COLORS)))
        pStrip->SetOwner(&m_colors);
    // Presses land on the list's viewport or the strip, not on the dialog, so a filter on each
    // hands them over in dialog coordinates. Returning true consumes the event and keeps the
    // list's own selection out of play; buttons other than the left pass through.
    for (QWidget* pTarget : {static_cast<QWidget*>(pList->viewport()), tv::GetDlgItem(m_hWnd, IDC_COLORS)}) {
        auto* pFilter = new LambdaEventFilter(pTarget);
        // The handlers outlive this loop pass, so the target and the flag are captured by value.
        const auto forward = [this, pTarget](bool bDouble) {
            return [this, pTarget, bDouble](QObject*, QEvent* pEvent) {
                const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
                if (pMouse->button() != Qt::LeftButton)
                    return false;
                const QPoint point = pTarget->mapTo(m_hWnd, pMouse->position().toPoint());
                if (bDouble)
                    OnLButtonDblClk(0, CPoint(point.x(), point.y()));
                else
                    OnLButtonDown(0, CPoint(point.x(), point.y()));
                return true;
            };
        };
        pFilter->AddHandler(QEvent::MouseButtonPress, forward(false));
        // Qt sends a press before the double-click, so on the strip the row is already selected
        // when the colour dialog opens.
        pFilter->AddHandler(QEvent::MouseButtonDblClick, forward(true));
        pTarget->installEventFilter(pFilter);
    }
    // A resize moves the cells from under an open editor: the edit is committed.
    auto* pResizeFilter = new LambdaEventFilter(m_hWnd);
    pResizeFilter->AddHandler(QEvent::Resize, [this](QObject*, QEvent*) {
        if (IsEditing())
            CommitEdit();
        // The resize is not consumed, so the form still handles it.
        return false;
    });
    m_hWnd->installEventFilter(pResizeFilter);
    QObject::connect(pList, &QListWidget::currentRowChanged, m_hWnd, [this] { RepaintStrip(); });
    QObject::connect(pList->verticalScrollBar(), &QScrollBar::valueChanged, m_hWnd, [this] { RepaintStrip(); });
    if (auto* pScheme = TemplatesItem<QComboBox>(*this, IDC_INSTRUMENT_SCHEME)) {
        // Unblocked, the first item added would become current, and OnInstrumentScheme would write
        // scheme 0 over the stored one.
        const QSignalBlocker blocker(pScheme);
        for (int nScheme = 0; nScheme < TEMPLATE_INSTRUMENT_SCHEMES; ++nScheme)
            pScheme->addItem(GetNamingSchemeName(nScheme).ToQString());
        pScheme->setCurrentIndex(m_templates.instrumentScheme);
    }
    m_list.EnableItemDelegate();
    TemplatesItem<QLineEdit>(*this, IDC_TEXT_EDITOR)->setMaxLength(TEMPLATE_ABBREVIATION_LIMIT);
    if (auto* pDrums = TemplatesItem<QComboBox>(*this, IDC_DRUM_SCHEME)) {
        const QSignalBlocker blocker(pDrums);
        // A stored drum scheme of 8 selects index 1, "GM".
        pDrums->setCurrentIndex(m_templates.drumScheme - TEMPLATE_FIRST_DRUM_SCHEME);
    }
    EnableAdd();
    // The signals were blocked above, so both handlers are called by hand. They fill the list and
    // the two name combos, which have to be ready before a row is selected or an editor opens.
    OnInstrumentScheme();
    OnDrumScheme();
    m_pBuiltIn->ResetToBuiltIn();
    m_list.SetCurSel(m_nInitialRow);
    if (m_bAddOnOpen) {
        // The add is queued to run after OnInitDialog has returned, because the editor's place is
        // taken from row and header positions that the layout settles. If the dialog is destroyed
        // first, the weak reference makes the task do nothing.
        std::weak_ptr<CInstrumentTemplatesDialog*> self = m_pSelf;
        PostTaskEvent(std::make_unique<TVQtTaskEventTmpl<void>>([self] {
            if (const auto pSelf = self.lock(); pSelf != nullptr && *pSelf != nullptr)
                (*pSelf)->OnAdd();
        }));
    }
    return TRUE;
}

// Add is off when the set is full and while a cell is being edited, so every change of either has
// to be followed by a call.
void CInstrumentTemplatesDialog::EnableAdd()
{
    GetDlgItem(IDC_ADD)->EnableWindow(m_templates.count < MAX_INSTRUMENT_TEMPLATES && !IsEditing());
}

// Rebuilds the rows from the set, keeping the selection and scroll position. Each template's
// colour is copied into its row's item data; from then on the strip draws and the colour dialog
// changes that copy, until OnOK takes it back.
void CInstrumentTemplatesDialog::FillList()
{
    QListWidget* pList = TemplatesList(*this);
    const int nSelected = m_list.GetCurSel();
    const int nTop = m_list.GetTopIndex();
    {
        // Clearing and adding rows changes the current row; with the signals blocked the strip is
        // repainted once at the end instead of at each step.
        const QSignalBlocker blocker(pList);
        m_list.ResetContent();
        for (int i = 0; i < m_templates.count; ++i) {
            const int nRow = m_list.AddString(m_templates.templates[i].name);
            m_list.SetItemData(nRow, static_cast<DWORD_PTR>(m_templates.templates[i].colour));
        }
        // A selection past the new end is dropped: row 5 in a list that now has 4 rows becomes -1.
        m_list.SetCurSel(nSelected < m_list.GetCount() ? nSelected : -1);
    }
    m_list.SetTopIndex(nTop);
    RepaintStrip();
}

void CInstrumentTemplatesDialog::OnInstrumentScheme()
{
    // An open edit is committed first because the program combo, which may be its editor, is
    // cleared below and would lose its index.
    if (IsEditing())
        CommitEdit();
    if (auto* pScheme = TemplatesItem<QComboBox>(*this, IDC_INSTRUMENT_SCHEME); pScheme != nullptr
                                                                              && pScheme->currentIndex() >= 0)
        m_templates.instrumentScheme = static_cast<short>(pScheme->currentIndex());
    FillList();
    if (auto* pPrograms = TemplatesItem<QComboBox>(*this, IDC_PROGRAM_EDITOR)) {
        pPrograms->clear();
        // The item's index is the program number; OpenEditor and CommitEdit pass one for the other
        // without a table.
        for (int n = 0; n < TEMPLATE_PROGRAMS; ++n)
            pPrograms->addItem(GetInstrumentName(n, m_templates.instrumentScheme).ToQString());
    }
}

// Works as OnInstrumentScheme does, with the stored scheme offset by 7: "RolandGS" at index 2 is
// stored as 9. FillList runs because percussion rows show names from this scheme.
void CInstrumentTemplatesDialog::OnDrumScheme()
{
    if (IsEditing())
        CommitEdit();
    if (auto* pScheme = TemplatesItem<QComboBox>(*this, IDC_DRUM_SCHEME); pScheme != nullptr
                                                                        && pScheme->currentIndex() >= 0)
        m_templates.drumScheme = static_cast<short>(pScheme->currentIndex() + TEMPLATE_FIRST_DRUM_SCHEME);
    FillList();
    if (auto* pDrums = TemplatesItem<QComboBox>(*this, IDC_DRUM_EDITOR)) {
        pDrums->clear();
        for (int n = 0; n < TEMPLATE_PROGRAMS; ++n)
            pDrums->addItem(GetDrumName(n, m_templates.drumScheme).ToQString());
    }
}

// The left edges of the last three headers in list coordinates. Column 0 ends at the first bound
// and the last column starts at the third, so with the initial values x 200 lies in column 1.
// Those values remain where the list or a header is not found.
std::array<int, 3> CInstrumentTemplatesDialog::ColumnBoundaries() const
{
    std::array<int, 3> bounds = {160, 240, 350};
    const QListWidget* pList = TemplatesList(*this);
    if (pList == nullptr)
        return bounds;
    const int headerIds[] = {IDC_HEADER_ABBREVIATION, IDC_HEADER_INSTRUMENT, IDC_HEADER_TRANSPOSE};
    for (int i = 0; i < 3; ++i) {
        if (const QWidget* pHeader = tv::GetDlgItem(m_hWnd, headerIds[i]))
            bounds[static_cast<size_t>(i)] = TemplatesMapBetween(pHeader, pList, QPoint(0, 0)).x();
    }
    return bounds;
}

void CInstrumentTemplatesDialog::DrawTemplateRow(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr)
        return;
    const int nRow = static_cast<int>(lpDrawItemStruct->itemID);
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    // The list can ask for a row the set does not have, so the index is checked before it reaches
    // the array.
    if (pDC == nullptr || nRow < 0 || nRow >= m_templates.count)
        return;
    const CInstrumentTemplate& entry = m_templates.templates[nRow];
    const bool bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    const CRect rect(lpDrawItemStruct->rcItem);
    pDC->FillSolidRect(&rect, GetThemeColor(bSelected ? THEME_HIGHLIGHT : THEME_BASE));
    COLORREF crText = GetThemeColor(bSelected ? THEME_HIGHLIGHT_TEXT : THEME_TEXT);
    // Set after the selection's colour, so a percussion row keeps its own text colour even when
    // highlighted.
    if (entry.percussion)
        crText = PERCUSSION_TEXT_COLOR;
    const COLORREF crOld = pDC->SetTextColor(crText);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const std::array<int, 3> bounds = ColumnBoundaries();
    // The order is that of the columns. A percussion row's program is a drum, named by the drum
    // scheme, and its transpose cell stays empty, just as EditorOf gives that cell no editor.
    const CString texts[COLUMN_COUNT] = {
        CString(std::string(FieldText(entry.name)).c_str()),
        CString(std::string(FieldText(entry.abbreviation)).c_str()),
        entry.percussion ? GetDrumName(entry.program, m_templates.drumScheme)
                         : GetInstrumentName(entry.program, m_templates.instrumentScheme),
        entry.percussion ? CString() : [&] {
            CString strTranspose;
            strTranspose.Format("%d", entry.transpose);
            return strTranspose;
        }()};
    for (int nColumn = 0; nColumn < COLUMN_COUNT; ++nColumn) {
        // With bounds 160, 240 and 350 and a row starting at 0, column 2 runs from 240 to 350 and
        // its text starts at 242.
        const int nLeft = rect.left + (nColumn == 0 ? 0 : bounds[static_cast<size_t>(nColumn - 1)]);
        const int nRight = nColumn < 3 ? rect.left + bounds[static_cast<size_t>(nColumn)] : rect.right;
        CRect cell(nLeft + TEMPLATE_CELL_INSET, rect.top, nRight, rect.bottom);
        // The cell being edited is left blank, so its old text does not show around the editor.
        if (IsEditing() && nRow == m_nEditRow && nColumn == m_nEditColumn)
            continue;
        pDC->DrawText(texts[nColumn], -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(crOld);
}

void CInstrumentTemplatesDialog::RepaintStrip()
{
    // update only queues a paint, so repeated calls before the next paint cost a single one.
    if (QWidget* pStrip = tv::GetDlgItem(m_hWnd, IDC_COLORS))
        pStrip->update();
}

// The row beside a height in the strip, or -1 below the last row or in an empty list. The row
// height is measured between the first two rows; with a single row there is nothing to measure,
// and any point gives row 0.
int CInstrumentTemplatesDialog::RowOfStripPoint(int y) const
{
    QListWidget* pList = TemplatesList(*this);
    QWidget* pStrip = tv::GetDlgItem(m_hWnd, IDC_COLORS);
    if (pList == nullptr || pStrip == nullptr || pList->count() == 0)
        return -1;
    const QRect first = pList->visualItemRect(pList->item(0));
    const int nPitch = pList->count() < 2 ? 0 : pList->visualItemRect(pList->item(1)).top() - first.top();
    if (nPitch <= 0)
        return 0;
    // Rows are measured from the list's first visible row, level with the strip's top.
    const int nStripTop = TemplatesMapBetween(pList->viewport(), pStrip, QPoint(0, 0)).y();
    // With rows 18 high, the strip level with the list and row 3 on top, y 40 gives 39.9 / 18, cut
    // to 2, and so row 5. The 0.1 makes a point exactly on an edge count to the row above: y 36
    // gives 1, not 2.
    const int nRow = static_cast<int>((y - nStripTop - 0.1) / nPitch) + std::max(m_list.GetTopIndex(), 0);
    if (nRow < 0)
        return 0;
    return nRow < pList->count() ? nRow : -1;
}

// Any open edit is committed before the click is looked at. A click in the strip only selects the
// row; one in the list also opens the editor of the cell it hit.
void CInstrumentTemplatesDialog::OnLButtonDown(UINT, CPoint point)
{
    if (IsEditing())
        CommitEdit();
    QListWidget* pList = TemplatesList(*this);
    QWidget* pStrip = tv::GetDlgItem(m_hWnd, IDC_COLORS);
    const QPoint at(point.x, point.y);
    if (pStrip != nullptr && TemplatesRectInDialog(pStrip, m_hWnd).contains(at)) {
        const int nRow = RowOfStripPoint(pStrip->mapFrom(m_hWnd, at).y());
        if (nRow >= 0)
            m_list.SetCurSel(nRow);
        return;
    }
    if (pList == nullptr || !TemplatesRectInDialog(pList->viewport(), m_hWnd).contains(at))
        return;
    const QPoint inList = pList->viewport()->mapFrom(m_hWnd, at);
    QListWidgetItem* pItem = pList->itemAt(inList);
    if (pItem == nullptr)
        return;
    const int nRow = pList->row(pItem);
    m_list.SetCurSel(nRow);
    const std::array<int, 3> bounds = ColumnBoundaries();
    // The first bound to the right of the point gives the column; a point beyond all three is in
    // the last one. At initial bounds, x 240 is already column 2.
    int nColumn = COLUMN_TRANSPOSE;
    for (int i = 0; i < 3; ++i) {
        if (inList.x() < bounds[static_cast<size_t>(i)]) {
            nColumn = i;
            break;
        }
    }
    // For the transpose cell of a percussion row this opens nothing, and the row just stays
    // selected.
    OpenEditor(nRow, nColumn);
}

// Only the strip answers a double-click.
void CInstrumentTemplatesDialog::OnLButtonDblClk(UINT, CPoint point)
{
    QWidget* pStrip = tv::GetDlgItem(m_hWnd, IDC_COLORS);
    const QPoint at(point.x, point.y);
    if (pStrip == nullptr || !TemplatesRectInDialog(pStrip, m_hWnd).contains(at))
        return;
    const int nRow = RowOfStripPoint(pStrip->mapFrom(m_hWnd, at).y());
    if (nRow < 0)
        return;
    CTVColorDlg dlg(static_cast<COLORREF>(reinterpret_cast<uintptr_t>(m_list.GetItemDataPtr(nRow))));
    if (dlg.DoModal() == IDOK) {
        // The colour goes into the row's item data alone; OnOK copies it into the set.
        m_list.SetItemData(nRow, static_cast<DWORD_PTR>(dlg.GetColor()));
        RepaintStrip();
    }
}

// Name and abbreviation share one text editor, while the instrument cell's editor depends on
// whether the row is percussion. Opening, committing and closing each look the editor up again, so
// that flag must not change during an edit.
CWnd* CInstrumentTemplatesDialog::EditorOf(int nColumn, int nRow) const
{
    const bool bPercussion = nRow >= 0 && nRow < m_templates.count && m_templates.templates[nRow].percussion;
    switch (nColumn) {
    case COLUMN_NAME:
    case COLUMN_ABBREVIATION:
        return const_cast<CInstrumentTemplatesDialog*>(this)->GetDlgItem(IDC_TEXT_EDITOR);
    case COLUMN_INSTRUMENT:
        return const_cast<CInstrumentTemplatesDialog*>(this)->GetDlgItem(bPercussion ? IDC_DRUM_EDITOR
                                                                                     : IDC_PROGRAM_EDITOR);
    default:
        return bPercussion ? nullptr
                           : const_cast<CInstrumentTemplatesDialog*>(this)->GetDlgItem(IDC_TRANSPOSE_EDITOR);
    }
}

// The checks come before any state is set, so a FALSE leaves the dialog as it was, with no edit
// begun.
BOOL CInstrumentTemplatesDialog::OpenEditor(int nRow, int nColumn)
{
    if (nRow < 0 || nRow >= m_templates.count || nColumn < 0 || nColumn >= COLUMN_COUNT)
        return FALSE;
    CWnd* pEditor = EditorOf(nColumn, nRow);
    if (pEditor == nullptr || pEditor->m_hWnd == nullptr)
        return FALSE;
    const CInstrumentTemplate& entry = m_templates.templates[nRow];
    m_nEditColumn = nColumn;
    m_nEditRow = nRow;
    if (auto* pEdit = qobject_cast<QLineEdit*>(pEditor->m_hWnd)) {
        // The limit is set before the text because setText cuts to it: after an abbreviation was
        // edited, a longer name would be shortened.
        pEdit->setMaxLength(nColumn == COLUMN_NAME ? TEMPLATE_NAME_LIMIT : TEMPLATE_ABBREVIATION_LIMIT);
        pEdit->setText(QString::fromUtf8(
            std::string(nColumn == COLUMN_NAME ? FieldText(entry.name) : FieldText(entry.abbreviation)).c_str()));
    } else if (auto* pCombo = qobject_cast<QComboBox*>(pEditor->m_hWnd)) {
        // The transposition is turned into its place in the descending list, and a program is its
        // own index.
        pCombo->setCurrentIndex(nColumn == COLUMN_TRANSPOSE ? MAX_TRANSPOSE - entry.transpose : entry.program);
    }
    GetDlgItem(IDC_ADD)->EnableWindow(FALSE);
    QListWidget* pList = TemplatesList(*this);
    const QRect row = pList->visualItemRect(pList->item(nRow));
    const std::array<int, 3> bounds = ColumnBoundaries();
    const int nLeft = nColumn == 0 ? 0 : bounds[static_cast<size_t>(nColumn - 1)];
    const int nRight = nColumn < 3 ? bounds[static_cast<size_t>(nColumn)] : row.right();
    // The editor is a child of the dialog, not of the list, so the cell's corner is mapped across.
    // At the initial bounds the abbreviation cell gives an editor 80 wide, from 160 to 240; the
    // last column ends at the row's right edge.
    const QPoint topLeft = pList->viewport()->mapTo(m_hWnd, QPoint(nLeft, row.top()));
    pEditor->m_hWnd->setGeometry(topLeft.x(), topLeft.y(), nRight - nLeft, row.height() + TEMPLATE_EDITOR_EXTRA_HEIGHT);
    pEditor->m_hWnd->show();
    pEditor->m_hWnd->raise();
    if (auto* pEdit = qobject_cast<QLineEdit*>(pEditor->m_hWnd))
        pEdit->selectAll();
    // Focus leaves the list before the list is disabled; disabling a focused widget makes Qt move
    // the focus on by itself.
    pEditor->m_hWnd->setFocus();
    // The list stays disabled and without a selection during the edit. CloseEditor restores both,
    // so every edit has to end there.
    m_list.EnableWindow(FALSE);
    m_list.SetCurSel(-1);
    return TRUE;
}

void CInstrumentTemplatesDialog::CommitEdit()
{
    if (!IsEditing())
        return;
    CInstrumentTemplate& entry = m_templates.templates[m_nEditRow];
    CWnd* pEditor = EditorOf(m_nEditColumn, m_nEditRow);
    if (pEditor != nullptr) {
        if (auto* pEdit = qobject_cast<QLineEdit*>(pEditor->m_hWnd)) {
            // The array is kept in a variable so that the pointer passed on stays valid through
            // the call.
            const QByteArray text = pEdit->text().toUtf8();
            if (m_nEditColumn == COLUMN_NAME)
                entry.SetName(text.constData());
            else
                entry.SetAbbreviation(text.constData());
        } else if (auto* pCombo = qobject_cast<QComboBox*>(pEditor->m_hWnd); pCombo != nullptr
                                                                           && pCombo->currentIndex() >= 0) {
            // The reverse of the mapping in OpenEditor. A combo without a current item leaves the
            // template's value as it was.
            if (m_nEditColumn == COLUMN_TRANSPOSE)
                entry.transpose = static_cast<short>(MAX_TRANSPOSE - pCombo->currentIndex());
            else
                entry.program = static_cast<short>(pCombo->currentIndex());
        }
    }
    CloseEditor();
}

// Ends the edit without reading the editor, so called alone it discards what was typed. CommitEdit
// writes the value first and then comes here.
void CInstrumentTemplatesDialog::CloseEditor()
{
    if (!IsEditing())
        return;
    const int nRow = m_nEditRow;
    const int nTop = m_list.GetTopIndex();
    QListWidget* pList = TemplatesList(*this);
    {
        const QSignalBlocker blocker(pList);
        // The colour lives only in the item data, which goes with the deleted row, so it is read
        // first and set on the new one. Replacing the row brings its text up to date with the
        // template's name.
        const auto colour = reinterpret_cast<uintptr_t>(m_list.GetItemDataPtr(nRow));
        m_list.DeleteString(static_cast<UINT>(nRow));
        m_list.InsertString(nRow, m_templates.templates[nRow].name);
        m_list.SetItemData(nRow, static_cast<DWORD_PTR>(colour));
    }
    if (CWnd* pEditor = EditorOf(m_nEditColumn, nRow); pEditor != nullptr && pEditor->m_hWnd != nullptr)
        pEditor->m_hWnd->hide();
    // The edit has to be over before EnableAdd, which keeps Add off while editing, and before the
    // row is drawn, which skips the cell being edited. The editor was looked up above, while row
    // and column were still those of the edit.
    m_nEditRow = -1;
    m_list.SetTopIndex(nTop);
    m_list.SetCurSel(nRow);
    m_list.EnableWindow(TRUE);
    EnableAdd();
    RepaintStrip();
}

void CInstrumentTemplatesDialog::OnAdd()
{
    if (m_templates.count >= MAX_INSTRUMENT_TEMPLATES)
        return;
    if (IsEditing())
        CommitEdit();
    const int nIndex = m_templates.AddTemplate();
    if (nIndex < 0)
        return;
    CInstrumentTemplate& entry = m_templates.templates[nIndex];
    // A new template starts with the first three bytes of its given name, as "Pia" from "Piano".
    entry.SetAbbreviation(std::string(FieldText(entry.name)).substr(0, 3).c_str());
    entry.percussion = false;
    entry.colour = 0;
    // The row is appended as the template was, and the colour 0 is set in both places. The name's
    // editor then opens with its text selected, so typing replaces it.
    const int nRow = m_list.AddString(entry.name);
    m_list.SetItemData(nRow, 0);
    m_list.SetCurSel(nRow);
    RepaintStrip();
    OpenEditor(nRow, COLUMN_NAME);
}

// The selection is read before FillList, which drops it when its row is gone; here the first row
// is selected instead.
void CInstrumentTemplatesDialog::RefillAfterLoad()
{
    const int nSelected = m_list.GetCurSel();
    FillList();
    m_list.SetCurSel(nSelected >= 0 && nSelected < m_list.GetCount() ? nSelected : 0);
    RepaintStrip();
}

// A failed save is reported to the user but not to the caller, which goes on with the set in
// memory.
void CInstrumentTemplatesDialog::SaveDefaultList()
{
    const CString strPath = PathInAppDataDir(INSTRUMENT_TEMPLATES_FILE);
    if (m_templates.Save(strPath))
        return;
    CString strMessage;
    strMessage.Format(IDS_TEMPLATE_FILE_NOT_WRITTEN, INSTRUMENT_TEMPLATES_FILE);
    AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
}

void CInstrumentTemplatesDialog::OnDefault()
{
    // The whole list is about to be replaced, so an open edit is dropped, not committed.
    if (IsEditing())
        CloseEditor();
    const CString strPath = PathInAppDataDir(INSTRUMENT_TEMPLATES_FILE);
    // A missing file leads straight to the built-in list, which is then written so that the next
    // load finds a file.
    if (!m_templates.Load(strPath)) {
        // A file that is there but damaged is the user's: it is replaced
        // only when the user agrees.
        if (QFileInfo::exists(strPath.ToQString())) {
            CString strPrompt;
            strPrompt.Format(IDS_TEMPLATE_FILE_DAMAGED, INSTRUMENT_TEMPLATES_FILE);
            if (AfxMessageBox(strPrompt, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
        m_templates.ResetToBuiltIn();
        SaveDefaultList();
    }
    RefillAfterLoad();
}

// Goes back to the built-in list without asking, and writes the file at once, so cancelling the
// dialog does not bring the earlier file back.
void CInstrumentTemplatesDialog::OnResetDefault()
{
    if (IsEditing())
        CloseEditor();
    m_templates.ResetToBuiltIn();
    SaveDefaultList();
    RefillAfterLoad();
}

void CInstrumentTemplatesDialog::OnOK()
{
    // While a cell is edited, OK only commits it and the dialog stays open; the next OK closes it.
    if (IsEditing()) {
        CommitEdit();
        return;
    }
    // The colours are copied back first, as both the file saved below and the set Run hands to its
    // caller take them from the templates.
    for (int nRow = 0; nRow < m_list.GetCount() && nRow < m_templates.count; ++nRow)
        m_templates.templates[nRow].colour =
            static_cast<DWORD>(reinterpret_cast<uintptr_t>(m_list.GetItemDataPtr(nRow)));
    const int nSelected = m_list.GetCurSel();
    // With no row selected the flag is false and the name empty.
    m_bHasSelection = nSelected >= 0 && nSelected < m_templates.count;
    m_strSelectedName = m_bHasSelection ? CString(std::string(FieldText(m_templates.templates[nSelected].name)).c_str())
                                        : CString();
    if (IsDlgButtonChecked(IDC_APPLY_SETTINGS) != 0)
        SaveDefaultList();
    CDialog::OnOK();
}

void CInstrumentTemplatesDialog::OnCancel()
{
    // The first Cancel only drops the open edit; the next one closes the dialog.
    if (IsEditing()) {
        CloseEditor();
        return;
    }
    CDialog::OnCancel();
}

} // namespace tv
