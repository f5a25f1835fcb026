/*
 * Walks a document in the old layout from front to back: the document block, then each part with
 * its staves and pages, each page's systems and each system's rows. Nothing in the layout gives a
 * record's length, so each version gate and skip must match the stored bytes exactly, or what
 * follows is read from the wrong place. The part, its staves and the row entries are kept in
 * members that the deeper levels rely on, so the methods must run in nesting order. A system's
 * first row block is read twice, once to build the columns and once with its fellow rows for
 * conversion. Tuplet ends are placed last, after the final part.
 */
#include "Score/LegacyZuzReader.h"

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/GuitarChunkData.h"
#include "Score/LoadedObjects.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePage.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemTemplateList.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/PartStaffOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace tv {

namespace {

// Version gates of the old layout.
constexpr WORD LEGACY_DOCUMENT_FIELD_12 = 265;
constexpr WORD LEGACY_TEXT_POOL = 266;
constexpr WORD LEGACY_STORED_ARC_POINTS = 266;
constexpr WORD LEGACY_TEXT_STYLES = 267;
constexpr WORD LEGACY_SKIPPED_BLOCK = 271;
constexpr WORD LEGACY_LONG_ROW_ENTRIES = 272;   // up to
constexpr WORD LEGACY_ARTICULATIONS = 273;
constexpr WORD LEGACY_NOTE_TRAILER = 274;
constexpr WORD LEGACY_OLD_PEDAL_STEPS = 274;     // up to
constexpr WORD LEGACY_INSTRUMENT_BLOCKS = 275;   // up to
constexpr WORD LEGACY_WIDE_PEDAL_VALUE = 275;
constexpr WORD LEGACY_STAFF_TEMPLATES = 276;
constexpr WORD LEGACY_WIDE_KINDS = 278;
constexpr WORD LEGACY_ROW_FIELD_3 = 279;
constexpr WORD LEGACY_BEAM_LENGTHS = 280;
constexpr WORD LEGACY_PART_FIELD_8 = 282;
constexpr WORD LEGACY_PART_FIELD_9 = 283;
constexpr WORD LEGACY_SPANNER_WORD = 284;
constexpr WORD LEGACY_RECORD_FLAGS = 285;
constexpr WORD LEGACY_DOCUMENT_FIELD_10 = 286;
constexpr WORD LEGACY_DOCUMENT_FIELD_15 = 287;
// Tested in two ways: the part block's larger table starts at 288 itself, while the stem record
// tests with > and so takes its three extra bytes from 289.
constexpr WORD LEGACY_LONG_VOICE_TABLE = 288;
// Tested with >, so what it gates starts at 290. It governs two skipped bytes in the 'cres',
// 'cre^', 'acct' and 'acc^' records and four in 'temp'.
constexpr WORD LEGACY_STEM_TRAILER = 289;
constexpr WORD LEGACY_WIDE_NOTE_FIELD = 290;
constexpr WORD LEGACY_SPANNER_VOICES = 291;
constexpr WORD LEGACY_SLUR_VOICES = 291;
constexpr WORD LEGACY_DRUM_PATTERNS = 292;
constexpr WORD LEGACY_TRILL_BYTE = 292;
constexpr WORD LEGACY_STEM_BYTE = 293;
constexpr WORD LEGACY_TIE_VOICES = 294;
constexpr WORD LEGACY_SLUR_TRAILER = 295;
constexpr WORD LEGACY_STEM_TAIL = 296;
constexpr WORD LEGACY_RITARDANDO_EXTRA = 297;
constexpr WORD LEGACY_ARPEGGIO_KIND = 299;

// Fixed string buffers of the old layout.
constexpr int LEGACY_TITLE_BUFFER = 48;
constexpr int LEGACY_PART_NAME_BUFFER = 128;
constexpr int LEGACY_SHORT_NAME_BUFFER = 16;
constexpr int LEGACY_PATH_BUFFER = 256;

// The least bytes a block takes, for counts checked before anything is
// made: a part block (fixed fields and the two counts), a staff's two
// entries, a page block, a system block, a row entry and a row block.
constexpr LONGLONG LEGACY_LEAST_PART = 26 + 4 + 2 + 2 + 2 + 2;
// Eleven bytes for the first entry (3 skipped, 4 voices, 2 skipped, 2 bracketing) and two for each
// name string make 15. The bytes that some versions add are left out, so that the minimum holds
// for every version.
constexpr LONGLONG LEGACY_LEAST_STAFF = 3 + 4 + 2 + 2 + 2 + 2;
constexpr LONGLONG LEGACY_LEAST_PAGE = 2 + 22 + 2 + 2 + 2;
constexpr LONGLONG LEGACY_LEAST_SYSTEM = 2 + 4 + 2 + 8 + 2;
// The first 11 bytes are the row entry in its shorter form. The other 28 are the row block: 22 of
// fixed fields and 6 for the least any record takes.
constexpr LONGLONG LEGACY_LEAST_ROW = 11 + 2 + 8 + 4 + 8 + 6;

// Lengths in 1/360 mm: pixels x 9144 / resolution, truncated.
int ConvertPixels(int nPixels, int nResolution)
{
    // 9144 is 25.4 x 360, the units in an inch, so 100 pixels at 300 per inch give 3048. The
    // resolution is a divisor, which is why ReadPage refuses 0 and below before it reads a system.
    return PixelsToUnits(nPixels, nResolution);
}

// The old instrument block of versions up to 275, skipped.
BOOL SkipOldInstrumentBlock(CZuzReader& reader)
{
    reader.Skip(4);
    if (!reader.Require(2))
        return FALSE;
    const WORD wCount = reader.ReadWord();
    // An entry takes 15 bytes up to version 272 and 11 from 273 to 275; both callers come here
    // only up to 275.
    const int nEntry = 7 + (reader.GetVersion() <= LEGACY_LONG_ROW_ENTRIES ? 4 : 0) + 4;
    return reader.Skip(static_cast<LONGLONG>(wCount) * nEntry);
}

BOOL ReadLegacyString(CZuzReader& reader, char* pBuffer, int nSize)
{
    // Clearing first leaves an empty string if the read stores nothing. The callers depend on
    // this, as they use the buffer without testing the result.
    std::memset(pBuffer, 0, static_cast<size_t>(nSize));
    return reader.ReadString(pBuffer, nSize, TEXT_ENCODING_UTF8);
}

// The integer part, one more when the fraction is at least a half (a
// negative value's fraction never is).
int RoundLegacyOffset(double dValue)
{
    // The cast truncates toward zero, so 7.6 gives 8 but -7.6 gives -7, and exactly 2.5 gives 3.
    const int nValue = static_cast<int>(dValue);
    return dValue - nValue >= 0.5 ? nValue + 1 : nValue;
}

} // namespace

