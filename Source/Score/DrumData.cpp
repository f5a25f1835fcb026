/*
 * Holds drum patterns as lists of hits, converts hits between ticks of a bar and thousandths of a
 * beat, and moves whole patterns to and from small binary files. Loading takes the first folder in
 * which the named file opens, reads complete blocks into memory and decodes the fields from there;
 * saving builds the full byte string before anything is written. SetMeasureCursor has to come
 * before NextHit, because both work on the same selected measure and hit cursor. The name doubles
 * as the file stem, so it is checked before it becomes part of a path.
 */
#include "Score/DrumData.h"

#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/Paths.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitDrumPatternResources()
{
    Q_INIT_RESOURCE(DrumPatterns);
}

namespace tv {

namespace {

// Four single characters without a terminating NUL, so sizeof gives 4 both for the comparison in
// ReadFile and for the bytes Save writes.
constexpr char DRUM_PATTERN_MAGIC[4] = {'T', 'V', 'D', 'P'};
constexpr const char* DRUM_STYLE_FOLDER = "Style";

// The table shows the names as they stand, untranslated.
constexpr std::array<const char*, DRUM_STYLE_COUNT> DRUM_STYLE_NAMES = {
    "Rock",           "Pop",           "Rock & Roll", "Rhytm & Blues",     "Blues",        "Dance",
    "Disco",          "Triad Jazz",    "Contemp Jazz", "Latin",            "Caribbean",    "Country & Western",
    "World Music",    "Ballroom Standard", "Ballroom Latin", "Classic",   "Swing",        "Easy Jazz",
    "Rap",            "House",         "Trance",      "AfroCuban",         "New Country",  "Waltz",
};

int DrumTicksPerBeat(int nBarTicks, int nBeats)
{
    // A beat count of 0 is taken as 1 to keep the division defined. 1920 ticks over 4 beats give
    // 480; 1000 over 3 give 333.
    return nBarTicks / std::max(nBeats, 1);
}

// Little-endian fields of a pattern file, read from a buffer whose size
// was checked before.
class DrumPatternBytes {
public:
    // Keeps a reference, so the string has to outlive this reader.
    explicit DrumPatternBytes(const std::string& bytes) : m_bytes(bytes) {}
    BYTE Byte() { return static_cast<BYTE>(m_bytes[m_nAt++]); }
    WORD Word()
    {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation. The bytes 0x34, 0x12 give 0x1234.
        const WORD wLow = Byte();
        return static_cast<WORD>(wLow | Byte() << 8);
    }
    DWORD Long()
    {
        const DWORD dwLow = Word();
        // Widened before the shift: a WORD would be promoted to a signed int, and a set top bit
        // would overflow it.
        return dwLow | static_cast<DWORD>(Word()) << 16;
    }

private:
    const std::string& m_bytes;
    size_t m_nAt = 0;
};

std::string ReadDrumPatternBytes(CFile& file, uint64_t nCount)
{
    // The count is narrowed to UINT for the read, so callers must keep it within 32 bits; ReadFile
    // tests that for the hit records.
    std::string bytes(static_cast<size_t>(nCount), '\0');
    if (file.Read(bytes.data(), static_cast<UINT>(nCount)) != nCount)
        throw CDrumData::LoadError("the pattern file ends early");
    return bytes;
}

void AppendDrumWord(std::string& bytes, WORD wValue)
{
    // Shifting and masking fix the byte order whatever the machine's own order is, matching
    // DrumPatternBytes::Word.
    bytes += static_cast<char>(wValue & 0xFF);
    bytes += static_cast<char>(wValue >> 8);
}

void AppendDrumLong(std::string& bytes, DWORD dwValue)
{
    AppendDrumWord(bytes, static_cast<WORD>(dwValue & 0xFFFF));
    AppendDrumWord(bytes, static_cast<WORD>(dwValue >> 16));
}

} // namespace

int DrumHit::GetTickPosition(int nBarTicks, int nBeats) const
{
    const int nTicksPerBeat = DrumTicksPerBeat(nBarTicks, nBeats);
    // Multiplying before dividing keeps the fraction of the beat. With 480 ticks per beat, beat 2
    // and offset 500 give 960 + 240 = 1200.
    return beat * nTicksPerBeat + offset * nTicksPerBeat / 1000;
}

int DrumHit::GetTickDuration(int nBarTicks, int nBeats) const
{
    // The floor matters for very short hits: 1 thousandth of 480 ticks rounds down to 0 and is
    // raised to 1.
    return std::max(duration * DrumTicksPerBeat(nBarTicks, nBeats) / 1000, 1);
}

void DrumHit::SetFromTicks(int nTickInBar, int nLength, int nBarTicks, int nBeats)
{
    // At least 1, since a bar with fewer ticks than beats would give 0 and every line below
    // divides by it. The long long type keeps the products with 1000 from overflowing.
    const long long nTicksPerBeat = std::max(DrumTicksPerBeat(nBarTicks, nBeats), 1);
    const long long nTick = std::max(nTickInBar, 0);
    beat = static_cast<BYTE>(std::min<long long>(nTick / nTicksPerBeat, 0xFF));
    // The remainder is below one beat, so the offset is at most 999. Tick 1200 at 480 per beat
    // gives beat 2 and 240 * 1000 / 480 = 500. Both directions round down: tick 1 becomes offset
    // 2, which converts back to tick 0.
    offset = static_cast<WORD>(nTick % nTicksPerBeat * 1000 / nTicksPerBeat);
    duration = static_cast<WORD>(std::clamp<long long>(nLength * 1000LL / nTicksPerBeat, 0, 0xFFFF));
}

bool IsDrumPatternFileName(const CString& strName)
{
    if (strName.IsEmpty())
        return false;
    const std::string_view name(strName.GetString(), static_cast<size_t>(strName.GetLength()));
    // The explicit length of 3 keeps the NUL in the set of forbidden characters; without it the
    // view would end before the NUL.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

CString GetDrumPatternFolder(int nKind)
{
    switch (nKind) {
    case DRUM_FOLDER_BUILT_IN: {
        // The static makes the registration run once, on the first request for this folder, and
        // before the resource path is handed out.
        static const bool bRegistered = (InitDrumPatternResources(), true);
        (void)bRegistered;
        return ":/drum_patterns";
    }
    case DRUM_FOLDER_USER:
        return PathInAppDataDir(DRUM_STYLE_FOLDER);
    case DRUM_FOLDER_APPLICATION:
        return PathInApplicationDir(DRUM_STYLE_FOLDER);
    default:
        return CString();
    }
}

CString GetDrumStyleName(BYTE byStyle)
{
    return byStyle < DRUM_STYLE_NAMES.size() ? DRUM_STYLE_NAMES[byStyle] : "Unknown";
}

void CDrumData::SetNameFromFileName(const CString& strFileName)
{
    // Cuts at the first dot, not the last: "a.b.tvd" becomes "a". A name that begins with a dot
    // becomes empty, which makes the pattern silent.
    const int nDot = strFileName.Find('.');
    m_strName = nDot >= 0 ? strFileName.Left(nDot) : strFileName;
}

void CDrumData::Clear()
{
    m_strName = CString();
    m_hits.clear();
    m_nHitCursor = 0;
}

void CDrumData::AddHit(const DrumHit& hit)
{
    m_hits.push_back(hit);
    // Indexes count from 0, so a hit in measure 3 needs 4 measures. The counts grow here and are
    // never lowered.
    m_wMeasures = std::max<WORD>(m_wMeasures, static_cast<WORD>(hit.measure + 1));
    m_wBeats = std::max<WORD>(m_wBeats, static_cast<WORD>(hit.beat + 1));
}

void CDrumData::SetMinMeasures(WORD wCount)
{
    m_wMeasures = std::max(m_wMeasures, wCount);
}

void CDrumData::SetMeasureCursor(DWORD dwBar)
{
    // A header of 0 measures would divide by 0.
    const DWORD dwMeasures = std::max<DWORD>(m_wMeasures, 1);
    // The pattern repeats over its range: with first measure 4 and 2 pattern measures, bar 7 plays
    // measure (7 - 4) % 2 = 1. The subtraction is unsigned, so the bar is expected to be at or
    // after the first measure.
    m_dwSelectedMeasure = (dwBar - static_cast<DWORD>(m_nFirstMeasure)) % dwMeasures;
    m_nHitCursor = 0;
}

// Scans from the cursor and skips hits of other measures, so the list needs no sorting. The
// pointer leads into m_hits and is good until the list changes.
const DrumHit* CDrumData::NextHit()
{
    while (m_nHitCursor < m_hits.size()) {
        const DrumHit& hit = m_hits[m_nHitCursor++];
        if (hit.measure == m_dwSelectedMeasure)
            return &hit;
    }
    return nullptr;
}

CString CDrumData::FormatListEntry() const
{
    CString strEntry;
    // Tested before the range is printed, because adding 1 to DRUM_RANGE_TO_END would overflow an
    // int.
    if (m_nLastMeasure == DRUM_RANGE_TO_END)
        strEntry.Format("%3i - ...\t%s", m_nFirstMeasure + 1, m_strName.GetString());
    else
        strEntry.Format("%3i - %-3i\t%s", m_nFirstMeasure + 1, m_nLastMeasure + 1, m_strName.GetString());
    return strEntry;
}

CString CDrumData::GetFilePath(bool bCreateFolder, int nKind) const
{
    // A name with a separator would lead the path out of the folder.
    if (!IsDrumPatternFileName(m_strName))
        return CString();
    const CString strFolder = GetDrumPatternFolder(nKind);
    if (strFolder.IsEmpty())
        return CString();
    // The per-user data folder itself may not exist yet.
    if (bCreateFolder && nKind != DRUM_FOLDER_BUILT_IN)
        CreatePathDirectories(strFolder);
    return strFolder + "/" + m_strName + DRUM_PATTERN_EXTENSION;
}

CString CDrumData::GetStylePath(bool bCreateFolder, bool bUserFolder) const
{
    return GetFilePath(bCreateFolder, bUserFolder ? DRUM_FOLDER_USER : DRUM_FOLDER_APPLICATION);
}

bool CDrumData::ExistsInStyleFolders() const
{
    for (const bool bUserFolder : {true, false}) {
        const CString strPath = GetStylePath(false, bUserFolder);
        CFile file;
        if (!strPath.IsEmpty() && file.Open(strPath, CFile::modeRead | CFile::typeBinary))
            return true;
    }
    return false;
}

bool CDrumData::Load(bool bWithHits)
{
    if (m_strName.IsEmpty())
        return true;
    m_hits.clear();
    m_nHitCursor = 0;
    for (const int nKind : {DRUM_FOLDER_BUILT_IN, DRUM_FOLDER_USER, DRUM_FOLDER_APPLICATION}) {
        const CString strPath = GetFilePath(false, nKind);
        CFile file;
        // A file that does not open is no error here; the search goes on with the next folder.
        if (strPath.IsEmpty() || !file.Open(strPath, CFile::modeRead | CFile::typeBinary))
            continue;
        try {
            ReadFile(file, bWithHits);
        } catch (const std::exception&) {
            // LoadError or an allocation failure: a half-read list would
            // play a part of the pattern.
            m_hits.clear();
            file.Abort();
            // Damage ends the search, so a file of the same name in a later folder is not tried.
            return false;
        }
        file.Close();
        return true;
    }
    return true;
}

void CDrumData::ReadFile(CFile& file, bool bWithHits)
{
    const uint64_t nLength = file.GetLength();
    const uint64_t nHeader = bWithHits ? DRUM_PATTERN_COUNTED_BYTES : DRUM_PATTERN_HEADER_BYTES;
    if (nLength < nHeader)
        throw LoadError("the pattern file is shorter than its header");
    // Without the hits only 11 bytes are read, with them 15, so that the hit count is part of the
    // same block.
    const std::string header = ReadDrumPatternBytes(file, nHeader);
    if (std::memcmp(header.data(), DRUM_PATTERN_MAGIC, sizeof DRUM_PATTERN_MAGIC) != 0)
        throw LoadError("not a pattern file");
    DrumPatternBytes fields(header);
    // Steps over the four magic bytes compared above.
    fields.Long();
    if (fields.Word() > DRUM_PATTERN_VERSION)
        throw LoadError("a pattern file of a later version");
    m_byStyle = fields.Byte();
    m_wBeats = fields.Word();
    m_wMeasures = std::max<WORD>(fields.Word(), 1);
    if (!bWithHits)
        return;
    // Held in 64 bits so that the product with the record size cannot overflow.
    const uint64_t nHits = fields.Long();
    // The subtraction cannot wrap, as the length was tested against the counted header. Two hits
    // need 18 bytes, so a file of at least 33. Testing before the buffer is allocated keeps a
    // damaged count from asking for more memory than the file has bytes.
    if (nLength - DRUM_PATTERN_COUNTED_BYTES < nHits * DRUM_PATTERN_HIT_BYTES
        || nHits * DRUM_PATTERN_HIT_BYTES > UINT32_MAX)
        throw LoadError("the pattern file holds fewer hits than it counts");
    const std::string records = ReadDrumPatternBytes(file, nHits * DRUM_PATTERN_HIT_BYTES);
    DrumPatternBytes hitFields(records);
    m_hits.reserve(static_cast<size_t>(nHits));
    for (uint64_t i = 0; i < nHits; ++i) {
        DrumHit hit;
        hit.measure = hitFields.Word();
        hit.beat = hitFields.Byte();
        hit.offset = hitFields.Word();
        hit.note = hitFields.Byte();
        hit.duration = hitFields.Word();
        hit.velocity = hitFields.Byte();
        // Goes through AddHit so that the measures and beats grow when the header states fewer
        // than the hits use.
        AddHit(hit);
    }
}

bool CDrumData::Save() const
{
    const CString strPath = GetStylePath(true, true);
    if (strPath.IsEmpty())
        return false;
    // The order and widths of the fields must stay in step with ReadFile. The range of score
    // measures is not part of the file.
    std::string bytes(DRUM_PATTERN_MAGIC, sizeof DRUM_PATTERN_MAGIC);
    AppendDrumWord(bytes, DRUM_PATTERN_VERSION);
    bytes += static_cast<char>(m_byStyle);
    AppendDrumWord(bytes, m_wBeats);
    AppendDrumWord(bytes, m_wMeasures);
    AppendDrumLong(bytes, static_cast<DWORD>(m_hits.size()));
    for (const DrumHit& hit : m_hits) {
        AppendDrumWord(bytes, hit.measure);
        bytes += static_cast<char>(hit.beat);
        AppendDrumWord(bytes, hit.offset);
        bytes += static_cast<char>(hit.note);
        AppendDrumWord(bytes, hit.duration);
        bytes += static_cast<char>(hit.velocity);
    }
    return WriteFileThroughMirror(strPath, bytes);
}

} // namespace tv
