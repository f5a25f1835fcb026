/*
 * Builds an indented UTF-8 XML document in one growing memory buffer and writes it to disk in a
 * single step. Output passes through AppendBytes, which makes room before copying, while a stack
 * of open elements supplies the indentation and the names for the end tags. An element is begun,
 * given its attributes while its start tag is open, closed with CloseStartTag, filled with text or
 * children and then ended. Asserts check most of this order, so a build without them relies on the
 * caller. Text and attribute values are escaped, but names and the document type are written as
 * given.
 */
#include "Mac/MacMFC/XmlTextWriter.h"

#include "Mac/MacMFC/TextConversion.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace tv {

namespace {

// printf-style formatting with the decimal separator forced to a point,
// whatever the locale says.
CString FormatXmlDouble(const char* lpszFormat, double dValue)
{
    CString text;
    text.Format(lpszFormat, dValue);
    // The format strings used here produce no digit grouping, so a comma can only be the decimal
    // separator: "3,1416" becomes "3.1416".
    text.Replace(',', '.');
    return text;
}

CString FormatXmlInt(int nValue)
{
    CString text;
    text.Format("%i", nValue);
    return text;
}

} // namespace

CXmlTextWriter::CXmlTextWriter()
    : m_pText(std::make_unique<char[]>(INITIAL_CAPACITY))
    , m_nCapacity(INITIAL_CAPACITY)
{
}

CXmlTextWriter::~CXmlTextWriter() = default;

// Makes room for n more bytes. The strict comparison keeps m_nLength below m_nCapacity at all
// times, so growing by at least n is enough. With 990 of 1000 bytes used, 20 more do not fit and
// the capacity becomes at least 2000.
void CXmlTextWriter::Reserve(int n)
{
    if (m_nLength + n < m_nCapacity)
        return;
    // Doubling keeps the copies of a large document linear in its size;
    // a document past the 32-bit length fails as an allocation does.
    const long long nWanted = std::max(2LL * m_nCapacity, static_cast<long long>(m_nCapacity) + std::max(n, GROWTH_STEP));
    if (static_cast<long long>(m_nLength) + n >= std::numeric_limits<int>::max())
        throw std::bad_alloc();
    const int nNewCapacity = static_cast<int>(std::min(nWanted, static_cast<long long>(std::numeric_limits<int>::max())));
    auto pNew = std::make_unique<char[]>(static_cast<size_t>(nNewCapacity));
    std::memcpy(pNew.get(), m_pText.get(), static_cast<size_t>(m_nLength));
    // The old buffer is replaced only after the copy, so a failed allocation leaves the text
    // written so far intact.
    m_pText = std::move(pNew);
    m_nCapacity = nNewCapacity;
}

// pBytes must not point into m_pText, because Reserve may free that buffer before the copy.
void CXmlTextWriter::AppendBytes(const char* pBytes, int n)
{
    Reserve(n);
    std::memcpy(m_pText.get() + m_nLength, pBytes, static_cast<size_t>(n));
    m_nLength += n;
}

void CXmlTextWriter::AppendString(const char* lpsz)
{
    AppendBytes(lpsz, static_cast<int>(std::strlen(lpsz)));
}

void CXmlTextWriter::AppendByte(char byte)
{
    AppendBytes(&byte, 1);
}

// Indents by one tab for each element on the stack, so callers must push or pop at the right
// moment: BeginElement calls this before its push and EndElement after its pop, which puts both
// tags at the same depth.
void CXmlTextWriter::NewLine()
{
    AppendString("\r\n");
    for (size_t i = 0; i < m_openElements.size(); ++i)
        AppendByte('\t');
}

