#pragma once
// Style sheets of the image controls (check boxes, tool buttons, sliders)
// from icon resource ids. Each id becomes its path in the icon table; 0
// means no image for that state, and an id the table lacks gives an empty
// image URL.

#include <QString>

namespace tv {

// ":unchecked" always, then ":hover", ":checked" and ":disabled" for each
// non-zero id.
QString BuildCheckBoxStyleSheet(int nUnchecked, int nChecked, int nHover, int nDisabled);
// The normal rule always, then ":hover", ":checked" and ":pressed" (both the
// pressed image) and ":disabled" for each non-zero id.
QString BuildToolButtonImageStyleSheet(int nNormal, int nPressed, int nHover, int nDisabled);
// The handle's ":hover", ":checked", ":pressed" and ":disabled" images.
QString BuildSliderHandleStyleSheet(int nPressed, int nHover, int nDisabled, bool bHorizontal);
// "::groove" always; "::handle" sized as its bitmap when given; "::add-page"
// and "::sub-page" with their image, or with no length without one.
QString BuildSliderGrooveStyleSheet(int nGroove, int nHandle, int nAddPage, int nSubPage, bool bHorizontal);
// A horizontal slider: its groove and handle, the pages zero-length.
QString BuildSliderStyleSheet(int nGroove, int nHandle, int nPressed, int nHover, int nDisabled);

} // namespace tv
