// Clicks on a two-staff score that erase (Delete-by-group mode), open an
// object's property dialog (answered by scripted runners) or pick a symbol
// as the palette's tool: what each changes, the name of its undo step and
// that undoing it gives the score back byte for byte.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Score/AccelerandoChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/MidiChunk.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/SlurChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/StaffPositionWord.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"
#include "../ScoreFileBytes.h"
#include "EditingTestDocument.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::WrittenScore;

using EraseDocument = viewtest::EditingTestDocument;
using EraseView = viewtest::EditingTestView;

// The palette as the test found it, and no message box hook.
class EraseToolScope {
public:
    EraseToolScope() : m_table(ToolFlagTable()), m_dwModes(GetToolPaletteState().GetModeFlags()) {}
    ~EraseToolScope()
    {
        ToolFlagTable() = m_table;
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
        SetMessageBoxHook({});
        SetValueDialogRunner({});
        SetKeySignatureDialogRunner({});
        SetTupletDialogRunner({});
        SetMultiRestCountDialogRunner({});
        SetStemPropertiesDialogRunner({});
        SetArpeggioDialogRunner({});
        SetTrillDialogRunner({});
        SetBarlineDialogRunner({});
        SetPaletteSelectorRunner({});
        SetCheckedQuestionRunner({});
    }
    EraseToolScope(const EraseToolScope&) = delete;
    EraseToolScope& operator=(const EraseToolScope&) = delete;

private:
    std::array<BYTE, 179> m_table;
    DWORD m_dwModes;
};

// Delete-by-group mode with only these tools selected (none: no tool).
void UseEraseTools(std::initializer_list<int> tools)
{
    CToolPaletteState& state = GetToolPaletteState();
    state.ClearToolSelection(TRUE);
    for (const int nTool : tools)
        state.SelectTool(nTool);
    state.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_DELETE);
}

std::vector<CVerticalEventChunk*> EraseColumnsOf(const CMeasure& measure)
{
    std::vector<CVerticalEventChunk*> columns;
    for (const auto& pChunk : measure.GetChunks()) {
        if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk.get()))
            columns.push_back(pColumn);
    }
    return columns;
}

class EraseByClickTest : public testing::Test {
protected:
    EraseByClickTest()
    {
        context.SetZoom(4.0);
        context.SyncWithScore();
    }

    CMeasure* Measure(int nStaff, int nBar) const
    {
        return document.score.GetPart(0)->GetSystemManager()->GetSystem(nBar)->GetMeasure(nStaff);
    }
    CLayoutStaffRow& Row(int nStaff)
    {
        context.EnsureSynced();
        return *context.GetCurrentPage()->GetFirstLine()->GetRows()[static_cast<size_t>(nStaff)];
    }
    // The pointer over the middle of the chunk's item at the step, then the
    // erase click there.
    void EraseOn(int nStaff, const CChunk& chunk, int nStep)
    {
        CLayoutStaffRow& row = Row(nStaff);
        row.EnsureItemsBuilt();
        const CDisplayItem* pItem = chunk.FindDisplayItem(&row);
        ASSERT_NE(pItem, nullptr);
        CPaintContext& paint = context.GetPaintContext();
        paint.SetCurrentStaff(&row);
        const tagClickRecord record = context.MakeClickRecord(
            CPoint(paint.ToDevice(row.GetLeft() + (pItem->GetLeft() + pItem->GetRight()) / 2), paint.StepToY(nStep)),
            0);
        context.HitTestAndSetCurrent(record, FALSE, 0);
        context.EraseAtPoint(record.ptLogical);
    }
    // The item of the chunk in the staff's row becomes the current object.
    void PickObject(int nStaff, const CChunk& chunk)
    {
        CLayoutStaffRow& row = Row(nStaff);
        row.EnsureItemsBuilt();
        CDisplayItem* pItem = chunk.FindDisplayItem(&row);
        ASSERT_NE(pItem, nullptr);
        context.SetCurrentObject(pItem);
    }
    // A click record on the staff's row at the bar's middle and the step.
    tagClickRecord BarRecord(int nStaff, int nBar, int nStep)
    {
        CLayoutStaffRow& row = Row(nStaff);
        const CMeasure& measure = *Measure(nStaff, nBar);
        CPaintContext& paint = context.GetPaintContext();
        paint.SetCurrentStaff(&row);
        const int x = row.GetLeft() + row.GetMeasureX(&measure) + measure.GetLayoutLeft() + measure.GetLayoutWidth() / 2;
        return context.MakeClickRecord(CPoint(paint.ToDevice(x), paint.StepToY(nStep)), 0);
    }
    std::string LastStepName() const
    {
        const CMultiOperation* pStep = document.history.GetCurrentOperation();
        return pStep != nullptr ? std::string(pStep->GetName().GetString()) : std::string();
    }
    void ExpectUndoRestores(const ZuzBytes& before)
    {
        ASSERT_GT(document.history.GetUndoCount(), 0u);
        document.history.Undo();
        EXPECT_TRUE(WrittenScore(document.score) == before) << "undo gives the score back";
        document.score.InvalidateLayout(nullptr);
    }
    CStemChunk* FirstStem(int nStaff, int nBar) const
    {
        for (CVerticalEventChunk* pColumn : EraseColumnsOf(*Measure(nStaff, nBar))) {
            if (auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(0)))
                return pStem;
        }
        return nullptr;
    }

    EraseToolScope tools;
    EraseDocument document;
    EraseView view;
    CScoreContext context{&document.score, &document.manager, &view};
};

TEST_F(EraseByClickTest, WithoutToolAStemGoesWithItsColumnWhenItWasTheOnlyVoice)
{
    ASSERT_TRUE(document.bLoaded);
    UseEraseTools({});
    CMeasure* pMeasure = Measure(0, 0);
    CStemChunk* pStem = FirstStem(0, 0);
    ASSERT_NE(pStem, nullptr);
    CVerticalEventChunk* pColumn = pStem->GetVerticalEvent();
    ASSERT_EQ(pColumn->CountVoices(FALSE), 1);
    const size_t nColumns = EraseColumnsOf(*pMeasure).size();
    const ZuzBytes before = WrittenScore(document.score);
    EraseOn(0, *pStem, pStem->GetFirstHead()->GetPitchPosition());
    EXPECT_EQ(EraseColumnsOf(*pMeasure).size(), nColumns - 1) << "the emptied column goes too";
    EXPECT_EQ(LastStepName(), "Delete note");
    ExpectUndoRestores(before);
}

TEST_F(EraseByClickTest, DotToolTakesADotAwayAndLeavesAnUndottedNoteUndotted)
{
    CStemChunk* pStem = FirstStem(0, 0);
    ASSERT_NE(pStem, nullptr);
    const int nStep = pStem->GetFirstHead()->GetPitchPosition();
    UseEraseTools({TOOL_DOT});
    ASSERT_EQ(pStem->GetDots(), 0);
    EraseOn(0, *pStem, nStep);
    EXPECT_EQ(pStem->GetDots(), 0) << "dots never go below 0";

    pStem->SetDots(nullptr, 2, FALSE);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    EraseOn(0, *pStem, nStep);
    EXPECT_EQ(pStem->GetDots(), 1);
    EXPECT_EQ(LastStepName(), "Change number of dots");
    ExpectUndoRestores(before);
}

