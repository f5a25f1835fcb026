// Recognition into a new score document: the pages, their preparation, the job under its progress dialog and the name.
#include "Tonvia4Doc.h"

#include "ImageEditor/PdfToTiff.h"
#include "ImageEditor/RecognitionDlg.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/ProgressDlg.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/View.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/RecogJob.h"
#include "Recognition/RecogList.h"
#include "Resources/ResourceIds.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Score.h"
#include "Tonvia4.h"
#include "TonviaMultiDocTemplate.h"
#include "UI/SummaryAfterRecogDlg.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace tv {
namespace {

// From this many pages on, preparing them shows a progress dialog.
constexpr int PREPARE_PAGES_WITH_DIALOG = 6;
// Only pages scanned in this range (dpi) count towards the largest page.
constexpr int MIN_COUNTED_PAGE_DPI = 200;
constexpr int MAX_COUNTED_PAGE_DPI = 1200;

bool IsCountedPageDpi(int nDpi)
{
    return nDpi >= MIN_COUNTED_PAGE_DPI && nDpi <= MAX_COUNTED_PAGE_DPI;
}

// The file name of a path without its folder and its extension.
CString RecognitionDestinationName(const CString& strPath)
{
    return CString(QFileInfo(strPath.ToQString()).completeBaseName());
}

// The list's items with the base list's position walk: CRecogList's own
// GetNext moves the list's cursor.
template <typename Fn>
void ForEachRecogItem(CRecogList& list, Fn fn)
{
    CTypedPtrList<CPtrList, CRecogItem*>& items = list;
    for (POSITION pos = items.GetHeadPosition(); pos != nullptr;) {
        if (!fn(items.GetNext(pos)))
            return;
    }
}

} // namespace

int CTonvia4Doc::RecognizePages()
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr) {
        pApp->SetScanRequest(0);
        pApp->SetLowResolutionCorrected(FALSE);
    }
    if (BuildRecognitionList() == nullptr) {
        if (pApp != nullptr)
            pApp->ClearFlag(APP_FLAGS_RECOGNITION_RUN);
        return 0;
    }
    const int nWorkers = std::max(1, QThread::idealThreadCount());
    BeginWaitCursor();
    // Autosave, repaints and editing keep off the score while the progress
    // thread replaces it.
    const BYTE bWasBusy = m_bBusy;
    m_bBusy = 1;
    // Loaded here, before the workers start; they only read it.
    m_pRecogDictionary = pApp != nullptr ? pApp->GetOcrDictionary(RecogSettingInt(SETTING_OCR_DICTIONARY)) : nullptr;
    const int nPages = std::max(0, static_cast<int>(m_pRecogList->GetCount()) - 1);
    CMultithreadProgressDlg dialog(nWorkers, nPages, &CTonvia4Doc::RecognitionTask, this);
    int nResult = dialog.Run();
    const bool bJobFailed = nResult == 0;
    m_bBusy = bWasBusy;

    const CRecogItem* pDestination = m_pRecogList->IsEmpty() ? nullptr : m_pRecogList->GetHead();
    const CString strName = (pDestination != nullptr ? pDestination->m_strFileName : CString()) + ".zuz";
    m_pRecogList.reset();

    if (nResult != 0) {
        if (!MeasureTextsInView()) {
            LOG(WARNING) << "The recognised score has no view to be laid out with";
            nResult = 0;
        } else if (pApp != nullptr) {
            CString strPath = pApp->GetString(PROPERTY_LAST_SCORE_FOLDER);
            if (strPath.Right(1) != "/")
                strPath += "/";
            strPath += strName;
            try {
                SetPathName(strPath, FALSE);
            } catch (CException* pException) {
                // A name too long for a path: the score stays untitled and
                // Save As asks for one.
                pException->Delete();
                LOG(WARNING) << "The recognised score cannot be named " << strPath.GetString();
            }
        }
        // Closing the window must not drop the recognised pages unasked.
        if (nResult != 0) {
            SetModifiedFlag(TRUE);
            m_bFromRecognition = 1;
            m_bAfterRecognitionDone = 0;
        }
    }
    if (pApp != nullptr && nResult == 0) {
        pApp->ClearFlag(APP_FLAGS_RECOGNITION_RUN);
        if (bJobFailed && pApp->GetScanRequest() != 0)
            CTonvia4App::PostMainWindowCommand(ID_SCAN);
    }
    EndWaitCursor();
    return nResult;
}

