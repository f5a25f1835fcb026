/*
 * Supplies the page factory with a maker per settings page and builds the small widgets those
 * pages are made of. Registering creates no page: each maker is a lambda that constructs its page
 * when called, passing on the dialog only where the page's constructor takes it. A form maker
 * carries just its translation context, which doubles as the form's object name, and every caption
 * goes through Text with it. Widgets are made under the parent passed in, so Qt's parent ownership
 * deletes them with the form.
 */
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
#include "UI/PropertiesMP3ExportPage.h"
#include "UI/PropertiesMidiPage.h"
#include "UI/PropertiesNotificationsPage.h"
#include "UI/PropertiesPageNumPage.h"
#include "UI/PropertiesPageTypePage.h"
#include "UI/PropertiesPlaybackPage.h"
#include "UI/PropertiesScanningPage.h"
#include "UI/PropertiesScorePage.h"
#include "UI/PropertiesSystemPage.h"
#include "UI/PropertiesTabulaturePage.h"
#include "UI/PropertiesTextSymbolsPage.h"
#include "UI/PropertiesUIPage.h"
#include "UI/PropertiesZuz2PdfPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

namespace tv {

// Each title id is paired with one maker, so a new page needs its include above and a Register
// call here before the factory can build it.
void RegisterSettingsPages(const std::vector<CString>& languageNames)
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
    // The makers share one signature, so a page that needs no dialog leaves the parameter unnamed
    // instead of dropping it.
    CPropertyPageFactory::Register(IDS_TEXT_KIND_DYNAMICS,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesDynamicsPage(); });
    CPropertyPageFactory::Register(IDS_PAGE_ZUZ_PDF, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesZuz2PdfPage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_KARAOKE, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesKaraokePage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_MIDI, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesMidiPage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_NOTIFICATIONS,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesNotificationsPage(); });
    CPropertyPageFactory::Register(IDS_PAGE_NUMBERS,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesPageNumPage(); });
    CPropertyPageFactory::Register(IDS_PAGE_TYPE_AND_PRINTING,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesPageTypePage(); });
    CPropertyPageFactory::Register(IDS_PAGE_PLAYBACK, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesPlaybackPage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_SCANNING, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesScanningPage(pDialog);
    });
    CPropertyPageFactory::Register(IDS_PAGE_SCORE_SYMBOLS,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesScorePage(); });
    CPropertyPageFactory::Register(IDS_PAGE_SYSTEMS,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesSystemPage(); });
    CPropertyPageFactory::Register(IDS_PAGE_TABULATURE,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesTabulaturePage(); });
    CPropertyPageFactory::Register(IDS_PAGE_TEXT_SYMBOLS, [](CDialogPropertiesManager* pDialog) {
        return new TVQtPropertiesTextSymbolsPage(pDialog);
    });
    // The names are captured by copy because the maker is kept beyond this call, while the
    // parameter is only a reference to the caller's vector. A later change to that vector does not
    // reach the page.
    CPropertyPageFactory::Register(IDS_PAGE_USER_INTERFACE, [languageNames](CDialogPropertiesManager*) {
        return new TVQtPropertiesUIPage(languageNames);
    });
    CPropertyPageFactory::Register(IDS_PAGE_MP3_EXPORT,
                                   [](CDialogPropertiesManager*) { return new TVQtPropertiesMP3ExportPage(); });
}

// The button is also the connection's context object, so the connection ends when the button is
// destroyed. The dialog is captured as a plain pointer and must outlive every click on the button.
void ConnectPropertyCommand(QAbstractButton* pButton, CDialogPropertiesManager* pDialog, UINT nId)
{
    if (pDialog != nullptr)
        QObject::connect(pButton, &QAbstractButton::clicked, pButton,
                         [pDialog, nId] { pDialog->OnControlCommand(nId); });
}

QFrame* MakePropertySwatch(QWidget* pParent, const char* lpszName, int nMinWidth, int nMinHeight)
{
    // The widget is a TVQtStaticColor, but callers get it as a QFrame and so depend only on the
    // frame interface.
    auto* pSwatch = new TVQtStaticColor(pParent);
    pSwatch->setObjectName(lpszName);
    pSwatch->setMinimumSize(nMinWidth, nMinHeight);
    pSwatch->setFrameShape(QFrame::StyledPanel);
    pSwatch->setFrameShadow(QFrame::Raised);
    return pSwatch;
}