TEST_F(EraseByClickTest, AnArticulationToolRemovesItsMarkOrEveryMarkOfAllSelectedStems)
{
    CStemChunk* pFirst = FirstStem(0, 0);
    CStemChunk* pSecond = FirstStem(1, 0);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    for (CStemChunk* pStem : {pFirst, pSecond}) {
        CStemChunk::Articulations block = pStem->GetArticulations();
        block[CStemChunk::artStaccato] = 1;
        block[CStemChunk::artAccent] = 1;
        block[CStemChunk::artTenuto] = 1;
        pStem->ChangeArticulations(nullptr, block);
    }
    document.score.InvalidateLayout(nullptr);
    UseEraseTools({TOOL_STACCATO});
    const int nStep = pFirst->GetFirstHead()->GetPitchPosition();

    // Unselected: only the tool's own mark.
    ZuzBytes before = WrittenScore(document.score);
    EraseOn(0, *pFirst, nStep);
    EXPECT_EQ(pFirst->GetArticulations()[CStemChunk::artStaccato], 0);
    EXPECT_EQ(pFirst->GetArticulations()[CStemChunk::artAccent], 1);
    EXPECT_EQ(pSecond->GetArticulations()[CStemChunk::artStaccato], 1);
    EXPECT_EQ(LastStepName(), "Delete articulation");
    ExpectUndoRestores(before);

    // Selected: every mark of every selected stem.
    pFirst->Select();
    pSecond->Select();
    before = WrittenScore(document.score);
    EraseOn(0, *pFirst, nStep);
    for (const CStemChunk* pStem : {pFirst, pSecond}) {
        const CStemChunk::Articulations& block = pStem->GetArticulations();
        EXPECT_EQ(block[CStemChunk::artStaccato], 0);
        EXPECT_EQ(block[CStemChunk::artAccent], 0);
        EXPECT_EQ(block[CStemChunk::artTenuto], 0);
    }
    ExpectUndoRestores(before);
}

TEST_F(EraseByClickTest, CancellingTheSystemEndQuestionLeavesTheBarline)
{
    CLayoutStaffRow& row = Row(0);
    row.EnsureItemsBuilt();
    CDisplayItem* pItem = nullptr;
    const CSystem* pSystem = Measure(0, 0)->GetSystem();
    for (const CBarlineChunk* pBarline : {pSystem->GetRightBarline(), pSystem->GetLeftBarline()}) {
        if (pBarline != nullptr && (pItem = pBarline->FindDisplayItem(&row)) != nullptr)
            break;
    }
    ASSERT_NE(pItem, nullptr);
    pItem->SetFlags(static_cast<WORD>(pItem->GetFlags() | 0x4));
    std::vector<std::string> asked;
    SetMessageBoxHook([&asked](QMessageBox& box) {
        asked.push_back(box.text().toStdString());
        return QMessageBox::Cancel;
    });
    const ZuzBytes before = WrittenScore(document.score);
    const size_t nSteps = document.history.GetUndoCount();
    context.DeleteBarline(pItem);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Removing a barline at the end of a system", 0), 0u);
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    EXPECT_TRUE(WrittenScore(document.score) == before);
}

TEST_F(EraseByClickTest, AClickInAMultiRestBarsBandClearsTheCount)
{
    CSystem* pSystem = Measure(0, 1)->GetSystem();
    pSystem->SetMultiRestRecorded(nullptr, 3);
    document.score.InvalidateLayout(nullptr);
    UseEraseTools({});
    context.DropCurrentObject();
    const int nBottom = MakePitchPosition(STAFF_STEP_BOTTOM_LINE);
    // Two steps under the bottom line and at bottom + 2 x lines: outside.
    for (const int nStep : {nBottom - 2, nBottom + 10}) {
        context.EraseAtPoint(BarRecord(0, 1, nStep).ptLogical);
        EXPECT_EQ(pSystem->GetMultiRest(), 3) << nStep;
    }
    const ZuzBytes before = WrittenScore(document.score);
    context.EraseAtPoint(BarRecord(0, 1, nBottom - 1).ptLogical);
    EXPECT_EQ(pSystem->GetMultiRest(), 0);
    EXPECT_EQ(LastStepName(), "Delete multi-measure rest symbol");
    ExpectUndoRestores(before);
}

// The application's settings while a test runs: the remembered values the
// dialogs read and write, and the palette selector switch.
class PropertySettingsScope {
public:
    PropertySettingsScope() : m_pPrevious(GetSettings())
    {
        m_owner.CreateVisibleSet(false);
        m_owner.CreateInternalSet(false);
        for (const auto& [nId, nValue] : {std::pair{1051u, 100}, std::pair{1052u, 50}, std::pair{1057u, 120},
                                          std::pair{1036u, 60}, std::pair{1027u, 25},
                                          std::pair{1064u, 30}, std::pair{1065u, 15}, std::pair{1066u, 50},
                                          std::pair{1068u, 50}, std::pair{1062u, 32}}) {
            auto pItem = std::make_unique<CPropertyItem_int>(nId);
            pItem->Init(nValue, false);
            m_owner.GetInternalSet()->AddItem(std::move(pItem));
        }
        auto pSelector = std::make_unique<CPropertyItem_bool>(8377u);
        pSelector->Init(false, false);
        m_owner.GetVisibleSet()->AddItem(std::move(pSelector));
        SetSettings(&m_owner);
    }
    ~PropertySettingsScope() { SetSettings(m_pPrevious); }
    PropertySettingsScope(const PropertySettingsScope&) = delete;
    PropertySettingsScope& operator=(const PropertySettingsScope&) = delete;
    IPropertiesOwner& Owner() { return m_owner; }

private:
    IPropertiesOwner* m_pPrevious;
    IPropertiesOwner m_owner;
};

class ObjectPropertiesTest : public EraseByClickTest {
protected:
    ObjectPropertiesTest() { UseEraseTools({}); GetToolPaletteState().SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_PROPERTIES); }
    // A new symbol made in a step of its own, before the snapshot.
    template <typename Make>
    auto Made(Make make)
    {
        document.manager.BeginOperation(IDS_DELETE_SYMBOL);
        auto* pMade = make();
        document.manager.EndOperation();
        Measure(0, 0)->GetStaff()->RefreshSpanners();
        document.score.InvalidateLayout(nullptr);
        context.EnsureSynced();
        return pMade;
    }

    static const CChunk* FirstView(CLongChunkData& spanner)
    {
        CScoreObjectList views;
        spanner.CollectViews(views);
        return views.empty() ? nullptr : dynamic_cast<const CChunk*>(views.front());
    }

    PropertySettingsScope settings;
};

TEST_F(ObjectPropertiesTest, AKeySignatureShowsItsIndexAndTakesTheChosenOne)
{
    CKeySignatureChunk* pKey = Measure(0, 0)->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    pKey->Change(nullptr, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    int nShown = -1;
    SetKeySignatureDialogRunner([&nShown](tagKeySignatureDialog& key) {
        nShown = key.nIndex;
        key.nIndex = 10;
        return IDOK;
    });
    PickObject(0, *pKey);
    EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
    EXPECT_EQ(nShown, 4) << "3 flats";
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
    const size_t nSteps = document.history.GetUndoCount();
    PickObject(0, *pKey);
    context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE));
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    EXPECT_TRUE(WrittenScore(document.score) == before);
}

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
        context.EditTupletProperties();
        EXPECT_EQ(pTuplet->GetActual(), 1);
        EXPECT_EQ(pTuplet->GetNormal(), 1);
        EXPECT_EQ(pTuplet->GetText(), c.pszText);
        EXPECT_EQ(LastStepName(), "Properties");
        ExpectUndoRestores(before);
    }
}

