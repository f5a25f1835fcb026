// The note heads along each stem of a staff: so far empty.

#include "Recognition/LocStaveData.h"

namespace tv {

void CLocStaveData::LocateStaff()
{
}

} // namespace tv
