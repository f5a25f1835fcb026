#pragma once
// The staff table of a page: up to 36 staves, each with its x range, line
// spacing, drift and up to nine knots that give the y of every staff line.
// Later passes address the records by int index, so the layout is fixed;
// the named accessors only give the ints their meaning.

#include <cstddef>
#include <cstdint>

namespace tv {

constexpr int STAFF_TABLE_MAX_STAVES = 36;
constexpr int STAFF_KNOT_MAX_LINES = 12;
constexpr int STAFF_RECORD_MAX_KNOTS = 9;
// Each of the two barline tables: 36 staves of 150 ten-byte entries.
constexpr std::size_t STAFF_BARLINE_TABLE_BYTES = 54000;
constexpr int STAFF_BARLINE_SLOTS = 150;

// One slot of a staff's barline block. Slot 0 is the block's header, whose
// left value is the number of used slots counting the header (0 or 1: no
// entry); the entries follow.
struct TBarlineEntry {
    int16_t v[5];

    int16_t& left() { return v[0]; }
    int16_t left() const { return v[0]; }
    int16_t& top() { return v[1]; }
    int16_t& right() { return v[2]; }   // exclusive
    int16_t right() const { return v[2]; }
    int16_t& bottom() { return v[3]; }
    int16_t& kind() { return v[4]; }
    // The used slots of the block whose header this is, within the block.
    int SlotCount() const { return v[0] < 0 ? 0 : v[0] > STAFF_BARLINE_SLOTS ? STAFF_BARLINE_SLOTS : v[0]; }
};
static_assert(sizeof(TBarlineEntry) == 10);

// The block of staff slot i (0 .. 35) of a barline table.
inline TBarlineEntry* GetBarlineBlock(void* pTable, int i)
{
    return static_cast<TBarlineEntry*>(pTable) + std::size_t(i) * STAFF_BARLINE_SLOTS;
}

// The staff lines at one x: between knots the lines are straight.
struct TStaffKnot {
    int32_t ints[15];

    int32_t& x() { return ints[0]; }
    int32_t x() const { return ints[0]; }
    int32_t& lineCount() { return ints[1]; }
    int32_t lineCount() const { return ints[1]; }
    // Line j's y, top line first; only the first lineCount() are meaningful.
    int32_t& lineY(int j) { return ints[2 + j]; }
    int32_t lineY(int j) const { return ints[2 + j]; }
    // The page's mean line spacing when the nonstandard finder wrote it.
    int32_t& spacingHint() { return ints[14]; }
    int32_t spacingHint() const { return ints[14]; }
    // The lowest meaningful line's y.
    int32_t bottomLineY() const
    {
        const int32_t n = lineCount() < 1 ? 1 : lineCount() > STAFF_KNOT_MAX_LINES ? STAFF_KNOT_MAX_LINES : lineCount();
        return lineY(n - 1);
    }
};

// The bits of a staff record's flag words. In the left-edge, right-end,
// bracket and brace words the staff is joined to its neighbour below or
// above: at the left end by a vertical line, at the right end by a barline,
// or by the bracket or brace that spans both.
constexpr int32_t STAFF_JOINS_BELOW = 0x4;
constexpr int32_t STAFF_JOINS_ABOVE = 0x8;
// Left edge: a vertical line at the staff's left end.
constexpr int32_t STAFF_LEFT_LINE = 0x2;
// Right end: the barline joining the staff to a neighbour stands out from
// its surroundings.
constexpr int32_t STAFF_RIGHT_BARLINE = 0x2;
// Right end: the joins were set for the staff's system as a whole, taken
// from its line at the left where the barlines did not confirm them, or a
// system of more than two staves all joined.
constexpr int32_t STAFF_RIGHT_SYSTEM_JOIN = 0x10;
// Split: the staff is the left or right fragment of a system cut at a white
// gap, and the top or bottom staff of its fragment.
constexpr int32_t STAFF_SPLIT_LEFT = 0x1;
constexpr int32_t STAFF_SPLIT_LEFT_TOP = 0x2;
constexpr int32_t STAFF_SPLIT_LEFT_BOTTOM = 0x4;
constexpr int32_t STAFF_SPLIT_RIGHT = 0x10;
constexpr int32_t STAFF_SPLIT_RIGHT_TOP = 0x20;
constexpr int32_t STAFF_SPLIT_RIGHT_BOTTOM = 0x40;

// The inverse slope of a level staff that is not its system's first.
constexpr int32_t STAFF_LEVEL_INVERSE_SLOPE = 32767;
// Alignment modes of a system.
constexpr int32_t STAFF_ALIGN_BY_SLOPE = 1;
constexpr int32_t STAFF_ALIGN_BY_OFFSETS = 2;

struct TStaffRecord {
    int32_t ints[24];
    TStaffKnot knots[STAFF_RECORD_MAX_KNOTS];