// The header decides which body follows, and the tag's branch must consume exactly that body.
// Fields that a tag or version does not store keep their defaults. A tag without a branch, such as
// 'sbeg' or 'send', takes nothing after its header.
int CLegacyZuzRecord::Read(CZuzReader& reader, int nResolution)
{
    const WORD wVersion = reader.GetVersion();
    const auto length = [nResolution](int nPixels) { return ConvertPixels(nPixels, nResolution); };
    const auto word = [&reader]() { return static_cast<int>(reader.ReadShort()); };
    const auto byte = [&reader]() { return static_cast<int>(reader.ReadByte()); };
    const auto voice = [&](bool bPresent) {
        // Without a stored voice nVoice stays -1, which tells an absent voice from voice 0.
        if (bPresent)
            nVoice = word();
    };

    tag = reader.ReadInt();
    nUnit = reader.ReadByte();
    if (wVersion < LEGACY_RECORD_FLAGS) {
        // Below 285 the high bit is no part of the unit count; left in, it would add 128 to the
        // sum that ReadRowBlock compares with the row's limit. These versions store no flags byte,
        // so nFlags stays 0 and IsHidden answers FALSE.
        nUnit &= 0x7F;
        nAnchor = reader.ReadByte();
    } else {
        nFlags = reader.ReadByte();
        nAnchor = length(reader.ReadShort());
    }
    // The low byte is the tag's fourth letter. Records ending in '^' or '~' store no rectangle, so
    // left to bottom stay 0 and GetAnchorX gives just nAnchor. The '-' records do store one.
    const char chLast = static_cast<char>(tag & 0xFF);
    if (chLast != '^' && chLast != '~') {
        left = length(reader.ReadShort());
        top = length(reader.ReadShort());
        right = length(reader.ReadShort());
        bottom = length(reader.ReadShort());
    }

    const bool bSpannerVoice = wVersion >= LEGACY_SPANNER_VOICES;
    if (IsTag(LEGACY_TAG_ACC_SPAN) || IsTag(LEGACY_TAG_ALL_SPAN) || IsTag(LEGACY_TAG_CRE_SPAN) || IsTag(LEGACY_TAG_RIT_SPAN)) {
        // Apart from the voice these bodies are passed over. At version 291 'cre^' takes 6 + 2 + 2
        // bytes and 2 for the voice, 12 in all; 'acc^' takes the same without the voice, 10.
        reader.Skip(6);
        if (wVersion < LEGACY_WIDE_KINDS)
            reader.Skip(1);
        if (wVersion >= LEGACY_SPANNER_WORD)
            reader.Skip(2);
        if ((IsTag(LEGACY_TAG_CRE_SPAN) || IsTag(LEGACY_TAG_ACC_SPAN)) && wVersion > LEGACY_STEM_TRAILER)
            reader.Skip(2);
        if (IsTag(LEGACY_TAG_RIT_SPAN) && wVersion >= LEGACY_RITARDANDO_EXTRA)
            reader.Skip(2);
        voice((IsTag(LEGACY_TAG_CRE_SPAN) || IsTag(LEGACY_TAG_ALL_SPAN)) && bSpannerVoice);
    } else if (IsTag(LEGACY_TAG_ACCT) || IsTag(LEGACY_TAG_ALL8) || IsTag(LEGACY_TAG_CRES) || IsTag(LEGACY_TAG_RITT)) {
        nGroup = word();
        nValue1 = word();
        nKind = wVersion < LEGACY_WIDE_KINDS ? byte() : word();
        if ((IsTag(LEGACY_TAG_CRES) || IsTag(LEGACY_TAG_ACCT)) && wVersion > LEGACY_STEM_TRAILER)
            reader.Skip(2);
        if (IsTag(LEGACY_TAG_RITT) && wVersion >= LEGACY_RITARDANDO_EXTRA)
            reader.Skip(2);
        voice((IsTag(LEGACY_TAG_CRES) || IsTag(LEGACY_TAG_ALL8)) && bSpannerVoice);
    } else if (IsTag(LEGACY_TAG_ARPG)) {
        // The arpeggio's kind: the stored one above 298, before that the
        // form byte's, whose non-zero value draws the arrow.
        nGroup = word();
        reader.Skip(2);
        // The form byte is read in every version, because from 299 on the stored kind comes right
        // after it.
        const int nForm = byte();
        nKind = wVersion >= LEGACY_ARPEGGIO_KIND ? byte() : nForm != 0 ? CArpeggioChunk::KIND_ARROW : 0;
    } else if (IsTag(LEGACY_TAG_BARL)) {
        reader.Skip(4);
        nKind = byte();
        reader.Skip(1);
        nValue1 = byte();
        nValue2 = byte();
    } else if (IsTag(LEGACY_TAG_BEAM)) {
        nGroup = word();
        reader.Skip(2);
        if (wVersion >= LEGACY_BEAM_LENGTHS) {
            nValue1 = length(reader.ReadShort());
            nValue2 = length(reader.ReadShort());
        }
    } else if (IsTag(LEGACY_TAG_BEA_CONT)) {
        nGroup = word();
        reader.Skip(2);
    } else if (IsTag(LEGACY_TAG_BOWG) || IsTag(LEGACY_TAG_BRTH) || IsTag(LEGACY_TAG_FING) || IsTag(LEGACY_TAG_PEDL)) {
        nKind = byte();
    } else if (IsTag(LEGACY_TAG_CLEF) || IsTag(LEGACY_TAG_DYNS) || IsTag(LEGACY_TAG_REPE)) {
        nKind = byte();
        reader.Skip(1);
    } else if (IsTag(LEGACY_TAG_DYN_END)) {
        reader.Skip(3);
        if (wVersion >= LEGACY_WIDE_NOTE_FIELD)
            reader.Skip(1);
        voice(bSpannerVoice);
    } else if (IsTag(LEGACY_TAG_DYNA)) {
        nGroup = word();
        nKind = byte();
        if (wVersion >= LEGACY_WIDE_NOTE_FIELD)
            reader.Skip(1);
        voice(bSpannerVoice);
    } else if (IsTag(LEGACY_TAG_GRCN) || IsTag(LEGACY_TAG_VRTE)) {
        reader.Skip(6);
        if (wVersion >= LEGACY_TEXT_POOL)
            nTextRef = reader.ReadWord();
    } else if (IsTag(LEGACY_TAG_GUCH)) {
        // The old chord block is read as the chord record's data.
        pChord = std::make_shared<CGuitarChunkData>();
        // The chord takes its bytes from this same stream, so the next record starts where it
        // stops. Copies of the record, as made for the row's list, share the one chord.
        pChord->Read(reader);
    } else if (IsTag(LEGACY_TAG_KYSG)) {
        reader.Skip(4);
        nKind = byte() == 16 ? 128 : 32;
        nValue1 = byte();
        reader.Skip(1);
    } else if (IsTag(LEGACY_TAG_NOT_CONT)) {
        reader.Skip(1);
        nKind = byte();
        reader.Skip(2);
        nValue1 = byte();
        reader.Skip(wVersion < LEGACY_WIDE_NOTE_FIELD ? 1 : 2);
        if (wVersion >= LEGACY_NOTE_TRAILER)
            reader.Skip(2);
    } else if (IsTag(LEGACY_TAG_PED_SPAN) || IsTag(LEGACY_TAG_PED_CONT)) {
        // Up to 274 both tags use the older field order, with a one-byte value and the length
        // last. The tag is rewritten there, so an old 'ped~' is handled as 'ped^' from then on.
        // From 275 the two tags stay distinct.
        if (wVersion > LEGACY_OLD_PEDAL_STEPS) {
            nValue2 = length(reader.ReadShort());
            nGroup = word();
            nValue1 = word();
            nKind = byte();
        } else {
            tag = LEGACY_TAG_PED_SPAN;
            nGroup = word();
            nValue1 = byte();
            nKind = byte();
            nValue2 = length(reader.ReadShort());
        }
    } else if (IsTag(LEGACY_TAG_PEDD)) {
        nGroup = word();
        nValue1 = wVersion < LEGACY_WIDE_PEDAL_VALUE ? byte() : word();
        nKind = byte();
    } else if (IsTag(LEGACY_TAG_REP_END) || IsTag(LEGACY_TAG_REPT)) {
        reader.Skip(3);
    } else if (IsTag(LEGACY_TAG_SLU_END) || IsTag(LEGACY_TAG_SLUR) || IsTag(LEGACY_TAG_TIE_END) || IsTag(LEGACY_TAG_TIEB)) {
        const bool bSlur = IsTag(LEGACY_TAG_SLU_END) || IsTag(LEGACY_TAG_SLUR);
        nGroup = word();
        reader.Skip(1);
        // The points stay in pixels until the inner ones are recomputed, because the lengths 130
        // and 140 used there are pixel lengths. Converting first would give the curve another
        // shape.
        for (int& nPoint : points)
            nPoint = reader.ReadShort();
        if (wVersion < LEGACY_STORED_ARC_POINTS)
            RecomputeInnerPoints(points, !bSlur);
        for (int& nPoint : points)
            nPoint = length(nPoint);
        reader.Skip(4);
        // Slurs store a voice from 291 and ties only from 294, so a tie of version 292 keeps
        // nVoice at -1.
        voice(bSlur ? wVersion >= LEGACY_SLUR_VOICES : wVersion >= LEGACY_TIE_VOICES);
        if (bSlur && wVersion >= LEGACY_SLUR_TRAILER)
            reader.Skip(1);
    } else if (IsTag(LEGACY_TAG_STEM)) {
        nKind = byte();
        nValue1 = byte();
        nValue2 = reader.ReadSignedByte();
        nTextRef = byte();   // the voice byte
        reader.Skip(1);
        articulations[0] = reader.ReadByte();
        // Below 273 one articulation byte is stored and the other five stay 0; from 273 all six
        // are. The whole body takes 9 bytes at version 272 and 20 at version 296.
        if (wVersion < LEGACY_ARTICULATIONS) {
            reader.Skip(2);
        } else {
            for (size_t i = 1; i < articulations.size(); ++i)
                articulations[i] = reader.ReadByte();
            if (wVersion > LEGACY_LONG_VOICE_TABLE)
                reader.Skip(3);
        }
        reader.Skip(1);
        if (wVersion >= LEGACY_STEM_BYTE)
            reader.Skip(1);
        if (wVersion >= LEGACY_STEM_TAIL)
            reader.Skip(4);
    } else if (IsTag(LEGACY_TAG_TEMK)) {
        nValue1 = reader.ReadWord();
        nValue2 = reader.ReadWord();
    } else if (IsTag(LEGACY_TAG_TEMP)) {
        nKind = byte();
        reader.Skip(1);
        if (wVersion > LEGACY_STEM_TRAILER)
            reader.Skip(4);
    } else if (IsTag(LEGACY_TAG_TEXT)) {
        nTextRef = reader.ReadWord();
        reader.Skip(2);
    } else if (IsTag(LEGACY_TAG_TMSG)) {
        reader.Skip(2);
        nValue1 = byte();
        nValue2 = byte();
    } else if (IsTag(LEGACY_TAG_TRI_END)) {
        reader.Skip(3);
        voice(bSpannerVoice);
    } else if (IsTag(LEGACY_TAG_TRIL)) {
        nGroup = word();
        nKind = byte();
        if (wVersion >= LEGACY_TRILL_BYTE)
            nValue1 = byte();
        voice(bSpannerVoice);
    } else if (IsTag(LEGACY_TAG_TUPL)) {
        nGroup = word();
        reader.Skip(2);
        if (wVersion >= LEGACY_BEAM_LENGTHS)
            reader.Skip(4);
        nValue1 = byte();
        nValue2 = byte();
        reader.Skip(4);
    } else if (IsTag(LEGACY_TAG_TUP_CONT)) {
        nGroup = word();
        reader.Skip(6);
    }
    return nUnit;
}

