// The legacy reader's conversion: measure columns from the first row of an
// old system, and the records of each row as chunks and spanners.

#include "Score/LegacyZuzReader.h"

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Score/BarlineChunk.h"
#include "Score/AccelerandoChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/All8Chunk.h"
#include "Score/BeamChunk.h"
#include "Score/BreathChunk.h"
#include "Score/Direction.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/GuitarChunkData.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TrillChunk.h"
#include "Score/ChunkTextList.h"
#include "Score/ClefChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/ScorePage.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemTemplateList.h"
#include "Score/TextChunk.h"
#include "Score/TieChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/BarlineOperations.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/StemOperations.h"

#include <algorithm>
#include <string>

namespace tv {

namespace {

// The old rest codes above this are multi-measure rests.
constexpr int LEGACY_LAST_REST_CODE = 9;
// A ConvertRepeat record of this kind marks the measure itself and makes no jump chunk.
constexpr int LEGACY_REPEAT_LAST_MEASURE = 10;
constexpr int LEGACY_GRACE_KIND = 2;
// Stem flags: 0 a rest, bit 3 the stem up.
constexpr int LEGACY_STEM_UP = 0x08;
// Lyric kinds of a pool syllable.
constexpr int LEGACY_LYRIC_HYPHEN = 12;
// Differs from the kind above only when the syllable is empty: that kind then shows a hyphen as
// its text, while this one keeps an empty text and just the separator.
constexpr int LEGACY_LYRIC_HYPHEN_2 = 14;
constexpr int LEGACY_LYRIC_EXTENDER = 15;
// A pool entry: the kind at byte 5, the text from byte 6.
constexpr int LEGACY_POOL_KIND = 5;
// FindPoolEntry makes sure an entry has room up to this offset, so the kind byte before it can be
// read without a further check.
constexpr int LEGACY_POOL_TEXT = 6;
// In files up to this version, style numbers from 2 on are moved up by the count below; 0 and 1
// keep their numbers. ReadPoolText applies this.
constexpr int LEGACY_STYLE_SHIFT_VERSION = 297;
constexpr int LEGACY_INSERTED_STYLE_COUNT = 3;
// Every old slot: at most this many syllables become verses.
constexpr int LEGACY_MAX_VERSES = 64;
// Set on the heights given to spanners, on top of the PlacementWord value. Chunks placed in a
// measure take the plain word through SetPlacement instead.
constexpr int SPANNER_PLACEMENT_FLAG = 0x8000000;
// The pedal kind whose lines mark their steps.
constexpr int LEGACY_MARKED_PEDAL = 16;

// A two-bit articulation field: 255 (above) for the upper bit alone, 1
// (below) for both, else 0.
BYTE LegacyMark(int nByte, int nShift)
{
    // With nShift 6, byte 0x80 gives field 2 and so 255, 0xC0 gives 3 and so 1, and 0x40 gives 1
    // and so 0.
    const int nField = (nByte >> nShift) & 3;
    return nField == 2 ? 255 : nField == 3 ? 1 : 0;
}

// A pool text: Latin-1 bytes up to a zero byte or the pool's end.
CString LegacyPoolString(const std::vector<BYTE>& pool, size_t nStart, size_t nEnd)
{
    // nEnd is exclusive. Callers must pass nStart <= nEnd <= pool.size(), because the iterators
    // are not checked here.
    const std::string raw(pool.begin() + static_cast<std::ptrdiff_t>(nStart),
                          pool.begin() + static_cast<std::ptrdiff_t>(nEnd));
    return CString(ConvertEncoding(raw, TEXT_ENCODING_LATIN1, TEXT_ENCODING_UTF8));
}

} // namespace

// Several old codes fold into one kind, so the mapping cannot be reversed. A code outside the
// table becomes kind 1, which also covers system start and end records whose code is not listed.
int CLegacyZuzReader::BarlineKindFromCode(int nCode)
{
    switch (nCode) {
    case 131: case 146:
        return 2;
    case 132: case 133: case 142:
        return 3;
    case 134: case 136: case 143:
        return 4;
    case 135: case 137: case 144:
        return 5;
    case 138: case 139: case 140: case 145:
        return 6;
    default:
        return 1;
    }
}

// Builds a bit set of consecutive ending numbers, with bit 0 for ending 1. The low four bits of
// the byte give the first number: byte 0x02 with count 3 sets bits 1, 2 and 3, which is 0x0E.
DWORD CLegacyZuzReader::EndingMask(int nEndingByte, int nEndingCount)
{
    // The upper bits are not part of the number; BuildColumns reads them separately as the stop
    // mark, by testing for a value above 15.
    const int nFirst = nEndingByte & 0x0F;
    if (nFirst == 0 || nEndingCount <= 0)
        return 0;
    DWORD dwMask = 0;
    // The bound of 32 keeps the shift within the width of the mask, so a large count is cut off
    // instead of shifting too far.
    for (int i = 0; i < nEndingCount && nFirst - 1 + i < 32; ++i)
        dwMask |= 1u << (nFirst - 1 + i);
    return dwMask;
}

// Usual ratios show just the tuplet number, others show both parts: 3 and 2 give "3", while 5 and
// 2 give "5:2". The pair must match in both numbers.
CString CLegacyZuzReader::TupletText(int nTuplet, int nNormal)
{
    static constexpr int common[][2] = {{2, 3}, {3, 2}, {4, 3}, {5, 4}, {6, 4}, {7, 2}};
    CString strText;
    for (const auto& ratio : common) {
        if (ratio[0] == nTuplet && ratio[1] == nNormal) {
            strText.Format("%i", nTuplet);
            return strText;
        }
    }
    strText.Format("%i:%i", nTuplet, nNormal);
    return strText;
}

// Finds a text entry by two steps back. The reference counts from the pool's end to a two-byte
// distance, and that distance counts back from there to the entry. In a pool of 100 bytes,
// reference 10 leads to position 90; a distance of 20 stored there leads to entry 70, whose text
// starts at 76. Returns -1 after reporting damage. nPosition is handed back because ReadPoolText
// reads the style that follows the distance.
int CLegacyZuzReader::FindPoolEntry(int nTextRef, int& nPosition)
{
    const int nPool = static_cast<int>(m_pool.size());
    nPosition = nPool - nTextRef;
    // Two bytes must fit at the position, so a reference of 1 fails just as 0 or a negative one
    // does.
    if (nTextRef <= 0 || nPosition < 0 || nPosition + 2 > nPool) {
        m_reader.MarkDamaged("text reference " + std::to_string(nTextRef) + " outside the pool of "
                             + std::to_string(nPool) + " bytes");
        return -1;
    }
    // The distance is stored low byte first, unlike the style index in ReadPoolText.
    const int nDistance = m_pool[static_cast<size_t>(nPosition)] | m_pool[static_cast<size_t>(nPosition) + 1] << 8;
    const int nEntry = nPosition - nDistance;
    // The entry must start inside the pool and have its whole header there. The text itself may be
    // empty, even when the header ends exactly at the pool's end.
    if (nEntry < 0 || nEntry + LEGACY_POOL_TEXT > nPool) {
        m_reader.MarkDamaged("text pool distance " + std::to_string(nDistance) + " outside the pool");
        return -1;
    }
    return nEntry;
}

// Gives the text and style index of a pool reference. On failure the damage has been reported, and
// the caller should use neither output.
BOOL CLegacyZuzReader::ReadPoolText(int nTextRef, CString& strText, int& nStyle)
{
    int nPosition = 0;
    const int nEntry = FindPoolEntry(nTextRef, nPosition);
    if (nEntry < 0)
        return FALSE;
    // The style takes the two bytes after the distance. FindPoolEntry checked room for the
    // distance alone, hence this second test.
    if (nPosition + 4 > static_cast<int>(m_pool.size()))
        return Damaged("text style index outside the pool");
    // High byte first: bytes 0x01 0x02 give style 258.
    nStyle = m_pool[static_cast<size_t>(nPosition) + 2] << 8 | m_pool[static_cast<size_t>(nPosition) + 3];
    // For an old version, style 2 becomes 5 and style 1 stays 1.
    if (m_wVersion <= LEGACY_STYLE_SHIFT_VERSION && nStyle >= 2)
        nStyle += LEGACY_INSERTED_STYLE_COUNT;
    const size_t nStart = static_cast<size_t>(nEntry) + LEGACY_POOL_TEXT;
    size_t nEnd = nStart;
    // A missing terminator is tolerated: the text then runs to the end of the pool.
    while (nEnd < m_pool.size() && m_pool[nEnd] != 0)
        ++nEnd;
    strText = LegacyPoolString(m_pool, nStart, nEnd);
    return TRUE;
}

BOOL CLegacyZuzReader::ReadPoolLyrics(int nTextRef, std::vector<tagLyric>& lyrics)
{
    lyrics.clear();
    int nPosition = 0;
    const int nEntry = FindPoolEntry(nTextRef, nPosition);
    if (nEntry < 0)
        return FALSE;
    // The first syllable's kind comes from the entry header; later kinds come from the byte after
    // each separator. The low four bits alone count.
    int nKind = m_pool[static_cast<size_t>(nEntry) + LEGACY_POOL_KIND] & 0x0F;
    size_t i = static_cast<size_t>(nEntry) + LEGACY_POOL_TEXT;
    while (static_cast<int>(lyrics.size()) < LEGACY_MAX_VERSES) {
        const size_t nStart = i;
        // Both stop bytes are tested, because a verse may end at a separator as well as at the
        // entry's end.
        while (i < m_pool.size() && m_pool[i] != 0 && m_pool[i] != 4)
            ++i;
        CString strText = LegacyPoolString(m_pool, nStart, i);
        char chSeparator = ' ';
        if (nKind == LEGACY_LYRIC_HYPHEN || nKind == LEGACY_LYRIC_HYPHEN_2) {
            chSeparator = '-';
            // An empty syllable still needs something visible for the hyphen, so the sign becomes
            // its text. The extender below does the same with an underscore.
            if (strText.IsEmpty() && nKind == LEGACY_LYRIC_HYPHEN)
                strText = "-";
        } else if (nKind == LEGACY_LYRIC_EXTENDER) {
            chSeparator = '_';
            if (strText.IsEmpty())
                strText = "_";
        }
        // The line number is the count of verses so far, so an empty syllable still takes a line
        // and later verses keep their rows.
        const int nLine = static_cast<int>(lyrics.size());
        lyrics.emplace_back(strText, chSeparator, nLine);
        // The syllable is stored before this test, so an entry yields at least one verse, possibly
        // empty. A separator without a kind byte behind it also ends the list.
        if (i + 1 >= m_pool.size() || m_pool[i] == 0)
            break;
        nKind = m_pool[i + 1] & 0x0F;
        // Steps over the separator and the kind byte. The test above proved both are in the pool,
        // so i stays within its size.
        i += 2;
    }
    return TRUE;
}

// Numbers the barlines of a row and gives other records the number of the barline before them; the
// result is the column count. For start, key, barline, note, end, the numbers are 0, 0, 1, 1, 2,
// so there are two columns. Records not reached keep -1.
int CLegacyZuzReader::NumberColumns(const std::vector<CLegacyZuzRecord>& records, std::vector<int>& numbers)
{
    numbers.assign(records.size(), -1);
    int nColumn = -1;
    bool bAfterBarline = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const CLegacyZuzRecord& record = records[i];
        const bool bEnd = record.IsTag(LEGACY_TAG_SEND);
        // A system end counts as a closing barline unless a barline stands directly before it.
        // Without that exception, a row ending in barline and end record would gain an empty
        // column.
        if (record.IsTag(LEGACY_TAG_BARL) || (bEnd && !bAfterBarline)) {
            numbers[i] = ++nColumn;
            bAfterBarline = true;
        } else if (bEnd) {
            break;
        } else {
            bAfterBarline = false;
            // A system start resets the count and gets -1 for now. If a barline follows, that
            // barline becomes number 0; otherwise the next record makes the start itself number 0.
            if (record.IsTag(LEGACY_TAG_SBEG)) {
                nColumn = -1;
            } else if (nColumn == -1) {
                // No barline opened the row, so the first record stands in for barline 0.
                // BuildColumns then makes the left barline from it if it is a start record.
                nColumn = 0;
                numbers[0] = 0;
            }
            numbers[i] = nColumn;
        }
    }
    return std::max(nColumn, 0);
}

