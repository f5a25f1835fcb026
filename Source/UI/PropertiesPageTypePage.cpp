/*
 * Builds a settings page with two groups, one holding two combo boxes for the paper defaults and
 * one holding a single check box for output. The form struct creates the controls and keeps their
 * pointers, and the constructor registers them under the consecutive ids 50 to 52. Entries and
 * current values are not set here.
 */
#include "UI/PropertiesPageTypePage.h"

#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tv {
namespace {

const CPropertyFormMaker PAGE_TYPE_PAGE_MAKER("PropertiesPageTypePage");

struct tagPropertiesPageTypeForm {
    QComboBox* cbPageType = nullptr;
    QComboBox* cbPageOrientation = nullptr;
    QCheckBox* chBoxCenterMusic = nullptr;

    void setupUi(QWidget* pForm)
    {
        PAGE_TYPE_PAGE_MAKER.Begin(pForm, 664, 473);
        auto* pLayout = new QVBoxLayout(pForm);
        QGroupBox* pDefaults = PAGE_TYPE_PAGE_MAKER.Group(pForm, "groupBoxPageType", "Page type default settings");
        auto* pGrid = new QGridLayout(pDefaults);
        cbPageType = PAGE_TYPE_PAGE_MAKER.ChoiceRow(pGrid, 0, "labelPageType", "Default page type", "cbPageType");
        // One spacer in row 0 is enough for both choices, because a grid column has the same width
        // in every row.
        pGrid->addItem(CPropertyFormMaker::RowSpacer(), 0, 1);
        cbPageOrientation = PAGE_TYPE_PAGE_MAKER.ChoiceRow(pGrid, 1, "labelPageOrientation", "Default page orientation",
                                                           "cbPageOrientation");
        pLayout->addWidget(pDefaults);

        QGroupBox* pPrinting =
            PAGE_TYPE_PAGE_MAKER.Group(pForm, "groupBoxPrinting", "Printing and MusicXML output");
        auto* pPrintingLayout = new QVBoxLayout(pPrinting);
        chBoxCenterMusic = PAGE_TYPE_PAGE_MAKER.Check(pPrinting, "chBoxCenterMusic", "Center music on page");
        pPrintingLayout->addWidget(chBoxCenterMusic);
        pLayout->addWidget(pPrinting);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using PageTypePageUI = TVQtDialogUIImpl<tagPropertiesPageTypeForm>;

} // namespace

TVQtPropertiesPageTypePage::TVQtPropertiesPageTypePage(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new PageTypePageUI(), this)
{
    // QWidget is listed before the form base, so the page is already a working widget when it is
    // passed on as this. The cast must name the same type as the object created in the initializer
    // list.
    const tagPropertiesPageTypeForm& form = static_cast<PageTypePageUI*>(ui())->form();
    RegisterDialogItem(form.cbPageType, 50);
    RegisterDialogItem(form.cbPageOrientation, 51);
    RegisterDialogItem(form.chBoxCenterMusic, 52);
}

TVQtPropertiesPageTypePage::~TVQtPropertiesPageTypePage() = default;

} // namespace tv
