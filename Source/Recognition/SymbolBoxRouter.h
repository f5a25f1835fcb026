#pragma once
// Routes the ink boxes left on the erased page to the recognisers of rests,
// whole notes, arpeggios, measure repeats, trills and digits. So far it
// routes nothing and every box is left over.

#include "Mac/MacMFC/Box.h"

#include <vector>

namespace tv {

class CLocMgrSet;
class CRunLengthImage;
class TWholeNoteSet;
struct TRecogPageInfo;
struct TStaffTable;

class CSymbolBoxRouter {
public:
    // Routing options; all are on at construction.
    enum { routeDynamics = 0x1 };

    CSymbolBoxRouter(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, TRecogPageInfo* pPage,
                     TStaffTable* pTable, CLocMgrSet* pSet, TWholeNoteSet* pCollector)
        : m_pRunImage(pRunImage), m_ppStaffTable(ppStaffTable), m_pPage(pPage), m_pTable(pTable), m_pSet(pSet),
          m_pCollector(pCollector)
    {
    }
    void ClearOption(int nOption) { m_nOptions &= ~nOption; }
    int GetOptions() const { return m_nOptions; }
    void Run() {}
    // The boxes nothing took, appended.
    void ExportBoxes(std::vector<TBox>& boxes) const { boxes.insert(boxes.end(), m_leftOver.begin(), m_leftOver.end()); }

private:
    [[maybe_unused]] CRunLengthImage* m_pRunImage;
    [[maybe_unused]] TStaffTable* const* m_ppStaffTable;
    [[maybe_unused]] TRecogPageInfo* m_pPage;
    [[maybe_unused]] TStaffTable* m_pTable;
    [[maybe_unused]] CLocMgrSet* m_pSet;
    [[maybe_unused]] TWholeNoteSet* m_pCollector;
    int m_nOptions = ~0;
    std::vector<TBox> m_leftOver;
};

} // namespace tv
