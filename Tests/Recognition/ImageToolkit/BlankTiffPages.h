#pragma once
// A multi-page TIFF of small blank pages, for the tests that load page
// images from files.

#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/Gear.h"

#include <QString>

#include <gtest/gtest.h>

namespace tv::test {

// nPages square pages of nDpi pixels (an inch) at nDpi.
inline void WriteBlankPages(const QString& strPath, int nPages, int nDpi)
{
    CGear gear;
    DibImage* pPage = NewBilevelImage(nDpi, nDpi);
    ASSERT_NE(pPage, nullptr);
    SetXResolution(pPage, nDpi);
    SetYResolution(pPage, nDpi);
    const int nSet = gear.SetImage(pPage);
    FreeImage(pPage);
    ASSERT_EQ(nSet, 0);
    for (int i = 0; i < nPages; ++i)
        ASSERT_EQ(gear.WritePage(strPath.toUtf8().constData(), 4, i), 0);
}

} // namespace tv::test
