// Clicks in Properties mode on a two-staff score that open an object's
// property dialog (answered by scripted runners), and the eyedropper: what
// each changes, the name of its undo step and that undoing it gives the
// score back byte for byte.

#include "ObjectClickTestFixture.h"

namespace tv {
namespace {

using scoretest::WrittenScore;
using viewtest::EraseColumnsOf;
using viewtest::ObjectPropertiesTest;
using viewtest::UseEraseTools;

// The dialog works with one index for kind and count together. Three flats show as 4 and the
// answer 10 gives three sharps, which fits 7 minus the flats and 7 plus the sharps.
TEST_F(ObjectPropertiesTest, AKeySignatureShowsItsIndexAndTakesTheChosenOne)
{
    CKeySignatureChunk* pKey = Measure(0, 0)->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    // Set before the snapshot, so undo has to bring back three flats rather than the key the score
    // started with.
    pKey->Change(nullptr, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    // Starts at a value that is no index, so a runner that is never called cannot pass for one.
    int nShown = -1;
    SetKeySignatureDialogRunner([&nShown](tagKeySignatureDialog& key) {
        nShown = key.nIndex;
        key.nIndex = 10;
        return IDOK;
    });
    PickObject(0, *pKey);
    EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
    EXPECT_EQ(nShown, 4) << "3 flats";
    // Fetched from the bar again rather than trusted from before the edit, since the change could
    // have put another chunk in its place.
    pKey = Measure(0, 0)->GetKeySignature();
    EXPECT_EQ(pKey->GetCount(), 3);
    EXPECT_EQ(pKey->GetKind(), CKeySignatureChunk::KIND_SHARPS);
    EXPECT_EQ(LastStepName(), "Properties");
    ExpectUndoRestores(before);
}

TEST_F(ObjectPropertiesTest, ACancelledDialogOpensNoStep)
{
    CKeySignatureChunk* pKey = Measure(0, 0)->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    // The bytes alone would miss a step that was opened and left empty: the score would look the
    // same while the user gained an undo that does nothing.
    const size_t nSteps = document.history.GetUndoCount();
    PickObject(0, *pKey);
    context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE));
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    EXPECT_TRUE(WrittenScore(document.score) == before);
}

// Both numbers are answered as 0 and must come out as 1. The text then depends on whether the
// second number is shown: "1" without it, "1:1" with it.
TEST_F(ObjectPropertiesTest, TupletNumbersBelowTwoBecomeOneWithTheirText)
{
    auto* pTuplet = Made([this] { return CreateTuplet(&document.manager, Measure(0, 0), 0, Measure(0, 0), 20000); });
    ASSERT_NE(pTuplet, nullptr);
    const CChunk* pView = FirstView(*pTuplet);
    ASSERT_NE(pView, nullptr);
    const struct {
        bool bShowSecond;
        const char* pszText;
    } cases[] = {{false, "1"}, {true, "1:1"}};
    // Both rounds edit the same tuplet. This works because the check at the end of a round undoes
    // the edit, so the next one starts from the same numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        const ZuzBytes before = WrittenScore(document.score);
        SetTupletDialogRunner([&c](tagTupletDialog& tuplet) {
            tuplet.nActual = 0;
            tuplet.nNormal = 0;
            tuplet.bShowSecond = c.bShowSecond;
            return IDOK;
        });
        PickObject(0, *pView);
        // Called directly on the current object, so no click record is needed.
        context.EditTupletProperties();
        EXPECT_EQ(pTuplet->GetActual(), 1);
        EXPECT_EQ(pTuplet->GetNormal(), 1);
        EXPECT_EQ(pTuplet->GetText(), c.pszText);
        EXPECT_EQ(LastStepName(), "Properties");
        ExpectUndoRestores(before);
    }
}

// Three tempos meet here: the word's own value, the remembered setting 1057 and the fixed reset
// value. The dialog must offer the last two apart, and the answer 132 must reach both the word and
// the setting.
TEST_F(ObjectPropertiesTest, AllegroOffersItsRememberedTempoAndResetsTo150)
{
    auto* pWord = Made([this] {
        return CTempoSymbolChunk::Insert(&document.manager, Measure(0, 0), 5, 9000, document.GetObjectIdCounter().Next());
    });
    ASSERT_NE(pWord, nullptr);
    // Clears the word's own tempo before the snapshot, so the 132 found later can only come from
    // the dialog.
    pWord->ChangeTempoValue(nullptr, 0);
    const ZuzBytes before = WrittenScore(document.score);
    tagValueDialog shown;
    SetValueDialogRunner([&shown](tagValueDialog& values) {
        // The offer is copied before it is overwritten, because the same structure carries the
        // answer back.
        shown = values;
        // With the default flag left on, the typed value would not be the one that counts.
        values.bDefault = false;
        values.nValue1 = 132;
        values.bRemember = true;
        return IDOK;
    });
    PickObject(0, *pWord);
    context.EditTempoWordProperties();
    EXPECT_TRUE(shown.bApplyToAll) << "offered ticked";
    EXPECT_EQ(shown.nRemembered1, 120);
    EXPECT_EQ(shown.nReset, 150);
    EXPECT_EQ(shown.nMin, 20);
    EXPECT_EQ(shown.nMax, 400);
    EXPECT_EQ(pWord->GetTempoValue(), 132);
    EXPECT_EQ(settings.Owner().GetInt(1057), 132) << "remembered";
    EXPECT_EQ(LastStepName(), "Tempo properties");
    // Compares the score alone; the remembered tempo lives in the settings and is not expected to
    // go back.
    ExpectUndoRestores(before);
}

