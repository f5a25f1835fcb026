#pragma once
// A score's table of text styles: texts store the index of their style,
// indices 0 to 5 are the standard styles, user and recognition styles
// follow. The user's style library is the same table kept in a file.

#include "Mac/MacMFC/Array.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"

#include <map>

class QFile;

namespace tv {

class CZuzReader;
class CZuzWriter;

constexpr int TEXT_STYLE_NAME_SIZE = 64;
constexpr int STANDARD_TEXT_STYLE_COUNT = 6;
constexpr int TEXT_STYLE_REHEARSAL_MARKS = 5;
// Attribute bit 0: a frame is drawn; bits 1-2: its shape, 0 an ellipse.
constexpr DWORD TEXT_STYLE_FRAME = 0x1;
// Streams up to this version lack the rehearsal-mark style.
constexpr WORD ZUZ_VERSION_WITHOUT_REHEARSAL_STYLE = 585;
// The library file in the per-user data folder.
constexpr const char* TEXT_STYLE_LIBRARY_FILE = "Tonvia.tsl";

// Stored byte for byte in the library file, so laid out without padding.
struct tagETextStyle {
    char szName[TEXT_STYLE_NAME_SIZE];   // UTF-8, NUL-terminated
    LOGFONT logFont;
    DWORD crColor;       // COLORREF
    DWORD nAttributes;   // TEXT_STYLE_FRAME and the frame shape
};
static_assert(sizeof(tagETextStyle) == 356);

// Same colour, attributes, height, width, italic and underline flags, name
// and face name; the other font fields take no part.
bool IsSameTextStyle(const tagETextStyle& a, const tagETextStyle& b);

class CETextStyleMgr : public CArray<tagETextStyle> {
public:
    // Exactly the six standard styles.
    CETextStyleMgr();
    CETextStyleMgr(const CETextStyleMgr& other);
    CETextStyleMgr& operator=(const CETextStyleMgr& other);

    // Replaces every record by a copy of the other table's.
    void Copy(const CETextStyleMgr& other);
    // Writes the standard styles into records 0 to 5; records from 6 on
    // are untouched. The table must hold at least six records.
    void SetDefaults();

    // An index outside the table reads record 0.
    const tagETextStyle& GetStyle(int nIndex) const;
    int Add(const tagETextStyle& style);
    // An index out of range does nothing.
    void SetAt(int nIndex, const tagETextStyle& style);

    // -1 when not found.
    int FindStyle(const tagETextStyle& style) const;
    int FindByName(const char* lpszName) const;
    // Only indices from 6 on: a style of that size in points and slant.
    int FindRecognitionStyle(int nPoints, BOOL bItalic) const;
    // A copy of style 0 named for its size and slant.
    int AddRecognitionStyle(int nPoints, BOOL bItalic);
    // Where the other table's style (style 0 for an index out of range)
    // stands here, appending it when it is missing.
    int FindOrAdd(const CETextStyleMgr& other, int nIndex);
    // Inserts other index -> index here for every style of the other table.
    void MergeStyles(const CETextStyleMgr& other, std::map<int, int>& styleMap);

    // A truncated table changes nothing and leaves the reader exhausted.
    BOOL ReadZuz(CZuzReader& reader);
    // The table of documents older than version 512: a 2-byte count and
    // 132-byte entries. Files of versions 267 to 297 get three empty slots
    // at 2 to 4 and the names of the standard styles in slots 0 and 1.
    // Heights are made negative and widths 0. A truncated table changes
    // nothing.
    BOOL ReadLegacyZuz(CZuzReader& reader);
    BOOL WriteZuz(CZuzWriter& writer) const;
};

// The user's style library: loaded when constructed, saved when destroyed.
// A user file that exists but did not load cleanly is never overwritten
// until the user agrees (AllowUserFileOverwrite).
class CETextStyleLib : public CETextStyleMgr {
public:
    CETextStyleLib();
    ~CETextStyleLib() override;
    CETextStyleLib(const CETextStyleLib&) = delete;
    CETextStyleLib& operator=(const CETextStyleLib&) = delete;

    // From the per-user data folder, else from the fallback path; FALSE,
    // keeping the whole records read, when the file is missing, foreign or
    // ends inside a record.
    BOOL Load();
    // Always into the per-user data folder, through a mirror, so that the
    // old file stays whole unless the new one was written completely.
    // FALSE when nothing was written, also over a damaged user file.
    BOOL Save();
    // Whether the last Load met a user file that exists but did not load
    // cleanly (foreign, another version, a partial record).
    BOOL IsUserFileDamaged() const { return m_bUserFileDamaged; }
    void AllowUserFileOverwrite() { m_bUserFileDamaged = FALSE; }
    // The library file beside the program.
    static CString GetFallbackPath();

private:
    // The header and the records of an open file; TRUE when it ends on a
    // record boundary.
    BOOL ReadLibraryFile(QFile& file);

    BOOL m_bUserFileDamaged = FALSE;
};

// The rehearsal-mark style that old streams lack.
tagETextStyle MakeRehearsalMarksStyle();

} // namespace tv
