// Whole-note groups, arpeggios and the picture classifiers on the engraved
// grand-staff chord pages: whole-note chords on and beyond ledger lines,
// dotted, with grace notes, arpeggios across both staves, segno and coda.

#include "GeneratedPages.h"
#include "Recognition/ArpeggioLocator.h"
#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PictureClassifier.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/WholeNoteSet.h"
#include "RecognitionWorkerPage.h"

#include <QDir>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv::test {
namespace {

// The facts hold a box as left, top, width and height while CRect takes its edges, so [10, 20, 30,
// 5] becomes left 10, top 20, right 40, bottom 25.
CRect BoxOf(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return CRect(a[0].toInt(), a[1].toInt(), a[0].toInt() + a[2].toInt(), a[1].toInt() + a[3].toInt());
}

// A chord page loaded as the job loads it, its staves found and a block per
// staff set up.
class ChordPage {
public:
    explicit ChordPage(const QString& factsPath)
    {
        // The facts come first: the image's name and the resolution are both read from them below.
        m_loaded.facts = ReadPageFacts(factsPath);
        // The image's name is relative to the folder of the facts file, not to the test's working
        // directory.
        m_loaded.LoadImage(QFileInfo(factsPath).dir().filePath(facts()[QStringLiteral("image")].toString()));
        const BITMAPINFOHEADER& header = *m_loaded.info.pBitmapHeader;
        recognizer.SetResolution(facts()[QStringLiteral("dpi")].toInt());
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        // This call does the work as well as checking it, since it fills the staff table read
        // next. A constructor cannot hold gtest's ASSERT macros, so a failure here is recorded and
        // the set-up goes on.
        EXPECT_EQ(recognizer.FindStaves(PageBitsOf(header)), 1);
        const TStaffTable& table = *recognizer.GetStaffTable();
        EXPECT_EQ(table.staffCount(), facts()[QStringLiteral("staves")].toArray().size());
        // The loop runs to the table's own count, not the facts', so a page with too few staves
        // found still reads only records that exist.
        for (int s = 0; s < table.staffCount(); ++s)
            Set().InitStaveParams(s, &table.records[s], &recognizer.GetBitmap(), 20, 22, table.records[s].columnInk());
    }

    const QJsonObject& facts() const { return m_loaded.facts; }
    CLocMgrSet& Set() { return recognizer.GetLocMgrs(); }