// Builds an apex off the chord at 0.4 of its extent and puts each inner point a fraction u of the
// way from its end point to the apex. A slur from (0, 0) to (200, 0) has its apex at (100, -80); u
// is 130 / 200 = 0.65, cut to 0.5, which gives the inner points (50, -40) and (150, -40).
void CLegacyZuzRecord::RecomputeInnerPoints(std::array<int, 8>& points, BOOL bTie)
{
    // The end points are the outer ones, the first leftmost and the last
    // rightmost point; they are stored back in x order with the new inner
    // points between them. The factors are of the stored pixel scale.
    size_t nFirst = 0;
    size_t nLast = 0;
    for (size_t i = 1; i < 4; ++i) {
        // Of equal x values, < keeps the earliest point and >= takes the latest. Four points with
        // the same x therefore give point 0 and point 3, and a vertical arc still has two
        // different ends.
        if (points[2 * i] < points[2 * nFirst])
            nFirst = i;
        if (points[2 * i] >= points[2 * nLast])
            nLast = i;
    }
    const int x0 = points[2 * nFirst];
    const int y0 = points[2 * nFirst + 1];
    const int x3 = points[2 * nLast];
    const int y3 = points[2 * nLast + 1];
    // Coincident ends would give a length of 0 to divide by, so the stored points are left as they
    // are.
    if (x0 == x3 && y0 == y3)
        return;
    const int dx = x3 - x0;
    const int dy = y3 - y0;
    // The apex lies off the middle of the chord, at right angles to it.
    const int xApex = (x0 + x3) / 2 + RoundLegacyOffset(0.4 * dy);
    // As x0 is the least and x3 the greatest x, dx is never negative and the apex never gets a
    // larger y than the chord's middle, whichever side the stored inner points lay on.
    const int yApex = (y0 + y3) / 2 - RoundLegacyOffset(0.4 * dx);
    const double dLength = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    double u = (bTie ? 140.0 : 130.0) / dLength;
    // Maps the range 0.1 to 1.0 onto 0.1 to 0.5 for ties: a chord of 300 pixels has 0.467 and gets
    // 0.263. Chords over 1400 pixels lie below the range and keep their value.
    if (bTie && u >= 0.1 && u <= 1.0)
        u = (u - 0.1) * 0.4 / 0.9 + 0.1;
    // The cap takes effect on short chords: slurs under 260 pixels stop at 0.5, and ties under 140
    // pixels, which the mapping above leaves alone, at 0.6.
    u = std::min(u, bTie ? 0.6 : 0.5);
    const auto toward = [u](int nFrom, int nTo) { return static_cast<int>(nFrom + (nTo - nFrom) * u); };
    points = {x0, y0, toward(x0, xApex), toward(y0, yApex), toward(x3, xApex), toward(y3, yApex), x3, y3};
}

