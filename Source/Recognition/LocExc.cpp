/*
 * Builds the message of each location exception: the class name, followed by the numbers it
 * carries in brackets where it has them. The functions are virtual, so a handler gets the thrown
 * class's text through a reference to the base, while a copy made as the base type would give the
 * base's text.
 */
#include "Recognition/LocExc.h"

namespace tv {

namespace {

// The format must hold exactly one %d, since a single int is passed for it.
CString LocExcNumberText(const char* pszFormat, int nNumber)
{
    CString strText;
    strText.Format(pszFormat, nNumber);
    return strText;
}

} // namespace

// Seen only for a subclass that brings no text of its own.
CString CLocExc::GetDescription() const
{
    return "CLocExc - unknown";
}

CString CLocExc_BadStaveParams::GetDescription() const
{
    return "CLocExc_BadStaveParams";
}

CString CLocExc_BadStaveParamsCut::GetDescription() const
{
    return "CLocExc_BadStaveParamsCut";
}

CString CLocExc_BadStaveParamsTrBuf::GetDescription() const
{
    return "CLocExc_BadStaveParamsTrBuf";
}

CString CLocExc_NoStemsInBeam::GetDescription() const
{
    return "CLocExc_NoStemsInBeam";
}

CString CLocExc_NoMemory::GetDescription() const
{
    return "CLocExc_NoMemory";
}

CString CLocExc_NoEmptyStem::GetDescription() const
{
    return "CLocExc_NoEmptyStem";
}

CString CLocExc_BadRect::GetDescription() const
{
    CString strText;
    // Gives edges, not width and height, so an empty rectangle shows by equal or reversed edges,
    // as in (5,5,5,20).
    strText.Format("CLocExc_BadRect(%d,%d,%d,%d)", m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    return strText;
}

CString CLocExc_NoEmptyNote::GetDescription() const
{
    return "CLocExc_NoEmptyNote";
}

CString CLocExc_NoEmptyNoteTry::GetDescription() const
{
    return "CLocExc_NoEmptyNoteTry";
}

CString CLocExc_NoTakenNote::GetDescription() const
{
    return "CLocExc_NoTakenNote";
}

CString CLocExc_NotRecognizedBeam::GetDescription() const
{
    return "CLocExc_NotRecognizedBeam";
}

// Starts a second family: this does not override the function of CLocExc.
CString CLocExc_BadNum::GetDescription() const
{
    return LocExcNumberText("CLocExc_BadNum(%d)", m_nNumber);
}

CString CLocExc_BadStaveParamsTrBufNum::GetDescription() const
{
    return LocExcNumberText("CLocExc_BadStaveParamsTrBufNum(%d)", m_nNumber);
}

CString CLocExc_BadNumStem::GetDescription() const
{
    return LocExcNumberText("CLocExc_BadNumStem(%d)", m_nNumber);
}

CString CLocExc_BadNumStave::GetDescription() const
{
    return LocExcNumberText("CLocExc_BadNumStave(%d)", m_nNumber);
}

CString CLocExc_BadNumNote::GetDescription() const
{
    return LocExcNumberText("CLocExc_BadNumNote(%d)", m_nNumber);
}

} // namespace tv
