// The staff-wide note passes: stem widths, loose heads and the object
// boxes on beams; so far empty.

#include "Recognition/LocStaveData.h"

namespace tv {

void CLocStaveData::MeasureStemWidth()
{
}

void CLocStaveData::FindLooseHeads()
{
}

void CLocStaveData::DropObjectBoxesOnBeams()
{
}

} // namespace tv