CLegacyZuzReader::CLegacyZuzReader(CZuzReader& reader, CScore& score, CLoadedObjects& objects,
                                   std::vector<int>& partIds, CObjectIdCounter& counter)
    : m_reader(reader), m_score(score), m_objects(objects), m_partIds(partIds), m_counter(counter),
      m_wVersion(reader.GetVersion()), m_pSizeTable(std::make_unique<tagLegacySizeTable>())
{
}

// Defined here and not in the header because the size table is only declared there, and its
// unique_ptr needs the complete type to delete it.
CLegacyZuzReader::~CLegacyZuzReader() = default;

// Answers FALSE in every case, so that a caller can mark the stream and fail in one return
// statement.
BOOL CLegacyZuzReader::Damaged(const char* lpszReason)
{
    m_reader.MarkDamaged(lpszReason);
    return FALSE;
}

BOOL CLegacyZuzReader::Run()
{
    int nPartCount = 0;
    if (!ReadDocumentBlock(nPartCount))
        return FALSE;
    for (int i = 0; i < nPartCount; ++i) {
        if (!ReadPartBlock())
            return FALSE;
    }
    PlaceTupletEnds();
    // Many skips and fixed reads are not tested one by one; a cut in one of them is caught by
    // tests of IsExhausted such as this one.
    return !m_reader.IsExhausted();
}

