#pragma once
// The lines of a text-bearing chunk as 32-bit characters, with the index of
// the text style they are drawn in (1 lyric, 2 title, 3 composer, 4 part
// name, 5 rehearsal marks ...).

#include "Mac/MacMFC/String.h"

#include <string>
#include <vector>

namespace tv {

class CZuzReader;
class CZuzWriter;

class CChunkTextList {
public:
    // One empty line of style 0.
    CChunkTextList();
    // One line of the style.
    CChunkTextList(const std::u32string& text, int nKind);

    void AddItem(const std::u32string& text) { m_lines.push_back(text); }
    // The UTF-8 text as a new last line.
    void AppendLine(const CString& strText);
    // A copy of the line; an index outside the list gives the nearest
    // line, an empty list an empty line.
    std::u32string GetItem(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_lines.size()); }
    // The style index.
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind) { m_nKind = nKind; }
    const std::vector<std::u32string>& GetLines() const { return m_lines; }

    // Editing of a valid line; a position past the line's end throws
    // std::out_of_range (InsertChar limits it to the line).
    void InsertChar(int nPosition, int nLine, char32_t ch);
    // A position below 0 counts as 0; at the line's end nothing goes.
    void EraseChar(int nPosition, int nLine);
    // The rest of the line from the position becomes a new line after it.
    void SplitLine(int nPosition, int nLine);
    // The next line joins the end of this one; nothing for the last line.
    void JoinLine(int nLine);
    // Every line is empty.
    static BOOL IsEmpty(const CChunkTextList& list);

    // Style (2 bytes; in streams below 586 an index above 4 is raised by
    // one, for the rehearsal-marks style that came in at 5), line count
    // (2 bytes) and the lines as UTF-8 strings. A count the stream cannot
    // hold marks it damaged and leaves the list empty.
    void Read(CZuzReader& reader);
    void Write(CZuzWriter& writer) const;

    bool operator==(const CChunkTextList&) const = default;

private:
    std::vector<std::u32string> m_lines;
    int m_nKind = 0;
};

} // namespace tv
