// Clicks on a two-staff score that erase (Delete-by-group mode) and
// rectangles that lay a spanner over the selected notes: what each
// changes, the name of its undo step and that undoing it gives the score
// back byte for byte.

#include "ObjectClickTestFixture.h"

namespace tv {
namespace {

using scoretest::WrittenScore;
using viewtest::EraseByClickTest;
using viewtest::EraseColumnsOf;
using viewtest::EraseDocument;
using viewtest::EraseToolScope;
using viewtest::EraseView;
using viewtest::UseEraseTools;

// With no tool selected, a click on a stem removes the stem itself. The test relies on the bar's
// first column holding just one voice, so that nothing is left to keep the column alive once the
// stem is gone.
TEST_F(EraseByClickTest, WithoutToolAStemGoesWithItsColumnWhenItWasTheOnlyVoice)
{
    ASSERT_TRUE(document.bLoaded);
    UseEraseTools({});
    CMeasure* pMeasure = Measure(0, 0);
    CStemChunk* pStem = FirstStem(0, 0);
    ASSERT_NE(pStem, nullptr);
    CVerticalEventChunk* pColumn = pStem->GetVerticalEvent();
    // Precondition of the count below: if the column held a second voice, it would have to stay
    // for that voice and the expected nColumns - 1 would not hold.
    ASSERT_EQ(pColumn->CountVoices(FALSE), 1);
    const size_t nColumns = EraseColumnsOf(*pMeasure).size();
    const ZuzBytes before = WrittenScore(document.score);
    EraseOn(0, *pStem, pStem->GetFirstHead()->GetPitchPosition());
    EXPECT_EQ(EraseColumnsOf(*pMeasure).size(), nColumns - 1) << "the emptied column goes too";
    EXPECT_EQ(LastStepName(), "Delete note");
    ExpectUndoRestores(before);
}

// Covers both ends of the tool's range in one test: a note with 0 dots stays at 0, and a note with
// 2 dots goes to 1, so one click takes one dot and not all of them.
TEST_F(EraseByClickTest, DotToolTakesADotAwayAndLeavesAnUndottedNoteUndotted)
{
    CStemChunk* pStem = FirstStem(0, 0);
    ASSERT_NE(pStem, nullptr);
    const int nStep = pStem->GetFirstHead()->GetPitchPosition();
    UseEraseTools({TOOL_DOT});
    ASSERT_EQ(pStem->GetDots(), 0);
    EraseOn(0, *pStem, nStep);
    EXPECT_EQ(pStem->GetDots(), 0) << "dots never go below 0";

    // The dots are set directly on the stem and the layout is invalidated before the snapshot is
    // taken. Undoing the erase therefore has to lead back to two dots, not to the undotted note
    // the test began with.
    pStem->SetDots(nullptr, 2, FALSE);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    EraseOn(0, *pStem, nStep);
    EXPECT_EQ(pStem->GetDots(), 1);
    EXPECT_EQ(LastStepName(), "Change number of dots");
    ExpectUndoRestores(before);
}

// The same tool has two scopes, decided by whether the clicked stem is selected. The test gives
// one stem on each staff the same three marks, so that both the marks left on the clicked stem and
// those on the other stem can be checked.
TEST_F(EraseByClickTest, AnArticulationToolRemovesItsMarkOrEveryMarkOfAllSelectedStems)
{
    CStemChunk* pFirst = FirstStem(0, 0);
    CStemChunk* pSecond = FirstStem(1, 0);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    for (CStemChunk* pStem : {pFirst, pSecond}) {
        // The block is a copy, so setting entries in it does not touch the stem;
        // ChangeArticulations writes the whole block back. Marks that the stem already had are
        // kept because the copy starts from them.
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
    // This undo also prepares the second half: it gives the first stem its staccato back, so that
    // both stems again carry all three marks when they are selected.
    ExpectUndoRestores(before);

    // Selected: every mark of every selected stem.
    pFirst->Select();
    pSecond->Select();
    // Taken anew once both stems are selected, so that the comparison after undo covers the erase
    // and not the selecting.
    before = WrittenScore(document.score);
    // The staccato tool is still the active one, yet accent and tenuto must go as well, and also
    // on the second staff, which was not clicked. With a selection the tool's own mark no longer
    // limits what is removed.
    EraseOn(0, *pFirst, nStep);
    for (const CStemChunk* pStem : {pFirst, pSecond}) {
        const CStemChunk::Articulations& block = pStem->GetArticulations();
        EXPECT_EQ(block[CStemChunk::artStaccato], 0);
        EXPECT_EQ(block[CStemChunk::artAccent], 0);
        EXPECT_EQ(block[CStemChunk::artTenuto], 0);
    }
    ExpectUndoRestores(before);
}

// Calls DeleteBarline directly with a display item prepared for the system-end question, answers
// the question with Cancel and then checks that neither the score nor the undo history has
// changed.
TEST_F(EraseByClickTest, CancellingTheSystemEndQuestionLeavesTheBarline)
{
    CLayoutStaffRow& row = Row(0);
    row.EnsureItemsBuilt();
    CDisplayItem* pItem = nullptr;
    const CSystem* pSystem = Measure(0, 0)->GetSystem();
    // Takes the first barline that has a display item in this row, the right one before the left.
    // The assignment inside the condition keeps the item found for use after the loop; if neither
    // barline is drawn here, pItem ends as null and the assertion below stops the test.
    for (const CBarlineChunk* pBarline : {pSystem->GetRightBarline(), pSystem->GetLeftBarline()}) {
        if (pBarline != nullptr && (pItem = pBarline->FindDisplayItem(&row)) != nullptr)
            break;
    }
    ASSERT_NE(pItem, nullptr);
    // Adds bit 0x4 and keeps the item's other flags. The test expects the system-end question for
    // an item marked like this. The cast is needed because the or-expression is an int, while the
    // flags are a WORD.
    pItem->SetFlags(static_cast<WORD>(pItem->GetFlags() | 0x4));
    std::vector<std::string> asked;
    // The hook answers in place of the user, so no box waits for input, and it records each text
    // so that the test can tell which question was asked and how often.
    SetMessageBoxHook([&asked](QMessageBox& box) {
        asked.push_back(box.text().toStdString());
        return QMessageBox::Cancel;
    });
    const ZuzBytes before = WrittenScore(document.score);
    const size_t nSteps = document.history.GetUndoCount();
    context.DeleteBarline(pItem);
    ASSERT_EQ(asked.size(), 1u);
    // rfind with start position 0 can match only at index 0, so this is a starts-with check. The
    // rest of the message may change without breaking the test.
    EXPECT_EQ(asked[0].rfind("Removing a barline at the end of a system", 0), 0u);
    // Cancelling must not leave an empty step behind either: an extra entry in the history would
    // give the user an undo that does nothing.
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    EXPECT_TRUE(WrittenScore(document.score) == before);
}

// Probes the edges of the band in which a click counts for the multi-rest: bottom line - 2 and +
// 10 are outside, - 1 is inside. Only the vertical place of the click differs between the three
// probes.
TEST_F(EraseByClickTest, AClickInAMultiRestBarsBandClearsTheCount)
{
    CSystem* pSystem = Measure(0, 1)->GetSystem();
    pSystem->SetMultiRestRecorded(nullptr, 3);
    document.score.InvalidateLayout(nullptr);
    UseEraseTools({});
    // The multi-rest is found by the place of the click, so no current object may be left over
    // that the erase could act on instead.
    context.DropCurrentObject();
    const int nBottom = MakePitchPosition(STAFF_STEP_BOTTOM_LINE);
    // Two steps under the bottom line and at bottom + 2 x lines: outside.
    for (const int nStep : {nBottom - 2, nBottom + 10}) {
        context.EraseAtPoint(BarRecord(0, 1, nStep).ptLogical);
        EXPECT_EQ(pSystem->GetMultiRest(), 3) << nStep;
    }
    // The snapshot holds a count of 3, which the two clicks outside the band have left alone. Undo
    // must therefore bring back 3, not merely some multi-rest.
    const ZuzBytes before = WrittenScore(document.score);
    context.EraseAtPoint(BarRecord(0, 1, nBottom - 1).ptLogical);
    EXPECT_EQ(pSystem->GetMultiRest(), 0);
    EXPECT_EQ(LastStepName(), "Delete multi-measure rest symbol");
    ExpectUndoRestores(before);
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
        // The runner replaces the dynamics notice with a counter, so that tests can tell whether
        // and when it would have been shown. It captures this, which is why the destructor has to
        // remove it again.
        SetDynamicsNoticeRunner([this] { ++nNotices; });
        context.SetZoom(1.0);
        context.SyncWithScore();
    }
    ~SpannerOverSelectionTest() override
    {
        // Notices are posted and run from the event loop. Pending ones are delivered here while
        // nNotices still exists, and only then is the runner taken out; in the other order a late
        // notice would not reach the counter.
        QCoreApplication::processEvents();
        SetDynamicsNoticeRunner({});
    }

    static void UseSpannerTool(int nTool)
    {
        CToolPaletteState& state = GetToolPaletteState();
        // The selection is emptied before the tool is chosen, so that a tool left over from an
        // earlier case of the same test cannot take part in the next drag.
        state.ClearToolSelection(TRUE);
        state.SelectTool(nTool);
        state.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_INSERT);
    }
    // The stems of the bar in order.
    std::vector<CStemChunk*> Stems(int nStaff, int nBar) const
    {
        // Looks at voice chunk 0 of each column only. TagCast gives null for anything that is not
        // a stem, such as a rest, so those columns are skipped and the result can be shorter than
        // the list of columns.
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
        // The rectangle is built from the display items of the row, so the row's items must exist
        // before they are looked up. The assertions return from the middle of the function, which
        // is why it returns void and hands nothing back.
        CLayoutStaffRow& row = Row(nStaff);
        row.EnsureItemsBuilt();
        const CDisplayItem* pFirst = first.FindDisplayItem(&row);
        const CDisplayItem* pLast = last.FindDisplayItem(&row);
        ASSERT_NE(pFirst, nullptr);
        ASSERT_NE(pLast, nullptr);
        CPaintContext& paint = context.GetPaintContext();
        // StepToY is given only a step, so the paint context has to know the staff first. Without
        // this the heights would be worked out for whatever staff was current before.
        paint.SetCurrentStaff(&row);
        const int nLow = MakePitchPosition(STAFF_STEP_BOTTOM_LINE - 2);
        const int nHigh = MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 14);
        // The 30 units of margin are taken off before the conversion to device units, and the same
        // margin is added on the right, so both outer chunks lie wholly inside the rectangle. Only
        // the vertical start and end swap with bUpward; the drag runs from left to right either
        // way.
        const CPoint ptStart(paint.ToDevice(row.GetLeft() + pFirst->GetLeft() - 30),
                             paint.StepToY(bUpward ? nLow : nHigh));
        const CPoint ptEnd(paint.ToDevice(row.GetLeft() + pLast->GetRight() + 30), paint.StepToY(bUpward ? nHigh : nLow));
        // Plays the events in the order a real drag delivers them: move without a button, press,
        // move with the left button held, release. The release is where the rectangle is complete,
        // so the callers check the score after it.
        context.OnMouseMove(ptStart, 0);
        context.OnLButtonDown(ptStart, 0);
        context.OnMouseMove(ptEnd, MK_LBUTTON);
        context.OnLButtonUp(ptEnd);
    }
    // The spanners of the staff that were not among the ones given.
    static std::vector<CLongChunkData*> NewSpanners(const CStaff& staff, const std::vector<CLongChunkData*>& old)
    {
        // Compares by address, so a spanner counts as new even if its values equal those of an
        // older one. With an empty list given, the result is all spanners of the staff, which is
        // how the tests record the state before a drag. The staff goes on owning the objects.
        std::vector<CLongChunkData*> made;
        for (const auto& pSpanner : staff.GetSpanners()) {
            if (std::find(old.begin(), old.end(), pSpanner.get()) == old.end())
                made.push_back(pSpanner.get());
        }
        return made;
    }
    void EnableAutoTuplets()
    {
        // Puts property 8253 into the document's visible set with the value true. The test of the
        // tuplet offer needs it in place before its first drag.
        auto pSwitch = std::make_unique<CPropertyItem_bool>(8253u);
        pSwitch->Init(true, false);
        document.GetDocumentProperties().GetVisibleSet()->AddItem(std::move(pSwitch));
    }
    void KeepDynamicsToOneStaff()
    {
        // Adds the switch to the internal set as true. Nothing here takes it out again, so a test
        // that needs both states has to run the copying case first.
        auto pSwitch = std::make_unique<CPropertyItem_bool>(CScoreContext::PROPERTY_DYNAMICS_ON_ONE_STAFF);
        pSwitch->Init(true, false);
        document.GetDocumentProperties().GetInternalSet()->AddItem(std::move(pSwitch));
    }