// The part count stands in the middle of the block, ahead of the title and several
// version-dependent fields, so it is handed back for Run to use once the rest has been passed.
BOOL CLegacyZuzReader::ReadDocumentBlock(int& nPartCount)
{
    CZuzReader& reader = m_reader;
    if (m_wVersion >= LEGACY_TEXT_STYLES && !m_score.GetTextStyles().ReadLegacyZuz(reader))
        return FALSE;
    if (!ReadLegacySizeTable(*m_pSizeTable, reader))
        return FALSE;
    if (!m_score.GetInstrumentTemplates().ReadZuz(reader))
        return FALSE;
    if (m_wVersion >= LEGACY_DRUM_PATTERNS && !m_score.GetDrumTrack().ReadFromZuz(reader))
        return FALSE;
    reader.Skip(22);
    if (m_wVersion <= LEGACY_INSTRUMENT_BLOCKS && !SkipOldInstrumentBlock(reader))
        return FALSE;
    if (!reader.Require(2))
        return FALSE;
    nPartCount = reader.ReadWord();
    // A part takes at least 38 bytes, so a count of 10 is refused here when fewer than 380 bytes
    // remain, before any part is made.
    if (!reader.Require(LEGACY_LEAST_PART * nPartCount))
        return FALSE;
    char buffer[LEGACY_TITLE_BUFFER];
    ReadLegacyString(reader, buffer, sizeof(buffer));
    m_score.SetTitle(CString(buffer));
    ReadLegacyString(reader, buffer, sizeof(buffer));
    m_score.SetComposer(CString(buffer));
    if (m_wVersion >= LEGACY_DOCUMENT_FIELD_10)
        reader.Skip(2);
    reader.Skip(2);
    if (m_wVersion >= LEGACY_DOCUMENT_FIELD_12)
        reader.Skip(2);
    // This block starts with its own length in bytes, which is all that is needed to pass it.
    if (m_wVersion >= LEGACY_SKIPPED_BLOCK && reader.Require(2))
        reader.Skip(reader.ReadWord());
    if (m_wVersion > LEGACY_INSTRUMENT_BLOCKS)
        reader.Skip(518);
    if (m_wVersion >= LEGACY_DOCUMENT_FIELD_15)
        reader.Skip(33);
    return !reader.IsExhausted();
}