TEST_F(ObjectPropertiesTest, AllegroOffersItsRememberedTempoAndResetsTo150)
{
    auto* pWord = Made([this] {
        return CTempoSymbolChunk::Insert(&document.manager, Measure(0, 0), 5, 9000, document.GetObjectIdCounter().Next());
    });
    ASSERT_NE(pWord, nullptr);
    pWord->ChangeTempoValue(nullptr, 0);
    const ZuzBytes before = WrittenScore(document.score);
    tagValueDialog shown;
    SetValueDialogRunner([&shown](tagValueDialog& values) {
        shown = values;
        values.bDefault = false;
        values.nValue1 = 132;
        values.bRemember = true;
        return IDOK;
    });
    PickObject(0, *pWord);
    context.EditTempoWordProperties();
    EXPECT_EQ(shown.nRemembered1, 120);
    EXPECT_EQ(shown.nReset, 150);
    EXPECT_EQ(shown.nMin, 20);
    EXPECT_EQ(shown.nMax, 400);
    EXPECT_EQ(pWord->GetTempoValue(), 132);
    EXPECT_EQ(settings.Owner().GetInt(1057), 132) << "remembered";
    EXPECT_EQ(LastStepName(), "Tempo properties");
    ExpectUndoRestores(before);
}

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

TEST_F(ObjectPropertiesTest, HairpinVelocitiesShowInTensAndStoreTimesTen)
{
    const struct {
        const char* pszCase;
        int nKind;
        bool bOpens;
    } cases[] = {{"crescendo", 1, true}, {"decrescendo", 2, true}, {"another subtype", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        auto* pHairpin = Made([this, &c] {
            return CHairpinChunkData::Create(&document.manager, Measure(0, 0), 4096, Measure(0, 0), 24576, c.nKind);
        });
        ASSERT_NE(pHairpin, nullptr);
        pHairpin->RecordBeginEndPermill(nullptr, 700, 1300);
        const CChunk* pView = FirstView(*pHairpin);
        ASSERT_NE(pView, nullptr);
        const ZuzBytes before = WrittenScore(document.score);
        int nRuns = 0;
        tagValueDialog shown;
        SetValueDialogRunner([&](tagValueDialog& values) {
            ++nRuns;
            shown = values;
            values.nValue1 = 5;
            values.nValue2 = 18;
            values.bApplyToAll = false;
            return IDOK;
        });
        PickObject(0, *pView);
        EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
        EXPECT_EQ(nRuns, c.bOpens ? 1 : 0);
        if (!c.bOpens) {
            EXPECT_TRUE(WrittenScore(document.score) == before);
            continue;
        }
        EXPECT_EQ(shown.nValue1, 70);
        EXPECT_EQ(shown.nValue2, 130);
        EXPECT_EQ(shown.nMin, 10);
        EXPECT_EQ(shown.nMax, 200);
        EXPECT_EQ(pHairpin->GetBeginPermill(), 50);
        EXPECT_EQ(pHairpin->GetEndPermill(), 180);
        ExpectUndoRestores(before);
    }
}

TEST_F(ObjectPropertiesTest, ResettingARitenutoStores100And50)
{
    auto* pLine = Made([this] {
        return CAccelerandoChunkData::Create(&document.manager, Measure(0, 0), 4096, Measure(0, 1), 4096,
                                             CAccelerandoChunkData::kindRitenuto);
    });
    ASSERT_NE(pLine, nullptr);
    settings.Owner().SetInt(1051, 90);
    settings.Owner().SetInt(1052, 40);
    tagValueDialog shown;
    SetValueDialogRunner([&shown](tagValueDialog& values) {
        shown = values;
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

TEST_F(ObjectPropertiesTest, AClickOnAMultiRestBarOpensItsCount)
{
    CSystem* pSystem = Measure(0, 1)->GetSystem();
    pSystem->SetMultiRestRecorded(nullptr, 3);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    int nShown = 0;
    SetMultiRestCountDialogRunner([&nShown](int& nCount) {
        nShown = nCount;
        nCount = 5;
        return IDOK;
    });
    context.DropCurrentObject();
    const int nBottom = MakePitchPosition(STAFF_STEP_BOTTOM_LINE);
    // Below the band: nothing opens.
    EXPECT_FALSE(context.EditObjectProperties(BarRecord(0, 1, nBottom - 3)));
    EXPECT_EQ(nShown, 0);
    EXPECT_FALSE(context.EditObjectProperties(BarRecord(0, 1, nBottom + 1)));
    EXPECT_EQ(nShown, 3);
    EXPECT_EQ(pSystem->GetMultiRest(), 5);
    EXPECT_EQ(LastStepName(), "Properties");
    ExpectUndoRestores(before);
}

TEST_F(ObjectPropertiesTest, TheEyedropperOnAMultiRestBarSelectsTheToolWithItsCount)
{
    Measure(0, 1)->GetSystem()->SetMultiRestRecorded(nullptr, 4);
    document.score.InvalidateLayout(nullptr);
    int nSelectorShown = 0;
    SetPaletteSelectorRunner([&nSelectorShown] { ++nSelectorShown; });
    const tagClickRecord record = BarRecord(0, 1, MakePitchPosition(STAFF_STEP_BOTTOM_LINE) + 1);
    context.OnMouseMove(record.ptPixel, 0);
    context.DropCurrentObject();
    context.PickToolFromObject();
    const CToolPaletteState& state = GetToolPaletteState();
    EXPECT_EQ(state.GetSelectedTool(), TOOL_MULTIPLE_MEASURE_REST);
    EXPECT_EQ(PaletteCustomValues().restMeasureCount, 4);
    EXPECT_FALSE(state.HasMode(CToolPaletteState::MODE_RESTORING)) << "cleared at the end";
    EXPECT_EQ(nSelectorShown, 1) << "setting 8377 is off";
}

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
        bChecked = true;
        return IDNO;
    });
    const size_t nSteps = document.history.GetUndoCount();
    // Too many notes: no question.
    context.OfferAutoTuplets("E0E0E0", 16, 2, 0, "16", 0);
    EXPECT_TRUE(asked.empty());
    context.OfferAutoTuplets("E0E0E0", 3, 2, 0, "3", 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Auto tuplets|It appears you are adding triplets to groups of 3 symbols", 0), 0u);
    EXPECT_FALSE(document.GetDocumentProperties().GetVisibleBool(8253)) << "the ticked box turns it off";
    EXPECT_EQ(document.history.GetUndoCount(), nSteps) << "No opens no step";
    // Off: never asked again.
    context.OfferAutoTuplets("E0E0E0", 3, 2, 0, "3", 0);
    EXPECT_EQ(asked.size(), 1u);
}

} // namespace
} // namespace tv

namespace tv {
namespace {

// Rubber-band drags with a spanner tool in Insert mode on the two-staff
// score, whose staves form a grand staff.
class SpannerOverSelectionTest : public EraseByClickTest {
protected:
    // The drags stay inside the view's 800 x 600 pixels.
    SpannerOverSelectionTest()
    {
        SetDynamicsNoticeRunner([this] { ++nNotices; });
        context.SetZoom(1.0);
        context.SyncWithScore();
    }
    ~SpannerOverSelectionTest() override
    {
        QCoreApplication::processEvents();
        SetDynamicsNoticeRunner({});
    }

