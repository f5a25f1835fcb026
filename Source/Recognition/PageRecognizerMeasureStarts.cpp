// The measure walk of the symbol pipeline: the tall narrow objects at the
// measure starts of each staff, and at each start after a staff's first the
// key change and the time signature read there.

#include "Recognition/PageRecognizer.h"

#include "Recognition/KeySignatureReader.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/TimeSignatureReader.h"

#include <algorithm>
#include <vector>

namespace tv {

void CPageRecognizer::ReadMeasureStartsOfPage(TStaffTable& table, BYTE* pBarlineTable, BYTE* const* ppBuffers,
                                              TMeasureColumn* pColumns, int nColumns)
{
    m_locMgrs.NotePass("ReadMeasureStarts");
    const auto words = [ppBuffers](int b) { return reinterpret_cast<int16_t*>(ppBuffers[b]); };
    TMeasureStartBuffers buffers{{words(0)}, {words(1)}, {words(2)}, {words(3)}, words(4)};
    for (const TStaffNoteInputs& input : PrepareStaffNoteInputs(table, pBarlineTable)) {
        if (input.staff >= MEASURE_COLUMN_STAVES)
            continue;
        const TStaffNeighbours neighbours = SelectWalkStaff(table, input.staff);
        const TStaffRecord& staff = table.records[input.staff];
        const TBarlineEntry* pBlock = GetBarlineBlock(pBarlineTable, input.block);
        buffers.objects.Clear();
        buffers.above.Clear();
        buffers.band.Clear();
        buffers.below.Clear();
        const TStaffKnot& knot = staff.knots[0];
        const int h = knot.lineY(std::clamp(knot.lineCount(), 1, STAFF_KNOT_MAX_LINES) - 1) - knot.lineY(0);
        std::vector<int> measures;
        for (int m = input.firstMeasure; m <= pBlock[0].v[4]; ++m) {
            TMeasureAreas areas{};
            if (!GetWalkMeasureAreas(m, table, neighbours, pBlock, areas))
                break;
            // Only a measure's first two staff heights hold its opening signs.
            const auto right = static_cast<int16_t>(areas.m_above.left + 2 * h);
            for (TShortRect* pArea : {&areas.m_above, &areas.m_band, &areas.m_below})
                pArea->right = std::min(pArea->right, right);
            FindMeasureStartObjects(*this, staff, buffers, areas);
            measures.push_back(m);
        }
        // The key in force: the staff start's, then each change taken.
        int nKey = pColumns[0].keyValues[input.staff];
        const int nClef = pColumns[0].clefCodes[input.staff];
        for (size_t k = 1; k < measures.size() && static_cast<int>(k) + 1 < nColumns; ++k) {
            TMeasureColumn& column = pColumns[k + 1];
            const int x = pBlock[measures[k] - 1].right();
            ReadMeasureStart(input.staff, x, nClef, nKey, buffers.objects, table, column);
            if (column.keyValues[input.staff] != 0)
                nKey = std::max<int>(column.keyValues[input.staff], 0);
        }
    }
}

bool CPageRecognizer::ReadMeasureStart(int nStaff, int x, int nClef, int nKey, const TShortBoxList& objects,
                                       TStaffTable& table, TMeasureColumn& column)
{
    table.SetCurrent(nStaff);
    const TStaffRecord& staff = table.records[nStaff];
    TShortRect* pBoxes = column.BoxesOf(nStaff);
    TShortRect& box8 = pBoxes[MEASURE_COLUMN_BOXES - 1];
    const int U = std::max<int>(unit, 1);
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &staff);
    const int top = StaffLineY(lines, 0);
    const int bottom = StaffLineY(lines, 4);
    SetShortRect(pBoxes[0], x, top, x, bottom);
    pBoxes[1] = pBoxes[0];

    // The naturals cancelling the key in force, then the key after them; a
    // time signature ends the key scan.
    TStaffTable* pTable = &table;
    CTimeSignatureReader times(*this, &pTable);
    CKeySignatureReader keys(runs, unit, staff, m_locMgrs.GetOrCreateStaveData(nStaff)->params);
    keys.SetRegionTest(times.KeyRegionTest());
    TShortRect naturals[KEY_READING_MAX] = {};
    int n = keys.ReadMeasureStartSigns(nClef, nKey, pBoxes[1], objects, naturals);
    TShortRect signs = pBoxes[1];
    if (n != 0) {
        pBoxes[1].right = static_cast<int16_t>(pBoxes[1].right + U);
        pBoxes[0] = pBoxes[1];
    }
    TKeyReading reading;
    reading.boxes[0] = pBoxes[1];
    // Without naturals the scan starts a unit clear of the barline too: its
    // probes reach back a unit, and a stroke across the staff there would
    // end their room before it begins.
    if (n == 0)
        reading.boxes[0].right = static_cast<int16_t>(reading.boxes[0].right + U);
    const int K = keys.ReadKeySignature(true, nClef, reading);
    const int nAccidentals = K > 0 ? std::min(K & 0xFF, KEY_READING_MAX) : 0;
    const bool bChange = AcceptMeasureStartKey(K, n, nKey, [&] {
        TShortRect after = reading.boxes[std::max(nAccidentals, 1) - 1];
        SetShortRect(after, after.right, top, after.right, bottom);
        const int nFound = keys.ReadMeasureStartSigns(nClef, nKey, after, objects, naturals);
        if (nFound != 0)
            signs = after;
        return nFound;
    });

    int16_t& keyValue = column.keyValues[nStaff];
    if (bChange) {
        keyValue = static_cast<int16_t>(K != 0 ? K : -n);
        std::copy_n(reading.boxes, nAccidentals, pBoxes + 1);
        box8 = pBoxes[nAccidentals];
        m_locMgrs.m_keySign.AddMeasureStartKey(nStaff, (K & KEY_READ_FLATS) != 0 ? 1 : 0, nAccidentals,
                                               reading.boxes, n, naturals);
        if (n != 0)
            m_locMgrs.m_trash.AddEntry(nStaff, CRect(signs.left, top, signs.right, bottom), 0);
    } else {
        keyValue = 0;
        box8 = pBoxes[0];
    }

    const int nTime = times.ReadTimeSignatureAt(box8, staff);
    column.timeValues[nStaff] = static_cast<int16_t>(nTime);
    if (nTime == 0 && bChange && nAccidentals < 8)
        box8 = pBoxes[nAccidentals];
    return bChange || nTime != 0;
}

} // namespace tv
