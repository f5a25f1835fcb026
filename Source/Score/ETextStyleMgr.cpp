/*
 * Holds the table of text styles that texts refer to by index, and moves it between memory and its
 * stored forms: the current score format, an older one with fixed-size entries, and a separate
 * library file. The score readers fill a temporary table and copy it over only on success, so a
 * failed read leaves the present styles as they were. Since indexes are the references, merging
 * another table yields a map from its indexes to the ones here. The library class starts empty,
 * loads its file on construction and saves it on destruction.
 */
#include "Score/ETextStyleMgr.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/FieldText.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tv {

namespace {

constexpr const char* kDefaultFace = "Times New Roman";
constexpr LONG kBoldWeight = 700;
constexpr BYTE kDefaultCharSet = 1;
// Colour values keep red in the lowest byte and blue in the third, so this is blue and not red.
constexpr DWORD kBlue = 0xFF0000;

constexpr char kLibraryMagic[4] = {'T', 'T', 'S', 'L'};
// The 32-bit little-endian value 0x01000000.
constexpr char kLibraryVersion[4] = {0, 0, 0, 1};
// The old style entry: a 64-byte name, 28 bytes of font values, a 32-byte
// face name and two 4-byte values.
constexpr int LEGACY_TEXT_STYLE_BYTES = 132;
// Together with the other parts this makes 64 + 28 + 32 + 4 + 4 = 132 bytes per entry, the amount
// ReadLegacyZuz requires for each.
constexpr int LEGACY_FACE_NAME_BYTES = 32;
// Up to this version three style slots follow the first two.
constexpr WORD ZUZ_VERSION_LEGACY_SHIFTED_STYLES = 297;
constexpr int LEGACY_INSERTED_STYLES = 3;

// The result is a view of the record's own bytes, so it must not outlive the record or a resize of
// the table holding it.
std::string_view NameOf(const tagETextStyle& style)
{
    return FieldText(style.szName, sizeof(style.szName));
}

std::string_view FaceOf(const tagETextStyle& style)
{
    return FieldText(style.logFont.lfFaceName, sizeof(style.logFont.lfFaceName));
}

// Cut to the field, NUL-terminated; the bytes after the text are left as
// they are.
void SetField(char* pField, size_t nSize, const char* lpszText)
{
    // At most nSize - 1 bytes are taken, which leaves room for the terminator written below even
    // when the text fills the field.
    const size_t nLength = strnlen(lpszText, nSize - 1);
    std::memcpy(pField, lpszText, nLength);
    pField[nLength] = '\0';
}

// Sets only name, face and height; weight, character set, colour and attributes are up to the
// caller. A negative height means character height, without the internal leading, as usual for a
// LOGFONT.
void SetStandardStyle(tagETextStyle& style, const CString& strName, LONG nHeight)
{
    SetField(style.szName, sizeof(style.szName), strName);
    SetField(style.logFont.lfFaceName, sizeof(style.logFont.lfFaceName), kDefaultFace);
    style.logFont.lfHeight = nHeight;
}

void SetBoldItalic(tagETextStyle& style, BYTE byItalic)
{
    style.logFont.lfWeight = kBoldWeight;
    style.logFont.lfItalic = byItalic;
    style.logFont.lfCharSet = kDefaultCharSet;
    style.crColor = 0;
}

// The fields of the rehearsal-mark style beyond its name, height and face.
void SetRehearsalMarksFields(tagETextStyle& style)
{
    // Shared by the default table and MakeRehearsalMarksStyle, so that a style added to an older
    // file matches the one in a new table.
    style.logFont.lfWeight = kBoldWeight;
    style.logFont.lfItalic = 0;
    style.logFont.lfCharSet = 0;
    style.crColor = 0;
    style.nAttributes = TEXT_STYLE_FRAME;
}

CString RehearsalMarksName()
{
    return CString(QCoreApplication::translate("QObject", " Rehearsal Marks"));
}

BOOL ReadStyle(CZuzReader& reader, tagETextStyle& style)
{
    // Clears what the slot held before, so no bytes of an older, longer name stay behind the new
    // one.
    std::memset(style.szName, 0, sizeof(style.szName));
    reader.ReadString(style.szName, sizeof(style.szName), TEXT_ENCODING_UTF8);
    LOGFONT& font = style.logFont;
    // The field order here is the file format and must match WriteStyle: name, five 4-byte values,
    // eight single bytes, face, colour, attributes.
    for (LONG* pValue : {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation, &font.lfWeight})
        *pValue = reader.ReadInt();
    for (BYTE* pValue : {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet, &font.lfOutPrecision,
                         &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily})
        *pValue = reader.ReadByte();
    reader.ReadString(font.lfFaceName, sizeof(font.lfFaceName), TEXT_ENCODING_UTF8);
    style.crColor = reader.ReadDword();
    style.nAttributes = reader.ReadDword();
    // Checked once at the end instead of after every field; the caller drops the whole table on
    // FALSE, so half-read values do no harm.
    return !reader.IsExhausted();
}

// A little-endian 4-byte value of the old style entries.
LONG ReadLittleEndianLong(CZuzReader& reader)
{
    BYTE bytes[4] = {};
    reader.ReadRaw(bytes, 4);
    // Widening to DWORD before shifting keeps the top byte out of the sign bit of an int. The
    // bytes F0 FF FF FF give 0xFFFFFFF0, which is -16 as a LONG.
    return static_cast<LONG>(static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8
                             | static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24);
}

// Raw Latin-1 bytes of a fixed field into a UTF-8 buffer of the same size,
// cut where the conversion would not fit.
void CopyLegacyName(const char* pRaw, size_t nRawSize, char* pBuffer, size_t nBufferSize)
{
    // The length is bounded by the field, because a name that fills it completely has no
    // terminator.
    const std::string raw(pRaw, strnlen(pRaw, nRawSize));
    std::string text = ConvertEncoding(raw, TEXT_ENCODING_LATIN1, TEXT_ENCODING_UTF8);
    if (text.size() >= nBufferSize)
        text = raw.substr(0, nBufferSize - 1);
    // The text is shorter than the buffer by now, so clearing first leaves at least one zero after
    // it as the terminator.
    std::memset(pBuffer, 0, nBufferSize);
    std::memcpy(pBuffer, text.data(), text.size());
}

BOOL ReadLegacyStyle(CZuzReader& reader, tagETextStyle& style)
{
    char name[TEXT_STYLE_NAME_SIZE] = {};
    reader.ReadRaw(name, sizeof(name));
    CopyLegacyName(name, sizeof(name), style.szName, sizeof(style.szName));
    LOGFONT& font = style.logFont;
    // These are the same fields in the same order as in ReadStyle, but the numbers are read byte
    // by byte as little-endian and the names come from fixed fields without a length.
    for (LONG* pValue : {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation, &font.lfWeight})
        *pValue = ReadLittleEndianLong(reader);
    for (BYTE* pValue : {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet, &font.lfOutPrecision,
                         &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily})
        *pValue = reader.ReadByte();
    char face[LEGACY_FACE_NAME_BYTES] = {};
    reader.ReadRaw(face, sizeof(face));
    face[sizeof(face) - 1] = '\0';
    CopyLegacyName(face, sizeof(face), font.lfFaceName, sizeof(font.lfFaceName));
    style.crColor = static_cast<DWORD>(ReadLittleEndianLong(reader));
    style.nAttributes = static_cast<DWORD>(ReadLittleEndianLong(reader));
    return !reader.IsExhausted();
}

BOOL WriteStyle(CZuzWriter& writer, const tagETextStyle& style)
{
    const std::string_view name = NameOf(style);
    BOOL bWritten = writer.WriteEncodedBytes(name.data(), static_cast<int>(name.size()), TEXT_ENCODING_UTF8);
    const LOGFONT& font = style.logFont;
    // Once a write fails, the && skips all later ones, so the result tells whether the complete
    // record went out.
    for (const LONG* pValue : {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation, &font.lfWeight})
        bWritten = bWritten && writer.WriteValue(pValue, 4);
    for (const BYTE* pValue : {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet,
                               &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily})
        bWritten = bWritten && writer.WriteValue(pValue, 1);
    const std::string_view face = FaceOf(style);
    return bWritten && writer.WriteEncodedBytes(face.data(), static_cast<int>(face.size()), TEXT_ENCODING_UTF8)
        && writer.WriteValue(&style.crColor, 4) && writer.WriteValue(&style.nAttributes, 4);
}

} // namespace

