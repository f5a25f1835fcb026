/*
 * Recognises the pages of a list on several threads and joins the results into one score. Run
 * starts the workers and waits on a semaphore until each has signalled its end; meanwhile they
 * fetch, load, turn and release pages through the operations here, which share the list position
 * and the items' images and so need the job lock held by the caller. Each page's score is kept
 * apart in the result list, and the merge into the target is tried only when no worker has failed.
 * Post-processing comes last because it works on the joined score.
 */
#include "Recognition/RecogJob.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/ProgressDlg.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApp.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogList.h"
#include "Recognition/RecogThread.h"
#include "Recognition/ocr/OcrWordDictionary.h"
#include "Resources/ResourceIds.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationManager.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>

namespace tv {

namespace {

// Called from LoadPage, and so on the thread that loads the page; it has to be set before a job
// runs.
ResolutionCorrectedNotice g_pResolutionCorrectedNotice = nullptr;

void RecogWaitCursor(int nCode)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(nCode);
}

} // namespace

void SetResolutionCorrectedNotice(ResolutionCorrectedNotice pNotice)
{
    g_pResolutionCorrectedNotice = pNotice;
}

// The factor is 180 / pi. A skew of 100, one pixel of drift in 100, gives about -0.573 degrees;
// the minus sign turns the page against its drift.
double DeskewAngle(double dSkew)
{
    return -std::atan(1.0 / dSkew) * 57.29577950560105;
}

int CorrectedResolution(int nDpi, int nWidth, int nHeight)
{
    // Besides leaving good resolutions alone, this keeps a zero resolution out of the divisions
    // below.
    if (nDpi <= 0 || nDpi >= 200)
        return nDpi;
    const double dWidthInches = static_cast<double>(nWidth) / nDpi;
    if (dWidthInches < 8.5)
        return nDpi;
    const double dHeightFactor = static_cast<double>(nHeight) / nDpi / 10.5;
    // The resolution cancels out, leaving the smaller of width / 8 and height / 10.5 in pixels. A
    // page of 1700 x 2200 at 72 dpi gives 212.5 and 209.5, so 209 after truncation.
    return static_cast<int>(nDpi * std::min(dWidthInches * 0.125, dHeightFactor));
}

int PaperSizeClass(double dLargerSide)
{
    if (dLargerSide <= 11.0)
        return 0;
    if (dLargerSide <= 11.7)
        return 1;
    return dLargerSide <= 14.0 ? 2 : 3;
}

// --- result list -----------------------------------------------------------

CRecogResultList::CRecogResultList(CScore* pTarget, const OcrWordDictionary* pDictionary)
    : m_pTarget(pTarget), m_pDictionary(pDictionary)
{
}

CRecogResultList::~CRecogResultList() = default;

CPageScoreBuilder* CRecogResultList::GetBuilder(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_entries[nIndex].pBuilder.get() : nullptr;
}