    // Number of notices delivered since the counter was last reset. A test that checks it sets it
    // to 0 before its drag, as the fixture lives through all cases of a test.
    int nNotices = 0;
};

// Heights count 256 units to a step, so this is 0x600, or 6 steps, under 0x8800000. It is an upper
// limit for spanners below the notes: 5 steps under the lowest note, 0x8800100, would be
// 0x87FFC00, which is higher and is therefore pushed down to this value.
constexpr int BELOW_CLAMP = 0x87FFA00;
// This is 0xE00, or 14 steps, over 0x8800000, and the lower limit for spanners above the notes.
// The hairpin drawn downward gets 0x8800A00 + 1280 = 0x8800F00, which is already higher and so is
// not changed by it.
constexpr int ABOVE_CLAMP = 0x8800E00;

TEST_F(SpannerOverSelectionTest, EachToolMakesItsSpannerFromTheFirstToTheLastNoteAtItsHeight)
{
    ASSERT_TRUE(document.bLoaded);
    // Bar 0 of the upper staff: two stems, their columns from 0x8800100 to
    // 0x8800800 and from 0x8800200 to 0x8800A00; bar 1: one stem.
    enum Span { TwoStems, OneStem, AcrossTheBarline };
    // Each row is one drag. Drawing upward puts a spanner below the notes and downward above them,
    // except for the trill, which stays above. Slur and hairpin need two notes, accelerando and
    // trill accept one, and a tuplet may not cross a barline. The subtype is 1 for crescendo and 2
    // for decrescendo, for hairpin and text alike.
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
        // Fetched again for each case, because the one before ended with an undo and no chunk
        // pointer should be carried across that. The size checks guard the indexing below.
        const std::vector<CStemChunk*> bar0 = Stems(0, 0);
        const std::vector<CStemChunk*> bar1 = Stems(0, 1);
        ASSERT_EQ(bar0.size(), 2u);
        ASSERT_EQ(bar1.size(), 1u);
        // OneStem uses the single stem of bar 1 as both ends, TwoStems uses the two of bar 0, and
        // AcrossTheBarline runs from the first stem of bar 0 to the stem of bar 1.
        const CStemChunk* pFirst = c.span == OneStem ? bar1[0] : bar0[0];
        const CStemChunk* pLast = c.span == TwoStems ? bar0[1] : bar1[0];
        UseSpannerTool(c.nTool);
        const ZuzBytes before = WrittenScore(document.score);
        const size_t nSteps = document.history.GetUndoCount();
        const std::vector<CLongChunkData*> old = NewSpanners(staff, {});
        DragOver(0, *pFirst, *pLast, c.bUpward);
        const std::vector<CLongChunkData*> made = NewSpanners(staff, old);
        // A refused drag has to leave no trace at all: no spanner, no entry in the history and the
        // same bytes as before. The continue also skips the undo, which would otherwise take back
        // something else.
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
        // The markers stand one position unit outside the notes, one before the first column and
        // one after the last, so the spanner encloses its end notes instead of sharing their
        // positions.
        EXPECT_EQ(spanner.GetBeginMarker()->GetPosition(), pFirst->GetVerticalEvent()->GetPosition() - 1);
        EXPECT_EQ(spanner.GetEndMarker()->GetMeasure(), pLast->GetMeasure());
        EXPECT_EQ(spanner.GetEndMarker()->GetPosition(), pLast->GetVerticalEvent()->GetPosition() + 1);
        if (c.nHeight != 0) {
            // A tuplet keeps its height in its END_LEFT parameter and the other spanners in their
            // base pitch, so the value to compare depends on the type of the spanner made.
            const auto* pTuplet = TagCast<CTupletChunkData>(&spanner);
            EXPECT_EQ(pTuplet != nullptr ? pTuplet->GetParam(CTupletChunkData::END_LEFT) : spanner.GetBasePitch(),
                      c.nHeight);
        }
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastStepName(), c.pszStep);
        ExpectUndoRestores(before);
        // Delivers notices that the drag posted, so that none stays queued when the next case
        // starts.
        QCoreApplication::processEvents();
    }
}

