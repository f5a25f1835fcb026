/*
 * Builds a table of text kinds, one grid row for each, with a font, three style boxes and a size,
 * and a button below it. A constant table drives both halves of the work: setupUi creates the
 * widgets of row i from entry i, and the constructor registers them under ids counted from that
 * entry's first id. The size is held twice, in a visible spin box and in a hidden line edit that
 * follows it through a signal. A new text kind therefore needs a table entry with six free ids,
 * and the grid grows with it.
 */
#include "UI/PropertiesTextSymbolsPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace tv {
namespace {

// The button's id sits between two rows: Expression ends at 8291 and Measure numbers starts at
// 8293. That is why the first ids are stored and not computed; 8256 + 6 * 6 would give 8292, this
// button.
constexpr UINT TEXT_SYMBOLS_PAGE_STYLES_BUTTON = 8292;

// One text kind of the table: its label, the stem of its widgets' names,
// its font combo box's own name (one is spelt apart) and its first id; the
// ids run font, bold, italic, underline, size, spin box.
struct tagTextSymbolsPageRow {
    const char* lpszLabel;
    const char* lpszKind;
    const char* lpszComboName;
    // Six ids in a row must be free from here on. For Tuplets at 8262 the style boxes get 8263 to
    // 8265, the size text 8266 and the spin box 8267.
    UINT nFirstId;
};

constexpr std::array<tagTextSymbolsPageRow, 7> TEXT_SYMBOLS_PAGE_ROWS = {{
    {"Multimeasure rests", "MultimeasureRests", "comboBoxMultimeasureRests", 8256},
    {"Tuplets", "Tuplets", "comboBoxTuplets", 8262},
    {"Dynamics", "Dynamics", "comboBoxDynamics", 8268},
    {"Coda markings", "CodaMarkings", "comboBoxCodeMarkings", 8274},
    {"Tempo", "Tempo", "comboBoxTempo", 8280},
    {"Expression", "Expression", "comboBoxExpression", 8286},
    {"Measure numbers", "MeasureNumbers", "comboBoxMeasureNumbers", 8293},
}};

const CPropertyFormMaker TEXT_SYMBOLS_PAGE_MAKER("PropertiesTextSymbolsPage");

struct tagTextSymbolsPageRowWidgets {
    QComboBox* pFont = nullptr;
    std::array<QCheckBox*, 3> styles{};   // bold, italic, underline
    QLineEdit* pSize = nullptr;
    QSpinBox* pSpin = nullptr;
};

struct tagPropertiesTextSymbolsForm {
    // Sized from the table, so that rows[i] and TEXT_SYMBOLS_PAGE_ROWS[i] describe the same text
    // kind; the constructor relies on this too.
    std::array<tagTextSymbolsPageRowWidgets, TEXT_SYMBOLS_PAGE_ROWS.size()> rows{};
    QPushButton* btnTextStyles = nullptr;

