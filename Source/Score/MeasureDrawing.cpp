// A measure laid out and drawn: its signs, hit items, barlines, ledger lines
// and staff lines, its texts measured, and the lyric text it holds.

#include "Score/Measure.h"

#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/EventContext.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/TextChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>

namespace tv {

namespace {

// Document setting: 1 shows a clef only in the measure that holds it.
constexpr UINT PROPERTY_CLEFS = 8254;
// Document setting: measures whose voices do not fit are highlighted.
constexpr UINT PROPERTY_DISPLAY_RHYTHMIC_ERRORS = 8252;

// The staff positions a barline's hit item spans: a step above the top line
// of a five-line staff down to a step below its bottom line.
constexpr int BARLINE_ITEM_TOP = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 9, 0);
constexpr int BARLINE_ITEM_BOTTOM = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE - 1, 0);

// A sign drawn for the measure (clef, key or time signature) over its staff
// lines, from x on; answers the item's slot.
int RegisterSign(IDisplayItemPool& pool, CChunk* pSign, const CMeasure& measure, int x, int nWidth,
                 std::vector<int>& hitItems)
{
    const int nSlot = pool.NewItem(pSign, x, x + nWidth, MakeStaffPosition(measure.GetBottomStep(), 0),
                                   MakeStaffPosition(measure.GetTopStep(), 0), x);
    hitItems.push_back(nSlot);
    return nSlot;
}

} // namespace

IPropertiesOwner* CMeasure::GetDocumentSettings() const
{
    return m_pSystem != nullptr ? m_pSystem->GetDocumentSettings() : nullptr;
}

BOOL CMeasure::IsStartClefShown() const
{
    if (m_pStartClef == nullptr)
        return FALSE;
    const IPropertiesOwner* pSettings = GetDocumentSettings();
    const BOOL bWrittenOnly = pSettings != nullptr && pSettings->GetVisibleIntOr(PROPERTY_CLEFS, 0) == 1;
    return !bWrittenOnly || m_pStartClef->GetMeasure() == this;
}

BOOL CMeasure::IsPercussion() const
{
    return m_pStaff != nullptr && m_pStaff->IsPercussion();
}

BOOL CMeasure::IsTablature() const
{
    return m_pStaff != nullptr && m_pStaff->IsTablature();
}

CClefChunk* CMeasure::GetClefAt(int x) const
{
    CClefChunk* pClef = m_pStartClef;
    for (const auto& pChunk : m_chunks) {
        if (auto* pChunkClef = TagCast<CClefChunk>(pChunk))
            pClef = pChunkClef;
        if (pChunk->GetPosition() > x)
            break;
    }
    return pClef;
}

CClefChunk* CMeasure::FindClefAtStart() const
{
    for (const auto& pChunk : m_chunks) {
        auto* pClef = TagCast<CClefChunk>(pChunk);
        if (pClef != nullptr && pClef->GetPosition() == 0)
            return pClef;
    }
    return nullptr;
}

int CMeasure::GetStringPitch(int nString, int nAdd) const
{
    if (m_pStartClef != nullptr && m_pStartClef->GetKind() == CClefChunk::kindTablature)
        return nAdd + m_pStartClef->GetStringPitch(nString);
    return nAdd + CClefChunk::GetDefaultStringPitch(m_nStaffLineCount, nString);
}

int CMeasure::GetStartClefWidth(int nLineSpacing) const
{
    return IsStartClefShown() ? CClefChunk::GetWidth(nLineSpacing, FALSE) : 0;
}

BOOL CMeasure::IsLyricLineEmpty(int nLine) const
{
    return std::none_of(m_chunks.begin(), m_chunks.end(), [nLine](const auto& pChunk) {
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        return pEvent != nullptr && !pEvent->GetLyric(nLine).text.IsEmpty();
    });
}

