/*
 * Builds a form of three groups, for triplets, octavas and overlapping notes, and ties its
 * controls to numeric dialog ids. The form struct creates the widgets in setupUi and keeps
 * pointers to those that hold a setting; the page's constructor then passes each pointer to
 * RegisterDialogItem. No setting is read or written here, so code that exchanges the values has to
 * reach a control by its id. The pointers start null, so setupUi must have run before the
 * constructor body uses them.
 */
#include "UI/PropertiesScorePage.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QVBoxLayout>

namespace tv {
namespace {

const CPropertyFormMaker SCORE_PAGE_MAKER("PropertiesScorePage");

struct tagPropertiesScoreForm {
    QComboBox* cbTripletAngle = nullptr;
    QCheckBox* chBoxInsideBracket = nullptr;
    QComboBox* cbFontName = nullptr;
    TVQtSpinBox* spinBoxOctavasSize = nullptr;
    QCheckBox* chBoxOverlapNotes = nullptr;

    void setupUi(QWidget* pForm)
    {
        SCORE_PAGE_MAKER.Begin(pForm, 582, 406);
        auto* pGrid = new QGridLayout(pForm);

        QGroupBox* pTriplet = SCORE_PAGE_MAKER.Group(pForm, "groupBoxTriplet", "Triplet");
        auto* pTripletGrid = new QGridLayout(pTriplet);
        cbTripletAngle =
            SCORE_PAGE_MAKER.ChoiceRow(pTripletGrid, 0, "labelTripletAngle", "Triplet Angle", "cbTripletAngle");
        pTripletGrid->addItem(CPropertyFormMaker::RowSpacer(), 0, 1);
        chBoxInsideBracket = SCORE_PAGE_MAKER.Check(pTriplet, "chBoxInsideBracket", "Inside Bracket");
        pTripletGrid->addWidget(chBoxInsideBracket, 1, 0);
        pGrid->addWidget(pTriplet, 0, 0);

        QGroupBox* pOctavas = SCORE_PAGE_MAKER.Group(pForm, "groupBoxOctavas", "Octavas");
        auto* pOctavasGrid = new QGridLayout(pOctavas);
        cbFontName = SCORE_PAGE_MAKER.ChoiceRow(pOctavasGrid, 0, "labelFontName", "Font name", "cbFontName");
        pOctavasGrid->addItem(CPropertyFormMaker::RowSpacer(), 0, 1);
        pOctavasGrid->addWidget(SCORE_PAGE_MAKER.Label(pOctavas, "labelSize", "Size (in %)"), 1, 0);
        spinBoxOctavasSize = new TVQtSpinBox(pOctavas);
        spinBoxOctavasSize->setObjectName("spinBoxOctavasSize");
        pOctavasGrid->addWidget(spinBoxOctavasSize, 1, 2);
        pGrid->addWidget(pOctavas, 2, 0);

        QGroupBox* pOverlap = SCORE_PAGE_MAKER.Group(pForm, "groupBoxOverlap", "Overlap mode");
        auto* pOverlapLayout = new QVBoxLayout(pOverlap);
        chBoxOverlapNotes = SCORE_PAGE_MAKER.Check(pOverlap, "chBoxOverlapNotes", "Overlap notes");
        pOverlapLayout->addWidget(chBoxOverlapNotes);
        pGrid->addWidget(pOverlap, 3, 0);
        // A Qt layout takes ownership of an item given to addItem, so each call needs a spacer of
        // its own.
        pGrid->addItem(CPropertyFormMaker::FootSpacer(), 4, 0);
    }
};

using ScorePageUI = TVQtDialogUIImpl<tagPropertiesScoreForm>;

} // namespace

TVQtPropertiesScorePage::TVQtPropertiesScorePage(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new ScorePageUI(), this)
{
    // The cast holds because the initializer list passed a ScorePageUI to the base; change the two
    // together.
    const tagPropertiesScoreForm& form = static_cast<ScorePageUI*>(ui())->form();
    RegisterDialogItem(form.cbTripletAngle, 8208);
    RegisterDialogItem(form.chBoxInsideBracket, 8209);
    RegisterDialogItem(form.cbFontName, 8213);
    // The octava size takes two ids: 8214 for the text field inside the spin box and 8215 for the
    // spin box around it.
    RegisterDialogItem(form.spinBoxOctavasSize->GetLineEdit(), 8214);
    RegisterDialogItem(form.spinBoxOctavasSize, 8215);
    RegisterDialogItem(form.chBoxOverlapNotes, 8225);
}

TVQtPropertiesScorePage::~TVQtPropertiesScorePage() = default;

} // namespace tv
