#pragma once
// Documents older than format version 512: a page-oriented layout whose
// parts are stored page by page, each page's systems row by row, and each
// row as a stream of small records carrying symbols at pixel coordinates
// of the scanned page. The reader turns them into the current objects with
// fresh ids and pending reference lists, as the object reader leaves a
// current file; linking and post-load are the common steps of the load.
//
// The old layout has no record lengths, so nothing can be resynchronised:
// every read is checked against what remains, every count against the
// bytes its items take, and a row without its closing 'send', a resolution
// or staff unit of 0 or a text reference outside the row's pool mark the
// stream damaged. Run then answers FALSE and the objects made so far stay
// with the load, which frees them.

#include "IO/ZuzFormat.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/LoadedObjects.h"
#include "Score/ObjectIdCounter.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

class CArpeggioChunk;
class CBarlineChunk;
class CBeamChunkData;
class CGuitarChunkData;
class CLongChunkData;
class CLongChunkEnd;
class CLongPedalChunkData;
class CMeasure;
class CMeasureChunk;
class CNoteChunk;
class CPart;
class CScore;
class CScoreObject;
class CStaff;
class CStemChunk;
class CSystem;
class CTieChunkData;
class CVerticalEventChunk;
class CZuzReader;
struct tagLegacySizeTable;
struct tagLyric;

// The record tags of the old layout.
constexpr LONG LEGACY_TAG_ACC_SPAN = MakeTag("acc^");
constexpr LONG LEGACY_TAG_ALL_SPAN = MakeTag("all^");
constexpr LONG LEGACY_TAG_CRE_SPAN = MakeTag("cre^");
constexpr LONG LEGACY_TAG_RIT_SPAN = MakeTag("rit^");
constexpr LONG LEGACY_TAG_ACCT = MakeTag("acct");
constexpr LONG LEGACY_TAG_ALL8 = MakeTag("all8");
constexpr LONG LEGACY_TAG_CRES = MakeTag("cres");
constexpr LONG LEGACY_TAG_RITT = MakeTag("ritt");
constexpr LONG LEGACY_TAG_ARPG = MakeTag("arpg");
constexpr LONG LEGACY_TAG_BARL = MakeTag("barl");
constexpr LONG LEGACY_TAG_BEAM = MakeTag("beam");
constexpr LONG LEGACY_TAG_BEA_CONT = MakeTag("bea~");
constexpr LONG LEGACY_TAG_BOWG = MakeTag("bowg");
constexpr LONG LEGACY_TAG_BRTH = MakeTag("brth");
constexpr LONG LEGACY_TAG_FING = MakeTag("fing");
constexpr LONG LEGACY_TAG_PEDL = MakeTag("pedl");
constexpr LONG LEGACY_TAG_CLEF = MakeTag("clef");
constexpr LONG LEGACY_TAG_DYNS = MakeTag("dyns");
constexpr LONG LEGACY_TAG_REPE = MakeTag("repe");
constexpr LONG LEGACY_TAG_DYN_END = MakeTag("dyn-");
constexpr LONG LEGACY_TAG_DYNA = MakeTag("dyna");
constexpr LONG LEGACY_TAG_GRCN = MakeTag("grcn");
constexpr LONG LEGACY_TAG_VRTE = MakeTag("vrte");
constexpr LONG LEGACY_TAG_GUCH = MakeTag("guch");
constexpr LONG LEGACY_TAG_KYSG = MakeTag("kysg");
constexpr LONG LEGACY_TAG_NOT_CONT = MakeTag("not~");
constexpr LONG LEGACY_TAG_PED_SPAN = MakeTag("ped^");
constexpr LONG LEGACY_TAG_PED_CONT = MakeTag("ped~");
constexpr LONG LEGACY_TAG_PEDD = MakeTag("pedd");
constexpr LONG LEGACY_TAG_REP_END = MakeTag("rep-");
constexpr LONG LEGACY_TAG_REPT = MakeTag("rept");
constexpr LONG LEGACY_TAG_SLU_END = MakeTag("slu-");
constexpr LONG LEGACY_TAG_SLUR = MakeTag("slur");
constexpr LONG LEGACY_TAG_TIE_END = MakeTag("tie-");
constexpr LONG LEGACY_TAG_TIEB = MakeTag("tieb");
constexpr LONG LEGACY_TAG_STEM = MakeTag("stem");
constexpr LONG LEGACY_TAG_TEMK = MakeTag("temk");
constexpr LONG LEGACY_TAG_TEMP = MakeTag("temp");
constexpr LONG LEGACY_TAG_TEXT = MakeTag("text");
constexpr LONG LEGACY_TAG_TMSG = MakeTag("tmsg");
constexpr LONG LEGACY_TAG_TRI_END = MakeTag("tri-");
constexpr LONG LEGACY_TAG_TRIL = MakeTag("tril");
constexpr LONG LEGACY_TAG_TUPL = MakeTag("tupl");
constexpr LONG LEGACY_TAG_TUP_CONT = MakeTag("tup~");
constexpr LONG LEGACY_TAG_SBEG = MakeTag("sbeg");
constexpr LONG LEGACY_TAG_SEND = MakeTag("send");

