/*
 * Edits one page record through a Qt form whose edits, spin boxes, combos and preview are kept in
 * step with it. Typing, spinning, choosing and dragging end up in the record, and the other views
 * are refreshed from it. Those refreshes make widgets signal back, so edit and combo writes run
 * under suppression bits and spin box writes under signal blockers. Mouse moves climb from the
 * preview to the dialog, are mapped to page units and become hover flags, which pick the cursor
 * and the margins a drag moves. Margins may stop fitting the page while editing; OnOK is where
 * that is refused.
 */
#include "UI/PageTemplateSettings.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertiesOwner.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tv {

namespace {

using PageEditor = CPageTemplateSettings;

constexpr int LENGTH_SPIN_WIDTH = 15;

// Spin ranges in tenths of the unit: inches, centimetres.
constexpr int SIZE_SPIN_MIN[] = {40, 100};
// Index 0 is inches and 1 is centimetres, so a page side spins from 4.0 to 16.0 inches or from
// 10.0 to 40.0 cm. The limits bind the spin boxes alone: a typed length outside them still reaches
// the record.
constexpr int SIZE_SPIN_MAX[] = {160, 400};
constexpr int MARGIN_SPIN_MAX[] = {160, 400};

// An id listed here also needs a case in SetRecordValue, and its spin box takes the id plus
// SPIN_OFFSET: 1152 to 1157 pair with 1168 to 1173, which must stay clear of the other control
// ids.
constexpr int PAGE_LENGTH_EDITS[] = {PageEditor::IDC_WIDTH, PageEditor::IDC_HEIGHT, PageEditor::IDC_LEFT, PageEditor::IDC_RIGHT, PageEditor::IDC_TOP, PageEditor::IDC_BOTTOM};
constexpr int PAGE_UNIT_LABELS[] = {PageEditor::IDC_UNIT_TOP,    PageEditor::IDC_UNIT_LEFT,  PageEditor::IDC_UNIT_BOTTOM,
                                    PageEditor::IDC_UNIT_RIGHT,  PageEditor::IDC_UNIT_WIDTH, PageEditor::IDC_UNIT_HEIGHT};

// The context string has to stay the same as in the translation files; Qt returns the source text
// when it finds no translation.
QString PageEditorText(const char* pszText)
{
    return QCoreApplication::translate("CPageTemplateSettings", pszText);
}

bool IsSizeEdit(int nEditId)
{
    return nEditId == PageEditor::IDC_WIDTH || nEditId == PageEditor::IDC_HEIGHT;
}

// A line edit, its narrow spin box and its unit label, wired to the editor.
struct tagPageLengthCell {
    int nRow;
    int nColumn;
    // The unit label has a cell of its own, because it stands beside some fields and below others:
    // {3, 0, 5, 0} puts the field in row 3 and its unit in row 5 of the same column.
    int nUnitRow;
    int nUnitColumn;
};

// Edit and spin box signal into OnEditChange and OnSpinChange, each of which writes the other
// widget. The loop is broken in those handlers, not here, so code that sets either widget must
// suppress or block its signal as well.
void AddPageLengthField(CPageTemplateSettings* pDlg, QWidget* pParent, QGridLayout* pGrid, tagPageLengthCell cell,
                        const char* pszName, int nEditId, int nUnitId, const char* pszUnitName)
{
    auto* pBox = new QHBoxLayout;
    pBox->setSpacing(0);
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(QStringLiteral("lineEdit") + pszName);
    RegisterDialogItem(pEdit, nEditId, CONTROL_KIND_EDIT);
    auto* pSpin = new TVQtSpinBox(pParent);
    pSpin->setObjectName(QStringLiteral("spinBox") + pszName);
    pSpin->setMaximumWidth(LENGTH_SPIN_WIDTH);
    pSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    RegisterDialogItem(pSpin, nEditId + PageEditor::SPIN_OFFSET, CONTROL_KIND_SPIN);
    pEdit->installEventFilter(new TVQtStepSpinFilter(pSpin, pEdit));
    // Passing the dialog object as context makes Qt drop the connection when that object is
    // destroyed, so the lambda cannot run with a dangling pDlg.
    QObject::connect(pSpin, &QSpinBox::valueChanged, pDlg, [pDlg, nEditId](int) { pDlg->OnSpinChange(nEditId + PageEditor::SPIN_OFFSET); });
    QObject::connect(pEdit, &QLineEdit::textChanged, pDlg, [pDlg, nEditId](const QString&) { pDlg->OnEditChange(nEditId); });
    pBox->addWidget(pEdit);
    pBox->addWidget(pSpin);
    pGrid->addLayout(pBox, cell.nRow, cell.nColumn);
    // The text only holds the place until OnInitDialog writes the unit in use into the label.
    auto* pUnit = new QLabel(PageEditorText("inches"), pParent);
    pUnit->setObjectName(pszUnitName);
    RegisterDialogItem(pUnit, nUnitId, CONTROL_KIND_STATIC);
    pGrid->addWidget(pUnit, cell.nUnitRow, cell.nUnitColumn);
}

QLabel* AddPageEditorLabel(QWidget* pParent, QGridLayout* pGrid, int nRow, int nColumn, const char* pszName,
                           const char* pszText)
{
    auto* pLabel = new QLabel(PageEditorText(pszText), pParent);
    pLabel->setObjectName(pszName);
    pGrid->addWidget(pLabel, nRow, nColumn);
    return pLabel;
}

// Called through the factory registered in the constructor. The controls get their ids here, and
// the later lookups by id depend on them; values, ranges and units are filled in by OnInitDialog.
TVQtDialog* BuildPageTemplateForm(CPageTemplateSettings* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CPageTemplateSettings");
    pDialog->setWindowTitle(PageEditorText("Page Margins"));
    pDialog->resize(588, 346);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    auto* pMargins = new QGroupBox(PageEditorText("Margins"), pForm);
    pMargins->setObjectName("groupBoxMargins");
    auto* pMarginGrid = new QGridLayout(pMargins);
    AddPageEditorLabel(pMargins, pMarginGrid, 0, 2, "label", "Top:");
    AddPageLengthField(pDlg, pMargins, pMarginGrid, {0, 5, 0, 6}, "TopMargin", PageEditor::IDC_TOP, PageEditor::IDC_UNIT_TOP, "labelUnitTopMargin");
    AddPageEditorLabel(pMargins, pMarginGrid, 2, 0, "label_8", "Left:");
    AddPageLengthField(pDlg, pMargins, pMarginGrid, {3, 0, 5, 0}, "LeftMargin", PageEditor::IDC_LEFT, PageEditor::IDC_UNIT_LEFT,
                       "labelUnitLeftMargin");
    auto* pPreview = new TVQtPaintFrame(pMargins);
    pPreview->setObjectName("framePagePreview");
    pPreview->setFrameShape(QFrame::WinPanel);
    pPreview->setFrameShadow(QFrame::Sunken);
    pPreview->setMinimumSize(200, 200);
    RegisterDialogItem(pPreview, PageEditor::IDC_PREVIEW, CONTROL_KIND_STATIC);
    // The frame covers rows 1 to 6 and columns 1 to 7, which leaves row 0 for the top margin, row
    // 7 for the bottom one, and columns 0 and 8 for left and right.
    pMarginGrid->addWidget(pPreview, 1, 1, 6, 7);
    AddPageEditorLabel(pMargins, pMarginGrid, 2, 8, "label_5", "Right:");
    AddPageLengthField(pDlg, pMargins, pMarginGrid, {3, 8, 5, 8}, "RightMargin", PageEditor::IDC_RIGHT, PageEditor::IDC_UNIT_RIGHT,
                       "labelUnitRightMargin");
    AddPageEditorLabel(pMargins, pMarginGrid, 7, 2, "label_4", "Bottom:");
    AddPageLengthField(pDlg, pMargins, pMarginGrid, {7, 5, 7, 6}, "BottomMargin", PageEditor::IDC_BOTTOM, PageEditor::IDC_UNIT_BOTTOM, "labelUnitBottomMargin");
    pGrid->addWidget(pMargins, 0, 0, 4, 1);

    auto* pName = new QLineEdit(PageEditorText("New Layout"), pForm);
    pName->setObjectName("lineEditName");
    RegisterDialogItem(pName, PageEditor::IDC_NAME, CONTROL_KIND_EDIT);
    pGrid->addWidget(pName, 0, 1);

    auto* pLayout = new QGroupBox(PageEditorText("Page Layout"), pForm);
    pLayout->setObjectName("groupBoxPageLayout");
    auto* pLayoutGrid = new QGridLayout(pLayout);
    AddPageEditorLabel(pLayout, pLayoutGrid, 0, 0, "label_9", "Page Width:");
    AddPageLengthField(pDlg, pLayout, pLayoutGrid, {1, 0, 1, 2}, "PageWidth", PageEditor::IDC_WIDTH, PageEditor::IDC_UNIT_WIDTH, "labelUnitPageWidth");
    AddPageEditorLabel(pLayout, pLayoutGrid, 2, 0, "label_11", "Page Height:");
    AddPageLengthField(pDlg, pLayout, pLayoutGrid, {3, 0, 3, 2}, "PageHeight", PageEditor::IDC_HEIGHT, PageEditor::IDC_UNIT_HEIGHT, "labelUnitPageHeight");
    AddPageEditorLabel(pLayout, pLayoutGrid, 4, 0, "label_13", "Type of Page:");
    auto* pPaper = new QComboBox(pLayout);
    pPaper->setObjectName("comboBoxType");
    // The list index is stored in the record as paperKind and set from it, so the order of these
    // entries must match the paper kind values. The orientation list below follows the same rule.
    for (const char* pszPaper : {"Letter (8.5 x 11 in.)", "A4 (210 x 297 mm)", "Legal (8.5 x 14 in.)", "Custom"})
        pPaper->addItem(PageEditorText(pszPaper));
    RegisterDialogItem(pPaper, PageEditor::IDC_PAPER, CONTROL_KIND_COMBO);
    pLayoutGrid->addWidget(pPaper, 5, 0, 1, 3);
    AddPageEditorLabel(pLayout, pLayoutGrid, 6, 0, "label_14", "Orientation:");
    auto* pOrientation = new QComboBox(pLayout);
    pOrientation->setObjectName("comboBoxOrientation");
    for (const char* pszOrientation : {"Portrait", "Landscape"})
        pOrientation->addItem(PageEditorText(pszOrientation));
    RegisterDialogItem(pOrientation, PageEditor::IDC_ORIENTATION, CONTROL_KIND_COMBO);
    pLayoutGrid->addWidget(pOrientation, 7, 0, 1, 3);
    // Connected after the lists are filled: the first item added to an empty combo moves its index
    // from -1 to 0, which would run the handler and overwrite the record with the first paper.
    QObject::connect(pPaper, &QComboBox::currentIndexChanged, pDlg, [pDlg](int) { pDlg->OnSelchangePaperType(); });
    QObject::connect(pOrientation, &QComboBox::currentIndexChanged, pDlg, [pDlg](int) { pDlg->OnSelchangeOrientation(); });
    pGrid->addWidget(pLayout, 1, 1);
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtonBox->setObjectName("buttonBox");
    pButtonBox->setCenterButtons(true);
    pDialog->setButtonBox(pButtonBox);
    pGrid->addWidget(pButtonBox, 3, 1);
    // Until this point the unique_ptr owns the half-built form; from here on the caller does.
    return pDialog.release();
}

// Move events over the watched widget go on to the dialog.
void PassPageEditorMoves(QWidget* pWidget)
{
    auto* pFilter = new LambdaEventFilter(pWidget);
    // Qt offers an ignored mouse event to the parent widget next, and returning false lets the
    // normal delivery go on.
    pFilter->AddHandler(QEvent::MouseMove, [](QObject*, QEvent* pEvent) {
        pEvent->ignore();
        return false;
    });
    pWidget->installEventFilter(pFilter);
    // Without tracking Qt sends moves only while a button is down, and the margin under an idle
    // pointer would go unnoticed.
    pWidget->setMouseTracking(true);
}

} // namespace