// Builds the shared frame of one system from its first row: a CSystem per column, the barlines
// between them, and a hidden measure for each staff and column. Objects are linked by id on both
// sides. ApplyRowToMeasures later shows the measures of staves that have a row.
BOOL CLegacyZuzReader::BuildColumns()
{
    std::vector<int> numbers;
    const int nColumns = NumberColumns(m_records, numbers);
    m_columns.assign(static_cast<size_t>(nColumns), Column());
    const int nPartId = m_pPart->GetObjectId();
    // The systems exist before the barline loop, because a barline refers to the system on its
    // right as well as the one on its left.
    for (Column& column : m_columns) {
        column.pSystem = Create<CSystem>(0, nullptr, 0);
        column.pSystem->SetPendingPartId(nPartId);
        m_pPart->AddPendingSystemId(column.pSystem->GetObjectId());
    }

    int nAccumulated = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const CLegacyZuzRecord& record = m_records[i];
        const int nNumber = numbers[i];
        const bool bEnd = record.IsTag(LEGACY_TAG_SEND);
        // Records numbered by NumberColumns include notes and signs; the ones that bound a column
        // are kept here.
        if (nNumber < 0 || !(bEnd || record.IsTag(LEGACY_TAG_BARL) || record.IsTag(LEGACY_TAG_SBEG)))
            continue;
        // If a barline is already held in m_pBarline, the record numbered 0 uses it as the left
        // edge and its own kind and endings are not read. From number 1 on, a record makes a new
        // barline.
        if (m_pBarline == nullptr || nNumber >= 1) {
            m_pBarline = Create<CBarlineChunk>();
            COpBarlineParam::Change(nullptr, m_pBarline, CBarlineChunk::paramKind, BarlineKindFromCode(record.nKind));
            m_pBarline->SetEndingStopDirect(record.nValue1 > 15);
            m_pBarline->SetEndingNumbersDirect(EndingMask(record.nValue1, record.nValue2));
        }
        CSystem* pBefore = nullptr;
        CSystem* pAfter = nullptr;
        if (nNumber == 0) {
            // Column starts are measured from the left edge of the row, so the sum begins at 0.
            nAccumulated = 0;
        } else if (nNumber - 1 < nColumns) {
            Column& column = m_columns[static_cast<size_t>(nNumber - 1)];
            // The end record takes the full row width as its x. With barlines at 300 and 700 in a
            // row 1000 wide, the columns get starts 0, 300, 700 and widths 300, 400, 300.
            const int nRight = bEnd ? m_nRowRight - m_nRowLeft : record.GetAnchorX();
            column.nStart = nAccumulated;
            // A barline left of the one before would give no room.
            column.nWidth = std::max(nRight - nAccumulated, 1);
            // The next start comes from the stored width rather than from nRight, so columns stay
            // joined without gaps even where the width was raised to 1. ColumnOf relies on this
            // when it sums widths.
            nAccumulated = column.nStart + column.nWidth;
            column.pRight = m_pBarline;
            column.pSystem->SetPendingBarlineId(1, m_pBarline->GetObjectId());
            column.pSystem->SetWidthRecorded(nullptr, column.nWidth);
            pBefore = column.pSystem;
        }
        // The barline closing the last column has no column to its right, so pAfter stays null for
        // it.
        if (nNumber < nColumns) {
            Column& column = m_columns[static_cast<size_t>(nNumber)];
            column.pLeft = m_pBarline;
            column.pSystem->SetPendingBarlineId(0, m_pBarline->GetObjectId());
            pAfter = column.pSystem;
        }
        m_pBarline->SetReferenceIds(nPartId, ObjectIdOf(pBefore), ObjectIdOf(pAfter));
    }

    // Indexed by staff, then column. The assignment also resets the left margins that clefs and
    // signatures build up.
    m_grid.assign(m_staves.size(), std::vector<MeasureCell>(m_columns.size()));
    for (size_t nStaff = 0; nStaff < m_staves.size(); ++nStaff) {
        for (size_t nColumn = 0; nColumn < m_columns.size(); ++nColumn) {
            CMeasure* pMeasure = Create<CMeasure>();
            CSystem* pSystem = m_columns[nColumn].pSystem;
            pMeasure->SetPendingGridIds(pSystem->GetObjectId(), m_staves[nStaff]->GetObjectId());
            // Measures start hidden, so a staff without a row in this system stays out of sight.
            pMeasure->SetShown(nullptr, FALSE);
            m_staves[nStaff]->AddPendingMeasureId(pMeasure->GetObjectId());
            m_grid[nStaff][nColumn].pMeasure = pMeasure;
        }
    }
    // Each system lists its measures in staff order.
    for (size_t nColumn = 0; nColumn < m_columns.size(); ++nColumn) {
        for (size_t nStaff = 0; nStaff < m_staves.size(); ++nStaff)
            m_columns[nColumn].pSystem->AddPendingMeasureId(m_grid[nStaff][nColumn].pMeasure->GetObjectId());
    }
    return TRUE;
}

