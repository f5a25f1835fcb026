/*
 * Offers a choice of page units and a zoom calibration box, where the user measures a line on the
 * screen and types its length. The form creates the widgets; the constructor then registers the
 * two inputs under ids owned by the dialog class, fixes the line's width and reports unit changes
 * to the dialog.
 */
#include "UI/PropertiesDisplayPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "Settings/DialogPropertiesManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tv {
namespace {

// In Qt's widget pixels. A typed length describes a line of exactly this width, so changing the
// constant makes a length measured earlier wrong.
constexpr int DISPLAY_PAGE_CALIBRATION_WIDTH = 440;

// The context string is part of the lookup key; renaming it detaches the page from its existing
// translations.
QString DisplayPageText(const char* lpszText)
{
    return QCoreApplication::translate("PropertiesDisplayPage", lpszText);
}

// Only the combo box, the edit, the line and the zoom layout are used again after setupUi; the Qt
// parents own them all.
struct tagPropertiesDisplayForm {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBoxUnits = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QComboBox* cbPageUnits = nullptr;
    QGroupBox* groupBoxZoom = nullptr;
    QVBoxLayout* verticalLayoutZoom = nullptr;
    QFrame* lineCalibration = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEditLength = nullptr;

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("PropertiesDisplayPage");
        pForm->resize(640, 454);
        pForm->setWindowTitle(DisplayPageText("Form"));
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");
        groupBoxUnits = new QGroupBox(DisplayPageText("Display units"), pForm);
        groupBoxUnits->setObjectName("groupBoxUnits");
        gridLayout = new QGridLayout(groupBoxUnits);
        gridLayout->setObjectName("gridLayout");
        label = new QLabel(DisplayPageText("Page units"), groupBoxUnits);
        label->setObjectName("label");
        gridLayout->addWidget(label, 0, 0);
        // Takes the spare width between caption and combo box, pushing the combo box to the right
        // edge.
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
        cbPageUnits = new QComboBox(groupBoxUnits);
        cbPageUnits->setObjectName("cbPageUnits");
        gridLayout->addWidget(cbPageUnits, 0, 2);
        verticalLayout->addWidget(groupBoxUnits);

        groupBoxZoom = new QGroupBox(DisplayPageText("Zoom calibration"), pForm);
        groupBoxZoom->setObjectName("groupBoxZoom");
        verticalLayoutZoom = new QVBoxLayout(groupBoxZoom);
        verticalLayoutZoom->setObjectName("verticalLayoutZoom");
        lineCalibration = new QFrame(groupBoxZoom);
        lineCalibration->setObjectName("lineCalibration");
        lineCalibration->setFrameShape(QFrame::HLine);
        lineCalibration->setFrameShadow(QFrame::Sunken);
        verticalLayoutZoom->addWidget(lineCalibration);
        label_2 = new QLabel(
            DisplayPageText("Please measure the line above and provide its length in the box below."), groupBoxZoom);
        label_2->setObjectName("label_2");
        verticalLayoutZoom->addWidget(label_2);
        label_3 = new QLabel(DisplayPageText("This will make the score appear on the screen with the same size as "
                                             "on the printed paper"),
                             groupBoxZoom);
        label_3->setObjectName("label_3");
        verticalLayoutZoom->addWidget(label_3);
        lineEditLength = new QLineEdit(groupBoxZoom);
        lineEditLength->setObjectName("lineEditLength");
        verticalLayoutZoom->addWidget(lineEditLength);
        verticalLayout->addWidget(groupBoxZoom);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

using DisplayPageUI = TVQtDialogUIImpl<tagPropertiesDisplayForm>;

} // namespace

TVQtPropertiesDisplayPage::TVQtPropertiesDisplayPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new DisplayPageUI(), this)
{
    // Relies on the base having been given a DisplayPageUI and on setupUi having filled in the
    // pointers.
    const tagPropertiesDisplayForm& form = static_cast<DisplayPageUI*>(ui())->form();
    RegisterDialogItem(form.cbPageUnits, CDialogPropertiesManager::IDC_PAGE_UNITS);
    RegisterDialogItem(form.lineEditLength, CDialogPropertiesManager::IDC_ZOOM_CALIBRATION);
    // The line the user measures has a fixed length on the screen.
    form.lineCalibration->setFixedWidth(DISPLAY_PAGE_CALIBRATION_WIDTH);
    // setAlignment looks the widget up in the layout, so it has an effect only after setupUi has
    // added the line there.
    form.verticalLayoutZoom->setAlignment(form.lineCalibration, Qt::AlignHCenter | Qt::AlignVCenter);
    // Without a dialog the page still works but reports nothing. The signal also fires when code
    // changes the index, for example when the first entry goes into an empty combo box, so the
    // handler can run before the user touches anything. Using this as context drops the connection
    // with the page, but the lambda keeps a plain pointer: the dialog has to be alive whenever the
    // index changes.
    if (pDialog != nullptr)
        connect(form.cbPageUnits, &QComboBox::currentIndexChanged, this,
                [pDialog] { pDialog->OnBehaviourControlChanged(); });
}

TVQtPropertiesDisplayPage::~TVQtPropertiesDisplayPage() = default;

} // namespace tv