// Staff data comes in two runs: the settings of all staves first, then the names of all staves.
// After them come the part's own fields and name, and the page count with its pages.
BOOL CLegacyZuzReader::ReadPartBlock()
{
    CZuzReader& reader = m_reader;
    reader.Skip(26);
    if (m_wVersion <= LEGACY_INSTRUMENT_BLOCKS && !SkipOldInstrumentBlock(reader))
        return FALSE;
    reader.Skip(4);
    if (!reader.Require(2))
        return FALSE;
    const WORD wStaves = reader.ReadWord();
    if (!reader.Require(LEGACY_LEAST_STAFF * wStaves))
        return FALSE;

    // From here on the members describe the new part; the barline and the staves of the part
    // before must not carry over. Part and staff refer to each other by id for now, and the ids
    // are resolved when the load links its objects.
    m_pPart = Create<CPart>();
    m_partIds.push_back(m_pPart->GetObjectId());
    m_pBarline = nullptr;
    m_staves.clear();
    for (int i = 0; i < wStaves; ++i) {
        CStaff* pStaff = Create<CStaff>();
        pStaff->SetIndex(i);
        pStaff->SetPendingPartId(m_pPart->GetObjectId());
        m_pPart->AddPendingStaffId(pStaff->GetObjectId());
        m_staves.push_back(pStaff);
        reader.Skip(3);
        for (int nVoice = 0; nVoice < 4; ++nVoice)
            COpStaffVoiceInstr::Change(nullptr, pStaff, nVoice, static_cast<int>(reader.ReadByte()));
        if (m_wVersion < LEGACY_ARTICULATIONS)
            reader.Skip(4);
        reader.Skip(2);
        COpStaffBracketing::Change(nullptr, pStaff, static_cast<int>(reader.ReadShort()));
    }
    for (CStaff* pStaff : m_staves) {
        // Both strings are stored even for a staff with a template, so they are read in either
        // case and used only when the template is -1. Versions below 276 store no template and
        // always use the strings.
        const int nTemplate = m_wVersion >= LEGACY_STAFF_TEMPLATES ? reader.ReadShort() : -1;
        char name[LEGACY_PART_NAME_BUFFER];
        char abbreviation[LEGACY_SHORT_NAME_BUFFER];
        ReadLegacyString(reader, name, sizeof(name));
        ReadLegacyString(reader, abbreviation, sizeof(abbreviation));
        if (nTemplate != -1) {
            COpStaffTemplate::Change(nullptr, pStaff, nTemplate);
        } else {
            pStaff->SetNameText(CString(name));
            pStaff->SetAbbreviationText(CString(abbreviation));
        }
    }
    if (m_wVersion > LEGACY_INSTRUMENT_BLOCKS)
        reader.Skip((m_wVersion >= LEGACY_LONG_VOICE_TABLE ? 36 : 32) * 40);
    if (m_wVersion >= LEGACY_PART_FIELD_8)
        reader.Skip(3);
    if (m_wVersion >= LEGACY_PART_FIELD_9)
        reader.Skip(1);
    char name[LEGACY_PART_NAME_BUFFER];
    char second[LEGACY_SHORT_NAME_BUFFER];
    ReadLegacyString(reader, name, sizeof(name));
    ReadLegacyString(reader, second, sizeof(second));
    m_pPart->SetName(nullptr, CString(name));
    if (!reader.Require(2))
        return FALSE;
    const WORD wPages = reader.ReadWord();
    if (!reader.Require(LEGACY_LEAST_PAGE * wPages))
        return FALSE;
    for (int i = 0; i < wPages; ++i) {
        if (!ReadPage())
            return FALSE;
    }
    return !reader.IsExhausted();
}