TEST_F(SpannerOverSelectionTest, ASlurLiesTwoStepsBelowOrAboveItsEndNotesByTheDrawnDirection)
{
    // 512 units are two steps. Upward uses the lower edge of each column: 0x8800100 - 0x200 =
    // 0x87FFF00 for the first end. Downward uses the upper edge: 0x8800A00 + 0x200 = 0x8800C00 for
    // the last. Each end follows its own note, so the two heights of a slur differ.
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
    // The first stem stays in voice 0 and the second moves to voice 1, so no single voice fits the
    // slur. -1 stands for that case, while the slur over two stems of voice 0 in the test before
    // gets 0.
    stems[1]->SetVoice(nullptr, 1);
    document.score.InvalidateLayout(nullptr);
    UseSpannerTool(TOOL_LEGATO);
    const std::vector<CLongChunkData*> old = NewSpanners(*Measure(0, 0)->GetStaff(), {});
    DragOver(0, *stems[0], *stems[1], false);
    const std::vector<CLongChunkData*> made = NewSpanners(*Measure(0, 0)->GetStaff(), old);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetVoice(), -1);
}

// The other tools snap to the columns they cover; the pedal line keeps the drawn rectangle. Its
// steps therefore lie clearly outside the two stems, and its pitch and height follow from the two
// heights DragOver uses.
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
    // The rectangle runs from bottom line - 2 to bottom line + 14, which makes 16 steps or 4096
    // units.
    EXPECT_EQ(pPedal->GetHeight(), 16 << 8);
    EXPECT_EQ(LastStepName(), "Insert pedal");
    ExpectUndoRestores(before);
}

