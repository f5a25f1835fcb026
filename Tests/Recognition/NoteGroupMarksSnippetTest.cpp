// The marks of a rendered snippet (accents, strong accents, tenutos,
// staccatos, fermatas above and below, the bowings, and both mordents
// above and below), searched around the note groups the trained nets
// located: each printed mark reported as found on its side, found on the
// other side or missed, and every mark found that is not printed.

#include "SnippetPassRun.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RecogList.h"
#include "../Score/ScorePageTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tv {
namespace {

// The mark bits of a group by the truth's mark names: the above bit, the
// below bit (the bowings have one bit each, both above).
const std::map<QString, std::pair<int, int>>& SnippetMarkBits()
{
    static const std::map<QString, std::pair<int, int>> bits = {
        {QStringLiteral("accent"), {CLocStem::markAccentAbove, CLocStem::markAccentBelow}},
        {QStringLiteral("strong-accent"), {CLocStem::markStrongAccentAbove, CLocStem::markStrongAccentBelow}},
        {QStringLiteral("tenuto"), {CLocStem::markTenutoAbove, CLocStem::markTenutoBelow}},
        {QStringLiteral("staccato"), {CLocStem::markStaccatoAbove, CLocStem::markStaccatoBelow}},
        {QStringLiteral("fermata"), {CLocStem::markFermataAbove, CLocStem::markFermataBelow}},
        {QStringLiteral("up-bow"), {CLocStem::markUpBow, CLocStem::markUpBow}},
        {QStringLiteral("down-bow"), {CLocStem::markDownBow, CLocStem::markDownBow}},
        {QStringLiteral("inverted-mordent"), {CLocStem::markInvertedMordentAbove, CLocStem::markInvertedMordentBelow}},
        {QStringLiteral("mordent"), {CLocStem::markMordentAbove, CLocStem::markMordentBelow}},
    };
    return bits;
}

// The name and side of a mark bit.
std::string SnippetMarkName(int nBit)
{
    for (const auto& [name, pair] : SnippetMarkBits()) {
        if (pair.first == nBit && pair.second == nBit)
            return name.toStdString();
        if (pair.first == nBit)
            return name.toStdString() + " above";
        if (pair.second == nBit)
            return name.toStdString() + " below";
    }
    return "bit " + std::to_string(nBit);
}

// A note of the snippet left to right: its pitch (132 the middle line of
// the treble staff) and its printed mark bits.
struct TSnippetMarkedNote {
    int pitch = 0;
    int marks = 0;
};

std::vector<TSnippetMarkedNote> KnownMarkedNotes(const QJsonObject& facts)
{
    std::vector<TSnippetMarkedNote> notes;
    for (const QJsonValue& value : facts[QStringLiteral("notes")].toArray()) {
        const QJsonObject note = value.toObject();
        const int index = static_cast<int>(QStringLiteral("CDEFGAB").indexOf(note[QStringLiteral("step")].toString()));
        TSnippetMarkedNote known;
        known.pitch = 132 + note[QStringLiteral("octave")].toInt() * 7 + index - (4 * 7 + 6);
        for (const QJsonValue& mark : note[QStringLiteral("marks")].toArray()) {
            const QJsonObject object = mark.toObject();
            const auto& bits = SnippetMarkBits().at(object[QStringLiteral("mark")].toString());
            known.marks |= 1 << (object[QStringLiteral("above")].toBool() ? bits.first : bits.second);
        }
        notes.push_back(known);
    }
    return notes;
}

// The located groups of the first staff left to right with the marks
// their mark search finds (the bowings searched as well).
std::vector<TSnippetMarkedNote> FoundMarkedGroups(const QString& piece)
{
    std::vector<TSnippetMarkedNote> found;
    test::ObserveSnippetPass(piece, "ReconcileStems", [&](CLocMgrSet& set) {
        if (set.GetStaveCount() < 1)
            return;
        // Over the settings of the page's worker.
        page_test::SettingsScope settings;
        settings.SetInternalBool(SETTING_RECOGNIZE_BOWINGS, true);
        CLocStaveData& data = *set.GetStaveData(0);
        for (int i = data.stemCount - 1; i >= 0; --i) {
            CLocStem& stem = data.stems[i];
            if (!stem.located || stem.noteCount == 0)
                continue;
            try {
                stem.FindMarks(data.params);
            } catch (const CLocExc&) {
            }
            found.push_back({stem.order[0]->pitch, stem.marks});
        }
    });
    return found;
}

TEST(NoteGroupSnippets, TheMarksOfTheSnippetComeOutOnTheirSide)
{
    const QString piece = QStringLiteral("pages/snippets/snippet-marks-300");
    const std::vector<TSnippetMarkedNote> known =
        KnownMarkedNotes(test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json"))));
    const std::vector<TSnippetMarkedNote> found = FoundMarkedGroups(piece);
    ASSERT_EQ(known.size(), 16u);
    ASSERT_EQ(found.size(), known.size()) << "every note is located";
    int nRight = 0;
    int nOtherSide = 0;
    int nMissed = 0;
    int nExtra = 0;
    for (size_t i = 0; i < known.size(); ++i) {
        EXPECT_EQ(found[i].pitch, known[i].pitch) << "note " << i;
        for (int nBit = 0; nBit < 16; ++nBit) {
            if ((known[i].marks & (1 << nBit)) == 0)
                continue;
            const std::string name = SnippetMarkName(nBit);
            std::string verdict = "missed";
            if (found[i].marks & (1 << nBit)) {
                verdict = "found";
                ++nRight;
            } else {
                // The pair's other bit: the same mark on the other side.
                const int nOther = nBit >= CLocStem::markFermataAbove ? nBit ^ 1 : nBit;
                if (nOther != nBit && (found[i].marks & (1 << nOther)) != 0) {
                    verdict = "found on the other side";
                    ++nOtherSide;
                } else {
                    ++nMissed;
                }
            }
            std::printf("note %2zu %s: %s\n", i + 1, name.c_str(), verdict.c_str());
        }
        for (int nBit = 0; nBit < 16; ++nBit) {
            const bool bPrinted = (known[i].marks & (1 << nBit)) != 0 ||
                                  (nBit >= CLocStem::markFermataAbove && (known[i].marks & (1 << (nBit ^ 1))) != 0);
            if ((found[i].marks & (1 << nBit)) != 0 && !bPrinted) {
                std::printf("note %2zu %s: found, not printed\n", i + 1, SnippetMarkName(nBit).c_str());
                ++nExtra;
            }
        }
    }
    std::printf("marks: %d found, %d on the other side, %d missed, %d found not printed\n", nRight, nOtherSide,
                nMissed, nExtra);
    RecordProperty("marks_found", nRight);
    RecordProperty("marks_other_side", nOtherSide);
    RecordProperty("marks_missed", nMissed);
    RecordProperty("marks_extra", nExtra);
    EXPECT_EQ(nOtherSide, 0);
    // 15 of the 16 when written: the strong accent across the top line was
    // missed (and the zigzags' peaks were taken for accents and wedges).
    EXPECT_GE(nRight, 15);
}

} // namespace
} // namespace tv