BOOL CLegacyZuzReader::ReadPage()
{
    CZuzReader& reader = m_reader;
    reader.Skip(2);
    tagScorePage page;
    int nResolution = 0;
    if (!page.ReadLegacy(reader, nResolution))
        return FALSE;
    // Tested before the page joins the part's list, since every pixel length in the page's systems
    // is divided by this value.
    if (nResolution <= 0)
        return Damaged("page resolution not above 0");
    m_pPart->GetPageList().pages.push_back(page);
    char path[LEGACY_PATH_BUFFER];
    ReadLegacyString(reader, path, sizeof(path));
    const int nImagePage = reader.ReadShort();
    const CString strPath(path);
    // Only a path with a '/' gives an image; an empty path or a bare file name is dropped. The
    // image takes the present count as its index and so follows the part's earlier images.
    if (strPath.Find('/') >= 0) {
        const CString strDocument = reader.GetPath();
        const CString strFolder = strDocument.IsEmpty() ? CString() : PathGetDirectory(strDocument);
        m_pPart->SetPageImage(m_pPart->GetPageImageCount(), strPath, nImagePage, strFolder, strDocument);
    }
    if (!reader.Require(2))
        return FALSE;
    const WORD wSystems = reader.ReadWord();
    if (!reader.Require(LEGACY_LEAST_SYSTEM * wSystems))
        return FALSE;
    for (int i = 0; i < wSystems; ++i) {
        if (!ReadSystemBlock(nResolution))
            return FALSE;
    }
    return TRUE;
}

