/*
 * Keeps a list of drum patterns, each over a range of measures, and repairs the list after an
 * edit. Placing, deleting, swapping and reading change entries loosely and then call Normalize,
 * which trims overlaps, joins equal neighbours and ends in FillGaps, where uncovered measures
 * become silent entries. Normalize compares only neighbours, so the list must be sorted by first
 * measure before it runs. Entries may be merged or dropped on the way, which is why the selection
 * is an index that GetSelectedEntry checks on each use.
 */
#include "Score/AutoDrumTrack.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"

#include <algorithm>

namespace tv {

namespace {

// Measure numbers step across the whole 32-bit range, as unsigned values.
int Before(int nMeasure)
{
    // Before(0) gives -1, so an entry starting at 0 that is cut back to Before(0) ends before it
    // begins and gets removed. Stepping as unsigned also avoids signed overflow, which the
    // language leaves undefined.
    return static_cast<int>(static_cast<DWORD>(nMeasure) - 1u);
}

int After(int nMeasure)
{
    return static_cast<int>(static_cast<DWORD>(nMeasure) + 1u);
}

CDrumData MakeEntry(const CString& strName, int nFirst, int nLast)
{
    CDrumData entry;
    entry.SetName(strName);
    entry.SetFirstMeasure(nFirst);
    entry.SetLastMeasure(nLast);
    return entry;
}

// A placed pattern plays its hits; a missing or damaged file leaves it silent.
CDrumData MakeLoadedEntry(const CString& strName, int nFirst, int nLast)
{
    CDrumData entry = MakeEntry(strName, nFirst, nLast);
    entry.Load(true);
    return entry;
}

// The open end as the track's dialog counts measures.
constexpr int DRUM_BEGIN_OPEN_END = 998;

} // namespace

// The new entry first claims everything up to the open end, and Normalize cuts it at its next
// neighbour. With A from 0 to the end, adding B at 4 leaves A on 0 to 3 and B from 4 on. An empty
// name passes false, because the silent entry must survive the first pass to cut A short.
void CAutoDrumTrack::AddPattern(const CString& strName, int nFirstMeasure)
{
    Append(MakeLoadedEntry(strName, nFirstMeasure, DRUM_RANGE_TO_END));
    SortByFirstMeasure();
    Normalize(!strName.IsEmpty());
}

void CAutoDrumTrack::Append(const CDrumData& entry)
{
    m_entries.push_back(entry);
}

void CAutoDrumTrack::SortByFirstMeasure()
{
    // The sort has to be stable: an entry appended last stays behind an older one with the same
    // first measure, so that Normalize cuts the older one to nothing and the new one replaces it.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const CDrumData& a, const CDrumData& b) {
        return a.GetFirstMeasure() < b.GetFirstMeasure();
    });
}

bool CAutoDrumTrack::Normalize(bool bDropSilent)
{
    // Passes repeat until none moves a value, since a removal can bring new neighbours together.
    // Silent entries may stay for the first pass only; by the second they have done their
    // trimming, and FillGaps puts silence back where it is needed.
    for (bool bChanged = true; bChanged; bDropSilent = true) {
        if (bDropSilent)
            std::erase_if(m_entries, [](const CDrumData& entry) { return entry.IsSilent(); });
        bChanged = false;
        for (size_t i = 0; i + 1 < m_entries.size(); ++i) {
            CDrumData& r = m_entries[i];
            CDrumData& s = m_entries[i + 1];
            // Counted as a change only when a value moves, so that a range
            // ending just before measure 0 cannot trim forever.
            if (static_cast<DWORD>(r.GetLastMeasure()) >= static_cast<DWORD>(s.GetFirstMeasure())
                && r.GetLastMeasure() != Before(s.GetFirstMeasure())) {
                r.SetLastMeasure(Before(s.GetFirstMeasure()));
                bChanged = true;
            }
            if (r.GetName() == s.GetName() && After(r.GetLastMeasure()) == s.GetFirstMeasure()) {
                // The later entry takes the joined range and the earlier one is emptied for the
                // removal below: A on 0 to 3 and A on 4 to 7 become 0 to -1 and 0 to 7. Growing
                // the later one lets the next step join a third A too.
                s.SetFirstMeasure(r.GetFirstMeasure());
                r.SetLastMeasure(Before(r.GetFirstMeasure()));
                bChanged = true;
            }
        }
        // Negative first measures only come from damaged files; they would
        // keep the trimming above from settling.
        std::erase_if(m_entries, [](const CDrumData& entry) {
            return entry.GetFirstMeasure() > entry.GetLastMeasure() || entry.GetFirstMeasure() < 0;
        });
    }
    return FillGaps();
}

