/*
 * Keeps a chunk's text as UTF-32 lines, so that positions count code points, and converts to UTF-8
 * only at its edges. The editing calls change one line in place, or split and join neighbours, and
 * leave the style index alone. Read and Write use the same order: style, count, lines. Read also
 * lifts the style numbering of older streams to the present one.
 */
#include "Score/ChunkTextList.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"

#include <algorithm>

namespace tv {

namespace {

// Streams from this version on have the rehearsal-marks style at index 5.
constexpr WORD ZUZ_VERSION_REHEARSAL_STYLE = 586;
// Applies to the old numbering: a stored 5 becomes 6, while a stored 4 stays 4.
constexpr int FIRST_SHIFTED_STYLE = 5;
// The least bytes a stored line takes: its 2-byte length.
constexpr int MIN_LINE_BYTES = 2;

} // namespace

CChunkTextList::CChunkTextList() : m_lines(1) {}

CChunkTextList::CChunkTextList(const std::u32string& text, int nKind) : m_lines{text}, m_nKind(nKind) {}

void CChunkTextList::AppendLine(const CString& strText)
{
    m_lines.push_back(Utf8ToUtf32(strText.GetString()));
}

std::u32string CChunkTextList::GetItem(int nIndex) const
{
    // Without this return the upper limit of the clamp below would be -1, under its lower limit.
    if (m_lines.empty())
        return {};
    return m_lines[static_cast<size_t>(std::clamp(nIndex, 0, GetCount() - 1))];
}

void CChunkTextList::InsertChar(int nPosition, int nLine, char32_t ch)
{
    std::u32string& line = m_lines.at(static_cast<size_t>(nLine));
    line.insert(static_cast<size_t>(std::clamp(nPosition, 0, static_cast<int>(line.size()))), 1, ch);
}

void CChunkTextList::EraseChar(int nPosition, int nLine)
{
    std::u32string& line = m_lines.at(static_cast<size_t>(nLine));
    line.erase(static_cast<size_t>(std::max(nPosition, 0)), 1);
}

void CChunkTextList::SplitLine(int nPosition, int nLine)
{
    const auto nAt = static_cast<size_t>(nLine);
    // The tail is copied before anything changes, so a position past the end throws with the list
    // intact. Splitting "abcd" at 2 copies "cd" and cuts the line to 4 - 2 = 2 characters.
    std::u32string rest = m_lines.at(nAt).substr(static_cast<size_t>(std::max(nPosition, 0)));
    m_lines[nAt].resize(m_lines[nAt].size() - rest.size());
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(nAt) + 1, std::move(rest));
}

void CChunkTextList::JoinLine(int nLine)
{
    const auto nAt = static_cast<size_t>(nLine);
    if (nAt + 1 >= m_lines.size())
        return;
    m_lines[nAt] += m_lines[nAt + 1];
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(nAt) + 1);
}

BOOL CChunkTextList::IsEmpty(const CChunkTextList& list)
{
    return std::all_of(list.m_lines.begin(), list.m_lines.end(),
                       [](const std::u32string& line) { return line.empty(); });
}

void CChunkTextList::Read(CZuzReader& reader)
{
    m_nKind = reader.ReadWord();
    if (reader.GetVersion() < ZUZ_VERSION_REHEARSAL_STYLE && m_nKind >= FIRST_SHIFTED_STYLE)
        ++m_nKind;
    const int nCount = reader.ReadWord();
    m_lines.clear();
    // Checked before the resize, so that a damaged count allocates nothing: 300 lines need at
    // least 600 bytes left in the stream.
    if (!reader.Require(static_cast<LONGLONG>(nCount) * MIN_LINE_BYTES))
        return;
    m_lines.resize(static_cast<size_t>(nCount));
    for (std::u32string& line : m_lines) {
        std::string text;
        reader.ReadString(text, TEXT_ENCODING_UTF8);
        line = Utf8ToUtf32(text);
    }
}

void CChunkTextList::Write(CZuzWriter& writer) const
{
    writer.WriteInt(m_nKind, 2);
    writer.WriteInt(GetCount(), 2);
    for (const std::u32string& line : m_lines)
        writer.WriteString(Utf32ToUtf8(line), TEXT_ENCODING_UTF8);
}

} // namespace tv