void CMeasure::Draw(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems, BOOL bFirstInRow,
                    BOOL bLastInRow, const tagMeasureOffsets& offsets)
{
    m_nLastDrawnX = x;
    if (bFirstInRow && IsStartClefShown() && IsDrawable(m_pStartClef)) {
        const int nSlot = RegisterSign(pool, m_pStartClef, *this, x + offsets.nClef,
                                       CClefChunk::GetWidth(nLineSpacing, FALSE), hitItems);
        // The clef is carried over from an earlier measure.
        if (m_pStartClef->GetMeasure() != this || m_pStartClef->GetPosition() != 0) {
            CDisplayItem* pItem = pool.GetItem(nSlot);
            pItem->SetFlags(pItem->GetFlags() | INHERITED_CLEF);
        }
    }
    CKeySignatureChunk* pKey = m_pKeySignature;
    if (pKey != nullptr && (bFirstInRow || pKey->GetMeasure() == this) && IsDrawable(pKey))
        RegisterSign(pool, pKey, *this, x + offsets.nKeySignature,
                     pKey->GetWidth(nLineSpacing, pKey->GetMeasure() == this), hitItems);
    CTimeSignatureChunk* pTime = GetTimeSignature();
    if (pTime != nullptr && pTime->GetSystem() == m_pSystem && IsDrawable(pTime))
        RegisterSign(pool, pTime, *this, x + offsets.nTimeSignature, pTime->GetWidth(nLineSpacing), hitItems);
    for (const auto& pChunk : m_chunks) {
        // The row's opening clef above stands for the one written here.
        if (bFirstInRow && IsA<CClefChunk>(pChunk) && pChunk->GetPosition() == 0)
            continue;
        if (IsDrawable(pChunk.get()))
            pChunk->LayoutInRow(pool, x, nLineSpacing, hitItems);
    }
    RegisterEventHits(pool, x, nLineSpacing, hitItems);
    if (bLastInRow)
        RegisterCourtesySigns(pool, x, nLineSpacing, hitItems, offsets);
}

void CMeasure::RegisterCourtesySigns(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems,
                                     const tagMeasureOffsets& offsets)
{
    if (m_pSystem == nullptr)
        return;
    // The line draws the measure as wide as the system's display width.
    const int nRight = x + m_pSystem->GetDisplayWidth();
    const CSystem* pNextSystem = m_pSystem->GetNext();
    CTimeSignatureChunk* pNextTime = pNextSystem != nullptr ? pNextSystem->GetTimeSignature() : nullptr;
    if (pNextTime != nullptr && pNextTime != GetTimeSignature() && pNextTime->IsCourtesy() && IsDrawable(pNextTime))
        RegisterSign(pool, pNextTime, *this, nRight - offsets.nCourtesyTime, pNextTime->GetWidth(nLineSpacing),
                     hitItems);
    const CMeasure* pNextMeasure = GetNextInStaff();
    CKeySignatureChunk* pNextKey = pNextMeasure != nullptr ? pNextMeasure->GetKeySignature() : nullptr;
    if (pNextKey != nullptr && pNextKey != m_pKeySignature && pNextKey->IsCourtesy() && IsDrawable(pNextKey))
        RegisterSign(pool, pNextKey, *this, nRight - offsets.nCourtesyKey, pNextKey->GetWidth(nLineSpacing, TRUE),
                     hitItems);
}

void CMeasure::DrawSystemBarline(IDisplayItemPool& pool, BOOL bLeft, int x, int nLineSpacing,
                                 std::vector<int>& hitItems, BOOL /*bDraw*/, BOOL bSelected, BOOL bExtra,
                                 const tagMeasureOffsets& offsets)
{
    // The item always names the barline: a chunkless item matches no hit
    // test, and the line draws its barlines from one row's items, so
    // whether this row is the one that draws changes nothing here.
    CBarlineChunk* pBarline = GetSystemBarline(bLeft);
    if (!IsDrawable(pBarline))
        return;
    const int nLeft = bSelected ? x : x - nLineSpacing;
    const int nRight = x + nLineSpacing + (bLeft ? offsets.nBarlineExtension : 0);
    const int nSlot = pool.NewItem(pBarline, nLeft, nRight, BARLINE_ITEM_BOTTOM, BARLINE_ITEM_TOP, x);
    pool.GetItem(nSlot)->SetFlags(CDisplayItem::flagLine | (bSelected ? CDisplayItem::flagSelectedBarline : 0)
                                  | (bExtra ? CDisplayItem::flagExtraBarline : 0));
    hitItems.push_back(nSlot);
    // A start repeat that opens the row shows its sign after the row's
    // clef and key; every row keeps it, as the line draws its barlines
    // from its last row. Inside the row the barline itself is the sign.
    if (bLeft && pBarline->IsStartRepeat()) {
        const int xRepeat = x + offsets.nRepeat;
        const int nRepeatSlot = pool.NewItem(pBarline, xRepeat - nLineSpacing, xRepeat + nLineSpacing,
                                             BARLINE_ITEM_BOTTOM, BARLINE_ITEM_TOP, xRepeat);
        pool.GetItem(nRepeatSlot)->SetFlags(CDisplayItem::flagRepeat | CDisplayItem::flagLine);
        hitItems.push_back(nRepeatSlot);
    }
}

