#pragma once
// The text of an XML document built in memory: a byte array that grows, and
// the elements whose end tags are still to be written.

#include "Mac/MacMFC/String.h"

#include <memory>
#include <vector>

namespace tv {

class CXmlTextWriter {
public:
    static constexpr int INITIAL_CAPACITY = 10240;

    CXmlTextWriter();
    ~CXmlTextWriter();
    CXmlTextWriter(const CXmlTextWriter&) = delete;
    CXmlTextWriter& operator=(const CXmlTextWriter&) = delete;

    int GetLength() const { return m_nLength; }
    int GetCapacity() const { return m_nCapacity; }
    int GetDepth() const { return static_cast<int>(m_openElements.size()); }

private:
    struct OpenElement {
        CString name;
        bool startTagClosed = false;
        bool empty = false;
        bool hasChildren = false;
    };

    std::unique_ptr<char[]> m_pText;          // the first m_nLength bytes hold the document
    int m_nLength = 0;
    int m_nCapacity = 0;
    std::vector<OpenElement> m_openElements;  // the innermost last
};

} // namespace tv
