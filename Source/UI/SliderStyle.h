#pragma once
// The theme's style sheet for sliders.

#include <QString>

namespace tv {

// The framework's slider controls' sheet: groove and handle images, then the
// handle's pressed, hover and disabled images (BuildSliderStyleSheet).
QString SliderStyleSheet(int nGroove, int nHandle, int nPressed, int nHover, int nDisabled);

} // namespace tv
