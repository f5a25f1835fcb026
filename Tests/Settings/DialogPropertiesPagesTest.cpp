// The settings dialog over pages from the page factory: listing and
// binding, the buttons, the behaviour rules, the commands and the commit
// hook, on test pages built here.
#include "Settings/DialogPropertiesManager.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/Controls/StaticColor.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyPageFactory.h"
#include "SettingsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using settings_test::SettingsStoreTest;
using settings_test::Stored;

// The two listed pages are registered with the factory under these ids, and the names beside them
// are the texts the page list shows.
constexpr UINT PAGES_TEST_UI_PAGE = 50002;      // "User Interface"
constexpr UINT PAGES_TEST_UNITS_PAGE = 50000;   // "Units & zoom"
// Registered with the factory but declared on no set, so the dialog must not list it.
constexpr UINT PAGES_TEST_UNLISTED_PAGE = 51007;
constexpr UINT PAGES_TEST_COLOUR = 1555;
// The value label is registered at the next id, 93.
constexpr UINT PAGES_TEST_SLIDER = 92;
constexpr UINT PAGES_TEST_FONT = 8197;
// The browse button is registered at the next id, 301.
constexpr UINT PAGES_TEST_PATH = 300;
// Declared as a property on the units page, while its check box exists only on the unlisted page.
constexpr UINT PAGES_TEST_UNLISTED_CHECK = 700;
constexpr UINT PAGES_TEST_SPIN = 95;

template <class Widget>
Widget* PagesTestWidget(QWidget* pDialog, int nId)
{
    // Null when the id is not among the dialog's controls or the widget is of another class.
    return qobject_cast<Widget*>(tv::GetDlgItem(pDialog, static_cast<int>(nId)));
}

void PagesTestPress(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    // The button must exist, since button() gives null for one the box lacks.
    pDialog->buttonBox()->button(button)->click();
}

// The language choice of the program preferences, by name.
class PagesTestLanguagePage : public QWidget, public IPropertiesLanguagePage {
public:
    PagesTestLanguagePage() : m_pCombo(new QComboBox(this))
    {
        // The language test finds the page by this name.
        setObjectName("PagesTestLanguagePage");
        // The combo box selects its first entry by itself, so the page reads "English" until told
        // otherwise.
        m_pCombo->addItems({"English", "Deutsch"});
    }
    CString GetSelectedLanguageName() const override { return CString(m_pCombo->currentText()); }
    // The combo box is not editable, so a name it lacks, the empty one included, leaves the
    // selection as it was.
    void SelectLanguageName(const CString& strName) override { m_pCombo->setCurrentText(strName.ToQString()); }
    QComboBox* m_pCombo;
};