// Sets the staff and the staff unit that the other conversions of this row depend on, then shows
// the staff's measures. It must succeed before a record is converted.
BOOL CLegacyZuzReader::ApplyRowToMeasures(int nRow)
{
    const Row& row = m_rows[static_cast<size_t>(nRow)];
    if (row.nSizeIndex >= static_cast<int>(m_pSizeTable->slots.size()))
        return Damaged("row of a staff size the table lacks");
    const int nHeight = m_pSizeTable->slots[static_cast<size_t>(row.nSizeIndex)][1];
    // A quarter of the staff height, the measure for vertical positions in this row.
    m_nStaffUnit = PixelsToUnits(nHeight, m_nResolution) / 4;
    // The unit is a divisor in PlacementWord and elsewhere, so a zero must stop the row here.
    if (m_nStaffUnit <= 0)
        return Damaged("staff unit not above 0");
    m_nRowStaff = row.nStaff;
    // The distance between rows is shared out by halves: with values 200 for the row before and
    // 300 for this one, the measure gets 100 and 150. The first row has 0 for the former.
    const int nPrevious = nRow > 0 ? m_rows[static_cast<size_t>(nRow) - 1].nVertical : 0;
    for (MeasureCell& cell : m_grid[static_cast<size_t>(row.nStaff)]) {
        cell.pMeasure->SetShown(nullptr, TRUE);
        cell.pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, PixelsToUnits(nHeight / 4, m_nResolution));
        cell.pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, nPrevious / 2);
        cell.pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength1, row.nVertical / 2);
    }
    return TRUE;
}

// Finds the column by its right edge, which is exclusive: with widths 300 and 400, x 299 is in
// column 0 and x 300 in column 1. An x left of the row falls into column 0 and one beyond the end
// into the last. Without columns the result is -1, which ConvertRecords rules out by returning
// early.
int CLegacyZuzReader::ColumnOf(int x) const
{
    int nRight = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        nRight += m_columns[i].nWidth;
        if (nRight > x)
            return static_cast<int>(i);
    }
    return static_cast<int>(m_columns.size()) - 1;
}

// Scales x to 0..32768 across the room right of the margin. With start 300, width 400 and margin
// 100, x 550 is 150 of 300, which gives 16384.
int CLegacyZuzReader::PositionIn(int nColumn, int nStaff, int x) const
{
    const Column& column = m_columns[static_cast<size_t>(nColumn)];
    // The margin is read as it stands now. A clef or signature therefore shifts the records
    // converted after it, not those already placed.
    const int nMargin = m_grid[static_cast<size_t>(nStaff)][static_cast<size_t>(nColumn)].nLeftMargin;
    const int nRoom = column.nWidth - nMargin;
    // A margin as wide as the column would divide by zero or turn the scale round.
    if (nRoom <= 0)
        return 0;
    const double dPosition = static_cast<double>(x - column.nStart - nMargin) * 32768.0 / nRoom;
    // Objects drawn in the margin or past the right edge are moved to the nearer end.
    return static_cast<int>(std::clamp(dPosition, 0.0, 32768.0));
}