    // STAFF_LEFT_LINE, STAFF_JOINS_BELOW (the line goes down), STAFF_JOINS_ABOVE
    // (it comes from above).
    int32_t& leftEdgeFlags() { return ints[0]; }
    int32_t leftEdgeFlags() const { return ints[0]; }
    // STAFF_RIGHT_BARLINE, STAFF_JOINS_BELOW, STAFF_JOINS_ABOVE, STAFF_RIGHT_SYSTEM_JOIN.
    int32_t& rightEndFlags() { return ints[1]; }
    int32_t rightEndFlags() const { return ints[1]; }
    int32_t& passFlags() { return ints[2]; }
    int32_t passFlags() const { return ints[2]; }
    // STAFF_JOINS_BELOW, STAFF_JOINS_ABOVE.
    int32_t& bracketFlags() { return ints[3]; }
    int32_t bracketFlags() const { return ints[3]; }
    int32_t& leftPullFlags() { return ints[4]; }
    // STAFF_JOINS_BELOW, STAFF_JOINS_ABOVE.
    int32_t& braceFlags() { return ints[5]; }
    int32_t braceFlags() const { return ints[5]; }
    // Mean line thickness from the nonstandard finder, later the column ink.
    int32_t& columnInk() { return ints[7]; }
    int32_t columnInk() const { return ints[7]; }
    int32_t& lineSpacing() { return ints[8]; }
    int32_t lineSpacing() const { return ints[8]; }
    // Top line's y at the last knot minus at the first.
    int32_t& drift() { return ints[9]; }
    // The same int once the system barline passes have run: horizontal
    // pixels per pixel of that drift (STAFF_LEVEL_INVERSE_SLOPE for a level
    // staff below its system's first, 0 for a level first staff).
    int32_t& inverseSlope() { return ints[9]; }
    int32_t inverseSlope() const { return ints[9]; }
    int32_t& leftX() { return ints[10]; }
    int32_t leftX() const { return ints[10]; }
    int32_t& rightX() { return ints[11]; }
    int32_t rightX() const { return ints[11]; }
    // Left and right x minus those of the first staff of the staff's system.
    int32_t& leftEndOffset() { return ints[12]; }
    int32_t leftEndOffset() const { return ints[12]; }
    int32_t& rightEndOffset() { return ints[13]; }
    int32_t rightEndOffset() const { return ints[13]; }
    // On a system's first staff: how x positions are carried from staff to
    // staff (STAFF_ALIGN_BY_SLOPE, STAFF_ALIGN_BY_OFFSETS).
    int32_t& alignmentMode() { return ints[14]; }
    int32_t alignmentMode() const { return ints[14]; }
    int32_t& solidBlockX() { return ints[17]; }
    int32_t solidBlockX() const { return ints[17]; }
    int32_t& linesRightX() { return ints[18]; }
    int32_t linesRightX() const { return ints[18]; }
    int32_t& knotCount() { return ints[19]; }
    int32_t knotCount() const { return ints[19]; }
    // The STAFF_SPLIT_ bits.
    int32_t& splitFlags() { return ints[20]; }
    int32_t splitFlags() const { return ints[20]; }
    int32_t& ossiaMark() { return ints[23]; }
    int32_t ossiaMark() const { return ints[23]; }
};

struct TStaffTable {
    int32_t header[6];
    // Follows the current index (header int 2) wherever that is set.
    TStaffRecord* currentRecord;
    TStaffRecord records[STAFF_TABLE_MAX_STAVES];

    int32_t& staffCount() { return header[0]; }
    int32_t staffCount() const { return header[0]; }
    int32_t& previousIndex() { return header[1]; }
    int32_t& currentIndex() { return header[2]; }
    int32_t currentIndex() const { return header[2]; }
    int32_t& nextIndex() { return header[3]; }
    // Horizontal pixels per pixel of vertical drift; 0 when level or undecided.
    int32_t& skew() { return header[4]; }
    int32_t skew() const { return header[4]; }

    // Sets the current index and the record pointer together.
    void SetCurrent(int index);
};

static_assert(sizeof(TStaffKnot) == 15 * 4);
static_assert(sizeof(TStaffRecord) == 159 * 4);
static_assert(offsetof(TStaffTable, currentRecord) == 6 * 4);
static_assert(offsetof(TStaffTable, records) == 8 * 4);
static_assert(sizeof(TStaffTable) == 22928);

// The lines of the staff at pResult->x(): 1 when x lies strictly inside the
// staff (lines interpolated, x kept), 0 when an end knot was copied whole.
int GetStaffLinesAt(TStaffKnot* pResult, const TStaffRecord* pRecord);
// The same for the current staff of the table that *ppTable holds, so the
// caller always reaches the table's present block.
int GetCurrentStaffLinesAt(TStaffTable* const* ppTable, TStaffKnot* pResult);

} // namespace tv
