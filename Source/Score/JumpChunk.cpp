#include "Score/JumpChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"

namespace tv {

namespace {

constexpr int TOOL_SEGNO = 16467;

// Kinds 1 .. 12.
constexpr int TOOL_IDS[CJumpChunk::LAST_KIND] = {
    16462, 16464, 16463, 16465, 16466, 16467, 16470, 16471, 16472, 16473, 16559, 16560,
};

BOOL IsValidKind(int nKind)
{
    return nKind >= 1 && nKind <= CJumpChunk::LAST_KIND;
}

BOOL IsJumpTool(int nToolId)
{
    return (nToolId >= 16462 && nToolId <= 16467) || (nToolId >= 16470 && nToolId <= 16472) || nToolId == 16559
           || nToolId == 16560;
}

} // namespace

CJumpChunk::CJumpChunk(int nId, int nKind) : CChunk(MakeTag("repe"), nId), m_nKind(nKind) {}

void CJumpChunk::Read(CZuzReader& reader)
{
    CChunk::Read(reader);
    BYTE nKind = 0;
    int nBarlineId = 0;
    BYTE bHidden = 0;
    reader.ReadValue(&nKind, 1);
    reader.ReadValue(&nBarlineId, 4);
    reader.ReadValue(&m_nXOffset, 4);
    reader.ReadValue(&m_nY, 4);
    reader.ReadValue(&bHidden, 1);
    m_nKind = nKind;
    SetHiddenFlag(bHidden);
    SetBarlineRefId(nBarlineId);
}

void CJumpChunk::LinkReference(CScoreObject* pObject)
{
    const int nBarlineId = GetBarlineRefId();
    if (nBarlineId == 0 || pObject->GetTag() != MakeTag("brln") || pObject->GetObjectId() != nBarlineId)
        return;
    if (auto* pBarline = dynamic_cast<CChunk*>(pObject))
        m_pBarline = pBarline;
}

void CJumpChunk::Draw(CPaintContext&, CDisplayItem*, int, int)
{
    // The score view draws the mark from the kind.
}

BOOL CJumpChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & 0x40) != 0 && (nToolId == 0 || IsJumpTool(nToolId)))
        return TRUE;
    return (dwToolFlags & 0x10010) == 0x10010 && nToolId == 0;
}

int CJumpChunk::GetToolId() const
{
    return IsValidKind(m_nKind) ? TOOL_IDS[m_nKind - 1] : TOOL_SEGNO;
}

void CJumpChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CChunk::WriteBody(writer, bCopy);
    const BYTE nKind = static_cast<BYTE>(m_nKind);
    const int nBarlineId = m_pBarline != nullptr ? m_pBarline->GetObjectId() : GetBarlineRefId();
    const BYTE bHidden = IsHidden() ? 1 : 0;
    writer.WriteValue(&nKind, 1);
    writer.WriteValue(&nBarlineId, 4);
    writer.WriteValue(&m_nXOffset, 4);
    writer.WriteValue(&m_nY, 4);
    writer.WriteValue(&bHidden, 1);
}

void CJumpChunk::SetBarlineRefId(int nId)
{
    SetPendingOwnerId(nId);
}

int CJumpChunk::GetBarlineRefId() const
{
    const auto& lists = GetReferenceLists();
    return lists.empty() || lists.front().empty() ? 0 : lists.front().front();
}

void CJumpChunk::SetPlacement(int nY, int nXOffset)
{
    m_nY = nY;
    m_nXOffset = nXOffset;
}

BOOL CJumpChunk::IsShownAt(BOOL bRowStart, BOOL bRowEnd) const
{
    const BOOL bSign = m_nKind == kindSegno || m_nKind == kindCoda;
    if (bRowStart && !bSign && m_nKind != kindRepeatLastMeasure && IsValidKind(m_nKind))
        return FALSE;
    return !(bRowEnd && bSign);
}

std::pair<int, int> CJumpChunk::GetHorizontalExtent(int x, int nSpacing) const
{
    const int a = x + m_nXOffset;
    switch (m_nKind) {
    case kindDaCapoAlCoda:
    case kindDalSegnoAlCoda:
    case kindDaCapoAlFine:
    case kindDaCapoAlSegno:
    case kindDalSegnoAlFine:
        return {a - 9 * nSpacing, a + nSpacing};
    case kindFine:
    case kindDaCapo:
    case kindDalSegno:
        return {a - 2 * nSpacing, a + 2 * nSpacing};
    case kindToCoda:
        return {a - 7 * nSpacing, a + 3 * nSpacing};
    default:
        return {a - nSpacing, a + nSpacing};
    }
}

} // namespace tv
