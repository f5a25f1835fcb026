/*
 * Keeps an editable list of a part's staves, ossias left out on loading, with names, template and
 * voice programs copied from each staff. The list is filled from a whole part or from one layout
 * line, and MergeLine combines the two by marking the part's staves that the line shows. The
 * setters change the copies only, while the staff pointers in the entries refer to the live score
 * and must stay valid as long as the list is used.
 */
#include "UI/StaffEntryList.h"

#include "Score/InstrumentTemplateSet.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <algorithm>

namespace tv {

tagStaffEntry CStaffEntryList::MakeEntry(CStaff* pStaff)
{
    tagStaffEntry entry;
    entry.pStaff = pStaff;
    entry.strName = pStaff->GetName();
    entry.strAbbreviation = pStaff->GetAbbreviation();
    entry.nTemplate = pStaff->GetTemplateIndex();
    const CInstrumentTemplate* pTemplate = pStaff->GetTemplateEntry();
    for (int v = 0; v < 4; ++v) {
        // Only the low byte of the voice's own program is kept, so 0x119 becomes 0x19. It also
        // serves as the fallback when a voice follows its template but the staff has no template
        // entry.
        const int nProgram = pStaff->GetVoiceProgram(v) & 0xFF;
        // A voice that follows its template plays the template's program.
        entry.programs[static_cast<size_t>(v)] =
            pStaff->FollowsTemplateProgram(v) && pTemplate != nullptr ? pTemplate->program : nProgram;
    }
    entry.bOssia = pStaff->IsOssia() ? 1 : 0;
    return entry;
}

void CStaffEntryList::LoadFromPart(CPart* pPart)
{
    m_entries.clear();
    m_pPart = pPart;
    const CSystemManager* pManager = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pManager == nullptr)
        return;
    for (CStaff* pStaff : pManager->GetStaves()) {
        if (!pStaff->IsOssia())
            m_entries.push_back(MakeEntry(pStaff));
    }
}

// The rows are pointers into the line, so they hold only while the line keeps its rows. The part
// is taken from the first staff kept; a line without one leaves the list empty and the part null.
void CStaffEntryList::LoadFromLine(const CLayoutLine* pLine)
{
    m_entries.clear();
    m_pPart = nullptr;
    if (pLine == nullptr)
        return;
    for (const auto& pRow : pLine->GetRows()) {
        CStaff* pStaff = pRow->GetStaff();
        if (pStaff == nullptr || pStaff->IsOssia())
            continue;
        tagStaffEntry entry = MakeEntry(pStaff);
        entry.pLineRow = pRow.get();
        entry.bInLine = 1;
        m_entries.push_back(entry);
    }
    if (!m_entries.empty())
        m_pPart = m_entries.front().pStaff->GetPart();
}

// Reloading drops earlier edits in this list, and just the staff index is read from the line's
// entries, so edits made there are not carried over. The line must be a different list, as this
// one is cleared first.
void CStaffEntryList::MergeLine(const CStaffEntryList& line)
{
    LoadFromPart(line.GetPart());
    for (const tagStaffEntry& entry : line.m_entries) {
        const int nPos = FindOrInsert(entry.pStaff->GetRegularIndex());
        if (nPos >= 0)
            SetInLine(nPos);
    }
}

// Relies on entries in ascending regular index. With indices 0, 1 and 3, asking for 2 stops at the
// 3 and inserts at position 2, moving later entries up by one; asking for 5 appends. Returns -1
// when the part has no such staff.
int CStaffEntryList::FindOrInsert(int nRegular)
{
    size_t nAt = m_entries.size();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const int nIndex = m_entries[i].pStaff->GetRegularIndex();
        if (nIndex == nRegular)
            return static_cast<int>(i);
        if (nIndex > nRegular) {
            nAt = i;
            break;
        }
    }
    const CSystemManager* pManager = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
    CStaff* pStaff = pManager != nullptr ? pManager->GetRegularStaff(nRegular) : nullptr;
    if (pStaff == nullptr)
        return -1;
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(nAt), MakeEntry(pStaff));
    return static_cast<int>(nAt);
}

int CStaffEntryList::GetVoiceProgram(int nPos, int nVoice) const
{
    // The mask keeps the index within the four voices by wrapping it, so voice 5 reads voice 1.
    return (*this)[nPos].programs[static_cast<size_t>(nVoice & 3)];
}

void CStaffEntryList::SetVoiceProgram(int nPos, int nVoice, int nProgram)
{
    At(nPos).programs[static_cast<size_t>(nVoice & 3)] = nProgram;
}

void CStaffEntryList::SetNameAndAbbreviation(int nPos, const CString& strName, const CString& strAbbreviation)
{
    At(nPos).strName = strName;
    At(nPos).strAbbreviation = strAbbreviation;
}

// An index outside 0 to count - 1 leaves the entry untouched. Otherwise all four voices get the
// template's program, replacing any set one by one.
void CStaffEntryList::SetFromTemplate(int nPos, int nTemplate, const CInstrumentTemplateSet& templates)
{
    if (nTemplate < 0 || nTemplate >= templates.count)
        return;
    const CInstrumentTemplate& entry = templates.templates[nTemplate];
    tagStaffEntry& target = At(nPos);
    target.strName = CString(entry.name);
    target.strAbbreviation = CString(entry.abbreviation);
    target.nTemplate = nTemplate;
    target.programs.fill(entry.program);
}

// The target keeps its own staff, line row and flags, so only the editable values move between
// entries.
void CStaffEntryList::CopyEntry(int nTarget, const tagStaffEntry& source)
{
    tagStaffEntry& target = At(nTarget);
    target.strName = source.strName;
    target.strAbbreviation = source.strAbbreviation;
    target.nTemplate = source.nTemplate;
    target.programs = source.programs;
}

BOOL CStaffEntryList::IsShownAnywhere(int nPos) const
{
    return (*this)[nPos].pStaff->HasDisplayedMeasure();
}

// The answer comes from the part's system manager, not from the entries, and is false without a
// part.
BOOL CStaffEntryList::CanAddStaff() const
{
    const CSystemManager* pManager = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
    return pManager != nullptr && pManager->CanAddStaff();
}

BOOL CStaffEntryList::CanRemoveStaff() const
{
    const CSystemManager* pManager = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
    return pManager != nullptr && pManager->CanRemoveStaff();
}

} // namespace tv