// Links chunk and measure in both directions and sets the position. Callers that know the measure
// use it directly; PlaceChunk works both out from an x.
void CLegacyZuzReader::PlaceInMeasure(CMeasureChunk* pChunk, CMeasure* pMeasure, int nPosition)
{
    pChunk->SetPendingOwnerId(pMeasure->GetObjectId());
    pMeasure->AddPendingChunkId(pChunk->GetObjectId());
    pChunk->SetPosition(nPosition);
}

BOOL CLegacyZuzReader::PlaceChunk(CMeasureChunk* pChunk, int x)
{
    const int nColumn = ColumnOf(x);
    if (nColumn < 0)
        return FALSE;
    PlaceInMeasure(pChunk, m_grid[static_cast<size_t>(m_nRowStaff)][static_cast<size_t>(nColumn)].pMeasure,
                   PositionIn(nColumn, m_nRowStaff, x));
    return TRUE;
}

// Turns a height into 512ths of a staff unit, counted down from 0x800800. With a unit of 20, y 40
// is 1024 lower, giving 0x800400, and y 80, four units, gives 0x800000. The 64-bit product avoids
// overflow before the division.
int CLegacyZuzReader::PlacementWord(int y) const
{
    return static_cast<int>(0x800800LL - static_cast<LONGLONG>(y) * 512 / m_nStaffUnit);
}

// Attaches a spanner to the staff of the current row by ids on both sides, so m_nRowStaff must be
// set first.
void CLegacyZuzReader::RegisterSpanner(CLongChunkData* pData)
{
    CStaff* pStaff = m_staves[static_cast<size_t>(m_nRowStaff)];
    pData->SetStaffRef(pStaff->GetObjectId());
    pStaff->AddPendingSpannerId(pData->GetObjectId());
}

// Makes the marker and its reference to the spanner. The caller still has to store the marker in
// the spanner and place it in a measure.
CLongChunkEnd* CLegacyZuzReader::CreateMarker(CLongChunkData* pData, LONG tag)
{
    CLongChunkEnd* pMarker = Create<CLongChunkEnd>(tag);
    pMarker->SetDataRef(pData->GetObjectId());
    return pMarker;
}

// Converts the records of one row in their stored order, which carries meaning: a stem belongs to
// the last event, a note to the last stem and a tie to the last note. Tags not listed are passed
// over.
BOOL CLegacyZuzReader::ConvertRecords(int nRow)
{
    if (!ApplyRowToMeasures(nRow))
        return FALSE;
    // These pointers belong to one row, so a stem cannot attach to an event of the row before. The
    // maps keyed by group are left alone, which lets a tie begun in one row end in a later one.
    m_pEvent = nullptr;
    m_pEventMeasure = nullptr;
    m_pStem = nullptr;
    m_pStemRecord = nullptr;
    m_pNote = nullptr;
    m_bEventHasArpeggio = FALSE;
    // The conversions index m_columns and m_grid by the result of ColumnOf, which would be -1
    // here.
    if (m_columns.empty())
        return TRUE;
    for (const CLegacyZuzRecord& record : m_records) {
        if (record.IsTag(LEGACY_TAG_VRTE) || record.IsTag(LEGACY_TAG_GRCN))
            ConvertEvent(record);
        else if (record.IsTag(LEGACY_TAG_STEM))
            ConvertStem(record);
        else if (record.IsTag(LEGACY_TAG_NOT_CONT))
            ConvertNote(record);
        else if (record.IsTag(LEGACY_TAG_TIEB) || record.IsTag(LEGACY_TAG_TIE_END))
            ConvertTie(record);
        else if (record.IsTag(LEGACY_TAG_BEAM) || record.IsTag(LEGACY_TAG_BEA_CONT))
            ConvertBeam(record);
        else if (record.IsTag(LEGACY_TAG_ARPG))
            ConvertArpeggio(record);
        else if (record.IsTag(LEGACY_TAG_PEDD))
            ConvertPedal(record);
        else if (record.IsTag(LEGACY_TAG_PED_SPAN))
            ConvertPedalStep(record);
        else if (record.IsTag(LEGACY_TAG_TUPL) || record.IsTag(LEGACY_TAG_TUP_CONT))
            ConvertTuplet(record);
        else if (record.IsTag(LEGACY_TAG_SLUR))
            ConvertSlur(record);
        else if (record.IsTag(LEGACY_TAG_CLEF))
            ConvertClef(record);
        else if (record.IsTag(LEGACY_TAG_KYSG) || record.IsTag(LEGACY_TAG_TMSG))
            ConvertKeyOrTime(record);
        else if (record.IsTag(LEGACY_TAG_REPE))
            ConvertRepeat(record);
        else if (record.IsTag(LEGACY_TAG_TEXT))
            ConvertText(record);
        else if (record.IsTag(LEGACY_TAG_BRTH) || record.IsTag(LEGACY_TAG_DYNS) || record.IsTag(LEGACY_TAG_PEDL)
                 || record.IsTag(LEGACY_TAG_FING) || record.IsTag(LEGACY_TAG_TEMP) || record.IsTag(LEGACY_TAG_GUCH)
                 || record.IsTag(LEGACY_TAG_TEMK))
            ConvertSymbol(record);
        else if (record.IsTag(LEGACY_TAG_CRES) || record.IsTag(LEGACY_TAG_DYNA) || record.IsTag(LEGACY_TAG_ACCT)
                 || record.IsTag(LEGACY_TAG_RITT) || record.IsTag(LEGACY_TAG_ALL8) || record.IsTag(LEGACY_TAG_TRIL))
            ConvertLine(record);
        if (m_reader.IsExhausted())
            return FALSE;
    }
    return TRUE;
}

void CLegacyZuzReader::ConvertEvent(const CLegacyZuzRecord& record)
{
    std::vector<tagLyric> lyrics;
    // The lyrics are read before the event is created, so damaged text leaves no half-built event
    // behind. A reference of 0 means no lyrics.
    if (record.nTextRef != 0 && !ReadPoolLyrics(record.nTextRef, lyrics))
        return;
    auto* pEvent = Create<CVerticalEventChunk>();
    PlaceChunk(pEvent, record.GetAnchorX());
    m_pEvent = pEvent;
    m_bEventHasArpeggio = FALSE;
    // Kept for the tuplet markers, which go into the same measure as the event.
    m_pEventMeasure = m_grid[static_cast<size_t>(m_nRowStaff)][static_cast<size_t>(ColumnOf(record.GetAnchorX()))].pMeasure;
    if (record.IsTag(LEGACY_TAG_GRCN))
        pEvent->SetGraceKind(nullptr, LEGACY_GRACE_KIND);
    for (size_t i = 0; i < lyrics.size(); ++i)
        pEvent->SetLyric(nullptr, static_cast<int>(i), lyrics[i]);
    if (record.IsHidden())
        COpHideChunk::Change(nullptr, pEvent, TRUE);
}

