// A rendered snippet of grace notes and acciaccaturas before dotted notes,
// each followed by a note with a staccato: no augmentation dot is also read
// as a staccato, and the grace-note search in front of the located groups
// finds every grace note, at its own head's pitch, when the classifier
// takes each picture; how many the trained weights take is printed.

#include "SnippetPassRun.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrGraceNotes.h"
#include "Recognition/LocStaveData.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tv {
namespace {

const QString GRACE_DOTS_PIECE = QStringLiteral("pages/snippets/snippet-grace-dots-300");

int GraceNotesInTruth()
{
    int n = 0;
    const QJsonObject facts = test::ReadPageFacts(TestDataPath(GRACE_DOTS_PIECE + QStringLiteral(".json")));
    for (const QJsonValue& value : facts[QStringLiteral("notes")].toArray())
        n += value.toObject().contains(QStringLiteral("grace")) ? 1 : 0;
    return n;
}

bool GraceDotsIntersect(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Staccatos of the page whose box meets some head's augmentation dot, and
// the staccatos and dotted heads counted.
struct TStaccatoDotCount {
    int staccatos = 0;
    int dottedHeads = 0;
    int shared = 0;
};

TStaccatoDotCount CountStaccatoDots(CLocMgrSet& set)
{
    TStaccatoDotCount count;
    for (int s = 0; s < set.GetStaveCount(); ++s) {
        CLocStaveData& data = *set.GetStaveData(s);
        for (int i = 0; i < data.stemCount; ++i) {
            const CLocStem& stem = data.stems[i];
            for (int h = 0; h < stem.noteCount; ++h)
                count.dottedHeads += stem.notes[h].dots > 0 ? 1 : 0;
            for (int slot : {CLocStem::markStaccatoAbove, CLocStem::markStaccatoBelow}) {
                if ((stem.marks & (1 << slot)) == 0)
                    continue;
                ++count.staccatos;
                for (int j = 0; j < data.stemCount; ++j) {
                    const CLocStem& other = data.stems[j];
                    for (int h = 0; h < other.noteCount; ++h) {
                        if (other.notes[h].dots > 0 && GraceDotsIntersect(other.notes[h].dotsBox, stem.markBoxes[slot]))
                            ++count.shared;
                    }
                }
            }
        }
    }
    return count;
}

TEST(GraceDotsSnippet, NoAugmentationDotIsAlsoAStaccato)
{
    TStaccatoDotCount before;
    TStaccatoDotCount after;
    // The marks of the located groups as the group check finds them, then
    // the pass that settles the dots both claim.
    test::ObserveSnippetPass(GRACE_DOTS_PIECE, "ReconcileStems", [&](CLocMgrSet& set) {
        for (int s = 0; s < set.GetStaveCount(); ++s) {
            CLocStaveData& data = *set.GetStaveData(s);
            for (int i = 0; i < data.stemCount; ++i) {
                try {
                    if (data.stems[i].located && data.stems[i].noteCount > 0)
                        data.stems[i].FindMarks(data.params);
                } catch (const CLocExc&) {
                }
            }
        }
        before = CountStaccatoDots(set);
        set.ResolveStaccatoDots();
        after = CountStaccatoDots(set);
    });
    std::printf("staccatos %d, dotted heads %d, shared %d before the pass; staccatos %d, dotted heads %d, shared %d "
                "after it\n",
                before.staccatos, before.dottedHeads, before.shared, after.staccatos, after.dottedHeads, after.shared);
    EXPECT_GE(after.dottedHeads, 4);
    EXPECT_GE(after.staccatos, 2);
    EXPECT_EQ(after.shared, 0);
}

// A grace-note record's own pitch and that of the located group it covers
// most.
struct TSnippetGrace {
    int nPitch = 0;
    int nCoveredPitch = 0;
};

// The records left to right, found in front of copies of the located groups
// as the stem clean-up searches them, with the classifier's answers scripted
// or the trained weights'.
std::vector<TSnippetGrace> FindSnippetGraceNotes(bool bScripted)
{
    std::vector<TSnippetGrace> graces;
    test::ObserveSnippetPass(GRACE_DOTS_PIECE, "FindGraceNotes", [&](CLocMgrSet& set) {
        if (bScripted)
            set.SetGraceClassifier([](const CRect&) { return '1'; });
        CLocStaveData& data = *set.GetStaveData(0);
        for (int i = data.stemCount - 1; i >= 0; --i) {
            CLocStem copy = data.stems[i];
            try {
                copy.FindGraceNote(set.m_graceNotes, data.params);
            } catch (const CLocExc&) {
            }
        }
        set.m_graceNotes.Sort();
        for (int k = set.m_graceNotes.GetCount() - 1; k >= 0; --k) {
            const auto& record = static_cast<const CLocMgrGraceNotes::TGraceNotesData&>(set.m_graceNotes.GetAt(k));
            const TBox box = XYWHFromRect(record.m_rc);
            TSnippetGrace grace;
            grace.nPitch = record.m_notes.empty() ? -1 : record.m_notes[0].notes[0].pitch;
            int nBest = 0;
            for (int i = 0; i < data.stemCount; ++i) {
                const CLocStem& group = data.stems[i];
                const int nOverlap = BoxOverlapArea(box, XYWHFromRect(group.box));
                if (group.noteCount > 0 && nOverlap > nBest) {
                    nBest = nOverlap;
                    grace.nCoveredPitch = group.order[0]->pitch;
                }
            }
            graces.push_back(grace);
        }
    });
    return graces;
}

// Whether the wanted pitches come in order among the found records' own.
bool GraceDotsInOrder(const std::vector<int>& wanted, const std::vector<TSnippetGrace>& found)
{
    size_t j = 0;
    for (const TSnippetGrace& grace : found)
        j += j < wanted.size() && wanted[j] == grace.nPitch ? 1 : 0;
    return j == wanted.size();
}

TEST(GraceDotsSnippet, EveryGraceNoteIsFoundAtItsPitchWhenTheClassifierTakesEachPicture)
{
    // D5, C5, E5 and F4, each also located as a small group of its own.
    const std::vector<int> wanted = {134, 133, 135, 129};
    ASSERT_EQ(GraceNotesInTruth(), 4);
    const std::vector<TSnippetGrace> scripted = FindSnippetGraceNotes(true);
    const std::vector<TSnippetGrace> trained = FindSnippetGraceNotes(false);
    auto list = [](const std::vector<TSnippetGrace>& graces) {
        std::string text;
        for (const TSnippetGrace& grace : graces)
            text += " " + std::to_string(grace.nPitch);
        return text;
    };
    std::printf("grace-note records at pitch%s (scripted),%s (trained)\n", list(scripted).c_str(),
                list(trained).c_str());
    EXPECT_TRUE(GraceDotsInOrder(wanted, scripted));
    // The eighth C5 before the F4 acciaccatura has a stem short enough to
    // pass for a grace note's: at most that one more.
    EXPECT_LE(scripted.size(), wanted.size() + 1);
    // Each record's head is the one the group it covers found.
    for (const std::vector<TSnippetGrace>* pFound : {&scripted, &trained}) {
        for (const TSnippetGrace& grace : *pFound)
            EXPECT_EQ(grace.nPitch, grace.nCoveredPitch);
    }
}

} // namespace
} // namespace tv
