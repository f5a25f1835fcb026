/*
 * Drives the new-score dialog the way a user would, then checks what it shows, what it stores in
 * the application's settings and what a new document takes from it. The fixture saves those
 * settings and sets a fixed start, and a test changes some of them before it opens the dialog,
 * because the form is filled from them. A modal call blocks, so the work on the form is handed to
 * a ModalDriver beforehand as a step, and results are read once the call has returned. The tempo
 * tests run two drivers, because one dialog opens from within the other.
 */
#include "MIDI/Midi.h"
#include "MIDI/MidiTempo.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/NewRirSettings.h"
#include "Score/ScorePage.h"
#include "Score/Score.h"
#include "Score/SystemTemplateList.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"
#include "UI/NewRirDlg.h"
#include "UI/TempoDlg.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using apptest::ScriptedMessageBoxes;

// The six numeric fields by form name, in the order the tests list them.
constexpr const char* NEW_SCORE_SPIN_NAMES[] = {"stavesPerSystemSpinBox", "numOfSystemsSpinBox",
                                                "measuresInSystemSpinBox", "staffSpacingSpinBox",
                                                "systemSpacingSpinBox", "lineSpacingSpinBox"};

// The member order matches NEW_SCORE_SPIN_NAMES, because ShownFields fills the struct by position.
// Reordering one without the other still compiles, but would compare, say, systems with staves.
struct NewScoreFields {
    int nStaves, nSystems, nMeasures, nStaffSpacing, nSystemSpacing, nLineSpacing;
    bool operator==(const NewScoreFields&) const = default;
};

// Googletest prints a failed comparison through this, so the Piano numbers read 2/4/4/316/392/43
// rather than as raw bytes. It has to stay in the namespace of NewScoreFields, or
// argument-dependent lookup would not find it.
std::ostream& operator<<(std::ostream& out, const NewScoreFields& f)
{
    return out << f.nStaves << "/" << f.nSystems << "/" << f.nMeasures << "/" << f.nStaffSpacing << "/"
               << f.nSystemSpacing << "/" << f.nLineSpacing;
}

QSpinBox* NewScoreSpin(TVQtDialog* pDialog, const char* pszName)
{
    auto* pSpin = pDialog->findChild<QSpinBox*>(pszName);
    // A missing field is reported by its form name. This is EXPECT and not ASSERT because
    // googletest's fatal macros need a function that returns void.
    EXPECT_NE(pSpin, nullptr) << pszName;
    return pSpin;
}