CPageTemplateSettings::CPageTemplateSettings(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildPageTemplateForm(this); });
}

CPageTemplateSettings::~CPageTemplateSettings()
{
    DetachPreview();
}

// Undoes the SetOwner of AttachControls. The frame holds a pointer to m_preview, a member of this
// object, so it has to be cleared while m_hWnd still leads to the frame; without a window there is
// nothing to clear.
void CPageTemplateSettings::DetachPreview()
{
    if (m_hWnd == nullptr)
        return;
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_PREVIEW)))
        pFrame->SetOwner(nullptr);
}

BOOL CPageTemplateSettings::DestroyWindow()
{
    // Before the base call, because the frame is looked up through the window that the call
    // destroys.
    DetachPreview();
    return CDialog::DestroyWindow();
}

int CPageTemplateSettings::GetPageUnits()
{
    return GetSettingInt(PROPERTY_PAGE_UNITS);
}

// At 360 units to the millimetre an inch is 9144 and a centimetre 3600. Every page unit setting
// other than 0 counts as centimetres.
int CPageTemplateSettings::UnitLength()
{
    return GetPageUnits() == 0 ? UNITS_PER_INCH : 10 * UNITS_PER_MM;
}

void CPageTemplateSettings::SetPaperSize()
{
    if (m_record.paperKind >= PAPER_LETTER && m_record.paperKind <= PAPER_LEGAL)
        GetStandardPaperSize(m_record.paperKind, m_record.width, m_record.height);
    // The braces choose the minmax overload that returns copies. The two-argument form returns
    // references into the record, and the first assignment below would then change the value for
    // the second. Legal paper in landscape, for example, becomes 128016 wide and 77724 high.
    const auto [nSmaller, nLarger] = std::minmax({m_record.width, m_record.height});
    const bool bLandscape = m_record.orientation == ORIENTATION_LANDSCAPE;
    m_record.width = bLandscape ? nLarger : nSmaller;
    m_record.height = bLandscape ? nSmaller : nLarger;
}

