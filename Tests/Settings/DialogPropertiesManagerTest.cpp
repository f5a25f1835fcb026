/*
 * Checks a settings dialog built from the pages, properties and controls that the fixture declares
 * on an owner. A run opens the dialog modally; the step passed to it finds widgets by control id,
 * reads or edits them and presses a button that closes the dialog. The tests then compare the
 * owner's values and the settings store with what was done. The owner outlives the single run, so
 * a later run in the same test starts from what an earlier OK committed.
 */
#include "Settings/DialogPropertiesManager.h"

#include "Mac/MacMFC/Controls/StaticColor.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Settings/PropertiesOwner.h"
#include "SettingsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using settings_test::SettingsStoreTest;
using settings_test::Stored;

// Gives null both when no control has the id and when the control is of another class.
template <class Widget>
Widget* DialogWidget(QWidget* pDialog, int nId)
{
    return qobject_cast<Widget*>(tv::GetDlgItem(pDialog, nId));
}

// A persistent visible set of two pages: a check box, three radio buttons,
// a text box, a combo box, a slider with its value label, a spin box and a
// colour swatch.
class PropertiesDialog : public SettingsStoreTest {
protected:
    PropertiesDialog()
    {
        // The set comes first, then a page, a group and a property. The calls that add controls
        // take no property id, so they belong to the property declared just before them.
        owner.CreateVisibleSet(true);
        owner.SetVisibleSetCaption("Program Preferences");
        owner.AddPage(50002);
        owner.AddGroup("General", CRect(10, 10, 400, 300));
        owner.DeclareBool(83, false, true);
        owner.AddCheckBox("Show tips", CRect(20, 30, 200, 50), 1);
        // Button i gets the id 8372 + i and stands for the value i, so the value 2 checks 8374.
        owner.DeclareInt(8372, false, 2);
        for (int i = 0; i < 3; ++i)
            owner.AddRadioButton(0, CRect(20, 60 + 20 * i, 200, 78 + 20 * i), 1, i);
        owner.DeclareStringProperty(90, false, "Halvorn", false);
        owner.AddEdit(CRect(120, 130, 300, 150), 1, 0, 0, 0, nullptr, 0);
        owner.DeclareInt(91, false, 1);
        owner.AddCombo(std::vector<CString>{"A4", "Letter", "Legal"}, CRect(120, 160, 300, 180), 1, 0);
        owner.DeclareInt(92, false, 40);
        const CRect valueRect(310, 190, 380, 210);
        // The value label gets the id after the slider's, 93, and the format turns 40 into "40%".
        owner.AddSlider(CRect(120, 190, 300, 210), 0, 100, 1, PROPERTY_SLIDER_WITH_LABEL, &valueRect, "%d%%");
        owner.AddPage(50005);
        owner.AddGroup("Playback", CRect(10, 10, 400, 200));
        owner.DeclareInt(95, false, 7);
        owner.AddSpin(CRect(20, 30, 100, 50), 1, 0, 20);
        // Red is the low byte, so 0x0000FF shows as QColor(255, 0, 0).
        owner.DeclareDword(96, false, 0x0000FF);
        owner.AddLabel("Colour", CRect(20, 60, 100, 80), 2, 0, 0);
    }

    // Runs the dialog; the step acts on it once it shows and ends it.
    int Run(int nInitialPage, std::function<void(TVQtDialog*)> step)
    {
        ModalFailSafe failSafe;
        // RunPropertiesDialog returns only once the dialog has closed, so the driver that performs
        // the step must exist before the call.
        ModalDriver driver([&](TVQtDialog* pDialog) {
            step(pDialog);
            return true;
        });
        const int nResult = owner.RunPropertiesDialog(nullptr, 0, nInitialPage);
        EXPECT_FALSE(failSafe.Fired());
        return nResult;
    }

