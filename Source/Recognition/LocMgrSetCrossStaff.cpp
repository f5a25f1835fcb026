// The stems that two staves share: copied into the neighbouring staves and
// reconciled to one copy. So far empty.

#include "Recognition/LocMgrSet.h"

namespace tv {

void CLocMgrSet::CopyStemsToNeighbourStaves()
{
    NotePass("CopyStemsToNeighbourStaves");
}

void CLocMgrSet::ReconcileStems()
{
    NotePass("ReconcileStems");
}

} // namespace tv
