#include "Autosave.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace tv {
namespace {

constexpr int kFileNumbers = 10000;
constexpr const char* kProgramTitle = "Tonvia 64";
// The origin file is the autosave file's name with this added; the search
// for autosave files ("*.zuz") passes it by.
constexpr const char* AUTOSAVE_ORIGIN_SUFFIX = ".origin";
constexpr const char* AUTOSAVE_RECOVERED_MARK = " (recovered)";

enum AutosaveRule { kRuleMinutes = 0, kRuleEdits = 1, kRuleFirst = 2, kRuleNever = 3 };

// The file being retrieved, and the answer once the question was asked.
CString g_strRecoveryPath;
std::optional<bool> g_retrieve;
// The file names of this run's documents: their files are not left over
// from another run, and retrieving them would open them a second time.
std::set<std::string> g_namesInUse;

// The autosave rule and its divisors are settings the user sees.
int ReadSetting(UINT nId)
{
    IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr ? pSettings->GetVisibleInt(nId) : 0;
}

// A divisor below 1 in the store would stop the counter: it counts as 1.
int ReadDivisor(UINT nId)
{
    return std::max(1, ReadSetting(nId));
}

// Whether the next entry of the search that is a file left over from
// another run, from the current one on, was found; the data then name it.
bool SkipToLeftFile(HANDLE hFind, WIN32_FIND_DATAA& data)
{
    while ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || g_namesInUse.count(data.cFileName) != 0) {
        if (!FindNextFileA(hFind, &data))
            return false;
    }
    return true;
}

// The search for the autosave files in the folder.
HANDLE FindFirstAutosaveFile(const CString& strFolder, WIN32_FIND_DATAA& data)
{
    return FindFirstFileA(strFolder + "*.zuz", &data);
}

QString OriginPathOf(const CString& strAutosavePath)
{
    return (strAutosavePath + AUTOSAVE_ORIGIN_SUFFIX).ToQString();
}

// A title marked as retrieved is stored without the mark, so that a
// retrieved document retrieved again is marked once.
CString UnmarkedTitle(const CString& strTitle)
{
    const CString strMark(AUTOSAVE_RECOVERED_MARK);
    return strTitle.Right(strMark.GetLength()) == strMark ? strTitle.Left(strTitle.GetLength() - strMark.GetLength())
                                                         : strTitle;
}

