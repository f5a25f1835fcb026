/*
 * Lays out the groups of a settings form in a grid two columns wide and ties their controls to
 * numeric dialog ids. The form struct's setupUi creates the widgets and stores the pointers;
 * groups that hold a single labelled choice go through the ChoiceGroup helper. The page's
 * constructor then registers each stored control under its id. It neither fills the combo boxes
 * nor sets a check box, so both their entries and their values have to come from code that finds
 * the controls by id.
 */
#include "UI/PropertiesSystemPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tv {
namespace {

const CPropertyFormMaker SYSTEM_PAGE_MAKER("PropertiesSystemPage");

struct tagPropertiesSystemForm {
    QComboBox* cbPartNames = nullptr;
    QCheckBox* chBoxNumberFirstMeasure = nullptr;
    QLineEdit* lineEditStartNumber = nullptr;
    QComboBox* cbMeasureAppearance = nullptr;
    QComboBox* cbShowClefs = nullptr;
    QComboBox* cbLyricAppearance = nullptr;
    QComboBox* cbLineStyle = nullptr;
    QCheckBox* checkBoxMeasureWidths = nullptr;
    QCheckBox* chBoxMinimizeReformating = nullptr;
    QCheckBox* chBoxDisplayRhythmicErr = nullptr;
    QCheckBox* chBoxAutotuplets = nullptr;

    // A group of one labelled choice in a form layout.
    static QGroupBox* ChoiceGroup(QWidget* pForm, const char* lpszName, const char* lpszTitle, const char* lpszLabel,
                                  QComboBox*& pCombo, const char* lpszComboName)
    {
        // The caller's own pointer member arrives by reference and is set here, so the helper can
        // be static and serve several groups without knowing which field it fills.
        QGroupBox* pGroup = SYSTEM_PAGE_MAKER.Group(pForm, lpszName, lpszTitle);
        auto* pLayout = new QFormLayout(pGroup);
        pCombo = SYSTEM_PAGE_MAKER.Combo(pGroup, lpszComboName);
        // The groups made here give their label the same object name, "label", so a search of the
        // whole form by that name cannot tell them apart.
        pLayout->addRow(SYSTEM_PAGE_MAKER.Label(pGroup, "label", lpszLabel), pCombo);
        return pGroup;
    }

