#include "Recognition/LocStaveData.h"

#include <algorithm>

namespace tv {

CLocStaveData::CLocStaveData(CLocMgrSet* pLocSet, int nStaffNo, size_t nBufferLength)
    : locSet(pLocSet), staffNo(nStaffNo)
{
    params.Reset();
    for (int n = 0; n < STAVE_WORK_BUFFERS; ++n) {
        m_buffers[n].assign(std::max<size_t>(nBufferLength, 1), 0);
        m_bufferTable[n] = m_buffers[n].data();
    }
    params.ppBuffers = m_bufferTable.data();
}

} // namespace tv
