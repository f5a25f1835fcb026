#include "PlaybackDialogTestSupport.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApp.h"
#include "MIDI/Editor/MidiDeviceDialog.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/NativeSounds/PlaybackSetupWidget.h"
#include "MIDI/Timer/MidiEngine.h"
#include "UI/Theme.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tv {
namespace {

using playbackdialogtest::FormItem;
using playbackdialogtest::RunPlaybackDialog;

// The SoundFont page: keeps a working text that Apply stores under the
// slot's settings property, and logs its calls.
class FakeSoundFontPage : public QWidget, public ISoundFontSetupWidget {
public:
    // The log belongs to the fixture and is held by reference, so entries survive the page and can
    // be compared after the dialog has closed.
    explicit FakeSoundFontPage(QWidget* pParent, std::vector<std::string>& log) : QWidget(pParent), m_log(log) {}
    // Logs the slot bound at that moment together with the text, which shows whether changes were
    // stored before or after a new slot was bound.
    void Apply() override { m_log.push_back("apply " + std::to_string(m_nSettings) + " " + strWorking); }
    void Load() override { m_log.push_back("load " + std::to_string(m_nSettings)); }
    void BindSoundFontSlot(UINT nSettingsProperty, UINT nSoundFontsProperty) override
    {
        m_nSettings = nSettingsProperty;
        m_log.push_back("bind " + std::to_string(nSettingsProperty) + "/" + std::to_string(nSoundFontsProperty));
        // A new slot starts with empty text, so that one slot's changes cannot be logged under the
        // next.
        strWorking.clear();
    }
    std::string strWorking;

private:
    std::vector<std::string>& m_log;
    // What Apply and Load log until the first bind.
    UINT m_nSettings = 8364;
};

// Global because the refresher lambda that counts it captures nothing; the constructor sets it
// back to zero.
int g_nDevicesRefreshed = 0;

// The engine's five own devices and no system outputs, a port table over
// them with A and B enabled, no stored choice, and the SoundFont page a
// fake one.
class MidiDeviceDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitMidiEngine(nullptr)); }

    MidiDeviceDialogTest()
        : m_pPreviousRefresher(SetMidiDevicesRefresher([] { ++g_nDevicesRefreshed; })), m_pPreviousTheme(GetCurrentTheme())
    {
        SetCurrentTheme(&m_theme);
        g_nDevicesRefreshed = 0;
        // An empty entry counts as no stored choice, which is the state of a first start.
        StoreNames("");
        std::vector<CMidiOutPort> ports;
        // 0x6 has bits 1 and 2 set, the slots of A and B. The list of system ports passed in is
        // empty, so the result holds no outputs of the machine running the test.
        m_pTable = std::make_unique<CMidiPortTable>(BuildMidiOutPorts(ports), 0x6);
        // The factory captures this, as does the message box hook below, so the destructor has to
        // take both out before the fixture goes.
        CMidiDeviceDialog::SetPageFactory([this](int nPage, QWidget* pParent) -> QWidget* {
            if (nPage != CMidiDeviceDialog::PAGE_SOUNDFONT)
                return nullptr;
            // The page is a child of pParent, so m_pPage is meant for use only while the dialog is
            // up.
            m_pPage = new FakeSoundFontPage(pParent, m_pageLog);
            return m_pPage;
        });
        m_previousBoxes = GetMessageBoxHook();
        // Answers each box with Ok at once; a real one would wait for a user and hold up the test.
        SetMessageBoxHook([this](QMessageBox& box) {
            m_messages.push_back(box.text());
            return int(QMessageBox::Ok);
        });
    }
    ~MidiDeviceDialogTest() override
    {
        SetMessageBoxHook(m_previousBoxes);
        CMidiDeviceDialog::SetPageFactory({});
        SetMidiDevicesRefresher(m_pPreviousRefresher);
        SetCurrentTheme(m_pPreviousTheme);
        StoreNames("");
    }

    // The entry is a plain list in which each port name ends in a line break, for example
    // "Soundfont A\nVST\n".
    static void StoreNames(const char* pszNames) { AfxGetApp()->WriteProfileString("Midi Devs", "OutDevNames", pszNames); }
    static CString StoredNames() { return AfxGetApp()->GetProfileString("Midi Devs", "OutDevNames", ""); }

    static std::vector<QString> Rows(TVQtDialog* pDialog)
    {
        std::vector<QString> rows;
        auto* pList = FormItem<QListWidget>(pDialog, "listOutput");
        for (int i = 0; i < pList->count(); ++i)
            rows.push_back(pList->item(i)->text());
        return rows;
    }
    static std::vector<bool> Checks(TVQtDialog* pDialog)
    {
        std::vector<bool> checks;
        auto* pList = FormItem<QListWidget>(pDialog, "listOutput");
        for (int i = 0; i < pList->count(); ++i)
            checks.push_back(pList->item(i)->checkState() == Qt::Checked);
        return checks;
    }
    // Sets the first checks.size() rows and leaves the rest alone. The vector must not be longer
    // than the list, because item() returns null past the end.
    static void SetChecks(TVQtDialog* pDialog, const std::vector<bool>& checks)
    {
        auto* pList = FormItem<QListWidget>(pDialog, "listOutput");
        for (size_t i = 0; i < checks.size(); ++i)
            pList->item(static_cast<int>(i))->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
    }

    // Gives the step both the dialog object, for calls such as Apply and OnCancel, and the form,
    // for finding widgets. Both are gone when Run returns, so steps copy results into locals of
    // the test.
    int Run(const std::function<void(CMidiDeviceDialog*, TVQtDialog*)>& step)
    {
        CMidiDeviceDialog dialog(nullptr);
        return RunPlaybackDialog(dialog, "CMidiDeviceDlg", [&](TVQtDialog* pDialog) { step(&dialog, pDialog); });
    }

    midi_test::MidiEngineRecorder m_engine;
    std::unique_ptr<CMidiPortTable> m_pTable;
    std::vector<std::string> m_pageLog;
    FakeSoundFontPage* m_pPage = nullptr;
    std::vector<QString> m_messages;
    MessageBoxHook m_previousBoxes;
    MidiAppHandler m_pPreviousRefresher;
    CLightTheme m_theme;
    CTheme* m_pPreviousTheme;
};

