/*
 * Decides which page format each page of a part takes and keeps the records it chooses from.
 * GetPageLayout answers by mode, either from the four default slots or from the list of page
 * records, and NextPageLayout walks through the pages with a counter. The fitted mode recomputes
 * its answer on a copy at each call, so the stored records and their adjustments stay unchanged.
 * Read and Write carry the mode, paper, orientation, defaults and records, but not the counter.
 */
#include "Score/ScorePageList.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>

namespace tv {

namespace {

// The smallest page record body: 2-byte margins, no adjustments, and a
// string of a length field alone.
constexpr LONGLONG MIN_PAGE_RECORD_SIZE = 4 + 4 + 4 * 2 + 1 + 1 + 2 + 1;

// Built-in entries for slots 0 (centred), 1 (header), 2 (left), 3 (right),
// by orientation and paper kind.
constexpr int kDefaultEntries[2][3][PAGE_DEFAULT_SLOTS] = {
    {{5, 4, 6, 7}, {1, 0, 2, 3}, {9, 8, 10, 11}},
    {{17, 16, 18, 19}, {13, 12, 14, 15}, {21, 20, 22, 23}},
};

// Runs before a slot is used as an index, because operator[] of std::array does not check its
// range.
void CheckSlot(int nSlot)
{
    if (nSlot < 0 || nSlot >= PAGE_DEFAULT_SLOTS)
        AfxThrowInvalidArgument();
}

} // namespace

CScorePageList::CScorePageList()
{
    ResetDefaults();
}

void CScorePageList::ResetDefaults()
{
    mode = PAGE_MODE_LOOSE_LEAF;
    paperKind = GetSettingInt(PROPERTY_DEFAULT_PAPER);
    orientation = GetSettingInt(PROPERTY_DEFAULT_ORIENTATION);
    // The two settings index kDefaultEntries below, so values outside the table must stop here;
    // the list has stored them by then.
    if (orientation < ORIENTATION_PORTRAIT || orientation > ORIENTATION_LANDSCAPE || paperKind < PAPER_LETTER
        || paperKind > PAPER_LEGAL)
        return;
    // Portrait Letter uses the row {5, 4, 6, 7}, so slot 0 loads entry 5, the centred page, and
    // slot 1 entry 4, the header page.
    for (int nSlot = 0; nSlot < PAGE_DEFAULT_SLOTS; ++nSlot)
        defaults[nSlot].LoadDefault(kDefaultEntries[orientation][paperKind][nSlot]);
}

tagScorePage CScorePageList::RecordFromPages(int i) const
{
    // An empty list must leave first: std::clamp needs a low bound no higher than the high one,
    // which would be -1.
    if (pages.empty())
        return tagScorePage();
    return pages[std::clamp(i, 0, static_cast<int>(pages.size()) - 1)];
}

tagScorePage CScorePageList::GetPageLayout(int i) const
{
    switch (mode) {
    case PAGE_MODE_FROM_RECOGNITION:
        return RecordFromPages(i);
    case PAGE_MODE_LOOSE_LEAF:
        return defaults[PAGE_ROLE_REGULAR];
    case PAGE_MODE_LOOSE_LEAF_HEADER:
        return defaults[i == 0 ? PAGE_ROLE_HEADER : PAGE_ROLE_REGULAR];
    case PAGE_MODE_FACING:
        // Pages count from 0, so page 0 is a left page here. With a header page in front the sides
        // swap: 0 is the header, 1 left and 2 right.
        return defaults[i % 2 != 0 ? PAGE_ROLE_RIGHT : PAGE_ROLE_LEFT];
    case PAGE_MODE_FACING_HEADER:
        if (i == 0)
            return defaults[PAGE_ROLE_HEADER];
        return defaults[i % 2 != 0 ? PAGE_ROLE_LEFT : PAGE_ROLE_RIGHT];
    case PAGE_MODE_FITTED: {
        if (pages.empty())
            return tagScorePage();
        tagScorePage page = RecordFromPages(i);
        int nShort = 0;
        int nLong = 0;
        GetStandardPaperSize(paperKind, nShort, nLong);
        // The standard size is portrait, so in landscape its short side becomes the height. The
        // centring calls need the record's old size and must precede SetPaper, which overwrites
        // it. The adjustments come last, since centring would otherwise level them out between
        // opposite margins.
        if (orientation == ORIENTATION_LANDSCAPE) {
            page.SetHeightCentred(nShort);
            page.SetWidthCentred(nLong);
        } else {
            page.SetWidthCentred(nShort);
            page.SetHeightCentred(nLong);
        }
        page.SetPaper(paperKind, orientation);
        page.ApplyMarginAdjustments();
        return page;
    }
    default:
        return tagScorePage();
    }
}

tagScorePage CScorePageList::NextPageLayout()
{
    // The counter may run past the last record; RecordFromPages then repeats the last one.
    return GetPageLayout(nextPage++);
}

tagScorePage& CScorePageList::GetDefault(int nSlot)
{
    CheckSlot(nSlot);
    return defaults[nSlot];
}

const tagScorePage& CScorePageList::GetDefault(int nSlot) const
{
    CheckSlot(nSlot);
    return defaults[nSlot];
}

void CScorePageList::SetDefault(int nSlot, tagScorePage page)
{
    CheckSlot(nSlot);
    page.pageRole = nSlot;
    defaults[nSlot] = std::move(page);
}

void CScorePageList::AddRecognizedPage(tagScorePage page)
{
    CString strName;
    // The number is taken before the append, so with two records listed the new one is number 3. A
    // name the record already had is replaced.
    strName.Format("Recognized page %i", static_cast<int>(pages.size()) + 1);
    page.name = strName.ToStdString();
    pages.push_back(std::move(page));
}

void CScorePageList::AppendPages(std::span<const tagScorePage> range)
{
    // The range must not view this same vector, as insert does not allow iterators into its own
    // container.
    pages.insert(pages.end(), range.begin(), range.end());
}

void CScorePageList::EnsurePage(int i)
{
    if (pages.empty())
        return;
    // With two records and i = 4, three copies of the second are added, its name and adjustments
    // included.
    while (static_cast<int>(pages.size()) <= i)
        pages.push_back(pages.back());
}

void CScorePageList::AdjustMargin(int i, int nDelta, int tagScorePage::*pAdjust)
{
    if (pages.empty() || i < 0)
        return;
    EnsurePage(i);
    // Only the adjustment changes. GetPageLayout adds it to the margin in the fitted mode; the
    // other modes hand the record out with both values separate.
    pages[i].*pAdjust += nDelta;
}

void CScorePageList::AdjustTopMargin(int i, int nDelta)
{
    AdjustMargin(i, nDelta, &tagScorePage::topAdjust);
}

void CScorePageList::AdjustBottomMargin(int i, int nDelta)
{
    AdjustMargin(i, nDelta, &tagScorePage::bottomAdjust);
}

void CScorePageList::AdjustLeftMargin(int i, int nDelta)
{
    AdjustMargin(i, nDelta, &tagScorePage::leftAdjust);
}

void CScorePageList::AdjustRightMargin(int i, int nDelta)
{
    AdjustMargin(i, nDelta, &tagScorePage::rightAdjust);
}

void CScorePageList::Scale(int nPercent)
{
    for (tagScorePage& page : pages)
        page.Scale(nPercent);
    // The list's own paperKind is not touched, so the fitted mode still refits to that paper.
    for (tagScorePage& page : defaults)
        page.Scale(nPercent);
}

BOOL CScorePageList::Read(CZuzReader& reader)
{
    if (reader.IsExhausted())
        return FALSE;
    mode = reader.ReadInt(2);
    paperKind = reader.ReadInt(2);
    orientation = reader.ReadInt(2);
    // The results are not looked at here; the exhausted test after the count covers these reads
    // too.
    for (tagScorePage& page : defaults)
        page.Read(reader, TRUE);
    const auto dwCount = static_cast<DWORD>(reader.ReadInt(4));
    if (reader.IsExhausted())
        return FALSE;
    // A count the remaining bytes cannot hold is refused before anything is
    // allocated for it: skipping the bytes it needs exhausts the reader.
    if (static_cast<LONGLONG>(dwCount) * MIN_PAGE_RECORD_SIZE > reader.GetRemaining()) {
        // The smallest record takes 21 bytes, so a count of 1000 needs at least 21000. The product
        // is 64-bit, so that a large count cannot wrap round and pass the test.
        reader.Skip(static_cast<LONGLONG>(dwCount) * MIN_PAGE_RECORD_SIZE);
        return FALSE;
    }
    pages.resize(dwCount);
    for (tagScorePage& page : pages)
        page.Read(reader, TRUE);
    return !reader.IsExhausted();
}

void CScorePageList::Write(CZuzWriter& writer) const
{
    writer.WriteInt(mode, 2);
    writer.WriteInt(paperKind, 2);
    writer.WriteInt(orientation, 2);
    for (const tagScorePage& page : defaults)
        page.Write(writer);
    const DWORD dwCount = static_cast<DWORD>(pages.size());
    writer.WriteValue(&dwCount, 4);
    for (const tagScorePage& page : pages)
        page.Write(writer);
}

} // namespace tv
