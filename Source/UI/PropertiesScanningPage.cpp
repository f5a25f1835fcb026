/*
 * Builds a settings page with a single button and links that button to the dialog. The form struct
 * creates the button, and the constructor registers it and connects it as a command, both under
 * the same id.
 */
#include "UI/PropertiesScanningPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {
namespace {

constexpr UINT SCANNING_PAGE_SELECT_SCANNER = 217;

const CPropertyFormMaker SCANNING_PAGE_MAKER("PropertiesScanningPage");

struct tagPropertiesScanningForm {
    QPushButton* btnSelectScanner = nullptr;

    void setupUi(QWidget* pForm)
    {
        SCANNING_PAGE_MAKER.Begin(pForm, 616, 396);
        auto* pLayout = new QVBoxLayout(pForm);
        QGroupBox* pGroup = SCANNING_PAGE_MAKER.Group(pForm, "groupBox", "Scanning");
        auto* pGrid = new QGridLayout(pGroup);
        btnSelectScanner = SCANNING_PAGE_MAKER.Button(pGroup, "btnSelectScanner", "Select Scanner Driver");
        pGrid->addWidget(btnSelectScanner, 0, 0);
        // The spacer shares the button's row and is given its own size, unlike the foot spacer
        // below the group, which uses the default.
        pGrid->addItem(CPropertyFormMaker::RowSpacer(412), 0, 1);
        pLayout->addWidget(pGroup);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using ScanningPageUI = TVQtDialogUIImpl<tagPropertiesScanningForm>;

} // namespace

TVQtPropertiesScanningPage::TVQtPropertiesScanningPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new ScanningPageUI(), this)
{
    const tagPropertiesScanningForm& form = static_cast<ScanningPageUI*>(ui())->form();
    RegisterDialogItem(form.btnSelectScanner, SCANNING_PAGE_SELECT_SCANNER);
    // Registering only gives the button its id; this separate call ties it to pDialog, so a
    // further button would need both.
    ConnectPropertyCommand(form.btnSelectScanner, pDialog, SCANNING_PAGE_SELECT_SCANNER);
}

TVQtPropertiesScanningPage::~TVQtPropertiesScanningPage() = default;

} // namespace tv