TEST_F(SpannerOverSelectionTest, AHairpinGetsAHiddenCopyOnTheGrandStaffPartnerUnlessDynamicsKeepToOneStaff)
{
    // The order of the two cases matters: the switch added for the second one stays in the
    // document, so the case with the copy has to come first.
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
        // Reset for each pass, since the notice is expected once per drag, with or without a copy
        // on the partner staff.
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
            // Pairs each end of the copy with the same end of the original. The markers must be
            // hidden like the copy itself and belong to the partner staff's bar, but stand at the
            // same positions as the original's.
            for (const auto& [pCopyEnd, pOwnEnd] : {std::pair{copy.GetBeginMarker(), original.GetBeginMarker()},
                                                    std::pair{copy.GetEndMarker(), original.GetEndMarker()}}) {
                ASSERT_NE(pCopyEnd, nullptr);
                EXPECT_TRUE(pCopyEnd->IsHidden());
                EXPECT_EQ(pCopyEnd->GetMeasure(), Measure(1, 0));
                EXPECT_EQ(pCopyEnd->GetPosition(), pOwnEnd->GetPosition());
            }
        }
        // Checks the count first, so that an empty history gives a plain mismatch with the
        // expected name instead of asking for the name of a step that does not exist.
        EXPECT_EQ(document.history.GetUndoCount() > 0 ? LastStepName() : "", "Insert crescendo");
        EXPECT_EQ(nNotices, 0) << "posted, shown later";
        // The drag only posts the notice, so the counter is still 0 right after it and becomes 1
        // once the event loop has run.
        QCoreApplication::processEvents();
        EXPECT_EQ(nNotices, 1);
        ExpectUndoRestores(before);
    }
}