// Null before the window exists and for an id that is no line edit, so callers test the result.
QLineEdit* CPageTemplateSettings::Edit(int nEditId) const
{
    return m_hWnd != nullptr ? qobject_cast<QLineEdit*>(tv::GetDlgItem(m_hWnd, nEditId)) : nullptr;
}

QSpinBox* CPageTemplateSettings::Spin(int nEditId) const
{
    return m_hWnd != nullptr ? qobject_cast<QSpinBox*>(tv::GetDlgItem(m_hWnd, nEditId + SPIN_OFFSET)) : nullptr;
}

int CPageTemplateSettings::GetEditValue(int nEditId) const
{
    const QLineEdit* pEdit = Edit(nEditId);
    if (pEdit == nullptr)
        return 0;
    // Read as atof reads: the leading number, 0 when there is none.
    const double dValue = std::atof(pEdit->text().toUtf8().constData());
    // The cast cuts off the fraction: 8.3 inches is 75895.2 and gives 75895.
    return static_cast<int>(dValue * UnitLength());
}

// Shows a length without changing the record, which matters because the text is rounded to a
// tenth. An A4 width of 75600 is 8.27 inches and shows as 8.3; read back, it would turn into
// 75895.
void CPageTemplateSettings::SetEditValue(int nEditId, int nLength)
{
    const double dUnits = double(nLength) / UnitLength();
    if (QLineEdit* pEdit = Edit(nEditId)) {
        // textChanged arrives inside setText, so holding the bit for this one call is enough to
        // stop OnEditChange from storing the rounded number.
        m_nSuppress |= SUPPRESS_EDIT;
        pEdit->setText(QString::asprintf("%.1f", dUnits));
        m_nSuppress &= ~SUPPRESS_EDIT;
    }
    if (QSpinBox* pSpin = Spin(nEditId)) {
        const TVQtSignalBlocker blocker({pSpin});
        // Adding 0.5 rounds to the nearest tenth, as the text does: 82.68 becomes 83. The box
        // clamps a value outside its range.
        pSpin->setValue(static_cast<int>(dUnits * 10 + 0.5));
    }
}

