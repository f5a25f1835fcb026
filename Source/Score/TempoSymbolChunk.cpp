/*
 * Puts a named tempo or a custom text into a measure and gives it a tempo for playback. The WORDS
 * table supplies the text, settings entry, fallback tempo, width and tool of a code, and the
 * constructor, GetWord, GetToolId and UpdateWidth reach it through FindWord. Edits go out through
 * the recorder, and a changed tempo comes back to SetTempoValue, which also updates the linked
 * MIDI tempo. Read and WriteBody must keep the same field order.
 */
#include "Score/TempoSymbolChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/ToolFlags.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

// A row's place in WORDS is its code minus 1, so moving a row changes what a code means.
// nDefaultTempo counts only when the setting nSetting gives no value.
struct tagTempoWord {
    const char* pszWord;
    UINT nSetting;
    int nDefaultTempo;
    int nWidth;
    int nToolId;
};

// Codes 1 .. 9.
constexpr std::array<tagTempoWord, 9> WORDS = {{
    {"Lento", 1053, 60, 5, TOOL_LENTO},
    {"Largo", 1054, 70, 5, TOOL_LENTO + 1},
    {"Adagio", 1055, 80, 6, TOOL_LENTO + 2},
    {"Andante", 1056, 90, 7, TOOL_LENTO + 3},
    {"Allegro", 1057, 120, 6, TOOL_ALLEGRO},
    {"Allegretto", 1058, 110, 8, TOOL_ALLEGRO + 1},
    {"Presto", 1059, 180, 5, TOOL_ALLEGRO + 2},
    {"Prestissimo", 1060, 210, 10, TOOL_PRESTISSIMO},
    {"a tempo", 1067, 0, 6, TOOL_A_TEMPO},
}};

const tagTempoWord* FindWord(int nCode)
{
    // Code 1 maps to index 0 and code 9 to index 8. Other codes give null, which a caller must
    // check unless it has clamped the code first.
    return nCode >= 1 && nCode <= static_cast<int>(WORDS.size()) ? &WORDS[static_cast<size_t>(nCode - 1)] : nullptr;
}

} // namespace

CTempoSymbolChunk::CTempoSymbolChunk(int nId, int nCode) : CSimpleMeasureChunk(nId, TAG, DEFAULT_PLACEMENT)
{
    // Clamping makes the dereference below valid: code 0 becomes 1 and code 12 becomes 9, both in
    // the table.
    const int nClamped = std::clamp(nCode, static_cast<int>(codeLento), static_cast<int>(codeATempo));
    SetKind(nClamped);
    const tagTempoWord& word = *FindWord(nClamped);
    // "a tempo" has the fallback 0, which GetTempo later turns into the score's tempo.
    m_nTempoValue = GetInternalSettingIntOr(word.nSetting, word.nDefaultTempo);
    UpdateWidth();
}

CTempoSymbolChunk* CTempoSymbolChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nCode,
                                             int nPosition, int nId)
{
    if (pMeasure == nullptr)
        return nullptr;
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpSimpleMeasureChunkIns>(pMeasure, TAG, nCode, nId, nPosition));
    else
        InsertSimpleMeasureChunkDirectly(TAG, nId, nCode, pMeasure, nPosition);
    // Both branches create the word under nId, so one lookup serves them; it gives null when no
    // word with that id arrived.
    return TagCast<CTempoSymbolChunk>(pMeasure->FindChunkById(nId));
}

const char* CTempoSymbolChunk::GetWord(int nCode)
{
    const tagTempoWord* pWord = FindWord(nCode);
    return pWord != nullptr ? pWord->pszWord : "";
}

void CTempoSymbolChunk::Read(CZuzReader& reader)
{
    CSimpleMeasureChunk::Read(reader);
    m_nTempoValue = reader.ReadWord();
    reader.ReadString(m_strText, TEXT_ENCODING_UTF8);
    // Read last, so this byte decides the visibility whatever the base body has set before.
    SetHiddenFlag(reader.ReadByte() != 0);
}

void CTempoSymbolChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CSimpleMeasureChunk::WriteBody(writer, bCopy);
    writer.WriteInt(m_nTempoValue, 2);
    writer.WriteString(m_strText, TEXT_ENCODING_UTF8);
    writer.WriteInt(IsHidden() ? 1 : 0, 1);
}

void CTempoSymbolChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    context.PushColor(IsSelected() ? nFlags | CPaintContext::COLOR_SELECTED : nFlags, -1, 0);
    if (HasText())
        context.DrawTempoSymbolText(pItem->GetValue(), GetPlacement(), m_strText);
    else
        context.DrawTempoSymbol(pItem->GetValue(), GetPlacement(), GetKind());
    context.PopColors(1);
}

