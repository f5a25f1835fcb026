#include "Score/Pagging/MusicFont.h"
#include "TestData.h"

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
    const unsigned table[] = {
        0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x45, 0x44, 0x4F, 0x4D, 0x46, 0x47, 0x48, 0x49,
        0x4A, 0x54, 0x55, 0x56, 0x57, 0x58, 0x6F, 0x70, 0x71, 0x6C, 0x6D, 0x6E, 0x43, 0x72, 0xA0, 0x73, 0xA1, 0x74,
        0xA2, 0x75, 0xA3, 0x76, 0xA4, 0x6A, 0x6B, 0x62, 0x61, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x42, 0x50,
        0x51, 0x52, 0x53, 0x77, 0x78, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x7E, 0x7C, 0x7A, 0x9B, 0x9C,
        0x9D, 0x9E, 0x8F, 0x90, 0x91, 0x92, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x5B, 0x3A,
        0x3B, 0x7B, 0x24, 0x25, 0x5E, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0x81, 0x82, 0x83,
        0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x4B, 0x59, 0x7D, 0x8B, 0xB3, 0x79, 0xB1, 0xB2, 0x21, 0xB4, 0xB5,
        0xB6, 0xB7, 0x60, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8,
        0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0};
    std::set<unsigned> codes(std::begin(table), std::end(table));
    codes.insert({0x3E, 0x40});
    return codes;
}

// Staff space 20 pixels: the em is 440/75 of it, as the score fonts make it.
constexpr int SPACE = 20;
constexpr int EM = SPACE * 440 / 75;

QFont MusicFont()
{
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
    QImage image(EM * 4, EM * 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QPoint origin(EM, EM * 2);
    {
        QPainter painter(&image);
        painter.setFont(MusicFont());
        painter.setPen(Qt::black);
        painter.drawText(origin, QString(QChar(0xF000 + code)));
    }
    int x0 = image.width(), x1 = -1, y0 = image.height(), y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    if (x1 < 0)
        return {};
    return {double(x0 - origin.x()) / SPACE, double(x1 - origin.x()) / SPACE, double(origin.y() - y1) / SPACE,
            double(origin.y() - y0) / SPACE};
}

TEST(MusicFontTest, RegistersTheResourceFontOnceWithEveryRequiredGlyph)
{
    ASSERT_TRUE(QFile::exists(":/fonts/Corvina12.ttf"));
    const int nId = RegisterMusicFont();
    ASSERT_GE(nId, 0);
    EXPECT_EQ(nId, RegisterMusicFont());
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(nId), QStringList{"Corvina12"});

    const QFontMetricsF metrics(MusicFont());
    ASSERT_EQ(QFontInfo(MusicFont()).family(), "Corvina12");
    for (unsigned code : RequiredCodes()) {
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
        EXPECT_NEAR(value, c.value, 0.1);
    }

    // The G clef curls around line 2, its baseline, and reaches above the
    // staff's top line (4 spaces up) and below its bottom line.
    const Ink clef = InkOf(0x6F);
    EXPECT_GT(clef.top, 4.0);
    EXPECT_LT(clef.bottom, -1.0);
    // Heads align to the stem: the advance ends at the ink's right edge.
    const QFontMetricsF metrics(MusicFont());
    EXPECT_NEAR(metrics.horizontalAdvance(QChar(0xF04D)) / SPACE, InkOf(0x4D).right, 0.1);
}

// Needs the generator's packages, which the build does not install.
TEST(MusicFontTest, GeneratorMakesTheSameFileTwice)
{
    const QString strScript = QDir(TestDataPath("../../Tools/music-font")).absoluteFilePath("make_music_font.py");
    QProcess check;
    check.start("/usr/bin/python3", {"-c", "import fontforge"});
    if (!check.waitForFinished(60000) || check.exitCode() != 0
        || QDir("/usr/share/lilypond").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        GTEST_SKIP() << "python3-fontforge or lilypond-fonts is not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray outputs[2];
    for (int i = 0; i < 2; ++i) {
        const QString strOut = dir.filePath(QString::number(i));
        QProcess run;
        run.start("/usr/bin/python3", {strScript, strOut});
        ASSERT_TRUE(run.waitForFinished(120000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        QFile file(strOut + "/Corvina12.ttf");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        outputs[i] = file.readAll();
    }
    EXPECT_FALSE(outputs[0].isEmpty());
    EXPECT_EQ(outputs[0], outputs[1]);
}

} // namespace
} // namespace tv
