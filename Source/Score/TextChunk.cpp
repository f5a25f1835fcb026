/*
 * Holds styled lines of text at a position of a measure, with rehearsal marks as a variant locked
 * to one style. Edits such as SetStyle and ResetStyle change a copy of the list and hand it to
 * SetText, whose atom stores it through the virtual SetTextDirect; that override is where a
 * rehearsal mark enforces its style. Measure has to run before LayoutInRow gives a box with any
 * extent, because the layout only uses the stored width and height. Copies are built by
 * CopyTextTo, which also translates the style for the target.
 */
#include "Score/TextChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/PasteOptions.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Score.h"
#include "Score/ToolFlags.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// Streams from this version on store a rehearsal mark as a text.
constexpr WORD ZUZ_VERSION_REHEARSAL_TEXT = 586;

// Shared by texts and rehearsal marks, which differ only in nOwnTool. Inserting needs the exact
// tool, whereas removing also works with tool id 0.
BOOL AcceptsTextTool(DWORD dwToolFlags, int nToolId, DWORD dwModifiers, int nOwnTool)
{
    if ((dwModifiers & 1) != 0 || (dwToolFlags & TOOL_FLAG_PROPERTIES) != 0)
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0 && nToolId == nOwnTool)
        return TRUE;
    return (dwToolFlags & TOOL_FLAG_REMOVE) != 0 && (nToolId == nOwnTool || nToolId == 0);
}

// Chunk must be the class that belongs to tag, since the new object is found by id and cast; a
// mismatch gives null. The id is taken first so that the recorded and the direct path create the
// chunk under the same one.
template <class Chunk>
Chunk* InsertText(COperationManager* pRecorder, CMeasure* pMeasure, LONG tag, int nPosition)
{
    if (pRecorder == nullptr || pMeasure == nullptr)
        return nullptr;
    const int nId = pRecorder->NextObjectId();
    if (pRecorder->IsRecording())
        pRecorder->RecordOperation(std::make_unique<COpMeasureChunkIns>(pMeasure, tag, nId, nPosition, 0));
    else
        InsertMeasureChunkDirectly(tag, nId, pMeasure, nPosition, 0);
    return TagCast<Chunk>(pMeasure->FindChunkById(nId));
}

} // namespace

CTextChunk::CTextChunk(int nId, LONG tag) : CMeasureSimplePosChunk(nId, tag, DEFAULT_PLACEMENT) {}

CTextChunk* CTextChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition)
{
    return InsertText<CTextChunk>(pRecorder, pMeasure, TAG_TEXT, nPosition);
}

void CTextChunk::Read(CZuzReader& reader)
{
    CMeasureSimplePosChunk::Read(reader);
    m_text.Read(reader);
}

void CTextChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureSimplePosChunk::WriteBody(writer, bCopy);
    m_text.Write(writer);
}

void CTextChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr || IsEditing())
        return;
    const CETextStyleMgr* pStyles = context.GetTextStyles();
    // Without a style table the colour falls back to 0, which is black.
    const COLORREF crStyle = pStyles != nullptr ? pStyles->GetStyle(m_text.GetKind()).crColor : 0;
    context.PushColor(nFlags | CPaintContext::COLOR_GIVEN, -1, crStyle);
    context.DrawTextBlock(pItem->GetValue(), GetPlacement(), m_text);
    context.PopColors(1);
}

BOOL CTextChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr || GetMeasure() == nullptr)
        return DeleteMeasureChunkDirectly(this);
    pRecorder->BeginOperation(IDS_DELETE_TEXT);
    // The present text is recorded unchanged in a nested step, while the chunk is still in its
    // measure. The outer step then joins it with the deletion, so one undo covers both.
    if (pRecorder->IsRecording()) {
        pRecorder->BeginOperation(IDS_CHANGE_TEXT);
        pRecorder->RecordOperation(std::make_unique<COpTextChangeData>(this, m_text));
        pRecorder->EndOperation();
    }
    const BOOL bDeleted = CMeasureSimplePosChunk::Delete(pRecorder);
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CTextChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    return AcceptsTextTool(dwToolFlags, nToolId, dwModifiers, TOOL_TEXT);
}

int CTextChunk::GetToolId() const
{
    return TOOL_TEXT;
}

void CTextChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    const int x = nXOffset + GetX();
    // At least 1, because the height is divided by it below.
    const int nSpacing = std::max(pMeasure->GetSpacingUnit(), 1);
    const int nPlacement = GetPlacement();
    // A height is turned into placement units at 512 per staff space. With height 20 and spacing
    // 10 that is 1024, so a text at 0x08801000 reaches down to 0x08800C00. An unmeasured text has
    // width -1 and height 0 and gets an empty box at x.
    rowItems.push_back(pool.NewItem(this, x, x + std::max(m_nWidth, 0), nPlacement - m_nHeight * 512 / nSpacing,
                                    nPlacement, x));
}

void CTextChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap*,
                               const CPasteOptions* pOptions, int nPositionOffset)
{
    CopyTextTo(pMeasure, pRecorder, pOptions != nullptr ? pOptions->pStyleMap : nullptr,
               pOptions != nullptr ? pOptions->pUsedStyles : nullptr, nPositionOffset);
}

void CTextChunk::SetTextDirect(const CChunkTextList& list)
{
    // The caller may pass the chunk's own list, in which case there is nothing to copy.
    if (&list != &m_text)
        m_text = list;
}

