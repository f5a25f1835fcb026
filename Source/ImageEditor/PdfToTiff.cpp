#include "ImageEditor/PdfToTiff.h"

#include "ImageEditor/PDFtoTIFFDlg.h"
#include "ImageEditor/PdfConversionRun.h"
#include "ImageEditor/PdfToTiffFileExistDlg.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/TiffFile.h"
#include "Resources/ResourceIds.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <string>

namespace tv {

namespace {

enum EarlierConversion { earlierNone, earlierReplace, earlierKeep, earlierCancelled, earlierUndeletable };

// Step 1: a TIFF that opens is offered for reuse; replacing it deletes it.
EarlierConversion AskAboutEarlierConversion(const char* pszTiffPath)
{
    CFile file;
    if (!file.Open(pszTiffPath, CFile::modeRead))
        return earlierNone;
    file.Close();
    CPdfToTiffFileExistDlg question;
    question.m_strFilePath = pszTiffPath;
    if (question.DoModal() != IDOK)
        return earlierCancelled;
    if (question.m_nChoice == CPdfToTiffFileExistDlg::CHOICE_USE_EXISTING)
        return earlierKeep;
    try {
        DeleteFileA(pszTiffPath);
    } catch (const std::filesystem::filesystem_error& error) {
        LOG(WARNING) << "cannot delete the earlier conversion " << pszTiffPath << ": " << error.what();
        return earlierUndeletable;
    }
    return earlierReplace;
}

// Whether the toolkit reads the first page of the TIFF.
bool HoldsReadablePages(const char* pszTiffPath)
{
    TiffFile* pFile = OpenTIFFRead(pszTiffPath);
    if (pFile == nullptr)
        return false;
    DibImage page = {};
    const bool bRead = ReadTIFFImage(pFile, &page) == 0;
    DestroyImage(&page);
    CloseTIFF(pFile);
    return bRead;
}

bool ReportConversionFailure()
{
    AfxMessageBox(IDS_PDF_CONVERSION_FAILED, MB_ICONERROR);
    return false;
}

} // namespace

bool GetTiffPathForPdf(const char* pszPdfPath, CString* pTiffPath)
{
    if (pszPdfPath == nullptr || pTiffPath == nullptr)
        return false;
    std::string strPath(pszPdfPath);
    const size_t nSlash = strPath.find_last_of('/');
    const size_t nNameStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    const size_t nDot = strPath.find_last_of('.');
    // The '.' belongs to the file name, and is not its first character.
    if (nDot == std::string::npos || nDot <= nNameStart || strPath.size() - nDot - 1 != 3)
        return false;
    if (QString::fromStdString(strPath.substr(nDot + 1)).compare("pdf", Qt::CaseInsensitive) != 0)
        return false;
    strPath.replace(nDot + 1, 3, "tif");
    *pTiffPath = strPath.c_str();
    return true;
}

bool ConvertPdfToTiff(const char* pszPdfPath, const char* pszTiffPath)
{
    if (pszPdfPath == nullptr || pszTiffPath == nullptr)
        return false;
    if (!IsGuiThread()) {
        return PostTaskAndWait([strPdf = std::string(pszPdfPath), strTiff = std::string(pszTiffPath)] {
            return ConvertPdfToTiff(strPdf.c_str(), strTiff.c_str());
        });
    }
    switch (AskAboutEarlierConversion(pszTiffPath)) {
    case earlierCancelled: return false;
    case earlierKeep: return true;
    // The earlier file would be taken for this run's result.
    case earlierUndeletable: return ReportConversionFailure();
    case earlierNone:
    case earlierReplace: break;
    }
    // Something that did not open (unreadable, a folder) is not the run's
    // to remove when the run fails.
    const bool bPathWasFree = !QFileInfo::exists(QString::fromUtf8(pszTiffPath));

    CPDFtoTIFFDlg notice;
    if (notice.CreateFromId(CPDFtoTIFFDlg::IDD, nullptr)) {
        notice.m_strPdfPath = pszPdfPath;
        notice.m_strTiffPath = pszTiffPath;
        notice.UpdateData(FALSE);
        notice.ShowWindow(SW_SHOW);
        notice.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
    }

    // The converter runs in the application folder: relative paths are
    // made absolute from the program's own working folder first.
    const QString strPdf = QFileInfo(QString::fromUtf8(pszPdfPath)).absoluteFilePath();
    const QString strTiff = QFileInfo(QString::fromUtf8(pszTiffPath)).absoluteFilePath();
    CProgressInterface progress(
        [&strPdf, &strTiff](CProgressInterface* pProgress) {
            CPdfConversionRun run(pProgress, strPdf, strTiff);
            return run.Run();
        },
        TRUE);
    if (progress.RunTask() && HoldsReadablePages(pszTiffPath))
        return true;
    if (bPathWasFree)
        QFile::remove(strTiff);
    return ReportConversionFailure();
}

} // namespace tv
