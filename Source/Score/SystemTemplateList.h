#pragma once
// The built-in system templates a new score is laid out from: presets of
// staves (instrument template, brackets, clef) and of systems per page and
// measures per system, read from ":/SysTempl.dat". Each names the score file
// under ":/templates/" that a new score starts from.

#include "Mac/MacMFC/String.h"

#include <array>
#include <vector>

namespace tv {

class CZuzReader;

struct tagSystemTemplateStaff {
    // Index 0 for any paper but A4, 1 for A4.
    std::array<int, 2> lineSpacing{};
    int templateIndex = 0;
    std::array<int, 2> staffSpacing{};
    // Three groups of three bits (member, first, last): bits 0-2 the outer
    // bracket, 4-6 an inner bracket, 8-10 the brace.
    int brackets = 0;
    int clef = 1;
    int keyOffset = 0;
};

struct CSystemTemplate {
    static constexpr int MAX_STAVES = 32;

    CString name;
    CString file;
    // Systems per page: for any paper but A4, for A4.
    std::array<int, 2> systems{};
    int staffCount = 0;
    int measures = 0;
    bool tablature = false;
    bool percussion = false;
    std::array<tagSystemTemplateStaff, MAX_STAVES> staves{};
};

class CSystemTemplateList {
public:
    static constexpr int MAX_TEMPLATES = 20;
    static constexpr const char* RESOURCE_PATH = ":/SysTempl.dat";

    // Reads the built-in list.
    CSystemTemplateList();

    // Replaces the list with the file's presets: blank-separated words, the
    // count (clamped to 0 .. 20), then per preset its name, file, the two
    // system counts, staff count, measures, "T" for tablature, "P" for
    // percussion, and per staff both line spacings, template index, both
    // staff spacings, "0x" and four hex digits of brackets, clef and key
    // offset. A file that cannot be opened leaves the list empty; a file
    // that ends early keeps the presets read completely.
    void ReadFile(const char* lpszPath);

    int GetCount() const { return m_nCount; }
    // Null out of range.
    const CSystemTemplate* GetTemplate(int nIndex) const;
    // The first preset whose name is exactly the text; -1 when none is.
    int Find(const CString& strName) const;
    // The preset a custom line-up of that many staves takes its staff data
    // from: solo part, piano, vocal and piano, quartet, and the orchestra
    // for more; -1 when the list lacks it.
    int FindByStaffCount(int nStaves) const;

private:
    std::array<CSystemTemplate, MAX_TEMPLATES> m_templates;
    int m_nCount = 0;
};

// The line-up a new score is built from: preset nPreset of the list with
// the paper's variant (A4 for paper kind 1, the other for any other kind)
// in both variant slots, and the default entry (line spacing 100, template
// 0, staff spacing 200, no brackets, clef 1, key 0) past its staves. An
// index outside the list gives one staff of defaults and 3 measures.
void FillSystemLayout(CSystemTemplate& layout, const CSystemTemplateList& list, int nPreset, int nPaperKind);

// The staff size table of documents older than version 512: slots of
// three values, of which files store the first two; the second is a staff
// height in page pixels.
struct tagLegacySizeTable {
    std::vector<std::array<short, 3>> slots;
};

// A 2-byte count and that many pairs of 2-byte values. A negative count or
// one larger than the stream holds leaves the table unchanged and answers
// FALSE, with the reader marked.
BOOL ReadLegacySizeTable(tagLegacySizeTable& table, CZuzReader& reader);

} // namespace tv