    static void Press(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
    {
        // The dialog must have this button: button() gives null for one it lacks.
        pDialog->buttonBox()->button(button)->click();
    }

    IPropertiesOwner owner;
};

TEST_F(PropertiesDialog, ShowsTheCurrentValuesOnTheDeclaredPages)
{
    // Set inside the step, because the checks there would be skipped unnoticed if the dialog never
    // showed.
    bool bChecked = false;
    Run(-1, [&](TVQtDialog* pDialog) {
        bChecked = true;
        EXPECT_EQ(pDialog->windowTitle(), "Program Preferences");
        auto* pList = DialogWidget<QListWidget>(pDialog, CDialogPropertiesManager::IDC_PAGE_LIST);
        ASSERT_NE(pList, nullptr);
        EXPECT_EQ(pList->count(), 2);
        EXPECT_EQ(pList->currentRow(), 0);
        EXPECT_TRUE(DialogWidget<QCheckBox>(pDialog, 83)->isChecked());
        EXPECT_FALSE(DialogWidget<QRadioButton>(pDialog, 8372)->isChecked());
        EXPECT_TRUE(DialogWidget<QRadioButton>(pDialog, 8374)->isChecked());
        EXPECT_EQ(DialogWidget<QLineEdit>(pDialog, 90)->text(), "Halvorn");
        auto* pCombo = DialogWidget<QComboBox>(pDialog, 91);
        ASSERT_EQ(pCombo->count(), 3);
        EXPECT_EQ(pCombo->currentText(), "Letter");
        EXPECT_EQ(DialogWidget<QSlider>(pDialog, 92)->value(), 40);
        EXPECT_EQ(DialogWidget<QLabel>(pDialog, 93)->text(), "40%");
        EXPECT_EQ(DialogWidget<QSpinBox>(pDialog, 95)->value(), 7);
        auto* pSwatch = DialogWidget<TVQtStaticColor>(pDialog, 96 + PROPERTY_SECONDARY_CONTROL);
        ASSERT_NE(pSwatch, nullptr);
        EXPECT_EQ(pSwatch->palette().color(QPalette::Window), QColor(255, 0, 0));
        Press(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(bChecked);

    // The initial page is chosen by its name id.
    Run(50005, [](TVQtDialog* pDialog) {
        EXPECT_EQ(DialogWidget<QListWidget>(pDialog, CDialogPropertiesManager::IDC_PAGE_LIST)->currentRow(), 1);
        Press(pDialog, QDialogButtonBox::Cancel);
    });
}

// What the user does in both runs.
void EditEverything(TVQtDialog* pDialog)
{
    DialogWidget<QCheckBox>(pDialog, 83)->setChecked(false);
    DialogWidget<QRadioButton>(pDialog, 8372)->setChecked(true);
    DialogWidget<QLineEdit>(pDialog, 90)->setText("Tonvia");
    DialogWidget<QComboBox>(pDialog, 91)->setCurrentIndex(2);
    DialogWidget<QSlider>(pDialog, 92)->setValue(75);
    DialogWidget<QSpinBox>(pDialog, 95)->setValue(12);
}

TEST_F(PropertiesDialog, OkCommitsAndSavesCancelKeepsTheCurrentValues)
{
    EXPECT_EQ(Run(-1, [](TVQtDialog* pDialog) {
                  EditEverything(pDialog);
                  Press(pDialog, QDialogButtonBox::Cancel);
              }),
              IDCANCEL);
    EXPECT_TRUE(owner.GetVisibleBool(83));
    EXPECT_EQ(owner.GetVisibleInt(8372), 2);
    EXPECT_EQ(owner.GetVisibleString(90), "Halvorn");
    // The store key is the property id in hexadecimal: 83 is 53, 90 is 5a and 95 is 5f.
    EXPECT_FALSE(Stored("53").isValid());

    EXPECT_EQ(Run(-1, [](TVQtDialog* pDialog) {
                  EditEverything(pDialog);
                  Press(pDialog, QDialogButtonBox::Ok);
              }),
              IDOK);
    EXPECT_FALSE(owner.GetVisibleBool(83));
    // 8372 is the first radio button, so checking it gives the value 0.
    EXPECT_EQ(owner.GetVisibleInt(8372), 0);
    EXPECT_EQ(owner.GetVisibleString(90), "Tonvia");
    EXPECT_EQ(owner.GetVisibleInt(91), 2);
    EXPECT_EQ(owner.GetVisibleInt(92), 75);
    EXPECT_EQ(owner.GetVisibleInt(95), 12);
    // A persistent set saves what OK committed.
    EXPECT_EQ(Stored("5a").toString(), "Tonvia");
    EXPECT_EQ(Stored("5f").toInt(), 12);

    // The next run starts from the committed values, and leaves no control
    // bound behind it.
    Run(-1, [](TVQtDialog* pDialog) {
        EXPECT_TRUE(DialogWidget<QRadioButton>(pDialog, 8372)->isChecked());
        Press(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(owner.GetVisibleSet()->FindItem(8372)->GetBoundControls().empty());
}

TEST_F(PropertiesDialog, AButtonOfALaidOutPageRunsItsPropertysCommand)
{
    // Continues on the fixture's last page, 50005, which is why the dialog is opened there.
    owner.DeclareDword(97, false, 0x000000);
    owner.AddButton(0, CRect(20, 90, 100, 110), 1);
    owner.AddLabel(CString(), CRect(110, 90, 150, 110), 2, 0, 0);
    int nChoosers = 0;
    QTimer chooser;
    // The chooser is modal and holds up the click that opened it, so a timer has to answer it from
    // inside its event loop. Ticks before it opens find another modal widget or none, and the cast
    // gives null.
    QObject::connect(&chooser, &QTimer::timeout, [&nChoosers] {
        if (auto* pChooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            ++nChoosers;
            pChooser->setCurrentColor(QColor(0, 128, 255));
            pChooser->accept();
        }
    });
    chooser.start(5);
    Run(50005, [](TVQtDialog* pDialog) {
        DialogWidget<QPushButton>(pDialog, 97)->click();
        auto* pSwatch = DialogWidget<TVQtStaticColor>(pDialog, 97 + PROPERTY_SECONDARY_CONTROL);
        EXPECT_EQ(pSwatch->palette().color(QPalette::Window), QColor(0, 128, 255));
        Press(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nChoosers, 1);
    // The colour 0, 128, 255 becomes blue FF, green 80 and red 00, from the high byte to the low
    // one.
    EXPECT_EQ(owner.GetVisibleDword(97), 0xFF8000u);
}

TEST_F(PropertiesDialog, NothingRunsWithoutAVisibleSet)
{
    IPropertiesOwner empty;
    // With no set there is nothing to show: the call returns as if cancelled, so no driver is
    // needed to close a dialog.
    EXPECT_EQ(empty.RunPropertiesDialog(nullptr, 0, -1), IDCANCEL);
}

} // namespace
} // namespace tv
