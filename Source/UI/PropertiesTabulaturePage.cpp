/*
 * Builds one group with a check box and a spin box and ties them to dialog ids. The form struct
 * creates the widgets in setupUi, and the constructor registers the stored pointers, so setupUi
 * has to come first. The spin box is registered twice, once for its inner text field and once for
 * itself.
 */
#include "UI/PropertiesTabulaturePage.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QVBoxLayout>

namespace tv {
namespace {

const CPropertyFormMaker TABULATURE_PAGE_MAKER("PropertiesTabulaturePage");

struct tagPropertiesTabulatureForm {
    QCheckBox* chBoxPrintNoteValues = nullptr;
    TVQtSpinBox* spinBoxNumberTimer = nullptr;

    void setupUi(QWidget* pForm)
    {
        TABULATURE_PAGE_MAKER.Begin(pForm, 662, 469);
        auto* pLayout = new QVBoxLayout(pForm);
        QGroupBox* pGroup = TABULATURE_PAGE_MAKER.Group(pForm, "groupBox", "Tabulature");
        auto* pGrid = new QGridLayout(pGroup);
        chBoxPrintNoteValues = TABULATURE_PAGE_MAKER.Check(pGroup, "chBoxPrintNoteValues", "Print note values");
        pGrid->addWidget(chBoxPrintNoteValues, 0, 0);
        pGrid->addWidget(TABULATURE_PAGE_MAKER.Label(pGroup, "label", "TAB Number Timer (in sec.)"), 1, 0);
        // Row 1 is label, spacer, spin box in columns 0 to 2, so the spacer keeps the two widgets
        // apart.
        pGrid->addItem(CPropertyFormMaker::RowSpacer(), 1, 1);
        spinBoxNumberTimer = new TVQtSpinBox(pGroup);
        spinBoxNumberTimer->setObjectName("spinBoxNumberTimer");
        pGrid->addWidget(spinBoxNumberTimer, 1, 2);
        pLayout->addWidget(pGroup);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using TabulaturePageUI = TVQtDialogUIImpl<tagPropertiesTabulatureForm>;

} // namespace

TVQtPropertiesTabulaturePage::TVQtPropertiesTabulaturePage(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new TabulaturePageUI(), this)
{
    // The cast relies on the TabulaturePageUI passed to the base in the initializer list.
    const tagPropertiesTabulatureForm& form = static_cast<TabulaturePageUI*>(ui())->form();
    RegisterDialogItem(form.chBoxPrintNoteValues, 72);
    // The timer travels through the spin box's own field; the spin box is
    // its partner.
    RegisterDialogItem(form.spinBoxNumberTimer->GetLineEdit(), 70);
    // The ids 70, 71 and 72 belong together on this page: text field, spin box, check box.
    RegisterDialogItem(form.spinBoxNumberTimer, 71);
}

TVQtPropertiesTabulaturePage::~TVQtPropertiesTabulaturePage() = default;

} // namespace tv