// Covers how a missing or zero remembered tempo is offered. With setting 1057 at 120 the dialog
// offers 120; at 0 it offers the score's default tempo and marks it as such, while the reset value
// of an Allegro stays a real tempo.
TEST_F(ObjectPropertiesTest, ATempoWordsRememberedZeroIsTheScoresDefaultTempo)
{
    const struct {
        const char* pszName;
        int nKind;
        int nSetting;   // of Allegro; "a tempo" has none declared
        bool bRememberedDefault;
        bool bResetDefault;
    } cases[] = {{"Allegro at 120", 5, 120, false, false},
                 {"Allegro at 0", 5, 0, true, false},
                 {"a tempo", 9, 0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Set before the dialog opens in each round, because the offer is read from it.
        settings.Owner().SetInt(1057, c.nSetting);
        auto* pWord = Made([this, &c] {
            return CTempoSymbolChunk::Insert(&document.manager, Measure(0, 0), c.nKind, 9000,
                                             document.GetObjectIdCounter().Next());
        });
        ASSERT_NE(pWord, nullptr);
        tagValueDialog shown;
        SetValueDialogRunner([&shown](tagValueDialog& values) {
            shown = values;
            // Only the offer is of interest, so the dialog is cancelled and there is no edit to
            // undo. The words of earlier rounds stay in the score, which does no harm as each is
            // picked by its own chunk.
            return IDCANCEL;
        });
        PickObject(0, *pWord);
        context.EditTempoWordProperties();
        EXPECT_EQ(shown.bRememberedDefault, c.bRememberedDefault);
        EXPECT_EQ(shown.bResetDefault, c.bResetDefault);
        EXPECT_EQ(shown.nRemembered1, c.bRememberedDefault ? document.score.GetDefaultTempoValue() : c.nSetting);
    }
}

// The remembered value is set to 65 so that it differs from the standard 60; with equal numbers
// the test could not tell which source filled which field.
TEST_F(ObjectPropertiesTest, ADynamicOffersItsStandardVelocityAndRemembersTheNewOne)
{
    // Type 5 (mezzo piano): standard velocity 60, remembered 65.
    settings.Owner().SetInt(1036, 65);
    auto* pMark = Made([this] { return CDynaSymbolChunk::Insert(&document.manager, Measure(0, 0), 5, 9000); });
    ASSERT_NE(pMark, nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    tagValueDialog shown;
    SetValueDialogRunner([&shown](tagValueDialog& values) {
        shown = values;
        values.nValue1 = 99;
        // The offer comes ticked, so it has to be turned off here to change this mark alone.
        values.bApplyToAll = false;
        values.bRemember = true;
        return IDOK;
    });
    PickObject(0, *pMark);
    EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
    EXPECT_EQ(shown.nReset, 60);
    EXPECT_EQ(shown.nRemembered1, 65);
    EXPECT_EQ(shown.nMin, 10);
    EXPECT_EQ(shown.nMax, 127);
    EXPECT_TRUE(shown.bApplyToAll) << "starts checked";
    EXPECT_EQ(pMark->GetVolume(), 99);
    EXPECT_EQ(settings.Owner().GetInt(1036), 99) << "remembered";
    EXPECT_EQ(LastStepName(), "Dynamic symbol properties");
    ExpectUndoRestores(before);
}

// The hairpin keeps thousandths and the dialog shows hundredths: 700 and 1300 appear as 70 and
// 130, and the answers 50 and 180 are stored as 500 and 1800.
TEST_F(ObjectPropertiesTest, HairpinVelocitiesShowInPercentAndStorePermill)
{
    const struct {
        const char* pszCase;
        int nKind;
        bool bOpens;
        UINT nStartSetting;
        UINT nEndSetting;
    } cases[] = {{"crescendo", 1, true, 1028, 1029},
                 {"decrescendo", 2, true, 1024, 1023},
                 {"another subtype", 3, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        auto* pHairpin = Made([this, &c] {
            return CHairpinChunkData::Create(&document.manager, Measure(0, 0), 4096, Measure(0, 0), 24576, c.nKind);
        });
        ASSERT_NE(pHairpin, nullptr);
        // Written before the snapshot, so these values belong to the state that undo must give
        // back.
        pHairpin->RecordBeginEndPermill(nullptr, 700, 1300);
        const CChunk* pView = FirstView(*pHairpin);
        ASSERT_NE(pView, nullptr);
        const ZuzBytes before = WrittenScore(document.score);
        int nRuns = 0;
        tagValueDialog shown;
        SetValueDialogRunner([&](tagValueDialog& values) {
            ++nRuns;
            shown = values;
            values.nValue1 = 50;
            values.nValue2 = 180;
            values.bApplyToAll = false;
            values.bRemember = true;
            return IDOK;
        });
        PickObject(0, *pView);
        // True is expected for the third kind too, although no dialog opens for it; the count of
        // runs is what tells the cases apart.
        EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
        EXPECT_EQ(nRuns, c.bOpens ? 1 : 0);
        if (!c.bOpens) {
            EXPECT_TRUE(WrittenScore(document.score) == before);
            // No step was opened in this case, so an undo here would take back the making of the
            // hairpin instead.
            continue;
        }
        EXPECT_EQ(shown.nValue1, 70);
        EXPECT_EQ(shown.nValue2, 130);
        EXPECT_EQ(shown.nMin, 10);
        EXPECT_EQ(shown.nMax, 200);
        EXPECT_EQ(pHairpin->GetBeginPermill(), 500);
        EXPECT_EQ(pHairpin->GetEndPermill(), 1800);
        // Remembered in percent, as the dialog and new hairpins read them.
        EXPECT_EQ(settings.Owner().GetInt(c.nStartSetting), 50);
        EXPECT_EQ(settings.Owner().GetInt(c.nEndSetting), 180);
        ExpectUndoRestores(before);
    }
}

// A reset must overwrite both remembered values, the start in 1051 and the end in 1052, even
// though the dialog's reset field shows only the 50.
TEST_F(ObjectPropertiesTest, ResettingARitenutoStores100And50)
{
    auto* pLine = Made([this] {
        return CAccelerandoChunkData::Create(&document.manager, Measure(0, 0), 4096, Measure(0, 1), 4096,
                                             CAccelerandoChunkData::kindRitenuto);
    });
    ASSERT_NE(pLine, nullptr);
    // Moved off 100 and 50 first; with the starting values left in place the reset could not be
    // seen.
    settings.Owner().SetInt(1051, 90);
    settings.Owner().SetInt(1052, 40);
    tagValueDialog shown;
    SetValueDialogRunner([&shown](tagValueDialog& values) {
        shown = values;
        // The flag alone asks for the reset; the value fields are handed back as they were
        // offered.
        values.bResetUsed = true;
        return IDOK;
    });
    const CChunk* pView = FirstView(*pLine);
    ASSERT_NE(pView, nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    PickObject(0, *pView);
    EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
    EXPECT_EQ(shown.nReset, 50);
    EXPECT_EQ(shown.nMin, 15);
    EXPECT_EQ(shown.nMax, 100);
    EXPECT_EQ(settings.Owner().GetInt(1051), 100);
    EXPECT_EQ(settings.Owner().GetInt(1052), 50);
    EXPECT_EQ(LastStepName(), "Accelerando/descelerando properties");
    ExpectUndoRestores(before);
}

// With no current object, the click is judged by where it falls on the bar. A height below the
// staff must do nothing, and one just above the bottom line must open the count.
TEST_F(ObjectPropertiesTest, AClickOnAMultiRestBarOpensItsCount)
{
    CSystem* pSystem = Measure(0, 1)->GetSystem();
    // Turns the second bar into a rest of three bars before the snapshot, so undo has to return to
    // 3 and not to an ordinary bar.
    pSystem->SetMultiRestRecorded(nullptr, 3);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    int nShown = 0;
    SetMultiRestCountDialogRunner([&nShown](int& nCount) {
        nShown = nCount;
        nCount = 5;
        return IDOK;
    });
    // An object still current would be taken as the target instead of the bar.
    context.DropCurrentObject();
    const int nBottom = MakePitchPosition(STAFF_STEP_BOTTOM_LINE);
    // Below the band: nothing opens.
    EXPECT_FALSE(context.EditObjectProperties(BarRecord(0, 1, nBottom - 3)));
    EXPECT_EQ(nShown, 0);
    // The result is false here as well, although the dialog opened and the count changed from 3 to
    // 5, so callers cannot read from it whether anything happened.
    EXPECT_FALSE(context.EditObjectProperties(BarRecord(0, 1, nBottom + 1)));
    EXPECT_EQ(nShown, 3);
    EXPECT_EQ(pSystem->GetMultiRest(), 5);
    EXPECT_EQ(LastStepName(), "Properties");
    ExpectUndoRestores(before);
}

// Picking from a bar must do two things, select the rest tool and carry the bar's count of 4 into
// the palette's custom values, so that the next rest placed is alike.
TEST_F(ObjectPropertiesTest, TheEyedropperOnAMultiRestBarSelectsTheToolWithItsCount)
{
    Measure(0, 1)->GetSystem()->SetMultiRestRecorded(nullptr, 4);
    document.score.InvalidateLayout(nullptr);
    int nSelectorShown = 0;
    SetPaletteSelectorRunner([&nSelectorShown] { ++nSelectorShown; });
    const tagClickRecord record = BarRecord(0, 1, MakePitchPosition(STAFF_STEP_BOTTOM_LINE) + 1);
    // PickToolFromObject takes no position, so the move tells the context where the pointer is.
    // Dropping the current object afterwards matters, as the move may have made one current.
    context.OnMouseMove(record.ptPixel, 0);
    context.DropCurrentObject();
    context.PickToolFromObject();
    const CToolPaletteState& state = GetToolPaletteState();
    EXPECT_EQ(state.GetSelectedTool(), TOOL_MULTIPLE_MEASURE_REST);
    EXPECT_EQ(PaletteCustomValues().restMeasureCount, 4);
    EXPECT_FALSE(state.HasMode(CToolPaletteState::MODE_RESTORING)) << "cleared at the end";
    EXPECT_EQ(nSelectorShown, 1) << "setting 8377 is off";
}

// The switch 8253 belongs to the document, not to the application's settings, and is added here
// turned on. The runner ticks the box and answers No, which keeps the two effects apart: asking
// stops, yet nothing is changed.
TEST_F(ObjectPropertiesTest, TheTupletOfferAsksOnlyWhileTheDocumentAllowsAndATickStopsIt)
{
    auto pSwitch = std::make_unique<CPropertyItem_bool>(8253u);
    pSwitch->Init(true, false);
    document.GetDocumentProperties().GetVisibleSet()->AddItem(std::move(pSwitch));
    std::vector<std::string> asked;
    SetCheckedQuestionRunner([&asked](const CString& caption, const CString& message, const CString&, UINT nType,
                                      bool& bChecked) {
        asked.push_back(std::string(caption.GetString()) + "|" + message.GetString());
        EXPECT_EQ(nType, 36u);
        // The flag is passed by reference, so this is how the tick gets back to the caller.
        bChecked = true;
        return IDNO;
    });
    const size_t nSteps = document.history.GetUndoCount();
    // Too many notes: no question.
    context.OfferAutoTuplets("E0E0E0", 16, 2, 0, "16", 0);
    EXPECT_TRUE(asked.empty());
    context.OfferAutoTuplets("E0E0E0", 3, 2, 0, "3", 0);
    ASSERT_EQ(asked.size(), 1u);
    // A result of 0 means the text starts with these words; what follows them is left open.
    EXPECT_EQ(asked[0].rfind("Auto tuplets|It appears you are adding triplets to groups of 3 symbols", 0), 0u);
    EXPECT_FALSE(document.GetDocumentProperties().GetVisibleBool(8253)) << "the ticked box turns it off";
    EXPECT_EQ(document.history.GetUndoCount(), nSteps) << "No opens no step";
    // Off: never asked again.
    context.OfferAutoTuplets("E0E0E0", 3, 2, 0, "3", 0);
    EXPECT_EQ(asked.size(), 1u);
}

// A duration and its off state travel in two forms. The setting keeps the number with 0x80 added
// when off, while the dialog uses a negative number: 40 | 0x80 is offered as -40, and the answer
// -30 is remembered as 30 | 0x80, which is 158.
TEST_F(ObjectPropertiesTest, ASlursExtendDurationGoesToItOrToEverySlurAndIsRemembered)
{
    const struct {
        const char* pszName;
        bool bApplyToAll;
    } cases[] = {{"this slur", false}, {"every slur", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto* pSlur = TagCast<CSlurChunkData>(Made([this] {
            return CreateSpannerWithMarkers(&document.manager, TAG_SLUR, Measure(0, 0), 4095, Measure(0, 0), 14337);
        }));
        // A second slur in the other bar shows whether the change stays with the clicked one or
        // reaches the rest.
        auto* pOther = TagCast<CSlurChunkData>(Made([this] {
            return CreateSpannerWithMarkers(&document.manager, TAG_SLUR, Measure(0, 1), 4095, Measure(0, 1), 22529);
        }));
        ASSERT_NE(pSlur, nullptr);
        ASSERT_NE(pOther, nullptr);
        const int nOtherBefore = pOther->GetExtendDuration();
        const int nSlurBefore = pSlur->GetExtendDuration();
        // The slur must start with lengthening on, or the dialog would show its own value as
        // negative and the check of the shown value would fail.
        ASSERT_FALSE(pSlur->IsExtendDurationOff());
        settings.Owner().SetInt(1027, 40 | 0x80);
        const ZuzBytes before = WrittenScore(document.score);
        tagValueDialog shown;
        SetValueDialogRunner([&shown, &c](tagValueDialog& values) {
            shown = values;
            values.nValue1 = -30;   // lengthening off
            values.bRemember = true;
            values.bApplyToAll = c.bApplyToAll;
            return IDOK;
        });
        const CChunk* pView = FirstView(*pSlur);
        ASSERT_NE(pView, nullptr);
        PickObject(0, *pView);
        EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
        EXPECT_EQ(shown.title, "Slur Properties");
        EXPECT_TRUE(shown.bApplyToAll) << "offered ticked";
        EXPECT_EQ(shown.nMin, 10);
        EXPECT_EQ(shown.nMax, 50);
        EXPECT_EQ(shown.nReset, 25);
        EXPECT_EQ(shown.nRemembered1, -40) << "the remembered value is off";
        EXPECT_EQ(shown.nValue1, nSlurBefore) << "on before";
        EXPECT_EQ(pSlur->GetExtendDuration(), 30);
        EXPECT_TRUE(pSlur->IsExtendDurationOff());
        // Without apply to all the other slur must keep the exact value it had, not merely differ
        // from 30.
        EXPECT_EQ(pOther->GetExtendDuration(), c.bApplyToAll ? 30 : nOtherBefore);
        EXPECT_EQ(settings.Owner().GetInt(1027), 30 | 0x80);
        EXPECT_EQ(LastStepName(), "Slur properties");
        ExpectUndoRestores(before);
    }
}

// Every stem and rest of the score, bar by bar.
std::vector<CDurationChunk*> StemPropertiesVoices(const CScore& score)
{
    // Goes by bar, then staff, then column, then voice slot, so voices of one staff do not lie
    // next to each other in the result. Only the first part is walked, and empty slots are left
    // out.
    std::vector<CDurationChunk*> voices;
    const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
    for (int nSystem = 0; nSystem < systems.GetSystemCount(); ++nSystem) {
        for (int nStaff = 0; nStaff < systems.GetStaffCount(); ++nStaff) {
            for (CVerticalEventChunk* pColumn : EraseColumnsOf(*systems.GetSystem(nSystem)->GetMeasure(nStaff))) {
                for (int nSlot = 0; nSlot < CDurationChunk::VOICE_SLOTS; ++nSlot) {
                    if (CDurationChunk* pVoice = pColumn->GetVoiceChunk(nSlot))
                        voices.push_back(pVoice);
                }
            }
        }
    }
    return voices;
}

// Six answers of different kinds go in at once and one undo must take them all back, which shows
// that they share a step.
TEST_F(ObjectPropertiesTest, ANotesDialogChangesHeadValueDotsHalfBeamAndOrnamentsInOneStep)
{
    CStemChunk* pStem = FirstStem(0, 0);
    ASSERT_NE(pStem, nullptr);
    // The values asked for below presume a note that starts at least at this value, so another
    // kind of first note stops the test early.
    ASSERT_GE(pStem->GetNoteValue(), CDurationChunk::NOTE_VALUE_HALF);
    CNoteChunk* pNote = pStem->GetFirstHead();
    ASSERT_NE(pNote, nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    tagStemPropertiesDialog shown;
    SetStemPropertiesDialogRunner([&shown](tagStemPropertiesDialog& stem) {
        shown = stem;
        stem.nHeadType = 3;
        stem.nHalfBeam = 1;
        stem.nDuration = 4;   // an eighth
        stem.nDots = 1;
        stem.nUpperAccidental = 128;
        stem.nLowerAccidental = 8;
        return IDOK;
    });
    PickObject(0, *pNote);
    EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
    EXPECT_EQ(shown.pNote, pNote);
    EXPECT_EQ(shown.pStem, pStem);
    EXPECT_EQ(shown.pDuration, pStem);
    EXPECT_EQ(shown.nHeadType, 0);
    EXPECT_EQ(pNote->GetHeadShape(), 3);
    EXPECT_EQ(pStem->GetPartialBeamSide(), 1);
    // The dialog counts durations from one lower than the chunk does, so the answer 4 is stored as
    // 5.
    EXPECT_EQ(pStem->GetNoteValue(), 5);
    EXPECT_EQ(pStem->GetDots(), 1);
    // The upper accidental goes into the first ornament slot and the lower one into the second;
    // different numbers would reveal a swap.
    EXPECT_EQ(pStem->GetArticulations()[CStemChunk::artFirstOrnamentAccidental], 128);
    EXPECT_EQ(pStem->GetArticulations()[CStemChunk::artSecondOrnamentAccidental], 8);
    EXPECT_EQ(LastStepName(), "Properties");
    ExpectUndoRestores(before);
}

// Articulation strengths go to the clicked symbol, or with apply to all to
// every stem (staccato) or every stem and rest (fermata) of the score, and
// become the default of new symbols when asked.
TEST_F(ObjectPropertiesTest, AnArticulationStrengthGoesToItsSymbolOrToAllAndCanBecomeTheDefault)
{
    const struct {
        const char* pszName;
        int nKind;
        int nParam;
        UINT nSetting;
        bool bApplyToAll;
        bool bStore;
    } cases[] = {
        {"staccato, this stem", tagStemPropertiesDialog::kindStaccato, CStemChunk::paramStaccatoLength, 1068, false, false},
        {"staccato, every stem, stored", tagStemPropertiesDialog::kindStaccato, CStemChunk::paramStaccatoLength, 1068,
         true, true},
        {"fermata, every stem and rest", tagStemPropertiesDialog::kindFermata, CDurationChunk::paramFermataTempo, 1066,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CStemChunk* pStem = FirstStem(0, 0);
        ASSERT_NE(pStem, nullptr);
        const ZuzBytes before = WrittenScore(document.score);
        // The high bit is set on top of 33, giving 161, so the whole byte has to survive the trip
        // and not just its low bits.
        const BYTE nByte = 0x80 | 33;
        SetStemPropertiesDialogRunner([&](tagStemPropertiesDialog& stem) {
            // The dialog's duration and dots are applied along with the strength, so they are
            // answered with the stem's own. The 1 taken off matches the dialog's lower count;
            // without it the note value would change too.
            stem.nDuration = pStem->GetNoteValue() - 1;
            stem.nDots = pStem->GetDots();
            auto& article = stem.articulations[static_cast<size_t>(c.nKind)];
            article = {true, nByte, c.bApplyToAll, c.bStore};
            return IDOK;
        });
        PickObject(0, *pStem->GetFirstHead());
        EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
        // The fermata's tempo is kept as a signed byte.
        const auto byteOf = [&c](const CDurationChunk* pVoice) { return static_cast<BYTE>(pVoice->GetParam(c.nParam)); };
        EXPECT_EQ(byteOf(pStem), nByte);
        // Counts the voices other than the clicked stem that hold the new byte, whether they
        // should or not, so a change that leaks out is noticed as well.
        int nChanged = 0;
        int nRests = 0;
        for (CDurationChunk* pVoice : StemPropertiesVoices(document.score)) {
            if (pVoice == pStem)
                continue;
            // A stem takes the strength of either kind, a rest only that of a fermata.
            const bool bTakes =
                c.bApplyToAll && (IsA<CStemChunk>(pVoice) || c.nKind == tagStemPropertiesDialog::kindFermata);
            if (bTakes) {
                EXPECT_EQ(byteOf(pVoice), nByte);
            }
            nChanged += byteOf(pVoice) == nByte ? 1 : 0;
            nRests += IsA<CRestChunk>(pVoice) && byteOf(pVoice) == nByte ? 1 : 0;
        }
        // Works both ways: no other voice may have changed without apply to all, and with it at
        // least one must have, so a score with a single stem could not pass by accident.
        EXPECT_EQ(nChanged > 0, c.bApplyToAll);
        if (c.nKind == tagStemPropertiesDialog::kindStaccato) {
            EXPECT_EQ(nRests, 0) << "rests have no staccato";
        }
        // 161 when stored as the default, otherwise still the 50 that the settings scope put
        // there.
        EXPECT_EQ(settings.Owner().GetInt(c.nSetting), c.bStore ? nByte : 50);
        EXPECT_EQ(LastStepName(), "Properties");
        ExpectUndoRestores(before);
        // Undo gives back the score but not the settings, so the starting value is restored by
        // hand for the rounds that follow.
        settings.Owner().SetInt(c.nSetting, 50);
    }
}

// A rest goes through the same dialog as a note, but with the note and stem pointers null, so a
// runner may rely on the duration pointer alone.
TEST_F(ObjectPropertiesTest, ARestsDialogHasNoHeadOrStemAndChangesItsValue)
{
    CRestChunk* pRest = nullptr;
    for (CDurationChunk* pVoice : StemPropertiesVoices(document.score)) {
        // Takes the first rest on the upper staff, in whichever bar it stands; the pointer is set
        // by the test itself, so it must be cleared again below when the rest is on another staff.
        if ((pRest = TagCast<CRestChunk>(pVoice)) != nullptr && pVoice->GetMeasure()->GetStaff()
            == Measure(0, 0)->GetStaff())
            break;
        // Otherwise a rest of the lower staff could remain in the pointer after the loop and be
        // picked on the wrong row.
        pRest = nullptr;
    }
    ASSERT_NE(pRest, nullptr) << "the fixture has a rest on the first staff";
    const int nStaff = 0;
    const ZuzBytes before = WrittenScore(document.score);
    tagStemPropertiesDialog shown;
    SetStemPropertiesDialogRunner([&shown](tagStemPropertiesDialog& stem) {
        shown = stem;
        stem.nDuration = 5;   // a sixteenth
        stem.nDots = 2;
        return IDOK;
    });
    PickObject(nStaff, *pRest);
    // The record lies in the first bar even if the rest does not: the picked object decides what
    // is edited.
    EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
    EXPECT_EQ(shown.pNote, nullptr);
    EXPECT_EQ(shown.pStem, nullptr);
    EXPECT_EQ(shown.pDuration, pRest);
    // The same shift by one as for notes: the answer 5 is stored as 6.
    EXPECT_EQ(pRest->GetNoteValue(), 6);
    EXPECT_EQ(pRest->GetDots(), 2);
    EXPECT_EQ(LastStepName(), "Properties");
    ExpectUndoRestores(before);
}

// An arpeggio's spread and a trill's level go to the symbol or, with apply
// to all, to every one of the score; the arpeggio's may become the
// default of new ones.
TEST_F(ObjectPropertiesTest, AnArpeggiosSpreadAndATrillsLevelGoToItOrToEveryOne)
{
    std::vector<CVerticalEventChunk*> first = EraseColumnsOf(*Measure(0, 0));
    std::vector<CVerticalEventChunk*> second = EraseColumnsOf(*Measure(0, 1));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    CArpeggioChunk* pArpeggio = Made([&] { return CArpeggioChunk::Insert(&document.manager, first.front(), 0); });
    CArpeggioChunk* pOtherArpeggio = Made([&] { return CArpeggioChunk::Insert(&document.manager, second.front(), 0); });
    auto* pTrill = TagCast<CTrillChunkData>(Made([this] {
        return CreateSpannerWithMarkers(&document.manager, TAG_TRILL, Measure(0, 0), 4095, Measure(0, 0), 14337);
    }));
    auto* pOtherTrill = TagCast<CTrillChunkData>(Made([this] {
        return CreateSpannerWithMarkers(&document.manager, TAG_TRILL, Measure(0, 1), 4095, Measure(0, 1), 22529);
    }));
    ASSERT_NE(pArpeggio, nullptr);
    ASSERT_NE(pOtherArpeggio, nullptr);
    ASSERT_NE(pTrill, nullptr);
    ASSERT_NE(pOtherTrill, nullptr);
    // Kept from before the loop. As both rounds must show these values again, they also prove that
    // the first round's undo reached the symbols.
    const int nSpread = pArpeggio->GetSpread();
    const int nOtherSpread = pOtherArpeggio->GetSpread();
    const int nLevel = pTrill->GetPermutationLevel();
    const int nOtherLevel = pOtherTrill->GetPermutationLevel();
    for (const bool bApplyToAll : {false, true}) {
        SCOPED_TRACE(bApplyToAll ? "every one" : "this one");
        ZuzBytes before = WrittenScore(document.score);
        int nShown = -1;
        SetArpeggioDialogRunner([&](tagArpeggioDialog& arpeggio) {
            nShown = arpeggio.nValue;
            arpeggio.nValue = 96;
            arpeggio.bApplyToAll = bApplyToAll;
            // Tied to apply to all, so the first round checks that the setting stays at 32 and the
            // second that it becomes 96.
            arpeggio.bApplyToFutureFiles = bApplyToAll;
            return IDOK;
        });
        PickObject(0, *pArpeggio);
        EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
        EXPECT_EQ(nShown, nSpread);
        EXPECT_EQ(pArpeggio->GetSpread(), 96);
        EXPECT_EQ(pOtherArpeggio->GetSpread(), bApplyToAll ? 96 : nOtherSpread);
        EXPECT_EQ(settings.Owner().GetInt(CArpeggioChunk::SETTING_SPREAD), bApplyToAll ? 96 : 32);
        EXPECT_EQ(LastStepName(), "Arpeggio properties");
        ExpectUndoRestores(before);

        // A fresh snapshot, because the trill edit is a step of its own, separate from the
        // arpeggio's.
        before = WrittenScore(document.score);
        SetTrillDialogRunner([&](tagTrillDialog& trill) {
            nShown = trill.nLevel;
            trill.nLevel = 64 + 3;   // only the low 6 bits count
            // 67 is more than 6 bits can hold; taking the low 6 leaves 67 - 64 = 3, the level
            // expected below.
            trill.bApplyToAll = bApplyToAll;
            return IDOK;
        });
        const CChunk* pTrillView = FirstView(*pTrill);
        ASSERT_NE(pTrillView, nullptr);
        PickObject(0, *pTrillView);
        EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
        EXPECT_EQ(nShown, nLevel);
        EXPECT_EQ(pTrill->GetPermutationLevel(), 3);
        EXPECT_EQ(pOtherTrill->GetPermutationLevel(), bApplyToAll ? 3 : nOtherLevel);
        EXPECT_EQ(LastStepName(), "Trill properties");
        ExpectUndoRestores(before);
        // The second round stores 96, which undo does not take back, so the setting is returned to
        // its starting 32 by hand.
        settings.Owner().SetInt(CArpeggioChunk::SETTING_SPREAD, 32);
    }
}

// The barline between the two bars, picked on the lower staff, whose row
// marks no barline item as ending a system.
TEST_F(ObjectPropertiesTest, ABarlinesMeasurePropertiesShowItAndTheBarAfterAndChangeThemInOneStep)
{
    CSystemManager& systems = *document.score.GetPart(0)->GetSystemManager();
    CBarlineChunk* pBarline = systems.GetSystem(0)->GetRightBarline();
    CSystem* pAfter = systems.GetSystem(1);
    ASSERT_NE(pBarline, nullptr);
    // The lock, the indent and the split are checked on the system after the barline, so the two
    // must really be neighbours.
    ASSERT_EQ(pBarline->GetSystemAfter(), pAfter);
    const struct {
        const char* pszName;
        int nKind;
        int nRepeatCount;
        bool bPlayAsWritten;
        // The repeat index is the count less 2: a repeat of 3 shows as 1, and the answer 3 makes
        // it 5. When the document plays as written, playback shows as 1 and cannot be changed,
        // even though the bar itself is locked.
        tagBarlineDialog shown;    // what the dialog must show
        tagBarlineDialog answer;   // OK with these
        // The answer 1 for playback releases the lock and 0 keeps it, except in the last case,
        // where the document's setting rules and the bar keeps its 1 whatever is answered.
        int nLockAfter;            // the bar after's time signature lock
    } cases[] = {
        {"single barline hidden with a page break, bar after as written", CBarlineChunk::kindSingle, 2, false,
         {0, 0, false, false, true, false, true, 0}, {1, 1, true, false, true, false, true, 0}, 0},
        {"forward repeat of 3 made 5", CBarlineChunk::kindStartRepeat, 3, false,
         {0, 0, false, false, true, true, true, 1}, {0, 2, false, false, true, true, true, 3}, 1},
        {"play as written keeps the bar's lock", CBarlineChunk::kindSingle, 2, true,
         {1, 0, false, false, true, false, false, 0}, {0, 0, false, false, true, false, false, 0}, 1},
    };
    IPropertiesOwner& properties = document.GetDocumentProperties();
    auto pPlayback = std::make_unique<CPropertyItem_int>(PROPERTY_TIME_SIGNATURE_PLAYBACK);
    pPlayback->Init(0, false);
    properties.GetVisibleSet()->AddItem(std::move(pPlayback));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // All of the state is set again in each round and before the snapshot, so a case does not
        // depend on the one before it.
        pBarline->SetParam(nullptr, CBarlineChunk::paramKind, c.nKind);
        pBarline->SetParam(nullptr, CBarlineChunk::paramRepeatCount, c.nRepeatCount);
        pAfter->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
        properties.SetVisibleInt(PROPERTY_TIME_SIGNATURE_PLAYBACK, c.bPlayAsWritten ? 1 : 0);
        document.score.InvalidateLayout(nullptr);
        const ZuzBytes before = WrittenScore(document.score);
        tagBarlineDialog shown;
        SetBarlineDialogRunner([&](tagBarlineDialog& barline) {
            shown = barline;
            // Replaces the whole structure, including the flags for what is allowed, so each
            // answer in the table has to repeat them.
            barline = c.answer;
            return IDOK;
        });
        PickObject(1, *pBarline);
        EXPECT_TRUE(context.EditObjectProperties(BarRecord(1, 0, PITCH_MIDDLE_LINE)));
        EXPECT_EQ(shown.nPlayback, c.shown.nPlayback);
        EXPECT_EQ(shown.nPageLayout, c.shown.nPageLayout);
        EXPECT_EQ(shown.bInvisible, c.shown.bInvisible);
        EXPECT_EQ(shown.bSplitAllowed, c.shown.bSplitAllowed);
        EXPECT_EQ(shown.bRepeatAllowed, c.shown.bRepeatAllowed);
        EXPECT_EQ(shown.bPlaybackAllowed, c.shown.bPlaybackAllowed);
        EXPECT_EQ(shown.nRepeatIndex, c.shown.nRepeatIndex);
        // Compared with FALSE first, because the getter gives an integer truth value and the table
        // holds a bool.
        EXPECT_EQ(pBarline->IsHidden() != FALSE, c.answer.bInvisible);
        EXPECT_EQ(pBarline->GetPageLayout(), c.answer.nPageLayout);
        EXPECT_EQ(pBarline->GetRepeatCount(), c.answer.nRepeatIndex + 2);
        EXPECT_EQ(pAfter->GetLayoutParam(CSystem::paramLockToTimeSignature), c.nLockAfter);
        EXPECT_EQ(LastStepName(), "Properties");
        ExpectUndoRestores(before);
    }
    // Turned off again so that the split below runs with the bar after following its own setting.
    properties.SetVisibleInt(PROPERTY_TIME_SIGNATURE_PLAYBACK, 0);

    // Split Systems starts the bar after on a line of its own; Cancel
    // changes nothing.
    const int nIndent = pAfter->GetLayoutParam(CSystem::paramLeftIndent);
    const ZuzBytes before = WrittenScore(document.score);
    const size_t nSteps = document.history.GetUndoCount();
    // Cancel goes first so that one snapshot and one step count serve both results: it must add
    // nothing, and OK then adds exactly one step. The split is asked for both times, which leaves
    // the returned result as the only difference.
    for (const int nResult : {IDCANCEL, IDOK}) {
        SetBarlineDialogRunner([nResult](tagBarlineDialog& barline) {
            barline.bSplit = true;
            return nResult;
        });
        PickObject(1, *pBarline);
        context.EditObjectProperties(BarRecord(1, 0, PITCH_MIDDLE_LINE));
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + (nResult == IDOK ? 1 : 0));
    }
    // The split is seen through the left indent of the bar after, which must have grown; the exact
    // amount is left open.
    EXPECT_GT(pAfter->GetLayoutParam(CSystem::paramLeftIndent), nIndent);
    ExpectUndoRestores(before);
}

// Two triplets in the upper staff's two bars: hiding the first with "All
// subsequent symbols" hides the run of triplets from it on.
TEST_F(ObjectPropertiesTest, HidingATupletWithAllSubsequentHidesTheRunFromIt)
{
    auto* pFirst = Made([this] { return CreateTuplet(&document.manager, Measure(0, 0), 0, Measure(0, 0), 20000); });
    auto* pSecond = Made([this] { return CreateTuplet(&document.manager, Measure(0, 1), 0, Measure(0, 1), 20000); });
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // The run is made of tuplets with the same numbers, so unequal ones would end it at the first
    // and the second round would fail for the wrong reason.
    ASSERT_EQ(pFirst->GetActual(), pSecond->GetActual());
    ASSERT_EQ(pFirst->GetNormal(), pSecond->GetNormal());
    for (const bool bAllSubsequent : {false, true}) {
        SCOPED_TRACE(bAllSubsequent ? "all subsequent" : "only this one");
        const ZuzBytes before = WrittenScore(document.score);
        SetTupletDialogRunner([bAllSubsequent](tagTupletDialog& tuplet) {
            // The other fields go back as they were offered, so the tuplet's numbers stay the same
            // and hiding is the only change asked for.
            tuplet.bHidden = true;
            tuplet.bAllSubsequent = bAllSubsequent;
            return IDOK;
        });
        const CChunk* pView = FirstView(*pFirst);
        ASSERT_NE(pView, nullptr);
        PickObject(0, *pView);
        context.EditTupletProperties();
        EXPECT_TRUE(pFirst->IsHidden());
        // The second tuplet follows the flag exactly: it must stay visible in the first round and
        // be hidden in the second, by a step that one undo takes back for both.
        EXPECT_EQ(pSecond->IsHidden() != FALSE, bAllSubsequent);
        EXPECT_EQ(LastStepName(), "Properties");
        ExpectUndoRestores(before);
    }
}

} // namespace
} // namespace tv
