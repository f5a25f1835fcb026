/*
 * Cuts a window of the page into dark strips by its column profile, cuts each strip into blobs by
 * its row profile, then grows, classifies and files each blob. The free function at the end builds
 * a classifier and a search for one call, so between calls only the caller's scanX and the set's
 * jumps carry state. The column profile must stay intact until the last strip is cut, while the
 * row profile is refilled for each strip.
 */
#include "Recognition/SegnoCoda.h"

#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PictureClassifier.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

namespace {

SegnoCodaClassifierFactory& SegnoCodaClassifierFactorySlot()
{
    // Constructed on first use, so it is ready however early the setter runs; until then it is
    // empty.
    static SegnoCodaClassifierFactory factory;
    return factory;
}

} // namespace

void SetSegnoCodaClassifierFactory(SegnoCodaClassifierFactory factory)
{
    SegnoCodaClassifierFactorySlot() = std::move(factory);
}

char CSegnoCodaClassifier::Classify(const CRunLengthImage& runs, const CRect& box)
{
    CImage picture = CutPicture(runs, box);
    TLinearPictureClassifier classifier(TLinearPictureClassifier::setSegnoCoda);
    return classifier.Classify(&picture);
}

// Dereferences the set's run image, so the caller must have checked it for null first.
CSegnoCodaSearch::CSegnoCodaSearch(CLocMgrSet& set, const TStaffRecord& staff, int nStaff,
                                   CSegnoCodaClassifier& classifier)
    : m_set(set), m_runs(*set.GetRunImage()), m_nStaff(nStaff), m_nSpacing(staff.lineSpacing()),
      m_classifier(classifier)
{
}

int CSegnoCodaSearch::FindSegnoCoda(const TShortRect& area, int16_t* pColumns, int16_t* pRows, int& scanX)
{
    const int s = m_nSpacing;
    // With s = 10, area.left = 100 and scanX = 75 the window runs from 76 to 140 (exclusive),
    // never wider than 8s columns.
    const int left = std::max({scanX + 1, area.left - 4 * s, 0});
    const int right = std::min(area.left + 4 * s, m_runs.GetWidth());
    // Moved before the early returns, so a measure with nothing in it still advances the scan; a
    // blob that passes the size tests later overwrites it.
    scanX = area.left + 4 * s;
    const int top = std::max<int>(area.top, 0);
    // Stays half a spacing clear of the area's bottom: 200 becomes 195 for s = 10. A bottom too
    // small for that becomes 0, which the next test rejects.
    const int bottom = std::min(s / 2 < area.bottom ? area.bottom - s / 2 : 0, m_runs.GetHeight());
    if (s <= 0 || left >= right || top >= bottom)
        return 0;
    TShortRect window{};
    SetShortRect(window, left, top, right, bottom);
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    m_runs.GetColumnProfile(window, nMin, nMax, nMean, pColumns, m_runs.m_pColumnData);
    if (nMax <= s)
        return 0;

    // Strips of columns darker than a spacing; one still open at the right
    // edge is left alone.
    for (int c = 0; c < right - left;) {
        if (pColumns[c] <= s) {
            ++c;
            continue;
        }
        const int first = c;
        while (c < right - left && pColumns[c] > s)
            ++c;
        if (c == right - left)
            break;
        TShortRect strip{};
        SetShortRect(strip, left + first, top, left + c, bottom);
        m_runs.GetRowProfile(strip, nMin, nMax, nMean, pRows, m_runs.m_pRowData);
        // Each band of inked rows is a blob; one open at the bottom ends
        // with the window.
        for (int r = 0; r < bottom - top;) {
            if (pRows[r] == 0) {
                ++r;
                continue;
            }
            const int band = r;
            while (r < bottom - top && pRows[r] != 0)
                ++r;
            // Strip and band indexes are offsets into the window, so left and top turn them back
            // into page coordinates.
            ClassifySegnoCoda(CRect(left + first, top + band, left + c, top + r), scanX);
        }
    }
    return 0;
}

void CSegnoCodaSearch::ClassifySegnoCoda(const CRect& box, int& scanX)
{
    const int s = m_nSpacing;
    // With s = 10 a band of 14 rows is dropped and one of 15 goes on.
    if (1.5 * s > box.Height())
        return;
    // The rectangle grown has inclusive right and bottom edges.
    TShortRect ink{};
    SetShortRect(ink, box.left, box.top, box.right - 1, box.bottom - 1);
    if (!m_runs.GrowToBlack(ink, 6 * s))
        return;
    const CRect grown(ink.left, ink.top, ink.right + 1, ink.bottom + 1);
    if (grown.Width() < s || grown.Height() < s)
        return;

    // A larger blob replaces the signs it meets; a smaller one is dropped.
    CLocMgrJumps& jumps = m_set.m_jumps;
    const long long nArea = static_cast<long long>(grown.Width()) * grown.Height();
    // The comparisons are strict, so boxes that only share an edge do not meet. On equal areas the
    // new blob wins. After a removal the index stays, because the next entry has moved into its
    // place.
    for (int i = 0; i < jumps.GetCount();) {
        const CRect& e = jumps.GetAt(i).m_rc;
        if (!(e.left < grown.right && grown.left < e.right && e.top < grown.bottom && grown.top < e.bottom)) {
            ++i;
            continue;
        }
        if (nArea < static_cast<long long>(e.Width()) * e.Height()) {
            scanX = ink.right;
            return;
        }
        jumps.RemoveAt(i);
    }
    scanX = ink.right;

    const char code = m_classifier.Classify(m_runs, grown);
    if (code == 'S' || (code == 'C' && HasCodaStroke(grown)))
        jumps.Add(m_nStaff, grown, code);
}

bool CSegnoCodaSearch::HasCodaStroke(const CRect& box) const
{
    // The right edge is exclusive: left 10 and right 31 give centre 20, and columns 17 to 22 are
    // tried.
    const int cx = (box.left + box.right - 1) / 2;
    const int cy = (box.top + box.bottom - 1) / 2;
    for (int x = cx - 3; x <= cx + 2; ++x) {
        if (x < 0 || x >= m_runs.GetWidth())
            continue;
        int start = cy;
        int end = 0;
        // The lookup overwrites start, so it is reset to the centre row for each column. The run
        // is not clipped to the box; at width 20 it needs at least 17 pixels.
        if (m_runs.GetColumnRunAt(x, start, end) == RUN_BLACK && end - start > 0.8 * box.Width())
            return true;
    }
    return false;
}

int FindSegnoCoda(CLocMgrSet& set, const TStaffRecord& staff, const TShortRect& area, BYTE* const* ppBuffers,
                  int& scanX, int nStaff)
{
    if (set.GetRunImage() == nullptr)
        return 0;
    const SegnoCodaClassifierFactory& factory = SegnoCodaClassifierFactorySlot();
    // The search keeps only a reference, so this owner must outlive it.
    std::unique_ptr<CSegnoCodaClassifier> pClassifier =
        factory ? factory() : std::make_unique<CSegnoCodaClassifier>();
    CSegnoCodaSearch search(set, staff, nStaff, *pClassifier);
    auto* pColumns = reinterpret_cast<int16_t*>(ppBuffers[4]);
    auto* pRows = reinterpret_cast<int16_t*>(ppBuffers[5]);
    return search.FindSegnoCoda(area, pColumns, pRows, scanX);
}

} // namespace tv
