#include "Recognition/LocMgrSet.h"

#include "Recognition/StaffTable.h"

namespace tv {

CLocMgrSet::CLocMgrSet(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, CPageRecognizer* pRecognizer)
    : m_pRecognizer(pRecognizer), m_pRunImage(pRunImage), m_ppStaffTable(ppStaffTable)
{
}

void CLocMgrSet::Clear()
{
    m_barline.RemoveAll();
}

void CLocMgrSet::SearchOssia(const TStaffNeighbours& neighbours, BYTE* const* ppBlocks, TShortRect box, int d,
                             int16_t& lastRight, TStaffTable& table, int nInsert)
{
    if (!m_ossiaDetector || neighbours.current < 0 || neighbours.current >= STAFF_TABLE_MAX_STAVES)
        return;
    m_ossiaDetector(table.records[neighbours.current], reinterpret_cast<int16_t*>(ppBlocks[4]), box,
                    static_cast<int16_t>(d), lastRight, table, static_cast<int16_t>(nInsert));
}

} // namespace tv