TEST_F(SpannerOverSelectionTest, TheSameTupletTwiceInOneVoiceLeadsToTheOfferAndInAnotherVoiceNot)
{
    EnableAutoTuplets();
    std::vector<std::string> asked;
    // Stands in for the question with its checkbox: it keeps the caption and answers No, so the
    // offer is counted but never accepted.
    SetCheckedQuestionRunner([&asked](const CString& caption, const CString&, const CString&, UINT, bool&) {
        asked.push_back(caption.GetString());
        return IDNO;
    });
    std::vector<CStemChunk*> stems = Stems(0, 0);
    UseSpannerTool(TOOL_TRIPLET);
    DragOver(0, *stems[0], *stems[1], false);
    EXPECT_TRUE(asked.empty()) << "nothing remembered yet";
    // The drag stores the group's signature and the tool under the voice, here 0. This memory is
    // held by the context and not by the score, so the undo below removes the tuplet but not what
    // was remembered.
    const std::string signature = context.GetRememberedTuplet(0).signature;
    EXPECT_FALSE(signature.empty());
    EXPECT_EQ(context.GetRememberedTuplet(0).nTool, TOOL_TRIPLET);
    document.history.Undo();

    // The same group again in the same voice: the offer.
    DragOver(0, *stems[0], *stems[1], false);
    // Comparing with a list of one entry checks both that the offer came and that it came just
    // once.
    EXPECT_EQ(asked, std::vector<std::string>{"Auto tuplets"});
    document.history.Undo();

    // In voice 1 nothing was remembered.
    for (CStemChunk* pStem : stems)
        pStem->SetVoice(nullptr, 1);
    document.score.InvalidateLayout(nullptr);
    DragOver(0, *stems[0], *stems[1], false);
    EXPECT_EQ(asked.size(), 1u);
    // The signature is the same as for voice 0, so it does not depend on the voice. What keeps the
    // voices apart is that each has its own remembered entry, and that is why no second offer
    // came.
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
        // The switch is added once, turned off, so that the tests can flip it with SetBool in
        // either direction between their cases.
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
        // Compares addresses only and never looks into pChunk, so it can be asked about a chunk
        // that the erase has already taken out of the bar.
        return std::any_of(measure.GetChunks().begin(), measure.GetChunks().end(),
                           [pChunk](const auto& p) { return p.get() == pChunk; });
    }
    static bool Holds(const CStaff& staff, const CLongChunkData* pSpanner)
    {
        return std::any_of(staff.GetSpanners().begin(), staff.GetSpanners().end(),
                           [pSpanner](const auto& p) { return p.get() == pSpanner; });
    }
};

