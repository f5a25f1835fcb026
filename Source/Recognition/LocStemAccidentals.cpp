// The accidentals before a note group's heads: so far none is found.

#include "Recognition/LocStaveData.h"

namespace tv {

int CLocStem::FindAccidentals(int)
{
    return 0;
}

} // namespace tv