NewScoreFields ShownFields(TVQtDialog* pDialog)
{
    int values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = NewScoreSpin(pDialog, NEW_SCORE_SPIN_NAMES[i])->value();
    return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

// The fields and the clef box are enabled together or not at all.
bool CustomFieldsEnabled(TVQtDialog* pDialog)
{
    // With these starting values the two flags end up equal only if all six fields agree. With
    // five enabled and one disabled, bAll is false and bAny true, and the comparison below fails.
    bool bAll = true;
    bool bAny = false;
    for (const char* pszName : NEW_SCORE_SPIN_NAMES) {
        const bool bEnabled = NewScoreSpin(pDialog, pszName)->isEnabled();
        bAll = bAll && bEnabled;
        bAny = bAny || bEnabled;
    }
    const bool bClefs = pDialog->findChild<QCheckBox*>("insertClefsCheckBox")->isEnabled();
    EXPECT_EQ(bAll, bAny);
    EXPECT_EQ(bAll, bClefs);
    return bAll;
}

QComboBox* SystemTypeList(TVQtDialog* pDialog)
{
    return pDialog->findChild<QComboBox*>("systemTypeComboBox");
}

void ClickNewScoreButton(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    // click() emits its signal before it returns, so directly connected handlers have run when the
    // step goes on. The tempo dialog has a box of the same name, so ChooseNewScoreTempo uses this
    // helper for both dialogs.
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// Runs the dialog (new score, or new part with bNewPart) with a step that
// works on the shown form and answers true once it has ended the dialog.
// A message shown is a failure.
int RunNewScoreDialog(CNewRirDlg& dlg, std::function<bool(TVQtDialog*)> step, bool bNewPart = false)
{
    // The name is tested first, so the step is not run on the form of some other dialog. The
    // driver has to exist before the modal call, which does not return until the dialog has ended.
    ModalDriver driver([&step](TVQtDialog* pDialog) {
        return pDialog->objectName() == "CNewRirDlg" && step(pDialog);
    });
    // This and the message boxes are set up before the call so that they cover its whole run.
    // Their state is read only after it.
    ModalFailSafe failSafe(10000);
    ScriptedMessageBoxes boxes;
    const int nResult = bNewPart ? dlg.RunForNewPart(nullptr) : dlg.DoModal();
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(boxes.Texts().empty());
    return nResult;
}

// The settings belong to an application object that outlives the fixture, so a value left behind
// would reach the next test. The destructor puts them back even when an ASSERT has ended a test
// early.
class NewScoreDialog : public testing::Test {
protected:
    NewScoreDialog() : app(apptest::PreparedApp())
    {
        // The old values are read before anything below changes them. Otherwise the destructor
        // would restore the test's own starting values.
        for (const UINT nId : {PROPERTY_NEW_SCORE_SYSTEM_TYPE, PROPERTY_NEW_SCORE_STAVES, PROPERTY_NEW_SCORE_LINES,
                               PROPERTY_NEW_SCORE_BARS_PER_LINE, PROPERTY_NEW_SCORE_LINE_SPACING,
                               PROPERTY_NEW_SCORE_STAFF_SPACING, PROPERTY_NEW_SCORE_SYSTEM_SPACING})
            saved.emplace_back(nId, app.GetInt(nId));
        // Paper and orientation are read and written through the visible-setting calls, so they
        // are kept apart from the list, which is restored with SetInt.
        nSavedPaper = app.GetVisibleInt(PROPERTY_DEFAULT_PAPER);
        nSavedOrientation = app.GetVisibleInt(PROPERTY_DEFAULT_ORIENTATION);
        // The paper is fixed because the presets depend on it: Piano gives four systems on Letter
        // but five on A4, so the expected numbers would otherwise vary with the stored default.
        app.SetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE, 0);
        app.SetVisibleInt(PROPERTY_DEFAULT_PAPER, PAPER_LETTER);
        app.SetVisibleInt(PROPERTY_DEFAULT_ORIENTATION, ORIENTATION_PORTRAIT);
    }
    ~NewScoreDialog() override
    {
        for (const auto& [nId, nValue] : saved)
            app.SetInt(nId, nValue);
        app.SetVisibleInt(PROPERTY_DEFAULT_PAPER, nSavedPaper);
        app.SetVisibleInt(PROPERTY_DEFAULT_ORIENTATION, nSavedOrientation);
    }

    CTonvia4App& app;
    std::vector<std::pair<UINT, int>> saved;
    int nSavedPaper = 0;
    int nSavedOrientation = 0;
};

TEST_F(NewScoreDialog, RemembersCustomAndPresetsFillTheFieldsForThePaper)
{
    // Opening on Custom shows the remembered numbers, enabled.
    app.SetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE, CUSTOM_SYSTEM_TEMPLATE);
    app.SetInt(PROPERTY_NEW_SCORE_STAVES, 3);
    app.SetInt(PROPERTY_NEW_SCORE_LINES, 2);
    app.SetInt(PROPERTY_NEW_SCORE_BARS_PER_LINE, 5);
    app.SetInt(PROPERTY_NEW_SCORE_LINE_SPACING, 300);
    app.SetInt(PROPERTY_NEW_SCORE_STAFF_SPACING, 410);
    app.SetInt(PROPERTY_NEW_SCORE_SYSTEM_SPACING, 45);
    // The names of the spacing settings are shifted against the fields: the line spacing setting
    // (300) appears as staff spacing, the staff spacing setting (410) as system spacing, and the
    // system spacing setting (45) as line spacing.
    const NewScoreFields custom{3, 2, 5, 300, 410, 45};
    CNewRirDlg dlg;
    const int nResult = RunNewScoreDialog(dlg, [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "New Tonvia Document");
        EXPECT_EQ(SystemTypeList(pDialog)->count(), CNewRirDlg::TYPE_COUNT);
        EXPECT_EQ(SystemTypeList(pDialog)->currentText(), "Custom");
        EXPECT_EQ(ShownFields(pDialog), custom);
        EXPECT_TRUE(CustomFieldsEnabled(pDialog));

        // Piano fills its numbers, disabled; the choice is remembered at once.
        SystemTypeList(pDialog)->setCurrentIndex(1);
        EXPECT_EQ(ShownFields(pDialog), (NewScoreFields{2, 4, 4, 316, 392, 43}));
        EXPECT_FALSE(CustomFieldsEnabled(pDialog));
        EXPECT_EQ(app.GetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE), 1);

        // Back to Custom: the remembered numbers again.
        SystemTypeList(pDialog)->setCurrentIndex(CUSTOM_SYSTEM_TEMPLATE);
        // Piano's numbers were only shown. Had they been written over the remembered ones, this
        // would now read 2/4/4/316/392/43.
        EXPECT_EQ(ShownFields(pDialog), custom);
        EXPECT_TRUE(CustomFieldsEnabled(pDialog));
        ClickNewScoreButton(pDialog, QDialogButtonBox::Cancel);
        return true;
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(app.GetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE), CUSTOM_SYSTEM_TEMPLATE);
}

