#include "Recognition/RecogList.h"

#include "Mac/MacMFC/Exception.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertySet.h"

#include <QFileInfo>

namespace tv {

namespace {

// The gear takes the other's page, which is left empty.
void TakeOverRecogImage(CGear& to, CGear& from)
{
    to.FreeImage();
    to.m_pImage = from.m_pImage;
    from.m_pImage = nullptr;
    // The source's display preview would outlive it: its destructor frees
    // nothing once the page is gone.
    from.FreeImage();
    to.UpdateRects();
}

// The grey page becomes the gear's 1-bit page at the threshold found for it.
bool MakeRecogBilevelCopy(CGear& page, const CGear& grey)
{
    return page.CopyFrom(grey) == 0 && ConvertToBilevel(page.m_ppSlot, FindGreyThreshold(grey.m_pImage)) == 0;
}

} // namespace

CRecogItem::CRecogItem(const CString& strFileName, int nPage, CRecogList* pSubList)
    : m_strFileName(strFileName), m_nPage(nPage), m_pSubList(pSubList)
{
}

CRecogItem::~CRecogItem() = default;

bool CRecogItem::HasImages() const
{
    return m_pageImage.m_pImage && m_greyImage.m_pImage && m_textPage.HasImage();
}

bool CRecogItem::LoadImages(bool bFull)
{
    if (m_pageImage.m_pImage && m_greyImage.m_pImage)
        return true;
    m_fileImage.FreeImage();
    m_pageImage.FreeImage();
    m_greyImage.FreeImage();
    m_textPage.Clear();
    try {
        m_fileImage.LoadFile(m_strFileName, m_nPage, false);
    } catch (CException* pException) {
        pException->Delete();
        return false;
    }
    if (!m_fileImage.m_pImage)
        return false;
    if (!bFull)
        return true;

    const int nBits = m_fileImage.GetImageInfo();
    if (nBits == 1) {
        TakeOverRecogImage(m_pageImage, m_fileImage);
        // The gear keeps the paper as set bits, which the grey conversion
        // reads as ink: turned back, the grey page has white paper.
        if (m_greyImage.CopyFrom(m_pageImage) != 0 || ConvertToGrey(m_greyImage.m_ppSlot) != 0 ||
            InvertImage(m_greyImage.m_ppSlot) != 0)
            return false;
    } else if (nBits >= 8) {
        if (nBits > 8 && ConvertToGrey(m_fileImage.m_ppSlot) != 0)
            return false;
        TakeOverRecogImage(m_greyImage, m_fileImage);
        if (!MakeRecogBilevelCopy(m_pageImage, m_greyImage))
            return false;
    }

    const QString strSuffix = QFileInfo(QString::fromUtf8(m_strFileName.GetString())).suffix().toLower();
    if (strSuffix == "tif" || strSuffix == "tiff")
        m_textPage.LoadTiff(m_strFileName, m_nPage - 1);
    else
        m_textPage.LoadTiff(m_strFileName);
    return HasImages();
}

TOcrPageImages PageImagesOf(const TRecogPageInfo& page)
{
    TOcrPageImages images;
    images.pPackedDib = page.pBitmapHeader;
    images.pImage = page.pItem != nullptr ? page.pItem->m_pageImage.m_pImage : nullptr;
    images.pPix = page.pTextPage;
    return images;
}

namespace {

// Whether the setting is one of the internal set's; the others are the
// visible set's (the preferences' chord-names switch).
bool IsInternalSetting(const IPropertiesOwner& settings, UINT nId)
{
    return settings.GetInternalSet() != nullptr && settings.GetInternalSet()->FindItem(nId) != nullptr;
}

} // namespace

bool RecogSettingBool(UINT nId)
{
    const IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr)
        return false;
    return IsInternalSetting(*pSettings, nId) ? pSettings->GetBool(nId) : pSettings->GetVisibleBool(nId);
}

int RecogSettingInt(UINT nId)
{
    const IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr)
        return 0;
    return IsInternalSetting(*pSettings, nId) ? pSettings->GetInt(nId) : pSettings->GetVisibleInt(nId);
}

CRecogList::~CRecogList()
{
    POSITION position = GetHeadPosition();
    while (position)
        delete CTypedPtrList::GetNext(position);
    RemoveAll();
}

bool CRecogList::Rewind()
{
    m_posNext = GetHeadPosition();
    m_posCurrent = nullptr;
    return true;
}

CRecogItem* CRecogList::GetFirst()
{
    Rewind();
    return m_posNext ? GetAt(m_posNext) : nullptr;
}

CRecogItem* CRecogList::GetNext()
{
    if (!m_posNext)
        return nullptr;
    m_posCurrent = m_posNext;
    return CTypedPtrList::GetNext(m_posNext);
}

int CRecogList::CountItems() const
{
    int nCount = 0;
    POSITION position = GetHeadPosition();
    while (position && CTypedPtrList::GetNext(position))
        ++nCount;
    return nCount;
}

} // namespace tv