    void setupUi(QWidget* pForm)
    {
        TEXT_SYMBOLS_PAGE_MAKER.Begin(pForm, 778, 626);
        auto* pLayout = new QVBoxLayout(pForm);
        QGroupBox* pGroup = TEXT_SYMBOLS_PAGE_MAKER.Group(pForm, "groupBox", "Text symbols");
        auto* pGrid = new QGridLayout(pGroup);
        static constexpr const char* HEADS[] = {"Font name:", "Bold", "Italic", "Underline", "Size (in %)"};
        // The heads stand in grid row 2 over columns 3 to 7. Column 2 has none, since it holds the
        // labels of the text kinds.
        for (int nColumn = 0; nColumn < 5; ++nColumn)
            pGrid->addWidget(TEXT_SYMBOLS_PAGE_MAKER.Label(
                                 pGroup, QString("labelHead%1").arg(nColumn).toUtf8().constData(), HEADS[nColumn]),
                             2, nColumn + 3);
        static constexpr const char* STYLES[] = {"Bold", "Italic", "Underline"};
        for (size_t i = 0; i < TEXT_SYMBOLS_PAGE_ROWS.size(); ++i) {
            const tagTextSymbolsPageRow& row = TEXT_SYMBOLS_PAGE_ROWS[i];
            tagTextSymbolsPageRowWidgets& widgets = rows[i];
            // The first text kind goes below the heads, so entry 0 is grid row 3 and entry 6 is
            // row 9.
            const int nRow = static_cast<int>(i) + 3;
            const QString strKind(row.lpszKind);
            pGrid->addWidget(
                TEXT_SYMBOLS_PAGE_MAKER.Label(pGroup, ("label" + strKind).toUtf8().constData(), row.lpszLabel), nRow,
                2);
            widgets.pFont = TEXT_SYMBOLS_PAGE_MAKER.Combo(pGroup, row.lpszComboName);
            pGrid->addWidget(widgets.pFont, nRow, 3);
            for (size_t nStyle = 0; nStyle < widgets.styles.size(); ++nStyle) {
                // The box has no text of its own, as the column head names the style. Its object
                // name joins kind and style, for example checkBoxTempoItalic; the temporary bytes
                // of that name last only until the end of the statement.
                widgets.styles[nStyle] = TEXT_SYMBOLS_PAGE_MAKER.Check(
                    pGroup, ("checkBox" + strKind + STYLES[nStyle]).toUtf8().constData(), nullptr);
                pGrid->addWidget(widgets.styles[nStyle], nRow, 4 + static_cast<int>(nStyle));
            }
            widgets.pSpin = new QSpinBox(pGroup);
            widgets.pSpin->setObjectName("spinBox" + strKind);
            pGrid->addWidget(widgets.pSpin, nRow, 7);
            // The size's text: two edits sit in spare cells of the grid, the
            // others lie in the box; none takes room.
            widgets.pSize = MakeHiddenPropertyEdit(pGroup, ("lineEdit" + strKind).toUtf8().constData());
            // The cells used are (0, 0) and (1, 1). They are free because the table itself starts
            // at row 2 and column 2.
            if (i < 2)
                pGrid->addWidget(widgets.pSize, static_cast<int>(i), static_cast<int>(i));
            else
                widgets.pSize->setGeometry(0, 0, 0, 0);
        }
        pLayout->addWidget(pGroup);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
        auto* pButtonRow = new QHBoxLayout();
        pButtonRow->addItem(CPropertyFormMaker::RowSpacer());
        btnTextStyles = TEXT_SYMBOLS_PAGE_MAKER.Button(pForm, "btnTextStyles", "Text styles");
        pButtonRow->addWidget(btnTextStyles);
        pLayout->addLayout(pButtonRow);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using TextSymbolsPageUI = TVQtDialogUIImpl<tagPropertiesTextSymbolsForm>;

} // namespace

TVQtPropertiesTextSymbolsPage::TVQtPropertiesTextSymbolsPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new TextSymbolsPageUI(), this)
{
    const tagPropertiesTextSymbolsForm& form = static_cast<TextSymbolsPageUI*>(ui())->form();
    for (size_t i = 0; i < form.rows.size(); ++i) {
        const tagTextSymbolsPageRowWidgets& widgets = form.rows[i];
        const int nFirstId = static_cast<int>(TEXT_SYMBOLS_PAGE_ROWS[i].nFirstId);
        RegisterDialogItem(widgets.pFont, nFirstId);
        for (size_t nStyle = 0; nStyle < widgets.styles.size(); ++nStyle)
            RegisterDialogItem(widgets.styles[nStyle], nFirstId + 1 + static_cast<int>(nStyle));
        RegisterDialogItem(widgets.pSize, nFirstId + 4);
        RegisterDialogItem(widgets.pSpin, nFirstId + 5);
        // The copy goes one way, from spin box to line edit, and only when the text changes. The
        // line edit is not brought up to date at this point, and a text written to it does not
        // move the spin box.
        connect(widgets.pSpin, &QSpinBox::textChanged, widgets.pSize, &QLineEdit::setText);
    }
    RegisterDialogItem(form.btnTextStyles, TEXT_SYMBOLS_PAGE_STYLES_BUTTON);
    // The button is registered and connected under the same id, so the two calls must keep using
    // one constant.
    ConnectPropertyCommand(form.btnTextStyles, pDialog, TEXT_SYMBOLS_PAGE_STYLES_BUTTON);
}

TVQtPropertiesTextSymbolsPage::~TVQtPropertiesTextSymbolsPage() = default;

} // namespace tv
