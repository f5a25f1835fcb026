/*
 * Creates spin boxes for hairpin levels and dynamic marks from two constant tables. One helper
 * builds every box and registers the visible ones right away, so dialog ids are bound while the
 * form is being set up and not in the constructor. The constructor only couples the start and end
 * boxes of each hairpin, which it finds by their position in the hairpin table.
 */
#include "UI/PropertiesDynamicsPage.h"

#include "Mac/MacMFC/Wnd.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>

namespace tv {
namespace {

// One box of the form: its label and spin box, property and cell.
struct tagDynamicsPageBox {
    // Null for a box that shares the label of the entry before it; lpszLabelName is then not read.
    const char* lpszLabel;
    const char* lpszLabelName;
    const char* lpszSpinName;
    UINT nId;
    int nRow;
    int nColumn;   // the label's; the box stands two columns further
    // A hidden box is still created and placed, but not registered.
    bool bHidden;
};

// The order matters: the constructor takes entries 0 and 1 as crescendo start and end, and 2 and 3
// as decrescendo start and end. Here nColumn does not place a label; 0 means the "Start" column
// and 1 the "End" column.
constexpr tagDynamicsPageBox DYNAMICS_PAGE_HAIRPINS[] = {
    {QT_TRANSLATE_NOOP("PropertiesDynamicsPage", "Crescendo"), "labelCrescendo", "spinBoxCrescendoStart", 1028, 1, 0,
     false},
    {nullptr, nullptr, "spinBoxCrescendoEnd", 1029, 1, 1, false},
    {QT_TRANSLATE_NOOP("PropertiesDynamicsPage", "Decrescendo"), "labelDecrescendo", "spinBoxDecrescendoStart", 1024,
     2, 0, false},
    {nullptr, nullptr, "spinBoxDecrescendoEnd", 1023, 2, 1, false},
};

// Labels stand in column 0 or 4, so the boxes fall into columns 2 and 6, under the two "Value"
// captions. The three hidden entries end the right-hand side, so hiding them leaves no gap between
// visible marks.
constexpr tagDynamicsPageBox DYNAMICS_PAGE_MARKS[] = {
    {"pppp", "labelPPPP", "spinBoxPPPP", 1044, 1, 0, false},
    {"ppp", "labelPPP", "spinBoxPPP", 1034, 2, 0, false},
    {"pp", "labelPP", "spinBoxPP", 1035, 3, 0, false},
    {"p", "labelP", "spinBoxP", 1036, 4, 0, false},
    {"mp", "labelMP", "spinBoxMP", 1037, 5, 0, false},
    {"fp", "labelFP", "spinBoxFP", 1046, 6, 0, false},
    {"mf", "labelMF", "spinBoxMF", 1038, 7, 0, false},
    {"f", "labelF", "spinBoxF", 1039, 1, 4, false},
    {"ff", "labelFF", "spinBoxFF", 1040, 2, 4, false},
    {"fff", "labelFFF", "spinBoxFFF", 1041, 3, 4, false},
    {"ffff", "labelFFFF", "spinBoxFFFF", 1045, 4, 4, false},
    {"sfp", "labelSFP", "spinBoxSFP", 1042, 5, 4, false},
    {"sfz", "labelSFZ", "spinBoxSFZ", 1043, 6, 4, false},
    {"cresc", "labelCresc", "spinBoxCresc", 1032, 7, 4, true},
    {"decresc", "labelDecresc", "spinBoxDecresc", 1033, 8, 4, true},
    {"hidden", "labelHidden", "spinBoxHidden", 1031, 9, 4, true},
};

QString DynamicsPageText(const char* lpszText)
{
    return QCoreApplication::translate("PropertiesDynamicsPage", lpszText);
}

// Builds the box (and its label) into the grid; the hairpins' boxes stand
// in the columns of "Start" (2) and "End" (3).
QSpinBox* AddDynamicsPageBox(QGroupBox* pGroup, QGridLayout* pGrid, const tagDynamicsPageBox& box, bool bHairpin)
{
    // Stays null for the "End" boxes, which is why hiding the label below needs a check.
    QLabel* pLabel = nullptr;
    if (box.lpszLabel != nullptr) {
        pLabel = new QLabel(DynamicsPageText(box.lpszLabel), pGroup);
        pLabel->setObjectName(box.lpszLabelName);
        pGrid->addWidget(pLabel, box.nRow, bHairpin ? 0 : box.nColumn);
    }
    auto* pSpin = new QSpinBox(pGroup);
    pSpin->setObjectName(box.lpszSpinName);
    // A hairpin's end box with nColumn 1 goes to column 3; the mark "f" with nColumn 4 goes to
    // column 6.
    pGrid->addWidget(pSpin, box.nRow, bHairpin ? 2 + box.nColumn : box.nColumn + 2);
    // The hidden boxes stay unbound: their range (10 to 200) would turn the
    // stored 0 of cresc, decresc and hidden into 10 on every OK.
    if (!box.bHidden) {
        RegisterDialogItem(pSpin, static_cast<int>(box.nId));
    } else {
        pSpin->hide();
        if (pLabel != nullptr)
            pLabel->hide();
    }
    // The hairpin loop stores the pointer for coupling; the marks loop ignores it, as the group
    // box owns the widget.
    return pSpin;
}

// A hairpin's pair keeps lower <= upper whichever box the user moves.
void CoupleDynamicsPagePair(QSpinBox* pLower, QSpinBox* pUpper)
{
    // With the pair at 60 and 80, moving the lower box to 90 lifts the upper one to 90. That fires
    // the second connection, which finds 90 < 90 false and stops, so the two cannot call each
    // other endlessly.
    QObject::connect(pLower, &QSpinBox::valueChanged, pUpper, [pUpper](int nValue) {
        if (pUpper->value() < nValue)
            pUpper->setValue(nValue);
    });
    // The mirror case: moving the upper box below the lower one pulls the lower one down. The
    // strict comparison allows equal values and ends the exchange.
    QObject::connect(pUpper, &QSpinBox::valueChanged, pLower, [pLower](int nValue) {
        if (nValue < pLower->value())
            pLower->setValue(nValue);
    });
}

struct tagPropertiesDynamicsForm {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBoxHairpins = nullptr;
    QGridLayout* gridLayoutHairpins = nullptr;
    QGroupBox* groupBoxMarks = nullptr;
    QGridLayout* gridLayoutMarks = nullptr;
    // Indexed like DYNAMICS_PAGE_HAIRPINS. The boxes of the marks need no such array because
    // nothing refers to them after setup.
    QSpinBox* hairpins[std::size(DYNAMICS_PAGE_HAIRPINS)] = {};

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("PropertiesDynamicsPage");
        pForm->resize(559, 603);
        pForm->setWindowTitle(DynamicsPageText("Form"));
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");

