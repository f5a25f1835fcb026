/*
 * Lays out a two-sided grid of score colours, each with a label, a "Change" button and a swatch,
 * plus one check box for printing in colour. A single constant table drives both passes: setupUi
 * walks it to create the widgets, and the page constructor walks it again to register them and
 * connect the buttons. The table index is what links a row to its widgets, so both loops must
 * cover the same table in the same order.
 */
#include "UI/PropertiesColorPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "Settings/DialogPropertiesManager.h"
#include "Settings/PropertyItem.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <iterator>

namespace tv {
namespace {

// Lies outside the range 1552 to 1570 that the colour rows fill completely.
constexpr UINT COLOR_PAGE_PRINT_COLORS = 1539;

// One colour of the grid: its label, property and cell.
struct tagColorPageRow {
    // Untranslated source text; it is translated when the label is built.
    const char* lpszLabel;
    UINT nId;
    int nRow;
    // Selects the right half of the grid, where the cells start at column 5 instead of 0.
    bool bRight;
};

// QT_TRANSLATE_NOOP only marks the strings for extraction, since a constant table cannot call the
// translator. Each pair of row and side must be unique, or two colours would land in the same
// cells. Neither side uses rows 4 and 5. Adding an entry is enough to get a new colour, as the
// arrays and loops take their size from here.
constexpr tagColorPageRow COLOR_PAGE_ROWS[] = {
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Default color"), 1552, 0, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Error"), 1553, 1, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "1st voice"), 1554, 2, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "2nd voice"), 1555, 3, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "3rd voice"), 1556, 6, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "4th voice"), 1557, 7, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Hidden symbol"), 1558, 8, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Margins"), 1569, 9, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Slurs (Legatos)"), 1570, 10, false},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "1st hidden voice"), 1559, 0, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "2nd hidden voice"), 1560, 1, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "3rd hidden voice"), 1562, 2, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "4th hidden voice"), 1563, 3, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Selected"), 1564, 6, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Selected measure"), 1568, 7, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Highlighted"), 1565, 8, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Highlighted Vert. Event"), 1567, 9, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "ZUZ page background"), 1566, 10, true},
    {QT_TRANSLATE_NOOP("PropertiesColorPage", "Image page background"), 1561, 11, true},
};

// Uses the same context as the table's QT_TRANSLATE_NOOP marks; if the two differed, the labels
// would stay untranslated.
QString ColorPageText(const char* lpszText)
{
    return QCoreApplication::translate("PropertiesColorPage", lpszText);
}

struct tagPropertiesColorForm {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBoxColors = nullptr;
    QGridLayout* gridLayout = nullptr;
    // Entry i of both arrays belongs to entry i of COLOR_PAGE_ROWS.
    QPushButton* buttons[std::size(COLOR_PAGE_ROWS)] = {};
    QFrame* swatches[std::size(COLOR_PAGE_ROWS)] = {};
    QGroupBox* groupBoxPrinting = nullptr;
    QVBoxLayout* verticalLayoutPrinting = nullptr;
    QCheckBox* checkBoxPrintColors = nullptr;

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("PropertiesColorPage");
        pForm->resize(634, 483);
        pForm->setWindowTitle(ColorPageText("Form"));
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");
        groupBoxColors = new QGroupBox(ColorPageText("Score colors"), pForm);
        groupBoxColors->setObjectName("groupBoxColors");
        gridLayout = new QGridLayout(groupBoxColors);
        gridLayout->setObjectName("gridLayout");
        // Columns 1 and 6 stretch between label and button on either side, while column 4 is a
        // fixed gap of 10 between the halves. One spacer in row 0 is enough to shape the whole
        // column.
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
        gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 4);
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 6);
        for (size_t i = 0; i < std::size(COLOR_PAGE_ROWS); ++i) {
            const tagColorPageRow& row = COLOR_PAGE_ROWS[i];
            // Label, button and swatch go to columns 0, 2 and 3 on the left and 5, 7 and 8 on the
            // right. "Selected" (row 6, right) thus has its button in cell (6, 7) and its swatch
            // in (6, 8).
            const int nColumn = row.bRight ? 5 : 0;
            auto* pLabel = new QLabel(ColorPageText(row.lpszLabel), groupBoxColors);
            // Names built from the property id stay unique, for example "label_1552" and
            // "btnColor_1552".
            pLabel->setObjectName(QString("label_%1").arg(row.nId));
            gridLayout->addWidget(pLabel, row.nRow, nColumn);
            buttons[i] = new QPushButton(ColorPageText("Change"), groupBoxColors);
            buttons[i]->setObjectName(QString("btnColor_%1").arg(row.nId));
            gridLayout->addWidget(buttons[i], row.nRow, nColumn + 2);
            const QString strSwatch = QString("colorFrame_%1").arg(row.nId);
            // The byte array from toLatin1() is a temporary, so the name pointer is valid only
            // until the end of this statement.
            swatches[i] = MakePropertySwatch(groupBoxColors, strSwatch.toLatin1().constData(), 30, 25);
            swatches[i]->setLineWidth(2);
            gridLayout->addWidget(swatches[i], row.nRow, nColumn + 3);
        }
        verticalLayout->addWidget(groupBoxColors);
        groupBoxPrinting = new QGroupBox(ColorPageText("Printing"), pForm);
        groupBoxPrinting->setObjectName("groupBoxPrinting");
        verticalLayoutPrinting = new QVBoxLayout(groupBoxPrinting);
        checkBoxPrintColors = new QCheckBox(ColorPageText("Print colors"), groupBoxPrinting);
        checkBoxPrintColors->setObjectName("checkBoxPrintColors");
        verticalLayoutPrinting->addWidget(checkBoxPrintColors);
        verticalLayout->addWidget(groupBoxPrinting);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

using ColorPageUI = TVQtDialogUIImpl<tagPropertiesColorForm>;

} // namespace

TVQtPropertiesColorPage::TVQtPropertiesColorPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new ColorPageUI(), this)
{
    // Matches the ColorPageUI created in the initializer list; another form type there would make
    // this cast invalid.
    const tagPropertiesColorForm& form = static_cast<ColorPageUI*>(ui())->form();
    for (size_t i = 0; i < std::size(COLOR_PAGE_ROWS); ++i) {
        const UINT nId = COLOR_PAGE_ROWS[i].nId;
        RegisterDialogItem(form.buttons[i], static_cast<int>(nId));
        // For id 1552 the button is registered as 1552 and the swatch as 1552 plus the offset, so
        // the dialog can address them separately.
        RegisterDialogItem(form.swatches[i], static_cast<int>(nId + PROPERTY_SECONDARY_CONTROL));
        // The button passes the plain property id, without the swatch's offset.
        ConnectPropertyCommand(form.buttons[i], pDialog, nId);
    }
    RegisterDialogItem(form.checkBoxPrintColors, COLOR_PAGE_PRINT_COLORS);
}

TVQtPropertiesColorPage::~TVQtPropertiesColorPage() = default;

} // namespace tv
