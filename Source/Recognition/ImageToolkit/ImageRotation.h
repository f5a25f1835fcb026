#pragma once
// Rotation of toolkit images into a new image large enough for the turned
// page: exact quarter and half turns, sampling for other angles. Angles are
// in degrees; in this family a positive angle turns the page
// counter-clockwise as it is seen (by +90 the right edge becomes the top),
// except RotateImage, which turns it clockwise. The fill flag chooses the
// colour of what no source pixel covers: set, paper (a clear bit, 255);
// clear, ink (a set bit, 0). Each result carries its source's placement
// composed with the turn.

#include "Recognition/ImageToolkit/DibImage.h"

namespace tv {

// Chooses the routine by the angle brought into (-180, 180]: the exact
// turns, a copy for 0, else RotateBilevelByAngle for a 1-bit page with the
// fill flag set and RotateByAngle otherwise. 0, -4 for kinds other than 0
// and 1 when pixels move, or the error of CreateImage.
int Rotate(DibImage* pDestination, const DibImage* pSource, double dAngle, int bFillPaper);
// Each destination pixel sampled from the source (kinds 0 and 1).
int RotateByAngle(DibImage* pDestination, const DibImage* pSource, double dAngle, int bFillPaper);
// Each set source pixel placed in a cleared 1-bit destination.
int RotateBilevelByAngle(DibImage* pDestination, const DibImage* pSource, double dAngle);
// The exact turns (kinds 0 and 1). For other kinds the destination is made
// and left to the caller, and the result is -4.
int Rotate90(DibImage* pDestination, const DibImage* pSource);
int RotateMinus90(DibImage* pDestination, const DibImage* pSource);
int Rotate180(DibImage* pDestination, const DibImage* pSource);
// Rotate with paper fill, the record taking the result; the resolutions are
// swapped when the angle given is exactly 90 or -90. -1 on any failure,
// the image unchanged.
int RotateInPlace(DibImage* pImage, double dAngle);
// Turns the image clockwise by a positive angle. Mode non-zero: inverted,
// RotateInPlace by 360 minus the angle's whole part, inverted back (-1 when
// the rotation fails). Mode 0: ShearRotate in place, keeping the size.
// -1 for a null image.
int RotateImage(DibImage* pImage, double dAngle, int nMode);

} // namespace tv
