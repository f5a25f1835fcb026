/*
 * Builds the form with the autosave rule, a choice between two radio buttons with a spin box each,
 * and ties it to the numbered items of the properties dialog. The base class receives the form
 * object, the constructor then registers its controls under their item numbers, and a change of
 * either radio button is passed on to the dialog.
 */
#include "UI/PropertiesAutosavePage.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/Wnd.h"
#include "Settings/DialogPropertiesManager.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tv {
namespace {

QString AutosavePageText(const char* lpszText)
{
    return QCoreApplication::translate("PropertiesAutosavePage", lpszText);
}

// The pointers are null until setupUi has run. They own nothing, since the widgets belong to their
// Qt parents.
struct tagPropertiesAutosaveForm {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QGridLayout* gridLayout = nullptr;
    QRadioButton* radioBtnEveryMins = nullptr;
    TVQtSpinBox* spinBoxSaveEveryMins = nullptr;
    QLabel* label_2 = nullptr;
    QRadioButton* radioBtnEveryActions = nullptr;
    TVQtSpinBox* spinBoxSaveEveryActions = nullptr;
    QLabel* label = nullptr;

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("PropertiesAutosavePage");
        pForm->resize(587, 421);
        pForm->setWindowTitle(AutosavePageText("Form"));
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");
        groupBox = new QGroupBox(AutosavePageText("Save rule"), pForm);
        groupBox->setObjectName("groupBox");
        gridLayout = new QGridLayout(groupBox);
        gridLayout->setObjectName("gridLayout");
        // Both radio buttons have the group box as parent, and Qt makes such siblings exclusive,
        // so checking one clears the other without further code.
        radioBtnEveryMins = new QRadioButton(AutosavePageText("Every"), groupBox);
        radioBtnEveryMins->setObjectName("radioBtnEveryMins");
        gridLayout->addWidget(radioBtnEveryMins, 2, 0);
        spinBoxSaveEveryMins = new TVQtSpinBox(groupBox);
        spinBoxSaveEveryMins->setObjectName("spinBoxSaveEveryMins");
        gridLayout->addWidget(spinBoxSaveEveryMins, 2, 1);
        label_2 = new QLabel(AutosavePageText("mins"), groupBox);
        label_2->setObjectName("label_2");
        gridLayout->addWidget(label_2, 2, 2);
        gridLayout->addItem(new QSpacerItem(169, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
        radioBtnEveryActions = new QRadioButton(AutosavePageText("Every"), groupBox);
        radioBtnEveryActions->setObjectName("radioBtnEveryActions");
        gridLayout->addWidget(radioBtnEveryActions, 3, 0);
        spinBoxSaveEveryActions = new TVQtSpinBox(groupBox);
        spinBoxSaveEveryActions->setObjectName("spinBoxSaveEveryActions");
        gridLayout->addWidget(spinBoxSaveEveryActions, 3, 1);
        label = new QLabel(AutosavePageText("actions"), groupBox);
        label->setObjectName("label");
        gridLayout->addWidget(label, 3, 2);
        verticalLayout->addWidget(groupBox);
        // Takes up the spare height, so the group box stays at the top of the page.
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

using AutosavePageUI = TVQtDialogUIImpl<tagPropertiesAutosaveForm>;

} // namespace

TVQtPropertiesAutosavePage::TVQtPropertiesAutosavePage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new AutosavePageUI(), this)
{
    // The cast matches the object given to the base class above, and the two must be changed
    // together.
    const tagPropertiesAutosaveForm& form = static_cast<AutosavePageUI*>(ui())->form();
    RegisterDialogItem(form.radioBtnEveryMins, 112);
    RegisterDialogItem(form.radioBtnEveryActions, 113);
    // A spin box and its line edit are separate items with their own numbers, here 117 and 116.
    RegisterDialogItem(form.spinBoxSaveEveryMins->GetLineEdit(), 116);
    RegisterDialogItem(form.spinBoxSaveEveryMins, 117);
    RegisterDialogItem(form.spinBoxSaveEveryActions->GetLineEdit(), 118);
    RegisterDialogItem(form.spinBoxSaveEveryActions, 119);
    // Without a dialog the page still works but reports nothing. The signal is toggled and not
    // clicked, so it also fires when code changes the choice, and going from minutes to actions
    // reports both 112 and 113. The handlers keep the bare dialog pointer, so the dialog must be
    // there as long as the buttons can change.
    if (pDialog != nullptr) {
        connect(form.radioBtnEveryMins, &QRadioButton::toggled, this, [pDialog] { pDialog->OnControlClicked(112); });
        connect(form.radioBtnEveryActions, &QRadioButton::toggled, this,
                [pDialog] { pDialog->OnControlClicked(113); });
    }
}

TVQtPropertiesAutosavePage::~TVQtPropertiesAutosavePage() = default;

} // namespace tv