TEST_F(MidiDeviceDialogTest, AFirstStartShowsTheEngineDevicesWithTheFirstTwoSoundFontsEnabled)
{
    std::vector<QString> rows;
    std::vector<bool> checks;
    QString strLabel;
    int nPage = -1;
    Run([&](CMidiDeviceDialog* pDlg, TVQtDialog* pDialog) {
        rows = Rows(pDialog);
        checks = Checks(pDialog);
        strLabel = FormItem<QLabel>(pDialog, "labelSettings")->text();
        nPage = FormItem<QStackedWidget>(pDialog, "settingsWidget")->currentIndex();
        EXPECT_TRUE(pDlg->IsDeviceRowSelected(0));
        pDlg->OnCancel();
    });
    EXPECT_EQ(rows, (std::vector<QString>{"A\tSoundfont", "B\tSoundfont", "C\tSoundfont", "D\tSoundfont", "E\tVST"}));
    EXPECT_EQ(checks, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(strLabel, "Soundfont (Port A)");
    EXPECT_EQ(nPage, CMidiDeviceDialog::PAGE_SOUNDFONT);
    // The default choice is not written back.
    EXPECT_EQ(StoredNames(), CString(""));
    // Row r of the list has bit r + 1 in the mask, so the two checked rows 0 and 1 give 2 + 4 = 6.
    EXPECT_EQ(CMidiDeviceDialog::ReadEnabledPortMask(), 0x6);
}

// Apply stores the checked ports' names, enables them in the port table
// and has the documents re-allocate; with nothing checked the first row is.
TEST_F(MidiDeviceDialogTest, ApplyStoresAndEnablesTheCheckedPortsAndNeverNone)
{
    struct Case {
        const char* pszName;
        std::vector<bool> checks;
        const char* pszStored;
        DWORD dwMask;
    };
    // Rows 2 and 4 are bits 3 and 5, so 8 + 32 = 0x28. With nothing checked the first row steps
    // in, which is bit 1, or 0x2.
    const Case cases[] = {
        {"C and VST", {false, false, true, false, true}, "Soundfont C\nVST\n", 0x28},
        {"none", {false, false, false, false, false}, "Soundfont A\n", 0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<bool> checksAfter;
        Run([&](CMidiDeviceDialog* pDlg, TVQtDialog* pDialog) {
            SetChecks(pDialog, c.checks);
            pDlg->Apply();
            checksAfter = Checks(pDialog);
            pDlg->OnCancel();
        });
        EXPECT_EQ(StoredNames(), CString(c.pszStored));
        EXPECT_EQ(m_pTable->GetEnabledMask(), c.dwMask);
        // Read from the list after Apply, so the row that steps in for an empty choice must show
        // up there too.
        EXPECT_EQ(std::count(checksAfter.begin(), checksAfter.end(), true) > 0, true);
        EXPECT_TRUE(m_messages.empty());
    }
    // One refresh for each Apply, and the loop applies twice.
    EXPECT_EQ(g_nDevicesRefreshed, 2);
}

// A stored name that fits no port is not treated like an empty entry: the check goes to the last
// row, the VST, instead of the first two.
TEST_F(MidiDeviceDialogTest, AStoredChoiceThatMatchesNoPortEnablesTheLastPort)
{
    StoreNames("Gone Synth\n");
    std::vector<bool> checks;
    Run([&](CMidiDeviceDialog* pDlg, TVQtDialog* pDialog) {
        checks = Checks(pDialog);
        pDlg->OnCancel();
    });
    EXPECT_EQ(checks, (std::vector<bool>{false, false, false, false, true}));
}

// B and C are checked but never applied. Refresh goes back to the default A and B, and nothing has
// been written to the profile.
TEST_F(MidiDeviceDialogTest, RefreshDropsChecksThatWereNotApplied)
{
    std::vector<bool> checks;
    Run([&](CMidiDeviceDialog* pDlg, TVQtDialog* pDialog) {
        SetChecks(pDialog, {false, true, true, false, false});
        FormItem<QPushButton>(pDialog, "btnRefresh")->click();
        checks = Checks(pDialog);
        pDlg->OnCancel();
    });
    EXPECT_EQ(checks, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(StoredNames(), CString(""));
}

// Moving from row C to row D stores the page's changes in slot C before
// the page is bound to slot D; the VST row shows the plug-in page.
TEST_F(MidiDeviceDialogTest, TheSoundFontPageStoresTheSlotItLeaves)
{
    std::vector<QString> labels;
    std::vector<int> pages;
    Run([&](CMidiDeviceDialog* pDlg, TVQtDialog* pDialog) {
        auto* pList = FormItem<QListWidget>(pDialog, "listOutput");
        // Drops what opening the dialog logged, so the log starts with the first row change.
        m_pageLog.clear();
        for (const int nRow : {2, 3, 4}) {
            // Typed while slot C is bound and just before row D is chosen, so it has to turn up
            // under C's number.
            if (nRow == 3)
                m_pPage->strWorking = "changed";
            pList->setCurrentRow(nRow);
            labels.push_back(FormItem<QLabel>(pDialog, "labelSettings")->text());
            pages.push_back(FormItem<QStackedWidget>(pDialog, "settingsWidget")->currentIndex());
        }
        pDlg->OnCancel();
    });
    // Leaving the first slot applies 8364 with empty text, then C is bound as 8382. Leaving C
    // stores "changed" under 8382 before D is bound as 8384. Going on to the VST row adds no
    // entry.
    EXPECT_EQ(m_pageLog, (std::vector<std::string>{"apply 8364 ", "bind 8382/8381", "apply 8382 changed",
                                                   "bind 8384/8383"}));
    EXPECT_EQ(labels, (std::vector<QString>{"Soundfont (Port C)", "Soundfont (Port D)", "VST (Port E)"}));
    EXPECT_EQ(pages, (std::vector<int>{CMidiDeviceDialog::PAGE_SOUNDFONT, CMidiDeviceDialog::PAGE_SOUNDFONT,
                                       CMidiDeviceDialog::PAGE_PLUGINS}));
}

// A port table that refuses the choice is reported whichever row is
// selected; the names are stored all the same.
TEST_F(MidiDeviceDialogTest, ARefusedChoiceIsReported)
{
    // With this off the port table refuses the choice, which is the condition both cases need.
    m_engine.bEchoStops = FALSE;
    struct Case {
        int nSelectedRow;
        const char* pszStart;
    };
    // The same rows are checked in both cases; only the selected row differs, and it decides how
    // the message is worded.
    for (const Case& c : {Case{0, "The selected output ports"}, Case{4, "The plug-in you selected"}}) {
        SCOPED_TRACE(c.nSelectedRow);
        m_messages.clear();
        Run([&](CMidiDeviceDialog* pDlg, TVQtDialog* pDialog) {
            FormItem<QListWidget>(pDialog, "listOutput")->setCurrentRow(c.nSelectedRow);
            SetChecks(pDialog, {true, false, false, false, true});
            pDlg->Apply();
            pDlg->OnCancel();
        });
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages.front().startsWith(c.pszStart)) << m_messages.front().toStdString();
        EXPECT_EQ(StoredNames(), CString("Soundfont A\nVST\n"));
    }
    // A refused choice must not make the documents allocate again, although its names were stored.
    EXPECT_EQ(g_nDevicesRefreshed, 0);
}

} // namespace
} // namespace tv