    CPageRecognizer recognizer;

private:
    LoadedGeneratedPage m_loaded;
};

QStringList ChordPageFacts()
{
    QStringList paths;
    const QDir dir(TestDataPath(QStringLiteral("pages/chords")));
    // Sorting by name keeps the order of the pages, and so of the failure messages, the same from
    // run to run.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

TEST(ChordPages, WholeNoteCandidatesFromTheFactsGiveTheirGroupsAndLedgerLines)
{
    const QStringList paths = ChordPageFacts();
    // With no pages the loop below would pass without having tested anything.
    ASSERT_FALSE(paths.isEmpty());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ChordPage page(path);
        TWholeNoteSet notes(nullptr, &page.Set());
        const QJsonArray chords = page.facts()[QStringLiteral("chords")].toArray();
        // Counts the chords handed in for each staff, to be held against the groups that come out.
        std::vector<int> perStaff(static_cast<size_t>(notes.GetStaveCount()), 0);
        for (const QJsonValue chord : chords) {
            TWholeNoteCandidate candidate;
            const QJsonArray heads = chord[QStringLiteral("heads")].toArray();
            const QJsonArray positions = chord[QStringLiteral("positions")].toArray();
            // Heads and positions are parallel arrays: entry i of each describes the same note.
            for (int i = 0; i < heads.size(); ++i) {
                candidate.positions[i] = positions[i].toInt();
                candidate.boxes[i] = BoxOf(heads[i]);
            }
            candidate.count = static_cast<int>(heads.size());
            const int staff = chord[QStringLiteral("staff")].toInt();
            ASSERT_TRUE(notes.AddNote(staff, candidate));
            ++perStaff[static_cast<size_t>(staff)];
        }
        // The chords of all staves go in before this call, and the groups are read from the staff
        // data only after it.
        ASSERT_TRUE(notes.Finish());
        for (int s = 0; s < notes.GetStaveCount(); ++s) {
            SCOPED_TRACE(s);
            const CLocStaveData& data = *page.Set().GetStaveData(s);
            // This has to stop the test on a mismatch: the walk below takes one group for each
            // chord of the staff, and with fewer groups than chords k would drop below 0.
            ASSERT_EQ(data.stemCount, perStaff[static_cast<size_t>(s)]);
            // Right to left in the staff, left to right in the facts.
            int k = data.stemCount - 1;
            // The facts list the chords of all staves together, so k moves only for a chord of
            // staff s. With three chords on the staff, the first is held against stems[2] and the
            // last against stems[0].
            for (const QJsonValue chord : chords) {
                if (chord[QStringLiteral("staff")].toInt() != s)
                    continue;
                const CLocStem& group = data.stems[k--];
                const QJsonArray positions = chord[QStringLiteral("positions")].toArray();
                // The equal count together with the check of each position leaves no room for a
                // surplus note, as long as a chord's positions differ.
                EXPECT_EQ(group.noteCount, positions.size());
                for (const QJsonValue position : positions)
                    EXPECT_TRUE(const_cast<CLocStem&>(group).HasPitch(position.toInt())) << position.toInt();
                EXPECT_EQ(group.ledgerLines, chord[QStringLiteral("ledgers")].toInt())
                    << "chord at x " << group.box.left;
                EXPECT_EQ(group.stemless, 1);
            }
        }
    }
}

// Cuts each arpeggio of the facts into pieces, feeds them to the locator of the page's own set,
// and expects one entry for each arpeggio with the uncut box and both staves.
TEST(ChordPages, ArpeggioPiecesJoinAndReachBothStaves)
{
    for (const QString& path : ChordPageFacts()) {
        SCOPED_TRACE(path.toStdString());
        ChordPage page(path);
        TArpeggioLocator& arpeggios = page.Set().m_arpeggios;
        const QJsonArray facts = page.facts()[QStringLiteral("arpeggios")].toArray();
        ASSERT_FALSE(facts.isEmpty());
        for (const QJsonValue arpeggio : facts) {
            // Three pieces, 3 rows apart, as the routing finds a wavy line
            // cut by the staff lines' erasure.
            const CRect box = BoxOf(arpeggio[QStringLiteral("box")]);
            // A box of rows 0 to 100 gives a third of 33 and the pieces 0 to 33, 36 to 66 and 69
            // to 100. The last piece ends at the box's own bottom, so the remainder of the
            // division is not lost.
            const int third = box.Height() / 3;
            // All three pieces are offered under the first staff, so the last staff checked below
            // is never handed in.
            const int staff = arpeggio[QStringLiteral("staves")].toArray()[0].toInt();
            for (int k = 0; k < 3; ++k) {
                const int top = box.top + k * third + (k > 0 ? 3 : 0);
                const int bottom = k == 2 ? box.bottom : box.top + (k + 1) * third;
                // The result is 1 for a piece that joins an earlier one as well as for the piece
                // that begins an arpeggio.
                ASSERT_EQ(arpeggios.AddPiece(CRect(box.left, top, box.right, bottom), staff), 1);
            }
        }
        // Three pieces went in for each arpeggio, so this count holds only if they were joined and
        // no two arpeggios ran together.
        ASSERT_EQ(arpeggios.GetCount(), facts.size());
        for (int i = 0; i < facts.size(); ++i) {
            const QJsonArray staves = facts[i][QStringLiteral("staves")].toArray();
            // Entry i is held against arpeggio i, so the entries must keep the order in which the
            // arpeggios were offered.
            EXPECT_EQ(arpeggios.GetBox(i), BoxOf(facts[i][QStringLiteral("box")]));
            EXPECT_EQ(arpeggios.GetFirstStaff(i), staves.first().toInt()) << i;
            EXPECT_EQ(arpeggios.GetLastStaff(i), staves.last().toInt()) << i;
            // This checks the facts rather than the locator: an arpeggio on a single staff would
            // leave the reach across staves untested.
            EXPECT_EQ(staves.size(), 2) << "the arpeggios are joined across the grand staff";
        }
    }
}

TEST(ChordPages, TheClassifiersTellGraceNotesSegnoAndCoda)
{
    for (const QString& path : ChordPageFacts()) {
        SCOPED_TRACE(path.toStdString());
        ChordPage page(path);
        // A page whose facts have no such list gives an empty array in Qt, and the loop is
        // skipped.
        for (const QJsonValue grace : page.facts()[QStringLiteral("graces")].toArray()) {
            CImage image = CutPicture(page.recognizer.GetRuns(), BoxOf(grace[QStringLiteral("box")]));
            TLinearPictureClassifier classifier(TLinearPictureClassifier::setGraceNotes);
            // The classifier answers with a character, '1' for a slashed grace note and '2' for a
            // plain one.
            EXPECT_EQ(classifier.Classify(&image), grace[QStringLiteral("slashed")].toBool() ? '1' : '2')
                << "grace note at x " << BoxOf(grace[QStringLiteral("box")]).left;
        }
        for (const QJsonValue mark : page.facts()[QStringLiteral("marks")].toArray()) {
            CImage image = CutPicture(page.recognizer.GetRuns(), BoxOf(mark[QStringLiteral("box")]));
            TLinearPictureClassifier classifier(TLinearPictureClassifier::setSegnoCoda);
            // Any kind other than "segno" is expected to read as a coda, so a further kind of mark
            // in the facts would need a case of its own.
            EXPECT_EQ(classifier.Classify(&image), mark[QStringLiteral("kind")].toString() == "segno" ? 'S' : 'C');
        }
    }
}

} // namespace
} // namespace tv::test