CTextChunk* CTextChunk::CopyTextTo(CMeasure* pMeasure, COperationManager* pRecorder,
                                   const std::map<int, int>* pStyleMap, std::vector<int>* pUsedStyles,
                                   int nPositionOffset)
{
    if (pRecorder == nullptr || pMeasure == nullptr)
        return nullptr;
    const int nId = pRecorder->NextObjectId();
    pRecorder->RecordOperation(
        std::make_unique<COpMeasureChunkIns>(pMeasure, TAG_TEXT, nId, nPositionOffset + GetPosition(), 0));
    // The insertion only makes an empty text, so the lines, style and placement follow as
    // operations of their own on the chunk found here.
    auto* pCopy = TagCast<CTextChunk>(pMeasure->FindChunkById(nId));
    if (pCopy == nullptr)
        return nullptr;
    // A style the map does not know falls back to style 0; the lines stay.
    CChunkTextList lines = m_text;
    const auto it = pStyleMap != nullptr ? pStyleMap->find(m_text.GetKind()) : std::map<int, int>::const_iterator();
    // The null test has to come first, as without a map the iterator belongs to no container and
    // must not be compared. With a map 2 -> 7, style 2 becomes 7 and style 3 becomes 0.
    lines.SetKind(pStyleMap != nullptr && it != pStyleMap->end() ? it->second : 0);
    pRecorder->RecordOperation(std::make_unique<COpTextChangeData>(pCopy, lines));
    // Reads the style back from the copy and adds it once, so several texts of one style leave a
    // single entry.
    if (pUsedStyles != nullptr
        && std::find(pUsedStyles->begin(), pUsedStyles->end(), pCopy->m_text.GetKind()) == pUsedStyles->end())
        pUsedStyles->push_back(pCopy->m_text.GetKind());
    SetPlacementUndoable(pCopy, pRecorder, GetPlacement());
    return pCopy;
}

void CTextChunk::SetText(COperationManager* pRecorder, const CChunkTextList& list)
{
    // An unplaced text has no path to record: it is set directly.
    COpTextChangeData::ChangeInStep(GetMeasure() != nullptr ? pRecorder : nullptr, IDS_CHANGE_TEXT, this, list);
}

void CTextChunk::SetStyle(COperationManager* pRecorder, int nStyle)
{
    // Leaves early so that choosing the current style makes no undo step.
    if (nStyle == m_text.GetKind())
        return;
    CChunkTextList list = m_text;
    list.SetKind(nStyle);
    SetText(pRecorder, list);
}

void CTextChunk::ResetStyle(COperationManager* pRecorder, int nStyle)
{
    // Can be called for every text when a style is dropped: those of another style are left alone.
    if (nStyle != m_text.GetKind())
        return;
    CChunkTextList list = m_text;
    list.SetKind(0);
    SetText(pRecorder, list);
}

void CTextChunk::Measure(CDC* pDC)
{
    const CScore* pScore = GetMeasure() != nullptr ? GetMeasure()->GetScore() : nullptr;
    // Without a measure or score the drawer gets no style table. The results stay as they are
    // until the next call, so a change of text or style needs a new measurement.
    CTextDataDrawer drawer(pDC, &m_text, pScore != nullptr ? &pScore->GetTextStyles() : nullptr, 100.0, false);
    m_nHeight = drawer.GetTotalHeight();
    m_nWidth = drawer.GetMaxLineWidth();
}

// Rehearsal marks.

CRehearsalChunk::CRehearsalChunk(int nId) : CTextChunk(nId, TAG)
{
    TextList().SetKind(REHEARSAL_STYLE);
}

CRehearsalChunk::CRehearsalChunk(int nId, int k) : CTextChunk(nId, TAG)
{
    // Mark 0 is character 49, "1", so k = 2 gives 51, "3".
    TextList() = CChunkTextList(std::u32string(1, FIRST_MARK_CHARACTER + static_cast<char32_t>(k)), REHEARSAL_STYLE);
}

CRehearsalChunk* CRehearsalChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition)
{
    return InsertText<CRehearsalChunk>(pRecorder, pMeasure, TAG, nPosition);
}

void CRehearsalChunk::Read(CZuzReader& reader)
{
    // Newer streams hold a full text body. Older ones have only a number there, so the branch
    // below calls the positioned base directly; CTextChunk::Read would look for a text list that
    // is not in the stream.
    if (reader.GetVersion() >= ZUZ_VERSION_REHEARSAL_TEXT) {
        CTextChunk::Read(reader);
        SetHiddenFlag(reader.ReadByte() != 0);
        return;
    }
    CMeasureSimplePosChunk::Read(reader);
    const int k = reader.ReadWord();
    SetHiddenFlag(reader.ReadByte() != 0);
    TextList() = CChunkTextList(std::u32string(1, FIRST_MARK_CHARACTER + static_cast<char32_t>(k)), REHEARSAL_STYLE);
}

void CRehearsalChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    // Writes the newer form only, so a mark loaded from an older stream is saved as text.
    CTextChunk::WriteBody(writer, bCopy);
    writer.WriteInt(IsHidden() ? 1 : 0, 1);
}

BOOL CRehearsalChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    return AcceptsTextTool(dwToolFlags, nToolId, dwModifiers, TOOL_REHEARSAL_MARKS);
}

int CRehearsalChunk::GetToolId() const
{
    return TOOL_REHEARSAL_MARKS;
}

void CRehearsalChunk::SetTextDirect(const CChunkTextList& list)
{
    CTextChunk::SetTextDirect(list);
    // Overrides the style that came with the list: SetStyle with 2 on a mark stores its lines and
    // ends at REHEARSAL_STYLE again. It also runs when the list is the chunk's own.
    TextList().SetKind(REHEARSAL_STYLE);
}

} // namespace tv
