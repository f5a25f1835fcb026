#pragma once
// Exceptions of symbol location, thrown and caught by value. A loop over
// items catches CLocExc around one item and goes on with the next. The index
// family (CLocExc_BadNum and its subclasses) is a root of its own, which a
// CLocExc handler does not catch: it marks a broken invariant of the
// program, not a property of the page, and so fails the page.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"

namespace tv {

// The failures of one item; never thrown by itself.
struct CLocExc {
    CLocExc() = default;
    CLocExc(const CLocExc&) = default;
    virtual ~CLocExc() = default;

    // The class's message with its numbers formatted in.
    virtual CString GetDescription() const;
};

// A stem search on a staff whose staff parameters are not set up.
struct CLocExc_BadStaveParams : CLocExc {
    CString GetDescription() const override;
};

// The staff record behind staff parameters is missing or has fewer than
// two knots.
struct CLocExc_BadStaveParamsCut : CLocExc {
    CString GetDescription() const override;
};

// The table of a staff's work buffers is missing.
struct CLocExc_BadStaveParamsTrBuf : CLocExc {
    CString GetDescription() const override;
};

// A beam's stem list is empty where its first stem is needed.
struct CLocExc_NoStemsInBeam : CLocExc {
    CString GetDescription() const override;
};

// A per-staff block cannot be made.
struct CLocExc_NoMemory : CLocExc {
    CString GetDescription() const override;
};

// A staff's stem table is full.
struct CLocExc_NoEmptyStem : CLocExc {
    CString GetDescription() const override;
};

// A note group's rectangle is empty where it must be measured.
struct CLocExc_BadRect : CLocExc {
    explicit CLocExc_BadRect(const CRect& rect) : m_rect(rect) {}
    CString GetDescription() const override;

    CRect m_rect;
};

// A note group already holds all its noteheads.
struct CLocExc_NoEmptyNote : CLocExc {
    CString GetDescription() const override;
};

// A group's list of notehead trials is full.
struct CLocExc_NoEmptyNoteTry : CLocExc {
    CString GetDescription() const override;
};

// A notehead is to be released from a group that holds none.
struct CLocExc_NoTakenNote : CLocExc {
    CString GetDescription() const override;
};

// The beam slot asked for at a stem end is empty.
struct CLocExc_NotRecognizedBeam : CLocExc {
    CString GetDescription() const override;
};

// An index outside what a table or manager holds.
struct CLocExc_BadNum {
    explicit CLocExc_BadNum(int nNumber) : m_nNumber(nNumber) {}
    CLocExc_BadNum(const CLocExc_BadNum&) = default;
    virtual ~CLocExc_BadNum() = default;

    virtual CString GetDescription() const;

    int m_nNumber;
};

// A staff work buffer outside 0 to 10.
struct CLocExc_BadStaveParamsTrBufNum : CLocExc_BadNum {
    using CLocExc_BadNum::CLocExc_BadNum;
    CString GetDescription() const override;
};

// A stem index outside a stem table.
struct CLocExc_BadNumStem : CLocExc_BadNum {
    using CLocExc_BadNum::CLocExc_BadNum;
    CString GetDescription() const override;
};

// A page staff index above 63, or a staff without its per-staff block.
struct CLocExc_BadNumStave : CLocExc_BadNum {
    using CLocExc_BadNum::CLocExc_BadNum;
    CString GetDescription() const override;
};

// A note-group index outside the staff's note groups; carries the index
// its thrower checked.
struct CLocExc_BadNumNote : CLocExc_BadNum {
    using CLocExc_BadNum::CLocExc_BadNum;
    CString GetDescription() const override;
};

// Nothing but the virtual-table pointer: the classes are copied freely.
static_assert(sizeof(CLocExc) == sizeof(void*));

} // namespace tv
