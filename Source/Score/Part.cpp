#include "Score/Part.h"

#include "IO/ZuzFormat.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/PageImage.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tv {

namespace {

// Every file in the folder and all folders below it. FindFiles is no help
// here: its "*.*" pattern passes over folders without a dot in their names.
// Symbolic links to folders are not followed, so no loop can form, and
// folders that cannot be read are passed over.
std::vector<CString> ListFilesBelow(const CString& strFolder)
{
    namespace fs = std::filesystem;
    std::vector<CString> files;
    std::error_code error;
    fs::recursive_directory_iterator it(strFolder.ToStdString(), fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error))
            files.emplace_back(it->path().native());
    }
    return files;
}

} // namespace

CPart::CPart(int nId) : CScoreObject(MakeTag("part"), nId) {}

CPart::~CPart() = default;

void CPart::AttachToScore(CScore* pScore)
{
    m_pScore = pScore;
    EnsureReferenceLists(2);
}

void CPart::InitEmpty(CScore* pScore, CObjectIdCounter* pCounter)
{
    m_pScore = pScore;
    m_pSystemManager = std::make_unique<CSystemManager>(pCounter);
    m_pSystemManager->PrepareForReading(this, 0, 0);
}

void CPart::InitDefault(CScore* pScore, CObjectIdCounter* pCounter)
{
    InitEmpty(pScore, pCounter);
    m_pSystemManager->InitDefault(this);
}

void CPart::AddStaffId(int nId)
{
    EnsureReferenceLists(2);
    GetReferenceList(STAFF_ID_LIST).push_back(nId);
}

void CPart::AddSystemId(int nId)
{
    EnsureReferenceLists(2);
    GetReferenceList(SYSTEM_ID_LIST).push_back(nId);
}

int CPart::GetParam(int nIndex) const
{
    switch (nIndex) {
    case 0:
        return m_bHeaderSwitch0 ? 1 : 0;
    case 1:
        return m_bHeaderSwitch1 ? 1 : 0;
    case 2:
        return m_nHeaderDistance2;
    case 3:
        return m_nHeaderDistance3;
    default:
        return 0;
    }
}

void CPart::ApplyParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case 0:
        m_bHeaderSwitch0 = nValue != 0;
        break;
    case 1:
        m_bHeaderSwitch1 = nValue != 0;
        break;
    case 2:
        m_nHeaderDistance2 = nValue;
        break;
    case 3:
        m_nHeaderDistance3 = nValue;
        break;
    default:
        break;
    }
}

const tagPageImage* CPart::GetPageImage(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPageImageCount())
        return nullptr;
    return m_pageImages[nIndex].get();
}

bool CPart::SetPageImage(int nIndex, const CString& strPath, int nPage, const CString& strFolder,
                         const CString& strDocumentPath)
{
    if (nIndex < 0)
        return false;
    if (nIndex >= GetPageImageCount())
        m_pageImages.resize(nIndex + 1);
    m_pageImages[nIndex].reset();
    if (strPath.IsEmpty())
        return true;
    auto pImage = std::make_unique<tagPageImage>(strPath.ToStdString(), nPage);
    const bool bLoaded = pImage->Load(strFolder, strDocumentPath);
    m_pageImages[nIndex] = std::move(pImage);
    return bLoaded;
}

bool CPart::GetPageImageInfo(int nIndex, CString& strPath, int& nPage) const
{
    const tagPageImage* pImage = GetPageImage(nIndex);
    if (pImage == nullptr)
        return false;
    strPath = CString(pImage->path);
    nPage = pImage->page;
    return true;
}

bool CPart::AllPageImagesLoaded() const
{
    return std::ranges::all_of(m_pageImages, [](const auto& pImage) { return !pImage || pImage->loaded; });
}

bool CPart::FindMissingPageImages(CProgressInterface* pProgress)
{
    std::vector<CString> files;
    bool bListed = false;
    for (int nIndex = 0; nIndex < GetPageImageCount(); ++nIndex) {
        const tagPageImage* pImage = GetPageImage(nIndex);
        if (pImage == nullptr || pImage->loaded)
            continue;
        // The home folder is listed once, and only when an image is missing.
        if (!bListed) {
            files = ListFilesBelow(GetUserFolder(USER_FOLDER_HOME));
            bListed = true;
        }
        const CString strOriginal(pImage->path);
        const int nPage = pImage->page;
        const CString strTitle = PathGetTitle(strOriginal);
        bool bFound = false;
        for (const CString& strFile : files) {
            if (pProgress != nullptr && pProgress->IsCancelled())
                return false;
            if (PathGetTitle(strFile) == strTitle && SetPageImage(nIndex, strFile, nPage, CString(), CString())) {
                bFound = true;
                break;
            }
        }
        // Files that failed to load must not replace the path the document knew.
        if (!bFound)
            SetPageImage(nIndex, strOriginal, nPage, CString(), CString());
    }
    return AllPageImagesLoaded();
}

} // namespace tv
