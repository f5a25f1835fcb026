/*
 * Wraps the caller's pixels in a heap-allocated QImage and paints on it; no copy is made. The
 * painter's device is the only link back to that image.
 */
#include "Mac/MacMFC/ImagePainter.h"

#include <QImage>
#include <QPainter>

namespace tv {

QPainter* BeginImagePainter(unsigned char* pBuffer, int nWidth, int nHeight)
{
    if (pBuffer == nullptr || nWidth <= 0 || nHeight <= 0)
        return nullptr;
    auto* pImage = new QImage(pBuffer, nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    return new QPainter(pImage);
}

void EndImagePainter(QPainter* pPainter)
{
    if (pPainter == nullptr)
        return;
    // Fetched before end(), after which device() is null and the image could not be freed.
    QPaintDevice* pDevice = pPainter->device();
    pPainter->end();
    delete pPainter;
    delete static_cast<QImage*>(pDevice);
}

} // namespace tv
