// The pages a score's properties show (systems, score symbols, page
// numbers, text symbols, playback): their controls over the document's
// declarations, which owner a change reaches, and the pages' own rules.
#include "SettingsPagesTestSupport.h"

#include "../TestData.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiRandomStyle.h"
#include "Resources/ResourceIds.h"
#include "Score/View/Tonvia4View.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>

namespace tv {
namespace {

// The suite of the pages of a score's properties.
class ScoreSettingsPages : public SettingsPages {};

// The text kinds of the "Text symbols" table: first id, the font combo
// box's name, the stem of the other names, the font and whether bold.
struct tagScorePagesTextRow {
    // Six ids run on from here: font, bold, italic, underline, the size's field, its spin box.
    // Tempo starts at 8280, so its field is 8284 and its spin box 8285.
    UINT nFirstId;
    // Spelled out in full because it can't be built from the stem: the row at 8274 pairs
    // "comboBoxCodeMarkings" with the stem "CodaMarkings".
    const char* pszCombo;
    const char* pszKind;
    const char* pszFont;
    // Italic has no column of its own; ScorePagesDefaults derives it from the first id.
    bool bBold;
};

// The first ids are six apart up to 8286. That block ends at 8291, and 8292 is the "Text styles"
// button, so measure numbers start at 8293 and not at 8292.
constexpr std::array<tagScorePagesTextRow, 7> SCORE_PAGES_TEXT_ROWS = {{
    {8256, "comboBoxMultimeasureRests", "MultimeasureRests", "Times New Roman", true},
    {8262, "comboBoxTuplets", "Tuplets", "Times New Roman", true},
    {8268, "comboBoxDynamics", "Dynamics", "Times New Roman", true},
    {8274, "comboBoxCodeMarkings", "CodaMarkings", "Times New Roman", true},
    {8280, "comboBoxTempo", "Tempo", "Times New Roman", true},
    {8286, "comboBoxExpression", "Expression", "Times New Roman", false},
    {8293, "comboBoxMeasureNumbers", "MeasureNumbers", "Arial", false},
}};

// Builds the expected start state of the pages, the fixed controls first and then six rows for
// each text kind. A second call empties the name table, so a list from an earlier call must not be
// used after it.
std::vector<tagSettingsPagesControl> ScorePagesDefaults()
{
    // Combo boxes are expected by their shown text, check boxes by "0" or "1". The two rows
    // without an object name, 8214 and 8300, are the fields behind the spin boxes 8215 and 8301,
    // so each pair expects the same number.
    std::vector<tagSettingsPagesControl> controls = {
        // Systems
        {8240, "cbPartNames", "Don't show", false},
        {8241, "chBoxNumberFirstMeasure", "1", false},
        {8242, "lineEditStartNumber", "1", false},
        {8243, "cbMeasureAppearance", "Every measure", false},
        {8254, "cbShowClefs", "in all systems.", false},
        {8247, "cbLyricAppearance", "Show and Print", false},
        {8248, "cbLineStyle", "Solid", false},
        {8352, "checkBoxMeasureWidths", "1", false},
        {8251, "chBoxMinimizeReformating", "1", false},
        {8252, "chBoxDisplayRhythmicErr", "1", false},
        {8253, "chBoxAutotuplets", "1", false},
        // Score symbols: the size travels through the spin box's own field
        {8208, "cbTripletAngle", "Flat", false},
        {8209, "chBoxInsideBracket", "0", false},
        {8213, "cbFontName", "Times New Roman", false},
        {8214, nullptr, "100", true},
        {8215, "spinBoxOctavasSize", "100", false},
        {8225, "chBoxOverlapNotes", "1", false},
        // Page numbers
        {8244, "cbShow", "None", false},
        {8245, "cbHorizontalPos", "Middle", false},
        {8246, "cbVerticalPos", "Bottom", false},
        {8300, nullptr, "1", true},
        {8301, "spinBoxBeginningPageNum", "1", false},
        // Playback: the value labels follow their sliders
        {8321, "comboBoxTimeSignature", "Lock to Time Signature", false},
        {8322, "checkBoxSwingPairs", "0", false},
        {8323, "checkBoxModifyRandomly", "0", false},
        {8324, "sliderStartTime", "5", false},
        {8325, "labelStartTime", "5%", false},
        {8326, "sliderVelocity", "15", false},
        {8327, "labelVelocity", "15%", false},
        {8388, "checkApplyDynamics", "0", false},
        {8292, "btnTextStyles", "Text styles", false},
    };
    // Text symbols: font, bold, italic, underline, the size's field, its spin box.
    static std::vector<QByteArray> names;
    // The array is static so that the character data behind the constData() pointers outlives this
    // function. Clearing it keeps repeated calls from piling up names, at the price of ending the
    // pointers given out before.
    names.clear();
    // Seven kinds with five built names each make 35 entries, allocated once.
    names.reserve(SCORE_PAGES_TEXT_ROWS.size() * 5);
    for (const tagScorePagesTextRow& row : SCORE_PAGES_TEXT_ROWS) {
        const QByteArray kind(row.pszKind);
        // The order of these five names is fixed by the offsets 0 to 4 used below; swapping two of
        // them would check a control under the wrong id.
        for (const QByteArray& name : {"checkBox" + kind + "Bold", "checkBox" + kind + "Italic",
                                       "checkBox" + kind + "Underline", "lineEdit" + kind, "spinBox" + kind})
            names.push_back(name);
        // Index of this kind's first name: 5 - 5 = 0 after the first row, 10 - 5 = 5 after the
        // second.
        const size_t nFirst = names.size() - 5;
        controls.push_back({row.nFirstId, row.pszCombo, row.pszFont, false});
        controls.push_back({row.nFirstId + 1, names[nFirst].constData(), row.bBold ? "1" : "0", false});
        // Italic is expected for every kind but the measure numbers at 8293. Expression is
        // therefore italic without being bold.
        controls.push_back({row.nFirstId + 2, names[nFirst + 1].constData(), row.nFirstId == 8293 ? "0" : "1", false});
        controls.push_back({row.nFirstId + 3, names[nFirst + 2].constData(), "0", false});
        // The field and its spin box are separate controls with separate ids, and both must start
        // at 100.
        controls.push_back({row.nFirstId + 4, names[nFirst + 3].constData(), "100", false});
        controls.push_back({row.nFirstId + 5, names[nFirst + 4].constData(), "100", false});
    }
    return controls;
}

// Checks the defaults first, then edits three controls, and after OK looks for the values in four
// places: this document, the store, the program and a document created later.
TEST_F(ScoreSettingsPages, AScoresPagesShowItsDefaultsAndItsChangesStayInTheScore)
{
    // A value kept from an earlier run could replace a default, so this has to come before the
    // document is created.
    ForgetStoredSettings();
    const std::vector<tagSettingsPagesControl> controls = ScorePagesDefaults();
    SettingsPagesTestDoc document;
    Run(document, 1, [&](TVQtDialog* pDialog) {
        // Runs before the edits below, while the controls still hold what the document gave them.
        CheckSettingsPagesControls(pDialog, controls);
        // The list orders are not those of the string ids.
        QStringList partNames;
        QStringList positions;
        auto* pPartNames = qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 8240));
        auto* pPositions = qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 8245));
        for (int i = 0; i < pPartNames->count(); ++i)
            partNames << pPartNames->itemText(i);
        for (int i = 0; i < pPositions->count(); ++i)
            positions << pPositions->itemText(i);
        // The position in this list is the value that gets saved: "Abbreviate only 1st system" is
        // 3 and the default "Don't show" is 5.
        EXPECT_EQ(partNames, (QStringList{"Names and abbreviations", "Names only", "Abbreviations only",
                                          "Abbreviate only 1st system", "Part numbers", "Don't show"}));
        EXPECT_EQ(positions, (QStringList{"Left", "Right", "Middle", "Inside", "Outside"}));
        qobject_cast<QLineEdit*>(SettingsPagesControl(pDialog, 8242))->setText("5");
        // Chosen by its text, so that the 4 read back after OK proves the step from text to list
        // index.
        pPositions->setCurrentText("Outside");
        // The edit goes to spin box 8215, but the value is read back under 8214, the id of the
        // field it feeds.
        qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 8215))->setValue(150);
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(document.GetVisibleInt(8242), 5);
    EXPECT_EQ(document.GetVisibleInt(8245), 4);
    EXPECT_EQ(document.GetVisibleInt(8214), 150);
    // Neither the store nor the program nor the next score took them.
    for (const UINT nId : {8242u, 8245u, 8214u, 8240u, 8260u, 8324u}) {
        // 8240, 8260 and 8324 were not edited; they are here to catch an OK that writes out
        // untouched controls too.
        EXPECT_EQ(SettingsPagesStored(nId), "") << nId;
    }
    EXPECT_EQ(app.GetVisibleInt(8242), 1);
    // Created after OK on purpose: a leak into the program's defaults would show up in a new
    // document.
    SettingsPagesTestDoc next;
    EXPECT_EQ(next.GetVisibleInt(8242), 1);
    // 2 is "Middle" in the list above, the default position.
    EXPECT_EQ(next.GetVisibleInt(8245), 2);
}