void CPageTemplateSettings::SetRecordValue(int nEditId, int nLength)
{
    switch (nEditId) {
    case IDC_WIDTH:
        m_record.width = nLength;
        break;
    case IDC_HEIGHT:
        m_record.height = nLength;
        break;
    case IDC_LEFT:
        m_record.leftMargin = nLength;
        break;
    case IDC_RIGHT:
        m_record.rightMargin = nLength;
        break;
    case IDC_TOP:
        m_record.topMargin = nLength;
        break;
    case IDC_BOTTOM:
        m_record.bottomMargin = nLength;
        break;
    default:
        break;
    }
}

void CPageTemplateSettings::UpdatePreview()
{
    m_preview.SetPage(CSize(m_record.width, m_record.height),
                      CRect(m_record.leftMargin, m_record.topMargin, m_record.rightMargin, m_record.bottomMargin), 1);
}

// Needs the window. Ranges are set before values, since a spin box clamps whatever it is given to
// the range it has at that moment.
void CPageTemplateSettings::UpdateControls(bool bRecordName)
{
    const int nUnit = GetPageUnits() == 0 ? 0 : 1;
    for (const int nEditId : PAGE_LENGTH_EDITS) {
        if (QSpinBox* pSpin = Spin(nEditId)) {
            // A new range can push the box's old value to a limit. Unblocked, that change would
            // run OnSpinChange and put the limit into the edit and the record.
            const TVQtSignalBlocker blocker({pSpin});
            pSpin->setRange(IsSizeEdit(nEditId) ? SIZE_SPIN_MIN[nUnit] : 0,
                            IsSizeEdit(nEditId) ? SIZE_SPIN_MAX[nUnit] : MARGIN_SPIN_MAX[nUnit]);
        }
    }
    SetEditValue(IDC_WIDTH, m_record.width);
    SetEditValue(IDC_HEIGHT, m_record.height);
    SetEditValue(IDC_LEFT, m_record.leftMargin);
    SetEditValue(IDC_RIGHT, m_record.rightMargin);
    SetEditValue(IDC_TOP, m_record.topMargin);
    SetEditValue(IDC_BOTTOM, m_record.bottomMargin);

    // Setting an index would otherwise run the selection handlers, which write the record. A value
    // outside the list selects nothing (-1) and must not be stored back in that form.
    m_nSuppress |= SUPPRESS_COMBO;
    if (auto* pPaper = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_PAPER)))
        pPaper->setCurrentIndex(m_record.paperKind >= 0 && m_record.paperKind < pPaper->count() ? m_record.paperKind : -1);
    if (auto* pOrientation = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_ORIENTATION)))
        pOrientation->setCurrentIndex(
            m_record.orientation >= 0 && m_record.orientation < pOrientation->count() ? m_record.orientation : -1);
    m_nSuppress &= ~SUPPRESS_COMBO;

    if (bRecordName) {
        m_strName = CString(m_record.name);
        m_strName.TrimLeft();
        m_strName.TrimRight();
    } else {
        // UpdateData below rewrites the name box from m_strName, so the typed text is fetched
        // first or it would be lost.
        GetDlgItemText(IDC_NAME, m_strName);
    }
    UpdateData(FALSE);

    // A standard paper dictates width and height, so both can be edited for the custom kind alone.
    const BOOL bCustom = m_record.paperKind == PAPER_CUSTOM;
    for (const int nEditId : {IDC_WIDTH, IDC_HEIGHT}) {
        if (QLineEdit* pEdit = Edit(nEditId))
            pEdit->setEnabled(bCustom);
        if (QSpinBox* pSpin = Spin(nEditId))
            pSpin->setEnabled(bCustom);
    }
}