// Reads the row entries, which name each row's staff, and then one row block per entry in the same
// order. ReadPartBlock must have filled m_staves, and the resolution must be above 0.
BOOL CLegacyZuzReader::ReadSystemBlock(int nResolution)
{
    CZuzReader& reader = m_reader;
    m_nResolution = nResolution;
    reader.Skip(2 + 4);
    if (!reader.Require(2))
        return FALSE;
    const WORD wRows = reader.ReadWord();
    if (!reader.Require(LEGACY_LEAST_ROW * wRows))
        return FALSE;
    m_rows.assign(wRows, Row());
    for (Row& row : m_rows) {
        row.nStaff = reader.ReadByte();
        reader.Skip(1);
        row.nSizeIndex = reader.ReadByte();
        // Together with this skip an entry takes 15 bytes up to version 272 and 11 from 273.
        reader.Skip(m_wVersion <= LEGACY_LONG_ROW_ENTRIES ? 8 : 4);
        row.nVertical = ConvertPixels(reader.ReadShort(), nResolution);
        reader.Skip(2);
        // The staff byte serves as an index into the part's staves: with four staves 0 to 3 are
        // valid and 4 marks the stream damaged.
        if (row.nStaff >= static_cast<int>(m_staves.size()))
            return Damaged("row of a staff the part lacks");
    }
    reader.Skip(8 + 2);
    // A system without rows has no block to build columns from; it adds nothing and still counts
    // as read.
    if (reader.IsExhausted() || wRows == 0)
        return !reader.IsExhausted();

    // The columns must exist before any row is converted, and they are built while the first row's
    // records are in m_records. The position is kept so that the loop below can start again at
    // that row and treat it like the others.
    const LONG nFirstRow = reader.GetPosition();
    if (!ReadRowBlock(nResolution))
        return FALSE;
    if (!BuildColumns())
        return FALSE;
    reader.SetPosition(nFirstRow);
    for (int nRow = 0; nRow < wRows; ++nRow) {
        if (!ReadRowBlock(nResolution) || !ConvertRecords(nRow))
            return FALSE;
        m_records.clear();
        m_pool.clear();
    }
    return TRUE;
}

// A row block holds fixed fields, the records up to 'send', further records until the unit sum
// passes the limit, and last the text pool. The list and the pool are replaced at each call, so a
// row must be converted before the next one is read.
BOOL CLegacyZuzReader::ReadRowBlock(int nResolution)
{
    CZuzReader& reader = m_reader;
    m_records.clear();
    m_pool.clear();
    reader.Skip(2);
    m_nRowLeft = ConvertPixels(reader.ReadShort(), nResolution);
    m_nRowTop = ConvertPixels(reader.ReadShort(), nResolution);
    m_nRowRight = ConvertPixels(reader.ReadShort(), nResolution);
    m_nRowBottom = ConvertPixels(reader.ReadShort(), nResolution);
    if (m_wVersion >= LEGACY_ROW_FIELD_3)
        reader.Skip(2);
    reader.Skip(4 + 6);
    const int nUnitLimit = reader.ReadShort();
    // Below 266 no pool size is stored; the pool is then empty.
    const WORD wPool = m_wVersion >= LEGACY_TEXT_POOL ? reader.ReadWord() : 0;
    if (reader.IsExhausted())
        return FALSE;

    // Every record takes at least its tag, unit byte and anchor byte, so the
    // loops end with the stream.
    int nUnits = 0;
    BOOL bEnd = FALSE;
    while (!bEnd) {
        if (!reader.Require(6))
            return Damaged("row block without 'send'");
        CLegacyZuzRecord record;
        nUnits += record.Read(reader, nResolution);
        if (reader.IsExhausted())
            return FALSE;
        // The closing 'send' is put in the list as well, so after this loop m_records is never
        // empty and ends with it.
        bEnd = record.IsTag(LEGACY_TAG_SEND);
        m_records.push_back(record);
    }
    // Records without units never bring the sum past the limit: the data
    // left before the pool bounds the loop, and running into the pool is
    // a cut row.
    while (nUnits <= nUnitLimit) {
        // With no more than the pool's bytes left there is no room for another record, so going on
        // would read pool text as records.
        if (reader.GetRemaining() <= wPool)
            return Damaged("row records end before the row's unit limit");
        CLegacyZuzRecord record;
        // These records are read only to find where the pool starts and are not kept. The sum must
        // pass the limit, not just reach it: with a limit of 40 and 38 units at 'send', a record
        // of 2 units leads to one more read, and a further unit ends the loop.
        nUnits += record.Read(reader, nResolution);
    }
    // The pool starts right after the last record read, so its place depends on every unit and
    // length above having been read correctly.
    m_pool.resize(wPool);
    return reader.CopyBytes(m_pool.data(), wPool);
}

} // namespace tv