bool IsSameTextStyle(const tagETextStyle& a, const tagETextStyle& b)
{
    // Names and faces are compared as texts and not as raw fields, because SetField leaves old
    // bytes behind the terminator and these must not make two equal styles differ.
    return a.crColor == b.crColor && a.nAttributes == b.nAttributes && a.logFont.lfHeight == b.logFont.lfHeight
        && a.logFont.lfWidth == b.logFont.lfWidth && a.logFont.lfItalic == b.logFont.lfItalic
        && a.logFont.lfUnderline == b.logFont.lfUnderline && NameOf(a) == NameOf(b) && FaceOf(a) == FaceOf(b);
}

tagETextStyle MakeRehearsalMarksStyle()
{
    // Zeroed first, so that the fields the helpers do not set have a defined value.
    tagETextStyle style{};
    SetStandardStyle(style, RehearsalMarksName(), -16);
    SetRehearsalMarksFields(style);
    return style;
}

CETextStyleMgr::CETextStyleMgr()
{
    SetSize(STANDARD_TEXT_STYLE_COUNT);
    SetDefaults();
}

CETextStyleMgr::CETextStyleMgr(const CETextStyleMgr& other) : CArray<tagETextStyle>()
{
    // The base starts out empty and Copy fills it, so construction and assignment share one path.
    Copy(other);
}