// Units, calibration, the autosave rule, a colour, a slider with its
// label, a font name, a path with its browse button and a spin box.
QWidget* MakePagesTestUnitsPage(CDialogPropertiesManager* pDialog)
{
    // The page is returned without a parent; the widgets made below are its children and go with
    // it.
    auto* pPage = new QWidget;
    auto* pUnits = new QComboBox(pPage);
    // Registration gives the widget the id by which the dialog ties it to a property. The combo
    // box starts empty here; its entries come from the set's declaration.
    RegisterDialogItem(pUnits, CDialogPropertiesManager::IDC_PAGE_UNITS);
    // The signal also fires for a change made by code, so a test can trigger the unit conversion
    // with setCurrentIndex. With pPage as context the connection ends with the page.
    QObject::connect(pUnits, &QComboBox::currentIndexChanged, pPage,
                     [pDialog] { pDialog->OnBehaviourControlChanged(); });
    RegisterDialogItem(new QLineEdit(pPage), CDialogPropertiesManager::IDC_ZOOM_CALIBRATION);
    // Only the modes 0 and 1 get a button here; a test sets mode 3 to see what happens without
    // one.
    for (int i = 0; i < 2; ++i) {
        auto* pRadio = new QRadioButton(pPage);
        const UINT nId = CDialogPropertiesManager::IDC_AUTOSAVE_FIRST_MODE + static_cast<UINT>(i);
        RegisterDialogItem(pRadio, static_cast<int>(nId));
        // nId is captured by value, since it differs in each round. A switch from one button to
        // the other toggles both, so the handler also runs for the one that goes off.
        QObject::connect(pRadio, &QRadioButton::toggled, pPage, [pDialog, nId] { pDialog->OnControlClicked(nId); });
    }
    for (const int nId :
         {CDialogPropertiesManager::IDC_AUTOSAVE_MINUTES, CDialogPropertiesManager::IDC_AUTOSAVE_ACTIONS}) {
        // The text field takes the property's id and the spin box around it the next one, so the
        // ids come in pairs: 116 and 117, 118 and 119.
        auto* pSpin = new TVQtSpinBox(pPage);
        RegisterDialogItem(pSpin->GetLineEdit(), nId);
        RegisterDialogItem(pSpin, nId + 1);
    }
    auto* pChange = new QPushButton("Change", pPage);
    // The button carries the colour property's own id, and the swatch is found at the secondary
    // offset from it.
    RegisterDialogItem(pChange, PAGES_TEST_COLOUR);
    QObject::connect(pChange, &QPushButton::clicked, pPage,
                     [pDialog] { pDialog->OnControlCommand(PAGES_TEST_COLOUR); });
    RegisterDialogItem(new TVQtStaticColor(pPage), PAGES_TEST_COLOUR + PROPERTY_SECONDARY_CONTROL);
    // No signal is connected for the slider: the dialog itself has to make the label follow it.
    auto* pSlider = new QSlider(Qt::Horizontal, pPage);
    RegisterDialogItem(pSlider, PAGES_TEST_SLIDER);
    RegisterDialogItem(new QLabel(pPage), PAGES_TEST_SLIDER + 1);
    RegisterDialogItem(new QComboBox(pPage), PAGES_TEST_FONT);
    RegisterDialogItem(new QLineEdit(pPage), PAGES_TEST_PATH);
    auto* pBrowse = new QPushButton("...", pPage);
    RegisterDialogItem(pBrowse, PAGES_TEST_PATH + 1);
    QObject::connect(pBrowse, &QPushButton::clicked, pPage,
                     [pDialog] { pDialog->OnControlCommand(PAGES_TEST_PATH + 1); });
    RegisterDialogItem(new QSpinBox(pPage), PAGES_TEST_SPIN);
    return pPage;
}

// A page no set lists, holding a control of a declared property.
QWidget* MakePagesTestUnlistedPage(CDialogPropertiesManager*)
{
    auto* pPage = new QWidget;
    // If the dialog took in this page too, the control would turn up under its id.
    RegisterDialogItem(new QCheckBox(pPage), PAGES_TEST_UNLISTED_CHECK);
    return pPage;
}

// The application's side of a commit, recorded.
class PagesTestCommitHook : public IPropertiesCommitHook {
public:
    CString GetLanguageName() const override { return m_strLanguage; }
    void SetLanguageByName(const CString& strName) override
    {
        // An unknown name becomes empty, so a wrong language handed over by the dialog shows up in
        // the test.
        m_strLanguage = strName == "English" || strName == "Deutsch" ? strName : CString();
    }
    // Counted and not merely flagged, so that a test can tell a commit too many from the expected
    // ones.
    void OnPropertiesCommitted() override { ++m_nCommits; }

    CString m_strLanguage = "English";
    int m_nCommits = 0;
};