CPageScoreBuilder* CRecogResultList::AddPage()
{
    try {
        TResultEntry entry;
        entry.pPageScore = std::make_unique<CScore>();
        entry.pPageScore->SetDocument(m_pTarget->GetDocument());
        entry.pBuilder = std::make_unique<CPageScoreBuilder>(entry.pPageScore.get(), m_pDictionary);
        // The entry joins the list only when both objects exist, so a failed allocation leaves the
        // list as it was. The builder lives on the heap, so the pointer handed out stays good when
        // the vector grows.
        m_entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_entries.back().pBuilder.get();
}

bool CRecogResultList::RemovePage(CPageScoreBuilder* pBuilder)
{
    std::erase_if(m_entries, [pBuilder](const TResultEntry& entry) { return entry.pBuilder.get() == pBuilder; });
    return true;
}

bool CRecogResultList::MergeIntoScore()
{
    if (m_entries.empty())
        return false;
    const BOOL bAlignBottom = RecogSettingInt(SETTING_PART_LINKING) == 0;
    for (const TResultEntry& entry : m_entries)
        m_pTarget->MergePageScore(*entry.pPageScore, entry.pBuilder->m_bNewPart, bAlignBottom);
    // The merge can add parts, so each part's index is set again to match its place in the score.
    for (int i = 0; i < m_pTarget->GetPartCount(); ++i)
        m_pTarget->GetPart(i)->SetIndex(i);
    // Every builder drew ids from the one counter at once; the merged
    // score's ids are handed out again in score order.
    CScoreObjectList objects;
    m_pTarget->CollectInto(objects);
    CObjectIdCounter& counter = m_pTarget->GetObjectIdCounter();
    for (CScoreObject* pObject : objects)
        pObject->SetObjectId(counter.Next());
    return true;
}

void CRecogResultList::PostProcessScore(CProgressInterface* pProgress)
{
    COperationManager recorder(dynamic_cast<COperationDocument*>(m_pTarget->GetDocument()), nullptr,
                               &m_pTarget->GetObjectIdCounter());
    // The recorder is told to work on the target itself, and FinishSystems below gets it only
    // after the clean-up has run.
    recorder.SetScoreOverride(m_pTarget);
    m_pTarget->ApplyParam(0, 1);
    if (pProgress)
        pProgress->BeginSubRange(1);
    m_pTarget->PostProcessRecognition(m_pDictionary, pProgress);
    if (pProgress) {
        pProgress->AdvanceStep(1);
        pProgress->EndSubRange();
    }
    m_pTarget->FinishSystems(&recorder);
    m_pTarget->InvalidateLayout(nullptr);
}

bool CRecogResultList::CollectStatistics(TRecogStatistics* pStatistics) const
{
    TRecogStatistics& s = *pStatistics;
    s = TRecogStatistics();
    for (const TResultEntry& entry : m_entries) {
        const TRecogStatistics& b = entry.pBuilder->GetStatistics();
        s.nLines += b.nLines;
        s.nPages += b.nPages;
        // A smaller least value replaces the value, its count and its page together. A tie adds
        // only the count, so the page of the earlier builder stays: 3 staves counted twice, then 3
        // counted once, gives a count of three. The most values below work the same way.
        if (b.nLeastStaves < s.nLeastStaves) {
            s.nLeastStaves = b.nLeastStaves;
            s.nLeastCount = b.nLeastCount;
            s.nLeastPage = b.nLeastPage;
        } else if (b.nLeastStaves == s.nLeastStaves) {
            s.nLeastCount += b.nLeastCount;
        }
        if (b.nMostStaves > s.nMostStaves) {
            s.nMostStaves = b.nMostStaves;
            s.nMostCount = b.nMostCount;
            s.nMostPage = b.nMostPage;
        } else if (b.nMostStaves == s.nMostStaves) {
            s.nMostCount += b.nMostCount;
        }
    }
    return true;
}

// --- job ---------------------------------------------------------------

CRecogJob::CRecogJob(CScore* pTarget, CRecogList* pList, const OcrWordDictionary* pDictionary)
    : m_pList(pList), m_results(pTarget, pDictionary)
{
}

CRecogJob::~CRecogJob() = default;

int CRecogJob::Run(CMultithreadProgressDlg* pDialog)
{
    if (!m_pList)
        return 0;
    m_pDialog = pDialog;
    m_pList->Rewind();
    if (m_pDialog)
        m_pDialog->SetStatusText(IDS_RECOGNITION_RUNNING);

    const int nWorkers = std::max(1, QThread::idealThreadCount());
    std::unique_ptr<CSemaphore> pSemaphore;
    try {
        // The count starts at 0, so each Lock below waits for one worker's release; the maximum
        // leaves room for all of them to release before Run begins to wait.
        pSemaphore = std::make_unique<CSemaphore>(0, nWorkers);
    } catch (const std::exception&) {
        return 0;
    }
    // Set before the first Start, because a worker that finds no page may release its slot at
    // once.
    m_pSemaphore = pSemaphore.get();

    std::vector<std::unique_ptr<CRecogThread>> workers;
    int nStarted = 0;
    for (int i = 0; i < nWorkers; ++i) {
        workers.push_back(std::make_unique<CRecogThread>(this, i));
        try {
            if (workers.back()->Start())
                ++nStarted;
        } catch (const std::system_error&) {
            // Its result flag stays false, so the job fails once the others end.
        }
    }
    // Only started workers release a slot; waiting for nWorkers would block forever if one had
    // failed to start.
    for (int i = 0; i < nStarted; ++i)
        m_pSemaphore->Lock();
    m_pSemaphore = nullptr;
    pSemaphore.reset();

    bool bAllRecognized = true;
    for (std::unique_ptr<CRecogThread>& pWorker : workers) {
        // Once one result is false the rest are not read, but the loop goes on so that every
        // thread object is destroyed before the merge.
        bAllRecognized = bAllRecognized && pWorker->GetContext().bResult;
        pWorker.reset();
    }
    if (!bAllRecognized || !m_results.MergeIntoScore())
        return 0;
    if (m_pDialog) {
        // The page counters are reused for post-processing, which counts as a single step on the
        // first progress line.
        m_pDialog->m_nCompleted = 0;
        m_pDialog->m_nTotal = 1;
        m_pDialog->RestartClock();
        m_pDialog->ResetPart(0);
        m_pDialog->SetStatusText(IDS_RECOGNITION_POSTPROCESSING);
    }
    m_results.PostProcessScore(GetProgressLine(0));
    return 1;
}

// Valid only between the start of the workers and the end of Run's wait, as the pointer is null at
// other times. A second call by one worker would let Run go on while another is still busy.
void CRecogJob::ReleaseWorkerSlot()
{
    m_pSemaphore->Unlock();
}

CProgressInterface* CRecogJob::GetProgressLine(int nIndex) const
{
    return m_pDialog ? m_pDialog->GetPart(nIndex) : nullptr;
}

void CRecogJob::ResetProgressLine(int nIndex)
{
    if (m_pDialog)
        m_pDialog->ResetPart(nIndex);
}

void CRecogJob::CountPageDone(int)
{
    if (m_pDialog)
        ++m_pDialog->m_nCompleted;
}

bool CRecogJob::IsCancelled() const
{
    // Without a dialog a job cannot be cancelled.
    return m_pDialog && m_pDialog->m_bCancel;
}

void CRecogJob::CancelAll()
{
    if (m_pDialog)
        m_pDialog->CancelAll();
}

bool CRecogJob::CollectStatistics(TRecogStatistics* pStatistics) const
{
    return m_results.CollectStatistics(pStatistics);
}

// --- pages -------------------------------------------------------------

bool CRecogJob::TakeNextPage(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext, BYTE bNewPart)
{
    for (;;) {
        // Clearing the whole record also ends the file name with a zero, since the copy below
        // leaves the last byte alone. It wipes the new-part flag too, which is why the flag is
        // carried in the parameter from one pass to the next.
        std::memset(pInfo, 0, sizeof(*pInfo));
        pInfo->bNewPart = bNewPart;
        pInfo->nKind = 4;
        pInfo->bRecognizeText = RecogSettingBool(SETTING_RECOGNIZE_TEXT);
        pInfo->bRecognizeTuplets = RecogSettingBool(SETTING_RECOGNIZE_TUPLETS);
        pInfo->bRetryAllowed = 1;
        CRecogItem* pItem = m_pList ? m_pList->GetNext() : nullptr;
        if (!pItem)
            return false;
        if (!pItem->HasImages()) {
            // The pages on either side of a gap do not belong together.
            bNewPart = 1;
            continue;
        }
        pInfo->pItem = pItem;
        std::strncpy(pInfo->szFileName, pItem->m_strFileName, sizeof(pInfo->szFileName) - 1);
        // False can also mean that this page failed to load. The caller can tell the two apart by
        // pItem, which is null at the end of the list and set after a failed load.
        return LoadPage(pInfo, pContext);
    }
}

bool CRecogJob::LoadPage(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext)
{
    CRecogItem* pItem = pInfo->pItem;
    // LoadImages returns at once when both images are present, so a load after ReloadRotated keeps
    // the turned images and does not read the file again.
    if (!pItem || (!pItem->m_pSubList && !pItem->LoadImages(true)))
        return false;
    DibImage* pPage = pItem->m_pageImage.m_pImage;
    DibImage* pGrey = pItem->m_greyImage.m_pImage;
    if (!pPage || !pGrey)
        return false;
    // Every load flips the grey page: the first gives ink high values, the
    // deskew retry's second gives the file's polarity back.
    InvertImage(pGrey);

    // These pointers lead into the item's own images and hold only until the images are freed or
    // replaced, so every load sets them again in both records.
    pInfo->pBitmapHeader = &pPage->pInfo->bmiHeader;
    pInfo->pGreyImage = pGrey;
    pInfo->pTextPage = &pItem->m_textPage;
    pContext->pBitmapHeader = pInfo->pBitmapHeader;
    pContext->pGreyImage = pGrey;
    pContext->pTextPage = pInfo->pTextPage;
    pInfo->nPage = static_cast<DWORD>(pItem->m_nPage);

    // The toolkit keeps dpi x 39 in the pels-per-metre fields: read it by
    // that convention, or a 200-dpi page would read 198 and be "corrected".
    const int nDpi = static_cast<int>((GetXResolution(pPage) + GetYResolution(pPage)) * 0.5 + 0.5);
    const int nCorrected = CorrectedResolution(nDpi, GetImageWidth(pPage), GetImageHeight(pPage));
    if (nCorrected != nDpi) {
        // Both images get the new value so that the page and its grey copy keep the same scale.
        for (DibImage* pImage : {pPage, pGrey}) {
            SetXResolution(pImage, nCorrected);
            SetYResolution(pImage, nCorrected);
        }
        if (g_pResolutionCorrectedNotice)
            g_pResolutionCorrectedNotice();
    }

    // The size comes from the list and not from this page, so the pages of one list share their
    // orientation and paper class.
    const double dWidth = m_pList ? m_pList->m_dLargestWidth : 0.0;
    const double dHeight = m_pList ? m_pList->m_dLargestHeight : 0.0;
    pInfo->dPageWidth = dWidth;
    pInfo->dPageHeight = dHeight;
    pInfo->bLandscape = dWidth > dHeight ? 1 : 0;
    pInfo->nPaperClass = static_cast<WORD>(PaperSizeClass(std::max(dWidth, dHeight)));

    RecogWaitCursor(1);
    return true;
}

bool CRecogJob::ReloadRotated(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext, double dSkew)
{
    CRecogItem* pItem = pInfo->pItem;
    if (!pItem)
        return false;
    const double dAngle = DeskewAngle(dSkew);
    // Both images turn by the same angle so that a position on one still matches the other; a
    // result other than 0 is a failure.
    if (pItem->m_pageImage.Rotate(dAngle, 0) != 0 || pItem->m_greyImage.Rotate(dAngle, 0) != 0)
        return false;
    return LoadPage(pInfo, pContext);
}

bool CRecogJob::ReleasePageImages(TRecogPageInfo* pInfo)
{
    CRecogItem* pItem = pInfo->pItem;
    if (!pItem || !pItem->HasImages())
        return false;
    pItem->m_pageImage.FreeImage();
    pItem->m_greyImage.FreeImage();
    RecogWaitCursor(-1);
    // With the item cleared, a second release of the same page info returns false and changes
    // nothing.
    pInfo->pItem = nullptr;
    return true;
}

} // namespace tv
