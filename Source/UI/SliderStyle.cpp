/*
 * Passes the five image numbers on to BuildSliderStyleSheet in unchanged order.
 */
#include "UI/SliderStyle.h"

#include "UI/ImageStyleSheets.h"

namespace tv {

QString SliderStyleSheet(int nGroove, int nHandle, int nPressed, int nHover, int nDisabled)
{
    return BuildSliderStyleSheet(nGroove, nHandle, nPressed, nHover, nDisabled);
}

} // namespace tv
