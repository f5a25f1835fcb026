#pragma once
// A recognition worker: takes the job's pages one after another and
// recognises each into a page score of its own.

#include "Mac/MacMFC/Threads/MacThread.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Recognition/RecogList.h"

#include <functional>
#include <memory>

namespace tv {

class CPageScoreBuilder;
class CProgressInterface;
class CRecogJob;
class CScore;
struct TRecogWorkerContext;

// What a worker recognises its pages with: the page recogniser, one per
// worker, made with the worker.
class IPageRecognizer {
public:
    virtual ~IPageRecognizer() = default;
    // Recognises the page into the context's builder; runs without the job
    // lock. FALSE fails the page; a skew stored in the page info asks the
    // worker to rotate the page and try once more.
    virtual BOOL RecognizePage(TRecogPageInfo* pInfo, CProgressInterface* pProgress) = 0;
};

// Makes the recogniser of a new worker: the page recogniser unless another
// factory is set (an empty one sets it back).
using PageRecognizerFactory = std::function<std::unique_ptr<IPageRecognizer>(TRecogWorkerContext* pContext)>;
void SetPageRecognizerFactory(PageRecognizerFactory factory);

// What a worker and its page recogniser share of the current page.
struct TRecogWorkerContext {
    BITMAPINFOHEADER* pBitmapHeader = nullptr;
    DibImage* pGreyImage = nullptr;
    TVPix* pTextPage = nullptr;
    CScore* pPageScore = nullptr;
    CPageScoreBuilder* pBuilder = nullptr;
    BYTE bResult = 0;   // what the worker loop answered
    std::unique_ptr<IPageRecognizer> pRecognizer;
    CRecogJob* pJob = nullptr;
    int nIndex = 0;   // also the worker's progress line
};

class CRecogThread : public CMacThread {
public:
    CRecogThread(CRecogJob* pJob, int nIndex);
    // Joins the thread, then frees the recogniser.
    ~CRecogThread() override;

    // Keeps the loop's answer and tells the job that this worker is done.
    void Run() override;
    // Takes and recognises pages until none is left; false when a page
    // could not be given a builder or the job was cancelled.
    bool RecognizePages();

    const TRecogWorkerContext& GetContext() const { return m_context; }

private:
    // The recogniser's answer; an exception fails the page instead of the
    // program.
    bool RecognizeOutsideLock(CProgressInterface* pLine);

    TRecogWorkerContext m_context;
    TRecogPageInfo m_pageInfo{};
};

} // namespace tv
