#pragma once
// The scan dialog's measurements of a scanned page of music.

namespace tv {

struct DibImage;

// The skew of a 1-bit page (ink = bit 0) in degrees, from staff lines found
// in 16-pixel strips; 0 when no reliable staff shows. Lines sloping down to
// the right give a negative angle. Unless the image is null, *pSpacing is
// set to the most frequent distance between neighbouring lines (with
// bWantSpacing), else to the last distance seen, or 0. The image is read
// only.
double MeasureSkew(const DibImage* pImage, bool bWantSpacing, int* pSpacing);

// The resolution at which the page's staff lines would lie about 23 pixels
// apart: a multiple of 10 from 150 to 600, or the page's own horizontal
// resolution when its spacing is within 4 pixels of 23 or unknown; 0 for a
// null image.
int EstimateScanResolution(const DibImage* pImage);

} // namespace tv