// The reverse direction of the test before: the same controls are edited on the program's copy,
// and the values must reach the store and a new document, but not one already open.
TEST_F(ScoreSettingsPages, TheProgramsCopyOfTheSharedPagesReachesTheNextScoreOnly)
{
    ForgetStoredSettings();
    // Must exist before the program's dialog runs, since it stands for the score that keeps its
    // old values.
    SettingsPagesTestDoc open;
    Run(app, 0, [](TVQtDialog* pDialog) {
        qobject_cast<QLineEdit*>(SettingsPagesControl(pDialog, 8242))->setText("7");
        // Set through spin box 8301 and looked up under 8300 below, as with the octava size.
        qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 8301))->setValue(12);
        qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 8240))->setCurrentIndex(3);
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    for (const auto& [nId, pszStored] : {std::pair{8242u, "7"}, std::pair{8300u, "12"}, std::pair{8240u, "3"}}) {
        EXPECT_EQ(SettingsPagesStored(nId), pszStored) << nId;
    }
    SettingsPagesTestDoc next;
    EXPECT_EQ(next.GetVisibleInt(8242), 7);
    EXPECT_EQ(next.GetVisibleInt(8300), 12);
    EXPECT_EQ(next.GetVisibleInt(8240), 3);
    // Still the default 1, although the program now holds 7.
    EXPECT_EQ(open.GetVisibleInt(8242), 1);
}

