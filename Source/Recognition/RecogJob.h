#pragma once
// A recognition request: the pages of a list recognised on parallel workers
// and joined, in list order, into the target score.

#include "Mac/MacMFC/Threads/SyncObject.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogList.h"

#include <memory>
#include <vector>

namespace tv {

class CMultithreadProgressDlg;
class CPageScoreBuilder;
class CProgressInterface;
class CScore;
class OcrWordDictionary;
struct TRecogWorkerContext;

// The page scores of a job in the order their pages were taken; owns the
// builders and their page scores until the merge.
class CRecogResultList {
public:
    CRecogResultList(CScore* pTarget, const OcrWordDictionary* pDictionary);
    ~CRecogResultList();
    CRecogResultList(const CRecogResultList&) = delete;
    CRecogResultList& operator=(const CRecogResultList&) = delete;

    // A builder over a new page score of the target's document, appended;
    // null when it cannot be made.
    CPageScoreBuilder* AddPage();
    // Deletes the builder and its page score; true.
    bool RemovePage(CPageScoreBuilder* pBuilder);
    // Appends every page score in order to the target, then gives every
    // object of the target a fresh id. False without pages.
    bool MergeIntoScore();
    // Marks the target as freshly recognised, cleans it up, gives staves
    // whose first measure is off the pages their start clef and key there
    // and lays it out again.
    void PostProcessScore(CProgressInterface* pProgress);
    // The builders' statistics added up; true.
    bool CollectStatistics(TRecogStatistics* pStatistics) const;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CPageScoreBuilder* GetBuilder(int nIndex) const;

private:
    // The score is declared first so that the builder over it goes first.
    struct TResultEntry {
        std::unique_ptr<CScore> pPageScore;
        std::unique_ptr<CPageScoreBuilder> pBuilder;
    };

    std::vector<TResultEntry> m_entries;
    CScore* m_pTarget;
    const OcrWordDictionary* m_pDictionary;
};

class CRecogJob {
public:
    CRecogJob(CScore* pTarget, CRecogList* pList, const OcrWordDictionary* pDictionary);
    ~CRecogJob();
    CRecogJob(const CRecogJob&) = delete;
    CRecogJob& operator=(const CRecogJob&) = delete;

    // Recognises every page on QThread::idealThreadCount workers, each
    // reporting to its own line of the dialog, and merges the pages into
    // the target. 1 when every worker finished and the merge succeeded;
    // else 0 and the target is left as it was.
    int Run(CMultithreadProgressDlg* pDialog);

    void ResetProgressLine(int nIndex);
    // One more finished page on the dialog.
    void CountPageDone(int nIndex);
    bool IsCancelled() const;
    void CancelAll();
    bool CollectStatistics(TRecogStatistics* pStatistics) const;
    // Null without a dialog or outside its lines.
    CProgressInterface* GetProgressLine(int nIndex) const;

    // The page operations; the worker holds the job lock around them.
    // The next item whose images are present, loaded; an item passed over
    // makes the page after it start a new part. False at the end of the
    // list.
    bool TakeNextPage(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext, BYTE bNewPart);
    // Fills the page info and the context from the page info's item,
    // inverting the grey page, fixing a resolution that cannot be right and
    // deriving the paper class. False without an item or its images.
    bool LoadPage(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext);
    // Rotates the page and grey images against the skew (horizontal pixels
    // per pixel of drift) and loads the page again.
    bool ReloadRotated(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext, double dSkew);
    // Frees a recognised page's page and grey images; the text-engine page
    // stays with the item. False without an item or its images.
    bool ReleasePageImages(TRecogPageInfo* pInfo);

    CRecogResultList& GetResults() { return m_results; }
    CCriticalSection& GetLock() { return m_lock; }
    // A worker whose loop has ended says so once.
    void ReleaseWorkerSlot();

private:
    CRecogList* m_pList;
    CRecogResultList m_results;
    CMultithreadProgressDlg* m_pDialog = nullptr;
    CSemaphore* m_pSemaphore = nullptr;   // only while Run waits
    CCriticalSection m_lock;
};

// Called when a page's resolution was corrected; the application keeps the
// fact for the document's report.
using ResolutionCorrectedNotice = void (*)();
void SetResolutionCorrectedNotice(ResolutionCorrectedNotice pNotice);

// The angle in degrees by which a page of the skew is turned level.
double DeskewAngle(double dSkew);
// The resolution a page of nWidth x nHeight pixels is taken at: below 200
// dpi a page 8.5 inches wide or more is taken as 8 inches wide or 10.5
// high, whichever gives the smaller resolution; other resolutions stay.
int CorrectedResolution(int nDpi, int nWidth, int nHeight);
// 0 up to 11 inches, 1 up to 11.7, 2 up to 14, else 3.
int PaperSizeClass(double dLargerSide);

} // namespace tv
