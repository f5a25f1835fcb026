#pragma once
// The staves of one part as the System Manager edits them: one entry per
// normal staff (ossia staves go with their staff), in the order of the
// part, with the texts, template and voice programs the dialog shows and
// whether the staff is shown in the current line.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <vector>

namespace tv {

class CInstrumentTemplateSet;
class CLayoutLine;
class CLayoutStaffRow;
class CPart;
class CStaff;

struct tagStaffEntry {
    CStaff* pStaff = nullptr;
    // The staff's row in the current line, for entries read from the line.
    CLayoutStaffRow* pLineRow = nullptr;
    CString strName;
    CString strAbbreviation;
    int nTemplate = 0;
    // The program each voice plays, 0 .. 127; a voice that follows its
    // template holds the template's program.
    std::array<int, 4> programs{};
    BYTE bInLine = 0;
    BYTE bOssia = 0;
};

class CStaffEntryList {
public:
    // The most staves a part holds.
    static constexpr int MAX_STAVES = 100;

    // One entry per normal staff of the part, none in line.
    void LoadFromPart(CPart* pPart);
    // One entry per row of the line whose staff is normal, in line; the
    // part is the first entry's.
    void LoadFromLine(const CLayoutLine* pLine);
    // LoadFromPart of the line list's part, the line's staves in line.
    void MergeLine(const CStaffEntryList& line);
    // The position of the entry of the staff of that regular index; one
    // read from the part is inserted in order when missing. -1 when the
    // part has no such staff.
    int FindOrInsert(int nRegular);
    void SetInLine(int nPos) { At(nPos).bInLine = 1; }
    void ClearInLine(int nPos) { At(nPos).bInLine = 0; }
    int GetVoiceProgram(int nPos, int nVoice) const;
    void SetVoiceProgram(int nPos, int nVoice, int nProgram);
    void SetAbbreviation(int nPos, const CString& strAbbreviation) { At(nPos).strAbbreviation = strAbbreviation; }
    void SetNameAndAbbreviation(int nPos, const CString& strName, const CString& strAbbreviation);
    // Name, abbreviation and the program of every voice from template t.
    void SetFromTemplate(int nPos, int nTemplate, const CInstrumentTemplateSet& templates);
    // Name, abbreviation, template and programs of another entry.
    void CopyEntry(int nTarget, const tagStaffEntry& source);
    BOOL IsShownAnywhere(int nPos) const;
    BOOL CanAddStaff() const;
    BOOL CanRemoveStaff() const;

    CPart* GetPart() const { return m_pPart; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const tagStaffEntry& operator[](int nPos) const { return m_entries[static_cast<size_t>(nPos)]; }
    tagStaffEntry& At(int nPos) { return m_entries[static_cast<size_t>(nPos)]; }

    // The entry of a staff as the part holds it.
    static tagStaffEntry MakeEntry(CStaff* pStaff);

private:
    std::vector<tagStaffEntry> m_entries;
    CPart* m_pPart = nullptr;
};

} // namespace tv
