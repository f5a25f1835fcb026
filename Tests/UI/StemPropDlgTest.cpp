/*
 * Runs CStemPropDlg as a modal form and checks what its widgets show and what its members hold
 * once it has ended. A test points the dialog at a chunk, usually through StemFixture::Fill, and
 * passes a step to Run. The step finds widgets by object name, reads or changes them, and ends the
 * form as its last act; the members are compared after Run has returned. The playback settings
 * live in the application and outlast a dialog, so the test class gives them known values before
 * each test and puts the old ones back afterwards.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/ArticulationDefaults.h"
#include "Score/BeamChunk.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Score/StemChunk.h"
#include "Tonvia4.h"
#include "UI/StemPropDlg.h"

#include "../App/AppTestSupport.h"
#include "../Score/ScoreTestModel.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tv {
namespace {

// The lookup matches object name and widget type together. ASSERT cannot be used in a function
// that returns a value, so a miss is recorded with the name and null is still returned.
template <typename Widget = QWidget>
Widget* Item(TVQtDialog* pDialog, const char* pszName)
{
    auto* pWidget = pDialog->findChild<Widget*>(pszName);
    EXPECT_NE(pWidget, nullptr) << pszName;
    return pWidget;
}

// Reads the titles from left to right, so comparing the list checks the order of the pages as well
// as their presence. A tab that was only hidden would still be counted, so a page that is not
// offered has to be taken out of the tab widget.
QStringList PageTitles(TVQtDialog* pDialog)
{
    auto* pTabs = Item<QTabWidget>(pDialog, "tabWidget");
    QStringList titles;
    for (int i = 0; i < pTabs->count(); ++i)
        titles << pTabs->tabText(i);
    return titles;
}

// Compares by title because the index of a page depends on which pages exist: Fermata is index 0
// for a rest but 3 for a stem. Without a current tab the text is empty.
QString CurrentPage(TVQtDialog* pDialog)
{
    auto* pTabs = Item<QTabWidget>(pDialog, "tabWidget");
    return pTabs->tabText(pTabs->currentIndex());
}

// Answers the displayed number, which is not always the stored byte: tenuto and accents show 100
// plus the byte (30 shows as 130), staccato and fermata show the byte itself. The spin box is read
// and not the slider, because the fermata's slider runs the other way.
int ShownValue(TVQtDialog* pDialog)
{
    return Item<TVQtSpinBox>(pDialog, "spinBox")->value();
}

// Changes the value through the spin box, so the slider and the dialog hear of it from the widget
// as they do when a user edits it.
void SetShownValue(TVQtDialog* pDialog, int nValue)
{
    Item<TVQtSpinBox>(pDialog, "spinBox")->setValue(nValue);
}

// A click on a disabled button does nothing, so a test that sees an effect has also shown that the
// button was enabled.
void ClickButton(TVQtDialog* pDialog, const char* pszName)
{
    Item<QPushButton>(pDialog, pszName)->click();
}

// This is what ends the modal run, so it belongs at the end of a step.
void EndWith(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    Item<QDialogButtonBox>(pDialog, "buttonBox")->button(button)->click();
}

// The value controls of the page can be used.
bool ValueEnabled(TVQtDialog* pDialog)
{
    // The slider answers for all three controls; the other two are compared with it, so a control
    // left in a different state is reported here and not hidden by the single result.
    const bool bSlider = Item(pDialog, "slider1")->isEnabled();
    EXPECT_EQ(Item(pDialog, "spinBox")->isEnabled(), bSlider);
    EXPECT_EQ(Item(pDialog, "percent")->isEnabled(), bSlider);
    return bSlider;
}

// A stem of the duration with one head, its articulation bytes changed as
// given, and a fermata of the byte when it is not 0.
struct StemFixture {
    // The note value is the number used throughout these tests: 1 is a breve, 2 a whole note, 4 a
    // quarter, 5 an eighth and 7 a 32nd.
    explicit StemFixture(int nNoteValue, std::vector<std::pair<int, BYTE>> bytes = {}, int nFermataByte = 0)
        : stem(1, nNoteValue)
    {
        pNote = stem.CreateHead(2);
        // The block is copied, changed and handed back whole, so the bytes that the caller does
        // not name keep the values of a new stem.
        CStemChunk::Articulations block = stem.GetArticulations();
        for (const auto& [nIndex, nByte] : bytes)
            block[static_cast<size_t>(nIndex)] = nByte;
        stem.ChangeArticulations(nullptr, block);
        // The fermata and its tempo are set apart from the articulation block, and the fermata is
        // put on the stem before its tempo.
        if (nFermataByte != 0) {
            stem.ChangeFermata(nullptr, 1);
            // The cast keeps the bit pattern: 40 stays 40, while a byte with bit 7 set, such as
            // 0x80 | 40 = 168, is passed as -88.
            stem.ChangeParam(nullptr, CDurationChunk::paramFermataTempo, static_cast<signed char>(nFermataByte));
        }
    }

    // The dialog filled as the properties command fills it: no note for a
    // breve or whole note.
    void Fill(CStemPropDlg& dlg)
    {
        // A breve (1) and a whole note (2) lie below NOTE_VALUE_HALF and get null, which is why
        // the dialog shows no head group for them.
        dlg.m_pNote = stem.GetNoteValue() >= CDurationChunk::NOTE_VALUE_HALF ? pNote : nullptr;
        // The stem serves both as stem and as the source of the duration; a rest sets only
        // m_pDuration. The dialog is given plain pointers into this object, so the object has to
        // outlive the run.
        dlg.m_pStem = &stem;
        dlg.m_pDuration = &stem;
        // Any side other than 0 becomes index 1 of the half beam list.
        dlg.m_nHalfBeam = stem.GetPartialBeamSide() != 0 ? 1 : 0;
    }

    CStemChunk stem;
    // Assigned in the constructor body, since the head is made by the stem, which has to exist
    // first.
    CNoteChunk* pNote;
};

class StemPropertiesDialog : public testing::Test {
protected:
    StemPropertiesDialog() : app(apptest::PreparedApp())
    {
        // The old values have to be read before the next loop overwrites them. Both arrays must
        // name the same settings: one listed only in FACTORY would stay changed after the test.
        for (const UINT nId : SETTINGS)
            saved.emplace_back(nId, app.GetInt(nId));
        for (const auto& [nId, nValue] : FACTORY)
            app.SetInt(nId, nValue);
    }
    ~StemPropertiesDialog() override
    {
        // Runs even when a failed ASSERT leaves the test body early, so a changed default does not
        // reach the next test.
        for (const auto& [nId, nValue] : saved)
            app.SetInt(nId, nValue);
    }

    // Runs the dialog; the step works on the shown form and ends it.
    static int Run(CStemPropDlg& dlg, const std::function<void(TVQtDialog*)>& step)
    {
        return RunModalDialog(dlg, "CStemPropDlg", step);
    }

    static constexpr UINT SETTINGS[] = {SETTING_STACCATO_LENGTH, SETTING_TENUTO_LENGTHENING, SETTING_ACCENT_STRENGTH,
                                        SETTING_FERMATA_TEMPO};
    // These are stored bytes, not displayed numbers: a tenuto of 30 shows as 130 and an accent of
    // 15 as 115. The reset test relies on 15 being the value that the dialog's own reset writes.
    static constexpr std::pair<UINT, int> FACTORY[] = {{SETTING_STACCATO_LENGTH, 50},
                                                       {SETTING_TENUTO_LENGTHENING, 30},
                                                       {SETTING_ACCENT_STRENGTH, 15},
                                                       {SETTING_FERMATA_TEMPO, 50}};

    CTonvia4App& app;
    std::vector<std::pair<UINT, int>> saved;
};

// What the dialog offers for each kind of symbol.
TEST_F(StemPropertiesDialog, OffersTheGroupsTheSymbolHas)
{
    // The order matters: the tests below switch pages by index, with 0 for Staccato, 1 for Tenuto
    // and 3 for Fermata.
    const QStringList stemPages = {"Staccato", "Tenuto", "Accents", "Fermata"};
    struct Case {
        const char* pszName;
        int nNoteValue;   // 0: a quarter rest
        bool bHeadGroup;
        bool bHalfBeamShown;
        bool bHalfBeamEnabled;   // when shown
        QStringList pages;
    };
    // The two unbeamed rows expect the half beam list to be shown but disabled: the duration calls
    // for it, while a stem without a beam has no side to choose.
    const Case cases[] = {
        {"rest", 0, false, false, false, {"Fermata"}},
        {"breve", 1, false, false, false, stemPages},
        {"whole note", 2, false, false, false, stemPages},
        {"quarter", 4, true, false, false, stemPages},
        {"unbeamed eighth", 5, true, true, false, stemPages},
        {"unbeamed 32nd", 7, true, true, false, stemPages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A quarter with one dot, so the dot list is checked with an index other than the 0 that
        // the stems give.
        CRestChunk rest(3, 4, 1);
        // Built on each pass; 0 is no note value, so the rest row makes a quarter that it then
        // leaves unused.
        StemFixture fixture(c.nNoteValue != 0 ? c.nNoteValue : 4);
        CStemPropDlg dlg;
        // For a rest the note and stem pointers keep what the dialog's constructor gave them.
        if (c.nNoteValue == 0)
            dlg.m_pDuration = &rest;
        else
            fixture.Fill(dlg);
        const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->windowTitle(), "Properties");
            const char* const durations[] = {"Double", "Whole", "1/2", "1/4", "1/8", "1/16", "1/32"};
            // The list starts at the breve, so the index is the note value less one: a quarter (4)
            // is entry 3, "1/4", and a 32nd (7) is entry 6, "1/32".
            EXPECT_EQ(Item<QComboBox>(pDialog, "combo7")->currentText(),
                      durations[(c.nNoteValue == 0 ? 4 : c.nNoteValue) - 1]);
            EXPECT_EQ(Item<QComboBox>(pDialog, "combo8")->currentIndex(), c.nNoteValue == 0 ? 1 : 0);
            // isHidden tells whether the widget itself was hidden, whatever the state of its
            // parents.
            EXPECT_EQ(!Item(pDialog, "static1")->isHidden(), c.bHeadGroup);
            EXPECT_EQ(!Item(pDialog, "combo6")->isHidden(), c.bHalfBeamShown);
            EXPECT_EQ(!Item(pDialog, "static2")->isHidden(), c.bHalfBeamShown);
            if (c.bHalfBeamShown) {
                EXPECT_EQ(Item(pDialog, "combo6")->isEnabled(), c.bHalfBeamEnabled);
            }
            // No ornament on any of them.
            EXPECT_TRUE(Item(pDialog, "staticMordent")->isHidden());
            EXPECT_EQ(PageTitles(pDialog), c.pages);
            // Nothing present: the first page, its content disabled.
            EXPECT_EQ(CurrentPage(pDialog), c.pages.front());
            EXPECT_FALSE(ValueEnabled(pDialog));
            EXPECT_FALSE(Item(pDialog, "btnBackToDefault")->isEnabled());
            EXPECT_FALSE(Item(pDialog, "dontuse")->isEnabled());
            EndWith(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        // OK without an edit has to hand back what was shown: the quarter returns as index 3, the
        // dotted rest with one dot.
        EXPECT_EQ(dlg.m_nDuration, (c.nNoteValue == 0 ? 4 : c.nNoteValue) - 1);
        EXPECT_EQ(dlg.m_nDots, c.nNoteValue == 0 ? 1 : 0);
    }
}

// A beamed eighth may choose the side of its half beam.
TEST_F(StemPropertiesDialog, ABeamedEighthOffersItsHalfBeamSide)
{
    // The half beam list is enabled only for a stem in a beam, and a beam is made in a staff, so
    // this test needs a score grid in place of StemFixture.
    scoretest::TestGrid grid(1, 1);
    CVerticalEventChunk* pEvent = scoretest::PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {scoretest::EIGHTH});
    CNoteChunk* pNote = scoretest::AddHead(pEvent, 0, 2, 4);
    auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    // One stem in the beam is enough for the dialog. The check that follows makes sure the beam is
    // attached, as otherwise this would repeat the unbeamed case.
    CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0))->AddStem(pStem);
    ASSERT_NE(pStem->GetBeam(), nullptr);
    CStemPropDlg dlg;
    dlg.m_pNote = pNote;
    dlg.m_pStem = pStem;
    dlg.m_pDuration = pStem;
    // Set by hand so that the list opens on entry 1, "Right beam", and choosing entry 0 is a
    // visible change.
    dlg.m_nHalfBeam = 1;
    const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
        auto* pSide = Item<QComboBox>(pDialog, "combo6");
        EXPECT_FALSE(pSide->isHidden());
        EXPECT_TRUE(pSide->isEnabled());
        EXPECT_EQ(pSide->currentText(), "Right beam");
        pSide->setCurrentIndex(0);
        EndWith(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_nHalfBeam, 0);
}

// "Apply to selected" makes sense only if the note belongs to a selection: selected, the box opens
// ticked and enabled; otherwise it is clear and disabled.
TEST_F(StemPropertiesDialog, ApplyToSelectedFollowsTheNotesSelection)
{
    for (const bool bSelected : {false, true}) {
        SCOPED_TRACE(bSelected);
        StemFixture fixture(4);
        // The note has to be selected before the run, because the box is already in its final
        // state when the step first sees the form.
        if (bSelected)
            fixture.pNote->Select();
        CStemPropDlg dlg;
        fixture.Fill(dlg);
        // Set after Fill, which leaves the head type alone. The member is the list index in both
        // directions: 3 opens on "Full Diamond", and choosing 5 returns 5.
        dlg.m_nHeadType = 3;
        const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(Item<QComboBox>(pDialog, "combo1")->currentText(), "Full Diamond");
            auto* pSelected = Item<QCheckBox>(pDialog, "check2");
            EXPECT_EQ(pSelected->isChecked(), bSelected);
            EXPECT_EQ(pSelected->isEnabled(), bSelected);
            Item<QComboBox>(pDialog, "combo1")->setCurrentIndex(5);
            Item<QCheckBox>(pDialog, "check1")->setChecked(true);
            EndWith(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nHeadType, 5);
        EXPECT_EQ(dlg.m_bApplyToSimilar, 1);
        // The step never touches this box, so the result is the state the dialog gave it at the
        // start.
        EXPECT_EQ(dlg.m_bApplyToSelected, bSelected ? 1 : 0);
    }
}

// A mordent has only an upper accidental, an inverted mordent only a lower one, and a turn has
// both. The stem holds accidental codes, while the lists and the dialog members work with indices.
TEST_F(StemPropertiesDialog, OrnamentGroupShowsTheOrnamentsAccidentals)
{
    struct Case {
        int nOrnament;
        BYTE nUpper, nLower;
        const char* pszTitle;
        bool bUp, bDown;
        int nUpperIndex, nLowerIndex;
    };
    const Case cases[] = {
        {CStemChunk::artMordent, CNoteChunk::accSharp, 0, "Mordent accidental:", true, false, 1, 0},
        {CStemChunk::artInvertedMordent, 0, CNoteChunk::accFlat, "Mordent accidental:", false, true, 0, 2},
        // A code the list does not have shows as "None".
        {CStemChunk::artTurn, CNoteChunk::accNatural, CNoteChunk::accDoubleSharp, "Turn accidentals:", true, true, 3,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nOrnament);
        // 0xFF in an ornament's byte marks it as present; the accidentals sit in two bytes of
        // their own.
        StemFixture fixture(4, {{c.nOrnament, 0xFF},
                                {CStemChunk::artFirstOrnamentAccidental, c.nUpper},
                                {CStemChunk::artSecondOrnamentAccidental, c.nLower}});
        CStemPropDlg dlg;
        fixture.Fill(dlg);
        const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
            EXPECT_FALSE(Item(pDialog, "staticMordent")->isHidden());
            EXPECT_EQ(Item<QGroupBox>(pDialog, "staticMordent")->title(), c.pszTitle);
            EXPECT_EQ(!Item(pDialog, "combo9")->isHidden(), c.bUp);
            EXPECT_EQ(!Item(pDialog, "staticUp")->isHidden(), c.bUp);
            EXPECT_EQ(!Item(pDialog, "combo10")->isHidden(), c.bDown);
            EXPECT_EQ(!Item(pDialog, "staticDown")->isHidden(), c.bDown);
            // Both lists are checked even when one is hidden; the hidden one stands at 0 because
            // its code is 0.
            EXPECT_EQ(Item<QComboBox>(pDialog, "combo9")->currentIndex(), c.nUpperIndex);
            EXPECT_EQ(Item<QComboBox>(pDialog, "combo10")->currentIndex(), c.nLowerIndex);
            // Index 2 differs from each starting index of the upper list (1, 0 and 3), so the
            // result shows that the edit was read, even where the list is hidden.
            Item<QComboBox>(pDialog, "combo9")->setCurrentIndex(2);
            EndWith(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nUpperAccidental, 2);
        EXPECT_EQ(dlg.m_nLowerAccidental, c.nLowerIndex);
    }
    // AccidentalCode turns a list index back into a code. Indices outside the list, such as 4 or
    // the -1 of a combo box with no selection, give 0, the same as "None".
    const std::pair<int, int> codes[] = {{0, 0}, {1, 128}, {2, 32}, {3, 8}, {4, 0}, {-1, 0}};
    for (const auto& [nIndex, nCode] : codes)
        EXPECT_EQ(CStemPropDlg::AccidentalCode(nIndex), nCode) << nIndex;
}

// Tenuto and fermata: the tenuto page opens, each page keeps its own value
// and flags, and OK hands back each byte in its stored form.
TEST_F(StemPropertiesDialog, TenutoWithFermataEditsBothPages)
{
    StemFixture fixture(4, {{CStemChunk::artTenuto, 0xFF}, {CStemChunk::artTenutoLengthening, 30}}, 40);
    CStemPropDlg dlg;
    fixture.Fill(dlg);
    const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
        // The dialog opens on the first page whose articulation is present: staccato is missing,
        // so tenuto comes before fermata.
        EXPECT_EQ(CurrentPage(pDialog), "Tenuto");
        EXPECT_EQ(Item<QLabel>(pDialog, "infotext")->text(), "Lengthen note duration of associated note.");
        EXPECT_EQ(Item<QCheckBox>(pDialog, "dontuse")->text(), "Do not lengthen note duration.");
        EXPECT_EQ(Item<QCheckBox>(pDialog, "applytoall")->text(), "Apply these setting to all tenutos.");
        auto* pSlider = Item<QSlider>(pDialog, "slider1");
        // 100 plus the stored 30. The limits 105 and 150 stand for stored bytes from 5 to 50.
        EXPECT_EQ(ShownValue(pDialog), 130);
        EXPECT_EQ(pSlider->minimum(), 105);
        EXPECT_EQ(pSlider->maximum(), 150);
        EXPECT_EQ(pSlider->value(), 130);
        EXPECT_TRUE(ValueEnabled(pDialog));
        SetShownValue(pDialog, 140);
        EXPECT_EQ(pSlider->value(), 140);
        Item<QCheckBox>(pDialog, "applytoall")->setChecked(true);

        // The fermata's slider is drawn inverted; the value stays the spin
        // box's both ways.
        Item<QTabWidget>(pDialog, "tabWidget")->setCurrentIndex(3);
        EXPECT_EQ(Item<QLabel>(pDialog, "infotext")->text(), "Reduce tempo for the duration of this note’s value.");
        EXPECT_EQ(ShownValue(pDialog), 40);
        // The slider is mirrored within its range of 25 to 90: its position is the sum of the
        // limits less the value, so 115 - 40 = 75.
        EXPECT_EQ(pSlider->value(), 25 + 90 - 40);
        // The same check box serves each page, so the tick made for tenuto must not show here.
        EXPECT_FALSE(Item<QCheckBox>(pDialog, "applytoall")->isChecked());
        // The mirror also works from slider to spin box: 115 - 80 = 35. Below, typing 60 moves the
        // slider to 115 - 60 = 55.
        pSlider->setValue(80);
        EXPECT_EQ(ShownValue(pDialog), 35);
        SetShownValue(pDialog, 60);
        EXPECT_EQ(pSlider->value(), 55);
        // This box sets flagStoreAsDefault, not a second "apply to all", as the flags read after
        // the run show.
        Item<QCheckBox>(pDialog, "applytoall2")->setChecked(true);

        // Back on the tenuto page its own values show again.
        Item<QTabWidget>(pDialog, "tabWidget")->setCurrentIndex(1);
        EXPECT_EQ(ShownValue(pDialog), 140);
        EXPECT_EQ(pSlider->value(), 140);
        EXPECT_TRUE(Item<QCheckBox>(pDialog, "applytoall")->isChecked());
        // The staccato page of this stem offers nothing to change.
        Item<QTabWidget>(pDialog, "tabWidget")->setCurrentIndex(0);
        EXPECT_FALSE(ValueEnabled(pDialog));
        EndWith(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    // The array does not follow the tabs: fermata is tab 3 but entry 2 here. Use the kind
    // constants for an index, not the page number.
    EXPECT_EQ(dlg.m_articulationPresent, (std::array<int, 4>{0, 1, 1, 0}));
    // Stored without the 100 that the page adds: 140 comes back as 40. The fermata's 60 needs no
    // change.
    EXPECT_EQ(dlg.m_articulationBytes[CStemPropDlg::kindTenuto], 40);
    EXPECT_EQ(dlg.m_articulationBytes[CStemPropDlg::kindFermata], 60);
    EXPECT_EQ(dlg.m_articulationBytes[CStemPropDlg::kindStaccato], 50);
    EXPECT_EQ(dlg.GetArticulationFlag(CStemPropDlg::kindTenuto, CStemPropDlg::flagApplyToAll), 1);
    EXPECT_EQ(dlg.GetArticulationFlag(CStemPropDlg::kindTenuto, CStemPropDlg::flagStoreAsDefault), 0);
    EXPECT_EQ(dlg.GetArticulationFlag(CStemPropDlg::kindFermata, CStemPropDlg::flagStoreAsDefault), 1);
    // Only the fermata's value became the default of new files.
    EXPECT_EQ(app.GetInt(SETTING_FERMATA_TEMPO), 60);
    EXPECT_EQ(app.GetInt(SETTING_TENUTO_LENGTHENING), 30);
}

// Bit 7 of the byte is "Don't use": shown checked with the value disabled,
// and kept in the byte handed back.
TEST_F(StemPropertiesDialog, DontUseBitDisablesTheValue)
{
    struct Case {
        bool bUntick;
        BYTE nResult;
    };
    // 0x80 | 60 is 188. The low seven bits hold the value, so the form shows 60 with the bit set
    // or clear.
    for (const Case& c : {Case{false, 0x80 | 60}, Case{true, 60}}) {
        SCOPED_TRACE(c.bUntick);
        StemFixture fixture(5, {{CStemChunk::artStaccato, 0xFF}, {CStemChunk::artStaccatoLength, 0x80 | 60}});
        CStemPropDlg dlg;
        fixture.Fill(dlg);
        const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(CurrentPage(pDialog), "Staccato");
            EXPECT_TRUE(Item<QCheckBox>(pDialog, "dontuse")->isChecked());
            EXPECT_TRUE(Item(pDialog, "dontuse")->isEnabled());
            EXPECT_EQ(ShownValue(pDialog), 60);
            EXPECT_FALSE(ValueEnabled(pDialog));
            if (c.bUntick) {
                // click() acts as a user does and also emits clicked, which setChecked would not.
                Item<QCheckBox>(pDialog, "dontuse")->click();
                EXPECT_TRUE(ValueEnabled(pDialog));
            }
            EndWith(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        // Left ticked, the byte returns as 188; after the box is cleared, as 60. Disabling the
        // controls must not lose the value.
        EXPECT_EQ(dlg.m_articulationBytes[CStemPropDlg::kindStaccato], c.nResult);
        EXPECT_EQ(dlg.GetArticulationFlag(CStemPropDlg::kindStaccato, CStemPropDlg::flagDontUse), c.bUntick ? 0 : 1);
    }
}

// "Back to default" loads the stored default; "Reset defaults" writes the
// factory value at once, which Cancel does not take back.
TEST_F(StemPropertiesDialog, ResetWritesTheFactoryDefaultAtOnce)
{
    struct Case {
        const char* pszName;
        bool bBackToDefault;
        QDialogButtonBox::StandardButton end;
    };
    const Case cases[] = {
        {"Reset, Back to default, OK", true, QDialogButtonBox::Ok},
        {"Reset, Cancel", false, QDialogButtonBox::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The stem's 20, the stored default 45 and the factory's 15 all differ, so the number
        // shown (120, 145 or 115) tells which source was loaded.
        app.SetInt(SETTING_ACCENT_STRENGTH, 0x80 | 45);
        StemFixture fixture(4, {{CStemChunk::artSoftAccent, 0xFF}, {CStemChunk::artAccentStrength, 20}});
        CStemPropDlg dlg;
        fixture.Fill(dlg);
        const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(CurrentPage(pDialog), "Accents");
            EXPECT_EQ(ShownValue(pDialog), 120);
            // The stored default first: 145, not to be used.
            ClickButton(pDialog, "btnBackToDefault");
            EXPECT_EQ(ShownValue(pDialog), 145);
            EXPECT_TRUE(Item<QCheckBox>(pDialog, "dontuse")->isChecked());
            EXPECT_FALSE(ValueEnabled(pDialog));
            ClickButton(pDialog, "btnResetDefaults");
            // Read while the form is still open, which shows that the reset does not wait for OK.
            EXPECT_EQ(app.GetInt(SETTING_ACCENT_STRENGTH), 15);
            // The reset changes the setting only; the page keeps 145 until "Back to default" loads
            // the new default.
            EXPECT_EQ(ShownValue(pDialog), 145);
            Item<QCheckBox>(pDialog, "applytoall2")->setChecked(true);
            if (c.bBackToDefault) {
                ClickButton(pDialog, "btnBackToDefault");
                EXPECT_EQ(ShownValue(pDialog), 115);
                EXPECT_FALSE(Item<QCheckBox>(pDialog, "dontuse")->isChecked());
                EXPECT_TRUE(ValueEnabled(pDialog));
                // The store-as-default tick stays.
                EXPECT_TRUE(Item<QCheckBox>(pDialog, "applytoall2")->isChecked());
            } else {
                // With the store-as-default box ticked, an accepted 180 would become the default
                // 80. Cancel has to drop it, so the setting is still 15 afterwards.
                SetShownValue(pDialog, 180);
            }
            EndWith(pDialog, c.end);
        });
        EXPECT_EQ(nResult, c.end == QDialogButtonBox::Ok ? IDOK : IDCANCEL);
        // Both ways end at 15: OK stores the 115 shown, which is the factory value again, and
        // Cancel stores nothing.
        EXPECT_EQ(app.GetInt(SETTING_ACCENT_STRENGTH), 15);
        if (c.bBackToDefault) {
            EXPECT_EQ(dlg.m_articulationBytes[CStemPropDlg::kindAccents], 15);
        }
    }
}

} // namespace
} // namespace tv
