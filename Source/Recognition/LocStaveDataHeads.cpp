// The note heads along each stem of a staff.

#include "Recognition/LocStaveData.h"

#include "Recognition/LocExc.h"

namespace tv {

void CLocStaveData::LocateStaff()
{
    // Every stem's places first: a failure there ends the staff.
    for (int i = 0; i < stemCount; ++i)
        stems[i].PrepareTries(params);
    for (int i = 0; i < stemCount; ++i) {
        try {
            stems[i].relocate = 0;
            stems[i].Locate(params);
        } catch (const CLocExc&) {
        }
    }
}

} // namespace tv
