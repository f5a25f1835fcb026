/*
 * Holds each generated page against its facts file: size, resolution, number of staves, and ink
 * under the recorded staff lines. List lengths and bounds are asserted before anything is indexed
 * with them. A failed ASSERT ends the whole test and leaves the later pages unchecked, while a
 * failed EXPECT lets it go on.
 */
#include "GeneratedPages.h"

#include "Recognition/ImageToolkit/BilevelPixels.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace tv::test {
namespace {

// Each facts file agrees with its page: the size and resolution, the staves
// the systems promise, and ink on every row recorded for a staff line.
TEST(GeneratedPages, FactsAgreeWithTheirPages)
{
    const QStringList paths = GeneratedPageFacts();
    ASSERT_FALSE(paths.isEmpty());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QJsonObject facts = ReadPageFacts(path);
        ImagePtr page = ReadFactsPage(path, facts);
        ASSERT_TRUE(page);
        const int width = GetImageWidth(page.get());
        const int height = GetImageHeight(page.get());
        EXPECT_EQ(width, facts[QStringLiteral("width")].toInt());
        EXPECT_EQ(height, facts[QStringLiteral("height")].toInt());
        EXPECT_EQ(GetXResolution(page.get()), facts[QStringLiteral("dpi")].toInt());

        int promised = 0;
        for (const QJsonValue system : facts[QStringLiteral("systems")].toArray())
            promised += system[QStringLiteral("staves")].toInt();
        const QJsonArray staves = facts[QStringLiteral("staves")].toArray();
        EXPECT_EQ(staves.size(), promised);

        // Carried over from staff to staff, so the facts must list staves, and lines within them,
        // from the top of the page down. Starting at -1 lets the first line lie on row 0.
        int previousTop = -1;
        for (const QJsonValue staff : staves) {
            const QJsonArray lines = staff[QStringLiteral("lines")].toArray();
            ASSERT_EQ(lines.size(), 5);
            for (const QJsonValue line : lines) {
                const QJsonArray knots = line[QStringLiteral("knots")].toArray();
                ASSERT_EQ(knots.size(), 17);
                const int middleTop = knots[8][1].toInt();
                EXPECT_GT(middleTop, previousTop);
                previousTop = middleTop;
                for (const QJsonValue knot : knots) {
                    const int x = knot[0].toInt();
                    const int top = knot[1].toInt();
                    const int bottom = knot[2].toInt();
                    // The pixel read below computes a row address directly, so a knot outside the
                    // page has to stop the test here.
                    ASSERT_TRUE(x >= 0 && x < width && top >= 0 && top <= bottom && bottom < height);
                    EXPECT_LE(bottom - top, 6);
                    for (int y = top; y <= bottom; ++y)
                        EXPECT_TRUE(GetBilevelPixel(page->pTopRow - y * page->nStride, x)) << x << "," << y;
                }
            }
        }
    }
}

} // namespace
} // namespace tv::test
