#pragma once
// The text of an XML document built in memory: a byte array that doubles
// when full (growing by GROWTH_STEP bytes at least), and the elements whose
// end tags are still to be written. UTF-8, CR LF line ends, one tab of
// indentation per open element; saved with one write.

#include "Mac/MacMFC/String.h"

#include <memory>
#include <vector>

namespace tv {

class CXmlTextWriter {
public:
    static constexpr int INITIAL_CAPACITY = 10240;
    static constexpr int GROWTH_STEP = 10240;

    CXmlTextWriter();
    ~CXmlTextWriter();
    CXmlTextWriter(const CXmlTextWriter&) = delete;
    CXmlTextWriter& operator=(const CXmlTextWriter&) = delete;

    int GetLength() const { return m_nLength; }
    int GetCapacity() const { return m_nCapacity; }
    int GetDepth() const { return static_cast<int>(m_openElements.size()); }
    // The document so far (GetLength() bytes, no terminating zero).
    const char* GetText() const { return m_pText.get(); }

    void WriteDeclaration(bool bStandalone);
    void WriteDocType(const char* lpszDocType);
    void WriteSeparatorComment();

    void BeginElement(const CString& name, bool bEmpty = false, bool bKeepOpen = false);
    void CloseStartTag();
    void EndElement();

    void WriteAttribute(const CString& name, const CString& value);
    void WriteIntAttribute(const CString& name, int nValue);
    void WriteDoubleAttribute(const CString& name, double dValue);
    // crColor holds red in its low byte, then green, then blue.
    void WriteColorAttribute(const CString& name, DWORD crColor);

    void WriteText(const CString& text);
    void WriteIntText(int nValue);
    void WriteTextElement(const CString& name, const CString& text);
    void WriteIntElement(const CString& name, int nValue);
    void WriteDoubleElement(const CString& name, double dValue);

    // Escapes or encodes one code point. Control characters other than tab,
    // CR and LF are not allowed in XML 1.0 and are dropped.
    void WriteChar(char32_t c);
    void NewLine();
    void AppendByte(char byte);
    void Reserve(int n);

    BOOL SaveToFile(const CString& path) const;

private:
    struct OpenElement {
        CString name;
        bool startTagClosed = false;
        bool empty = false;
        bool hasChildren = false;
    };

    void AppendBytes(const char* pBytes, int n);
    void AppendString(const char* lpsz);

    std::unique_ptr<char[]> m_pText;          // the first m_nLength bytes hold the document
    int m_nLength = 0;
    int m_nCapacity = 0;
    std::vector<OpenElement> m_openElements;  // the innermost last
};

} // namespace tv
