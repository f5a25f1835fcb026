#pragma once
// What a themed tool button shows when it draws its picture on the window
// colour, to compare with a grab of the button.

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/BitmapResourceTables.h"
#include "UI/Theme.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

namespace tv::uitest {

// A null image when the icon has no picture.
inline QImage ExpectedToolButtonPicture(const QSize& size, int nIconId)
{
    const QIcon icon(LookUpBitmapResourcePath(nIconId, BITMAP_KIND_IMAGE).ToQString());
    if (icon.isNull())
        return {};
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(GetCurrentTheme()->GetColor(THEME_WINDOW));
    QPainter painter(&expected);
    icon.paint(&painter, expected.rect(), Qt::AlignLeft, QIcon::Normal, QIcon::Off);
    return expected;
}

// The widget as drawn, in the format of the expected pictures.
inline QImage GrabbedPicture(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tv::uitest