    void setupUi(QWidget* pForm)
    {
        SYSTEM_PAGE_MAKER.Begin(pForm, 538, 447);
        auto* pGrid = new QGridLayout(pForm);

        QGroupBox* pPartNames = SYSTEM_PAGE_MAKER.Group(pForm, "groupBoxPartNames", "Part names");
        auto* pPartNamesLayout = new QHBoxLayout(pPartNames);
        pPartNamesLayout->addWidget(SYSTEM_PAGE_MAKER.Label(pPartNames, "labelPartNames", "Show part names:"));
        pPartNamesLayout->addItem(CPropertyFormMaker::RowSpacer());
        cbPartNames = SYSTEM_PAGE_MAKER.Combo(pPartNames, "cbPartNames");
        pPartNamesLayout->addWidget(cbPartNames);
        // The span of 1 row by 2 columns stretches this group over both columns; the rows below it
        // hold groups side by side.
        pGrid->addWidget(pPartNames, 0, 0, 1, 2);

        QGroupBox* pNumbers = SYSTEM_PAGE_MAKER.Group(pForm, "groupBoxMeasureNumbers", "Measure numbers");
        auto* pNumbersLayout = new QFormLayout(pNumbers);
        chBoxNumberFirstMeasure = SYSTEM_PAGE_MAKER.Check(pNumbers, "chBoxNumberFirstMeasure", "Number first measure");
        pNumbersLayout->addRow(chBoxNumberFirstMeasure);
        lineEditStartNumber = new QLineEdit(pNumbers);
        lineEditStartNumber->setObjectName("lineEditStartNumber");
        // A fixed policy keeps the field at its size hint; otherwise a line edit would stretch
        // along the form row.
        lineEditStartNumber->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pNumbersLayout->addRow(SYSTEM_PAGE_MAKER.Label(pNumbers, "labelStartNumber", "Starting number"),
                               lineEditStartNumber);
        cbMeasureAppearance = SYSTEM_PAGE_MAKER.Combo(pNumbers, "cbMeasureAppearance");
        pNumbersLayout->addRow(SYSTEM_PAGE_MAKER.Label(pNumbers, "labelAppearance", "Appearance"),
                               cbMeasureAppearance);
        pGrid->addWidget(pNumbers, 1, 0);

        // The column is created without a parent and belongs to the grid once addLayout takes it.
        // The spacer under the Clefs group fills the rest of the cell, which is as high as the
        // Measure numbers group beside it.
        auto* pClefsColumn = new QVBoxLayout();
        pClefsColumn->addWidget(
            ChoiceGroup(pForm, "groupBoxClefs", "Clefs", "Show clefs", cbShowClefs, "cbShowClefs"));
        pClefsColumn->addItem(CPropertyFormMaker::FootSpacer());
        pGrid->addLayout(pClefsColumn, 1, 1);

        pGrid->addWidget(ChoiceGroup(pForm, "groupBoxLyric", "Lyric", "Lyric Appearance", cbLyricAppearance,
                                     "cbLyricAppearance"),
                         2, 0);
        // Shares grid row 2 with the Lyric group: the arguments after the widget are row and
        // column, here 2 and 1.
        pGrid->addWidget(ChoiceGroup(pForm, "groupBoxCrossStaff", "Cross-staff voicing", "Line style", cbLineStyle,
                                     "cbLineStyle"),
                         2, 1);

        QGroupBox* pSpacing = SYSTEM_PAGE_MAKER.Group(pForm, "groupBoxAutoSpacing", "Auto-spacing");
        auto* pSpacingLayout = new QVBoxLayout(pSpacing);
        checkBoxMeasureWidths = SYSTEM_PAGE_MAKER.Check(pSpacing, "checkBoxMeasureWidths", "Constrain measure widths");
        pSpacingLayout->addWidget(checkBoxMeasureWidths);
        pGrid->addWidget(pSpacing, 3, 0);
        // Row 4 is given to a spacer, so the Editing group has to go to row 5 to stay below it.
        pGrid->addItem(CPropertyFormMaker::FootSpacer(), 4, 0);

        QGroupBox* pEditing = SYSTEM_PAGE_MAKER.Group(pForm, "groupBoxEditing", "Editing");
        auto* pEditingLayout = new QVBoxLayout(pEditing);
        chBoxMinimizeReformating =
            SYSTEM_PAGE_MAKER.Check(pEditing, "chBoxMinimizeReformating", "Minimize reformating");
        pEditingLayout->addWidget(chBoxMinimizeReformating);
        chBoxDisplayRhythmicErr = SYSTEM_PAGE_MAKER.Check(pEditing, "chBoxDisplayRhythmicErr", "Display Rhythmic Errors");
        pEditingLayout->addWidget(chBoxDisplayRhythmicErr);
        chBoxAutotuplets = SYSTEM_PAGE_MAKER.Check(pEditing, "chBoxAutotuplets", "Suggest Auto-tuplets");
        pEditingLayout->addWidget(chBoxAutotuplets);
        pGrid->addWidget(pEditing, 5, 0, 1, 2);
    }
};

using SystemPageUI = TVQtDialogUIImpl<tagPropertiesSystemForm>;

} // namespace

// QWidget is the first base and is therefore complete when this is passed on as the widget of the
// form base.
TVQtPropertiesSystemPage::TVQtPropertiesSystemPage(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new SystemPageUI(), this)
{
    // The pointers are read at once, so the form must have been set up while the bases were
    // constructed; registering a null control would leave its id without a widget.
    const tagPropertiesSystemForm& form = static_cast<SystemPageUI*>(ui())->form();
    RegisterDialogItem(form.cbPartNames, 8240);
    RegisterDialogItem(form.chBoxNumberFirstMeasure, 8241);
    RegisterDialogItem(form.lineEditStartNumber, 8242);
    RegisterDialogItem(form.cbMeasureAppearance, 8243);
    // The ids follow neither the layout nor the order of these calls: Show clefs has 8254, yet the
    // next two choices have 8247 and 8248. Keep each pair as it is and do not derive an id from a
    // position.
    RegisterDialogItem(form.cbShowClefs, 8254);
    RegisterDialogItem(form.cbLyricAppearance, 8247);
    RegisterDialogItem(form.cbLineStyle, 8248);
    RegisterDialogItem(form.chBoxMinimizeReformating, 8251);
    // This id lies outside the run from 8240 to 8254 that the page's other controls draw on.
    RegisterDialogItem(form.checkBoxMeasureWidths, 8352);
    RegisterDialogItem(form.chBoxDisplayRhythmicErr, 8252);
    RegisterDialogItem(form.chBoxAutotuplets, 8253);
}

TVQtPropertiesSystemPage::~TVQtPropertiesSystemPage() = default;

} // namespace tv
