#pragma once
// The working store of symbol location for one staff of one page, made by
// the location-manager set when a pass first asks for the staff and freed
// with the set's other page contents. So far it holds the staff's
// parameters and the work buffers they hand out.

#include "Recognition/StaveParams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

class CLocMgrSet;

class CLocStaveData {
public:
    // Staff nStaffNo (0 .. 63) of the set's page; each work buffer holds
    // nBufferLength values, one per column or row of the page's longer side.
    CLocStaveData(CLocMgrSet* pLocSet, int nStaffNo, size_t nBufferLength);
    CLocStaveData(const CLocStaveData&) = delete;
    CLocStaveData& operator=(const CLocStaveData&) = delete;

    // Reset when the block is made, its buffer table attached.
    TStaveParams params;
    CLocMgrSet* const locSet;
    const int staffNo;

private:
    std::array<std::vector<int16_t>, STAVE_WORK_BUFFERS> m_buffers;
    std::array<int16_t*, STAVE_WORK_BUFFERS> m_bufferTable{};
};

} // namespace tv
