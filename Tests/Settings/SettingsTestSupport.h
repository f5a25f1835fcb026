/*
 * Lets tests build settings items in one call, compare them as text whatever their type, and work
 * on a store that is emptied around each test. Declare creates, initialises and hands over an
 * item; Describe turns its current or working value into a string and leaves fonts to
 * DescribeFont. The preferences store is the one state shared between tests, reached through the
 * same two names for clearing and for reading.
 */
#pragma once
// Helpers of the settings tests: the application's store, items declared
// in code, values as text for tables, and hand-made ZUZ bytes.

#include "../IO/ZuzTestBytes.h"
#include "Mac/MacMFC/MacPreferences.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv::settings_test {

using Bytes = ZuzBytes;

// Both names select the store, so clearing and reading have to use the same pair; with different
// ones, Stored would look at a store that ClearStore never empties.
constexpr const char* kOrganisation = "Halvorn";
constexpr const char* kApplication = "Tonvia 64";

inline void ClearStore()
{
    CMacPreferences(kOrganisation, kApplication, 0).ClearAll();
}

// The value under "Settings"/key, read by a store object of its own.
inline QVariant Stored(const char* lpszKey)
{
    // A key that is not stored gives an invalid QVariant, which lets a test tell a missing value
    // from an empty or zero one.
    return QSettings(kOrganisation, kApplication).value(QStringLiteral("Settings/") + QString::fromUtf8(lpszKey));
}

// Every test starts and ends with an empty store.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { ClearStore(); }
    void TearDown() override { ClearStore(); }
};

// Makes an item as a declaration does and adds it to the set.
template <typename Item, typename... Args>
Item* Declare(CPropertySet& set, UINT nId, Args&&... args)
{
    auto pItem = std::make_unique<Item>(nId);
    pItem->Init(std::forward<Args>(args)...);
    // The set owns the item from here on. For an id already in use AddItem returns null, which the
    // cast passes on, so callers can test the result.
    return static_cast<Item*>(set.AddItem(std::move(pItem)));
}

inline LOGFONT MakeFont(LONG lHeight, LONG lWeight, BYTE byItalic, BYTE byCharSet, const char* lpszFace)
{
    // Zeroes the whole record. The copy of the face name below stops one byte short of the array,
    // so a long name still ends in a zero.
    LOGFONT font{};
    font.lfHeight = lHeight;
    font.lfWidth = 3;
    font.lfEscapement = -900;
    font.lfOrientation = 900;
    font.lfWeight = lWeight;
    font.lfItalic = byItalic;
    font.lfUnderline = 1;
    font.lfStrikeOut = 0;
    font.lfCharSet = byCharSet;
    font.lfOutPrecision = 4;
    font.lfClipPrecision = 5;
    font.lfQuality = 6;
    font.lfPitchAndFamily = 0x22;
    std::strncpy(font.lfFaceName, lpszFace, LF_FACESIZE - 1);
    return font;
}

inline std::string DescribeFont(const LOGFONT& font)
{
    // Large enough for five 32-bit numbers of up to 11 characters, eight bytes of up to 3 and 13
    // commas, 92 characters in all.
    char szFields[160];
    std::snprintf(szFields, sizeof szFields, "%d,%d,%d,%d,%d,%u,%u,%u,%u,%u,%u,%u,%u,", font.lfHeight, font.lfWidth,
                  font.lfEscapement, font.lfOrientation, font.lfWeight, font.lfItalic, font.lfUnderline,
                  font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,
                  font.lfPitchAndFamily);
    // The length is bounded by the array, so a name without a terminator is not read past its end.
    // A result looks like "14,3,-900,900,400,0,1,0,2,4,5,6,34,Old Face".
    return szFields + std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
}

// The current (or working) value of any item as text, so that tables can
// hold items of every kind.
inline std::string Describe(const CPropertyItem& item, bool bWorking = false)
{
    char szValue[64];
    // The type code decides the cast, so it has to agree with the real class of the item.
    switch (item.GetType()) {
    case PROPERTY_TYPE_INT: {
        const auto& typed = static_cast<const CPropertyItem_int&>(item);
        return std::to_string(bWorking ? typed.m_working : typed.m_current);
    }
    case PROPERTY_TYPE_DWORD: {
        const auto& typed = static_cast<const CPropertyItem_dword&>(item);
        const int nValue = bWorking ? typed.m_working : typed.m_current;
        // The cast back to DWORD restores the bit pattern, so a value with the top bit set prints
        // as 0xFEDCBA98 and not as a negative number.
        std::snprintf(szValue, sizeof szValue, "0x%08X", static_cast<DWORD>(nValue));
        return szValue;
    }
    case PROPERTY_TYPE_BOOL: {
        const auto& typed = static_cast<const CPropertyItem_bool&>(item);
        // A working value other than 0 and 1 shows as its number.
        const int nValue = bWorking ? typed.m_working : (typed.m_current ? 1 : 0);
        // A working value of 2, for example, gives "2" and so cannot be mistaken for true.
        return nValue == 0 ? "false" : nValue == 1 ? "true" : std::to_string(nValue);
    }
    case PROPERTY_TYPE_DOUBLE: {
        const auto& typed = static_cast<const CPropertyItem_double&>(item);
        // Ten significant digits are just enough for the largest value in hundredths, 21474836.47,
        // and hide the rounding noise behind them.
        std::snprintf(szValue, sizeof szValue, "%.10g", bWorking ? typed.m_working : typed.m_current);
        return szValue;
    }
    case PROPERTY_TYPE_STRING:
    case PROPERTY_TYPE_FILEPATH: {
        // Serves both kinds, which relies on the file path item being derived from the string
        // item.
        const auto& typed = static_cast<const CPropertyItem_string&>(item);
        return (bWorking ? typed.m_working : typed.m_current).ToStdString();
    }
    case PROPERTY_TYPE_BINARY: {
        const auto& typed = static_cast<const CPropertyItem_binary&>(item);
        std::string text;
        for (const BYTE byte : bWorking ? typed.m_working : typed.m_current) {
            // The separator is left out before the first byte, so the bytes 1 and 2 give "01 02"
            // and an empty array gives an empty string.
            std::snprintf(szValue, sizeof szValue, "%s%02X", text.empty() ? "" : " ", byte);
            text += szValue;
        }
        return text;
    }
    case PROPERTY_TYPE_FONT: {
        const auto& typed = static_cast<const CPropertyItem_font&>(item);
        return DescribeFont(bWorking ? typed.m_working : typed.m_current);
    }
    case PROPERTY_TYPE_COMMAND:
        // A command has an id instead of a value, so bWorking makes no difference here.
        return "command " + std::to_string(static_cast<const CPropertyItem_command&>(item).GetCommandId());
    default:
        return "?";
    }
}

} // namespace tv::settings_test
