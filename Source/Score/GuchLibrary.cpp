/*
 * Reads, writes, searches and orders a list of fixed-size chord records. A load parses the whole
 * file into a separate vector and swaps it in only on success, so a failure leaves the current
 * records alone. Load also notes when the user's file exists but was refused, and SaveFile checks
 * that note before it overwrites the same path. Searching, variant counting and the primary flag
 * rest on CompareChordLabels, which decides when two records carry the same chord name; diagrams
 * are compared separately. Records are addressed by index, so removing or sorting changes what an
 * index means.
 */
#include "Score/GuchLibrary.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/FieldText.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Resources/ResourceIds.h"
#include "Score/ChordHarmony.h"
#include "Score/GuitarChordChunk.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitChordResources()
{
    Q_INIT_RESOURCE(Chords);
}

namespace tv {

// Records are copied to and from the file as they lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char CHORD_LIBRARY_MAGIC[4] = {'g', 'l', 'i', 'b'};
// Four bytes each for magic, version and count.
constexpr qsizetype CHORD_LIBRARY_HEADER_BYTES = 12;
constexpr qsizetype CHORD_RECORD_BYTES = sizeof(CGuitarChunkData);
// Records of versions 0 to 2: 14 leading bytes the library does not keep.
constexpr qsizetype OLD_CHORD_RECORD_BYTES = 70;
// Versions up to this one store barre rows one higher.
constexpr DWORD CHORD_VERSION_RAISED_BARRES = 1;
constexpr WORD STRING_BARRE_START = 0x80;
// The row sits in bits 8 to 11 of a string word, so one row is a step of 0x100.
constexpr WORD STRING_BARRE_ROW = 0x0F00;

enum class ChordFileOutcome { loaded, tooShort, damaged };

template <typename T>
T ReadLittle(const char* pBytes)
{
    // Copied bytewise because the position in the buffer need not be aligned for T.
    T value;
    std::memcpy(&value, pBytes, sizeof(value));
    return value;
}

int Sign(int n)
{
    return (n > 0) - (n < 0);
}

// The Qt resources, registered once.
void RegisterChordResources()
{
    // The static initialiser runs once, even when several threads load a library at the same time.
    static const bool bRegistered = (InitChordResources(), true);
    (void)bRegistered;
}

// A message box from any thread: a worker posts it and goes on.
void ShowChordLibraryMessage(UINT nId)
{
    // The id is captured by value, since a posted call runs after this function has returned.
    const auto show = [nId] { AfxMessageBox(nId, MB_OK | MB_ICONEXCLAMATION); };
    if (IsGuiThread())
        show();
    else
        PostTask(show);
}

void LowerBarreRows(CGuitarChunkData& record)
{
    // The count comes from the file, so it is capped at the size of the array.
    const int nStrings = std::min(record.GetStringCount(), static_cast<int>(std::size(record.strings)));
    for (int i = 0; i < nStrings; ++i) {
        WORD& word = record.strings[i];
        // Only a word that starts a barre and has a row above 0 is lowered: 0x0380 becomes 0x0280.
        // With row 0 the subtraction would borrow from the bits above the row.
        if ((word & STRING_BARRE_START) != 0 && (word & STRING_BARRE_ROW) != 0)
            word = static_cast<WORD>(word - 0x100);
    }
}

// The records of a library file's bytes; the reason of a damaged file.
ChordFileOutcome ParseChordLibrary(const QByteArray& bytes, std::vector<CGuitarChunkData>& records,
                                   const char*& lpszReason)
{
    // This check must come before the reads of version and count, which rely on 12 bytes being
    // there.
    if (bytes.size() < CHORD_LIBRARY_HEADER_BYTES)
        return ChordFileOutcome::tooShort;
    const char* pBytes = bytes.constData();
    const auto nVersion = ReadLittle<DWORD>(pBytes + 4);
    const auto nCount = ReadLittle<int32_t>(pBytes + 8);
    if (std::memcmp(pBytes, CHORD_LIBRARY_MAGIC, sizeof(CHORD_LIBRARY_MAGIC)) != 0) {
        lpszReason = "not a chord library";
        return ChordFileOutcome::damaged;
    }
    if (nVersion > CHORD_LIBRARY_VERSION) {
        lpszReason = "unknown version";
        return ChordFileOutcome::damaged;
    }
    if (nCount < 0) {
        lpszReason = "negative record count";
        return ChordFileOutcome::damaged;
    }
    const qsizetype nRest = bytes.size() - CHORD_LIBRARY_HEADER_BYTES;
    const qsizetype nRecordBytes = nVersion == CHORD_LIBRARY_VERSION ? CHORD_RECORD_BYTES : OLD_CHORD_RECORD_BYTES;
    qsizetype nRecords = nCount;
    // Dividing the remaining bytes avoids multiplying a count taken from the file. An old file
    // that claims 3 records but has 150 bytes after the header holds 150 / 70 = 2 whole ones, and
    // those 2 are kept. Bytes beyond the counted records are ignored.
    if (nRecords > nRest / nRecordBytes) {
        // A current file that holds less than its count is damaged; an old
        // one cut inside its records keeps the complete ones.
        if (nVersion == CHORD_LIBRARY_VERSION) {
            lpszReason = "fewer records than its count";
            return ChordFileOutcome::damaged;
        }
        nRecords = nRest / nRecordBytes;
    }
    records.resize(static_cast<size_t>(nRecords));
    // Skips the leading bytes of the first record: 70 - 56 = 14 in old files, 0 in current ones.
    // Stepping by the full stored size then lands on the same spot in each following record.
    const char* pRecord = pBytes + CHORD_LIBRARY_HEADER_BYTES + (nRecordBytes - CHORD_RECORD_BYTES);
    for (CGuitarChunkData& record : records) {
        std::memcpy(&record, pRecord, sizeof(record));
        if (nVersion <= CHORD_VERSION_RAISED_BARRES)
            LowerBarreRows(record);
        pRecord += nRecordBytes;
    }
    return ChordFileOutcome::loaded;
}

int CompareBytes(std::string_view a, std::string_view b)
{
    // The library's compare may give any positive or negative number; callers are promised -1, 0
    // or 1.
    return Sign(a.compare(b));
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        // Only A to Z change, so the result does not depend on the locale and other bytes stay as
        // they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string LongQuality(const CGuitarChunkData& chord)
{
    // The copy supplies the terminating zero that c_str() needs for the call below.
    const std::string quality(FieldText(chord.quality));
    return NormalizeChordQuality(quality.c_str(), true);
}

int CompareUnsigned(unsigned a, unsigned b)
{
    // Not a subtraction, which would wrap for unsigned values: 1 - 2 would come out as a huge
    // positive number.
    return (a > b) - (a < b);
}

bool IsSameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

int CompareChordLabels(const CGuitarChunkData& a, const CGuitarChunkData& b)
{
    if (const int n = CompareUnsigned(a.root, b.root))
        return n;
    const std::string_view extensionA = FieldText(a.extension);
    const std::string_view extensionB = FieldText(b.extension);
    const std::string alterationsA = LowerAscii(FieldText(a.alterations));
    const std::string alterationsB = LowerAscii(FieldText(b.alterations));
    std::string qualityA = LongQuality(a);
    std::string qualityB = LongQuality(b);
    // A plain major triad and its long major spelling are one label.
    if (extensionA.empty() && extensionB.empty() && alterationsA.empty() && alterationsB.empty()
        && (qualityA.empty() || qualityB.empty())) {
        // Clearing "maj" on both sides makes "" and "maj" equal here. If either chord has an
        // extension or alteration this is skipped, so "maj" with "7" and an empty quality with "7"
        // stay different labels.
        for (std::string* pQuality : {&qualityA, &qualityB}) {
            if (*pQuality == "maj")
                pQuality->clear();
        }
    }
    if (const int n = CompareBytes(qualityA, qualityB))
        return n;
    if (const int n = CompareBytes(extensionA, extensionB))
        return n;
    if (const int n = CompareBytes(alterationsA, alterationsB))
        return n;
    return CompareUnsigned(a.bass, b.bass);
}

// The position byte is left out, so two records that differ only in the primary flag have equal
// diagrams.
int CompareChordDiagrams(const CGuitarChunkData& a, const CGuitarChunkData& b)
{
    if (const int n = CompareUnsigned(a.GetFirstFret(), b.GetFirstFret()))
        return n;
    if (const int n = CompareUnsigned(a.GetStringCount(), b.GetStringCount()))
        return n;
    if (const int n = CompareUnsigned(a.GetFretCount(), b.GetFretCount()))
        return n;
    // The string counts are equal here.
    for (int i = 0; i < a.GetStringCount(); ++i) {
        if (const int n = CompareUnsigned(a.strings[i], b.strings[i]))
            return n;
    }
    return 0;
}

int CompareGuitarChords(const CGuitarChunkData& a, const CGuitarChunkData& b)
{
    if (const int n = CompareChordLabels(a, b))
        return n;
    const bool bPrimaryA = (a.position & CHORD_PRIMARY_VARIANT) != 0;
    const bool bPrimaryB = (b.position & CHORD_PRIMARY_VARIANT) != 0;
    // When both or neither are primary, the flag decides nothing and the diagrams do.
    if (bPrimaryA != bPrimaryB)
        return bPrimaryA ? -1 : 1;
    return CompareChordDiagrams(a, b);
}

int GetChordLibraryPath(CString& strPath)
{
    strPath = PathInAppDataDir(CHORD_LIBRARY_FILE);
    return strPath.GetLength();
}

int CGuchLibrary::Load()
{
    m_bUserFileDamaged = FALSE;
    CString strPath;
    if (GetChordLibraryPath(strPath) > 0) {
        const int nCount = LoadFile(strPath);
        if (nCount >= 0)
            return nCount;
        // A missing user file is normal and not marked. One that exists but was refused, even for
        // being too short or unreadable, is marked, and the mark stays when the built-in library
        // loads in its place.
        m_bUserFileDamaged = QFileInfo::exists(strPath.ToQString());
    }
    return LoadDefault();
}

int CGuchLibrary::LoadDefault()
{
    const int nCount = LoadFile(CHORD_LIBRARY_RESOURCE);
    if (nCount < 0)
        ShowChordLibraryMessage(IDS_CANT_LOAD_RESOURCE);
    return nCount;
}

int CGuchLibrary::LoadFile(const char* lpszPath)
{
    if (lpszPath == nullptr)
        return -1;
    RegisterChordResources();
    QFile file(QString::fromUtf8(lpszPath));
    // A file that cannot be opened reads as empty.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    std::vector<CGuitarChunkData> records;
    const char* lpszReason = "";
    switch (ParseChordLibrary(bytes, records, lpszReason)) {
    case ChordFileOutcome::tooShort:
        return -1;
    case ChordFileOutcome::damaged:
        LOG(WARNING) << "Chord library \"" << lpszPath << "\" not loaded: " << lpszReason;
        ShowChordLibraryMessage(IDS_NOT_CHORD_LIBRARY);
        return -1;
    case ChordFileOutcome::loaded:
        break;
    }
    // Reached only after a complete parse; the failing cases return before the old records are
    // touched.
    m_chords = std::move(records);
    return GetCount();
}

int CGuchLibrary::SaveFile(const char* lpszPath)
{
    if (lpszPath == nullptr)
        return -1;
    if (m_bUserFileDamaged) {
        CString strUserPath;
        GetChordLibraryPath(strUserPath);
        // Only the user's own path is blocked, so the library can still be saved elsewhere.
        // Absolute paths are compared, so a relative spelling of the same path matches as well.
        if (IsSameFile(QString::fromUtf8(lpszPath), strUserPath.ToQString())) {
            LOG(WARNING) << "Chord library \"" << lpszPath << "\" did not load and is kept as it is";
            return -1;
        }
    }
    QByteArray bytes(CHORD_LIBRARY_MAGIC, sizeof(CHORD_LIBRARY_MAGIC));
    const DWORD nVersion = CHORD_LIBRARY_VERSION;
    const auto nCount = static_cast<int32_t>(GetCount());
    bytes.append(reinterpret_cast<const char*>(&nVersion), sizeof(nVersion));
    bytes.append(reinterpret_cast<const char*>(&nCount), sizeof(nCount));
    // The records go out as they lie in memory, in the layout that version 3 is read back in, with
    // no leading bytes.
    bytes.append(reinterpret_cast<const char*>(m_chords.data()),
                 static_cast<qsizetype>(m_chords.size()) * CHORD_RECORD_BYTES);
    if (!WriteFileThroughMirror(lpszPath, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        LOG(WARNING) << "Chord library \"" << lpszPath << "\" not written";
        return -1;
    }
    return 0;
}

int CGuchLibrary::GetChord(int nIndex, CGuitarChordChunk& chunk) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return -1;
    chunk.Data() = m_chords[nIndex];
    return nIndex;
}

int CGuchLibrary::SetChord(int nIndex, const CGuitarChordChunk& chunk)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return -1;
    m_chords[nIndex] = chunk.GetData();
    return nIndex;
}

int CGuchLibrary::AddChord(const CGuitarChordChunk& chunk)
{
    m_chords.push_back(chunk.GetData());
    return GetCount() - 1;
}

BOOL CGuchLibrary::RemoveChord(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    m_chords.erase(m_chords.begin() + nIndex);
    return TRUE;
}

int CGuchLibrary::FindChord(const CGuitarChordChunk* pChunk) const
{
    if (pChunk == nullptr)
        return -1;
    const CGuitarChunkData& chord = pChunk->GetData();
    for (int i = 0; i < GetCount(); ++i) {
        // Calling CompareGuitarChords here would also compare the primary flag and miss a record
        // that differs only in it.
        if (CompareChordLabels(m_chords[i], chord) == 0 && CompareChordDiagrams(m_chords[i], chord) == 0)
            return i;
    }
    return -1;
}

int CGuchLibrary::FindChordByName(const CGuitarChordChunk* pChunk, int nStart) const
{
    if (pChunk == nullptr)
        return -1;
    // A negative start counts as 0, and one past the end gives -1. To step through the variants of
    // a label, pass the last index found plus 1.
    for (int i = std::max(nStart, 0); i < GetCount(); ++i) {
        if (CompareChordLabels(m_chords[i], pChunk->GetData()) == 0)
            return i;
    }
    return -1;
}

int CGuchLibrary::CountVariants(int& nPosition) const
{
    if (nPosition < 0 || nPosition >= GetCount()) {
        nPosition = -1;
        return 0;
    }
    const CGuitarChunkData& chord = m_chords[nPosition];
    int nCount = 0;
    int nBefore = 0;
    for (int i = 0; i < GetCount(); ++i) {
        if (CompareChordLabels(m_chords[i], chord) != 0)
            continue;
        ++nCount;
        // The record itself is counted, hence the minus one below. With labels C, G, C, C and
        // position 2, the answer is 3 and the position becomes 1, the second of the C variants.
        if (i <= nPosition)
            ++nBefore;
    }
    nPosition = nBefore - 1;
    return nCount;
}

int CGuchLibrary::SetPrimary(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    // A copy, as the loop writes to the records, this one among them.
    const CGuitarChunkData chord = m_chords[nIndex];
    int nCount = 0;
    for (CGuitarChunkData& record : m_chords) {
        if (CompareChordLabels(record, chord) != 0)
            continue;
        ++nCount;
        // The chosen record loses its flag here too and gets it back after the loop, which leaves
        // exactly one primary among the records matched.
        record.position &= static_cast<BYTE>(~CHORD_PRIMARY_VARIANT);
    }
    m_chords[nIndex].position |= CHORD_PRIMARY_VARIANT;
    return nCount;
}

// Records move, so an index kept from before may name a different chord afterwards. Records that
// compare equal may also change places.
int CGuchLibrary::Sort()
{
    std::sort(m_chords.begin(), m_chords.end(),
              [](const CGuitarChunkData& a, const CGuitarChunkData& b) { return CompareGuitarChords(a, b) < 0; });
    return GetCount();
}

} // namespace tv
