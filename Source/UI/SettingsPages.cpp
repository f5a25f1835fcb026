#include "UI/SettingsPages.h"

#include "Mac/MacMFC/Controls/StaticColor.h"
#include "Resources/ResourceIds.h"
#include "Settings/DialogPropertiesManager.h"
#include "Settings/PropertyPageFactory.h"
#include "UI/PropertiesAutosavePage.h"
#include "UI/PropertiesChordSymbolsPage.h"
#include "UI/PropertiesColorPage.h"
#include "UI/PropertiesDisplayPage.h"
#include "UI/PropertiesDynamicsPage.h"
#include "UI/PropertiesKaraokePage.h"
#include "UI/PropertiesZuz2PdfPage.h"

#include <QAbstractButton>

namespace tv {

void RegisterSettingsPages()
{
    CPropertyPageFactory::Register(IDS_PAGE_AUTOSAVE, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesAutosavePage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_COLOR_SETTINGS, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesColorPage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_CHORD_SYMBOLS, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesChordSymbolsPage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_UNITS_AND_ZOOM, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesDisplayPage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_TEXT_KIND_DYNAMICS,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesDynamicsPage(); });
    CPropertyPageFactory::Register(IDS_PAGE_ZUZ_PDF, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesZuz2PdfPage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_KARAOKE, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesKaraokePage(pDialog);
    });
}

void ConnectPropertyCommand(QAbstractButton* pButton, CDialogPropertiesManager* pDialog, UINT nId)
{
    if (pDialog != nullptr)
        QObject::connect(pButton, &QAbstractButton::clicked, pButton,
                         [pDialog, nId] { pDialog->OnControlCommand(nId); });
}

QFrame* MakePropertySwatch(QWidget* pParent, const char* lpszName, int nMinWidth, int nMinHeight)
{
    auto* pSwatch = new TVQtStaticColor(pParent);
    pSwatch->setObjectName(lpszName);
    pSwatch->setMinimumSize(nMinWidth, nMinHeight);
    pSwatch->setFrameShape(QFrame::StyledPanel);
    pSwatch->setFrameShadow(QFrame::Raised);
    return pSwatch;
}

} // namespace tv