// The oldest layout the legacy reader knows; older files are refused.
constexpr WORD ZUZ_VERSION_OLDEST_LEGACY = 264;

// One record of a row block: the common header and the body fields the
// conversion uses (the meaning of nKind, nValue1 and nValue2 is the tag's,
// see Read). Lengths and coordinates are in 1/360 mm.
class CLegacyZuzRecord {
public:
    // Reads the header and the body of the record at the reader's position,
    // converting lengths at the page's resolution (above 0); answers the
    // unit byte (only its low 7 bits below 285).
    int Read(CZuzReader& reader, int nResolution);

    BOOL IsTag(LONG tagToTest) const { return tag == tagToTest; }
    BOOL IsHidden() const { return (nFlags & 2) != 0; }
    int GetAnchorX() const { return left + nAnchor; }
    int GetCentreX() const { return (left + right) / 2; }
    int GetMiddleY() const { return (top + bottom) / 2; }

    // The inner control points of a slur (or tie) record of the oldest
    // files, recomputed from its end points in the stored pixels: see Read.
    static void RecomputeInnerPoints(std::array<int, 8>& points, BOOL bTie);

    LONG tag = 0;
    int nUnit = 0;
    int nFlags = 0;
    int nAnchor = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int nGroup = 0;
    int nVoice = -1;
    int nKind = 0;
    int nValue1 = 0;
    int nValue2 = 0;
    int nTextRef = 0;
    // 'stem': the articulation bytes A to F.
    std::array<BYTE, 6> articulations{};
    // 'slur', 'slu-', 'tieb', 'tie-': four points, x then y.
    std::array<int, 8> points{};
    // 'guch': the chord.
    std::shared_ptr<CGuitarChunkData> pChord;
};

class CLegacyZuzReader {
public:
    // Over the stream positioned after the header; the objects go to the
    // list and the part ids to the vector, every object taking its id from
    // the counter.
    CLegacyZuzReader(CZuzReader& reader, CScore& score, CLoadedObjects& objects, std::vector<int>& partIds,
                     CObjectIdCounter& counter);
    ~CLegacyZuzReader();
    CLegacyZuzReader(const CLegacyZuzReader&) = delete;
    CLegacyZuzReader& operator=(const CLegacyZuzReader&) = delete;

    // Reads the document block and every part; FALSE when the stream is
    // cut or damaged (the reader keeps the reason).
    BOOL Run();

    BOOL ReadDocumentBlock(int& nPartCount);
    BOOL ReadPartBlock();
    BOOL ReadSystemBlock(int nResolution);
    // Reads one row block into the record list and the text pool.
    BOOL ReadRowBlock(int nResolution);
    // Numbers the barline records of the list (the 'sbeg', 'barl' and
    // 'send' records before the closing 'send'); answers the column count
    // and each record's number in numbers (-1 for none).
    static int NumberColumns(const std::vector<CLegacyZuzRecord>& records, std::vector<int>& numbers);
    // Turns the records of the row into chunks and spanners.
    BOOL ConvertRecords(int nRow);

    // Ending-mask and barline-type tables of the old barline record.
    static int BarlineKindFromCode(int nCode);
    static DWORD EndingMask(int nEndingByte, int nEndingCount);
    // The ratio text of a tuplet: its number for the common ratios.
    static CString TupletText(int nTuplet, int nNormal);
    // The lyric syllables of a pool entry; FALSE when the reference lies
    // outside the pool.
    BOOL ReadPoolLyrics(int nTextRef, std::vector<tagLyric>& lyrics);
    // The text and style index of a pool entry.
    BOOL ReadPoolText(int nTextRef, CString& strText, int& nStyle);

private:
    struct Row {
        int nStaff = 0;
        int nSizeIndex = 0;
        int nVertical = 0;
    };
    struct Column {
        CSystem* pSystem = nullptr;
        int nStart = 0;
        int nWidth = 0;
        CBarlineChunk* pLeft = nullptr;
        CBarlineChunk* pRight = nullptr;
        BOOL bHasTimeSignature = FALSE;
    };
    struct MeasureCell {
        CMeasure* pMeasure = nullptr;
        int nLeftMargin = 0;
    };