bool WriteOrigin(const CString& strAutosavePath, const CAutosave::Origin& origin)
{
    QSettings file(OriginPathOf(strAutosavePath), QSettings::IniFormat);
    file.clear();
    file.setValue("Path", origin.strPath.ToQString());
    file.setValue("Title", origin.strTitle.ToQString());
    file.setValue("SaveAsRequired", origin.bSaveAsRequired);
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace

CAutosave::CAutosave()
{
    IPropertiesOwner* pSettings = GetSettings();
    int nNumber = pSettings != nullptr ? pSettings->GetInt(PROPERTY_LAST_AUTOSAVE_NUMBER) : 0;
    // A number whose file is there belongs to another running instance or
    // to a run that ended abnormally: sharing it would overwrite that work.
    const CString strFolder = GetAutosaveFolder();
    for (int nTried = 0; nTried < kFileNumbers; ++nTried) {
        nNumber = (nNumber + 1) % kFileNumbers;
        m_strFileName.Format("recover%04d.zuz", nNumber);
        if (!QFile::exists((strFolder + m_strFileName).ToQString()) && g_namesInUse.count(m_strFileName.GetString()) == 0)
            break;
    }
    m_nFileNumber = nNumber;
    g_namesInUse.insert(m_strFileName.GetString());
    if (pSettings != nullptr)
        pSettings->SetInt(PROPERTY_LAST_AUTOSAVE_NUMBER, m_nFileNumber);
}

CAutosave::~CAutosave()
{
    RemoveFiles();
    g_namesInUse.erase(m_strFileName.GetString());
}

void CAutosave::OnEdit()
{
    m_nEditCounter = (m_nEditCounter + 1) % ReadDivisor(PROPERTY_AUTOSAVE_EDITS);
    const int nRule = ReadSetting(PROPERTY_AUTOSAVE_RULE);
    if (m_nEditCounter == 0 && (nRule == kRuleEdits || nRule == kRuleFirst))
        SaveNow();
}

void CAutosave::OnTick()
{
    m_nTickCounter = (m_nTickCounter + 1) % ReadDivisor(PROPERTY_AUTOSAVE_MINUTES);
    const int nRule = ReadSetting(PROPERTY_AUTOSAVE_RULE);
    if (m_nTickCounter == 0 && (nRule == kRuleMinutes || nRule == kRuleFirst))
        SaveNow();
}

void CAutosave::SaveNow()
{
    // A progress task may be changing the score while its dialog delivers
    // the minute tick; a document being filled or written is incomplete.
    if (m_pDocument == nullptr || !m_pDocument->IsReady() || m_pDocument->IsBusy())
        return;
    // Without unsaved changes the document's own file holds the work: an
    // older copy would be offered as lost work after a crash.
    if (!m_pDocument->IsModified()) {
        RemoveFiles();
        return;
    }
    const CString strPath = GetAutosaveFolder() + m_strFileName;
    // The origin only beside a score: a document without one writes none.
    if (!m_pDocument->WriteAutosaveFile(strPath))
        return;
    const Origin origin{m_pDocument->GetPathName(), UnmarkedTitle(m_pDocument->GetTitle()),
                        m_pDocument->IsSaveAsRequired()};
    if (!WriteOrigin(strPath, origin))
        LOG(WARNING) << "The origin of " << strPath.GetString() << " was not written";
}

void CAutosave::RemoveFiles()
{
    const CString strPath = GetAutosaveFolder() + m_strFileName;
    QFile::remove(strPath.ToQString());
    QFile::remove(OriginPathOf(strPath));
}

CString CAutosave::GetAutosaveFolder()
{
    const QByteArray temp = qgetenv("TEMP");
    CString strFolder = temp.isEmpty() ? PathInAppDataDir("Autosave") : CString(temp.constData()) + "/Autosave";
    // The parents too: on a fresh account the data folder may not exist yet.
    CreatePathDirectories(strFolder);
    return strFolder + "/";
}

BOOL CAutosave::HasAutosavedFiles()
{
    WIN32_FIND_DATAA data{};
    HANDLE hFind = FindFirstAutosaveFile(GetAutosaveFolder(), data);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    const bool bFound = SkipToLeftFile(hFind, data);
    FindClose(hFind);
    return bFound;
}

void CAutosave::RecoverAutosavedFiles()
{
    const CString strFolder = GetAutosaveFolder();
    WIN32_FIND_DATAA data{};
    HANDLE hFind = FindFirstAutosaveFile(strFolder, data);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    if (SkipToLeftFile(hFind, data)) {
        g_strRecoveryPath = strFolder + data.cFileName;
        if (!g_retrieve) {
            CString strQuestion;
            strQuestion.Format(LoadFormatStringResource(IDS_RETRIEVE_AUTOSAVE), kProgramTitle);
            g_retrieve = AfxMessageBox(strQuestion, MB_YESNO) == IDYES;
        }
        if (*g_retrieve) {
            CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
            pApp->SetFlag(APP_FLAG_RECOVERY);
            pApp->OnFileNew();
        }
        QFile::remove(g_strRecoveryPath.ToQString());
        QFile::remove(OriginPathOf(g_strRecoveryPath));
        g_strRecoveryPath.Empty();
    }
    FindClose(hFind);
}

void CAutosave::PostRecoverAutosavedFiles()
{
    PostTask([] {
        if (CTonvia4App* pApp = CTonvia4App::GetTonvia4App())
            pApp->RecoverAutosavedDocument();
    });
}

const CString& CAutosave::GetRecoveryPath()
{
    return g_strRecoveryPath;
}

CAutosave::Origin CAutosave::ReadRecoveryOrigin()
{
    Origin origin;
    const QString strOriginPath = OriginPathOf(g_strRecoveryPath);
    if (g_strRecoveryPath.IsEmpty() || !QFile::exists(strOriginPath))
        return origin;
    const QSettings file(strOriginPath, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return origin;
    origin.strPath = CString(file.value("Path").toString());
    origin.strTitle = CString(file.value("Title").toString());
    origin.bSaveAsRequired = file.value("SaveAsRequired").toBool();
    return origin;
}

CString CAutosave::MarkRecovered(const CString& strTitle)
{
    return strTitle + AUTOSAVE_RECOVERED_MARK;
}

} // namespace tv