int CTonvia4Doc::RecognitionTask(CMultithreadProgressDlg* pDialog, void* pUserData)
{
    auto* pDocument = static_cast<CTonvia4Doc*>(pUserData);
    auto pScore = std::make_unique<CScore>();
    pScore->SetDocument(pDocument);
    pDocument->m_pScore = std::move(pScore);
    CRecogJob job(pDocument->m_pScore.get(), pDocument->m_pRecogList.get(), pDocument->m_pRecogDictionary);
    const int nResult = job.Run(pDialog);
    if (nResult != 0)
        job.CollectStatistics(&pDocument->m_recogStatistics);
    return nResult;
}

CRecogList* CTonvia4Doc::BuildRecognitionList()
{
    m_pRecogList = std::make_unique<CRecogList>();
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    const bool bHandedOver = pApp != nullptr && !pApp->GetHandedOverFiles().empty();
    if (!bHandedOver) {
        CRecognitionDlg dialog(AfxGetMainWnd());
        dialog.m_pRecogList = m_pRecogList.get();
        if (dialog.DoModal() != IDOK) {
            m_pRecogList.reset();
            return nullptr;
        }
    }
    // The destination item is no page to prepare.
    const int nPages = m_pRecogList->CountItems() - 1;
    bool bPrepared = false;
    if (nPages < PREPARE_PAGES_WITH_DIALOG) {
        bPrepared = PreparePages(m_pRecogList.get(), nullptr);
    } else {
        CProgressInterface progress(&CTonvia4Doc::PreparePagesTask, this);
        bPrepared = progress.RunTask();
    }
    // Each set of handed-over files is recognised once.
    if (bHandedOver)
        pApp->ClearHandedOverFiles();
    if (!bPrepared) {
        m_pRecogList.reset();
        return nullptr;
    }
    return m_pRecogList.get();
}

BOOL CTonvia4Doc::PreparePagesTask(CProgressInterface* pProgress, void* pUserData)
{
    auto* pDocument = static_cast<CTonvia4Doc*>(pUserData);
    return pDocument->PreparePages(pDocument->m_pRecogList.get(), pProgress) ? TRUE : FALSE;
}

bool CTonvia4Doc::PreparePages(CRecogList* pList, CProgressInterface* pProgress)
{
    if (pList == nullptr)
        return false;
    if (pProgress != nullptr) {
        pProgress->SetStatusText("Pre-processing image");
        pProgress->BeginSubRange(2);
    }
    const CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr && !pApp->GetHandedOverFiles().empty() && !AddHandedOverPages(pList, pProgress))
        return false;
    if (pProgress != nullptr) {
        pProgress->AdvanceStep(1);
        pProgress->BeginSubRange(static_cast<int>(pList->GetCount()));
    }
    bool bCancelled = false;
    ForEachRecogItem(*pList, [&](CRecogItem* pItem) {
        // The job takes only pages whose images are loaded.
        if (!pItem->m_pSubList && pItem->LoadImages(true)) {
            const DibImage* pImage = pItem->m_pageImage.m_pImage;
            // The toolkit keeps the resolution as dpi x 39, not as true pels
            // per metre: its own reading gives the dpi the file has.
            const int nDpiX = GetXResolution(pImage);
            const int nDpiY = GetYResolution(pImage);
            if (IsCountedPageDpi(nDpiX) && IsCountedPageDpi(nDpiY)) {
                pList->m_dLargestWidth = std::max(pList->m_dLargestWidth, double(GetImageWidth(pImage)) / nDpiX);
                pList->m_dLargestHeight = std::max(pList->m_dLargestHeight, double(GetImageHeight(pImage)) / nDpiY);
            }
        }
        if (pProgress != nullptr) {
            pProgress->AdvanceStep(1);
            bCancelled = pProgress->IsCancelled() != FALSE;
        }
        return !bCancelled;
    });
    if (bCancelled)
        return false;
    if (pProgress != nullptr) {
        pProgress->EndSubRange();
        pProgress->AdvanceStep(1);
        pProgress->EndSubRange();
    }
    return true;
}