CETextStyleMgr& CETextStyleMgr::operator=(const CETextStyleMgr& other)
{
    Copy(other);
    return *this;
}

void CETextStyleMgr::Copy(const CETextStyleMgr& other)
{
    // Needed for self-assignment, since memcpy must not be given the same block as source and
    // target.
    if (&other == this)
        return;
    SetSize(other.GetSize());
    // Records are plain data without pointers, so copying bytes is enough; a member that owns
    // memory would break this. The size check avoids handing memcpy the null buffer of an empty
    // table.
    if (other.GetSize() > 0)
        std::memcpy(GetData(), other.GetData(), static_cast<size_t>(other.GetSize()) * sizeof(tagETextStyle));
}

void CETextStyleMgr::SetDefaults()
{
    tagETextStyle* pStyles = GetData();

    // The positions are fixed, since texts and the readers address standard styles by index. The
    // table must already have STANDARD_TEXT_STYLE_COUNT records, which the constructor sees to.
    SetStandardStyle(pStyles[0], LoadStringResource(IDS_TEXT_STYLE_DEFAULT), -16);
    pStyles[0].logFont.lfCharSet = kDefaultCharSet;

    SetStandardStyle(pStyles[1], LoadStringResource(IDS_TEXT_STYLE_LYRIC), -13);
    pStyles[1].logFont.lfCharSet = kDefaultCharSet;
    pStyles[1].crColor = kBlue;

    SetStandardStyle(pStyles[2], LoadStringResource(IDS_TEXT_STYLE_TITLE), -32);
    SetBoldItalic(pStyles[2], 1);
    SetStandardStyle(pStyles[3], LoadStringResource(IDS_TEXT_STYLE_COMPOSER), -18);
    SetBoldItalic(pStyles[3], 1);
    SetStandardStyle(pStyles[4], LoadStringResource(IDS_TEXT_STYLE_PART_NAMES), -12);
    SetBoldItalic(pStyles[4], 1);

    SetStandardStyle(pStyles[TEXT_STYLE_REHEARSAL_MARKS], RehearsalMarksName(), -16);
    SetRehearsalMarksFields(pStyles[TEXT_STYLE_REHEARSAL_MARKS]);
}

