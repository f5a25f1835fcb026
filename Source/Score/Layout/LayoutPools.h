#pragma once
// The five record pools a score's layout draws from. The score owns them;
// lines and rows keep indices into them.

#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutPoint.h"
#include "Score/Layout/StaffSlot.h"

namespace tv {

struct CLayoutPools {
    CDisplayItemPool items;
    CChunkHandlePool handles;
    CLayoutPointPool velocityPoints;
    CLayoutPointPool tempoPoints;
    CStaffSlotPool staffSlots;
};

} // namespace tv