void CPageTemplateSettings::AttachControls()
{
    CDialog::AttachControls();
    // The preview paints the frame.
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_PREVIEW)))
        pFrame->SetOwner(&m_preview);
}

BOOL CPageTemplateSettings::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    FilterQtEvents({QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease, TVQtSetCursorEvent::kType});
    m_hWnd->setMouseTracking(true);
    // An ignored move climbs one parent at a time, from the frame to the group box to the dialog,
    // so both widgets on the way have to pass it on and have tracking switched on.
    for (const char* pszName : {"groupBoxMargins", "framePagePreview"}) {
        if (auto* pWidget = m_hWnd->findChild<QWidget*>(pszName))
            PassPageEditorMoves(pWidget);
    }
    const int nUnits = GetPageUnits();
    const CString strUnit = nUnits == 0 ? LoadStringResource(IDS_PAGE_UNIT_INCHES)
                                        : nUnits == 1 ? LoadStringResource(IDS_PAGE_UNIT_CM) : CString();
    for (const int nLabel : PAGE_UNIT_LABELS)
        SetDlgItemText(nLabel, strUnit);
    UpdatePreview();
    UpdateControls(true);
    return TRUE;
}

void CPageTemplateSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

void CPageTemplateSettings::OnOK()
{
    const tagScorePage& r = m_record;
    // Margins that add up to exactly the page are refused too: on a page 77724 wide, 38862 on each
    // side leaves nothing between them.
    const bool bNegative = std::min({r.leftMargin, r.rightMargin, r.topMargin, r.bottomMargin}) < 0;
    // In 64 bits: typed margins may be as large as an int holds.
    const bool bNoRoom = static_cast<LONGLONG>(r.leftMargin) + r.rightMargin >= r.width
                         || static_cast<LONGLONG>(r.topMargin) + r.bottomMargin >= r.height;
    if (bNegative || bNoRoom) {
        MessageBox(PageEditorText("The margins cannot be negative, and they must leave room to print between them "
                                  "across and down the page.")
                       .toUtf8()
                       .constData(),
                   nullptr, MB_OK | MB_ICONEXCLAMATION);
        // Leaving without the base call keeps the dialog open with the typed values.
        return;
    }
    m_record.name = m_strName.ToStdString();
    CDialog::OnOK();
}

