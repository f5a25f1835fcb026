#include "Recognition/LocMgrSet.h"

#include "Recognition/LocExc.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <new>

namespace tv {

CLocMgrSet::CLocMgrSet(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, CPageRecognizer* pRecognizer)
    : m_pRecognizer(pRecognizer), m_pRunImage(pRunImage), m_ppStaffTable(ppStaffTable)
{
}

void CLocMgrSet::Clear()
{
    m_barline.RemoveAll();
    for (std::unique_ptr<CLocStaveData>& pStave : m_staves)
        pStave.reset();
}

int CLocMgrSet::GetStaveCount() const
{
    const auto empty = std::find(m_staves.begin(), m_staves.end(), nullptr);
    return static_cast<int>(empty - m_staves.begin());
}

CLocStaveData* CLocMgrSet::GetStaveData(int i) const
{
    if (i < 0 || i >= LOC_MAX_STAVES || !m_staves[i])
        throw CLocExc_BadNumStave(i);
    return m_staves[i].get();
}

CLocStaveData* CLocMgrSet::GetOrCreateStaveData(int i)
{
    if (i < 0 || i >= LOC_MAX_STAVES)
        throw CLocExc_BadNumStave(i);
    if (!m_staves[i]) {
        size_t nLength = 0;
        if (m_pRecognizer != nullptr)
            nLength = std::max(m_pRecognizer->GetBitmap().width, m_pRecognizer->GetBitmap().height);
        try {
            m_staves[i] = std::make_unique<CLocStaveData>(this, i, nLength);
        } catch (const std::bad_alloc&) {
            throw CLocExc_NoMemory();
        }
    }
    return m_staves[i].get();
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