// Declares the two pages on a set of the owner; the units page holds every
// property the test pages show.
void DeclarePagesTestSet(IPropertiesOwner& owner, bool bPersistent, bool bWithLanguagePage)
{
    // The flag chooses between the program's persistent set and a document's set, and the caption
    // follows it.
    owner.CreateVisibleSet(bPersistent);
    owner.SetVisibleSetCaption(bPersistent ? "Program Preferences" : "Document Preferences");
    // One rectangle does for every control, because the test pages never read it.
    const CRect rect(10, 10, 100, 30);
    // Without this page the units page is the only one, and so the first.
    if (bWithLanguagePage) {
        owner.AddPage(PAGES_TEST_UI_PAGE);
        owner.AddGroup("General", rect);
        owner.DeclareBool(83, false, true);
        owner.AddCheckBox("Show tips", rect, 1);
    }
    owner.AddPage(PAGES_TEST_UNITS_PAGE);
    owner.AddGroup("Units", rect);
    // The calls that add controls take no property id and join the property declared last, so each
    // declaration must directly precede its controls.
    owner.DeclareInt(CDialogPropertiesManager::IDC_PAGE_UNITS, false, 0);
    owner.AddCombo(std::vector<CString>{"inches", "cm"}, rect, 1, 0);
    owner.DeclareDouble(CDialogPropertiesManager::IDC_ZOOM_CALIBRATION, false, 4.3);
    owner.AddEdit(rect, 1, 0, 0, 100, nullptr, 0);
    // Button i stands for the value i and has the id of the first plus i: the value 1 belongs to
    // 113.
    owner.DeclareInt(CDialogPropertiesManager::IDC_AUTOSAVE_FIRST_MODE, false, 0);
    for (int i = 0; i < CDialogPropertiesManager::AUTOSAVE_MODES; ++i)
        owner.AddRadioButton(0, rect, 1, i);
    owner.DeclareInt(CDialogPropertiesManager::IDC_AUTOSAVE_MINUTES, false, 5);
    // The range 1 to 100 is what the spin steps are held to.
    owner.AddEdit(rect, 1, PROPERTY_EDIT_WITH_SPIN, 1, 100, nullptr, 0);
    owner.DeclareInt(CDialogPropertiesManager::IDC_AUTOSAVE_ACTIONS, false, 30);
    owner.AddEdit(rect, 1, PROPERTY_EDIT_WITH_SPIN, 1, 100, nullptr, 0);
    // Red is the low byte, so this is QColor(204, 0, 0).
    owner.DeclareDword(PAGES_TEST_COLOUR, false, 0x0000CC);
    owner.AddButton(0, rect, 1);
    owner.AddLabel(CString(), rect, 2, 0, 0);
    owner.DeclareInt(PAGES_TEST_SLIDER, false, 40);
    owner.AddSlider(rect, 0, 100, 1, PROPERTY_SLIDER_WITH_LABEL, &rect, "%d%%");
    // The default is not in the list below, and the font test depends on that.
    owner.DeclareStringProperty(PAGES_TEST_FONT, false, "Times New Roman", false);
    owner.AddCombo(std::vector<CString>{"DejaVu Sans", "Liberation Serif"}, rect, 1, 0);
    owner.DeclareInt(PAGES_TEST_SPIN, false, 7);
    owner.AddSpin(rect, 1, 0, 20);
    owner.DeclareBool(PAGES_TEST_UNLISTED_CHECK, false, false);
    owner.AddCheckBox("Elsewhere", rect, 1);
    // No declaration makes a file path: the item is made as a reader would.
    auto pPath = std::make_unique<CPropertyItem_filepath>(PAGES_TEST_PATH);
    pPath->Init("/tmp/sounds.sf2", false);
    pPath->SetPrimaryKind(PROPERTY_CONTROL_EDIT);
    CPropertyControlDesc desc;
    desc.nKind = PROPERTY_CONTROL_EDIT;
    // The control shares the property's id, which ties the item to the line edit registered under
    // 300.
    desc.nControlId = PAGES_TEST_PATH;
    pPath->AddControlDesc(desc);
    // The pointer is moved into the call, so pPath is empty from here on.
    owner.GetVisibleSet()->AddItem(std::move(pPath));
}

// Fixture with a persistent program set shown on factory pages. The factory's registrations and
// both hooks are kept outside the test object, so SetUp installs them and TearDown must take them
// back, or they would reach into the next test.
class PropertiesDialogPages : public SettingsStoreTest {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        CPropertyPageFactory::Register(PAGES_TEST_UI_PAGE,
                                       [](CDialogPropertiesManager*) { return new PagesTestLanguagePage; });
        CPropertyPageFactory::Register(PAGES_TEST_UNITS_PAGE, &MakePagesTestUnitsPage);
        CPropertyPageFactory::Register(PAGES_TEST_UNLISTED_PAGE, &MakePagesTestUnlistedPage);
        SetPropertiesCommitHook(&hook);
        // Answers a message box with OK and keeps its text; a real box would wait for a user and
        // hold up the test.
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text());
            return static_cast<int>(QMessageBox::Ok);
        });
        DeclarePagesTestSet(owner, true, true);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. The hooks refer to members of this object, so they
        // must be gone before it is destroyed.
        SetMessageBoxHook(nullptr);
        SetPropertiesCommitHook(nullptr);
        CPropertyPageFactory::Clear();
        SettingsStoreTest::TearDown();
    }

    // Runs the dialog; the step acts on it once it shows and ends it.
    int Run(IPropertiesOwner& target, int nMode, int nInitialPage, const std::function<void(TVQtDialog*)>& step)
    {
        ModalFailSafe failSafe;
        // Catches a dialog that never showed, whose checks would otherwise be skipped in silence.
        bool bRan = false;
        // Must exist before the blocking call below, as it runs the step while the dialog is open.
        // The step has to press a button that closes the dialog.
        ModalDriver driver([&](TVQtDialog* pDialog) {
            bRan = true;
            step(pDialog);
            return true;
        });
        const int nResult = target.RunPropertiesDialog(nullptr, nMode, nInitialPage);
        EXPECT_TRUE(bRan);
        EXPECT_FALSE(failSafe.Fired());
        return nResult;
    }
    int Run(int nInitialPage, const std::function<void(TVQtDialog*)>& step)
    {
        // Mode 0 goes with the program's set; the tests of a document's set pass 1.
        return Run(owner, 0, nInitialPage, step);
    }

    // Shared by the runs of one test, so a second run sees what the first committed.
    IPropertiesOwner owner;
    PagesTestCommitHook hook;
    QStringList messages;
};

