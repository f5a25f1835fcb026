#pragma once
// The score's page images decoded by the toolkit's file readers: any page of
// a BMP or TIFF file at 1 bit, ink set; grey pages cut at their own
// threshold, colour pages at the middle grey.

#include "Score/PageImage.h"

namespace tv {

class CToolkitPageDecoder : public IPageImageDecoder {
public:
    bool DecodePage(const CString& strPath, int nPage, int& nPageCount, double& dResolution,
                    PageImageBitmap& bitmap) override;
};

} // namespace tv
