/*
 * Runs one recognition worker over the pages of its job. Each pass of the loop takes a page and
 * gives it a score builder under the job lock, recognises it with the lock released, then takes
 * the lock again to record the outcome. A page that fails with a skew stored in its page info goes
 * round once more, rotated and with the same builder. Any other failure removes the page from the
 * results and, unless the job is cancelled, asks the user whether to go on. The worker's context
 * carries the current builder and score to the recogniser, so it is filled before each first
 * attempt.
 */
#include "Recognition/RecogThread.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/LocExc.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogJob.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <cstring>
#include <exception>
#include <utility>

namespace tv {

namespace {

// The page recogniser unless a factory was set.
std::unique_ptr<IPageRecognizer> MakePageRecognizer(TRecogWorkerContext* pContext)
{
    return std::make_unique<CPageRecognizer>(pContext);
}

PageRecognizerFactory& PageRecognizerFactorySlot()
{
    // Built on first use, so a call made during static initialisation elsewhere still finds the
    // default factory in place.
    static PageRecognizerFactory factory = MakePageRecognizer;
    return factory;
}

// "op12.tif, p. 3": the file name without its folder.
CString PageStatusText(const char* pszFileName, DWORD nPage)
{
    const char* pszSlash = std::strrchr(pszFileName, '/');
    CString strStatus;
    strStatus.Format("%s, p. %i", pszSlash ? pszSlash + 1 : pszFileName, static_cast<int>(nPage));
    return strStatus;
}

} // namespace

void SetPageRecognizerFactory(PageRecognizerFactory factory)
{
    // Workers that already exist keep their recogniser, because the slot is read only while a
    // worker is constructed.
    PageRecognizerFactorySlot() = factory ? std::move(factory) : MakePageRecognizer;
}

CRecogThread::CRecogThread(CRecogJob* pJob, int nIndex)
{
    m_context.pJob = pJob;
    m_context.nIndex = nIndex;
    // The job and index are set first, so the factory can read them. The recogniser may keep the
    // context pointer, since the context is a member of this worker and the recogniser is freed
    // before it.
    if (const PageRecognizerFactory& factory = PageRecognizerFactorySlot())
        m_context.pRecognizer = factory(&m_context);
}

CRecogThread::~CRecogThread()
{
    // The thread may still be inside the recogniser, so it has to end before the recogniser and
    // the context go.
    Join();
    m_context.pRecognizer.reset();
}

void CRecogThread::Run()
{
    m_context.bResult = RecognizePages() ? 1 : 0;
    // The answer is stored first, so that it can be read once the job hears that this worker is
    // done. The lock is free here, as each return of the loop unlocks it.
    m_context.pJob->ReleaseWorkerSlot();
}

bool CRecogThread::RecognizeOutsideLock(CProgressInterface* pLine)
{
    if (!m_context.pRecognizer)
        return false;
    // Whatever escapes the recogniser would end the program with every open
    // document; it fails this page only.
    auto logLocation = [this](const CString& strDescription) {
        LOG(ERROR) << "Recognition of page " << m_pageInfo.nPage << " threw " << strDescription.GetString() << ".";
    };
    try {
        return m_context.pRecognizer->RecognizePage(&m_pageInfo, pLine);
    } catch (const CLocExc_BadNum& exception) {
        // An index outside its table: a fault of the program, not of the page.
        logLocation(exception.GetDescription());
    } catch (const CLocExc& exception) {
        logLocation(exception.GetDescription());
    } catch (CException* pException) {
        LOG(ERROR) << "A framework exception ended the recognition of page " << m_pageInfo.nPage << ".";
        // Framework exceptions are thrown as pointers, and the handler that catches one has to
        // release it.
        pException->Delete();
    } catch (const std::exception& exception) {
        LOG(ERROR) << "Recognition of page " << m_pageInfo.nPage << " threw: " << exception.what();
    } catch (...) {
        LOG(ERROR) << "Recognition of page " << m_pageInfo.nPage << " threw an unknown exception.";
    }
    // A skew stored before the exception would look to the loop like a request for a rotated
    // second attempt.
    m_pageInfo.nSkew = 0;
    return false;
}

bool CRecogThread::RecognizePages()
{
    CRecogJob& job = *m_context.pJob;
    CCriticalSection& lock = job.GetLock();
    CProgressInterface* pLine = job.GetProgressLine(m_context.nIndex);
    TRecogPageInfo& info = m_pageInfo;
    CPageScoreBuilder* pBuilder = nullptr;
    bool bRetry = false;
    bool bResult = true;
    CString strStatus;

    lock.Lock();
    job.ResetProgressLine(m_context.nIndex);
    for (;;) {
        bool bLoaded = true;
        if (bRetry) {
            // The same builder serves again; a page that cannot be rotated fails.
            bLoaded = job.ReloadRotated(&info, &m_context, info.nSkew);
        } else {
            if (!job.TakeNextPage(&info, &m_context, 0)) {
                lock.Unlock();
                return bResult;
            }
            pBuilder = job.GetResults().AddPage();
            if (!pBuilder) {
                lock.Unlock();
                return false;
            }
            m_context.pPageScore = pBuilder->GetPageScore();
            m_context.pBuilder = pBuilder;
            pBuilder->StartPart();
            pBuilder->m_bNewPart = info.bNewPart;
        }
        strStatus = PageStatusText(info.szFileName, info.nPage);
        if (pLine)
            pLine->SetStatusText(strStatus);
        // A retry is open on the first attempt only. The skew is cleared after the reload has used
        // it, so a value found below comes from this attempt.
        info.bRetryAllowed = bRetry ? 0 : 1;
        info.nSkew = 0;

        bool bRecognized = false;
        if (bLoaded) {
            // Other workers can take pages while this one computes. The page info and the builder
            // pointer are this worker's own.
            lock.Unlock();
            bRecognized = RecognizeOutsideLock(pLine);
            lock.Lock();
        }

        if (bRecognized) {
            job.CountPageDone(m_context.nIndex);
            job.ReleasePageImages(&info);
            pBuilder->Reset();
            pBuilder = nullptr;
            bRetry = false;
            continue;
        }
        // If the first attempt fails with a skew of 12, the page is reloaded with 12 and tried
        // again. A second failure falls through to the error path whatever skew it leaves.
        if (bLoaded && !bRetry && info.nSkew != 0) {
            bRetry = true;
            continue;
        }

        LOG(ERROR) << "Recognition of page " << info.nPage << " failed.";
        pBuilder->Reset();
        // The context must not keep pointers into a page that the results are about to drop.
        m_context.pPageScore = nullptr;
        m_context.pBuilder = nullptr;
        job.GetResults().RemovePage(pBuilder);
        pBuilder = nullptr;
        bRetry = false;
        if (job.IsCancelled()) {
            job.CancelAll();
            lock.Unlock();
            return false;
        }
        // Asked with the lock held: the other workers finish their pages and wait.
        CString strText = LoadStringResource(IDS_RECOGNITION_FAILED_FOR_PAGE);
        strText += strStatus;
        // With any answer but Cancel the loop takes the next page, and the failed one is simply
        // absent from the results without making the worker's answer false.
        if (MessageBoxFromWorker(strText, LoadStringResource(IDS_RECOGNITION_WARNING)) == IDCANCEL) {
            job.CancelAll();
            lock.Unlock();
            return false;
        }
        bResult = true;
    }
}

} // namespace tv
