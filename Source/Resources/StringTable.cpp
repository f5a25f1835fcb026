#include "Resources/StringTable.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace tv {

namespace {

struct StringResource {
    UINT nID;
    const char* lpszText;
};

// Sorted by id; texts are the translation sources of context "QObject".
constexpr StringResource kStringTable[] = {
    {129, QT_TRANSLATE_NOOP("QObject", "\nZUZ\nZUZ\nZUZ Files (*.zuz)\n.zuz\nzuzfile\nZUZ Score File")},
    {258, QT_TRANSLATE_NOOP("QObject", "Recognition process, please wait...")},
    {272, QT_TRANSLATE_NOOP("QObject", "Recognition postprocessing, please wait...")},
    {24700, QT_TRANSLATE_NOOP("QObject", " A4 (210x297 mm)")},
    {24701, QT_TRANSLATE_NOOP("QObject", " Letter (8.5x11 in)")},
    {24702, QT_TRANSLATE_NOOP("QObject", " Legal (8.5x14 in)")},
    {61443, QT_TRANSLATE_NOOP("QObject", "untitled")},
    {61446, QT_TRANSLATE_NOOP("QObject", "The file is unnamed")},
    {61697, QT_TRANSLATE_NOOP("QObject", "%1 was not found.")},
    {61698, QT_TRANSLATE_NOOP("QObject", "%1 could not be saved.")},
    {61699, QT_TRANSLATE_NOOP("QObject", "Save changes to %1?")},
    {61700, QT_TRANSLATE_NOOP("QObject", "Failed to create an empty document.")},
    {61728, QT_TRANSLATE_NOOP("QObject", "The file %1 has an unexpected format.")},
    {61729,
     QT_TRANSLATE_NOOP("QObject", "%1\nCannot find this file.\nVerify that the correct path and file name are given.")},
    {61730, QT_TRANSLATE_NOOP("QObject", "There is not enough space on the disk for %1.")},
    {61731, QT_TRANSLATE_NOOP("QObject", "%1 cannot be read: access is denied.")},
    {61732, QT_TRANSLATE_NOOP("QObject", "%1 cannot be written: it is read-only, or access is denied.")},
    {61856, QT_TRANSLATE_NOOP("QObject", "No error")},
    {61857, QT_TRANSLATE_NOOP("QObject", "Generic error occured")},
    {61858, QT_TRANSLATE_NOOP("QObject", "File was not found")},
    {61859, QT_TRANSLATE_NOOP("QObject", "Bad file path")},
    {61860, QT_TRANSLATE_NOOP("QObject", "Too many files are opened")},
    {61861, QT_TRANSLATE_NOOP("QObject", "Access denied")},
    {61862, QT_TRANSLATE_NOOP("QObject", "The file is invalid")},
    {61863, QT_TRANSLATE_NOOP("QObject", "Unknown error")},
    {61864, QT_TRANSLATE_NOOP("QObject", "The directory is full")},
    {61865, QT_TRANSLATE_NOOP("QObject", "Seek failed")},
    {61866, QT_TRANSLATE_NOOP("QObject", "A hardware input/output error")},
    {61867, QT_TRANSLATE_NOOP("QObject", "A sharing violation occured")},
    {61868, QT_TRANSLATE_NOOP("QObject", "A locking violation occured")},
    {61869, QT_TRANSLATE_NOOP("QObject", "The disk is full")},
    {61870, QT_TRANSLATE_NOOP("QObject", "The end of file occured")},
};

static_assert(std::ranges::adjacent_find(kStringTable, std::ranges::greater_equal(), &StringResource::nID)
              == std::ranges::end(kStringTable));

} // namespace

CString LoadStringResource(UINT nID)
{
    const auto* pEntry = std::ranges::lower_bound(kStringTable, nID, {}, &StringResource::nID);
    if (pEntry == std::ranges::end(kStringTable) || pEntry->nID != nID)
        return CString();
    return CString(QCoreApplication::translate("QObject", pEntry->lpszText));
}

} // namespace tv
