/*
 * Builds a settings page with three combo boxes and a number box in a single grid, then registers
 * them under control ids. The form struct creates the widgets and keeps their pointers, which the
 * constructor reads back. The number box is registered twice, once for its text field and once for
 * the control as a whole.
 */
#include "UI/PropertiesPageNumPage.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QVBoxLayout>

namespace tv {
namespace {

const CPropertyFormMaker PAGE_NUM_PAGE_MAKER("PropertiesPageNumPage");

struct tagPropertiesPageNumForm {
    QComboBox* cbShow = nullptr;
    QComboBox* cbHorizontalPos = nullptr;
    QComboBox* cbVerticalPos = nullptr;
    TVQtSpinBox* spinBoxBeginningPageNum = nullptr;

    void setupUi(QWidget* pForm)
    {
        PAGE_NUM_PAGE_MAKER.Begin(pForm, 555, 391);
        auto* pLayout = new QVBoxLayout(pForm);
        QGroupBox* pGroup = PAGE_NUM_PAGE_MAKER.Group(pForm, "groupBox", "Page numbers");
        auto* pGrid = new QGridLayout(pGroup);
        int nRow = 0;
        // Each tuple carries the address of a member pointer, through which the loop stores the
        // combo box it made. The rows used are 0 to 2, which leaves nRow at 3 for the beginning
        // page number.
        for (const auto& [ppCombo, lpszName, lpszLabelName, lpszLabel] :
             {std::tuple{&cbShow, "cbShow", "labelShow", "Show"},
              std::tuple{&cbHorizontalPos, "cbHorizontalPos", "labelHorizontalPos", "Horizontal position"},
              std::tuple{&cbVerticalPos, "cbVerticalPos", "labelVerticalPos", "Vertical position"}}) {
            *ppCombo = PAGE_NUM_PAGE_MAKER.ChoiceRow(pGrid, nRow++, lpszLabelName, lpszLabel, lpszName);
        }
        pGrid->addItem(CPropertyFormMaker::RowSpacer(), 0, 1);
        pGrid->addWidget(PAGE_NUM_PAGE_MAKER.Label(pGroup, "labelBeginningPageNum", "Set beginning page number"), nRow,
                         0);
        // No range or starting value is set here, so the box keeps whatever TVQtSpinBox starts
        // with.
        spinBoxBeginningPageNum = new TVQtSpinBox(pGroup);
        spinBoxBeginningPageNum->setObjectName("spinBoxBeginningPageNum");
        pGrid->addWidget(spinBoxBeginningPageNum, nRow, 2);
        pLayout->addWidget(pGroup);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using PageNumPageUI = TVQtDialogUIImpl<tagPropertiesPageNumForm>;

} // namespace

TVQtPropertiesPageNumPage::TVQtPropertiesPageNumPage(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new PageNumPageUI(), this)
{
    const tagPropertiesPageNumForm& form = static_cast<PageNumPageUI*>(ui())->form();
    RegisterDialogItem(form.cbShow, 8244);
    RegisterDialogItem(form.cbHorizontalPos, 8245);
    RegisterDialogItem(form.cbVerticalPos, 8246);
    // The inner line edit and the spin box around it have separate ids, 8300 and 8301. Code that
    // wants the typed text and code that wants the spin control must each use the matching one.
    RegisterDialogItem(form.spinBoxBeginningPageNum->GetLineEdit(), 8300);
    RegisterDialogItem(form.spinBoxBeginningPageNum, 8301);
}

TVQtPropertiesPageNumPage::~TVQtPropertiesPageNumPage() = default;

} // namespace tv