TEST_F(PropertiesDialogPages, ListsTheDeclaredFactoryPagesAndBindsNothingOfTheOthers)
{
    Run(-1, [](TVQtDialog* pDialog) {
        auto* pList = PagesTestWidget<QListWidget>(pDialog, CDialogPropertiesManager::IDC_PAGE_LIST);
        ASSERT_NE(pList, nullptr);
        // Three pages are registered and two declared; the list follows the declarations.
        ASSERT_EQ(pList->count(), 2);
        EXPECT_EQ(pList->item(0)->text(), "User Interface");
        EXPECT_EQ(pList->item(1)->text(), "Units & zoom");
        EXPECT_EQ(pList->currentRow(), 0);
        auto* pHeader = PagesTestWidget<QLabel>(pDialog, CDialogPropertiesManager::IDC_PAGE_HEADER);
        EXPECT_EQ(pHeader->text(), "User Interface");
        // A click on a name shows its page under it.
        auto* pStack = pDialog->findChild<QStackedWidget*>("stackedWidget");
        // The rectangle is in viewport coordinates, so the click has to go to the viewport and not
        // to the list itself.
        const QRect rowRect = pList->visualItemRect(pList->item(1));
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, rowRect.center());
        EXPECT_EQ(pHeader->text(), "Units & zoom");
        EXPECT_EQ(pStack->currentIndex(), 1);
        // The unlisted page's control is not among the dialog's.
        EXPECT_EQ(tv::GetDlgItem(pDialog, PAGES_TEST_UNLISTED_CHECK), nullptr);
        auto* pButtons = pDialog->buttonBox();
        for (const auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Apply,
                                  QDialogButtonBox::RestoreDefaults})
            EXPECT_NE(pButtons->button(button), nullptr) << button;
        PagesTestPress(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_FALSE(owner.GetVisibleBool(PAGES_TEST_UNLISTED_CHECK));
    EXPECT_EQ(hook.m_nCommits, 1);

    // The initial page is found by its exact name; the header follows.
    Run(PAGES_TEST_UNITS_PAGE, [](TVQtDialog* pDialog) {
        EXPECT_EQ(PagesTestWidget<QListWidget>(pDialog, CDialogPropertiesManager::IDC_PAGE_LIST)->currentRow(), 1);
        EXPECT_EQ(PagesTestWidget<QLabel>(pDialog, CDialogPropertiesManager::IDC_PAGE_HEADER)->text(), "Units & zoom");
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
}

TEST_F(PropertiesDialogPages, ApplyCommitsAtOnceAndCancelAfterwardsKeepsWhatWasApplied)
{
    Run(-1, [this](TVQtDialog* pDialog) {
        PagesTestWidget<QLineEdit>(pDialog, CDialogPropertiesManager::IDC_ZOOM_CALIBRATION)->setText("5.5");
        PagesTestPress(pDialog, QDialogButtonBox::Apply);
        EXPECT_DOUBLE_EQ(owner.GetVisibleDouble(CDialogPropertiesManager::IDC_ZOOM_CALIBRATION), 5.5);
        EXPECT_EQ(hook.m_nCommits, 1);
        EXPECT_TRUE(pDialog->isVisible());
        // This second edit is never applied, so Cancel drops the 6 and the 5.5 stays.
        PagesTestWidget<QLineEdit>(pDialog, CDialogPropertiesManager::IDC_ZOOM_CALIBRATION)->setText("6");
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_DOUBLE_EQ(owner.GetVisibleDouble(CDialogPropertiesManager::IDC_ZOOM_CALIBRATION), 5.5);
    // The key is the property id in hexadecimal, and the length is stored in hundredths: 5.5
    // becomes 550.
    EXPECT_EQ(Stored("31").toInt(), 550);
    EXPECT_EQ(hook.m_nCommits, 1);
}

TEST_F(PropertiesDialogPages, ApplyWithAFieldThatDoesNotReadCommitsNothing)
{
    Run(-1, [this](TVQtDialog* pDialog) {
        // The units choice comes before the bad field in id order.
        PagesTestWidget<QComboBox>(pDialog, CDialogPropertiesManager::IDC_PAGE_UNITS)->setCurrentIndex(1);
        // Set after the units: changing them converts the length, which would replace "four" by
        // "0.00" and leave no bad field.
        PagesTestWidget<QLineEdit>(pDialog, CDialogPropertiesManager::IDC_ZOOM_CALIBRATION)->setText("four");
        PagesTestWidget<QSpinBox>(pDialog, PAGES_TEST_SPIN)->setValue(12);
        PagesTestPress(pDialog, QDialogButtonBox::Apply);
        // A commit that wrote field by field would have changed the units before it reached the
        // bad length. The old value shows that every field is read before one is written.
        EXPECT_EQ(owner.GetVisibleInt(CDialogPropertiesManager::IDC_PAGE_UNITS), 0);
        EXPECT_EQ(owner.GetVisibleInt(PAGES_TEST_SPIN), 7);
        EXPECT_EQ(hook.m_nCommits, 0);
        EXPECT_EQ(messages.size(), 1);
        // OK does not end the dialog either.
        PagesTestPress(pDialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(pDialog->isVisible());
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
    // Not even the units, kept under the key 30, reached the store.
    EXPECT_FALSE(Stored("30").isValid());
    EXPECT_EQ(hook.m_nCommits, 0);
}

TEST_F(PropertiesDialogPages, RestoreDefaultsShowsTheDefaultsAndCommitsNothing)
{
    // Moves three values off their defaults of 0, 0x0000CC and 7, so that restored ones can be
    // told from current ones.
    owner.SetVisibleInt(CDialogPropertiesManager::IDC_PAGE_UNITS, 1);
    owner.SetVisibleDword(PAGES_TEST_COLOUR, 0x00FF00);
    owner.SetVisibleInt(PAGES_TEST_SPIN, 15);
    Run(-1, [this](TVQtDialog* pDialog) {
        PagesTestPress(pDialog, QDialogButtonBox::RestoreDefaults);
        EXPECT_EQ(PagesTestWidget<QComboBox>(pDialog, CDialogPropertiesManager::IDC_PAGE_UNITS)->currentIndex(), 0);
        // The default appears as declared, although the units go from cm back to inches;
        // converting 4.30 cm would show 1.69.
        EXPECT_EQ(PagesTestWidget<QLineEdit>(pDialog, CDialogPropertiesManager::IDC_ZOOM_CALIBRATION)->text(), "4.30");
        EXPECT_EQ(PagesTestWidget<QSpinBox>(pDialog, PAGES_TEST_SPIN)->value(), 7);
        auto* pSwatch = PagesTestWidget<TVQtStaticColor>(pDialog, PAGES_TEST_COLOUR + PROPERTY_SECONDARY_CONTROL);
        EXPECT_EQ(pSwatch->palette().color(QPalette::Window), QColor(204, 0, 0));
        // Only the controls show the defaults; the owner keeps 15 for as long as nothing is
        // committed.
        EXPECT_EQ(owner.GetVisibleInt(PAGES_TEST_SPIN), 15);
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(owner.GetVisibleInt(PAGES_TEST_SPIN), 15);
    EXPECT_EQ(owner.GetVisibleDword(PAGES_TEST_COLOUR), 0x00FF00u);
}

TEST_F(PropertiesDialogPages, RestoreDefaultsOfADocumentTakesTheProgramsStoredValues)
{
    // The program stored cm and a spin value; the calibration was never stored.
    owner.SetVisibleInt(CDialogPropertiesManager::IDC_PAGE_UNITS, 1);
    owner.SetVisibleInt(PAGES_TEST_SPIN, 11);
    IPropertiesOwner document;
    DeclarePagesTestSet(document, false, false);
    // Differs both from the program's 11 and from the declared 7, so the result tells which source
    // was used.
    document.SetVisibleInt(PAGES_TEST_SPIN, 3);
    Run(document, 1, -1, [](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Document Preferences");
        PagesTestPress(pDialog, QDialogButtonBox::RestoreDefaults);
        EXPECT_EQ(PagesTestWidget<QComboBox>(pDialog, CDialogPropertiesManager::IDC_PAGE_UNITS)->currentIndex(), 1);
        EXPECT_EQ(PagesTestWidget<QSpinBox>(pDialog, PAGES_TEST_SPIN)->value(), 11);
        // With no stored value the declared 4.3 is used, and it is not converted although the
        // units change from inches to cm.
        EXPECT_EQ(PagesTestWidget<QLineEdit>(pDialog, CDialogPropertiesManager::IDC_ZOOM_CALIBRATION)->text(), "4.30");
        PagesTestPress(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(document.GetVisibleInt(PAGES_TEST_SPIN), 11);
}

// Answers the next colour chooser with the colour, or cancels it.
class PagesTestColourAnswer {
public:
    // An invalid colour, such as QColor(), stands for cancel. The timer's handler captures this,
    // so the object must stay where it was made.
    explicit PagesTestColourAnswer(QColor colour) : m_colour(colour)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Until the chooser opens, the active modal widget is another one, so the cast gives
            // null and the tick does nothing.
            auto* pChooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (pChooser == nullptr)
                return;
            ++m_nAnswered;
            if (m_colour.isValid()) {
                pChooser->setCurrentColor(m_colour);
                pChooser->accept();
            } else {
                pChooser->reject();
            }
        });
        // Polls until the object is destroyed. The click that opens the chooser blocks its caller,
        // so only a timer served by the chooser's own event loop can answer it.
        m_timer.start(5);
    }
    int Answered() const { return m_nAnswered; }

private:
    QColor m_colour;
    QTimer m_timer;
    int m_nAnswered = 0;
};

TEST_F(PropertiesDialogPages, AChosenColourShowsAtOnceAndIsStoredOnlyByOk)
{
    Run(-1, [this](TVQtDialog* pDialog) {
        auto* pSwatch = PagesTestWidget<TVQtStaticColor>(pDialog, PAGES_TEST_COLOUR + PROPERTY_SECONDARY_CONTROL);
        auto* pChange = PagesTestWidget<QPushButton>(pDialog, PAGES_TEST_COLOUR);
        {
            // The inner scope ends this answerer before the next one starts; with both timers
            // alive, this one could cancel the second chooser.
            PagesTestColourAnswer cancel{QColor()};
            pChange->click();
            EXPECT_EQ(cancel.Answered(), 1);
        }
        EXPECT_EQ(pSwatch->palette().color(QPalette::Window), QColor(204, 0, 0));
        PagesTestColourAnswer answer(QColor(10, 20, 30));
        pChange->click();
        EXPECT_EQ(answer.Answered(), 1);
        EXPECT_EQ(pSwatch->palette().color(QPalette::Window), QColor(10, 20, 30));
        // The swatch already shows the choice, while the owner has the old value until OK.
        EXPECT_EQ(owner.GetVisibleDword(PAGES_TEST_COLOUR), 0x0000CCu);
        PagesTestPress(pDialog, QDialogButtonBox::Ok);
    });
    // In hexadecimal 30, 20 and 10 are 1E, 14 and 0A, with blue in the high byte and red in the
    // low one.
    EXPECT_EQ(owner.GetVisibleDword(PAGES_TEST_COLOUR), 0x1E140Au);
}

TEST_F(PropertiesDialogPages, AUnitChangeConvertsTheCalibrationLengthOnTheScreen)
{
    Run(-1, [this](TVQtDialog* pDialog) {
        auto* pUnits = PagesTestWidget<QComboBox>(pDialog, CDialogPropertiesManager::IDC_PAGE_UNITS);
        auto* pLength = PagesTestWidget<QLineEdit>(pDialog, CDialogPropertiesManager::IDC_ZOOM_CALIBRATION);
        pLength->setText("4.30");
        pUnits->setCurrentIndex(1);
        // 4.30 inches times 2.54 is 10.922, shown with two decimals.
        EXPECT_EQ(pLength->text(), "10.92");
        pUnits->setCurrentIndex(0);
        // 10.92 divided by 2.54 is 4.299, which rounds back to 4.30.
        EXPECT_EQ(pLength->text(), "4.30");
        // Text that is no number reads as 0.
        pLength->setText("far");
        pUnits->setCurrentIndex(1);
        EXPECT_EQ(pLength->text(), "0.00");
        // The conversion works on the text alone, so the owner keeps 4.3.
        EXPECT_DOUBLE_EQ(owner.GetVisibleDouble(CDialogPropertiesManager::IDC_ZOOM_CALIBRATION), 4.3);
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(owner.GetVisibleInt(CDialogPropertiesManager::IDC_PAGE_UNITS), 0);
}

TEST_F(PropertiesDialogPages, TheAutosaveModeEnablesItsNumberFields)
{
    const auto enabled = [](TVQtDialog* pDialog) {
        QString strState;
        // Two pairs of a text field and its spin box, with one digit for each widget: "0011" means
        // that only the second pair is enabled.
        for (const int nId : {116, 117, 118, 119})
            strState += tv::GetDlgItem(pDialog, nId)->isEnabled() ? "1" : "0";
        return strState;
    };
    owner.SetVisibleInt(CDialogPropertiesManager::IDC_AUTOSAVE_FIRST_MODE, 1);
    Run(-1, [&](TVQtDialog* pDialog) {
        EXPECT_EQ(enabled(pDialog), "0011");
        // Checking 112 unchecks 113, and their toggled signals make the dialog apply the rule
        // again.
        PagesTestWidget<QRadioButton>(pDialog, 112)->setChecked(true);
        EXPECT_EQ(enabled(pDialog), "1100");
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
    // Cancel brings mode and enabling back at the next opening.
    Run(-1, [&](TVQtDialog* pDialog) {
        EXPECT_TRUE(PagesTestWidget<QRadioButton>(pDialog, 113)->isChecked());
        EXPECT_EQ(enabled(pDialog), "0011");
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
    // A mode without a button ("Never") checks neither, leaves both pairs
    // enabled and survives an untouched OK.
    owner.SetVisibleInt(CDialogPropertiesManager::IDC_AUTOSAVE_FIRST_MODE, 3);
    Run(-1, [&](TVQtDialog* pDialog) {
        // Mode 3 would belong to the id 115, for which the page has no button.
        EXPECT_FALSE(PagesTestWidget<QRadioButton>(pDialog, 112)->isChecked());
        EXPECT_FALSE(PagesTestWidget<QRadioButton>(pDialog, 113)->isChecked());
        EXPECT_EQ(enabled(pDialog), "1111");
        PagesTestPress(pDialog, QDialogButtonBox::Ok);
    });
    // With no button checked, OK must keep the old mode and not write a value of its own.
    EXPECT_EQ(owner.GetVisibleInt(CDialogPropertiesManager::IDC_AUTOSAVE_FIRST_MODE), 3);
}

TEST_F(PropertiesDialogPages, ASliderLabelFollowsTheSliderAsItMoves)
{
    Run(-1, [](TVQtDialog* pDialog) {
        auto* pSlider = PagesTestWidget<QSlider>(pDialog, PAGES_TEST_SLIDER);
        auto* pLabel = PagesTestWidget<QLabel>(pDialog, PAGES_TEST_SLIDER + 1);
        EXPECT_EQ(pLabel->text(), "40%");
        pSlider->setValue(14);
        // The action moves the slider by its single step, as a key press would: 14 + 1 is 15.
        pSlider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(pLabel->text(), "15%");
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
}

TEST_F(PropertiesDialogPages, ASpinStepIsHeldInTheRangeAndWrittenToItsField)
{
    Run(-1, [](TVQtDialog* pDialog) {
        // The manager is called directly with a position and a step, so the cases do not depend on
        // what the field shows.
        auto* pManager = static_cast<CDialogPropertiesManager*>(pDialog->GetOwner());
        auto* pMinutes = PagesTestWidget<QLineEdit>(pDialog, CDialogPropertiesManager::IDC_AUTOSAVE_MINUTES);
        // The result is nPos + nDelta held within 1 to 100: 5 + 1 gives 6, 100 + 1 stays at 100,
        // and 50 - 200 = -150 becomes 1.
        const struct {
            int nPos;
            int nDelta;
            const char* pszText;
        } cases[] = {{5, 1, "6"}, {100, 1, "100"}, {1, -1, "1"}, {50, -200, "1"}};
        for (const auto& c : cases) {
            // The id passed is the spin box's, one above that of the field which receives the
            // text.
            pManager->OnSpinDelta(CDialogPropertiesManager::IDC_AUTOSAVE_MINUTES + 1, c.nPos, c.nDelta);
            EXPECT_EQ(pMinutes->text(), c.pszText) << c.nPos << " " << c.nDelta;
        }
        // An id of no property is left to Qt.
        EXPECT_FALSE(pManager->OnControlCommand(4000));
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
}

TEST_F(PropertiesDialogPages, AFontNameTheListLacksIsAddedSoThatOkKeepsIt)
{
    Run(-1, [](TVQtDialog* pDialog) {
        auto* pFont = PagesTestWidget<QComboBox>(pDialog, PAGES_TEST_FONT);
        EXPECT_EQ(pFont->currentText(), "Times New Roman");
        // The two declared fonts and the added one.
        EXPECT_EQ(pFont->count(), 3);
        PagesTestPress(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(owner.GetVisibleString(PAGES_TEST_FONT), "Times New Roman");
    Run(-1, [](TVQtDialog* pDialog) {
        PagesTestWidget<QComboBox>(pDialog, PAGES_TEST_FONT)->setCurrentText("Liberation Serif");
        PagesTestPress(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(owner.GetVisibleString(PAGES_TEST_FONT), "Liberation Serif");
}

TEST_F(PropertiesDialogPages, TheBrowseButtonStoresTheChosenPathAndACancelKeepsTheOld)
{
    // One entry for each of the two clicks; the empty one stands for a cancelled file dialog. A
    // third click would take from an empty list.
    QStringList answers{"/music/piano.sf2", QString()};
    SetFileDialogHook([&answers](const FileDialogRequest& request) {
        EXPECT_EQ(request.mode, FileDialogRequest::Mode::Open);
        FileDialogAnswer answer;
        const QString strPath = answers.takeFirst();
        // An answer without files is how the hook reports a cancel.
        if (!strPath.isEmpty())
            answer.files << strPath;
        return answer;
    });
    Run(-1, [](TVQtDialog* pDialog) {
        auto* pBrowse = PagesTestWidget<QPushButton>(pDialog, PAGES_TEST_PATH + 1);
        auto* pPath = PagesTestWidget<QLineEdit>(pDialog, PAGES_TEST_PATH);
        pBrowse->click();
        EXPECT_EQ(pPath->text(), "/music/piano.sf2");
        pBrowse->click();
        EXPECT_EQ(pPath->text(), "/music/piano.sf2");
        PagesTestPress(pDialog, QDialogButtonBox::Ok);
    });
    // The hook refers to the local list of answers, so it must be removed before the list goes out
    // of scope.
    SetFileDialogHook(nullptr);
    EXPECT_TRUE(answers.isEmpty());
    // The item was made as a CPropertyItem_filepath and is read here through CPropertyItem_string.
    auto* pPath = dynamic_cast<CPropertyItem_string*>(owner.GetVisibleSet()->FindItem(PAGES_TEST_PATH));
    ASSERT_NE(pPath, nullptr);
    EXPECT_EQ(pPath->m_current, "/music/piano.sf2");
}

TEST_F(PropertiesDialogPages, TheLanguageStepRunsForTheProgramOnlyAndSpeaksOncePerChange)
{
    Run(-1, [this](TVQtDialog* pDialog) {
        // The page class has no Q_OBJECT, so a search by its type would not work; the object name
        // finds the widget and the static_cast gives the page.
        auto* pPage = static_cast<PagesTestLanguagePage*>(pDialog->findChild<QWidget*>("PagesTestLanguagePage"));
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(pPage->m_pCombo->currentText(), "English");
        pPage->m_pCombo->setCurrentText("Deutsch");
        PagesTestPress(pDialog, QDialogButtonBox::Apply);
        EXPECT_EQ(messages, QStringList{"The language change will take effect after restart."});
        // The hook already has "Deutsch", so a second Apply has no change to announce, though it
        // still counts as a commit.
        PagesTestPress(pDialog, QDialogButtonBox::Apply);
        EXPECT_EQ(messages.size(), 1);
        PagesTestPress(pDialog, QDialogButtonBox::Cancel);
    });
    // The change was applied before the Cancel and is therefore kept.
    EXPECT_EQ(hook.m_strLanguage, "Deutsch");

    // The document's dialog lists no language page: its OK leaves the
    // language alone, even with none chosen, where the unlisted page would
    // hold its first entry.
    hook.m_strLanguage = CString();
    IPropertiesOwner document;
    DeclarePagesTestSet(document, false, false);
    Run(document, 1, -1, [](TVQtDialog* pDialog) { PagesTestPress(pDialog, QDialogButtonBox::Ok); });
    EXPECT_EQ(hook.m_strLanguage, "");
    EXPECT_EQ(messages.size(), 1);
    // Two Applies and the document's OK make three; the Cancel adds none.
    EXPECT_EQ(hook.m_nCommits, 3);
}

} // namespace
} // namespace tv
