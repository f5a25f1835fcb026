// The time-signature reader's access to the page: row and column runs,
// profiles into its buffers, the current staff's lines and bands.

#include "Recognition/TimeSignatureReader.h"

#include "Recognition/PageRecognizer.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

// Turns the page's run lengths into what the reading steps work on: single runs, black counts per
// row or column, staff lines at a column and thin bands. Columns and Rows fill a buffer the caller
// names and return a view of it, so a profile's counts last only until that buffer is used again.
// DigitRows and DigitColumns go through m_spare but copy their counts out. The reader keeps
// references to the recogniser and its runs, which must outlive it.
CTimeSignatureReader::CTimeSignatureReader(const CPageRecognizer& recognizer, TStaffTable* const* ppTable)
    : m_recognizer(recognizer), m_runs(recognizer.GetRuns()), m_ppTable(ppTable),
      m_nUnit(std::max<int>(recognizer.GetUnit(), 1)), m_nPageWidth(recognizer.GetBitmap().width),
      m_nPageHeight(recognizer.GetBitmap().height),
      m_buffer(size_t(std::max(m_nPageWidth, m_nPageHeight)) + 1),
      m_spare(size_t(std::max(m_nPageWidth, m_nPageHeight)) + 1)
{
}

CTimeSignatureReader::Run CTimeSignatureReader::RowRun(int x, int y) const
{
    Run run;
    run.start = x;
    // run.start goes in as the column asked about, and the call fills in the run's ends.
    run.bBlack = m_runs.GetRowRunAt(run.start, run.end, y) == RUN_BLACK;
    return run;
}

CTimeSignatureReader::Run CTimeSignatureReader::ColumnRun(int x, int y) const
{
    Run run;
    run.start = y;
    run.bBlack = m_runs.GetColumnRunAt(x, run.start, run.end) == RUN_BLACK;
    return run;
}

CTimeSignatureReader::Profile CTimeSignatureReader::Columns(int left, int top, int right, int bottom,
                                                            std::vector<int16_t>& buffer) const
{
    Profile profile;
    profile.p = buffer.data();
    // The empty profile still points at the buffer, with all its numbers 0; only n tells it from a
    // blank box.
    if (right <= left || bottom <= top || right - left > static_cast<int>(buffer.size()))
        return profile;
    const TShortRect rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                          static_cast<int16_t>(bottom)};
    // Just the entries about to be counted are cleared; those past n keep values from earlier
    // calls.
    std::fill(buffer.begin(), buffer.begin() + (right - left), 0);
    m_runs.GetColumnProfile(rect, profile.nMin, profile.nMax, profile.nMean, buffer.data(), m_runs.m_pColumnData);
    profile.n = right - left;
    return profile;
}

CTimeSignatureReader::Profile CTimeSignatureReader::Rows(int left, int top, int right, int bottom,
                                                         std::vector<int16_t>& buffer) const
{
    Profile profile;
    profile.p = buffer.data();
    if (right <= left || bottom <= top || bottom - top > static_cast<int>(buffer.size()))
        return profile;
    const TShortRect rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                          static_cast<int16_t>(bottom)};
    std::fill(buffer.begin(), buffer.begin() + (bottom - top), 0);
    m_runs.GetRowProfile(rect, profile.nMin, profile.nMax, profile.nMean, buffer.data(), m_runs.m_pRowData);
    profile.n = bottom - top;
    return profile;
}

// The counts cover the columns left to right, while w, h and m describe the whole box: rows 100 to
// 140 with yMid 120 give h 40 and m 20. v has h entries even when no profile could be taken, and
// then they are all 0.
TDigitProfile CTimeSignatureReader::DigitRows(const TShortRect& box, int left, int right, int yMid)
{
    TDigitProfile out;
    out.w = box.right - box.left;
    out.h = box.bottom - box.top;
    out.m = yMid - box.top;
    out.v.assign(std::max(out.h, 0), 0);
    const Profile p = Rows(left, box.top, right, box.bottom, m_spare);
    if (p.n > 0)
        std::copy(p.p, p.p + p.n, out.v.begin());
    return out;
}

TDigitProfile CTimeSignatureReader::DigitColumns(const TShortRect& box, int top, int bottom, int yMid)
{
    TDigitProfile out;
    out.w = box.right - box.left;
    out.h = box.bottom - box.top;
    out.m = yMid - box.top;
    // One entry per column of the whole box, though only the rows top to bottom are counted.
    out.v.assign(std::max(out.w, 0), 0);
    const Profile p = Columns(box.left, top, box.right, bottom, m_spare);
    if (p.n > 0)
        std::copy(p.p, p.p + p.n, out.v.begin());
    return out;
}

TStaffKnot CTimeSignatureReader::LinesAt(int x) const
{
    TStaffKnot lines{};
    lines.x() = x;
    GetCurrentStaffLinesAt(m_ppTable, &lines);
    return lines;
}

TShortRect CTimeSignatureReader::Band(int left, int right, int y, int dy, int dx) const
{
    // Starts from a single row, so dy 3 at row 200 covers the seven rows 197 to 203 before the
    // page's clip.
    TShortRect band{static_cast<int16_t>(left), static_cast<int16_t>(y), static_cast<int16_t>(right),
                    static_cast<int16_t>(y + 1)};
    InflateRectInPage(m_recognizer, band, dx, dy);
    return band;
}

} // namespace tv
