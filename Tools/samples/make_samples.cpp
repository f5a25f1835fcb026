// Writes the five sample pages (Resources/samples/Sample1.tif ..
// Sample5.tif): the first page of a score built from a built-in system
// template, drawn by the program's own score drawing at 300 dpi and stored
// as a black-and-white Group 4 TIFF of 300 dpi.

#include "ImageEditor/Scanning/DibFromImage.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "PresetScores.h"
#include "Recognition/ImageToolkit/TiffFile.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/SystemTemplateList.h"
#include "Settings/PropertiesOwner.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// 1/360 mm at zoom 1 are 0.01 pixels: 3.6 pixels a millimetre.
constexpr double ZOOM_300_DPI = 300.0 / 25.4 / 3.6;
constexpr int DOTS_PER_METRE_300_DPI = 11811;
// The built-in templates of the five pages: a solo part, piano, voice and
// piano, four voices and a duet.
constexpr int SAMPLE_TEMPLATES[] = {0, 1, 2, 8, 10};
// The program's setting of the colour of a score page.
constexpr tv::UINT PROPERTY_PAGE_BACKGROUND = 1566;

// The first page of the score, black on white at 300 dpi.
QImage DrawFirstPage(tv::CScore& score)
{
    tv::CScoreContext context(&score, nullptr, nullptr);
    context.SetZoom(ZOOM_300_DPI);
    context.SyncWithScore();
    const tv::CLayoutPage* pPage = context.GetCurrentPart()->GetLayoutPage(0);
    const tv::CRect rect = context.GetPaintContext().GetPageRect(pPage->GetScoreIndex());
    QImage image(rect.Width(), rect.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        tv::CDC dc(nullptr, new QPainter(&image), nullptr);
        // As printed: no editing marks, every colour black.
        dc.m_bPrinting = TRUE;
        dc.SetViewportOrg(-rect.left, -rect.top);
        context.DrawForEditing(&dc, rect);
    }
    QImage page = image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    page.setDotsPerMeterX(DOTS_PER_METRE_300_DPI);
    page.setDotsPerMeterY(DOTS_PER_METRE_300_DPI);
    return page;
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    tv::RunStartupRegistration();
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    tv::RegisterMusicFont();
    // Every other colour of the drawing falls back to black.
    tv::IPropertiesOwner settings;
    settings.CreateVisibleSet(false);
    settings.DeclareDword(PROPERTY_PAGE_BACKGROUND, false, 0xFFFFFF);
    tv::SetSettings(&settings);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const tv::CSystemTemplateList list;
    int nSample = 0;
    for (const int nTemplate : SAMPLE_TEMPLATES) {
        tv::CPresetDocument document;
        tv::CScore score;
        score.SetDocument(&document);
        tv::BuildPresetScore(score, *list.GetTemplate(nTemplate), nTemplate);
        const QImage page = DrawFirstPage(score);
        const QString strPath = folder.filePath(QString("Sample%1.tif").arg(++nSample));
        tv::DibImage* pDib = tv::CreateDibFromImage(page);
        const int nResult = pDib != nullptr ? tv::SaveTIFFG4(strPath.toLocal8Bit().constData(), pDib) : -1;
        if (pDib != nullptr)
            tv::FreeImage(pDib);
        if (nResult != 0) {
            tv::SetSettings(nullptr);
            std::fprintf(stderr, "%s: not written (%d)\n", strPath.toLocal8Bit().constData(), nResult);
            return 1;
        }
    }
    tv::SetSettings(nullptr);
    return 0;
}