    static void UseSpannerTool(int nTool)
    {
        CToolPaletteState& state = GetToolPaletteState();
        state.ClearToolSelection(TRUE);
        state.SelectTool(nTool);
        state.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_INSERT);
    }
    // The stems of the bar in order.
    std::vector<CStemChunk*> Stems(int nStaff, int nBar) const
    {
        std::vector<CStemChunk*> stems;
        for (CVerticalEventChunk* pColumn : EraseColumnsOf(*Measure(nStaff, nBar))) {
            if (auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(0)))
                stems.push_back(pStem);
        }
        return stems;
    }
    // Press left of the first chunk, drag to the right of the last and
    // release; upward from 2 steps below the bottom line to 6 above the top
    // line, downward the other way.
    void DragOver(int nStaff, const CChunk& first, const CChunk& last, bool bUpward)
    {
        CLayoutStaffRow& row = Row(nStaff);
        row.EnsureItemsBuilt();
        const CDisplayItem* pFirst = first.FindDisplayItem(&row);
        const CDisplayItem* pLast = last.FindDisplayItem(&row);
        ASSERT_NE(pFirst, nullptr);
        ASSERT_NE(pLast, nullptr);
        CPaintContext& paint = context.GetPaintContext();
        paint.SetCurrentStaff(&row);
        const int nLow = MakePitchPosition(STAFF_STEP_BOTTOM_LINE - 2);
        const int nHigh = MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 14);
        const CPoint ptStart(paint.ToDevice(row.GetLeft() + pFirst->GetLeft() - 30),
                             paint.StepToY(bUpward ? nLow : nHigh));
        const CPoint ptEnd(paint.ToDevice(row.GetLeft() + pLast->GetRight() + 30), paint.StepToY(bUpward ? nHigh : nLow));
        context.OnMouseMove(ptStart, 0);
        context.OnLButtonDown(ptStart, 0);
        context.OnMouseMove(ptEnd, MK_LBUTTON);
        context.OnLButtonUp(ptEnd);
    }
    // The spanners of the staff that were not among the ones given.
    static std::vector<CLongChunkData*> NewSpanners(const CStaff& staff, const std::vector<CLongChunkData*>& old)
    {
        std::vector<CLongChunkData*> made;
        for (const auto& pSpanner : staff.GetSpanners()) {
            if (std::find(old.begin(), old.end(), pSpanner.get()) == old.end())
                made.push_back(pSpanner.get());
        }
        return made;
    }
    void EnableAutoTuplets()
    {
        auto pSwitch = std::make_unique<CPropertyItem_bool>(8253u);
        pSwitch->Init(true, false);
        document.GetDocumentProperties().GetVisibleSet()->AddItem(std::move(pSwitch));
    }
    void KeepDynamicsToOneStaff()
    {
        auto pSwitch = std::make_unique<CPropertyItem_bool>(CScoreContext::PROPERTY_DYNAMICS_ON_ONE_STAFF);
        pSwitch->Init(true, false);
        document.GetDocumentProperties().GetInternalSet()->AddItem(std::move(pSwitch));
    }

    int nNotices = 0;
};

constexpr int BELOW_CLAMP = 0x87FFA00;
constexpr int ABOVE_CLAMP = 0x8800E00;

TEST_F(SpannerOverSelectionTest, EachToolMakesItsSpannerFromTheFirstToTheLastNoteAtItsHeight)
{
    ASSERT_TRUE(document.bLoaded);
    // Bar 0 of the upper staff: two stems, their columns from 0x8800100 to
    // 0x8800800 and from 0x8800200 to 0x8800A00; bar 1: one stem.
    enum Span { TwoStems, OneStem, AcrossTheBarline };
    const struct {
        const char* pszName;
        int nTool;
        Span span;
        bool bUpward;
        LONG tag;   // 0: nothing is made
        const char* pszStep;
        int nSubtype;
        int nHeight;   // 0: not checked here
    } cases[] = {
        {"slur", TOOL_LEGATO, TwoStems, true, TAG_SLUR, "Insert legato", 0, 0},
        {"slur over one note", TOOL_LEGATO, OneStem, true, 0, "", 0, 0},
        {"hairpin drawn upward: clamped 6 steps below", TOOL_HAIRPIN_CRESCENDO, TwoStems, true, TAG_HAIRPIN,
         "Insert crescendo", 1, BELOW_CLAMP},
        {"hairpin drawn downward: 5 steps above the highest", TOOL_HAIRPIN_DECRESCENDO, TwoStems, false, TAG_HAIRPIN,
         "Insert decrescendo", 2, 0x8800A00 + 1280},
        {"crescendo text drawn downward: clamped above", TOOL_DECRESCENDO_LINE, TwoStems, false, TAG_CRESCENDO,
         "Insert decrescendo", 2, ABOVE_CLAMP},
        {"hairpin over one note", TOOL_HAIRPIN_CRESCENDO, OneStem, true, 0, "", 0, 0},
        {"ritenuto", TOOL_RITENUTO, TwoStems, true, TAG_ACCELERANDO, "Insert rittenuto", 9, BELOW_CLAMP},
        {"accelerando over one column", TOOL_ACCELERANDO, OneStem, false, TAG_ACCELERANDO, "Insert accelerando", 3,
         ABOVE_CLAMP},
        {"trill over one note drawn upward: still above", TOOL_TRILL, OneStem, true, TAG_TRILL, "Insert trill", 0,
         ABOVE_CLAMP},
        {"triplet", TOOL_TRIPLET, TwoStems, false, TAG_TUPLET, "Insert tuplet", 0, ABOVE_CLAMP},
        {"triplet across a barline", TOOL_TRIPLET, AcrossTheBarline, false, 0, "", 0, 0},
        {"ottava", TOOL_OTTAVA_ALTO, TwoStems, false, TAG_OTTAVA, "Insert ottava alto", 5, 0},
    };
    const CStaff& staff = *Measure(0, 0)->GetStaff();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::vector<CStemChunk*> bar0 = Stems(0, 0);
        const std::vector<CStemChunk*> bar1 = Stems(0, 1);
        ASSERT_EQ(bar0.size(), 2u);
        ASSERT_EQ(bar1.size(), 1u);
        const CStemChunk* pFirst = c.span == OneStem ? bar1[0] : bar0[0];
        const CStemChunk* pLast = c.span == TwoStems ? bar0[1] : bar1[0];
        UseSpannerTool(c.nTool);
        const ZuzBytes before = WrittenScore(document.score);
        const size_t nSteps = document.history.GetUndoCount();
        const std::vector<CLongChunkData*> old = NewSpanners(staff, {});
        DragOver(0, *pFirst, *pLast, c.bUpward);
        const std::vector<CLongChunkData*> made = NewSpanners(staff, old);
        if (c.tag == 0) {
            EXPECT_TRUE(made.empty());
            EXPECT_EQ(document.history.GetUndoCount(), nSteps) << "no step is opened";
            EXPECT_TRUE(WrittenScore(document.score) == before);
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        const CLongChunkData& spanner = *made[0];
        EXPECT_EQ(spanner.GetTag(), c.tag);
        EXPECT_EQ(spanner.GetCreateParam(), c.nSubtype);
        ASSERT_NE(spanner.GetBeginMarker(), nullptr);
        ASSERT_NE(spanner.GetEndMarker(), nullptr);
        EXPECT_EQ(spanner.GetBeginMarker()->GetMeasure(), pFirst->GetMeasure());
        EXPECT_EQ(spanner.GetBeginMarker()->GetPosition(), pFirst->GetVerticalEvent()->GetPosition() - 1);
        EXPECT_EQ(spanner.GetEndMarker()->GetMeasure(), pLast->GetMeasure());
        EXPECT_EQ(spanner.GetEndMarker()->GetPosition(), pLast->GetVerticalEvent()->GetPosition() + 1);
        if (c.nHeight != 0) {
            const auto* pTuplet = TagCast<CTupletChunkData>(&spanner);
            EXPECT_EQ(pTuplet != nullptr ? pTuplet->GetParam(CTupletChunkData::END_LEFT) : spanner.GetBasePitch(),
                      c.nHeight);
        }
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastStepName(), c.pszStep);
        ExpectUndoRestores(before);
        QCoreApplication::processEvents();
    }
}