// Makes a rest or a stem and puts it in a voice of the current event. Flags of 0 mean a rest; high
// rest codes instead set a multi-measure rest on the system and need no event.
void CLegacyZuzReader::ConvertStem(const CLegacyZuzRecord& record)
{
    const int nCode = record.nKind;
    const int nFlags = record.nValue2;
    if (nFlags == 0 && nCode > LEGACY_LAST_REST_CODE) {
        const int nColumn = ColumnOf(record.GetAnchorX());
        // The low seven bits are the count: code 133 gives 5, and code 12 stays 12. It goes on the
        // column's system, so it holds for the column and not for one staff.
        m_columns[static_cast<size_t>(nColumn)].pSystem->SetMultiRestRecorded(nullptr, nCode & 0x7F);
        return;
    }
    if (nCode < CDurationChunk::MIN_NOTE_VALUE || nCode > CDurationChunk::MAX_NOTE_VALUE) {
        m_reader.MarkDamaged("note value code " + std::to_string(nCode) + " invalid");
        return;
    }
    if (m_pEvent == nullptr)
        return;
    // For stems the text reference field is a voice number, brought into 0..3.
    const int nSlot = record.nTextRef % 4;
    const int nE = record.articulations[4];
    // The two low bits follow the pattern of LegacyMark, but with a sign: 3 gives 1, 2 gives -1,
    // and other values give no fermata.
    const int nFermata = (nE & 3) == 3 ? 1 : (nE & 3) == 2 ? -1 : 0;
    CDurationChunk* pChunk = nullptr;
    if (nFlags == 0) {
        auto* pRest = Create<CRestChunk>(nCode, record.nValue1);
        // Codes below 4 are measured at the bottom of the sign, the others at its middle.
        const int y = nCode < 4 ? record.bottom : record.GetMiddleY();
        const LONGLONG f = static_cast<LONGLONG>(y) * 512 / m_nStaffUnit;
        // Heights near the middle of the staff snap to 32772, where the formula would spread them
        // over 32771 to 32773. Outside that band, 256 of f make one step: f 2048, four staff
        // units, gives 32768.
        const int nPosition = f >= 632 && f < 1400 ? 32772 : static_cast<int>((8390775 - f) / 256);
        pRest->ChangePosition(nullptr, nPosition | 0x80000);
        // Clearing the stem keeps notes and beams that follow a rest from attaching to the stem
        // before it.
        m_pStem = nullptr;
        m_pStemRecord = nullptr;
        pChunk = pRest;
    } else {
        auto* pStem = Create<CStemChunk>(nCode, record.nValue1);
        const auto& a = record.articulations;
        // Starts from the stem's own block, so entries not set below keep their values.
        CStemChunk::Articulations block = pStem->GetArticulations();
        // The new order differs from the old one: entries 0, 1, 2 and 4 come from separate two-bit
        // fields of the first old byte.
        block[0] = LegacyMark(a[0], 6);
        block[1] = LegacyMark(a[0], 2);
        block[2] = LegacyMark(a[0], 0);
        block[3] = LegacyMark(a[3], 6);
        block[4] = LegacyMark(a[0], 4);
        block[5] = LegacyMark(a[1], 6);
        block[6] = LegacyMark(a[2], 6);
        block[7] = static_cast<BYTE>(a[5] & 7);
        // Bit 0x40 is tested first and wins if both bits are set.
        block[8] = (nE & 0x40) != 0 ? 254 : (nE & 0x80) != 0 ? 255 : 0;
        pStem->ChangeArticulations(nullptr, block);
        // A stored length of 0 is left as it is. Otherwise the default length is used, three
        // quarters of it for grace notes, and the sign gives the direction: positive is up.
        if (pStem->GetStoredStemLength() != 0) {
            int nLength = CStemChunk::DEFAULT_STEM_LENGTH;
            if (m_pEvent->IsGrace())
                nLength = nLength * 3 / 4;
            pStem->StoreStemLength((nFlags & LEGACY_STEM_UP) != 0 ? nLength : -nLength);
        }
        m_pStem = pStem;
        // Points into m_records, so that list must not change while the row is converted.
        // ConvertBeam reads the stem's tip and ConvertTuplet its voice from it.
        m_pStemRecord = &record;
        pChunk = pStem;
    }
    COpStemParamChg::Change(nullptr, pChunk, CDurationChunk::paramFermata, nFermata);
    pChunk->SetPendingOwnerId(m_pEvent->GetObjectId());
    m_pEvent->SetPendingVoiceId(pChunk->GetObjectId(), nSlot);
}

// Adds a note head to the current stem. After a rest there is none and the record makes nothing.
void CLegacyZuzReader::ConvertNote(const CLegacyZuzRecord& record)
{
    if (m_pStem == nullptr)
        return;
    // The old kind is an offset on the scale that rests use: kind 132 gives 0x7F80 + 132 = 32772,
    // the value of a rest in mid-staff, with the same 0x80000 bit added.
    auto* pNote = Create<CNoteChunk>((0x7F80 + record.nKind) | 0x80000, record.nValue1);
    pNote->SetPendingOwnerId(m_pStem->GetObjectId());
    m_pStem->AddPendingReference2(pNote->GetObjectId());
    m_pNote = pNote;
}

// A tie takes two records with one group number: the first makes it at the current note, the
// second joins it to a later one. An end without a known beginning is dropped.
void CLegacyZuzReader::ConvertTie(const CLegacyZuzRecord& record)
{
    if (m_pNote == nullptr)
        return;
    if (record.IsTag(LEGACY_TAG_TIEB)) {
        auto* pTie = Create<CTieChunkData>();
        RegisterSpanner(pTie);
        // The sides are numbered crosswise: the tie's reference 1 is its first note, while the
        // note's reference 0 is the tie that starts there. The end record below uses the opposite
        // numbers.
        pTie->SetNoteRef(1, m_pNote->GetObjectId());
        m_pNote->SetTieRef(0, pTie->GetObjectId());
        // Below when the curve leaves its first point downwards.
        pTie->ChangeProperty(nullptr, CTieChunkData::PROPERTY_BELOW, record.points[1] < record.points[3] ? 1 : 0);
        // A new tie of the same group replaces the old entry, so later end records join the newer
        // one.
        m_ties[record.nGroup] = pTie;
        return;
    }
    const auto it = m_ties.find(record.nGroup);
    if (it == m_ties.end())
        return;
    it->second->SetNoteRef(0, m_pNote->GetObjectId());
    m_pNote->SetTieRef(1, it->second->GetObjectId());
}