BOOL CTempoSymbolChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr || GetMeasure() == nullptr)
        return DeleteSimpleMeasureChunkDirectly(this);
    pRecorder->BeginOperation(IDS_DELETE_SYMBOL);
    if (pRecorder->IsRecording()) {
        // These changes must come before the deletion: ChangeTempoValue drops the recorder once
        // the word has no measure. Placement and tempo are passed at their present values, while
        // the text is emptied and the hidden flag cleared.
        SetPlacementUndoable(this, pRecorder, GetPlacement());
        ChangeTempoValue(pRecorder, m_nTempoValue);
        SetUncommonNameUndoable(this, pRecorder, CString());
        SetHidden(this, pRecorder, FALSE);
    }
    const BOOL bDeleted = pRecorder->RecordOperation(std::make_unique<COpSimpleMeasureChunkDel>(this));
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CTempoSymbolChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // A remove tool with id 0 takes any tempo word. Otherwise the id has to be a tempo tool, and
    // "a tempo" is tested apart from the Lento to Prestissimo range.
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0
        && (nToolId == 0 || (nToolId >= TOOL_LENTO && nToolId <= TOOL_PRESTISSIMO) || nToolId == TOOL_A_TEMPO))
        return TRUE;
    if ((dwToolFlags & (TOOL_FLAG_PROPERTIES | TOOL_FLAG_PROPERTIES_DIALOG)) != 0)
        return TRUE;
    // Both flags are needed here, and only without a specific tool.
    return (dwToolFlags & TOOL_FLAG_INSERT) != 0 && (dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0;
}

int CTempoSymbolChunk::GetToolId() const
{
    const tagTempoWord* pWord = FindWord(GetKind());
    return pWord != nullptr ? pWord->nToolId : TOOL_ALLEGRO;
}

void CTempoSymbolChunk::SetUncommonName(const CString& strText)
{
    m_strText = strText;
    UpdateWidth();
}

CString CTempoSymbolChunk::GetUncommonName() const
{
    return m_strText;
}

void CTempoSymbolChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap*,
                                      const CPasteOptions*, int nPositionOffset)
{
    CSimpleMeasureChunk* pCopy = CopySymbolTo(pMeasure, pRecorder, nPositionOffset);
    if (pCopy == nullptr)
        return;
    // The text can be set through the base type, but the tempo value needs the cast to this class.
    SetUncommonNameUndoable(pCopy, pRecorder, m_strText);
    if (auto* pSame = TagCast<CTempoSymbolChunk>(pCopy))
        pSame->ChangeTempoValue(pRecorder, m_nTempoValue);
}

void CTempoSymbolChunk::UpdateWidth()
{
    if (!m_strText.IsEmpty()) {
        // Counts characters rather than bytes: "Größe" gives 5, although it takes 7 bytes in
        // UTF-8.
        SetWidth(static_cast<int>(Utf8ToUtf32(m_strText.GetString()).size()));
        return;
    }
    if (const tagTempoWord* pWord = FindWord(GetKind()))
        SetWidth(pWord->nWidth);
}

int CTempoSymbolChunk::GetTempo() const
{
    // A stored 90 is returned as it is; a stored 0 is looked up anew on each call, so it follows
    // the score's tempo.
    return m_nTempoValue != 0 ? m_nTempoValue : GetScoreTempo(*this);
}

void CTempoSymbolChunk::ChangeTempo(COperationManager* pRecorder, int nQuarterTempo)
{
    ChangeTempoValue(pRecorder, nQuarterTempo);
}

int CTempoSymbolChunk::GetTime() const
{
    return TimeOf(*this);
}

void CTempoSymbolChunk::MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime)
{
    MoveChunkToTime(*this, pRecorder, pBar, nTime);
}

void CTempoSymbolChunk::SetTempoValue(int nValue)
{
    m_nTempoValue = nValue;
    // Passes GetTempo() and not nValue, so that storing 0 sends the score's tempo to MIDI instead
    // of a tempo of 0.
    UpdateMidiTempo(*this, GetTempo());
}

void CTempoSymbolChunk::ChangeTempoValue(COperationManager* pRecorder, int nValue)
{
    // An unplaced word has no path to record: it is set directly.
    COpChangeTempo::Change(GetMeasure() != nullptr ? pRecorder : nullptr, this, nValue);
}

} // namespace tv
