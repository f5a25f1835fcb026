#pragma once
// The theme's style sheet for sliders.

#include <QString>

namespace tv {

// A QSlider style sheet: a groove part from the first two values and a
// handle part from the last three. Empty until the themes come.
QString SliderStyleSheet(int nGroove1, int nGroove2, int nHandle1, int nHandle2, int nHandle3);

} // namespace tv
