#include "Autosave.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace tv {
namespace {

constexpr int kFileNumbers = 10000;
constexpr const char* kProgramTitle = "Tonvia 64";

enum AutosaveRule { kRuleMinutes = 0, kRuleEdits = 1, kRuleFirst = 2, kRuleNever = 3 };

// The file being retrieved, and the answer once the question was asked.
CString g_strRecoveryPath;
std::optional<bool> g_retrieve;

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

// Whether the next entry of the search that is a file, from the current
// one on, was found; the data then name it.
bool SkipToFile(HANDLE hFind, WIN32_FIND_DATAA& data)
{
    while ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (!FindNextFileA(hFind, &data))
            return false;
    }
    return true;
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
        if (!QFile::exists((strFolder + m_strFileName).ToQString()))
            break;
    }
    m_nFileNumber = nNumber;
    if (pSettings != nullptr)
        pSettings->SetInt(PROPERTY_LAST_AUTOSAVE_NUMBER, m_nFileNumber);
}

CAutosave::~CAutosave()
{
    QFile::remove((GetAutosaveFolder() + m_strFileName).ToQString());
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
    if (m_pDocument != nullptr && m_pDocument->IsReady() && !m_pDocument->IsBusy())
        m_pDocument->WriteAutosaveFile(GetAutosaveFolder() + m_strFileName);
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
    HANDLE hFind = FindFirstFileA(GetAutosaveFolder() + "*.*", &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    const bool bFound = SkipToFile(hFind, data);
    FindClose(hFind);
    return bFound;
}

void CAutosave::RecoverAutosavedFiles()
{
    const CString strFolder = GetAutosaveFolder();
    WIN32_FIND_DATAA data{};
    HANDLE hFind = FindFirstFileA(strFolder + "*.*", &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    if (SkipToFile(hFind, data)) {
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

} // namespace tv