void CPageTemplateSettings::OnSelchangePaperType()
{
    if ((m_nSuppress & SUPPRESS_COMBO) != 0)
        return;
    const auto* pPaper = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_PAPER));
    if (pPaper == nullptr)
        return;
    m_record.paperKind = pPaper->currentIndex();
    // A custom paper keeps the size shown last as the starting point for editing. The margins are
    // left alone even if the new page is too small for them; OnOK checks that.
    SetPaperSize();
    SetEditValue(IDC_WIDTH, m_record.width);
    SetEditValue(IDC_HEIGHT, m_record.height);
    UpdatePreview();
    UpdateControls(false);
}

// Sorts the two sides instead of swapping them, so a page that already lies the chosen way keeps
// its size. The paper kind plays no part, and custom pages turn like standard ones.
void CPageTemplateSettings::OnSelchangeOrientation()
{
    if ((m_nSuppress & SUPPRESS_COMBO) != 0)
        return;
    const auto* pOrientation = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_ORIENTATION));
    if (pOrientation == nullptr)
        return;
    m_record.orientation = pOrientation->currentIndex();
    const auto [nSmaller, nLarger] = std::minmax({m_record.width, m_record.height});
    const bool bLandscape = m_record.orientation == ORIENTATION_LANDSCAPE;
    m_record.width = bLandscape ? nLarger : nSmaller;
    m_record.height = bLandscape ? nSmaller : nLarger;
    SetEditValue(IDC_WIDTH, m_record.width);
    SetEditValue(IDC_HEIGHT, m_record.height);
    UpdatePreview();
    UpdateControls(false);
}

// The spin box counts tenths. A value of 85 becomes the text "8.5", and reading that text back in
// inches stores 77724, so the record agrees with what the edit shows.
void CPageTemplateSettings::OnSpinChange(int nSpinId)
{
    const int nEditId = nSpinId - SPIN_OFFSET;
    const QSpinBox* pSpin = Spin(nEditId);
    QLineEdit* pEdit = Edit(nEditId);
    if (pSpin != nullptr && pEdit != nullptr && pSpin->value() >= pSpin->minimum() && pSpin->value() <= pSpin->maximum()) {
        m_nSuppress |= SUPPRESS_EDIT;
        pEdit->setText(QString::asprintf("%.1f", pSpin->value() / 10.0));
        m_nSuppress &= ~SUPPRESS_EDIT;
        SetRecordValue(nEditId, GetEditValue(nEditId));
    }
    UpdatePreview();
}

