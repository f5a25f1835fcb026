/*
 * Builds a settings page for chord symbols out of plain Qt widgets and ties its input controls to
 * numeric dialog ids. The form struct creates the widgets and keeps pointers to them; the page
 * constructor hands a new form to its base, then reads those pointers back to register the
 * controls. Setup must therefore have run before the constructor body starts. The two percentage
 * values each use a spin box for input and a line edit that mirrors its text.
 */
#include "UI/PropertiesChordSymbolsPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "Settings/DialogPropertiesManager.h"
#include "Settings/PropertyItem.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>


namespace tv {
namespace {

// The ids are not free to renumber one by one: the scale and size spin boxes are registered at
// CHORD_PAGE_SCALE + 1 and CHORD_PAGE_SIZE + 1, so 8204 and 8202 are taken although no constant
// names them.
constexpr UINT CHORD_PAGE_COLOR = 8193;
constexpr UINT CHORD_PAGE_APPEARANCE = 8194;
constexpr UINT CHORD_PAGE_LONG_NAMES = 8196;
constexpr UINT CHORD_PAGE_FONT = 8197;
constexpr UINT CHORD_PAGE_ITALIC = 8198;
constexpr UINT CHORD_PAGE_BOLD = 8200;
constexpr UINT CHORD_PAGE_SIZE = 8201;
constexpr UINT CHORD_PAGE_SCALE = 8203;

// The first argument is the translation context, which has to match the one in the translation
// files. Where no translation is found, Qt returns the source text, so the page still shows
// English.
QString ChordPageText(const char* lpszText)
{
    return QCoreApplication::translate("PropertiesChordSymbolsPage", lpszText);
}

// For captions that nothing refers to later: the pointer goes straight into a grid, and the parent
// deletes the label.
QLabel* MakeChordPageLabel(QWidget* pParent, const char* lpszName, const char* lpszText)
{
    auto* pLabel = new QLabel(ChordPageText(lpszText), pParent);
    pLabel->setObjectName(lpszName);
    return pLabel;
}

// The pointers are null until setupUi runs and do not own anything; each widget belongs to its Qt
// parent and goes away with the page.
struct tagPropertiesChordSymbolsForm {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBoxGeneral = nullptr;
    QGridLayout* gridLayoutGeneral = nullptr;
    QComboBox* comboBoxAppearance = nullptr;
    QCheckBox* checkBoxLongTonalityNames = nullptr;
    // Takes its text from spinBoxGuitarScale through a connection made in the page constructor.
    QLineEdit* lineEditGuitarScale = nullptr;
    QSpinBox* spinBoxGuitarScale = nullptr;
    QGroupBox* groupBoxChordName = nullptr;
    QGridLayout* gridLayoutChordName = nullptr;
    QLineEdit* lineEditSize = nullptr;
    QComboBox* comboBoxFontName = nullptr;
    QPushButton* btnColor = nullptr;
    QFrame* colorFrame = nullptr;
    QCheckBox* checkBoxBold = nullptr;
    QCheckBox* checkBoxItalic = nullptr;
    QSpinBox* spinBoxSize = nullptr;

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("PropertiesChordSymbolsPage");
        pForm->resize(880, 598);
        pForm->setWindowTitle(ChordPageText("Form"));
        // A layout constructed with a widget installs itself on that widget, so no setLayout call
        // is needed. The same holds for the two grids below.
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");

        groupBoxGeneral = new QGroupBox(ChordPageText("General"), pForm);
        groupBoxGeneral->setObjectName("groupBoxGeneral");
        gridLayoutGeneral = new QGridLayout(groupBoxGeneral);
        gridLayoutGeneral->setObjectName("gridLayoutGeneral");
        gridLayoutGeneral->addWidget(MakeChordPageLabel(groupBoxGeneral, "label", "Chord Symbol Appearance:"), 0, 0);
        comboBoxAppearance = new QComboBox(groupBoxGeneral);
        comboBoxAppearance->setObjectName("comboBoxAppearance");
        gridLayoutGeneral->addWidget(comboBoxAppearance, 0, 1);
        checkBoxLongTonalityNames = new QCheckBox(ChordPageText("Long tonality chord names"), groupBoxGeneral);
        checkBoxLongTonalityNames->setObjectName("checkBoxLongTonalityNames");
        gridLayoutGeneral->addWidget(checkBoxLongTonalityNames, 1, 0);
        lineEditGuitarScale = MakeHiddenPropertyEdit(groupBoxGeneral, "lineEditGuitarScale");
        gridLayoutGeneral->addWidget(lineEditGuitarScale, 1, 2);
        gridLayoutGeneral->addWidget(MakeChordPageLabel(groupBoxGeneral, "label_2", "Guitar chords scale (in %)"), 2,
                                     0);
        spinBoxGuitarScale = new QSpinBox(groupBoxGeneral);
        spinBoxGuitarScale->setObjectName("spinBoxGuitarScale");
        gridLayoutGeneral->addWidget(spinBoxGuitarScale, 2, 1);
        verticalLayout->addWidget(groupBoxGeneral);

