#pragma once
// The profile store: one value of one section of the user's settings,
// kept by QSettings in the platform's per-user store of (organisation,
// application), without system-wide or organisation-wide fallbacks.
// A section is a settings group, an entry a key inside it.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QString>

#include <memory>

class QSettings;
class QVariant;

namespace tv {

class CString;

class CMacPreferences {
public:
    // Names are UTF-8. The option is accepted for the callers' sake and
    // changes nothing.
    CMacPreferences(const char* lpszOrganisation, const char* lpszApplication, int nOption);
    ~CMacPreferences();
    CMacPreferences(const CMacPreferences&) = delete;
    CMacPreferences& operator=(const CMacPreferences&) = delete;

    // Every operation opens the store itself and closes it again, so what
    // one object writes the next one reads. Without an application name or
    // a section, reads give the default and writes FALSE.

    // A value that QVariant cannot make an int gives the default; text that
    // holds no number gives 0.
    int GetInt(const char* lpszSection, const char* lpszEntry, int nDefault);
    // Only a value stored as text is taken; anything else gives the default.
    void GetString(CString& strResult, const char* lpszSection, const char* lpszEntry,
                   const char* lpszDefault);
    // Only a value stored as bytes is taken. The caller owns *ppData and
    // frees it with delete[]; an empty value gives a null block and length 0.
    // Both outputs are cleared first, so they are defined on FALSE as well.
    BOOL GetBinary(const char* lpszSection, const char* lpszEntry, BYTE** ppData, UINT* pBytes);

    // The writes flush the store and answer whether the value reached it;
    // a null entry, text or data and an empty block write nothing (FALSE).
    BOOL WriteInt(const char* lpszSection, const char* lpszEntry, int nValue);
    BOOL WriteString(const char* lpszSection, const char* lpszEntry, const char* lpszValue);
    BOOL WriteBinary(const char* lpszSection, const char* lpszEntry, const BYTE* pData, UINT nBytes);

    BOOL DeleteEntry(const char* lpszSection, const char* lpszEntry);
    // FALSE only without an application name; a null section deletes nothing.
    BOOL DeleteSection(const char* lpszSection);
    // Removes every key of (organisation, application).
    void ClearAll();

private:
    bool OpenSection(const char* lpszSection);
    void Close();
    BOOL WriteValue(const char* lpszSection, const char* lpszEntry, const QVariant& value);

    QString m_strOrganisation;
    QString m_strApplication;
    std::unique_ptr<QSettings> m_pSettings;   // only while an operation runs
};

} // namespace tv