// Handles typing; text written by the editor itself returns at the suppression test. The record
// takes the number at each keystroke, even when it is unfinished or out of the spin range.
void CPageTemplateSettings::OnEditChange(int nEditId)
{
    if ((m_nSuppress & SUPPRESS_EDIT) != 0)
        return;
    const int nValue = GetEditValue(nEditId);
    SetRecordValue(nEditId, nValue);
    if (QSpinBox* pSpin = Spin(nEditId)) {
        // The box may clamp: the first "1" of a width of "11" inches puts it at its minimum of
        // 4.0. Blocked, it cannot write that limit over the text still being typed.
        const TVQtSignalBlocker blocker({pSpin});
        pSpin->setValue(static_cast<int>(double(nValue) / UnitLength() * 10 + 0.5));
    }
    UpdatePreview();
}

// Once both windows exist ptClient is set even for a point outside, so callers must go by the
// result.
bool CPageTemplateSettings::MapToPreview(CPoint pointDialog, CPoint& ptClient) const
{
    if (m_preview.m_hWnd == nullptr || m_hWnd == nullptr)
        return false;
    const QPoint pt = m_preview.m_hWnd->mapFrom(m_hWnd, QPoint(pointDialog.x, pointDialog.y));
    ptClient = CPoint(pt.x(), pt.y());
    CRect client;
    m_preview.GetClientRect(&client);
    return client.PtInRect(ptClient) != FALSE;
}

// Gives at most one vertical and one horizontal line, with left tried before right and top before
// bottom; near a corner both are set, and the drag moves two margins at once.
int CPageTemplateSettings::HoverFlagsAt(CPoint ptPage) const
{
    const tagScorePage& r = m_record;
    // The reach to either side of a line is an eighth of the page width, for horizontal lines as
    // well. On a page 77724 wide it is 9715, so a left margin of 9144 is caught from -571 up to,
    // but not including, 18859. A page without width has a reach of 0 and catches nothing.
    const int t = r.width / 8;
    const auto within = [](int v, int nFrom, int nTo) { return v >= nFrom && v < nTo; };
    // Along its length a line is caught from one reach before the margin corner to one reach past
    // it, which is what makes the bands overlap at the corners.
    const int nTop = r.topMargin - t;
    const int nBottom = r.height - r.bottomMargin + t;
    const int nLeft = r.leftMargin - t;
    const int nRight = r.width - r.rightMargin + t;
    int nFlags = 0;
    if (within(ptPage.x, r.leftMargin - t, r.leftMargin + t) && within(ptPage.y, nTop, nBottom))
        nFlags |= HOVER_LEFT;
    else if (within(ptPage.x, r.width - r.rightMargin - t, r.width - r.rightMargin + t) && within(ptPage.y, nTop, nBottom))
        nFlags |= HOVER_RIGHT;
    if (within(ptPage.x, nLeft, nRight) && within(ptPage.y, r.topMargin - t, r.topMargin + t))
        nFlags |= HOVER_TOP;
    else if (within(ptPage.x, nLeft, nRight) && within(ptPage.y, r.height - r.bottomMargin - t, r.height - r.bottomMargin + t))
        nFlags |= HOVER_BOTTOM;
    return nFlags;
}