TEST_F(SpannerOverSelectionTest, ASlurLiesTwoStepsBelowOrAboveItsEndNotesByTheDrawnDirection)
{
    const struct {
        bool bUpward;
        int nFirstEnd;
        int nLastEnd;
    } cases[] = {{true, 0x8800100 - 512, 0x8800200 - 512}, {false, 0x8800800 + 512, 0x8800A00 + 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bUpward ? "upward" : "downward");
        const std::vector<CStemChunk*> stems = Stems(0, 0);
        UseSpannerTool(TOOL_LEGATO);
        const ZuzBytes before = WrittenScore(document.score);
        const std::vector<CLongChunkData*> old = NewSpanners(*Measure(0, 0)->GetStaff(), {});
        DragOver(0, *stems[0], *stems[1], c.bUpward);
        const std::vector<CLongChunkData*> made = NewSpanners(*Measure(0, 0)->GetStaff(), old);
        ASSERT_EQ(made.size(), 1u);
        const auto* pSlur = TagCast<CSlurChunkData>(made[0]);
        ASSERT_NE(pSlur, nullptr);
        EXPECT_EQ(pSlur->GetEndHeight(TRUE), c.nFirstEnd);
        EXPECT_EQ(pSlur->GetEndHeight(FALSE), c.nLastEnd);
        EXPECT_EQ(pSlur->GetVoice(), 0);
        ExpectUndoRestores(before);
    }
}

TEST_F(SpannerOverSelectionTest, NotesOfTwoVoicesGiveTheSpannerVoiceMinusOne)
{
    const std::vector<CStemChunk*> stems = Stems(0, 0);
    stems[1]->SetVoice(nullptr, 1);
    document.score.InvalidateLayout(nullptr);
    UseSpannerTool(TOOL_LEGATO);
    const std::vector<CLongChunkData*> old = NewSpanners(*Measure(0, 0)->GetStaff(), {});
    DragOver(0, *stems[0], *stems[1], false);
    const std::vector<CLongChunkData*> made = NewSpanners(*Measure(0, 0)->GetStaff(), old);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetVoice(), -1);
}

TEST_F(SpannerOverSelectionTest, APedalLineTakesTheRectangleNotTheNotes)
{
    const std::vector<CStemChunk*> stems = Stems(0, 0);
    UseSpannerTool(TOOL_PEDAL_LINE);
    const CStaff& staff = *Measure(0, 0)->GetStaff();
    const ZuzBytes before = WrittenScore(document.score);
    const std::vector<CLongChunkData*> old = NewSpanners(staff, {});
    DragOver(0, *stems[0], *stems[1], true);
    const std::vector<CLongChunkData*> made = NewSpanners(staff, old);
    ASSERT_EQ(made.size(), 1u);
    const auto* pPedal = TagCast<CLongPedalChunkData>(made[0]);
    ASSERT_NE(pPedal, nullptr);
    EXPECT_EQ(pPedal->GetKind(), 8);
    ASSERT_EQ(pPedal->GetSteps().size(), 2u);
    EXPECT_LT(pPedal->GetSteps()[0]->GetPosition(), stems[0]->GetVerticalEvent()->GetPosition())
        << "from the rectangle's left edge";
    EXPECT_GT(pPedal->GetSteps()[1]->GetPosition(), stems[1]->GetVerticalEvent()->GetPosition());
    // From 2 steps below the bottom line to 6 above the top line.
    EXPECT_EQ(pPedal->GetBasePitch() & 0xFFFFFF, (STAFF_STEP_BOTTOM_LINE - 2) << 8);
    EXPECT_EQ(pPedal->GetHeight(), 16 << 8);
    EXPECT_EQ(LastStepName(), "Insert pedal");
    ExpectUndoRestores(before);
}

TEST_F(SpannerOverSelectionTest, AHairpinGetsAHiddenCopyOnTheGrandStaffPartnerUnlessDynamicsKeepToOneStaff)
{
    for (const bool bOneStaff : {false, true}) {
        SCOPED_TRACE(bOneStaff ? "one staff only" : "copied");
        if (bOneStaff)
            KeepDynamicsToOneStaff();
        const std::vector<CStemChunk*> stems = Stems(0, 0);
        const CStaff& partner = *Measure(1, 0)->GetStaff();
        UseSpannerTool(TOOL_HAIRPIN_CRESCENDO);
        const ZuzBytes before = WrittenScore(document.score);
        const std::vector<CLongChunkData*> oldOwn = NewSpanners(*Measure(0, 0)->GetStaff(), {});
        const std::vector<CLongChunkData*> oldPartner = NewSpanners(partner, {});
        nNotices = 0;
        DragOver(0, *stems[0], *stems[1], true);
        const std::vector<CLongChunkData*> own = NewSpanners(*Measure(0, 0)->GetStaff(), oldOwn);
        const std::vector<CLongChunkData*> copies = NewSpanners(partner, oldPartner);
        ASSERT_EQ(own.size(), 1u);
        if (bOneStaff) {
            EXPECT_TRUE(copies.empty());
        } else {
            ASSERT_EQ(copies.size(), 1u);
            const auto& copy = *TagCast<CHairpinChunkData>(copies[0]);
            const auto& original = *TagCast<CHairpinChunkData>(own[0]);
            EXPECT_TRUE(copy.IsHidden());
            EXPECT_FALSE(original.IsHidden());
            EXPECT_EQ(copy.GetCreateParam(), 1);
            EXPECT_EQ(copy.GetBasePitch(), original.GetBasePitch());
            EXPECT_EQ(copy.GetBeginPermill(), original.GetBeginPermill());
            for (const auto& [pCopyEnd, pOwnEnd] : {std::pair{copy.GetBeginMarker(), original.GetBeginMarker()},
                                                    std::pair{copy.GetEndMarker(), original.GetEndMarker()}}) {
                ASSERT_NE(pCopyEnd, nullptr);
                EXPECT_TRUE(pCopyEnd->IsHidden());
                EXPECT_EQ(pCopyEnd->GetMeasure(), Measure(1, 0));
                EXPECT_EQ(pCopyEnd->GetPosition(), pOwnEnd->GetPosition());
            }
        }
        EXPECT_EQ(document.history.GetUndoCount() > 0 ? LastStepName() : "", "Insert crescendo");
        EXPECT_EQ(nNotices, 0) << "posted, shown later";
        QCoreApplication::processEvents();
        EXPECT_EQ(nNotices, 1);
        ExpectUndoRestores(before);
    }
}

