#pragma once
// A PDF written by Qt for the tests that convert PDFs.

#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace tv::test {

// US-letter pages, each with a black square whose side grows with the page
// number.
inline void WriteTestPdf(const QString& path, int nPages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < nPages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRectF(72, 72, 72 * (i + 1), 72 * (i + 1)), Qt::black);
    }
}

} // namespace tv::test