// Places a mark of kind 5 on the upper staff, a hidden one of the same kind at the same position
// on the lower staff and one of kind 8 beside it. Erasing the first must take the second along
// only while dynamics are not kept to one staff, and never the third.
TEST_F(EraseTwinTest, ADynamicGoesWithItsGrandStaffTwinUnlessDynamicsKeepToOneStaff)
{
    for (const bool bOneStaff : {false, true}) {
        SCOPED_TRACE(bOneStaff ? "one staff only" : "twins");
        KeepDynamicsToOneStaff(bOneStaff);
        // Apart from the marks of the case before, which undo brought back.
        const int nPosition = bOneStaff ? 16000 : 9000;
        // The three inserts make up a step of their own, closed before the snapshot is taken.
        // Undoing the erase therefore leaves the marks in place for the comparison.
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
        // The link is found from both sides and in both cases. The switch decides only whether the
        // erase follows the link, not whether the link can be looked up.
        EXPECT_EQ(pMark->FindLinkedDynamics(), pTwin);
        EXPECT_EQ(pTwin->FindLinkedDynamics(), pMark);
        const ZuzBytes before = WrittenScore(document.score);
        // The mark is picked first and the click then lands on the bar's middle line, so it is the
        // picked object that names what to erase.
        PickObject(0, *pMark);
        context.EraseAtPoint(BarRecord(0, 0, PITCH_MIDDLE_LINE).ptLogical);
        EXPECT_FALSE(Holds(*Measure(0, 0), pMark));
        EXPECT_EQ(Holds(*Measure(1, 0), pTwin), bOneStaff);
        EXPECT_TRUE(Holds(*Measure(1, 0), pOther));
        EXPECT_EQ(LastStepName(), "Delete symbol");
        ExpectUndoRestores(before);
    }
}