// The opening record makes the beam and then goes on to add the current stem, as a continuation
// does. A beam of three stems is thus one opening and two continuations.
void CLegacyZuzReader::ConvertBeam(const CLegacyZuzRecord& record)
{
    if (record.IsTag(LEGACY_TAG_BEAM)) {
        auto* pBeam = Create<CBeamChunkData>();
        RegisterSpanner(pBeam);
        m_beams[record.nGroup] = pBeam;
    }
    const auto it = m_beams.find(record.nGroup);
    if (it == m_beams.end() || m_pStem == nullptr)
        return;
    CBeamChunkData* pBeam = it->second;
    pBeam->AddExtraRef(m_pStem->GetObjectId());
    m_pStem->AddPendingReference1(pBeam->GetObjectId());
    // The end at the stem's tip: its first stem sets the left end, every
    // later one the right end.
    const BOOL bUp = (m_pStemRecord->nValue2 & LEGACY_STEM_UP) != 0;
    // The tip is the top of an upward stem and the bottom of a downward one.
    const int nEnd = PlacementWord(bUp ? m_pStemRecord->top : m_pStemRecord->bottom) | SPANNER_PLACEMENT_FLAG;
    if (pBeam->CountExtraRefs() == 1)
        pBeam->ChangeLeftPosition(nullptr, nEnd);
    else
        pBeam->ChangeRightPosition(nullptr, nEnd);
}

// Adds an arpeggio to the current event and chains it to the previous one of its group, so that
// one sign can run through several events.
void CLegacyZuzReader::ConvertArpeggio(const CLegacyZuzRecord& record)
{
    // An event holds one arpeggio.
    if (m_pEvent == nullptr || m_bEventHasArpeggio)
        return;
    const auto step = [this](int y) {
        // Two steps to a staff unit, counted down from 32776: y 0 gives 32776 and four units give
        // 32768.
        return static_cast<int>(32776 - static_cast<LONGLONG>(y) * 2 / m_nStaffUnit) | 0x80000;
    };
    auto* pArpeggio = Create<CArpeggioChunk>(record.nKind);
    pArpeggio->SetRange(step(record.top), step(record.bottom));
    pArpeggio->SetPendingOwnerId(m_pEvent->GetObjectId());
    m_pEvent->SetPendingArpeggioId(pArpeggio->GetObjectId());
    m_bEventHasArpeggio = TRUE;
    // A reference into the map: a new group starts as null, and the assignment at the end moves
    // the chain's tail on.
    CArpeggioChunk*& pLast = m_arpeggios[record.nGroup];
    if (pLast != nullptr) {
        pLast->SetPendingNeighbourId(Direction::Next, pArpeggio->GetObjectId());
        pArpeggio->SetPendingNeighbourId(Direction::Previous, pLast->GetObjectId());
    }
    pLast = pArpeggio;
}

// A step is tied to its line by id and also sits in a measure like other chunks. ConvertPedal uses
// it for the ends, ConvertPedalStep for the steps between.
void CLegacyZuzReader::AddPedalStep(CLongPedalChunkData* pLine, int x)
{
    auto* pStep = Create<CLongPedalStepChunk>();
    pStep->SetDataRef(pLine->GetObjectId());
    pLine->AddExtraRef(pStep->GetObjectId());
    PlaceChunk(pStep, x);
}

void CLegacyZuzReader::ConvertPedal(const CLegacyZuzRecord& record)
{
    auto* pLine = Create<CLongPedalChunkData>(record.nKind == LEGACY_MARKED_PEDAL ? CLongPedalChunkData::KIND_MARKED
                                                                                   : CLongPedalChunkData::KIND_PLAIN);
    RegisterSpanner(pLine);
    // The base is the bottom of the sign. The height is a plain length in 512ths of a staff unit,
    // so it takes neither the offset nor the flag.
    pLine->ChangeBasePitch(nullptr, PlacementWord(record.bottom) | SPANNER_PLACEMENT_FLAG);
    pLine->SetHeight(nullptr, static_cast<int>(static_cast<LONGLONG>(record.bottom - record.top) * 512 / m_nStaffUnit));
    AddPedalStep(pLine, record.left);
    AddPedalStep(pLine, record.right);
    if (record.IsHidden())
        pLine->SetHidden(nullptr, TRUE);
    // Keeps what later step records need: the staff to compare, the left edge their offsets count
    // from, and the number of steps that bounds their index.
    m_pedals[record.nGroup] =
        PedalGroup{pLine, m_staves[static_cast<size_t>(m_nRowStaff)], record.left, record.nValue1};
}

void CLegacyZuzReader::ConvertPedalStep(const CLegacyZuzRecord& record)
{
    // A step stays in its line's staff; records of unknown groups, of
    // another staff's line and of unmarked kinds make nothing.
    const auto it = m_pedals.find(record.nGroup);
    if (it == m_pedals.end() || it->second.pStaff != m_staves[static_cast<size_t>(m_nRowStaff)]
        || record.nKind != LEGACY_MARKED_PEDAL)
        return;
    const PedalGroup& pedal = it->second;
    const int nIndex = record.nValue1;
    if (nIndex < 0 || nIndex >= pedal.nStepCount) {
        m_reader.MarkDamaged("pedal step " + std::to_string(nIndex) + " of a pedal of "
                             + std::to_string(pedal.nStepCount) + " steps");
        return;
    }
    // The line's two ends are made with it: the last index adds nothing.
    if (nIndex < pedal.nStepCount - 1)
        AddPedalStep(pedal.pLine, pedal.nStartX + record.nValue2);
}

// The first record makes the tuplet and places its beginning; continuations move the remembered
// end to the current event. The end marker stays without a measure until PlaceTupletEnds, since a
// later record may still move it.
void CLegacyZuzReader::ConvertTuplet(const CLegacyZuzRecord& record)
{
    if (m_pEvent == nullptr || m_pEventMeasure == nullptr)
        return;
    const int nPosition = m_pEvent->GetPosition();
    if (record.IsTag(LEGACY_TAG_TUP_CONT)) {
        const auto it = m_tupletEnds.find(record.nGroup);
        if (it != m_tupletEnds.end()) {
            it->second.pMeasure = m_pEventMeasure;
            // One past the event, as the begin marker is one before it, so the two enclose the
            // events. An event at 16384 gives 16383 for a beginning and 16385 for an end.
            it->second.nPosition = nPosition + 1;
        }
        return;
    }
    auto* pTuplet = Create<CTupletChunkData>();
    RegisterSpanner(pTuplet);
    pTuplet->SetRatio(record.nValue1, record.nValue2, TupletText(record.nValue1, record.nValue2).ToStdString());
    // The same remainder as in ConvertStem, so the tuplet gets the voice of its stem. After a rest
    // there is no stem record and the voice is not set.
    if (m_pStemRecord != nullptr)
        pTuplet->ChangeVoice(nullptr, m_pStemRecord->nTextRef % 4);
    CLongChunkEnd* pBegin = CreateMarker(pTuplet, TAG_TUPLET_BEGIN);
    CLongChunkEnd* pEnd = CreateMarker(pTuplet, TAG_TUPLET_END);
    pTuplet->SetMarkerRefs(pBegin->GetObjectId(), pEnd->GetObjectId());
    PlaceInMeasure(pBegin, m_pEventMeasure, std::max(nPosition - 1, 0));
    const auto it = m_tupletEnds.find(record.nGroup);
    // The group number is being used again. The earlier tuplet's end is final now and must be
    // saved before its entry is overwritten.
    if (it != m_tupletEnds.end())
        m_placedTupletEnds.push_back(it->second);
    m_tupletEnds[record.nGroup] = TupletEnd{pEnd, m_pEventMeasure, nPosition + 1};
}