// Follows a size from the spin box to its field and on to the document, and tries values beyond
// both ends of the range.
TEST_F(ScoreSettingsPages, SizeSpinBoxesFeedTheirUnseenFieldsWithinTheirRanges)
{
    SettingsPagesTestDoc document;
    Run(document, 1, [](TVQtDialog* pDialog) {
        for (const tagScorePagesTextRow& row : SCORE_PAGES_TEXT_ROWS) {
            SCOPED_TRACE(row.nFirstId);
            auto* pField = qobject_cast<QLineEdit*>(SettingsPagesControl(pDialog, row.nFirstId + 4));
            auto* pSpin = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, row.nFirstId + 5));
            // A failed ASSERT leaves just this lambda, not the test, and skips the OK further down
            // as well.
            ASSERT_TRUE(pField != nullptr && pSpin != nullptr);
            // The field stays a control of the form with an id and a text, and is kept out of
            // sight by a zero size.
            EXPECT_EQ(pField->maximumSize(), QSize(0, 0));
            EXPECT_EQ(pField->width(), 0);
            EXPECT_EQ(pSpin->minimum(), 10);
            EXPECT_EQ(pSpin->maximum(), 300);
        }
        auto* pMultimeasure = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 8261));
        // One step from 100 gives 101, which must be in the field before OK is pressed.
        pMultimeasure->stepUp();
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 8260)), "101");
        auto* pNumbers = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 8298));
        // QSpinBox clamps what it is given: 400 becomes 300, and the 1 set next becomes 10. The
        // field has to receive the clamped number, not the requested one.
        pNumbers->setValue(400);
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 8297)), "300");
        pNumbers->setValue(1);
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 8297)), "10");
        // The beginning page number has a range of its own, 1 to 10000, while the octava size
        // shares 10 to 300 with the text sizes.
        for (const auto& [nSpin, nMin, nMax] : {std::tuple{8215u, 10, 300}, std::tuple{8301u, 1, 10000}}) {
            auto* pSpin = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, nSpin));
            EXPECT_EQ(pSpin->minimum(), nMin) << nSpin;
            EXPECT_EQ(pSpin->maximum(), nMax) << nSpin;
        }
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(document.GetVisibleInt(8260), 101);
    // The last clamped value wins: 300 was in the field for a moment, but 10 was there at OK.
    EXPECT_EQ(document.GetVisibleInt(8297), 10);
}

