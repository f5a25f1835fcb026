/*
 * Keeps a process-wide, mutex-guarded map from atom values to names with use counts.
 * GlobalAddAtomA and GlobalFindAtomA validate the name first and then look it up through
 * AtomTable::Find, while GlobalDeleteAtom goes by the atom value. An entry lives as long as its
 * count is above zero, so adds and deletes have to balance.
 */
#include "Mac/MacMFC/WinApi/GlobalAtoms.h"

#include <QString>

#include <cstring>
#include <map>
#include <mutex>

namespace tv {

namespace {

// String atoms take the values 0xC000 to 0xFFFF, as on Windows.
constexpr ATOM kFirstAtom = 0xC000;
// Compared with strlen, so this counts UTF-8 bytes without the terminator.
constexpr size_t kMaxNameLength = 255;

struct AtomEntry {
    QString strName;
    int nUses = 0;
};

struct AtomTable {
    std::mutex mutex;
    std::map<ATOM, AtomEntry> entries;

    // The atom of the name, or 0; the caller holds the mutex.
    ATOM Find(const QString& strName) const
    {
        // The map is keyed by atom, so a lookup by name has to walk the entries.
        for (const auto& [nAtom, entry] : entries) {
            if (entry.strName.compare(strName, Qt::CaseInsensitive) == 0)
                return nAtom;
        }
        return 0;
    }
};

AtomTable& Table()
{
    static AtomTable table;
    return table;
}

bool IsValidName(LPCSTR lpString)
{
    return lpString != nullptr && lpString[0] != '\0' && std::strlen(lpString) <= kMaxNameLength;
}

} // namespace

ATOM GlobalAddAtomA(LPCSTR lpString)
{
    if (!IsValidName(lpString))
        return 0;
    const QString strName = QString::fromUtf8(lpString);
    AtomTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    ATOM nAtom = table.Find(strName);
    if (nAtom == 0) {
        // Takes the lowest free value, so a freed atom can later stand for another name.
        for (unsigned n = kFirstAtom; n <= 0xFFFF; ++n) {
            if (table.entries.count(static_cast<ATOM>(n)) == 0) {
                nAtom = static_cast<ATOM>(n);
                table.entries[nAtom].strName = strName;
                break;
            }
        }
        if (nAtom == 0)
            return 0;
    }
    // A new entry starts at 0 and becomes 1 here; a name added twice needs two deletes.
    ++table.entries[nAtom].nUses;
    return nAtom;
}

ATOM GlobalDeleteAtom(ATOM nAtom)
{
    AtomTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.entries.find(nAtom);
    if (it == table.entries.end())
        return nAtom;
    if (--it->second.nUses == 0)
        table.entries.erase(it);
    return 0;
}

ATOM GlobalFindAtomA(LPCSTR lpString)
{
    if (!IsValidName(lpString))
        return 0;
    AtomTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.Find(QString::fromUtf8(lpString));
}

} // namespace tv