// Places the end markers held back by ConvertTuplet, both those set aside and those still open. It
// has to run after the last continuation is converted; both lists are emptied, so a second call
// places nothing twice.
void CLegacyZuzReader::PlaceTupletEnds()
{
    for (const auto& entry : m_tupletEnds)
        m_placedTupletEnds.push_back(entry.second);
    m_tupletEnds.clear();
    for (const TupletEnd& end : m_placedTupletEnds)
        PlaceInMeasure(end.pMarker, end.pMeasure, end.nPosition);
    m_placedTupletEnds.clear();
}

// Makes a slur with its two markers, then its curve from four points stored as x and y pairs in
// p[0] to p[7].
void CLegacyZuzReader::ConvertSlur(const CLegacyZuzRecord& record)
{
    auto* pSlur = Create<CSlurChunkData>();
    RegisterSpanner(pSlur);
    // A negative voice means none was given, and the slur's voice is left alone.
    if (record.nVoice >= 0)
        pSlur->ChangeVoice(nullptr, record.nVoice % 4);
    CLongChunkEnd* pBegin = CreateMarker(pSlur, TAG_SLUR_BEGIN);
    CLongChunkEnd* pEnd = CreateMarker(pSlur, TAG_SLUR_END);
    pSlur->SetMarkerRefs(pBegin->GetObjectId(), pEnd->GetObjectId());
    // The beginning is placed one staff unit left of the curve's start. Near a column's left edge,
    // this can put it in the column before.
    PlaceChunk(pBegin, record.left - m_nStaffUnit);
    PlaceChunk(pEnd, record.right);
    // The shape: end heights and the control points relative to them.
    const auto& p = record.points;
    const int nBegin = PlacementWord(p[1]) | SPANNER_PLACEMENT_FLAG;
    const int nEnd = PlacementWord(p[7]) | SPANNER_PLACEMENT_FLAG;
    pSlur->SetEndHeight(nullptr, TRUE, nBegin);
    pSlur->SetEndHeight(nullptr, FALSE, nEnd);
    // The first control point is relative to the first end and the second to the last. Taking the
    // difference of two flagged words cancels the flag: with a unit of 20, y 20 against an end at
    // y 40 gives 512, one unit higher.
    pSlur->ChangePoint(nullptr, 1, tagArcPoint{p[2] - p[0], (PlacementWord(p[3]) | SPANNER_PLACEMENT_FLAG) - nBegin});
    pSlur->ChangePoint(nullptr, 2, tagArcPoint{p[6] - p[4], (PlacementWord(p[5]) | SPANNER_PLACEMENT_FLAG) - nEnd});
}

// Bit 0x80 of the kind tells a clef with its own place in the measure from one at the measure's
// start, and the low seven bits name the clef. An unknown kind makes nothing.
void CLegacyZuzReader::ConvertClef(const CLegacyZuzRecord& record)
{
    const int nKind = record.nKind & 0x7F;
    if (!CClefChunk::IsValidKind(nKind))
        return;
    auto* pClef = Create<CClefChunk>();
    pClef->SetKind(nKind);
    if ((record.nKind & 0x80) != 0) {
        PlaceChunk(pClef, record.GetAnchorX());
        return;
    }
    const int nColumn = ColumnOf(record.GetAnchorX());
    MeasureCell& cell = m_grid[static_cast<size_t>(m_nRowStaff)][static_cast<size_t>(nColumn)];
    PlaceInMeasure(pClef, cell.pMeasure, 0);
    // The clef's right edge, counted from the column start, becomes the least margin: with start
    // 300 and right edge 340 it is at least 40. The larger value wins, so the order of clef and
    // signatures does not matter.
    cell.nLeftMargin = std::max(cell.nLeftMargin, record.right - m_columns[static_cast<size_t>(nColumn)].nStart);
}

void CLegacyZuzReader::ConvertKeyOrTime(const CLegacyZuzRecord& record)
{
    const int nColumn = ColumnOf(record.GetAnchorX());
    MeasureCell& cell = m_grid[static_cast<size_t>(m_nRowStaff)][static_cast<size_t>(nColumn)];
    const int nRightColumn = ColumnOf(record.right);
    cell.nLeftMargin = std::max(cell.nLeftMargin, record.right - m_columns[static_cast<size_t>(nRightColumn)].nStart);
    if (record.IsTag(LEGACY_TAG_KYSG)) {
        // The margin was widened before this test, so the room stays reserved even when no
        // signature is made.
        if (record.nValue1 > CKeySignatureChunk::MAX_COUNT)
            return;
        auto* pKey = Create<CKeySignatureChunk>();
        pKey->Set(record.nValue1, record.nKind, TRUE);
        cell.pMeasure->SetPendingKeySignatureId(pKey->GetObjectId());
        return;
    }
    Column& column = m_columns[static_cast<size_t>(nColumn)];
    // The time signature belongs to the system, so the first row that has one supplies it and the
    // same sign on other staves is skipped. A key signature, by contrast, is set for each measure.
    if (column.bHasTimeSignature || (record.nValue1 == 0 && record.nValue2 == 0))
        return;
    auto* pTime = Create<CTimeSignatureChunk>();
    // With no first value, the second is passed alone in its place with 0 after it.
    if (record.nValue1 != 0)
        pTime->SetMeter(record.nValue1, record.nValue2, FALSE);
    else
        pTime->SetMeter(record.nValue2, 0, FALSE);
    column.pSystem->SetPendingTimeSignatureId(pTime->GetObjectId());
    column.bHasTimeSignature = TRUE;
}

void CLegacyZuzReader::ConvertRepeat(const CLegacyZuzRecord& record)
{
    const int x = record.GetCentreX();
    const int nColumn = ColumnOf(x);
    const Column& column = m_columns[static_cast<size_t>(nColumn)];
    CMeasure* pMeasure = m_grid[static_cast<size_t>(m_nRowStaff)][static_cast<size_t>(nColumn)].pMeasure;
    if (record.nKind == LEGACY_REPEAT_LAST_MEASURE) {
        pMeasure->SetRepeatLastRecorded(nullptr, TRUE);
        return;
    }
    if (record.nKind < CJumpChunk::kindDaCapoAlCoda || record.nKind > CJumpChunk::LAST_KIND)
        return;
    // A jump belongs to a barline. The sign goes to the left barline in the first half of the
    // measure's room, below 16384 of 32768, and otherwise to the right one.
    CBarlineChunk* pBarline = PositionIn(nColumn, m_nRowStaff, x) < 0x4000 ? column.pLeft : column.pRight;
    if (pBarline == nullptr)
        return;
    auto* pJump = Create<CJumpChunk>(record.nKind);
    pJump->SetBarlineRefId(pBarline->GetObjectId());
    pBarline->AddJumpRefId(pJump->GetObjectId());
}