// Moves the margins named by m_nHover, which stays fixed while the button is down. The upper bound
// is kept at 0 or more because std::clamp needs ordered limits, even when the opposite margin
// exceeds the page. With 77724 wide and a right margin of 9144, the left one stops at 68580; the
// lines may meet, which OnOK then refuses.
void CPageTemplateSettings::DragMargins(CPoint ptPage)
{
    tagScorePage& r = m_record;
    // A dragged line stays on the page and never passes the opposite one.
    const auto within = [](int v, int nExtent, int nOpposite) { return std::clamp(v, 0, std::max(0, nExtent - nOpposite)); };
    if ((m_nHover & HOVER_TOP) != 0) {
        r.topMargin = within(ptPage.y, r.height, r.bottomMargin);
        SetEditValue(IDC_TOP, r.topMargin);
    } else if ((m_nHover & HOVER_BOTTOM) != 0) {
        // Right and bottom margins are measured from the far edge, so the point is turned round
        // first: x 70000 on a page 77724 wide is a right margin of 7724.
        r.bottomMargin = within(r.height - ptPage.y, r.height, r.topMargin);
        SetEditValue(IDC_BOTTOM, r.bottomMargin);
    }
    if ((m_nHover & HOVER_LEFT) != 0) {
        r.leftMargin = within(ptPage.x, r.width, r.rightMargin);
        SetEditValue(IDC_LEFT, r.leftMargin);
    } else if ((m_nHover & HOVER_RIGHT) != 0) {
        r.rightMargin = within(r.width - ptPage.x, r.width, r.leftMargin);
        SetEditValue(IDC_RIGHT, r.rightMargin);
    }
    UpdatePreview();
}

void CPageTemplateSettings::OnMouseMove(UINT nFlags, CPoint point)
{
    CPoint ptClient;
    const bool bInside = MapToPreview(point, ptClient);
    if ((nFlags & MK_LBUTTON) != 0) {
        // Outside the preview the drag pauses: margins and hover flags stay as they were, and the
        // drag goes on when the pointer comes back.
        if (!bInside) {
            CDialog::OnMouseMove(nFlags, point);
            return;
        }
        DragMargins(m_preview.ClientToPage(ptClient));
        return;
    }
    if (!bInside) {
        m_nHover = 0;
        CDialog::OnMouseMove(nFlags, point);
        return;
    }
    // The flags are renewed only with the button up, so a drag that passes near another line does
    // not switch to it.
    m_nHover = HoverFlagsAt(m_preview.ClientToPage(ptClient));
}

void CPageTemplateSettings::OnLButtonDown(UINT nFlags, CPoint point)
{
    CPoint ptClient;
    // Relies on the flags of the last move. Capture keeps the moves coming to the dialog while the
    // pointer strays during the drag.
    if (m_nHover != 0 && MapToPreview(point, ptClient))
        SetCapture();
    CDialog::OnLButtonDown(nFlags, point);
}

void CPageTemplateSettings::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_nHover != 0 && GetCapture() == this)
        ReleaseCapture();
    CPoint ptClient;
    // Released outside the preview, the pointer is over no line any more, so the flags and the
    // resize cursor are dropped at once without waiting for another move.
    if (!MapToPreview(point, ptClient)) {
        m_nHover = 0;
        SetCursor(LoadCursorA(nullptr, IDC_ARROW), m_hWnd);
    }
    CDialog::OnLButtonUp(nFlags, point);
}

BOOL CPageTemplateSettings::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    int nCursor = 0;
    // HoverFlagsAt never sets opposite lines together, so four single lines and four corners are
    // all the cases besides 0.
    switch (m_nHover) {
    case HOVER_BOTTOM:
    case HOVER_TOP:
        nCursor = IDC_SIZENS;
        break;
    case HOVER_RIGHT:
    case HOVER_LEFT:
        nCursor = IDC_SIZEWE;
        break;
    // Opposite corners share a diagonal: the top left and bottom right ones are dragged along the
    // same slanted line.
    case HOVER_BOTTOM | HOVER_RIGHT:
    case HOVER_TOP | HOVER_LEFT:
        nCursor = IDC_SIZENWSE;
        break;
    case HOVER_TOP | HOVER_RIGHT:
    case HOVER_LEFT | HOVER_BOTTOM:
        nCursor = IDC_SIZENESW;
        break;
    default:
        CDialog::OnSetCursor(pWnd, nHitTest, message);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW), m_hWnd);
        return FALSE;
    }
    SetCursor(LoadCursorA(nullptr, static_cast<WORD>(nCursor)), m_hWnd);
    return TRUE;
}

} // namespace tv
