#include "Mac/MacMFC/XmlTextWriter.h"

namespace tv {

CXmlTextWriter::CXmlTextWriter()
    : m_pText(std::make_unique<char[]>(INITIAL_CAPACITY))
    , m_nCapacity(INITIAL_CAPACITY)
{
}

CXmlTextWriter::~CXmlTextWriter() = default;

} // namespace tv