TEST_F(SpannerOverSelectionTest, TheSameTupletTwiceInOneVoiceLeadsToTheOfferAndInAnotherVoiceNot)
{
    EnableAutoTuplets();
    std::vector<std::string> asked;
    SetCheckedQuestionRunner([&asked](const CString& caption, const CString&, const CString&, UINT, bool&) {
        asked.push_back(caption.GetString());
        return IDNO;
    });
    std::vector<CStemChunk*> stems = Stems(0, 0);
    UseSpannerTool(TOOL_TRIPLET);
    DragOver(0, *stems[0], *stems[1], false);
    EXPECT_TRUE(asked.empty()) << "nothing remembered yet";
    const std::string signature = context.GetRememberedTuplet(0).signature;
    EXPECT_FALSE(signature.empty());
    EXPECT_EQ(context.GetRememberedTuplet(0).nTool, TOOL_TRIPLET);
    document.history.Undo();

    // The same group again in the same voice: the offer.
    DragOver(0, *stems[0], *stems[1], false);
    EXPECT_EQ(asked, std::vector<std::string>{"Auto tuplets"});
    document.history.Undo();

    // In voice 1 nothing was remembered.
    for (CStemChunk* pStem : stems)
        pStem->SetVoice(nullptr, 1);
    document.score.InvalidateLayout(nullptr);
    DragOver(0, *stems[0], *stems[1], false);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(context.GetRememberedTuplet(1).signature, signature) << "remembered for its voice";
}

} // namespace
} // namespace tv

namespace tv {
namespace {

// Symbols made without undo; the erase is the only step.
class EraseTwinTest : public EraseByClickTest {
protected:
    EraseTwinTest()
    {
        UseEraseTools({});
        auto pSwitch = std::make_unique<CPropertyItem_bool>(CScoreContext::PROPERTY_DYNAMICS_ON_ONE_STAFF);
        pSwitch->Init(false, false);
        document.GetDocumentProperties().GetInternalSet()->AddItem(std::move(pSwitch));
    }
    void KeepDynamicsToOneStaff(bool bOn)
    {
        document.GetDocumentProperties().SetBool(CScoreContext::PROPERTY_DYNAMICS_ON_ONE_STAFF, bOn);
    }
    template <typename T>
    static bool Holds(const CMeasure& measure, const T* pChunk)
    {
        return std::any_of(measure.GetChunks().begin(), measure.GetChunks().end(),
                           [pChunk](const auto& p) { return p.get() == pChunk; });
    }
    static bool Holds(const CStaff& staff, const CLongChunkData* pSpanner)
    {
        return std::any_of(staff.GetSpanners().begin(), staff.GetSpanners().end(),
                           [pSpanner](const auto& p) { return p.get() == pSpanner; });
    }
};

TEST_F(EraseTwinTest, ADynamicGoesWithItsGrandStaffTwinUnlessDynamicsKeepToOneStaff)
{
    for (const bool bOneStaff : {false, true}) {
        SCOPED_TRACE(bOneStaff ? "one staff only" : "twins");
        KeepDynamicsToOneStaff(bOneStaff);
        // Apart from the marks of the case before, which undo brought back.
        const int nPosition = bOneStaff ? 16000 : 9000;
        document.manager.BeginOperation(IDS_DELETE_SYMBOL);
        // Another kind at the same place is no twin.
        CDynaSymbolChunk* pOther = CDynaSymbolChunk::Insert(&document.manager, Measure(1, 0), 8, nPosition);
        CDynaSymbolChunk* pMark = CDynaSymbolChunk::Insert(&document.manager, Measure(0, 0), 5, nPosition);
        CDynaSymbolChunk* pTwin = CDynaSymbolChunk::Insert(&document.manager, Measure(1, 0), 5, nPosition);
        document.manager.EndOperation();
        ASSERT_NE(pMark, nullptr);
        ASSERT_NE(pTwin, nullptr);
        CMeasureChunk::SetHidden(pTwin, nullptr, TRUE);
        document.score.InvalidateLayout(nullptr);
        EXPECT_EQ(pMark->FindLinkedDynamics(), pTwin);
        EXPECT_EQ(pTwin->FindLinkedDynamics(), pMark);
        const ZuzBytes before = WrittenScore(document.score);
        PickObject(0, *pMark);
        context.EraseAtPoint(BarRecord(0, 0, PITCH_MIDDLE_LINE).ptLogical);
        EXPECT_FALSE(Holds(*Measure(0, 0), pMark));
        EXPECT_EQ(Holds(*Measure(1, 0), pTwin), bOneStaff);
        EXPECT_TRUE(Holds(*Measure(1, 0), pOther));
        EXPECT_EQ(LastStepName(), "Delete symbol");
        ExpectUndoRestores(before);
    }
}

TEST_F(EraseTwinTest, AHairpinGoesWithTheHiddenCopyOfTheSameValuesOnly)
{
    CMeasure* pUpper = Measure(0, 0);
    CMeasure* pLower = Measure(1, 0);
    auto* pHairpin = CHairpinChunkData::Create(nullptr, pUpper, 4096, pUpper, 24576, 1);
    auto* pCopy = CHairpinChunkData::Create(nullptr, pLower, 4096, pLower, 24576, 1);
    // A decrescendo and a crescendo ending elsewhere are no copies.
    auto* pOtherKind = CHairpinChunkData::Create(nullptr, pLower, 4096, pLower, 24576, 2);
    auto* pOtherEnd = CHairpinChunkData::Create(nullptr, pLower, 4096, pLower, 20000, 1);
    ASSERT_NE(pHairpin, nullptr);
    ASSERT_NE(pCopy, nullptr);
    pCopy->SetHidden(nullptr, TRUE);
    for (CStaff* pStaff : {pUpper->GetStaff(), pLower->GetStaff()})
        pStaff->RefreshSpanners();
    document.score.InvalidateLayout(nullptr);
    CScoreObjectList views;
    pHairpin->CollectViews(views);
    ASSERT_FALSE(views.empty());
    const auto* pView = dynamic_cast<const CMeasureChunk*>(views.front());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->FindLinkedSpanner(), pCopy);
    const ZuzBytes before = WrittenScore(document.score);
    PickObject(0, *pView);
    context.EraseAtPoint(BarRecord(0, 0, PITCH_MIDDLE_LINE).ptLogical);
    EXPECT_FALSE(Holds(*pUpper->GetStaff(), pHairpin));
    EXPECT_FALSE(Holds(*pLower->GetStaff(), pCopy));
    EXPECT_TRUE(Holds(*pLower->GetStaff(), pOtherKind));
    EXPECT_TRUE(Holds(*pLower->GetStaff(), pOtherEnd));
    ExpectUndoRestores(before);
}

TEST_F(EraseByClickTest, WithoutToolABarlineBetweenTwoBarsMergesThem)
{
    UseEraseTools({});
    CSystemManager& systems = *document.score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(systems.GetSystemCount(), 2);
    CBarlineChunk* pBarline = systems.GetSystem(0)->GetRightBarline();
    ASSERT_NE(pBarline, nullptr);
    int nAsked = 0;
    SetMessageBoxHook([&nAsked](QMessageBox&) {
        ++nAsked;
        return QMessageBox::Ok;
    });
    const ZuzBytes before = WrittenScore(document.score);
    // On the lower staff, whose row does not draw the barline.
    EraseOn(1, *pBarline, PITCH_MIDDLE_LINE);
    EXPECT_EQ(nAsked, 0);
    EXPECT_EQ(systems.GetSystemCount(), 1);
    EXPECT_EQ(EraseColumnsOf(*Measure(0, 0)).size(), 5u) << "the notes and rests of both bars";
    EXPECT_EQ(LastStepName(), "Delete barline");
    ExpectUndoRestores(before);
}

TEST_F(EraseByClickTest, TheEndingToolsRemoveTheEndingsAndTheirStop)
{
    CSystemManager& systems = *document.score.GetPart(0)->GetSystemManager();
    CBarlineChunk* pStart = systems.GetSystem(0)->GetRightBarline();
    CBarlineChunk* pStop = systems.GetSystem(1)->GetRightBarline();
    ASSERT_NE(pStart, nullptr);
    ASSERT_NE(pStop, nullptr);
    const struct {
        const char* pszName;
        int nTool;
        DWORD dwEndingsAfter;
    } cases[] = {{"start of the ending", TOOL_ENDING_START, 0}, {"end of the ending", TOOL_ENDING_STOP, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        pStart->SetEndingNumbers(nullptr, 1);
        pStop->SetEndingStop(nullptr, TRUE);
        document.score.InvalidateLayout(nullptr);
        UseEraseTools({c.nTool});
        const ZuzBytes before = WrittenScore(document.score);
        EraseOn(0, c.nTool == TOOL_ENDING_START ? *pStart : *pStop, PITCH_MIDDLE_LINE);
        EXPECT_EQ(pStart->GetEndingNumbers(), c.dwEndingsAfter);
        EXPECT_FALSE(pStop->IsEndingStop());
        EXPECT_EQ(LastStepName(), "Remove alt repeat");
        ExpectUndoRestores(before);
    }
}

} // namespace
} // namespace tv