// The copy has to match in kind and in both ends. The two decoys each differ from the hairpin in
// one of these values, subtype 2 instead of 1 and end 20000 instead of 24576, and both must
// survive the erase.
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
    // The hairpins were created directly on the bars without an operation, so both staves have to
    // refresh their spanners before the layout is built and the views are collected.
    for (CStaff* pStaff : {pUpper->GetStaff(), pLower->GetStaff()})
        pStaff->RefreshSpanners();
    document.score.InvalidateLayout(nullptr);
    CScoreObjectList views;
    // The hairpin's data is not what gets picked; a click works on a view of it. FindLinkedSpanner
    // is asked on that view but answers with the copy's data object.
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
    // Merging two bars should ask nothing. Counting the calls proves that, and answering OK keeps
    // an unexpected box from blocking the test.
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
    // The start tool on the first barline removes the ending numbers together with the stop on the
    // second. The stop tool removes the stop alone, so the number mask stays 1.
    const struct {
        const char* pszName;
        int nTool;
        DWORD dwEndingsAfter;
    } cases[] = {{"start of the ending", TOOL_ENDING_START, 0}, {"end of the ending", TOOL_ENDING_STOP, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Both marks are set before the snapshot in each pass, so each tool starts from a complete
        // ending: numbers on the first barline and a stop on the second.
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

// The first bar holds only its signatures, which the merged bar keeps:
// with the item's between-bars mark it also keeps the later bar's width,
// without the mark it takes both widths.
TEST_F(EraseByClickTest, DeletingABarlineAfterABarOfSignaturesCarriesThemAndKeepsTheWidth)
{
    CSystemManager& systems = *document.score.GetPart(0)->GetSystemManager();
    // Emptied on every staff, because the bar is shared by all of them and notes left on one staff
    // would mean that it no longer holds signatures only.
    for (int nStaff = 0; nStaff < systems.GetStaffCount(); ++nStaff)
        Measure(nStaff, 0)->ClearContentsExcept(nullptr, {CClefChunk::TAG, CKeySignatureChunk::TAG});
    Measure(0, 0)->GetKeySignature()->Change(nullptr, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
    document.score.InvalidateLayout(nullptr);
    ASSERT_TRUE(systems.GetSystem(0)->StartsTimeSignature());
    const int nFirstWidth = systems.GetSystem(0)->GetWidth();
    const int nSecondWidth = systems.GetSystem(1)->GetWidth();
    // With a first width of 0 both cases would expect the same number, and the test could not tell
    // them apart.
    ASSERT_NE(nFirstWidth, 0);
    // The mark also asks the system-end question, answered OK.
    SetMessageBoxHook([](QMessageBox&) { return QMessageBox::Ok; });
    const struct {
        WORD nFlags;
        int nWidth;
    } cases[] = {{0x8, nSecondWidth}, {0, nFirstWidth + nSecondWidth}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item flags " << c.nFlags);
        // Looked up anew in each pass, since the merge removed the barline and the undo brought it
        // back; the same goes for its display item.
        CBarlineChunk* pBarline = systems.GetSystem(0)->GetRightBarline();
        ASSERT_NE(pBarline, nullptr);
        CLayoutStaffRow& row = Row(1);
        row.EnsureItemsBuilt();
        CDisplayItem* pItem = pBarline->FindDisplayItem(&row);
        ASSERT_NE(pItem, nullptr);
        // Clears bits 0x4 and 0x8 before setting the case's own. An item that had 0x4 gives 0x8 in
        // the first case and 0 in the second, so the result does not depend on how the row marked
        // it.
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
        // The next case needs two bars again, so the loop stops here if the undo did not split
        // them.
        ASSERT_EQ(systems.GetSystemCount(), 2);
    }
}

// The editing document with its MIDI model built from the score.
class EraseMidiDocument : public EraseDocument {
public:
    // midi is a member and so is built after the base class, which means that it takes no part in
    // what the base constructor does. It is only attached here; the test fills it with
    // SyncWithScore.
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
    // Has to follow the creation of the chunk: the sync gives the program change its MIDI event,
    // which the tool is then to delete.
    document.midi.SyncWithScore(&document.score);
    const CMidiTrackEvent* pEvent = pProgram->GetMidiEvent();
    ASSERT_NE(pEvent, nullptr);
    const CMidiMeasure* pMidiMeasure = pEvent->GetMeasure();
    // The event may no longer exist after the erase, so its id and its MIDI bar are noted now and
    // the later checks search by id instead of using pEvent.
    const int nEventId = pEvent->GetObjectId();
    ASSERT_NE(pMidiMeasure, nullptr);
    EraseView view;
    // Built on the document's score and manager and on the view, so it is declared after them and
    // is destroyed first.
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
    // MakeClickRecord turns the device point into the logical one that EraseAtPoint expects. The
    // point lies at the left edge of the item that was made current above.
    context.EraseAtPoint(context.MakeClickRecord(CPoint(paint.ToDevice(row.GetLeft() + pItem->GetLeft()),
                                                        paint.StepToY(PITCH_MIDDLE_LINE)),
                                                 0)
                             .ptLogical);
    EXPECT_EQ(pMidiMeasure->FindEventById(nEventId), nullptr) << "the event is gone";
    EXPECT_EQ(pProgram->GetMidiEvent(), nullptr);
    // The tool deletes in the MIDI model only: the chunk remains in the bar but has lost its link
    // to an event. The change still counts as one step in the history.
    EXPECT_EQ(pMeasure->FindChunkByTag(CProgramChangeChunk::TAG), pProgram) << "the chunk stays";
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
    document.history.Undo();
    EXPECT_NE(pMidiMeasure->FindEventById(nEventId), nullptr) << "undo brings the event back";
}

} // namespace
} // namespace tv
