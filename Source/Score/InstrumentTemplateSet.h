#pragma once
// A score's table of instrument templates: named instruments with program,
// transposition, colour and a percussion mark, which staves refer to by
// index, and the score's naming schemes of programs and drum keys. The
// table is a plain value of fixed capacity, copied whole by undo.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Resources/ResourceIds.h"

#include <iosfwd>
#include <string>

namespace tv {

class CZuzReader;
class CZuzWriter;

constexpr int MAX_INSTRUMENT_TEMPLATES = 256;
// Field sizes with the terminating NUL.
constexpr int INSTRUMENT_NAME_SIZE = 26;
constexpr int INSTRUMENT_ABBREVIATION_SIZE = 12;
// Streams before this version carry 4 more bytes after each program.
constexpr WORD ZUZ_VERSION_SHORT_INSTRUMENT_TEMPLATE = 276;
// The user's default list in the per-user data folder.
constexpr const char* INSTRUMENT_TEMPLATES_FILE = "instemp.def";

struct CInstrumentTemplate {
    short index = 0;   // the slot's own position, kept when copied
    char name[INSTRUMENT_NAME_SIZE] = {};
    char abbreviation[INSTRUMENT_ABBREVIATION_SIZE] = {};
    short program = 0;     // for a percussion template the drum key
    short transpose = 0;   // semitones; unused for percussion
    DWORD colour = 0;      // COLORREF
    bool percussion = false;

    // The index takes no part.
    bool operator==(const CInstrumentTemplate& other) const;

    // Cut to the field, NUL-terminated.
    void SetName(const char* lpszName);
    void SetAbbreviation(const char* lpszAbbreviation);
};

// The built-in list of 69 templates in the text layout, UTF-8: German
// when the interface language is German, else English. Each name field
// holds 26 characters between its quotes, each abbreviation field 12.
std::string GetDefaultInstrumentList();

class CInstrumentTemplateSet {
public:
    short count = 0;
    short instrumentScheme = 0;   // 0 .. 6
    short drumScheme = 7;         // 7 .. 12
    CInstrumentTemplate templates[MAX_INSTRUMENT_TEMPLATES];

    // Empties the table and reads GetDefaultInstrumentList.
    void LoadBuiltIn();
    // Reads the built-in list over the table without emptying it first.
    bool ResetToBuiltIn();
    // FALSE, with the table unchanged, when the file cannot be opened.
    bool Load(const CString& strPath);
    // FALSE when the file cannot be written; a failed write leaves the old
    // file as it was.
    bool Save(const CString& strPath) const;
    // The text layout over the table. FALSE, with the table unchanged, for
    // a header count of 0 or less, a line whose number is not its position
    // (a missing line reads as number 0) or a 257th template.
    bool ParseText(std::istream& input);

    // Index of a new "Piano" template, -1 when the table is full. The colour
    // is left to the caller.
    int AddTemplate();
    // Index of the first template equal to other's template nIndex, else of
    // a copy appended here; -1 when none is equal and the table is full.
    int FindOrAddTemplate(const CInstrumentTemplateSet& other, int nIndex);
    // pIndexes receives other.count entries: where each of other's
    // templates stands here (-1 for no room).
    void MergeTemplates(const CInstrumentTemplateSet& other, int* pIndexes);
    // The first template of the program with exactly that name; -1 when
    // none.
    int FindTemplate(const char* lpszName, int nProgram) const;

    // The drum scheme is not stored: a read keeps the current one. A count
    // above 256 keeps the first 256 templates; a truncated table changes
    // nothing and leaves the reader exhausted.
    BOOL ReadZuz(CZuzReader& reader);
    BOOL WriteZuz(CZuzWriter& writer) const;

    // The table in the text layout of the default-list file.
    void WriteText(std::ostream& output) const;

private:
    // The read over this table, which keeps what it stored before a failure.
    bool ParseTextInPlace(std::istream& input);
};

} // namespace tv
