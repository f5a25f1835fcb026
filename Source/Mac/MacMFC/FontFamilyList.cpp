#include "Mac/MacMFC/FontFamilyList.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace tv {

void FillFontFamilyList(std::list<CString>& families)
{
    families.clear();
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin))
        families.emplace_back(family);
    // CString compares bytes, so UTF-8 names sort by code point.
    families.sort();
}

} // namespace tv
