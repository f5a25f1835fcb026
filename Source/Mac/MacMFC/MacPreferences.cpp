/*
 * Reads, writes and deletes single settings through a QSettings object that lives for one
 * operation. OpenSection is the gate: it refuses an empty application name or a null section, and
 * m_pSettings may be used only between its success and Close. Readers copy the value into a
 * QVariant before closing and then check its type, while the typed writers all end in WriteValue.
 * ClearAll works on the whole store and goes round the section handling.
 */
#include "Mac/MacMFC/MacPreferences.h"

#include "Mac/MacMFC/String.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

#include <algorithm>

namespace tv {

CMacPreferences::CMacPreferences(const char* lpszOrganisation, const char* lpszApplication, int /*nOption*/)
    : m_strOrganisation(QString::fromUtf8(lpszOrganisation))
    , m_strApplication(QString::fromUtf8(lpszApplication))
{
}

CMacPreferences::~CMacPreferences() = default;

bool CMacPreferences::OpenSection(const char* lpszSection)
{
    if (m_strApplication.isEmpty() || !lpszSection)
        return false;
    m_pSettings = std::make_unique<QSettings>(m_strOrganisation, m_strApplication);
    // Must precede any read: otherwise a missing key could be answered from a wider store instead
    // of the caller's default.
    m_pSettings->setFallbacksEnabled(false);
    // Later keys are relative to this group: entry "Left" in section "Window" is stored as
    // "Window/Left".
    m_pSettings->beginGroup(QString::fromUtf8(lpszSection));
    return true;
}

void CMacPreferences::Close()
{
    m_pSettings.reset();
}

int CMacPreferences::GetInt(const char* lpszSection, const char* lpszEntry, int nDefault)
{
    if (!lpszEntry || !OpenSection(lpszSection))
        return nDefault;
    const QVariant value = m_pSettings->value(QString::fromUtf8(lpszEntry));
    Close();
    // An absent key gives an invalid QVariant. canConvert judges the type and not the content, so
    // the text "42" passes and yields 42, while "abc" passes too and yields 0.
    if (!value.isValid() || !value.canConvert<int>())
        return nDefault;
    return value.toInt();
}

void CMacPreferences::GetString(CString& strResult, const char* lpszSection, const char* lpszEntry,
                                const char* lpszDefault)
{
    // Assigned first, so that every way out below leaves the default in place.
    strResult = lpszDefault;
    if (!lpszEntry || !OpenSection(lpszSection))
        return;
    const QVariant value = m_pSettings->value(QString::fromUtf8(lpszEntry));
    Close();
    if (value.typeId() == QMetaType::QString)
        strResult = CString(value.toString());
}

BOOL CMacPreferences::GetBinary(const char* lpszSection, const char* lpszEntry, BYTE** ppData, UINT* pBytes)
{
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    if (!lpszEntry || !OpenSection(lpszSection))
        return FALSE;
    const QVariant value = m_pSettings->value(QString::fromUtf8(lpszEntry));
    Close();
    if (value.typeId() != QMetaType::QByteArray)
        return FALSE;
    const QByteArray bytes = value.toByteArray();
    *pBytes = static_cast<UINT>(bytes.size());
    if (!bytes.isEmpty()) {
        *ppData = new BYTE[bytes.size()];
        std::copy(bytes.cbegin(), bytes.cend(), *ppData);
    }
    return TRUE;
}

BOOL CMacPreferences::WriteValue(const char* lpszSection, const char* lpszEntry, const QVariant& value)
{
    if (!lpszEntry || !OpenSection(lpszSection))
        return FALSE;
    m_pSettings->setValue(QString::fromUtf8(lpszEntry), value);
    // setValue may only change the cached copy; sync writes it out, and only then does status tell
    // whether that worked. The status must be read before Close destroys the object.
    m_pSettings->sync();
    const bool written = m_pSettings->status() == QSettings::NoError;
    Close();
    return written ? TRUE : FALSE;
}

BOOL CMacPreferences::WriteInt(const char* lpszSection, const char* lpszEntry, int nValue)
{
    return WriteValue(lpszSection, lpszEntry, QVariant(nValue));
}

BOOL CMacPreferences::WriteString(const char* lpszSection, const char* lpszEntry, const char* lpszValue)
{
    // Only null is refused; an empty string is a value and gets written.
    if (!lpszValue)
        return FALSE;
    return WriteValue(lpszSection, lpszEntry, QVariant(QString::fromUtf8(lpszValue)));
}

BOOL CMacPreferences::WriteBinary(const char* lpszSection, const char* lpszEntry, const BYTE* pData, UINT nBytes)
{
    if (!pData || nBytes == 0)
        return FALSE;
    // This constructor copies the bytes, so the caller's block is not needed after the call.
    const QByteArray bytes(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nBytes));
    return WriteValue(lpszSection, lpszEntry, QVariant(bytes));
}

// TRUE means that the section could be opened; an entry that was not there gives TRUE as well.
BOOL CMacPreferences::DeleteEntry(const char* lpszSection, const char* lpszEntry)
{
    if (!lpszEntry || !OpenSection(lpszSection))
        return FALSE;
    m_pSettings->remove(QString::fromUtf8(lpszEntry));
    m_pSettings->sync();
    Close();
    return TRUE;
}

BOOL CMacPreferences::DeleteSection(const char* lpszSection)
{
    if (m_strApplication.isEmpty())
        return FALSE;
    // The application name was tested above, so opening can fail here only for a null section,
    // which still ends in TRUE.
    if (OpenSection(lpszSection)) {
        // An empty key inside a group names every key of the group.
        m_pSettings->remove(QString());
        m_pSettings->sync();
        Close();
    }
    return TRUE;
}

void CMacPreferences::ClearAll()
{
    if (m_strApplication.isEmpty())
        return;
    // OpenSection needs a section, so a local object opens the whole store and m_pSettings is not
    // involved.
    QSettings settings(m_strOrganisation, m_strApplication);
    settings.setFallbacksEnabled(false);
    settings.clear();
    settings.sync();
}

} // namespace tv
