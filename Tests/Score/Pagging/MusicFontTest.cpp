/*
 * Checks the music font by itself: its registration from the embedded resource, the position of
 * its glyphs' ink, and its generator script. Glyphs are measured by drawing them with QPainter at
 * a 20-pixel staff space and scanning the dark pixels, so expected positions read as staff spaces
 * rather than font units. The offsets tested here must stay in step with those in the drawing
 * code, since a glyph that moves in the font moves on the score too. The generator test runs
 * external Python processes and compares the font files byte for byte.
 */
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/ScoreFonts.h"
#include "../../TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tv {
namespace {

// The glyph codes the drawing code uses: every byte of its glyph table and
// the two metronome notes.
std::set<unsigned> RequiredCodes()
{
    // A set, so a code that fills several table slots is checked once.
    std::set<unsigned> codes;
    for (int i = 0; i < CScoreFonts::GLYPH_COUNT; ++i)
        codes.insert(CScoreFonts::GlyphCode(i));
    codes.insert({0x3E, 0x40});
    return codes;
}

// Staff space 20 pixels: the em is 440/75 of it, as the score fonts make it.
constexpr int FONT_SPACE = 20;
// Multiplying first matters in integer arithmetic: 20 * 440 / 75 is 8800 / 75 = 117, while 20 *
// (440 / 75) would give 100.
constexpr int EM = FONT_SPACE * 440 / 75;

QFont MusicFont()
{
    // A pixel size keeps the measurements independent of the paint device's resolution, which a
    // point size would not.
    QFont font("Corvina12");
    font.setPixelSize(EM);
    return font;
}

// The ink of one glyph drawn at the origin, in staff spaces, y up.
struct Ink {
    double left = 0, right = 0, bottom = 0, top = 0;
};

Ink InkOf(unsigned code)
{
    // At EM 117 the image is 468 pixels square with the origin at (117, 234), leaving 5.85 spaces
    // to the left and 11.7 both above and below the baseline. Ink beyond that would be clipped and
    // measured short.
    QImage image(EM * 4, EM * 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QPoint origin(EM, EM * 2);
    {
        // The inner scope ends painting before the pixels are read.
        QPainter painter(&image);
        painter.setFont(MusicFont());
        painter.setPen(Qt::black);
        painter.drawText(origin, QString(QChar(0xF000 + code)));
    }
    // The bounds start inverted so the first dark pixel sets all four; x1 and y1 are exclusive.
    int x0 = image.width(), x1 = -1, y0 = image.height(), y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    // No dark pixel was found, so the starting bounds must not be converted into an extent.
    if (x1 < 0)
        return {};
    // Image rows grow downward, so y is subtracted from the origin and the lower row edge y1
    // becomes the bottom. A head inked on rows 214 to 233 has y0 = 214 and y1 = 234, giving bottom
    // 0 and top 20 / 20 = 1.
    return {double(x0 - origin.x()) / FONT_SPACE, double(x1 - origin.x()) / FONT_SPACE, double(origin.y() - y1) / FONT_SPACE,
            double(origin.y() - y0) / FONT_SPACE};
}

TEST(MusicFontTest, RegistersTheResourceFontOnceWithEveryRequiredGlyph)
{
    ASSERT_TRUE(QFile::exists(":/fonts/Corvina12.ttf"));
    const int nId = RegisterMusicFont();
    ASSERT_GE(nId, 0);
    // A repeated call must hand back the same id instead of registering the font again.
    EXPECT_EQ(nId, RegisterMusicFont());
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(nId), QStringList{"Corvina12"});

    const QFontMetricsF metrics(MusicFont());
    // Qt quietly substitutes another family when the requested one is missing, so this must hold
    // before the metrics below mean anything.
    ASSERT_EQ(QFontInfo(MusicFont()).family(), "Corvina12");
    for (unsigned code : RequiredCodes()) {
        // The trace prints the code in decimal: 0x4D appears as 77.
        SCOPED_TRACE(code);
        EXPECT_TRUE(metrics.inFontUcs4(0xF000 + code));
        EXPECT_GT(metrics.horizontalAdvance(QChar(0xF000 + code)), 0);
    }
}

// Where a glyph's ink lands relative to the point it is drawn at, in staff
// spaces: the drawing code's offsets rely on these.
TEST(MusicFontTest, GlyphsLandWhereTheDrawingCodeExpectsThem)
{
    enum Edge { Bottom, Top, Middle, Left };
    struct Case {
        unsigned code;
        Edge edge;
        double value;
        const char* what;
    } const cases[] = {
        {0x4D, Bottom, 0.0, "filled head stands on the baseline"},
        {0x4D, Top, 1.0, "filled head is one space tall"},
        {0x4D, Left, 0.0, "filled head starts at the origin"},
        {0x4F, Middle, 0.5, "open head"},
        {0x44, Middle, 0.5, "whole note"},
        {0x45, Middle, 0.75, "breve, drawn a quarter space lower"},
        {0x5B, Middle, 0.25, "grace head"},
        {0x48, Top, 3.0, "up flags hang from 3 spaces"},
        {0x48, Left, 0.0, "flags start at the stem's left edge"},
        {0x56, Bottom, 0.5, "down flags rise from half a space"},
        {0x31, Bottom, 0.0, "digits stand on the baseline"},
        {0x38, Top, 2.0, "digits are two spaces tall"},
        {0x6A, Bottom, 0.0, "common time fills two spaces"},
        {0x6A, Top, 2.0, "common time fills two spaces"},
        {0x72, Middle, 0.0, "sharp centred on its step"},
        {0x76, Middle, 0.0, "natural centred on its step"},
        {0x50, Middle, 0.0, "tenuto centred on its step"},
        {0xB3, Middle, 0.0, "percussion clef centred on the middle line"},
        {0x42, Middle, 1.0 / 3, "dot a third of a space up"},
        {0x61, Top, 0.0, "whole rest hangs from the baseline"},
        {0x63, Bottom, 0.0, "half rest stands on the baseline"},
        {0x7B, Middle, 0.75, "multi-measure rest on the middle line"},
        {0x59, Middle, 1.0, "pedal star a space up"},
        {0x5E, Middle, 0.0, "trill line on the baseline"},
        {0x8F, Bottom, 0.0, "tremolo strokes rise from the baseline"},
        {0x60, Middle, 2.35 / 2, "arpeggio wave fills its 2.35 space period"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ink ink = InkOf(c.code);
        const double value = c.edge == Bottom ? ink.bottom
                             : c.edge == Top  ? ink.top
                             : c.edge == Left ? ink.left
                                              : (ink.bottom + ink.top) / 2;
        // A tenth of a space is 2 pixels here, enough to absorb rounding and antialiasing. For the
        // breve, a middle of 0.75 less the quarter space it is lowered by gives 0.5, the same
        // middle as the other full-size heads.
        EXPECT_NEAR(value, c.value, 0.1);
    }

    // The G clef curls around line 2, its baseline, and reaches above the
    // staff's top line (4 spaces up) and below its bottom line.
    const Ink clef = InkOf(0x6F);
    EXPECT_GT(clef.top, 4.0);
    EXPECT_LT(clef.bottom, -1.0);
    // Heads align to the stem: the advance ends at the ink's right edge.
    const QFontMetricsF metrics(MusicFont());
    EXPECT_NEAR(metrics.horizontalAdvance(QChar(0xF04D)) / FONT_SPACE, InkOf(0x4D).right, 0.1);
}

// Needs the generator's packages, which the build does not install.
TEST(MusicFontTest, GeneratorMakesTheSameFileTwice)
{
    const QString strScript = QDir(TestDataPath("../../Tools/music-font")).absoluteFilePath("make_music_font.py");
    QProcess check;
    check.start("/usr/bin/python3", {"-c", "import fontforge"});
    // The wait also fails if Python cannot be started, and a failed import gives a nonzero exit
    // code. A missing directory lists as empty, so each absent dependency skips the test instead
    // of failing it.
    if (!check.waitForFinished(60000) || check.exitCode() != 0
        || QDir("/usr/share/lilypond").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        GTEST_SKIP() << "python3-fontforge or lilypond-fonts is not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray outputs[2];
    for (int i = 0; i < 2; ++i) {
        // Each run writes to its own directory, "0" or "1", so the second result cannot be a file
        // left by the first.
        const QString strOut = dir.filePath(QString::number(i));
        QProcess run;
        run.start("/usr/bin/python3", {strScript, strOut});
        ASSERT_TRUE(run.waitForFinished(120000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        QFile file(strOut + "/Corvina12.ttf");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        outputs[i] = file.readAll();
    }
    // Two empty files would compare equal, so emptiness is ruled out first.
    EXPECT_FALSE(outputs[0].isEmpty());
    EXPECT_EQ(outputs[0], outputs[1]);
}

} // namespace
} // namespace tv