void CMeasure::RegisterEventHits(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems)
{
    for (const auto& pChunk : m_chunks) {
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->RegisterHit(pool, x, nLineSpacing, hitItems);
    }
}

void CMeasure::DrawEventExtras(CPaintContext& context) const
{
    for (const auto& pChunk : m_chunks) {
        if (const auto* pEvent = TagCast<CVeBaseChunk>(pChunk))
            pEvent->DrawLedgerLines(context, 0);
    }
}

void CMeasure::MeasureTexts(CDC* pDC)
{
    UpdateLyricLineCount();
    for (const auto& pChunk : m_chunks) {
        if (auto* pText = TagCast<CTextChunk>(pChunk))
            pText->Measure(pDC);
        else if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->MeasureLyrics(pDC);
    }
}

void CMeasure::DrawStaff(CPaintContext& context, int nFlags, const CLayoutStaffRow*, int) const
{
    if (m_pSystem == nullptr)
        return;
    const BOOL bPlain = (nFlags & DRAW_PLAIN) != 0;
    const BOOL bHighlighted = !bPlain && (m_bMeasureSelected || m_bMeasureMarked);
    BOOL bError = FALSE;
    if (!bPlain && m_bRhythmError) {
        const IPropertiesOwner* pSettings = GetDocumentSettings();
        bError = pSettings == nullptr || pSettings->GetVisibleBoolOr(PROPERTY_DISPLAY_RHYTHMIC_ERRORS, true);
    }
    const int nWidth = m_pSystem->GetDisplayWidth();
    context.DrawStaffLines(m_nStaffLineCount, m_nFirstLineStep, m_nHiddenLineMask, nWidth, m_bRepeatLast,
                           bHighlighted, bError, FALSE);
    // A measure with notes of its own does not rest with its column: a
    // document of an old version keeps the rest of one staff in the count
    // of the whole column.
    const int nMultiRest = m_pSystem->GetMultiRest();
    if (nMultiRest > 0 && CountVerticalEvents() == 0) {
        const int nLeft = m_pSystem->GetLayoutParam(CSystem::paramLeftIndent);
        const int nRight = nWidth - m_pSystem->GetLayoutParam(CSystem::paramRightIndent);
        context.DrawMultiRestSign((nLeft + nRight) / 2, nMultiRest);
    }
}

void CMeasure::CollectLyricText(std::vector<tagLyricLineText>& lines) const
{
    for (const auto& pChunk : m_chunks) {
        auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr || pEvent->GetLyricCount() == 0)
            continue;
        const int nCount = pEvent->GetLyricCount();
        if (lines.size() < static_cast<size_t>(nCount) + 1)
            lines.resize(static_cast<size_t>(nCount) + 1);
        for (int nLine = 0; nLine < nCount; ++nLine) {
            const tagLyric lyric = pEvent->GetLyric(nLine);
            CString strText = lyric.text;
            strText.Replace(" ", "");
            strText.Replace("|", "");
            // Extenders and hyphens carry no text of their own.
            if (strText.IsEmpty() || strText == "_" || strText == "-")
                continue;
            tagLyricLineText& line = lines[static_cast<size_t>(nLine)];
            line.strText += strText;
            line.strText += (lyric.separator == ' ' || lyric.separator == '_') ? ' ' : '|';
            line.events.push_back(pEvent);
        }
    }
}

void CMeasure::CollectUsedLyricLines(std::vector<BYTE>& flags) const
{
    for (const auto& pChunk : m_chunks) {
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr)
            continue;
        for (int nLine = 0; nLine < pEvent->GetLyricCount(); ++nLine) {
            if (pEvent->GetLyric(nLine).text.IsEmpty())
                continue;
            // The caller's vector may be shorter than the lines in use.
            if (flags.size() <= static_cast<size_t>(nLine))
                flags.resize(static_cast<size_t>(nLine) + 1, 0);
            flags[static_cast<size_t>(nLine)] = 1;
        }
    }
}

void CMeasure::CollectLyricItems(std::vector<tagLyricItem>& items) const
{
    for (const auto& pChunk : m_chunks) {
        auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr)
            continue;
        for (int nLine = 0; nLine < pEvent->GetLyricCount(); ++nLine) {
            if (!pEvent->GetLyric(nLine).empty)
                items.push_back({pEvent, nLine});
        }
    }
}

CBarlineChunk* CMeasure::GetSystemBarline(BOOL bLeft) const
{
    if (m_pSystem == nullptr)
        return nullptr;
    return bLeft ? m_pSystem->GetLeftBarline() : m_pSystem->GetRightBarline();
}

} // namespace tv
