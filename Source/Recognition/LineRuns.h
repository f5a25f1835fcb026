#pragma once
// One run of a page row or column as a value, for the shape tracers that
// walk from run to run.

#include "Recognition/RunLengthImage.h"

namespace tv {

// [start, end) along the line; black only for a black run of some length.
struct TLineRun {
    int start = 0;
    int end = 0;
    bool black = false;

    int Length() const { return end - start; }
    bool Holds(int p) const { return start <= p && p < end; }
};

// The run of row y holding x; off the page a white run.
inline TLineRun RowRunAt(const CRunLengthImage& image, int x, int y)
{
    TLineRun run;
    run.start = x;
    const int kind = image.GetRowRunAt(run.start, run.end, y);
    run.black = kind == RUN_BLACK && run.end > run.start;
    return run;
}

// The run of column x holding y.
inline TLineRun ColumnRunAt(const CRunLengthImage& image, int x, int y)
{
    TLineRun run;
    run.start = y;
    const int kind = image.GetColumnRunAt(x, run.start, run.end);
    run.black = kind == RUN_BLACK && run.end > run.start;
    return run;
}

} // namespace tv