// Handles signs that sit at one point: each branch picks the chunk and the x it is placed by, and
// the common end places it, sets its height from the record's bottom and hides it if needed.
void CLegacyZuzReader::ConvertSymbol(const CLegacyZuzRecord& record)
{
    CMeasureChunk* pChunk = nullptr;
    int x = record.GetAnchorX();
    if (record.IsTag(LEGACY_TAG_BRTH)) {
        pChunk = Create<CBreathChunk>();
    } else if (record.IsTag(LEGACY_TAG_DYNS)) {
        pChunk = Create<CDynaSymbolChunk>(record.nKind);
    } else if (record.IsTag(LEGACY_TAG_PEDL)) {
        pChunk = Create<CPedalChunk>(record.nKind);
    } else if (record.IsTag(LEGACY_TAG_FING)) {
        pChunk = Create<CRehearsalChunk>(record.nKind - 1);
    } else if (record.IsTag(LEGACY_TAG_TEMP)) {
        pChunk = Create<CTempoSymbolChunk>(record.nKind);
    } else if (record.IsTag(LEGACY_TAG_GUCH)) {
        auto* pChord = Create<CGuitarChordChunk>();
        // A record without chord data still gives a chord chunk, with its initial contents.
        if (record.pChord)
            pChord->Data() = *record.pChord;
        x = record.GetCentreX();
        pChunk = pChord;
    } else {
        // ConvertRecords sends just one further tag here, the tempo mark, so it needs no test.
        auto* pMark = Create<CTempoMarkChunk>();
        // The first field packs two numbers: 0x0103 gives 3 from the low byte and 1 from the rest.
        pMark->SetValues(record.nValue1 & 0xFF, record.nValue1 >> 8, record.nValue2, TRUE);
        x = record.left;
        pChunk = pMark;
    }
    PlaceChunk(pChunk, x);
    pChunk->SetPlacement(nullptr, PlacementWord(record.bottom));
    if (record.IsHidden())
        COpHideChunk::Change(nullptr, pChunk, TRUE);
}

// Handles signs with a beginning and an end. The branches choose the spanner, its marker tags and
// the height to use; the steps after them register, mark and place it alike.
void CLegacyZuzReader::ConvertLine(const CLegacyZuzRecord& record)
{
    CLongChunkData* pLine = nullptr;
    LONG beginTag = 0;
    LONG endTag = 0;
    int y = record.bottom;
    // Used by the first two branches: kind 1 stays 1 and other kinds become 2.
    const int nForm = record.nKind == 1 ? 1 : 2;
    if (record.IsTag(LEGACY_TAG_CRES)) {
        pLine = Create<CCrescendoChunkData>(nForm);
        beginTag = TAG_CRESCENDO_BEGIN;
        endTag = TAG_CRESCENDO_END;
    } else if (record.IsTag(LEGACY_TAG_DYNA)) {
        pLine = Create<CHairpinChunkData>(nForm);
        beginTag = TAG_HAIRPIN_BEGIN;
        endTag = TAG_HAIRPIN_END;
        y = record.GetMiddleY();
    } else if (record.IsTag(LEGACY_TAG_ACCT) || record.IsTag(LEGACY_TAG_RITT)) {
        // A ritardando record gives 9 whatever its kind. For the other tag, kind 4 gives 3 and
        // other kinds give 4.
        const int nKind = record.IsTag(LEGACY_TAG_RITT) ? 9 : record.nKind == 4 ? 3 : 4;
        pLine = Create<CAccelerandoChunkData>(nKind);
        beginTag = TAG_ACCELERANDO_BEGIN;
        endTag = TAG_ACCELERANDO_END;
    } else if (record.IsTag(LEGACY_TAG_ALL8)) {
        pLine = Create<CAll8ChunkData>(record.nKind == 4096 ? 5 : 6);
        beginTag = TAG_OTTAVA_BEGIN;
        endTag = TAG_OTTAVA_END;
    } else {
        auto* pTrill = Create<CTrillChunkData>();
        static constexpr std::pair<int, int> ornaments[] = {{1, 0}, {2, 128}, {4, 32}, {6, 8}};
        // The record's own value stands unless the kind is in the table, so kind 2 gives 128 and
        // kind 3 keeps nValue1.
        int nOrnament = record.nValue1;
        for (const auto& [nKind, nValue] : ornaments) {
            if (record.nKind == nKind)
                nOrnament = nValue;
        }
        pTrill->ChangeAccidental(nullptr, nOrnament);
        pLine = pTrill;
        beginTag = TAG_TRILL_BEGIN;
        endTag = TAG_TRILL_END;
    }
    RegisterSpanner(pLine);
    if (!record.IsTag(LEGACY_TAG_ACCT) && !record.IsTag(LEGACY_TAG_RITT))
        pLine->ChangeVoice(nullptr, record.nVoice % 4);
    // The height is the bottom of the sign, except for the branch that chose its middle.
    pLine->ChangeBasePitch(nullptr, PlacementWord(y) | SPANNER_PLACEMENT_FLAG);
    CLongChunkEnd* pBegin = CreateMarker(pLine, beginTag);
    CLongChunkEnd* pEnd = CreateMarker(pLine, endTag);
    pLine->SetMarkerRefs(pBegin->GetObjectId(), pEnd->GetObjectId());
    PlaceChunk(pBegin, record.left);
    PlaceChunk(pEnd, record.right);
    if (record.IsHidden())
        pLine->SetHidden(nullptr, TRUE);
}

void CLegacyZuzReader::ConvertText(const CLegacyZuzRecord& record)
{
    CString strText;
    int nStyle = 0;
    // Unlike the lyrics of an event, the text is required here: a reference of 0 is reported as
    // damage and no chunk is made.
    if (!ReadPoolText(record.nTextRef, strText, nStyle))
        return;
    auto* pText = Create<CTextChunk>();
    pText->SetText(nullptr, CChunkTextList(Utf8ToUtf32(strText.ToStdString()), nStyle));
    PlaceChunk(pText, record.left);
    // Texts hang from their top edge, where the signs in ConvertSymbol use the bottom.
    pText->SetPlacement(nullptr, PlacementWord(record.top));
    if (record.IsHidden())
        COpHideChunk::Change(nullptr, pText, TRUE);
}

} // namespace tv
