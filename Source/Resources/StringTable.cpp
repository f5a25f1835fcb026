/*
 * Finds a text by binary search in a table fixed at compile time and passes it through Qt's
 * translation. For printf formats it also reduces source and translation to signatures of the
 * arguments they take, and falls back to the source when these differ. Both loaders give an empty
 * string for an unknown id.
 */
#include "Resources/StringTable.h"

#include "Resources/ResourceIds.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace tv {

namespace {

struct StringResource {
    UINT nID;
    const char* lpszText;
};

// Sorted by id; texts are the translation sources of context "QObject".
constexpr StringResource kStringTable[] = {
#include "Resources/StringTableGeneralRows.h"
#include "Resources/StringTableMidiAndCommandRows.h"
#include "Resources/StringTableLabelAndSettingsRows.h"
};

// Looks for a neighbour pair whose left id is greater than or equal to the right one, so a
// misplaced row and a duplicate id both stop the build. FindRow's binary search depends on this
// order.
static_assert(std::ranges::adjacent_find(kStringTable, std::ranges::greater_equal(), &StringResource::nID)
              == std::ranges::end(kStringTable));

const StringResource* FindRow(UINT nID)
{
    // An id in a gap lands on the next higher row and one past the last row gives the end, so both
    // tests are needed, the end test first.
    const auto* pEntry = std::ranges::lower_bound(kStringTable, nID, {}, &StringResource::nID);
    if (pEntry == std::ranges::end(kStringTable) || pEntry->nID != nID)
        return nullptr;
    return pEntry;
}

CString Translate(const StringResource& row)
{
    if (row.nID == IDS_GENERALUSER_GS)
        return CString(row.lpszText);
    return CString(QCoreApplication::translate("QObject", row.lpszText));
}

// The arguments a printf format takes, one letter per argument: "i" for an
// int-sized one (also "*" widths), the length modifier and a class letter for
// the others, "?" for a conversion this reader does not pass on ("%n", "%1$d").
std::string PrintfArguments(const char* lpszFormat)
{
    std::string arguments;
    for (const char* p = std::strchr(lpszFormat, '%'); p != nullptr; p = std::strchr(p, '%')) {
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        p += std::strspn(p, "-+ #0'");
        // For "%-*.2lf" the star adds "i", the 2 adds nothing and the conversion adds "lf", giving
        // "ilf".
        for (int nPart = 0; nPart < 2; ++nPart) {   // width, then precision
            if (nPart == 1 && *p == '.')
                ++p;
            if (*p == '*') {
                arguments += 'i';
                ++p;
            }
            p += std::strspn(p, "0123456789");
        }
        const size_t nLength = std::strspn(p, "hlLqjzt");
        const std::string length(p, nLength);
        p += nLength;
        // A format that ends inside a conversion must stop here: strchr would match the terminator
        // in the first set, and p would step past the end.
        if (*p == '\0') {
            arguments += '?';
            break;
        }
        const char chConversion = *p++;
        // Variadic char and short arguments are promoted to int, so "%c", "%hd" and "%d" all count
        // as "i", while "%ld" gives "li".
        if (std::strchr("diouxXc", chConversion) != nullptr)
            arguments += (length.empty() || length == "h" || length == "hh") ? std::string("i") : length + 'i';
        else if (std::strchr("eEfFgGaA", chConversion) != nullptr)
            arguments += length + 'f';
        else if (chConversion == 's' || chConversion == 'p')
            arguments += length + chConversion;
        else
            arguments += '?';
    }
    return arguments;
}

} // namespace

CString LoadStringResource(UINT nID)
{
    const StringResource* pRow = FindRow(nID);
    return pRow != nullptr ? Translate(*pRow) : CString();
}

CString LoadFormatStringResource(UINT nID)
{
    const StringResource* pRow = FindRow(nID);
    if (pRow == nullptr)
        return CString();
    CString strText = Translate(*pRow);
    // Order counts too: a source "%d of %s" gives "is", so a translation with "%s" before "%d"
    // gives "si" and is dropped.
    if (PrintfArguments(strText) != PrintfArguments(pRow->lpszText))
        return CString(pRow->lpszText);
    return strText;
}

} // namespace tv
