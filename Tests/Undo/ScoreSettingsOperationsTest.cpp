/*
 * Changes the settings a score keeps for itself, from tempo and header texts to its style,
 * template and drum tables, and checks that the undo history takes them back and puts them on
 * again. A change travels as an atom recorded in an open operation of the manager; closing the
 * operation gives the history one step. Some score methods do the recording when handed the
 * manager, while other tests build the atom and pass it to Record. Undo and Redo then walk the
 * steps newest first and back, with the score read in between.
 */
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/ScoreSettingsOperations.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace tv {
namespace {

class ScoreSettingsOperations : public testing::Test {
protected:
    // Records one atom in a step of its own.
    void Record(std::unique_ptr<CAtomOperation> pAtom)
    {
        // ASSERT_TRUE leaves a function by a plain return, so this helper has to stay void. The
        // operation must be open before the atom is handed over.
        manager.BeginOperation(44000);
        ASSERT_TRUE(manager.RecordOperation(std::move(pAtom)));
        manager.EndOperation();
    }

    CScore score;
    // The atoms here get the score by pointer, so the document needs no grid behind it.
    undotest::TestDocument document{nullptr};
    CObjectIdCounter counter;
    COperationHistory history{&document};
    // Declared last because it is given the addresses of the three members above; reverse
    // destruction order lets it go before them.
    COperationManager manager{&document, &history, &counter};
};

TEST_F(ScoreSettingsOperations, DefaultTempoIsOneStepUndoneAndRedone)
{
    // No BeginOperation surrounds this call, yet a step is expected below: given a manager,
    // SetDefaultTempo opens and closes its own.
    score.SetDefaultTempo(&manager, 3, 1, 60);
    int nUnit = 0, nDots = 0, nBpm = 0;
    score.GetDefaultTempo(nUnit, nDots, nBpm);
    EXPECT_EQ(nUnit, 3);
    EXPECT_EQ(nDots, 1);
    EXPECT_EQ(nBpm, 60);
    ASSERT_NE(history.GetCurrentOperation(), nullptr);
    EXPECT_STREQ(history.GetCurrentOperation()->GetName().GetString(), "Set default tempo");

    ASSERT_EQ(history.Undo(), 1);
    score.GetDefaultTempo(nUnit, nDots, nBpm);
    EXPECT_EQ(nUnit, DEFAULT_BEAT_UNIT);
    EXPECT_EQ(nDots, 0);
    EXPECT_EQ(nBpm, DEFAULT_BEATS_PER_MINUTE);
    ASSERT_EQ(history.Redo(), 1);
    score.GetDefaultTempo(nUnit, nDots, nBpm);
    EXPECT_EQ(nBpm, 60);

    // Without a manager the change is direct and nothing is recorded.
    score.SetDefaultTempo(nullptr, 5, 0, 90);
    score.GetDefaultTempo(nUnit, nDots, nBpm);
    EXPECT_EQ(nBpm, 90);
    // The unrecorded 90 leaves the history as the redo left it, so the tempo step is still there
    // to undo.
    EXPECT_EQ(history.Undo(), 1);
}

TEST_F(ScoreSettingsOperations, ParamAndHeaderTextsSwapBack)
{
    // The parameter makes the first step and the texts the second, so the undos below meet the
    // texts first.
    manager.BeginOperation(44000);
    score.SetParam(&manager, 0, 1);
    manager.EndOperation();
    EXPECT_EQ(score.GetParam(0), 1);

    // Set directly on the score, these texts add no step; they are the old values the atom has to
    // bring back.
    score.SetTitle("Old title");
    score.SetComposer("Same composer");
    // Only the title changes; undo restores both texts.
    Record(std::make_unique<COpScoreTitleComposer>(&score, "New title", "Same composer"));
    EXPECT_STREQ(score.GetTitle().GetString(), "New title");

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_STREQ(score.GetTitle().GetString(), "Old title");
    EXPECT_STREQ(score.GetComposer().GetString(), "Same composer");
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(score.GetParam(0), 0);
    ASSERT_EQ(history.Redo(), 1);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(score.GetParam(0), 1);
    EXPECT_STREQ(score.GetTitle().GetString(), "New title");
}

TEST_F(ScoreSettingsOperations, TextStylesAndTemplatesComeBackWhole)
{
    const int nStyles = score.GetTextStyles().GetSize();
    // The new table is built in a copy, so the score still has its nStyles entries when the atom
    // is recorded.
    CETextStyleMgr styles(score.GetTextStyles());
    tagETextStyle extra = styles.GetStyle(0);
    std::strcpy(extra.szName, "Extra");
    styles.Add(extra);
    Record(std::make_unique<COpScoreTextStylesChange>(&score, styles));
    EXPECT_EQ(score.GetTextStyles().GetSize(), nStyles + 1);

    auto pTemplates = std::make_unique<CInstrumentTemplateSet>(score.GetInstrumentTemplates());
    const short nTemplates = pTemplates->count;
    // Shrinking the set and renaming its first entry in one change makes undo restore both the
    // count and the contents.
    pTemplates->count = 1;
    pTemplates->templates[0].SetName("Lute");
    // Copied out before the change, because the entry it comes from is about to read "Lute".
    const CString strFirstName = score.GetInstrumentTemplates().templates[0].name;
    Record(std::make_unique<COpScoreVoicesChange>(&score, *pTemplates));
    EXPECT_EQ(score.GetInstrumentTemplates().count, 1);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(score.GetInstrumentTemplates().count, nTemplates);
    EXPECT_STREQ(score.GetInstrumentTemplates().templates[0].name, strFirstName.GetString());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(score.GetTextStyles().GetSize(), nStyles);
}

TEST_F(ScoreSettingsOperations, DrumTrackFindsItsPartAgainById)
{
    score.AddPart(std::make_unique<CPart>(41));
    CAutoDrumTrack drumTrack;
    drumTrack.AddPattern("Rock", 0);
    // The atom gets the part's id and not a pointer, which would go stale when the part is removed
    // below.
    Record(std::make_unique<COpScoreDrumTrack>(&score, drumTrack, 41));
    EXPECT_EQ(score.GetDrumTrackPart(), score.GetPart(0));
    EXPECT_EQ(score.GetDrumTrack().GetCount(), drumTrack.GetCount());

    // The part goes and comes back as another object with the same id.
    score.RemovePartAt(0);
    EXPECT_EQ(score.GetDrumTrackPart(), nullptr);
    // Undo has to work while the part is gone: it puts the empty drum track back without needing
    // the part.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(score.GetDrumTrack().GetCount(), 0);
    score.AddPart(std::make_unique<CPart>(41));
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(score.GetDrumTrackPart(), score.GetPart(0));

    // A part id that no longer exists plays in no part.
    Record(std::make_unique<COpScoreDrumTrack>(&score, drumTrack, 99));
    EXPECT_EQ(score.GetDrumTrackPart(), nullptr);
}

TEST_F(ScoreSettingsOperations, MergingAnotherScoresTablesIsOneUndoableChange)
{
    CScore other;
    CInstrumentTemplateSet& otherTemplates = other.GetInstrumentTemplates();
    otherTemplates.count = 2;
    otherTemplates.templates[0] = score.GetInstrumentTemplates().templates[0];
    // Entry 0 equals one the score already has and entry 1 differs from it by name, so the merge
    // has one template to reuse and one to add.
    otherTemplates.templates[1] = otherTemplates.templates[0];
    otherTemplates.templates[1].SetName("Theorbo");
    const short nTemplates = score.GetInstrumentTemplates().count;
    tagETextStyle extra = other.GetTextStyles().GetStyle(0);
    std::strcpy(extra.szName, "Marginalia");
    other.GetTextStyles().Add(extra);
    const int nStyles = score.GetTextStyles().GetSize();

    // Both merges share one operation, which is why a single Undo below shrinks both tables.
    manager.BeginOperation(44000);
    std::vector<int> indexMap;
    score.MergeInstrumentTemplates(other, &manager, indexMap);
    std::map<int, int> styleMap;
    score.MergeTextStyles(other, &manager, styleMap);
    manager.EndOperation();

    // The maps lead from an index in the other score to the index in this one. With five templates
    // here, the known one maps 0 to 0 and the new one maps 1 to 5, making six.
    ASSERT_EQ(indexMap.size(), 2u);
    EXPECT_EQ(indexMap[0], 0);
    EXPECT_EQ(indexMap[1], nTemplates);
    EXPECT_EQ(score.GetInstrumentTemplates().count, nTemplates + 1);
    EXPECT_EQ(styleMap.at(0), 0);
    // Both scores start with the same number of styles, so the added one sits at index nStyles in
    // the other table and lands at nStyles here too.
    EXPECT_EQ(styleMap.at(nStyles), nStyles);
    EXPECT_EQ(score.GetTextStyles().GetSize(), nStyles + 1);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(score.GetInstrumentTemplates().count, nTemplates);
    EXPECT_EQ(score.GetTextStyles().GetSize(), nStyles);
}

} // namespace
} // namespace tv