    template <class T, class... Args>
    T* Create(Args&&... args);
    BOOL Damaged(const char* lpszReason);
    BOOL ReadPage();
    BOOL BuildColumns();
    // Shows the row's measures and sets their staff values and the staff unit.
    BOOL ApplyRowToMeasures(int nRow);
    // The pool entry's start for a reference, or -1 (stream damaged).
    int FindPoolEntry(int nTextRef, int& nPosition);

    // Placement in the row: the column of x, the measure and the position.
    int ColumnOf(int x) const;
    int PositionIn(int nColumn, int nStaff, int x) const;
    BOOL PlaceChunk(CMeasureChunk* pChunk, int x);
    void PlaceInMeasure(CMeasureChunk* pChunk, CMeasure* pMeasure, int nPosition);
    int PlacementWord(int y) const;
    CLongChunkEnd* CreateMarker(CLongChunkData* pData, LONG tag);
    void RegisterSpanner(CLongChunkData* pData);

    void ConvertEvent(const CLegacyZuzRecord& record);
    void ConvertStem(const CLegacyZuzRecord& record);
    void ConvertNote(const CLegacyZuzRecord& record);
    void ConvertTie(const CLegacyZuzRecord& record);
    void ConvertBeam(const CLegacyZuzRecord& record);
    void ConvertArpeggio(const CLegacyZuzRecord& record);
    // 'pedd': the line with its two end steps; 'ped^': a step between.
    void ConvertPedal(const CLegacyZuzRecord& record);
    void ConvertPedalStep(const CLegacyZuzRecord& record);
    void AddPedalStep(CLongPedalChunkData* pLine, int x);
    void ConvertTuplet(const CLegacyZuzRecord& record);
    void ConvertSlur(const CLegacyZuzRecord& record);
    void ConvertClef(const CLegacyZuzRecord& record);
    void ConvertKeyOrTime(const CLegacyZuzRecord& record);
    void ConvertRepeat(const CLegacyZuzRecord& record);
    void ConvertText(const CLegacyZuzRecord& record);
    // Breath, dynamics, pedal, rehearsal and tempo signs, chords, tempo marks.
    void ConvertSymbol(const CLegacyZuzRecord& record);
    // Crescendo and hairpin, accelerando, ottava and trill lines.
    void ConvertLine(const CLegacyZuzRecord& record);
    // The end markers of tuplets take their final measure once every row
    // is read, since a later 'tup~' moves them.
    void PlaceTupletEnds();

    CZuzReader& m_reader;
    CScore& m_score;
    CLoadedObjects& m_objects;
    std::vector<int>& m_partIds;
    CObjectIdCounter& m_counter;
    WORD m_wVersion;

    std::unique_ptr<tagLegacySizeTable> m_pSizeTable;
    CPart* m_pPart = nullptr;
    std::vector<CStaff*> m_staves;
    CBarlineChunk* m_pBarline = nullptr;
    int m_nResolution = 0;

    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    std::vector<std::vector<MeasureCell>> m_grid;   // [staff][column]
    int m_nRowLeft = 0;
    int m_nRowTop = 0;
    int m_nRowRight = 0;
    int m_nRowBottom = 0;
    int m_nStaffUnit = 0;
    int m_nRowStaff = 0;
    std::vector<CLegacyZuzRecord> m_records;
    std::vector<BYTE> m_pool;

    CVerticalEventChunk* m_pEvent = nullptr;
    CMeasure* m_pEventMeasure = nullptr;
    CStemChunk* m_pStem = nullptr;
    const CLegacyZuzRecord* m_pStemRecord = nullptr;
    CNoteChunk* m_pNote = nullptr;
    BOOL m_bEventHasArpeggio = FALSE;

    std::map<int, CBeamChunkData*> m_beams;
    std::map<int, CTieChunkData*> m_ties;
    std::map<int, CArpeggioChunk*> m_arpeggios;
    struct PedalGroup {
        CLongPedalChunkData* pLine = nullptr;
        CStaff* pStaff = nullptr;
        int nStartX = 0;
        int nStepCount = 0;
    };
    std::map<int, PedalGroup> m_pedals;
    struct TupletEnd {
        CLongChunkEnd* pMarker = nullptr;
        CMeasure* pMeasure = nullptr;
        int nPosition = 0;
    };
    std::map<int, TupletEnd> m_tupletEnds;
    std::vector<TupletEnd> m_placedTupletEnds;
};

template <class T, class... Args>
T* CLegacyZuzReader::Create(Args&&... args)
{
    auto pObject = std::make_unique<T>(m_counter.Next(), std::forward<Args>(args)...);
    T* pCreated = pObject.get();
    m_objects.Append(std::move(pObject));
    return pCreated;
}

} // namespace tv
