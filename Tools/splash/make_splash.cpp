// Draws the splash images into the folder given, as Resources/splash/ holds
// them: the program's name over a staff with a clef and notes of the
// program's music font, one image per language of the user interface.

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 300;
// Pixels per staff space; the music font's em is 440/75 staff spaces.
constexpr double kSpace = 11.0;
constexpr double kMusicPixelSize = kSpace * 440.0 / 75.0;
constexpr double kStaffLeft = 40.0;
constexpr double kStaffRight = kWidth - 40.0;
constexpr double kBottomLine = 232.0;
// Code points of the music font: each glyph sits at U+F000 + its code.
constexpr char16_t kTrebleClef = 0xF06F;
constexpr char16_t kQuarterNote = 0xF03E;
constexpr char16_t kHalfNote = 0xF040;

struct Edition {
    const char* lpszFile;
    const char* lpszSubtitle;
};

const Edition kEditions[] = {
    {"TonviaSplash_eng.png", "Music scanning and notation"},
    {"TonviaSplash_ger.png", "Notenerkennung und Notensatz"},
};

// The y of a staff step: 0 is the bottom line, 8 the top line.
double StepY(int nStep)
{
    return kBottomLine - nStep * kSpace / 2.0;
}

void DrawStaff(QPainter& painter, const QFont& music)
{
    painter.setPen(QPen(QColor(40, 48, 72), 1.2));
    for (int nLine = 0; nLine < 5; ++nLine)
        painter.drawLine(QPointF(kStaffLeft, StepY(2 * nLine)), QPointF(kStaffRight, StepY(2 * nLine)));
    painter.setFont(music);
    painter.setPen(QColor(20, 24, 40));
    // The clef stands on its G line, the second from the bottom.
    painter.drawText(QPointF(kStaffLeft + 8.0, StepY(2)), QString(QChar(kTrebleClef)));
    // A rising phrase; a head stands on the baseline, so a head on a step
    // is drawn half a space below it.
    const struct {
        int nStep;
        char16_t glyph;
    } notes[] = {{-2, kQuarterNote}, {0, kQuarterNote}, {2, kQuarterNote}, {3, kQuarterNote},
                 {4, kHalfNote},     {5, kQuarterNote}, {6, kQuarterNote}, {7, kHalfNote}};
    double x = kStaffLeft + 70.0;
    for (const auto& note : notes) {
        painter.drawText(QPointF(x, StepY(note.nStep) + kSpace / 2.0), QString(QChar(note.glyph)));
        if (note.nStep < 0)
            painter.drawLine(QPointF(x - 4.0, StepY(-2)), QPointF(x + kSpace * 1.6, StepY(-2)));
        x += 44.0;
    }
    painter.setPen(QPen(QColor(20, 24, 40), 1.2));
    painter.drawLine(QPointF(kStaffRight, StepY(0)), QPointF(kStaffRight, StepY(8)));
}

QImage DrawSplash(const Edition& edition, const QFont& music)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0.0, QColor(236, 241, 250));
    background.setColorAt(1.0, QColor(255, 255, 255));
    painter.fillRect(image.rect(), background);
    painter.setPen(QPen(QColor(46, 94, 170), 4));
    painter.drawLine(0, 2, kWidth, 2);

    QFont title("DejaVu Sans");
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(30, 60, 120));
    painter.drawText(QRectF(0, 36, kWidth, 56), Qt::AlignHCenter | Qt::AlignVCenter, "Tonvia 64");
    QFont subtitle("DejaVu Sans");
    subtitle.setPixelSize(17);
    painter.setFont(subtitle);
    painter.setPen(QColor(70, 80, 100));
    painter.drawText(QRectF(0, 96, kWidth, 28), Qt::AlignHCenter | Qt::AlignVCenter,
                     QString::fromUtf8(edition.lpszSubtitle));
    DrawStaff(painter, music);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MUSIC_FONT OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const int nFont = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
    if (nFont < 0) {
        std::fprintf(stderr, "%s: not a font\n", argv[1]);
        return 1;
    }
    QFont music(QFontDatabase::applicationFontFamilies(nFont).value(0));
    music.setPixelSize(static_cast<int>(kMusicPixelSize + 0.5));
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    for (const Edition& edition : kEditions) {
        if (!DrawSplash(edition, music).save(folder.filePath(edition.lpszFile), "PNG")) {
            std::fprintf(stderr, "%s: not written\n", edition.lpszFile);
            return 1;
        }
    }
    return 0;
}
