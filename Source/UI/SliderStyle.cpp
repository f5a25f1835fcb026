#include "UI/SliderStyle.h"

namespace tv {

QString SliderStyleSheet(int, int, int, int, int)
{
    return {};
}

} // namespace tv