bool CTonvia4Doc::AddHandedOverPages(CRecogList* pList, CProgressInterface* pProgress)
{
    const CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pList == nullptr || pApp == nullptr || pApp->GetHandedOverFiles().empty())
        return false;
    // A copy: a conversion's dialogs run the event loop.
    const std::vector<CString> files = pApp->GetHandedOverFiles();
    pList->AddTail(new CRecogItem(RecognitionDestinationName(files.front()), 0, new CRecogList));
    if (pProgress != nullptr)
        pProgress->BeginSubRange(static_cast<int>(files.size()));
    bool bAppended = false;
    for (const CString& strFile : files) {
        CString strImage = strFile;
        CString strTiff;
        // A PDF that does not convert is left out; the other files count.
        const bool bPdf = GetTiffPathForPdf(strFile, &strTiff);
        if (!bPdf || ConvertPdfToTiff(strFile, strTiff)) {
            if (bPdf)
                strImage = strTiff;
            int nCount = 0;
            if (GetImageFilePageCount(strImage, &nCount) == 0) {
                for (int nPage = 1; nPage <= nCount; ++nPage)
                    pList->AddTail(new CRecogItem(strImage, nPage, nullptr));
                bAppended = bAppended || nCount > 0;
            }
        }
        if (pProgress != nullptr)
            pProgress->AdvanceStep(1);
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
    return bAppended;
}

void CTonvia4Doc::RunAfterRecognitionTasks()
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (!m_bFromRecognition || m_bAfterRecognitionDone || pApp == nullptr)
        return;
    // Marked first: each pane of the document asks once it shows, and the
    // second asks while the report of the first is still open.
    m_bAfterRecognitionDone = 1;
    // The view's commands reach the active score view, which shows this
    // document now.
    TVQtActionManager* pCommands = TVQtActionManager::FindInstance();
    const auto run = [pCommands](UINT nID) {
        if (TVQtAction* pAction = pCommands != nullptr ? pCommands->FindAction(static_cast<int>(nID)) : nullptr)
            pAction->Execute();
    };
    bool bImageEditorOpened = false;
    if (pApp->GetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT)) {
        CSummaryAfterRecogDlg dialog(GetFirstView());
        dialog.SetStatistics(m_recogStatistics);
        const int nResult = dialog.DoModal();
        if (nResult == CSummaryAfterRecogDlg::RESULT_IMAGE_EDITOR) {
            OpenPageImagesInEditor();
            bImageEditorOpened = true;
        } else if (nResult == CSummaryAfterRecogDlg::RESULT_SUPER_SYSTEM) {
            run(ID_SYSTEM_MANAGER);
        }
        if (dialog.m_nDoNotShowAgain != 0)
            pApp->SetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT, false);
    }
    if (pApp->GetVisibleBool(CScoreContext::PROPERTY_UNIFY_AFTER_RECOGNITION))
        run(ID_UNIFY_SIGNATURES);
    if (!bImageEditorOpened && pApp->GetVisibleBool(PROPERTY_SAVE_AS_AFTER_RECOGNITION) && pCommands != nullptr)
        pCommands->PostCommand(static_cast<int>(ID_FILE_SAVE_AS));
}

void CTonvia4Doc::OpenPageImagesInEditor()
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    CMultiExtDocTemplate* pTemplate = pApp != nullptr ? pApp->GetImageTemplate() : nullptr;
    if (m_pScore == nullptr || pTemplate == nullptr)
        return;
    // One image document per file: pages of one file follow each other.
    std::string strPrevious;
    for (int nPart = 0; nPart < m_pScore->GetPartCount(); ++nPart) {
        const CPart* pPart = m_pScore->GetPart(nPart);
        for (int i = 0; pPart != nullptr && i < pPart->GetPageImageCount(); ++i) {
            const tagPageImage* pImage = pPart->GetPageImage(i);
            if (pImage == nullptr || pImage->path.empty() || pImage->path == strPrevious)
                continue;
            strPrevious = pImage->path;
            pTemplate->OpenDocumentFile(strPrevious.c_str(), TRUE);
        }
    }
}

} // namespace tv