TEST_F(NewScoreDialog, TheApplicationsPaperChoosesTheTemplatesColumn)
{
    struct Case {
        int nPaper;
        int nPianoSystems;
    };
    for (const Case& c : {Case{PAPER_LETTER, 4}, Case{PAPER_A4, 5}}) {
        SCOPED_TRACE(c.nPaper);
        app.SetVisibleInt(PROPERTY_DEFAULT_PAPER, c.nPaper);
        // Type 1 is Piano. It is set before the dialog is made, so the dialog opens on the preset
        // and the step need not pick it.
        app.SetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE, 1);
        CNewRirDlg dlg;
        EXPECT_EQ(RunNewScoreDialog(dlg,
                                    [&](TVQtDialog* pDialog) {
                                        EXPECT_EQ(NewScoreSpin(pDialog, "numOfSystemsSpinBox")->value(),
                                                  c.nPianoSystems);
                                        ClickNewScoreButton(pDialog, QDialogButtonBox::Ok);
                                        return true;
                                    }),
                  IDOK);
        // The count has to agree in the field, the settings and the description. On A4 each of
        // them must be 5.
        EXPECT_EQ(dlg.m_settings.systems, c.nPianoSystems);
        EXPECT_EQ(dlg.m_description.systems[0], c.nPianoSystems);
        EXPECT_EQ(dlg.m_pageList.paperKind, c.nPaper);
    }
}

TEST_F(NewScoreDialog, OKStoresTheCustomNumbersAndKeepsSystemSpacingAtLeastStaffSpacing)
{
    app.SetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE, CUSTOM_SYSTEM_TEMPLATE);
    CNewRirDlg dlg;
    const int nResult = RunNewScoreDialog(dlg, [](TVQtDialog* pDialog) {
        NewScoreSpin(pDialog, "stavesPerSystemSpinBox")->setValue(7);
        NewScoreSpin(pDialog, "staffSpacingSpinBox")->setValue(500);
        // This is less than the 500 just given for staff spacing, which is the case the test is
        // about.
        NewScoreSpin(pDialog, "systemSpacingSpinBox")->setValue(200);
        ClickNewScoreButton(pDialog, QDialogButtonBox::Ok);
        return true;
    });
    ASSERT_EQ(nResult, IDOK);
    // The settings keep staff spacing as their size a, system spacing as b.
    EXPECT_EQ(dlg.m_settings.lineSpacing, 500);
    // This member holds the system spacing: the 200 entered was raised to the staff spacing of
    // 500. It was raised silently, since RunNewScoreDialog fails if a message appears.
    EXPECT_EQ(dlg.m_settings.staffSpacing, 500);
    // The setting holds the raised 500 and not the 200 entered, so the next opening on Custom
    // shows the corrected number.
    EXPECT_EQ(app.GetInt(PROPERTY_NEW_SCORE_STAFF_SPACING), 500);
    EXPECT_EQ(app.GetInt(PROPERTY_NEW_SCORE_STAVES), 7);
    // Seven custom staves take the orchestra's first seven.
    const CSystemTemplateList list;
    const CSystemTemplate& orchestra = *list.GetTemplate(list.Find("IDR_ST_SYSTEM_ORCHESTRA"));
    // This check is fatal because the loop below reads seven staves by index.
    ASSERT_EQ(dlg.m_description.staffCount, 7);
    for (size_t j = 0; j < 7; ++j) {
        EXPECT_EQ(dlg.m_description.staves[j].templateIndex, orchestra.staves[j].templateIndex) << j;
        EXPECT_EQ(dlg.m_description.staves[j].brackets, orchestra.staves[j].brackets) << j;
    }
}