        groupBoxChordName = new QGroupBox(ChordPageText("Chord name"), pForm);
        groupBoxChordName->setObjectName("groupBoxChordName");
        gridLayoutChordName = new QGridLayout(groupBoxChordName);
        gridLayoutChordName->setObjectName("gridLayoutChordName");
        // The edit has row 0 of this grid to itself; captions stand in row 1 and their controls in
        // row 2 of the same column, so moving a control means moving its caption too.
        lineEditSize = MakeHiddenPropertyEdit(groupBoxChordName, "lineEditSize");
        gridLayoutChordName->addWidget(lineEditSize, 0, 0);
        gridLayoutChordName->addWidget(MakeChordPageLabel(groupBoxChordName, "label_3", "Font name"), 1, 1);
        gridLayoutChordName->addWidget(MakeChordPageLabel(groupBoxChordName, "label_4", "Bold"), 1, 4);
        gridLayoutChordName->addWidget(MakeChordPageLabel(groupBoxChordName, "label_5", "Italic"), 1, 5);
        gridLayoutChordName->addWidget(MakeChordPageLabel(groupBoxChordName, "label_6", "Size (in %)"), 1, 6);
        comboBoxFontName = new QComboBox(groupBoxChordName);
        comboBoxFontName->setObjectName("comboBoxFontName");
        gridLayoutChordName->addWidget(comboBoxFontName, 2, 1);
        btnColor = new QPushButton(ChordPageText("Color"), groupBoxChordName);
        btnColor->setObjectName("btnColor");
        gridLayoutChordName->addWidget(btnColor, 2, 2);
        colorFrame = MakePropertySwatch(groupBoxChordName, "colorFrame", 30, 25);
        colorFrame->setLineWidth(2);
        gridLayoutChordName->addWidget(colorFrame, 2, 3);
        checkBoxBold = new QCheckBox(groupBoxChordName);
        checkBoxBold->setObjectName("checkBoxBold");
        gridLayoutChordName->addWidget(checkBoxBold, 2, 4);
        checkBoxItalic = new QCheckBox(groupBoxChordName);
        checkBoxItalic->setObjectName("checkBoxItalic");
        gridLayoutChordName->addWidget(checkBoxItalic, 2, 5);
        spinBoxSize = new QSpinBox(groupBoxChordName);
        spinBoxSize->setObjectName("spinBoxSize");
        gridLayoutChordName->addWidget(spinBoxSize, 2, 6);
        verticalLayout->addWidget(groupBoxChordName);
        // The vertically expanding spacer comes last and takes up the spare height, which keeps
        // both group boxes at the top when the page is taller than its content.
        verticalLayout->addItem(new QSpacerItem(20, 342, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

using ChordSymbolsPageUI = TVQtDialogUIImpl<tagPropertiesChordSymbolsForm>;

} // namespace

TVQtPropertiesChordSymbolsPage::TVQtPropertiesChordSymbolsPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new ChordSymbolsPageUI(), this)
{
    // The downcast is valid because the initializer above gave the base a ChordSymbolsPageUI; the
    // two types have to be changed together.
    const tagPropertiesChordSymbolsForm& form = static_cast<ChordSymbolsPageUI*>(ui())->form();
    RegisterDialogItem(form.comboBoxAppearance, CHORD_PAGE_APPEARANCE);
    RegisterDialogItem(form.checkBoxLongTonalityNames, CHORD_PAGE_LONG_NAMES);
    // Edit and spin box need separate ids although they show one value: the edit has 8203, the
    // spin box 8204.
    RegisterDialogItem(form.lineEditGuitarScale, CHORD_PAGE_SCALE);
    RegisterDialogItem(form.spinBoxGuitarScale, CHORD_PAGE_SCALE + 1);
    // The copy runs one way, and only on changes made after this point: choosing 75 puts "75" in
    // the edit, while text set in the edit does not move the spin box. textChanged includes any
    // prefix or suffix, so a "%" suffix would arrive in the edit as "75%".
    connect(form.spinBoxGuitarScale, &QSpinBox::textChanged, form.lineEditGuitarScale, &QLineEdit::setText);
    RegisterDialogItem(form.comboBoxFontName, CHORD_PAGE_FONT);
    RegisterDialogItem(form.btnColor, CHORD_PAGE_COLOR);
    // The swatch shares the button's property, so its id is the button's id plus an offset, which
    // keeps the two controls distinct.
    RegisterDialogItem(form.colorFrame, CHORD_PAGE_COLOR + PROPERTY_SECONDARY_CONTROL);
    ConnectPropertyCommand(form.btnColor, pDialog, CHORD_PAGE_COLOR);
    RegisterDialogItem(form.checkBoxBold, CHORD_PAGE_BOLD);
    RegisterDialogItem(form.checkBoxItalic, CHORD_PAGE_ITALIC);
    RegisterDialogItem(form.lineEditSize, CHORD_PAGE_SIZE);
    RegisterDialogItem(form.spinBoxSize, CHORD_PAGE_SIZE + 1);
    connect(form.spinBoxSize, &QSpinBox::textChanged, form.lineEditSize, &QLineEdit::setText);
}

// Bases are destroyed in reverse order, so TVQtFormWidgetBase goes first, while the child widgets
// still exist; ~QWidget then deletes them.
TVQtPropertiesChordSymbolsPage::~TVQtPropertiesChordSymbolsPage() = default;

} // namespace tv