// Leaves an edit pending while the button runs its command, so that an unwanted commit would be
// visible in the document.
TEST_F(ScoreSettingsPages, TextStylesRunsItsCommandWithTheDialogOpenAndCommitsNothing)
{
    SettingsPagesTestDoc document;
    int nRuns = 0;
    // The handler captures nRuns by reference and must live until the dialog is done. It also
    // checks that a modal dialog is still active when the command arrives.
    SettingsPagesTestCommand command(static_cast<int>(ID_TEXT_STYLES), [&] {
        ++nRuns;
        EXPECT_NE(ActiveModalDialog(), nullptr);
    });
    Run(document, 1, [&](TVQtDialog* pDialog) {
        // 8267 is the tuplets' spin box (8262 + 5); its value belongs to field 8266 (8262 + 4),
        // which is read below.
        qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 8267))->setValue(200);
        qobject_cast<QPushButton*>(SettingsPagesControl(pDialog, 8292))->click();
        EXPECT_EQ(nRuns, 1);
        // Read while the dialog is still open: 200 is on the page, but the document must keep 100
        // after the command has run.
        EXPECT_EQ(document.GetVisibleInt(8266), 100);
        SettingsPagesPress(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(document.GetVisibleInt(8266), 100);
}

TEST_F(ScoreSettingsPages, SliderLabelsFollowTheirSlidersAtOnce)
{
    SettingsPagesTestDoc document;
    Run(document, 1, [](TVQtDialog* pDialog) {
        auto* pStart = qobject_cast<QSlider*>(SettingsPagesControl(pDialog, 8324));
        auto* pVelocity = qobject_cast<QSlider*>(SettingsPagesControl(pDialog, 8326));
        ASSERT_TRUE(pStart != nullptr && pVelocity != nullptr);
        // The values show the limits as well: 80 stops at 50 and 0 stops at 1, while 12 and 33
        // pass unchanged.
        for (const auto& [pSlider, nValue, pszShown] :
             {std::tuple{pStart, 12, "12%"}, std::tuple{pStart, 80, "50%"}, std::tuple{pVelocity, 0, "1%"},
              std::tuple{pVelocity, 33, "33%"}}) {
            pSlider->setValue(nValue);
            // A label's id is its slider's plus one, so slider 8324 is checked against label 8325
            // and 8326 against 8327.
            EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, static_cast<UINT>(GetDlgCtrlID(pSlider)) + 1)),
                      pszShown)
                << nValue;
        }
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // Stored although the randomizer is off.
    EXPECT_FALSE(document.GetVisibleBool(8323));
    // The start slider was last asked for 80, so its limit 50 is saved.
    EXPECT_EQ(document.GetVisibleInt(8324), 50);
    EXPECT_EQ(document.GetVisibleInt(8326), 33);
}

