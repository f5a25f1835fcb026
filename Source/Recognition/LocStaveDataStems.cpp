// Stem finding and the beams at the stems' ends: so far empty, the note
// groups come with this pass.

#include "Recognition/LocStaveData.h"

namespace tv {

void CLocStaveData::FindStems(BYTE* const*, const TShortRect*, int, const TShortRect*, int)
{
}

void CLocStaveData::FindStemBeams(bool)
{
}

} // namespace tv
