#include "Mac/MacMFC/FontFamilyList.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <set>

namespace tv {
namespace {

TEST(FillFontFamilyList, EveryLatinFamilyInByteOrder)
{
    std::list<CString> families{"stale entry"};
    FillFontFamilyList(families);

    std::multiset<CString> expected;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin))
        expected.insert(CString(family));
    ASSERT_FALSE(expected.empty());   // the test fonts are installed
    EXPECT_EQ(std::multiset<CString>(families.begin(), families.end()), expected);

    // Byte order: upper case before lower case, non-ASCII after both.
    const auto byteLess = [](const CString& a, const CString& b) {
        return std::strcmp(a.GetString(), b.GetString()) < 0;   // strcmp compares unsigned bytes
    };
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end(), byteLess));
}

} // namespace
} // namespace tv