// Runs the dialog twice on a real document: switching both boxes on must create the two playback
// styles with the sliders' amounts, switching them off must remove them.
TEST_F(ScoreSettingsPages, SwingAndRandomizerFollowThePlaybackPageAfterOk)
{
    // Works on a copy, so the shared test file stays as it is. Declared first, the folder is
    // removed last, after the document has been closed.
    QTemporaryDir folder;
    const QString strPath = folder.path() + "/playback.zuz";
    ASSERT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(strPath.toUtf8().constData()));
    ASSERT_NE(pDocument, nullptr);
    CMidi* pMidi = pDocument->GetMidi();
    ASSERT_NE(pMidi, nullptr);
    CTonvia4View* pView = nullptr;
    // GetNextView moves pos on, and the loop stops at the first view of the wanted class or when
    // the views run out.
    for (POSITION pos = pDocument->GetFirstViewPosition(); pos != nullptr && pView == nullptr;)
        pView = dynamic_cast<CTonvia4View*>(pDocument->GetNextView(pos));
    ASSERT_NE(pView, nullptr);
    // The document's dialog as the view runs it, with the step.
    const auto preferences = [&](const std::function<void(TVQtDialog*)>& step) {
        ModalFailSafe failSafe;
        // Has to be in place before OnDocumentPreferences, which does not return until the dialog
        // ends. The driver performs the step and then presses OK itself, so the steps below must
        // not close the dialog.
        ModalDriver driver([&](TVQtDialog* pDialog) {
            step(pDialog);
            SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
            return true;
        });
        pView->OnDocumentPreferences();
        EXPECT_FALSE(failSafe.Fired());
    };
    // Looks the style up afresh on each call, because the dialog runs create and remove styles and
    // a kept pointer could go stale.
    const auto style = [pMidi](int nKind) { return pMidi->GetStyles().FindStyle(nKind); };
    // Both styles must be missing at the start, or finding them later would prove nothing.
    ASSERT_EQ(style(CMidiNoteGroup::kindSwing), nullptr);
    ASSERT_EQ(style(CMidiNoteGroup::kindRandom), nullptr);

    preferences([](TVQtDialog* pDialog) {
        qobject_cast<QCheckBox*>(SettingsPagesControl(pDialog, 8322))->setChecked(true);
        qobject_cast<QCheckBox*>(SettingsPagesControl(pDialog, 8323))->setChecked(true);
        qobject_cast<QSlider*>(SettingsPagesControl(pDialog, 8324))->setValue(12);
        qobject_cast<QSlider*>(SettingsPagesControl(pDialog, 8326))->setValue(40);
    });
    EXPECT_NE(style(CMidiNoteGroup::kindSwing), nullptr);
    auto* pRandom = dynamic_cast<CMidiRandomStyle*>(style(CMidiNoteGroup::kindRandom));
    ASSERT_NE(pRandom, nullptr);
    EXPECT_EQ(pRandom->GetTimingAmount(), 12);
    EXPECT_EQ(pRandom->GetVelocityAmount(), 40);

    // Clears just the two boxes and leaves the sliders alone; the boxes by themselves decide
    // whether the styles exist.
    preferences([](TVQtDialog* pDialog) {
        qobject_cast<QCheckBox*>(SettingsPagesControl(pDialog, 8322))->setChecked(false);
        qobject_cast<QCheckBox*>(SettingsPagesControl(pDialog, 8323))->setChecked(false);
    });
    EXPECT_EQ(style(CMidiNoteGroup::kindSwing), nullptr);
    EXPECT_EQ(style(CMidiNoteGroup::kindRandom), nullptr);
    // The dialog runs changed the document; without this, closing it could stop to ask about
    // saving.
    pDocument->SetModifiedFlag(FALSE);
    apptest::CloseAllDocuments();
}

} // namespace
} // namespace tv
