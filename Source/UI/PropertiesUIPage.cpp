/*
 * Builds a column of option groups, ties their controls to dialog ids and keeps the language list
 * for itself. The form struct's setupUi creates the groups from top to bottom, partly through the
 * CheckGroup helper, which appends to the shared vertical layout. The page's constructor registers
 * the check boxes and the two view choices, and fills the language list with the names it is
 * given. The language combo box gets no id here; its value passes through GetSelectedLanguage and
 * SelectLanguage, which reach the widget through UIPageForm.
 */
#include "UI/PropertiesUIPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tv {
namespace {

const CPropertyFormMaker UI_PAGE_MAKER("PropertiesUIPage");

struct tagPropertiesUIForm {
    // Kept as a field because CheckGroup adds its group to it; setupUi must create it before the
    // first such call.
    QVBoxLayout* verticalLayout = nullptr;
    QComboBox* comboBoxLanguage = nullptr;
    QCheckBox* chBoxKeepPlaybackOpen = nullptr;
    QCheckBox* chBoxFloatingMiniConsole = nullptr;
    QComboBox* comboViewMode = nullptr;
    QComboBox* comboViewPane = nullptr;
    QCheckBox* chBoxShowActiveStaff = nullptr;
    QCheckBox* chBoxShowMargins = nullptr;
    QCheckBox* chBoxOverlay = nullptr;
    QCheckBox* chBoxSuppressAutoOpen = nullptr;
    QCheckBox* chBoxShowTaskWindow = nullptr;
    QCheckBox* chBoxShowSummary = nullptr;
    QCheckBox* chBoxShowSaveAsDialog = nullptr;
    QCheckBox* chBoxLaunchUnifyScore = nullptr;
    QCheckBox* chBoxNonStandardStaffsDefault = nullptr;
    QCheckBox* chBoxShowChordNames = nullptr;

    // A group box whose check boxes stand one under the other.
    QGroupBox* CheckGroup(QWidget* pForm, const char* lpszName, const char* lpszTitle,
                          std::initializer_list<std::tuple<QCheckBox**, const char*, const char*>> checks)
    {
        // Each entry of checks carries the address of a pointer field, the object name and the
        // text. The new check box is written through that address, so one list both lays out the
        // boxes and fills the form's fields.
        QGroupBox* pGroup = UI_PAGE_MAKER.Group(pForm, lpszName, lpszTitle);
        auto* pLayout = new QVBoxLayout(pGroup);
        for (const auto& [ppCheck, lpszCheckName, lpszText] : checks) {
            *ppCheck = UI_PAGE_MAKER.Check(pGroup, lpszCheckName, lpszText);
            pLayout->addWidget(*ppCheck);
        }
        // The groups appear on the page in the order of the calls, as each one is appended here.
        verticalLayout->addWidget(pGroup);
        return pGroup;
    }