bool CAutoDrumTrack::FillGaps()
{
    if (m_entries.empty()) {
        m_entries.push_back(MakeEntry(CString(), 0, DRUM_RANGE_TO_END));
        return true;
    }
    // Holes are gathered apart, because inserting into m_entries during the walk would invalidate
    // the references held here. For entries on 2 to 4 and 8 to 9 the holes are 0 to 1, 5 to 7 and
    // 10 to the end.
    std::vector<CDrumData> holes;
    if (m_entries.front().GetFirstMeasure() != 0)
        holes.push_back(MakeEntry(CString(), 0, Before(m_entries.front().GetFirstMeasure())));
    for (size_t i = 0; i + 1 < m_entries.size(); ++i) {
        const CDrumData& r = m_entries[i];
        const CDrumData& s = m_entries[i + 1];
        if (s.GetFirstMeasure() != After(r.GetLastMeasure()))
            holes.push_back(MakeEntry(CString(), After(r.GetLastMeasure()), Before(s.GetFirstMeasure())));
    }
    if (m_entries.back().GetLastMeasure() != DRUM_RANGE_TO_END)
        holes.push_back(MakeEntry(CString(), After(m_entries.back().GetLastMeasure()), DRUM_RANGE_TO_END));
    if (holes.empty())
        return false;
    m_entries.insert(m_entries.end(), holes.begin(), holes.end());
    SortByFirstMeasure();
    return true;
}

void CAutoDrumTrack::Clear()
{
    m_entries.clear();
    Normalize(false);
}

void CAutoDrumTrack::SelectIndex(int nIndex)
{
    m_nSelected = nIndex >= 0 && nIndex < GetCount() ? nIndex : -1;
}

CDrumData* CAutoDrumTrack::GetSelectedEntry()
{
    return m_nSelected >= 0 && m_nSelected < GetCount() ? &m_entries[static_cast<size_t>(m_nSelected)] : nullptr;
}

CDrumData* CAutoDrumTrack::GetEntryAfterSelected()
{
    return m_nSelected >= 0 && m_nSelected + 1 < GetCount() ? &m_entries[static_cast<size_t>(m_nSelected) + 1]
                                                            : nullptr;
}

void CAutoDrumTrack::DeleteSelected()
{
    CDrumData* pSelected = GetSelectedEntry();
    if (pSelected == nullptr)
        return;
    // With A on 0 to 3 and a selected silent tail from 4 on, A is stretched to the end and the
    // tail dropped; otherwise FillGaps would put the same tail back. Index 1 no longer exists
    // then, so the last line resets the selection to -1.
    if (pSelected->IsSilent() && pSelected->GetLastMeasure() == DRUM_RANGE_TO_END && m_nSelected > 0)
        m_entries[static_cast<size_t>(m_nSelected) - 1].SetLastMeasure(DRUM_RANGE_TO_END);
    pSelected->Clear();
    Normalize(true);
    SelectIndex(m_nSelected);
}

bool CAutoDrumTrack::SwapSelectedWith(int nOther)
{
    CDrumData* pSelected = GetSelectedEntry();
    if (pSelected == nullptr || nOther < 0 || nOther >= GetCount())
        return false;
    CDrumData& other = m_entries[static_cast<size_t>(nOther)];
    // Only the ranges trade places; sorting then moves the entries. The selection keeps its index,
    // not its entry, and is checked again because entries that become neighbours under one name
    // are merged.
    const int nFirst = pSelected->GetFirstMeasure();
    const int nLast = pSelected->GetLastMeasure();
    pSelected->SetFirstMeasure(other.GetFirstMeasure());
    pSelected->SetLastMeasure(other.GetLastMeasure());
    other.SetFirstMeasure(nFirst);
    other.SetLastMeasure(nLast);
    SortByFirstMeasure();
    Normalize(false);
    SelectIndex(m_nSelected);
    return true;
}

bool CAutoDrumTrack::SwapWithNext()
{
    return m_nSelected >= 0 && SwapSelectedWith(m_nSelected + 1);
}

bool CAutoDrumTrack::SwapWithPrevious()
{
    return m_nSelected > 0 && SwapSelectedWith(m_nSelected - 1);
}

int CAutoDrumTrack::GetMaxBegin() const
{
    if (m_nSelected < 0 || m_nSelected >= GetCount())
        return DRUM_BEGIN_OPEN_END;
    const CDrumData& selected = GetEntry(m_nSelected);
    if (selected.GetLastMeasure() == DRUM_RANGE_TO_END)
        return DRUM_BEGIN_OPEN_END;
    // Silent entries are passed over, so the next named one sets the bound. If it covers 6 to 9,
    // the answer is 8.
    for (int i = m_nSelected + 1; i < GetCount(); ++i) {
        const CDrumData& entry = GetEntry(i);
        if (entry.GetLastMeasure() == DRUM_RANGE_TO_END)
            return DRUM_BEGIN_OPEN_END;
        if (!entry.IsSilent())
            return entry.GetLastMeasure() - 1;
    }
    return selected.GetLastMeasure();
}

