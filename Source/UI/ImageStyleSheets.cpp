/*
 * Turns icon ids into Qt style sheet text for image-drawn controls. Each builder fills a rule
 * template with a selector suffix and an image path, and appends the rules in an order that
 * decides which image wins. The slider's sheet is put together from a groove part and a handle
 * part.
 */
#include "UI/ImageStyleSheets.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/BitmapResourceTables.h"

#include <initializer_list>
#include <utility>

namespace tv {

namespace {

QString ImageSheetPath(int nIconId)
{
    return LookUpBitmapResourcePath(nIconId, BITMAP_KIND_IMAGE).ToQString();
}

QString SliderOrientation(bool bHorizontal)
{
    return bHorizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

} // namespace

QString BuildCheckBoxStyleSheet(int nUnchecked, int nChecked, int nHover, int nDisabled)
{
    // Both markers are filled by one arg call, so a percent sign followed by a digit in a path is
    // not taken for a marker.
    const QString rule = QStringLiteral("QCheckBox::indicator%1 { image: url(%2); subcontrol-position: center; }");
    QString sheet = rule.arg(QStringLiteral(":unchecked"), ImageSheetPath(nUnchecked));
    // Among equally specific rules Qt applies the last, so the order matters: a checked box under
    // the mouse shows its checked image, and a disabled one its disabled image.
    for (const auto& [lpszState, nIconId] :
         {std::pair{":hover", nHover}, std::pair{":checked", nChecked}, std::pair{":disabled", nDisabled}}) {
        if (nIconId != 0)
            sheet += rule.arg(QLatin1String(lpszState), ImageSheetPath(nIconId));
    }
    return sheet;
}

QString BuildToolButtonImageStyleSheet(int nNormal, int nPressed, int nHover, int nDisabled)
{
    const QString rule = QStringLiteral("QToolButton%1 { border: none; image: url(%2) top center no-repeat;}\n");
    QString sheet = rule.arg(QString(), ImageSheetPath(nNormal));
    // The pressed image stands after the hover image because a button held down is also under the
    // mouse; disabled comes last and overrides them all.
    for (const auto& [lpszState, nIconId] : {std::pair{":hover", nHover}, std::pair{":checked", nPressed},
                                             std::pair{":pressed", nPressed}, std::pair{":disabled", nDisabled}}) {
        if (nIconId != 0)
            sheet += rule.arg(QLatin1String(lpszState), ImageSheetPath(nIconId));
    }
    return sheet;
}

QString BuildSliderHandleStyleSheet(int nPressed, int nHover, int nDisabled, bool bHorizontal)
{
    // Here the marker after the orientation is the state, as in
    // "QSlider::handle:horizontal:hover". With all three ids zero the sheet stays empty.
    const QString rule =
        QStringLiteral("QSlider::handle:") + SliderOrientation(bHorizontal) + QStringLiteral(":%1 { border: none; image: url(%2)}\n");
    QString sheet;
    for (const auto& [lpszState, nIconId] : {std::pair{":hover", nHover}, std::pair{":checked", nPressed},
                                             std::pair{":pressed", nPressed}, std::pair{":disabled", nDisabled}}) {
        if (nIconId != 0)
            sheet += rule.arg(QLatin1String(lpszState), ImageSheetPath(nIconId));
    }
    return sheet;
}

QString BuildSliderGrooveStyleSheet(int nGroove, int nHandle, int nAddPage, int nSubPage, bool bHorizontal)
{
    const QString orientation = SliderOrientation(bHorizontal);
    const QString imageRule =
        QStringLiteral("QSlider%1:") + orientation + QStringLiteral(" { image: url(%2) top center no-repeat; %3 }\n");
    // A page's length runs along the slider, so a horizontal one gets zero width and a vertical
    // one zero height.
    const QString zeroRule = QStringLiteral("QSlider%1:") + orientation + QStringLiteral(" { ") +
                             (bHorizontal ? QStringLiteral("width") : QStringLiteral("height")) +
                             QStringLiteral(": 0px; }\n");
    QString sheet = imageRule.arg(QStringLiteral("::groove"), ImageSheetPath(nGroove), QString());
    if (nHandle != 0) {
        // The bitmap is loaded just to measure it; its size goes into the handle's rule beside the
        // image.
        const CSize size = CBitmap(nHandle, BITMAP_KIND_IMAGE).GetSize();
        const QString handleSize =
            QStringLiteral("width: %1; height: %2;").arg(QString::number(size.cx), QString::number(size.cy));
        sheet += imageRule.arg(QStringLiteral("::handle"), ImageSheetPath(nHandle), handleSize);
    }
    for (const auto& [lpszPage, nIconId] : {std::pair{"::add-page", nAddPage}, std::pair{"::sub-page", nSubPage}}) {
        sheet += nIconId != 0 ? imageRule.arg(QLatin1String(lpszPage), ImageSheetPath(nIconId), QString())
                              : zeroRule.arg(QLatin1String(lpszPage));
    }
    return sheet;
}

QString BuildSliderStyleSheet(int nGroove, int nHandle, int nPressed, int nHover, int nDisabled)
{
    // The plain handle rule from the groove part supplies the size; the state rules after it
    // replace only the border and image.
    return BuildSliderGrooveStyleSheet(nGroove, nHandle, 0, 0, true) +
           BuildSliderHandleStyleSheet(nPressed, nHover, nDisabled, true);
}

} // namespace tv