        groupBoxHairpins = new QGroupBox(DynamicsPageText("Hairpins"), pForm);
        groupBoxHairpins->setObjectName("groupBoxHairpins");
        gridLayoutHairpins = new QGridLayout(groupBoxHairpins);
        gridLayoutHairpins->setObjectName("gridLayoutHairpins");
        gridLayoutHairpins->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
        gridLayoutHairpins->addWidget(new QLabel(DynamicsPageText("Start"), groupBoxHairpins), 0, 2);
        gridLayoutHairpins->addWidget(new QLabel(DynamicsPageText("End"), groupBoxHairpins), 0, 3);
        for (size_t i = 0; i < std::size(DYNAMICS_PAGE_HAIRPINS); ++i)
            hairpins[i] = AddDynamicsPageBox(groupBoxHairpins, gridLayoutHairpins, DYNAMICS_PAGE_HAIRPINS[i], true);
        verticalLayout->addWidget(groupBoxHairpins);

        groupBoxMarks = new QGroupBox(DynamicsPageText("Dynamics Marks"), pForm);
        groupBoxMarks->setObjectName("groupBoxMarks");
        gridLayoutMarks = new QGridLayout(groupBoxMarks);
        gridLayoutMarks->setObjectName("gridLayoutMarks");
        // The stretching columns lie between and after the label columns 0 and 4 and the value
        // columns 2 and 6, so both halves spread evenly.
        for (const int nColumn : {1, 3, 5, 7})
            gridLayoutMarks->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, nColumn);
        for (const int nColumn : {2, 6})
            gridLayoutMarks->addWidget(new QLabel(DynamicsPageText("Value"), groupBoxMarks), 0, nColumn);
        for (const tagDynamicsPageBox& box : DYNAMICS_PAGE_MARKS)
            AddDynamicsPageBox(groupBoxMarks, gridLayoutMarks, box, false);
        verticalLayout->addWidget(groupBoxMarks);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

using DynamicsPageUI = TVQtDialogUIImpl<tagPropertiesDynamicsForm>;

} // namespace

TVQtPropertiesDynamicsPage::TVQtPropertiesDynamicsPage(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new DynamicsPageUI(), this)
{
    const tagPropertiesDynamicsForm& form = static_cast<DynamicsPageUI*>(ui())->form();
    // Crescendo (start 1028, end 1029); decrescendo (end 1023, start 1024).
    CoupleDynamicsPagePair(form.hairpins[0], form.hairpins[1]);
    // A decrescendo falls, so its end is the lower box and the arguments are swapped against the
    // table order. With start 80 and end 60, moving the start to 40 takes the end down to 40.
    CoupleDynamicsPagePair(form.hairpins[3], form.hairpins[2]);
}

TVQtPropertiesDynamicsPage::~TVQtPropertiesDynamicsPage() = default;

} // namespace tv