int CAutoDrumTrack::GetMinBegin() const
{
    // The nearest named entry before the selected one must keep at least its first measure: if it
    // starts at 4, the answer is 5.
    for (int i = m_nSelected - 1; i >= 1; --i) {
        if (!GetEntry(i).IsSilent())
            return GetEntry(i).GetFirstMeasure() + 1;
    }
    return 0;
}

bool CAutoDrumTrack::NextEntry(CDrumData*& pEntry)
{
    if (m_nCursor >= m_entries.size()) {
        pEntry = nullptr;
        return false;
    }
    pEntry = &m_entries[m_nCursor++];
    return true;
}

CDrumData* CAutoDrumTrack::FindEntry(DWORD dwMeasure)
{
    // The cursor stays on the entry found, so the next NextEntry answers that same entry again.
    // Without a match it ends past the last one and NextEntry answers null.
    for (m_nCursor = 0; m_nCursor < m_entries.size(); ++m_nCursor) {
        CDrumData& entry = m_entries[m_nCursor];
        if (static_cast<DWORD>(entry.GetFirstMeasure()) <= dwMeasure
            && dwMeasure <= static_cast<DWORD>(entry.GetLastMeasure()))
            return &entry;
    }
    return nullptr;
}

bool CAutoDrumTrack::HasAnyHits()
{
    // Stops at the first entry with hits, so later entries may remain unloaded.
    for (CDrumData& entry : m_entries) {
        if (!entry.IsSilent() && !entry.HasHits())
            entry.Load(true);
        if (entry.HasHits())
            return true;
    }
    return false;
}

BOOL CAutoDrumTrack::WriteToZuz(CZuzWriter& writer) const
{
    // The count must match the entries written below, so both skip silent ones; reading recreates
    // the silence through Normalize.
    const WORD wCount = static_cast<WORD>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const CDrumData& entry) { return !entry.IsSilent(); }));
    BOOL bWritten = writer.WriteValue(&wCount, 2);
    for (const CDrumData& entry : m_entries) {
        if (entry.IsSilent())
            continue;
        const LONG nFirst = entry.GetFirstMeasure();
        const LONG nLast = entry.GetLastMeasure();
        bWritten = bWritten && writer.WriteValue(&nFirst, 4) && writer.WriteValue(&nLast, 4)
            && writer.WriteString(entry.GetName(), TEXT_ENCODING_UTF8);
    }
    return bWritten;
}

BOOL CAutoDrumTrack::ReadFromZuz(CZuzReader& reader)
{
    // Read into a new track so that a truncated one changes nothing.
    CAutoDrumTrack read;
    // Clear leaves one silent entry over all measures, so back() below has an entry from the first
    // round on. Assigning the finished track also resets the cursor and selection of this one.
    read.Clear();
    if (reader.GetVersion() < ZUZ_VERSION_DRUM_TRACK_RANGES) {
        CString strName;
        if (!reader.ReadString(strName, TEXT_ENCODING_UTF8))
            return FALSE;
        if (!strName.IsEmpty())
            read.AddPattern(strName, 1);
        *this = std::move(read);
        return TRUE;
    }

    if (!reader.Require(2))
        return FALSE;
    const WORD wCount = reader.ReadWord();
    // Two measures and a string of at least its encoding and length.
    const int nStringFrame = reader.GetVersion() >= ZUZ_VERSION_ENCODED_STRINGS ? 3 : 2;
    if (!reader.Require(static_cast<LONGLONG>(wCount) * (8 + nStringFrame)))
        return FALSE;
    for (int i = 0; i < wCount; ++i) {
        const LONG nFirst = reader.ReadInt();
        const LONG nLast = reader.ReadInt();
        CString strName;
        if (!reader.ReadString(strName, TEXT_ENCODING_UTF8))
            return FALSE;
        // The last entry, often the silent tail, is cut where the new one begins. After A on 2 to
        // 5, the silence from 6 on is cut to nothing by a B starting at 6.
        read.m_entries.back().SetLastMeasure(Before(nFirst));
        read.Append(MakeLoadedEntry(strName, nFirst, nLast));
        read.SortByFirstMeasure();
        read.Normalize(!strName.IsEmpty());
    }
    *this = std::move(read);
    return TRUE;
}

} // namespace tv
