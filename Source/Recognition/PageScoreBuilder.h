#pragma once
// Turns what recognition finds on one page into the page score: the page's
// part, its systems and staves.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/RecogList.h"

namespace tv {

class CObjectIdCounter;
class CPart;
class CScore;
class CWordDictionary;

class CPageScoreBuilder {
public:
    // Over a page score whose document is the job's; every id it hands out
    // comes from that document's counter.
    CPageScoreBuilder(CScore* pPageScore, const CWordDictionary* pDictionary);
    ~CPageScoreBuilder();
    CPageScoreBuilder(const CPageScoreBuilder&) = delete;
    CPageScoreBuilder& operator=(const CPageScoreBuilder&) = delete;

    // Creates the page's part in the page score.
    void StartPart();
    // Forgets the part; the page score keeps it.
    void Reset();

    CScore* GetPageScore() const { return m_pPageScore; }
    // Null before StartPart and after Reset.
    CPart* GetPart() const { return m_pPart; }
    CObjectIdCounter& GetObjectIdCounter() const { return m_counter; }
    const TRecogStatistics& GetStatistics() const { return m_statistics; }

    // Whether the merge starts a new part with this page.
    BYTE m_bNewPart = 1;

private:
    CScore* m_pPageScore;
    CPart* m_pPart = nullptr;
    CObjectIdCounter& m_counter;
    const CWordDictionary* m_pDictionary;
    TRecogStatistics m_statistics;
};

} // namespace tv