const tagETextStyle& CETextStyleMgr::GetStyle(int nIndex) const
{
    // Only an emptied library has no record 0.
    static const tagETextStyle kEmpty{};
    if (IsEmpty())
        return kEmpty;
    // An unknown index falls back to the default style: in a table of eight records, -1 and 12
    // both give record 0. The reference points into the buffer and is invalid after the table
    // grows.
    return GetData()[nIndex < 0 || nIndex >= GetSize() ? 0 : nIndex];
}

int CETextStyleMgr::Add(const tagETextStyle& style)
{
    // The record may live in this table's buffer, which growing replaces.
    const tagETextStyle copy = style;
    const int nIndex = GetSize();
    SetSize(nIndex + 1);
    GetData()[nIndex] = copy;
    // The new record is last, so the indexes handed out before stay valid.
    return nIndex;
}

void CETextStyleMgr::SetAt(int nIndex, const tagETextStyle& style)
{
    // An index outside the table is ignored; this method never makes the table grow.
    if (nIndex >= 0 && nIndex < GetSize())
        GetData()[nIndex] = style;
}

int CETextStyleMgr::FindStyle(const tagETextStyle& style) const
{
    for (int i = 0; i < GetSize(); ++i) {
        if (IsSameTextStyle(GetData()[i], style))
            return i;
    }
    return -1;
}

int CETextStyleMgr::FindByName(const char* lpszName) const
{
    // A null name is treated as an empty one. With duplicate names the lowest index wins.
    const std::string_view name(lpszName ? lpszName : "");
    for (int i = 0; i < GetSize(); ++i) {
        if (NameOf(GetData()[i]) == name)
            return i;
    }
    return -1;
}

int CETextStyleMgr::FindRecognitionStyle(int nPoints, BOOL bItalic) const
{
    // The search starts behind the standard styles, so one of those is not returned even when its
    // size and slant match.
    for (int i = STANDARD_TEXT_STYLE_COUNT; i < GetSize(); ++i) {
        const LOGFONT& font = GetData()[i].logFont;
        // Sizes are stored as negative heights, so 12 points match a height of -12. Both italic
        // values are reduced to true or false, because any nonzero number means italic.
        if (font.lfHeight == -nPoints && (font.lfItalic != 0) == (bItalic != FALSE))
            return i;
    }
    return -1;
}

int CETextStyleMgr::AddRecognitionStyle(int nPoints, BOOL bItalic)
{
    // A copy of the default style supplies face, colour and the rest. It has to be a copy and not
    // a reference, as the fields below are changed.
    tagETextStyle style = GetStyle(0);
    CString strName;
    // Upright and italic styles of one size get the same name; FindRecognitionStyle tells them
    // apart by the italic flag and does not look at the name.
    strName.Format("Recognition %i", nPoints);
    SetField(style.szName, sizeof(style.szName), strName);
    style.logFont.lfHeight = -nPoints;
    style.logFont.lfItalic = bItalic ? 1 : 0;
    return Add(style);
}

int CETextStyleMgr::FindOrAdd(const CETextStyleMgr& other, int nIndex)
{
    // An index outside the other table resolves to its record 0, so the result is still a usable
    // style here.
    const tagETextStyle& style = other.GetStyle(nIndex);
    const int nFound = FindStyle(style);
    return nFound >= 0 ? nFound : Add(style);
}

void CETextStyleMgr::MergeStyles(const CETextStyleMgr& other, std::map<int, int>& styleMap)
{
    // Afterwards the map takes each index of the other table to one of this table. Equal styles
    // share a target, and an entry already in the map under the same index is replaced.
    for (int i = 0; i < other.GetSize(); ++i)
        styleMap.insert_or_assign(i, FindOrAdd(other, i));
}

