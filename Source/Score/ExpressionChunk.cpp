/*
 * Stores, draws and edits a text mark in a measure. The base class handles the position and
 * placement, while this class adds the text and keeps the chunk's width in step with it. Edits go
 * through a recorder, so that inserting, deleting and copying can be undone, and Delete and
 * CopyToMeasure do nothing without one.
 */
#include "Score/ExpressionChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/ToolFlags.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

namespace tv {

CExpressionChunk::CExpressionChunk(int nId) : CSimpleMeasureChunk(nId, TAG, DEFAULT_PLACEMENT)
{
    UpdateWidth();
}

CExpressionChunk* CExpressionChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition)
{
    return TagCast<CExpressionChunk>(CreateSimpleMeasureChunk(pRecorder, pMeasure, TAG, 0, nPosition));
}

void CExpressionChunk::Read(CZuzReader& reader)
{
    CSimpleMeasureChunk::Read(reader);
    // The text follows the base body, in the same order and encoding as WriteBody; changing one
    // side alone would misread the stream.
    reader.ReadString(m_strText, TEXT_ENCODING_UTF8);
    UpdateWidth();
}

void CExpressionChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CSimpleMeasureChunk::WriteBody(writer, bCopy);
    writer.WriteString(m_strText, TEXT_ENCODING_UTF8);
}

void CExpressionChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    // The one colour pushed here is matched by PopColors(1) below, so a return added in between
    // would leave the colour stack unbalanced.
    context.PushColor(nFlags | (IsSelected() ? CPaintContext::COLOR_SELECTED : 0), GetVoice(), 0);
    context.DrawExpression(pItem->GetValue(), GetPlacement(), m_strText);
    context.PopColors(1);
}

BOOL CExpressionChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr)
        return FALSE;
    pRecorder->BeginOperation(IDS_DELETE_EXPRESSION);
    SetUncommonNameUndoable(this, pRecorder, CString());
    UpdateWidth();
    const BOOL bDeleted = CSimpleMeasureChunk::Delete(pRecorder);
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CExpressionChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    // Modifier bit 0 accepts whatever the tool is, so it is tested before the tool flags.
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0 && (nToolId == TOOL_EXPRESSION || nToolId == 0))
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0 && nToolId == TOOL_EXPRESSION)
        return TRUE;
    if ((dwToolFlags & (TOOL_FLAG_PROPERTIES | TOOL_FLAG_PROPERTIES_DIALOG)) != 0)
        return TRUE;
    // With no tool id, insert alone is not enough: the select flag must be set too.
    return (dwToolFlags & TOOL_FLAG_INSERT) != 0 && (dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0;
}

int CExpressionChunk::GetToolId() const
{
    return TOOL_EXPRESSION;
}

void CExpressionChunk::SetUncommonName(const CString& strText)
{
    m_strText = strText;
    UpdateWidth();
}

CString CExpressionChunk::GetUncommonName() const
{
    return m_strText;
}

void CExpressionChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap*,
                                     const CPasteOptions*, int nPositionOffset)
{
    if (pRecorder == nullptr || pMeasure == nullptr)
        return;
    // The id is drawn before the insertion is recorded because it is the only handle for finding
    // the new chunk in the target measure afterwards.
    const int nId = pRecorder->NextObjectId();
    pRecorder->RecordOperation(
        std::make_unique<COpSimpleMeasureChunkIns>(pMeasure, TAG, 0, nId, nPositionOffset + GetPosition()));
    auto* pCopy = TagCast<CExpressionChunk>(pMeasure->FindChunkById(nId));
    if (pCopy == nullptr)
        return;
    SetPlacementUndoable(pCopy, pRecorder, GetPlacement());
    SetUncommonNameUndoable(pCopy, pRecorder, m_strText);
}

void CExpressionChunk::UpdateWidth()
{
    // Counts code points, not UTF-8 bytes: "più" takes four bytes but gives a width of 3.
    SetWidth(static_cast<int>(Utf8ToUtf32(m_strText.GetString()).size()));
}

} // namespace tv