void CXmlTextWriter::WriteDeclaration(bool bStandalone)
{
    AppendString(bStandalone ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                             : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n");
}

void CXmlTextWriter::WriteDocType(const char* lpszDocType)
{
    AppendString("<!DOCTYPE ");
    AppendString(lpszDocType);
    AppendString(">\r\n");
}

void CXmlTextWriter::WriteSeparatorComment()
{
    AppendString("<!--\r\n");
    AppendString(std::string(59, '=').c_str());
    AppendString("\r\n-->\r\n");
}

// With bKeepOpen the start tag stays open for attributes, and the caller must call CloseStartTag
// before adding text or children. The parent's own start tag has to be closed already.
void CXmlTextWriter::BeginElement(const CString& name, bool bEmpty, bool bKeepOpen)
{
    if (!m_openElements.empty()) {
        assert(m_openElements.back().startTagClosed);
        m_openElements.back().hasChildren = true;
    }
    NewLine();
    AppendByte('<');
    AppendString(name);
    m_openElements.push_back(OpenElement{name, false, bEmpty, false});
    if (!bKeepOpen)
        CloseStartTag();
}

void CXmlTextWriter::CloseStartTag()
{
    assert(!m_openElements.empty() && !m_openElements.back().startTagClosed);
    OpenElement& element = m_openElements.back();
    element.startTagClosed = true;
    // An empty element leaves the stack here, so EndElement must not be called for it; that would
    // end its parent instead.
    if (element.empty) {
        AppendString("/>");
        m_openElements.pop_back();
    } else {
        AppendByte('>');
    }
}

void CXmlTextWriter::EndElement()
{
    assert(!m_openElements.empty() && m_openElements.back().startTagClosed);
    // A copy, because the pop destroys the stack entry while its name is still needed.
    const OpenElement element = m_openElements.back();
    m_openElements.pop_back();
    // Only an element with children gets its end tag on a new line. One with text alone stays on a
    // single line, so no whitespace is added to its content.
    if (element.hasChildren)
        NewLine();
    AppendString("</");
    AppendString(element.name);
    AppendByte('>');
}

void CXmlTextWriter::WriteAttribute(const CString& name, const CString& value)
{
    assert(!m_openElements.empty() && !m_openElements.back().startTagClosed);
    AppendByte(' ');
    AppendString(name);
    AppendString("=\"");
    WriteText(value);
    AppendByte('"');
}

void CXmlTextWriter::WriteIntAttribute(const CString& name, int nValue)
{
    WriteAttribute(name, FormatXmlInt(nValue));
}

void CXmlTextWriter::WriteDoubleAttribute(const CString& name, double dValue)
{
    WriteAttribute(name, FormatXmlDouble("%.4lf", dValue));
}

// The lowest byte is written first, as red: 0x00FF8040 gives "#4080FF". Bits above 23 are ignored.
void CXmlTextWriter::WriteColorAttribute(const CString& name, DWORD crColor)
{
    CString text;
    text.Format("#%02X%02X%02X", static_cast<unsigned>(crColor & 0xFF),
                static_cast<unsigned>((crColor >> 8) & 0xFF), static_cast<unsigned>((crColor >> 16) & 0xFF));
    WriteAttribute(name, text);
}

// Works on whole code points rather than bytes, so WriteChar can escape or drop a character
// without splitting a multi-byte sequence.
void CXmlTextWriter::WriteText(const CString& text)
{
    // Invalid UTF-8 is read with U+FFFD in its place rather than lost whole.
    const std::string bytes(text.GetString(), static_cast<size_t>(text.GetLength()));
    const std::u32string units = Utf8ToUtf32(DecodeToUtf8(bytes, 0));
    for (const char32_t c : units)
        WriteChar(c);
}

void CXmlTextWriter::WriteIntText(int nValue)
{
    WriteText(FormatXmlInt(nValue));
}

void CXmlTextWriter::WriteTextElement(const CString& name, const CString& text)
{
    BeginElement(name, false, false);
    WriteText(text);
    EndElement();
}

void CXmlTextWriter::WriteIntElement(const CString& name, int nValue)
{
    WriteTextElement(name, FormatXmlInt(nValue));
}

// Keeps two decimals, where WriteDoubleAttribute keeps four: 2.5 is written as "2.50".
void CXmlTextWriter::WriteDoubleElement(const CString& name, double dValue)
{
    WriteTextElement(name, FormatXmlDouble("%.2lf", dValue));
}

void CXmlTextWriter::WriteChar(char32_t c)
{
    switch (c) {
    case '\n': AppendString("&#xd;"); return;
    case '"': AppendString("&quot;"); return;
    case '&': AppendString("&amp;"); return;
    case '\'': AppendString("&apos;"); return;
    case '<': AppendString("&lt;"); return;
    case '>': AppendString("&gt;"); return;
    default: break;
    }
    // XML 1.0 does not allow the other control characters, so they are dropped without a
    // replacement.
    if (c < 0x20 && c != '\t' && c != '\r')
        return;
    // Encodes the code point as UTF-8 in one to four bytes by its size: U+00E9 becomes C3 A9 and
    // U+20AC becomes E2 82 AC.
    if (c < 0x80) {
        AppendByte(static_cast<char>(c));
    } else if (c < 0x800) {
        const char bytes[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        AppendBytes(bytes, 2);
    } else if (c < 0x10000) {
        const char bytes[] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (c & 0x3F))};
        AppendBytes(bytes, 3);
    } else {
        const char bytes[] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        AppendBytes(bytes, 4);
    }
}

// Writes the buffer as it stands, without ending elements that are still open. Binary mode leaves
// the "\r\n" pairs unchanged. Opening empties an existing file, so its old content is gone even if
// the write then fails.
BOOL CXmlTextWriter::SaveToFile(const CString& path) const
{
    FILE* pFile = std::fopen(path, "w+b");
    if (pFile == nullptr)
        return FALSE;
    const size_t nWritten = std::fwrite(m_pText.get(), 1, static_cast<size_t>(m_nLength), pFile);
    // Closing flushes what is still buffered, so a full disk may show up only here. The file is
    // closed even after a short write.
    const bool bClosed = std::fclose(pFile) == 0;
    return nWritten == static_cast<size_t>(m_nLength) && bClosed;
}

} // namespace tv