BOOL CETextStyleMgr::ReadZuz(CZuzReader& reader)
{
    if (!reader.Require(4))
        return FALSE;
    const DWORD dwCount = reader.ReadDword();
    // Two strings of at least their encoding and length, 28 bytes of font
    // values and two 4-byte values.
    const int nStringFrame = reader.GetVersion() >= ZUZ_VERSION_ENCODED_STRINGS ? 3 : 2;
    // The smallest record takes 2 * 3 + 28 + 8 = 42 bytes, or 40 in files without encoded strings,
    // so ten records need at least 420. Checking this before SetSize keeps a corrupt count from
    // causing a huge allocation, and the 64-bit product cannot overflow.
    if (!reader.Require(static_cast<LONGLONG>(dwCount) * (2 * nStringFrame + 28 + 8)))
        return FALSE;

    // Read into a copy so that a truncated table changes nothing.
    CETextStyleMgr read(*this);
    read.SetSize(static_cast<int>(dwCount));
    for (int i = 0; i < read.GetSize(); ++i) {
        if (!ReadStyle(reader, read.GetData()[i]))
            return FALSE;
    }

    // Files up to this version have no rehearsal-mark style, so it is put in at its fixed
    // position.
    if (reader.GetVersion() <= ZUZ_VERSION_WITHOUT_REHEARSAL_STYLE) {
        const tagETextStyle rehearsal = MakeRehearsalMarksStyle();
        if (read.GetSize() > TEXT_STYLE_REHEARSAL_MARKS) {
            // Inserting moves the file's own styles from this position on up by one, so their
            // indexes are then one higher than in the file.
            read.InsertAt(TEXT_STYLE_REHEARSAL_MARKS, rehearsal);
        } else {
            // A short table is brought to the standard size first, because SetAt would ignore an
            // index beyond the end.
            read.SetSize(STANDARD_TEXT_STYLE_COUNT);
            read.SetAt(TEXT_STYLE_REHEARSAL_MARKS, rehearsal);
        }
    }
    Copy(read);
    return TRUE;
}

BOOL CETextStyleMgr::ReadLegacyZuz(CZuzReader& reader)
{
    if (!reader.Require(2))
        return FALSE;
    const WORD wCount = reader.ReadWord();
    // With 132 bytes per entry, a count of 5 requires 660 bytes. The check also bounds the resize
    // below.
    if (!reader.Require(static_cast<LONGLONG>(wCount) * LEGACY_TEXT_STYLE_BYTES))
        return FALSE;
    // Texts look up style 0 at least: an empty table keeps the present one.
    if (wCount == 0)
        return TRUE;
    const bool bShifted = reader.GetVersion() <= ZUZ_VERSION_LEGACY_SHIFTED_STYLES;
    CETextStyleMgr read;
    read.SetSize(wCount + (bShifted ? LEGACY_INSERTED_STYLES : 0));
    // The constructor has filled in the default styles; clearing them keeps slots without a file
    // entry from showing those values.
    std::memset(read.GetData(), 0, sizeof(tagETextStyle) * static_cast<size_t>(read.GetSize()));
    for (int i = 0; i < wCount; ++i) {
        // With four shifted entries the table has seven slots: entries 0 and 1 stay, 2 and 3 go to
        // slots 5 and 6, and slots 2 to 4 remain zeroed.
        const int nSlot = bShifted && i >= 2 ? i + LEGACY_INSERTED_STYLES : i;
        if (!ReadLegacyStyle(reader, read.GetData()[nSlot]))
            return FALSE;
    }
    if (bShifted) {
        // In these old files the first two entries take the present program's names instead of the
        // stored ones. The size check covers the loop for small tables.
        const UINT names[] = {IDS_TEXT_STYLE_DEFAULT, IDS_TEXT_STYLE_LYRIC};
        for (int i = 0; i < 2 && i < read.GetSize(); ++i) {
            const std::string name = LoadStringResource(names[i]).ToStdString();
            std::memset(read.GetData()[i].szName, 0, sizeof(read.GetData()[i].szName));
            // One byte less than the field is copied at most, so the zeros set above still end the
            // name.
            std::memcpy(read.GetData()[i].szName, name.data(), std::min(name.size(), sizeof(read.GetData()[i].szName) - 1));
        }
    }
    for (int i = 0; i < read.GetSize(); ++i) {
        LOGFONT& font = read.GetData()[i].logFont;
        // Positive heights become negative, 12 turning into -12, while 0 and negative ones stay.
        // The rest of the code, such as FindRecognitionStyle, expects the negative form. A width
        // of 0 leaves the width to the font.
        font.lfHeight = font.lfHeight > 0 ? -font.lfHeight : font.lfHeight;
        font.lfWidth = 0;
    }
    Copy(read);
    return TRUE;
}

