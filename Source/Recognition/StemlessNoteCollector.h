#pragma once
// Collects the stemless notes (whole notes and the like) that the symbol
// routing finds, one list per staff, and settles them into note groups at
// its final step. So far it collects nothing.

namespace tv {

class CLocMgrSet;
struct TStaffTable;

class CStemlessNoteCollector {
public:
    CStemlessNoteCollector(TStaffTable* const* ppStaffTable, CLocMgrSet* pSet)
        : m_ppStaffTable(ppStaffTable), m_pSet(pSet)
    {
    }
    // Settles the collected notes into the staves' note groups.
    void Finish() {}

private:
    [[maybe_unused]] TStaffTable* const* m_ppStaffTable;
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
