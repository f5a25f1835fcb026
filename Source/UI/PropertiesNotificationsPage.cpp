/*
 * Builds a settings page of four stacked groups, made up of check boxes and two combo boxes, and
 * registers each of these controls under a fixed id. Two of the groups share one shape, a labelled
 * combo box above a check box, and come from a common helper that also hands the new controls back
 * to the form's members. The other two are plain columns of check boxes. The constructor then
 * reads the members and registers them; no entries or check states are set here.
 */
#include "UI/PropertiesNotificationsPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tv {
namespace {

const CPropertyFormMaker NOTIFICATIONS_PAGE_MAKER("PropertiesNotificationsPage");

// The members start as null and are filled in by setupUi, some directly and some through
// ChoiceGroup, so they hold usable pointers only after it has run.
struct tagPropertiesNotificationsForm {
    QComboBox* cbOnBtnSelected = nullptr;
    QCheckBox* chBoxShowWarning = nullptr;
    QCheckBox* chBoxShowPasteOptions = nullptr;
    QCheckBox* chBoxShowNotification = nullptr;
    QCheckBox* chBoxNotifyOnChangingStaff = nullptr;
    QComboBox* cbWriteMidi = nullptr;
    QCheckBox* chBoxAskAboutMidiFormat = nullptr;
    QCheckBox* chBoxWarnWhileMovingVoice = nullptr;

    // A group of a labelled choice over a check box.
    static QGroupBox* ChoiceGroup(QWidget* pForm, const char* lpszName, const char* lpszTitle, const char* lpszLabel,
                                  QComboBox*& pCombo, const char* lpszComboName, QCheckBox*& pCheck,
                                  const char* lpszCheckName, const char* lpszCheck)
    {
        QGroupBox* pGroup = NOTIFICATIONS_PAGE_MAKER.Group(pForm, lpszName, lpszTitle);
        auto* pGrid = new QGridLayout(pGroup);
        // pCombo and pCheck are references to the caller's pointers, so assigning them here sets
        // the form's members. The label is named "label" in both groups built this way, so that
        // object name does not identify a single widget within the page.
        pCombo = NOTIFICATIONS_PAGE_MAKER.ChoiceRow(pGrid, 0, "label", lpszLabel, lpszComboName);
        pGrid->addItem(CPropertyFormMaker::RowSpacer(), 0, 1);
        pCheck = NOTIFICATIONS_PAGE_MAKER.Check(pGroup, lpszCheckName, lpszCheck);
        // The check box sits in the label's column, one row below the choice.
        pGrid->addWidget(pCheck, 1, 0);
        return pGroup;
    }

    void setupUi(QWidget* pForm)
    {
        NOTIFICATIONS_PAGE_MAKER.Begin(pForm, 597, 515);
        auto* pLayout = new QVBoxLayout(pForm);
        // The call both returns the group for the layout and fills cbOnBtnSelected and
        // chBoxShowWarning, so these two members are set nowhere else in setupUi.
        pLayout->addWidget(ChoiceGroup(pForm, "groupBoxSystemManager", "System Manager and Part Linking",
                                       "When any 'prev'or 'next' button is selected", cbOnBtnSelected,
                                       "cbOnBtnSelected", chBoxShowWarning, "chBoxShowWarning",
                                       "Show warning when data can be lost"));

        QGroupBox* pEditing = NOTIFICATIONS_PAGE_MAKER.Group(pForm, "groupBoxScoreEditing", "Score Editing");
        auto* pEditingLayout = new QVBoxLayout(pEditing);
        chBoxShowPasteOptions = NOTIFICATIONS_PAGE_MAKER.Check(pEditing, "chBoxShowPasteOptions",
                                                               "Show paste options dialog before pasting");
        pEditingLayout->addWidget(chBoxShowPasteOptions);
        chBoxShowNotification =
            NOTIFICATIONS_PAGE_MAKER.Check(pEditing, "chBoxShowNotification", "Show notification for hidden symbols");
        pEditingLayout->addWidget(chBoxShowNotification);
        // A fixed gap 5 pixels high that sets the staff check box apart from the two above it; the
        // Fixed vertical policy keeps it from growing with the window.
        pEditingLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
        chBoxNotifyOnChangingStaff = NOTIFICATIONS_PAGE_MAKER.Check(
            pEditing, "chBoxNotifyOnChangingStaff", "Notify if changing staff properties will cause losing data");
        pEditingLayout->addWidget(chBoxNotifyOnChangingStaff);
        pLayout->addWidget(pEditing);

        pLayout->addWidget(ChoiceGroup(pForm, "groupBoxMidiWriting", "Midi writing", "Write midi", cbWriteMidi,
                                       "cbWriteMidi", chBoxAskAboutMidiFormat, "chBoxAskAboutMidiFormat",
                                       "Ask about midi writing format"));

        QGroupBox* pStructure = NOTIFICATIONS_PAGE_MAKER.Group(pForm, "groupBoxScoreStructure", "Score structure");
        auto* pStructureLayout = new QVBoxLayout(pStructure);
        chBoxWarnWhileMovingVoice = NOTIFICATIONS_PAGE_MAKER.Check(
            pStructure, "chBoxWarnWhileMovingVoice", "Warn while trying to move voice from one part to another");
        pStructureLayout->addWidget(chBoxWarnWhileMovingVoice);
        pLayout->addWidget(pStructure);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using NotificationsPageUI = TVQtDialogUIImpl<tagPropertiesNotificationsForm>;

} // namespace

TVQtPropertiesNotificationsPage::TVQtPropertiesNotificationsPage(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new NotificationsPageUI(), this)
{
    const tagPropertiesNotificationsForm& form = static_cast<NotificationsPageUI*>(ui())->form();
    // The ids do not follow the order of the controls on the page (80 and 81 belong to different
    // groups, and 1062 is skipped), so each is written out instead of being counted up. A new
    // control needs an id of its own that does not clash with these.
    RegisterDialogItem(form.cbOnBtnSelected, 769);
    RegisterDialogItem(form.chBoxShowWarning, 770);
    RegisterDialogItem(form.chBoxShowPasteOptions, 80);
    RegisterDialogItem(form.chBoxShowNotification, 1061);
    RegisterDialogItem(form.chBoxNotifyOnChangingStaff, 1063);
    RegisterDialogItem(form.cbWriteMidi, 1442);
    RegisterDialogItem(form.chBoxAskAboutMidiFormat, 1443);
    RegisterDialogItem(form.chBoxWarnWhileMovingVoice, 81);
}

TVQtPropertiesNotificationsPage::~TVQtPropertiesNotificationsPage() = default;

} // namespace tv
