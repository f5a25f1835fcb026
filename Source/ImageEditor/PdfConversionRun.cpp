/*
 * Converts a PDF to a TIFF by running an external program and waiting for it. Run starts the child
 * and polls it; meanwhile its standard output passes through HandleOutput and ParseProgress to the
 * progress display, and a cancel there ends it through StopChild. Run does not reset m_bBegun or
 * m_bError, so each conversion needs its own object.
 */
#include "ImageEditor/PdfConversionRun.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>
#include <regex>
#include <string>

namespace tv {

namespace {

// How long a stopped converter gets to clean up before it is killed.
constexpr int CONVERTER_STOP_GRACE_MS = 2000;

// Guards the folder below, which all runs share; the getter returns a copy made under the lock.
std::mutex g_converterFolderMutex;
QString g_strConverterFolder;

// The decimal value of a group; false when it is empty or does not fit.
bool ReadProgressNumber(const std::ssub_match& group, int* pValue)
{
    if (!group.matched || group.length() == 0)
        return false;
    int32_t nValue = 0;
    const auto [pEnd, error] = std::from_chars(&*group.first, &*group.first + group.length(), nValue);
    // The pattern lets only digits through, so this mainly catches overflow: 99999999999 does not
    // fit 32 bits, and the target keeps its former value.
    if (error != std::errc() || pEnd != &*group.first + group.length())
        return false;
    *pValue = nValue;
    return true;
}

} // namespace

CPdfConversionRun::CPdfConversionRun(CProgressInterface* pProgress, QString strPdfPath, QString strTiffPath)
    : m_pProgress(pProgress)
    , m_strPdfPath(std::move(strPdfPath))
    , m_strTiffPath(std::move(strTiffPath))
{
}

CPdfConversionRun::~CPdfConversionRun() = default;

void CPdfConversionRun::SetConverterFolder(const QString& strFolder)
{
    std::lock_guard lock(g_converterFolderMutex);
    g_strConverterFolder = strFolder;
}

QString CPdfConversionRun::GetConverterFolder()
{
    std::lock_guard lock(g_converterFolderMutex);
    return g_strConverterFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_strConverterFolder;
}

// The last match in the chunk wins: text naming page 3 of 12 and then page 4 of 12 gives 4 and 12.
// Without a match the result is 0 of 1.
void CPdfConversionRun::ParseProgress(const std::string& strChunk, int* pPage, int* pTotal)
{
    static const std::regex pattern("Processing page ([0-9]*) of ([0-9]*)...", std::regex::ECMAScript);
    *pPage = 0;
    *pTotal = 1;
    for (auto it = std::sregex_iterator(strChunk.begin(), strChunk.end(), pattern); it != std::sregex_iterator(); ++it) {
        if (ReadProgressNumber((*it)[1], pPage))
            ReadProgressNumber((*it)[2], pTotal);
    }
}

void CPdfConversionRun::HandleOutput(const QString& strChunk)
{
    int nPage = 0;
    int nTotal = 1;
    ParseProgress(strChunk.toStdString(), &nPage, &nTotal);
    if (m_pProgress == nullptr)
        return;
    if (!m_bBegun) {
        // The range is opened once, with the total known from the first output; later chunks only
        // move the step.
        m_pProgress->BeginSubRange(nTotal);
        m_bBegun = true;
    }
    m_pProgress->SetStep(nPage);
}

bool CPdfConversionRun::Run()
{
    if (m_pProgress != nullptr)
        m_pProgress->SetStatusText(QCoreApplication::translate("CPdfConversionRun", "Converting PDF pages to TIFF pages")
                                       .toUtf8()
                                       .constData());
    const QString strFolder = GetConverterFolder();
    const QString strProgram = QDir(strFolder).filePath(PROGRAM_NAME);
    if (!QFileInfo(strProgram).isFile())
        return false;

    // The paths are arguments of their own, never parsed by a shell.
    auto pProcess = std::make_unique<QProcess>();
    // A borrowed pointer for the output handler and StopChild; it is cleared before each later
    // return, since the process object dies with this function.
    m_pProcess = pProcess.get();
    pProcess->setWorkingDirectory(strFolder);
    pProcess->setProgram(strProgram);
    pProcess->setArguments({"-r", "350", "-gray", "-multipage", m_strPdfPath, m_strTiffPath});
    pProcess->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(pProcess.get(), &QProcess::readyReadStandardOutput, [this] {
        HandleOutput(QString::fromUtf8(m_pProcess->readAllStandardOutput()));
    });
    QObject::connect(pProcess.get(), &QProcess::errorOccurred, [this](QProcess::ProcessError) { m_bError = true; });
    pProcess->start(QIODevice::ReadWrite);

    bool bEnded = false;
    while (!bEnded) {
        // Waiting in short slices lets output be handled and a cancel be noticed. A slice that
        // merely runs out reports Timedout and the loop goes on; another error, such as a program
        // that cannot start, ends it.
        bEnded = pProcess->waitForFinished(POLL_MS);
        if (!bEnded &&
            (pProcess->error() != QProcess::Timedout || (m_pProgress != nullptr && m_pProgress->IsCancelled())))
            break;
    }
    if (!bEnded) {
        StopChild();
        m_pProcess = nullptr;
        return false;
    }
    if (m_bBegun && m_pProgress != nullptr)
        m_pProgress->EndSubRange();
    // Success needs a normal exit, exit code 0 and no reported process error.
    const bool bResult = pProcess->exitStatus() == QProcess::NormalExit && pProcess->exitCode() == 0 && !m_bError;
    // The converter's reason goes to the log; the user sees the program's
    // own message.
    if (!bResult)
        LOG(WARNING) << "PDF conversion of " << m_strPdfPath.toStdString() << " failed: "
                     << (pProcess->exitStatus() == QProcess::CrashExit ? std::string("the converter crashed")
                                                                       : "exit status " + std::to_string(pProcess->exitCode()))
                     << ", " << pProcess->readAllStandardError().trimmed().toStdString();
    m_pProcess = nullptr;
    return bResult;
}

// Asks the child to end, and kills it if it is still running after the grace period. The last wait
// has no time limit, so the child is gone before its QProcess is destroyed.
void CPdfConversionRun::StopChild()
{
    if (m_pProcess->state() == QProcess::NotRunning)
        return;
    m_pProcess->terminate();
    if (!m_pProcess->waitForFinished(CONVERTER_STOP_GRACE_MS)) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(-1);
    }
}

} // namespace tv