TEST_F(NewScoreDialog, NewPartModeOffersThePartTypesAndNamesTheirTemplates)
{
    CNewRirDlg dlg;
    const int nResult = RunNewScoreDialog(
        dlg,
        [](TVQtDialog* pDialog) {
            QStringList items;
            for (int i = 0; i < SystemTypeList(pDialog)->count(); ++i)
                items << SystemTypeList(pDialog)->itemText(i);
            EXPECT_EQ(items, QStringList({"Solo / Part", "Piano", "Duet", "Organ", "Drum"}));
            EXPECT_EQ(pDialog->windowTitle(), "New Part Settings");
            EXPECT_EQ(pDialog->findChild<QLabel*>("labelSystemType")->text(), "System Type in Part");
            EXPECT_FALSE(pDialog->findChild<QLineEdit*>("titleLineEdit")->isEnabled());
            EXPECT_FALSE(pDialog->findChild<QLineEdit*>("composerLineEdit")->isEnabled());
            EXPECT_FALSE(pDialog->findChild<QPushButton*>("tempoPushButton")->isEnabled());
            EXPECT_EQ(pDialog->findChild<QLineEdit*>("titleLineEdit")->text(), "Untitled");
            // Row 2 is Duet in the list checked above.
            SystemTypeList(pDialog)->setCurrentIndex(2);
            EXPECT_EQ(ShownFields(pDialog), (NewScoreFields{2, 5, 4, 360, 420, 50}));
            ClickNewScoreButton(pDialog, QDialogButtonBox::Ok);
            return true;
        },
        true);
    ASSERT_EQ(nResult, IDOK);
    // A row in the part list is not the stored type number: Duet is row 2 here but is stored as
    // type 10. The dialog has to translate between them, and a row added to the list must get its
    // own type.
    EXPECT_EQ(dlg.m_settings.systemType, 10);
}

