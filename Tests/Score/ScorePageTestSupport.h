#pragma once
// Hand-made ZUZ bytes and application settings for the page record tests.

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tv::page_test {

using Bytes = std::vector<BYTE>;

inline Bytes Int32(int n)
{
    const auto u = static_cast<DWORD>(n);
    return {BYTE(u >> 24), BYTE(u >> 16), BYTE(u >> 8), BYTE(u)};
}

inline Bytes Word(int n)
{
    return {BYTE(n >> 8), BYTE(n)};
}

inline Bytes Byte(int n)
{
    return {BYTE(n)};
}

// An encoded string as a stream of that version stores it.
inline Bytes String(WORD wVersion, const std::string& text)
{
    Bytes bytes;
    if (wVersion >= ZUZ_VERSION_ENCODED_STRINGS)
        bytes.push_back(TEXT_ENCODING_UTF8);
    const Bytes length = Word(static_cast<int>(text.size()));
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A reader over exactly these bytes, as a stream of the version.
inline CZuzReader ReaderOver(const Bytes& bytes, WORD wVersion)
{
    CZuzWriter writer("");
    for (BYTE b : bytes)
        writer.WriteValue(&b, 1);
    CZuzReader reader(writer, nullptr);
    reader.SetVersion(wVersion);
    return reader;
}

// Application settings with int items for the test's lifetime; the previous
// owner comes back at the end.
class SettingsScope {
public:
    SettingsScope() : m_pPrevious(GetSettings())
    {
        m_owner.CreateVisibleSet(false);
        SetSettings(&m_owner);
    }
    ~SettingsScope() { SetSettings(m_pPrevious); }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    void SetInt(UINT nId, int nValue)
    {
        if (m_owner.GetVisibleSet()->FindItem(nId) == nullptr) {
            auto pItem = std::make_unique<CPropertyItem_int>(nId);
            pItem->Init(nValue, false);
            m_owner.GetVisibleSet()->AddItem(std::move(pItem));
        }
        m_owner.SetVisibleInt(nId, nValue);
    }

private:
    IPropertiesOwner* m_pPrevious;
    IPropertiesOwner m_owner;
};

} // namespace tv::page_test
