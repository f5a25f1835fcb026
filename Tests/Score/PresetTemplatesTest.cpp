/*
 * Holds each built-in system template to two results: the template file stored in the resources
 * must match the generator's bytes exactly, and loading the preset into a fresh score must give
 * its staves, clefs, bracket flags and bars. The same template entry feeds the generator, the
 * loader and the expected values. A change to the template list or the generator therefore needs
 * the stored files made again, or the byte comparison fails.
 */
#include "PresetScores.h"

#include "GridTestSupport.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NewRirSettings.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePageList.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/TextChunk.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// Each preset with a score file starts a new score with the preset's staves,
// brackets, clefs and bars; its file is what the generator makes of it.
TEST(PresetTemplates, EveryPresetLoadsItsLineUpAndIsTheGeneratorsOutput)
{
    const CSystemTemplateList list;
    // The custom template stands last, right behind the presets, so its index is also the number
    // of presets and the loop below can stop there.
    ASSERT_EQ(list.GetCount(), CUSTOM_SYSTEM_TEMPLATE + 1);
    for (int t = 0; t < CUSTOM_SYSTEM_TEMPLATE; ++t) {
        const CSystemTemplate& preset = *list.GetTemplate(t);
        SCOPED_TRACE(preset.name.GetString());
        QFile file(QString(":/templates/") + preset.file.GetString());
        // A failed ASSERT leaves the whole test, so the presets after the failing one are not
        // checked in that run.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        const std::vector<BYTE> made = MakePresetFile(preset, t);
        EXPECT_EQ(std::vector<BYTE>(stored.begin(), stored.end()), made);

        scoretest::FirstBarDocument document(1);
        CNewRirSettings settings;
        settings.systemType = t;
        CSystemTemplate custom = *list.GetTemplate(CUSTOM_SYSTEM_TEMPLATE);
        CScore score;
        ASSERT_TRUE(score.LoadTemplate(&document, settings, custom, CScorePageList(), list));
        // Loading must leave the chosen type as it was and not switch to another one.
        EXPECT_EQ(settings.systemType, t);
        ASSERT_EQ(score.GetPartCount(), 1);
        const CSystemManager& manager = *score.GetPart(0)->GetSystemManager();
        // The count is a product: 4 in the first systems entry and 3 measures would call for 12
        // systems.
        EXPECT_EQ(manager.GetSystemCount(), preset.systems[0] * preset.measures);
        ASSERT_EQ(manager.GetStaffCount(), preset.staffCount);
        for (int j = 0; j < preset.staffCount; ++j) {
            const tagSystemTemplateStaff& entry = preset.staves[static_cast<size_t>(j)];
            const CStaff& staff = *manager.GetStaff(j);
            EXPECT_EQ(staff.GetTemplateIndex(), entry.templateIndex) << "staff " << j;
            EXPECT_EQ(staff.GetFlags(), entry.brackets) << "staff " << j;
            const CMeasure& first = *staff.GetMeasure(0);
            ASSERT_NE(first.GetStartClef(), nullptr);
            int nClef = entry.clef;
            // Percussion wins over tablature and holds for all staves of the preset, while
            // tablature replaces the clef of the last staff alone: with two staves, staff 0 keeps
            // its entry's clef.
            if (preset.percussion)
                nClef = CClefChunk::kindPercussion;
            else if (preset.tablature && j == preset.staffCount - 1)
                nClef = CClefChunk::kindTablature;
            EXPECT_EQ(first.GetStartClef()->GetKind(), nClef) << "staff " << j;
        }
        EXPECT_EQ(manager.HasPercussionStaff(), preset.percussion);
        // The drum preset carries one text in its first measure; the others must have none.
        const size_t nHelp = preset.name == "IDR_ST_SYSTEM_DRUM" ? 1u : 0u;
        size_t nTexts = 0;
        for (const auto& pChunk : manager.GetFirstMeasure(FALSE)->GetChunks())
            nTexts += IsA<CTextChunk>(pChunk) ? 1u : 0u;
        EXPECT_EQ(nTexts, nHelp);
    }
}

} // namespace
} // namespace tv