// Runs the new-score dialog, and in it the tempo dialog, where the base
// note of the item given is picked and the tempo typed; OK or Cancel ends
// the tempo dialog, OK the new-score dialog.
bool ChooseNewScoreTempo(const std::function<int()>& run, int nItem, const char* pszTempo, bool bOK)
{
    bool bTempoShown = false;
    // Both drivers are alive at once. Each finds its dialog by object name and answers false for
    // the other's, so neither presses a button on the wrong form.
    ModalDriver tempo([&](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CTempoDlg")
            return false;
        bTempoShown = true;
        // The note is picked first, so the tempo text is the last change made before the button is
        // pressed.
        pDialog->findChild<QComboBox*>("comboBox")->setCurrentIndex(nItem);
        pDialog->findChild<TVQtSpinBox*>("spinBox")->GetLineEdit()->setText(pszTempo);
        ClickNewScoreButton(pDialog, bOK ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        return true;
    });
    int nStep = 0;
    ModalDriver driver([&nStep](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CNewRirDlg")
            return false;
        // The first call opens the tempo dialog and answers false, because the new-score dialog is
        // still open; the next call presses OK. The count rises before the click, so a call made
        // while the click is still running could not open a second tempo dialog.
        if (nStep++ == 0) {
            pDialog->findChild<QPushButton*>("tempoPushButton")->click();
            return false;
        }
        ClickNewScoreButton(pDialog, QDialogButtonBox::Ok);
        return true;
    });
    ModalFailSafe failSafe(10000);
    ScriptedMessageBoxes boxes;
    // The result is compared with TRUE, so run must return exactly 1 for success. That is why the
    // dialog caller passes on the comparison with IDOK and not the dialog's own result.
    EXPECT_EQ(run(), TRUE);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(boxes.Texts().empty());
    // The caller needs this for the Cancel case, where the expected values are the defaults and
    // would also be found if the tempo dialog had never opened.
    return bTempoShown;
}

TEST_F(NewScoreDialog, TempoTakesTheTempoDialogsValuesUnlessCancelled)
{
    struct Case {
        int nItem;
        const char* pszTempo;
        bool bOK;
        int nBeat, nDotted, nTempo;
    };
    // The item picks both the beat and its dot: item 2 gives beat 4 with a dot, item 0 beat 5 and
    // item 3 beat 3, both without one. The last row repeats the first but cancels, so it keeps the
    // default of beat 4, no dot, at 120.
    const Case cases[] = {
        {2, "72", true, 4, 1, 72},
        {0, "120", true, 5, 0, 120},
        {3, "50", true, 3, 0, 50},
        {2, "72", false, 4, 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nItem << " " << c.pszTempo << " " << c.bOK);
        // A new dialog for each case keeps the tempo of the case before from passing for a
        // default.
        CNewRirDlg dlg;
        EXPECT_TRUE(ChooseNewScoreTempo([&dlg] { return dlg.DoModal() == IDOK; }, c.nItem, c.pszTempo, c.bOK));
        EXPECT_EQ(dlg.m_settings.tempoBeat, c.nBeat);
        EXPECT_EQ(dlg.m_settings.tempoDotted, c.nDotted);
        EXPECT_EQ(dlg.m_settings.tempo, c.nTempo);
    }
}

// The beat chosen is the note value the score counts in: an eighth at 120
// is a quarter at 60, in the score and in its MIDI document.
TEST_F(NewScoreDialog, ANewScoreStartsAtTheTempoChosen)
{
    struct NewDoc : CTonvia4Doc {
        // The document is a local variable, so it must not delete itself when it is closed.
        NewDoc() { m_bAutoDelete = FALSE; }
    };
    struct Case {
        int nItem;
        const char* pszTempo;
        int nBeat, nDotted, nTempo;
        // This is the tempo times the length of the beat in quarters: 120 eighths give 120 × 1/2 =
        // 60, 50 halves give 50 × 2 = 100, and 80 dotted quarters give 80 × 1.5 = 120.
        int nQuarterTempo;
    };
    const Case cases[] = {
        {0, "120", 5, 0, 120, 60},
        {3, "50", 3, 0, 50, 100},
        {2, "80", 4, 1, 80, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nItem << " " << c.pszTempo);
        NewDoc document;
        EXPECT_TRUE(ChooseNewScoreTempo([&document] { return document.OnNewDocument(); }, c.nItem, c.pszTempo, true));
        // This is fatal because the score is dereferenced below. The same holds for the MIDI
        // document and its first tempo.
        ASSERT_TRUE(document.HasOwnScore());
        int nBeat = 0, nDotted = 0, nTempo = 0;
        document.GetScore()->GetDefaultTempo(nBeat, nDotted, nTempo);
        EXPECT_EQ(nBeat, c.nBeat);
        EXPECT_EQ(nDotted, c.nDotted);
        EXPECT_EQ(nTempo, c.nTempo);
        // The score keeps the beat as chosen but answers here in quarters: the last case is stored
        // as 4, 1, 80 and read as 120.
        EXPECT_EQ(document.GetScore()->GetDefaultTempoValue(), c.nQuarterTempo);
        ASSERT_TRUE(document.HasOwnMidi());
        ASSERT_NE(document.GetMidi()->GetFirstTempo(), nullptr);
        EXPECT_EQ(document.GetMidi()->GetFirstTempo()->GetBpm(), c.nQuarterTempo);
    }
}

} // namespace
} // namespace tv