BOOL CETextStyleMgr::WriteZuz(CZuzWriter& writer) const
{
    const DWORD dwCount = static_cast<DWORD>(GetSize());
    // The count is four bytes, as ReadZuz expects; the old format had two. The loop ends at the
    // first record that fails.
    BOOL bWritten = writer.WriteValue(&dwCount, 4);
    for (int i = 0; i < GetSize() && bWritten; ++i)
        bWritten = WriteStyle(writer, GetData()[i]);
    return bWritten;
}

CETextStyleLib::CETextStyleLib()
{
    // The base constructor has put in the standard styles. They must go, because Load appends, and
    // the library is to hold only what its file contains.
    RemoveAll();
    Load();
}

CETextStyleLib::~CETextStyleLib()
{
    Save();
}

CString CETextStyleLib::GetFallbackPath()
{
    return PathInApplicationDir(TEXT_STYLE_LIBRARY_FILE);
}

BOOL CETextStyleLib::Load()
{
    // The user's own file comes first; the copy in the application directory is tried only when
    // that cannot be opened. Load does not clear the table, so calling it again would add the
    // styles a second time.
    const QString userPath = PathInAppDataDir(TEXT_STYLE_LIBRARY_FILE).ToQString();
    QFile file(userPath);
    const bool bUserFile = file.open(QIODevice::ReadOnly);
    if (!bUserFile) {
        file.setFileName(GetFallbackPath().ToQString());
        if (!file.open(QIODevice::ReadOnly)) {
            m_bUserFileDamaged = QFileInfo::exists(userPath);
            return FALSE;
        }
    }
    const BOOL bLoaded = ReadLibraryFile(file);
    // Set when a user file exists but did not supply the styles, be it unopened or unreadable.
    // With no user file the flag stays off even if the fallback fails to parse, and Save may
    // create one.
    m_bUserFileDamaged = QFileInfo::exists(userPath) && !(bUserFile && bLoaded);
    return bLoaded;
}

BOOL CETextStyleLib::ReadLibraryFile(QFile& file)
{
    char header[8];
    // All eight bytes must be there and match, magic and version alike, before any record is read.
    if (file.read(header, sizeof(header)) != static_cast<qint64>(sizeof(header))
        || std::memcmp(header, kLibraryMagic, 4) != 0 || std::memcmp(header + 4, kLibraryVersion, 4) != 0)
        return FALSE;
    for (;;) {
        tagETextStyle style;
        // Records are stored as the struct's memory image, so a change to the layout of
        // tagETextStyle makes existing library files unreadable unless the version changes too.
        const qint64 nRead = file.read(reinterpret_cast<char*>(&style), sizeof(style));
        // Zero bytes mean the file ended exactly on a record boundary, which is success; a file
        // with only the header loads as an empty library. A partial record or a read error gives
        // FALSE, with the records read before it still in the table.
        if (nRead != static_cast<qint64>(sizeof(style)))
            return nRead == 0;
        Add(style);
    }
}

BOOL CETextStyleLib::Save()
{
    const CString path = PathInAppDataDir(TEXT_STYLE_LIBRARY_FILE);
    // Writing now would replace a user file whose styles never reached this table, so the file is
    // left alone and only a warning is logged.
    if (m_bUserFileDamaged) {
        LOG(WARNING) << "Text-style library \"" << path.GetString() << "\" did not load and is kept as it is";
        return FALSE;
    }
    // Header and records are gathered in one buffer and handed over in a single call, in the
    // layout ReadLibraryFile reads back.
    QByteArray bytes(kLibraryMagic, 4);
    bytes.append(kLibraryVersion, 4);
    bytes.append(reinterpret_cast<const char*>(GetData()),
                 static_cast<qsizetype>(GetSize()) * static_cast<qsizetype>(sizeof(tagETextStyle)));
    if (!WriteFileThroughMirror(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        LOG(WARNING) << "Text-style library \"" << path.GetString() << "\" not written";
        return FALSE;
    }
    return TRUE;
}

} // namespace tv
