#pragma once
// Keeps each line's systems together across a change of page layout: it
// records the line breaks and the systems' display widths, and restores
// them later through undoable system resizes.

#include <vector>

namespace tv {

class COperationManager;
class CPart;
class CProgressInterface;

class CLineLayoutSnapshot {
public:
    CLineLayoutSnapshot(CProgressInterface* pProgress, CPart* pPart);

    // One entry per line of every page: the line's width and its systems'
    // display widths. With bPaginateFirst the part is paginated first.
    void Capture(bool bPaginateFirst);
    // Re-paginates before each entry and gives the entry's systems their
    // share of the width of the line that now holds the entry's first one.
    void Restore(COperationManager* pRecorder);

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        int nLineWidth = 0;
        std::vector<int> widths;
    };

    CProgressInterface* m_pProgress;
    CPart* m_pPart;
    std::vector<Entry> m_entries;
};

} // namespace tv
