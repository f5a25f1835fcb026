#pragma once
// Exceptions of symbol location, thrown and caught by value. The index
// family is a root of its own: a handler of the general failures does not
// catch it.

#include "Mac/MacMFC/String.h"

namespace tv {

// An index outside what a table or manager holds.
struct CLocExc_BadNum {
    explicit CLocExc_BadNum(int nNumber) : m_nNumber(nNumber) {}
    virtual ~CLocExc_BadNum() = default;
    CLocExc_BadNum(const CLocExc_BadNum&) = default;

    virtual CString GetMessage() const;

    int m_nNumber;
};

} // namespace tv
