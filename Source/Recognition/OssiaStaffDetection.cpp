#include "Recognition/OssiaStaffDetection.h"

#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <cmath>
#include <cstring>

namespace tv {

namespace {

constexpr int OSSIA_LINES = 5;

// The rows of the box's five lines, from its top: rows whose black count
// reaches nMin, each more than a quarter spacing below the one before.
// False when fewer than five are found.
bool FindOssiaLineRows(const int16_t* pProfile, int nRows, int nMin, int nSpacing, int (&rows)[OSSIA_LINES])
{
    int nKept = 0;
    for (int y = 0; y < nRows && nKept < OSSIA_LINES; ++y) {
        if (pProfile[y] < nMin)
            continue;
        if (nKept == 0 || 4 * (y - rows[nKept - 1]) > nSpacing)
            rows[nKept++] = y;
    }
    return nKept == OSSIA_LINES;
}

// Each spacing within a fifth of the one before it.
bool IsEvenlySpaced(const int (&rows)[OSSIA_LINES])
{
    for (int k = 2; k < OSSIA_LINES; ++k) {
        const double before = rows[k - 1] - rows[k - 2];
        const double next = rows[k] - rows[k - 1];
        if (std::abs(next - before) > 0.2 * before)
            return false;
    }
    return true;
}

} // namespace

void DetectOssiaStaff(const CRunLengthImage& image, const TStaffRecord& reference, int16_t* pRowBuffer, TShortRect box,
                      int16_t nIndex, int16_t& nRight, TStaffTable& table, int16_t nInsert)
{
    const int count = table.staffCount();
    if (count < 0 || count >= STAFF_TABLE_MAX_STAVES || pRowBuffer == nullptr)
        return;
    const int s = reference.lineSpacing();
    box.bottom = static_cast<int16_t>(box.bottom - s);
    const int nRows = box.bottom - box.top;
    if (nRows <= 0)
        return;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    image.GetRowProfile(box, nMin, nMax, nMean, pRowBuffer, image.m_pRowData);
    const int b = static_cast<int>(0.7 * (box.right - box.left));
    if (b < 5 * s || nMax < b)
        return;
    int rows[OSSIA_LINES] = {};
    if (!FindOssiaLineRows(pRowBuffer, nRows, b, s, rows) || !IsEvenlySpaced(rows))
        return;

    // Out over the ink of the line rows; the widening takes the last row
    // and column as inside.
    const int top = box.top + rows[0];
    TShortRect staff{box.left, static_cast<int16_t>(top), static_cast<int16_t>(box.right - 1),
                     static_cast<int16_t>(box.top + rows[OSSIA_LINES - 1])};
    image.ExtendToTouchingColumns(staff);
    const int left = staff.left;
    const int right = staff.right + 1;
    if (right - left < 5 * s)
        return;
    nRight = static_cast<int16_t>(right);

    int at = count;
    if (nInsert != 0 && nIndex >= 0 && nIndex < count) {
        at = nIndex;
        std::memmove(static_cast<void*>(&table.records[at + 1]), &table.records[at],
                     sizeof(TStaffRecord) * static_cast<size_t>(count - at));
    }
    ++table.staffCount();
    TStaffRecord& record = table.records[at];
    record = TStaffRecord{};
    if (at < count) {
        // Joined to the staff it was found over, which now follows it.
        record.leftEdgeFlags() = STAFF_JOINS_BELOW;
        TStaffRecord& following = table.records[at + 1];
        if ((following.leftEdgeFlags() & STAFF_JOINS_ABOVE) != 0)
            record.leftEdgeFlags() |= STAFF_JOINS_ABOVE;
        else
            following.leftEdgeFlags() |= STAFF_JOINS_ABOVE;
    } else {
        record.leftEdgeFlags() = STAFF_JOINS_ABOVE;
    }
    record.leftX() = left;
    record.rightX() = right;
    record.lineSpacing() = rows[OSSIA_LINES - 1] - rows[OSSIA_LINES - 2];
    record.columnInk() = 2;
    record.ossiaMark() = 1;
    record.knotCount() = 2;
    for (int k = 0; k < 2; ++k) {
        TStaffKnot& knot = record.knots[k];
        knot.x() = k == 0 ? left : right;
        knot.lineCount() = OSSIA_LINES;
        for (int j = 0; j < OSSIA_LINES; ++j)
            knot.lineY(j) = box.top + rows[j];
    }
}

} // namespace tv