    void setupUi(QWidget* pForm)
    {
        UI_PAGE_MAKER.Begin(pForm, 596, 799);
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");

        QGroupBox* pGeneral = UI_PAGE_MAKER.Group(pForm, "groupBoxGeneral", "General");
        auto* pGeneralGrid = new QGridLayout(pGeneral);
        comboBoxLanguage = UI_PAGE_MAKER.ChoiceRow(pGeneralGrid, 0, "labelLanguage", "Language", "comboBoxLanguage");
        pGeneralGrid->addItem(CPropertyFormMaker::RowSpacer(), 0, 1);
        verticalLayout->addWidget(pGeneral);

        CheckGroup(pForm, "groupBoxPlayback", "Playback",
                   {{&chBoxKeepPlaybackOpen, "chBoxKeepPlaybackOpen", "Keep Playback Console open"},
                    {&chBoxFloatingMiniConsole, "chBoxFloatingMiniConsole",
                     "Do not open floating Mini Console after new file is created"}});

        QGroupBox* pEditing = UI_PAGE_MAKER.Group(pForm, "groupBoxScoreEditing", "Score editing");
        auto* pEditingGrid = new QGridLayout(pEditing);
        comboViewMode = UI_PAGE_MAKER.ChoiceRow(pEditingGrid, 1, "labelViewMode", "View mode", "comboViewMode");
        pEditingGrid->addItem(CPropertyFormMaker::RowSpacer(), 1, 1);
        comboViewPane = UI_PAGE_MAKER.ChoiceRow(pEditingGrid, 2, "labelViewPane", "View pane", "comboViewPane");
        // The combo boxes take grid rows 1 and 2, so the check boxes run from row 3 to row 6. Each
        // spans three columns, which keeps a long text from widening the label column.
        int nRow = 3;
        for (const auto& [ppCheck, lpszName, lpszText] :
             {std::tuple{&chBoxShowActiveStaff, "chBoxShowActiveStaff", "Show active staff"},
              std::tuple{&chBoxShowMargins, "chBoxShowMargins", "Show margins"},
              std::tuple{&chBoxOverlay, "chBoxOverlay", "Overlay"},
              std::tuple{&chBoxSuppressAutoOpen, "chBoxSuppressAutoOpen", "Suppress auto-open of Symbol Selector"}}) {
            *ppCheck = UI_PAGE_MAKER.Check(pEditing, lpszName, lpszText);
            pEditingGrid->addWidget(*ppCheck, nRow++, 0, 1, 3);
        }
        verticalLayout->addWidget(pEditing);

        CheckGroup(pForm, "groupBoxStartingProgram", "Starting program",
                   {{&chBoxShowTaskWindow, "chBoxShowTaskWindow", "Show Task Window on Start"}});
        // The order in the list is the order on the page; the ids assigned in the constructor do
        // not depend on it.
        CheckGroup(pForm, "groupBoxRecognition", "Recognition",
                   {{&chBoxShowSummary, "chBoxShowSummary", "Show summary after recognition"},
                    {&chBoxShowSaveAsDialog, "chBoxShowSaveAsDialog", "Show 'Save as' dialog after recognition"},
                    {&chBoxLaunchUnifyScore, "chBoxLaunchUnifyScore", "Launch Zivez Iraze after Recognition"},
                    {&chBoxNonStandardStaffsDefault, "chBoxNonStandardStaffsDefault",
                     "Recognize Tab and Percussion (Default)"},
                    {&chBoxShowChordNames, "chBoxShowChordNames", "Show chord names only (no frets)"}});
        // Added last, so that it lies below the groups.
        verticalLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using UIPageUI = TVQtDialogUIImpl<tagPropertiesUIForm>;

// Gives the form behind a page; the argument must be a page built with UIPageUI, since the
// static_cast does not check it. The reference is const, but the widgets its pointers lead to are
// not, which lets SelectLanguage change the list.
const tagPropertiesUIForm& UIPageForm(const TVQtFormWidgetBase& page)
{
    return static_cast<const UIPageUI*>(page.ui())->form();
}

} // namespace

TVQtPropertiesUIPage::TVQtPropertiesUIPage(const std::vector<CString>& languageNames, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new UIPageUI(), this)
{
    // The form's pointers are used from here on, so setupUi must have run during the construction
    // of the bases.
    const tagPropertiesUIForm& form = UIPageForm(*this);
    RegisterDialogItem(form.chBoxKeepPlaybackOpen, 83);
    RegisterDialogItem(form.chBoxFloatingMiniConsole, 8366);
    RegisterDialogItem(form.chBoxShowActiveStaff, 65);
    RegisterDialogItem(form.chBoxShowMargins, 66);
    RegisterDialogItem(form.chBoxOverlay, 73);
    RegisterDialogItem(form.chBoxSuppressAutoOpen, 8377);
    RegisterDialogItem(form.chBoxShowTaskWindow, 67);
    // The names are added as they come, with no sorting and no test for duplicates, so an index in
    // the list is also an index in languageNames.
    for (const CString& strName : languageNames)
        form.comboBoxLanguage->addItem(strName.ToQString());
    RegisterDialogItem(form.comboViewMode, 8372);
    RegisterDialogItem(form.comboViewPane, 8373);
    RegisterDialogItem(form.chBoxShowSummary, 8249);
    RegisterDialogItem(form.chBoxShowSaveAsDialog, 8250);
    RegisterDialogItem(form.chBoxLaunchUnifyScore, 530);
    RegisterDialogItem(form.chBoxNonStandardStaffsDefault, 8393);
    RegisterDialogItem(form.chBoxShowChordNames, 532);
}

TVQtPropertiesUIPage::~TVQtPropertiesUIPage() = default;

// Reads the text shown in the list rather than an index, so the result is one of the names given
// to the constructor, or empty if there were none.
CString TVQtPropertiesUIPage::GetSelectedLanguage() const
{
    return CString(UIPageForm(*this).comboBoxLanguage->currentText());
}

void TVQtPropertiesUIPage::SelectLanguage(const CString& strName)
{
    QComboBox* pCombo = UIPageForm(*this).comboBoxLanguage;
    // The match takes the whole text and its case into account: "english" does not find "English".
    // findText gives the first match if a name occurs twice and -1 if there is none, and the test
    // below then keeps the current entry.
    const int nIndex = pCombo->findText(strName.ToQString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex >= 0)
        pCombo->setCurrentIndex(nIndex);
}

} // namespace tv
