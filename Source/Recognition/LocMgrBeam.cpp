#include "Recognition/LocMgrBeam.h"

namespace tv {

// The beams keep no note groups yet.
void CLocMgrBeam::ForgetStem(int, int)
{
}

void CLocMgrBeam::ShiftStems(int, int, bool)
{
}

} // namespace tv
