// Splitting a note group of two voices: so far no group is split.

#include "Recognition/LocStaveData.h"

namespace tv {

bool CLocStem::NeedsSplit()
{
    return false;
}

void CLocStem::Split(CLocStem&)
{
}

} // namespace tv
