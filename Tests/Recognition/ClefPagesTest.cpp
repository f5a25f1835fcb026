// The clef passes on engraved pages: the key pages' staves open with
// treble, bass, alto and tenor clefs.

#include "Recognition/ClefDetection.h"

#include "GeneratedPages.h"
#include "Recognition/MeasureAreas.h"
#include "RecognitionWorkerPage.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace tv::test {
namespace {

int ClefCodeOfName(const std::string& clef)
{
    return clef == "treble" ? CLEF_CODE_TREBLE
           : clef == "bass" ? CLEF_CODE_BASS
           : clef == "alto" ? CLEF_CODE_ALTO
           : clef == "tenor" ? CLEF_CODE_TENOR
           : clef == "mezzosoprano" ? CLEF_CODE_C_LINE2
           : clef == "percussion" ? CLEF_CODE_PERCUSSION
                                  : CLEF_CODE_NONE;
}

// A page of the test data with its staves found, and the clef passes'
// work buffers.
class ClefPage {
public:
    explicit ClefPage(const QString& path)
    {
        m_loaded.facts = ReadPageFacts(TestDataPath(path + QStringLiteral(".json")));
        const QString folder = path.left(path.lastIndexOf('/') + 1);
        m_loaded.LoadImage(TestDataPath(folder + m_loaded.facts[QStringLiteral("image")].toString()));
        const BITMAPINFOHEADER& header = *m_loaded.info.pBitmapHeader;
        recognizer.SetResolution(m_loaded.facts[QStringLiteral("dpi")].toInt());
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        recognizer.FindStaves(PageBitsOf(header));
        const size_t side = 4 * size_t(std::max(header.biWidth, header.biHeight));
        m_columns.resize(side);
        m_scratch.resize(side);
        m_changes.resize(3004);
        m_list.v = m_changes.data();
        m_list.Clear();
        work = TClefWork{m_columns.data(), m_scratch.data(), &m_list};
    }

    const QJsonObject& Facts() const { return m_loaded.facts; }
    TStaffTable& Table() { return *recognizer.GetStaffTable(); }
    // The found staff whose top line lies within a spacing of y; -1 for none.
    int StaffAt(int y)
    {
        for (int i = 0; i < Table().staffCount(); ++i)
            if (std::abs(Table().records[i].knots[0].lineY(0) - y) <= Table().records[i].lineSpacing())
                return i;
        return -1;
    }

    CPageRecognizer recognizer;
    TClefWork work;

private:
    LoadedGeneratedPage m_loaded;
    std::vector<int16_t> m_columns;
    std::vector<int16_t> m_scratch;
    std::vector<int16_t> m_changes;
    TShortBoxList m_list{nullptr};
};

// Every staff start of the key pages: 60 staves, 15 of each clef.
TEST(ClefPages, EveryStaffStartClefOfTheKeyPagesIsFound)
{
    int nStaves = 0;
    for (const char* clef : {"treble", "bass", "alto", "tenor"}) {
        for (const char* kind : {"flats", "sharps"}) {
            const QString name = QStringLiteral("pages/keys/keys-%1-%2").arg(clef, kind);
            ClefPage page(name);
            const QJsonArray staves = page.Facts()[QStringLiteral("staves")].toArray();
            for (int s = 0; s < staves.size(); ++s) {
                const QJsonObject staff = staves[s].toObject();
                SCOPED_TRACE(name.toStdString() + " staff " + std::to_string(s));
                const int top = staff[QStringLiteral("lines")].toArray()[0].toObject()[QStringLiteral("knots")]
                                    .toArray()[0]
                                    .toArray()[1]
                                    .toInt();
                const int i = page.StaffAt(top);
                ASSERT_GE(i, 0);
                SelectWalkStaff(page.Table(), i);
                TShortRect box{};
                const int code = page.recognizer.ScoreStaffStartSymbol(box, page.work, page.Table().records[i], i);
                EXPECT_EQ(code, ClefCodeOfName(staff[QStringLiteral("clef")].toString().toStdString()));
                const QJsonArray range = staff[QStringLiteral("clef_range")].toArray();
                EXPECT_LT(box.left, range[1].toInt());
                EXPECT_GT(box.right, range[0].toInt());
                EXPECT_GE(box.left, page.Table().records[i].leftX());
                ++nStaves;
            }
        }
    }
    EXPECT_EQ(nStaves, 60);
}

} // namespace
} // namespace tv::test