namespace tv {
namespace {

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
        auto* pOther = TagCast<CSlurChunkData>(Made([this] {
            return CreateSpannerWithMarkers(&document.manager, TAG_SLUR, Measure(0, 1), 4095, Measure(0, 1), 22529);
        }));
        ASSERT_NE(pSlur, nullptr);
        ASSERT_NE(pOther, nullptr);
        const int nOtherBefore = pOther->GetExtendDuration();
        const int nSlurBefore = pSlur->GetExtendDuration();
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
        EXPECT_EQ(shown.nMin, 10);
        EXPECT_EQ(shown.nMax, 50);
        EXPECT_EQ(shown.nReset, 25);
        EXPECT_EQ(shown.nRemembered1, -40) << "the remembered value is off";
        EXPECT_EQ(shown.nValue1, nSlurBefore) << "on before";
        EXPECT_EQ(pSlur->GetExtendDuration(), 30);
        EXPECT_TRUE(pSlur->IsExtendDurationOff());
        EXPECT_EQ(pOther->GetExtendDuration(), c.bApplyToAll ? 30 : nOtherBefore);
        EXPECT_EQ(settings.Owner().GetInt(1027), 30 | 0x80);
        EXPECT_EQ(LastStepName(), "Slur properties");
        ExpectUndoRestores(before);
    }
}