QLineEdit* MakeHiddenPropertyEdit(QWidget* pParent, const char* lpszName)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(lpszName);
    // A maximum of 0 by 0 keeps the edit from taking room on the form, while it remains an
    // ordinary child that can be found by its object name and can hold text.
    pEdit->setMaximumSize(0, 0);
    return pEdit;
}

// CPropertyFormMaker

QString CPropertyFormMaker::Text(const char* lpszText) const
{
    // The lookup happens at the time of the call, so the translator must be installed before a
    // page is built; widgets already made keep their old text. Without a matching translation Qt
    // returns the source text itself.
    return QCoreApplication::translate(m_lpszContext, lpszText);
}

// The context string is stored as a pointer, not copied, so it must stay valid as long as the
// maker is used; a string literal does. The size is only the starting one, and a layout or the
// dialog may still change it.
void CPropertyFormMaker::Begin(QWidget* pForm, int nWidth, int nHeight) const
{
    pForm->setObjectName(m_lpszContext);
    pForm->resize(nWidth, nHeight);
    pForm->setWindowTitle(Text("Form"));
}

QGroupBox* CPropertyFormMaker::Group(QWidget* pParent, const char* lpszName, const char* lpszTitle) const
{
    auto* pGroup = new QGroupBox(Text(lpszTitle), pParent);
    pGroup->setObjectName(lpszName);
    return pGroup;
}

QLabel* CPropertyFormMaker::Label(QWidget* pParent, const char* lpszName, const char* lpszText) const
{
    auto* pLabel = new QLabel(Text(lpszText), pParent);
    pLabel->setObjectName(lpszName);
    return pLabel;
}

// Null text gives a box without a caption, for a form that labels it elsewhere; the other makers
// that take a text pass it straight to the translation.
QCheckBox* CPropertyFormMaker::Check(QWidget* pParent, const char* lpszName, const char* lpszText) const
{
    auto* pCheck = new QCheckBox(lpszText != nullptr ? Text(lpszText) : QString(), pParent);
    pCheck->setObjectName(lpszName);
    return pCheck;
}

QComboBox* CPropertyFormMaker::Combo(QWidget* pParent, const char* lpszName) const
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(lpszName);
    return pCombo;
}

QPushButton* CPropertyFormMaker::Button(QWidget* pParent, const char* lpszName, const char* lpszText) const
{
    auto* pButton = new QPushButton(Text(lpszText), pParent);
    pButton->setObjectName(lpszName);
    return pButton;
}

QComboBox* CPropertyFormMaker::ChoiceRow(QGridLayout* pGrid, int nRow, const char* lpszLabelName,
                                         const char* lpszLabel, const char* lpszComboName) const
{
    // The grid must already belong to a widget, directly or through an outer layout; otherwise
    // parentWidget() is null and both widgets start without a parent.
    QWidget* pParent = pGrid->parentWidget();
    pGrid->addWidget(Label(pParent, lpszLabelName, lpszLabel), nRow, 0);
    QComboBox* pCombo = Combo(pParent, lpszComboName);
    // Column 1 is left empty for the caller, who can put a RowSpacer there; this method adds none.
    pGrid->addWidget(pCombo, nRow, 2);
    return pCombo;
}

// Expanding across, the spacer takes the row's spare width; the 20 is only its preferred height. A
// spacer item is no QObject and has no parent, so the caller owns it until a layout takes it.
QSpacerItem* CPropertyFormMaker::RowSpacer(int nWidth)
{
    return new QSpacerItem(nWidth, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Here the directions are swapped: the spare height gathers in the spacer, so the rows above stay
// together at the top when the form grows. Ownership passes to the layout as with RowSpacer.
QSpacerItem* CPropertyFormMaker::FootSpacer(int nHeight)
{
    return new QSpacerItem(20, nHeight, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace tv