// Every stem and rest of the score, bar by bar.
std::vector<CDurationChunk*> StemPropertiesVoices(const CScore& score)
{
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

TEST_F(ObjectPropertiesTest, ANotesDialogChangesHeadValueDotsHalfBeamAndOrnamentsInOneStep)
{
    CStemChunk* pStem = FirstStem(0, 0);
    ASSERT_NE(pStem, nullptr);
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
    EXPECT_EQ(pStem->GetNoteValue(), 5);
    EXPECT_EQ(pStem->GetDots(), 1);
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
        const BYTE nByte = 0x80 | 33;
        SetStemPropertiesDialogRunner([&](tagStemPropertiesDialog& stem) {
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
        int nChanged = 0;
        int nRests = 0;
        for (CDurationChunk* pVoice : StemPropertiesVoices(document.score)) {
            if (pVoice == pStem)
                continue;
            const bool bTakes =
                c.bApplyToAll && (IsA<CStemChunk>(pVoice) || c.nKind == tagStemPropertiesDialog::kindFermata);
            if (bTakes) {
                EXPECT_EQ(byteOf(pVoice), nByte);
            }
            nChanged += byteOf(pVoice) == nByte ? 1 : 0;
            nRests += IsA<CRestChunk>(pVoice) && byteOf(pVoice) == nByte ? 1 : 0;
        }
        EXPECT_EQ(nChanged > 0, c.bApplyToAll);
        if (c.nKind == tagStemPropertiesDialog::kindStaccato) {
            EXPECT_EQ(nRests, 0) << "rests have no staccato";
        }
        EXPECT_EQ(settings.Owner().GetInt(c.nSetting), c.bStore ? nByte : 50);
        EXPECT_EQ(LastStepName(), "Properties");
        ExpectUndoRestores(before);
        settings.Owner().SetInt(c.nSetting, 50);
    }
}

TEST_F(ObjectPropertiesTest, ARestsDialogHasNoHeadOrStemAndChangesItsValue)
{
    CRestChunk* pRest = nullptr;
    for (CDurationChunk* pVoice : StemPropertiesVoices(document.score)) {
        if ((pRest = TagCast<CRestChunk>(pVoice)) != nullptr && pVoice->GetMeasure()->GetStaff()
            == Measure(0, 0)->GetStaff())
            break;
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
    EXPECT_TRUE(context.EditObjectProperties(BarRecord(0, 0, PITCH_MIDDLE_LINE)));
    EXPECT_EQ(shown.pNote, nullptr);
    EXPECT_EQ(shown.pStem, nullptr);
    EXPECT_EQ(shown.pDuration, pRest);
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

        before = WrittenScore(document.score);
        SetTrillDialogRunner([&](tagTrillDialog& trill) {
            nShown = trill.nLevel;
            trill.nLevel = 64 + 3;   // only the low 6 bits count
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
    ASSERT_EQ(pBarline->GetSystemAfter(), pAfter);
    const struct {
        const char* pszName;
        int nKind;
        int nRepeatCount;
        bool bPlayAsWritten;
        tagBarlineDialog shown;    // what the dialog must show
        tagBarlineDialog answer;   // OK with these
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
        pBarline->SetParam(nullptr, CBarlineChunk::paramKind, c.nKind);
        pBarline->SetParam(nullptr, CBarlineChunk::paramRepeatCount, c.nRepeatCount);
        pAfter->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
        properties.SetVisibleInt(PROPERTY_TIME_SIGNATURE_PLAYBACK, c.bPlayAsWritten ? 1 : 0);
        document.score.InvalidateLayout(nullptr);
        const ZuzBytes before = WrittenScore(document.score);
        tagBarlineDialog shown;
        SetBarlineDialogRunner([&](tagBarlineDialog& barline) {
            shown = barline;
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
        EXPECT_EQ(pBarline->IsHidden() != FALSE, c.answer.bInvisible);
        EXPECT_EQ(pBarline->GetPageLayout(), c.answer.nPageLayout);
        EXPECT_EQ(pBarline->GetRepeatCount(), c.answer.nRepeatIndex + 2);
        EXPECT_EQ(pAfter->GetLayoutParam(CSystem::paramLockToTimeSignature), c.nLockAfter);
        EXPECT_EQ(LastStepName(), "Properties");
        ExpectUndoRestores(before);
    }
    properties.SetVisibleInt(PROPERTY_TIME_SIGNATURE_PLAYBACK, 0);

    // Split Systems starts the bar after on a line of its own; Cancel
    // changes nothing.
    const int nIndent = pAfter->GetLayoutParam(CSystem::paramLeftIndent);
    const ZuzBytes before = WrittenScore(document.score);
    const size_t nSteps = document.history.GetUndoCount();
    for (const int nResult : {IDCANCEL, IDOK}) {
        SetBarlineDialogRunner([nResult](tagBarlineDialog& barline) {
            barline.bSplit = true;
            return nResult;
        });
        PickObject(1, *pBarline);
        context.EditObjectProperties(BarRecord(1, 0, PITCH_MIDDLE_LINE));
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + (nResult == IDOK ? 1 : 0));
    }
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
    ASSERT_EQ(pFirst->GetActual(), pSecond->GetActual());
    ASSERT_EQ(pFirst->GetNormal(), pSecond->GetNormal());
    for (const bool bAllSubsequent : {false, true}) {
        SCOPED_TRACE(bAllSubsequent ? "all subsequent" : "only this one");
        const ZuzBytes before = WrittenScore(document.score);
        SetTupletDialogRunner([bAllSubsequent](tagTupletDialog& tuplet) {
            tuplet.bHidden = true;
            tuplet.bAllSubsequent = bAllSubsequent;
            return IDOK;
        });
        const CChunk* pView = FirstView(*pFirst);
        ASSERT_NE(pView, nullptr);
        PickObject(0, *pView);
        context.EditTupletProperties();
        EXPECT_TRUE(pFirst->IsHidden());
        EXPECT_EQ(pSecond->IsHidden() != FALSE, bAllSubsequent);
        EXPECT_EQ(LastStepName(), "Properties");
        ExpectUndoRestores(before);
    }
}

// The first bar holds only its signatures: with the item's between-bars
// mark they pass to the bar after, and the merged bar keeps that bar's
// width; without the mark the merged bar takes both widths.
TEST_F(EraseByClickTest, DeletingABarlineAfterABarOfSignaturesCarriesThemAndKeepsTheWidth)
{
    CSystemManager& systems = *document.score.GetPart(0)->GetSystemManager();
    for (int nStaff = 0; nStaff < systems.GetStaffCount(); ++nStaff)
        Measure(nStaff, 0)->ClearContentsExcept(nullptr, {CClefChunk::TAG, CKeySignatureChunk::TAG});
    Measure(0, 0)->GetKeySignature()->Change(nullptr, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
    document.score.InvalidateLayout(nullptr);
    ASSERT_TRUE(systems.GetSystem(0)->StartsTimeSignature());
    const int nFirstWidth = systems.GetSystem(0)->GetWidth();
    const int nSecondWidth = systems.GetSystem(1)->GetWidth();
    ASSERT_NE(nFirstWidth, 0);
    // The mark also asks the system-end question, answered OK.
    SetMessageBoxHook([](QMessageBox&) { return QMessageBox::Ok; });
    const struct {
        WORD nFlags;
        int nWidth;
    } cases[] = {{0x8, nSecondWidth}, {0, nFirstWidth + nSecondWidth}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item flags " << c.nFlags);
        CBarlineChunk* pBarline = systems.GetSystem(0)->GetRightBarline();
        ASSERT_NE(pBarline, nullptr);
        CLayoutStaffRow& row = Row(1);
        row.EnsureItemsBuilt();
        CDisplayItem* pItem = pBarline->FindDisplayItem(&row);
        ASSERT_NE(pItem, nullptr);
        pItem->SetFlags(static_cast<WORD>((pItem->GetFlags() & ~0xC) | c.nFlags));
        const ZuzBytes before = WrittenScore(document.score);
        context.DeleteBarline(pItem);
        ASSERT_EQ(systems.GetSystemCount(), 1);
        EXPECT_EQ(systems.GetSystem(0)->GetWidth(), c.nWidth);
        const CKeySignatureChunk* pKey = Measure(0, 0)->GetKeySignature();
        ASSERT_NE(pKey, nullptr) << "the merged bar keeps the key";
        EXPECT_TRUE(systems.GetSystem(0)->StartsTimeSignature()) << "and the time signature";
        EXPECT_EQ(pKey->GetCount(), 3);
        EXPECT_TRUE(pKey->IsFlats());
        EXPECT_EQ(LastStepName(), "Delete barline");
        ExpectUndoRestores(before);
        ASSERT_EQ(systems.GetSystemCount(), 2);
    }
}

// The editing document with its MIDI model built from the score.
class EraseMidiDocument : public EraseDocument {
public:
    EraseMidiDocument() { midi.AttachDocument(this); }
    CMidi* GetMidi() override { return &midi; }
    CMidiPathRoot* GetMidiPathRoot() override { return &midi; }

    CMidi midi;
};

// The program change tool on a program change deletes its MIDI event.
TEST(EraseProgramChangeTest, TheProgramChangeToolDeletesTheChunksMidiEvent)
{
    EraseToolScope tools;
    EraseMidiDocument document;
    ASSERT_TRUE(document.bLoaded);
    CMeasure* pMeasure = document.score.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    auto* pProgram = CProgramChangeChunk::Create(nullptr, pMeasure, document.manager.NextObjectId(), 0, 0, 40);
    ASSERT_NE(pProgram, nullptr);
    document.midi.SyncWithScore(&document.score);
    const CMidiTrackEvent* pEvent = pProgram->GetMidiEvent();
    ASSERT_NE(pEvent, nullptr);
    const CMidiMeasure* pMidiMeasure = pEvent->GetMeasure();
    const int nEventId = pEvent->GetObjectId();
    ASSERT_NE(pMidiMeasure, nullptr);
    EraseView view;
    CScoreContext context{&document.score, &document.manager, &view};
    context.SetZoom(4.0);
    context.SyncWithScore();
    CLayoutStaffRow& row = *context.GetCurrentPage()->GetFirstLine()->GetRows().front();
    row.EnsureItemsBuilt();
    CDisplayItem* pItem = pProgram->FindDisplayItem(&row);
    ASSERT_NE(pItem, nullptr);
    UseEraseTools({TOOL_PROGRAM_CHANGE});
    const UINT nSteps = document.history.GetUndoCount();
    context.SetCurrentObject(pItem);
    CPaintContext& paint = context.GetPaintContext();
    paint.SetCurrentStaff(&row);
    context.EraseAtPoint(context.MakeClickRecord(CPoint(paint.ToDevice(row.GetLeft() + pItem->GetLeft()),
                                                        paint.StepToY(PITCH_MIDDLE_LINE)),
                                                 0)
                             .ptLogical);
    EXPECT_EQ(pMidiMeasure->FindEventById(nEventId), nullptr) << "the event is gone";
    EXPECT_EQ(pProgram->GetMidiEvent(), nullptr);
    EXPECT_EQ(pMeasure->FindChunkByTag(CProgramChangeChunk::TAG), pProgram) << "the chunk stays";
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
    document.history.Undo();
    EXPECT_NE(pMidiMeasure->FindEventById(nEventId), nullptr) << "undo brings the event back";
}

} // namespace
} // namespace tv
