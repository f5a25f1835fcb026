// The lyrics of a vertical event: one syllable per line, stored, edited
// under undo, measured and drawn with the hyphens and extender lines that
// join them to their neighbours.

#include "Score/VerticalEventChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/ChunkTextList.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Score.h"
#include "Undo/OperationManager.h"
#include "Undo/VerticalEventOperations.h"

#include <algorithm>
#include <vector>

namespace tv {

namespace {

// The text style of lyrics.
constexpr int LYRIC_TEXT_KIND = 1;

} // namespace

// A default record is an empty line. GetLyric returns one for a line the event does not have, and
// StoreLyric treats one as a removal.
tagLyric::tagLyric() : separator(' '), width(0), line(0), empty(1) {}

// The empty flag follows the text, so a lyric made from an empty string removes the line when
// stored. The width stays 0 until MeasureWidth runs.
tagLyric::tagLyric(const CString& strText, char chSeparator, int nLine)
    : text(strText), separator(chSeparator), width(0), line(nLine), empty(strText.IsEmpty() ? 1 : 0)
{
}

// The order of flag, line, separator and text must match Read. An empty record is the flag byte
// alone. The width is not written, since measuring gives it again.
void tagLyric::Write(CZuzWriter& writer) const
{
    // Read tests for exactly 1, so any non-zero flag is brought down to 1 here.
    const BYTE bEmpty = empty ? 1 : 0;
    writer.WriteValue(&bEmpty, 1);
    if (bEmpty)
        return;
    const BYTE nLine = static_cast<BYTE>(line);
    writer.WriteValue(&nLine, 1);
    writer.WriteValue(&separator, 1);
    writer.WriteString(text, TEXT_ENCODING_UTF8);
}

// The record is reset first, so both early returns leave it empty whatever it held before.
void tagLyric::Read(CZuzReader& reader)
{
    *this = tagLyric();
    if (reader.ReadByte() == 1)
        return;
    const BYTE nLine = reader.ReadByte();
    if (nLine >= CVerticalEventChunk::MAX_LYRIC_LINES) {
        reader.MarkDamaged("lyric line beyond the last");
        return;
    }
    separator = static_cast<char>(reader.ReadByte());
    reader.ReadString(text, TEXT_ENCODING_UTF8);
    line = nLine;
    empty = 0;
}

// Two filled records become one: "glo" with '-' joined by "ry" with ' ' gives "glory" with ' ',
// because the right-hand end is now the other's. An empty record takes over the other whole, its
// line number included. FALSE means there was nothing to join. After an append the width is out of
// date until measured again.
BOOL tagLyric::Join(const tagLyric& other)
{
    if (empty && other.empty)
        return FALSE;
    if (empty) {
        *this = other;
    } else if (!other.empty) {
        text += other.text;
        separator = other.separator;
    }
    return TRUE;
}

void tagLyric::MeasureWidth(CDC* pDC, const CETextStyleMgr* pStyles)
{
    // Hyphen and extender marks take no room, so DrawLyrics reckons the distances around them from
    // the event's own position.
    if (text == "_" || text == "-") {
        width = 0;
        return;
    }
    const CChunkTextList lines(Utf8ToUtf32(text.GetString()), LYRIC_TEXT_KIND);
    CTextDataDrawer drawer(pDC, &lines, pStyles, 100.0, false);
    width = drawer.GetLineWidth(0);
}

// A copy is returned, and a line out of range gives an empty record, so callers may ask for lines
// the event does not have.
tagLyric CVerticalEventChunk::GetLyric(int nLine) const
{
    if (nLine < 0 || nLine >= GetLyricCount())
        return tagLyric();
    return m_lyrics[static_cast<size_t>(nLine)];
}

namespace {

// Line 0 is what the MIDI partner of the measure sings: a lyric event at
// the event's time, made when the event first has one.
void UpdateMidiLyric(CVerticalEventChunk& event)
{
    CMidiMeasure* pMidiMeasure = event.GetMeasure() != nullptr ? event.GetMeasure()->GetMidiMeasure() : nullptr;
    if (pMidiMeasure == nullptr)
        return;
    auto* pLyric = EventCast<CMidiLyricText>(event.GetMidiEvent());
    // Both offsets get the same tick, as a lyric marks a moment and has no length. SyncWith must
    // come before the move, which leaves pNew null; from then on the pointer AddEvent returns is
    // used.
    if (pLyric == nullptr) {
        auto pNew = std::make_unique<CMidiLyricText>(event.GetObjectId());
        const int nTicks = pMidiMeasure->ScoreUnitsToTicks(event.GetTime());
        pNew->SetOffsets(nTicks, nTicks);
        event.SyncWith(pNew.get());
        pLyric = static_cast<CMidiLyricText*>(pMidiMeasure->AddEvent(std::move(pNew)));
    }
    pLyric->SetText(event.GetLyric(0).text);
}

} // namespace

void CVerticalEventChunk::StoreLyric(const tagLyric& lyric, int nLine)
{
    if (nLine < 0 || nLine >= MAX_LYRIC_LINES)
        return;
    const size_t nOldCount = m_lyrics.size();
    if (static_cast<size_t>(nLine) >= m_lyrics.size()) {
        if (lyric.empty)
            return;
        m_lyrics.resize(static_cast<size_t>(nLine) + 1);
    }
    m_lyrics[static_cast<size_t>(nLine)] = lyric;
    // The last record of the list is not empty, and storing an empty one is what could break that.
    // Empty records further up stay, because removing them would renumber the lines below.
    if (lyric.empty)
        TrimTrailingEmptyLyrics();
    // The measure counts again when the length of this event's list changed; a mere change of text
    // does not concern it.
    if (m_lyrics.size() != nOldCount && GetMeasure() != nullptr)
        GetMeasure()->UpdateLyricLineCount();
    if (nLine == 0)
        UpdateMidiLyric(*this);
}

void CVerticalEventChunk::TrimTrailingEmptyLyrics()
{
    while (!m_lyrics.empty() && m_lyrics.back().empty)
        m_lyrics.pop_back();
}

// With a recorder the change is an operation with its own begin and end; without one it is stored
// at once and cannot be undone.
void CVerticalEventChunk::SetLyric(COperationManager* pRecorder, int nLine, const tagLyric& lyric)
{
    if (pRecorder == nullptr) {
        StoreLyric(lyric, nLine);
        return;
    }
    pRecorder->BeginOperation(IDS_SET_LYRIC);
    pRecorder->RecordOperation(std::make_unique<COpVeLyric>(this, nLine, lyric));
    pRecorder->EndOperation();
}

void CVerticalEventChunk::SetLyricText(COperationManager* pRecorder, int nLine, const CString& strText,
                                       char chSeparator)
{
    SetLyric(pRecorder, nLine, tagLyric(strText, chSeparator, nLine));
}

void CVerticalEventChunk::InsertLyricLine(COperationManager* pRecorder, int nLine)
{
    // The last line would be pushed past what a record holds.
    if (nLine < 0 || nLine >= MAX_LYRIC_LINES || GetLyricCount() >= MAX_LYRIC_LINES)
        return;
    for (int i = GetLyricCount(); i > nLine; --i) {
        tagLyric moved = GetLyric(i - 1);
        // The record carries its line number as well, and Write saves that one, so it has to
        // follow the index.
        moved.line = i;
        SetLyric(pRecorder, i, moved);
    }
    SetLyric(pRecorder, nLine, tagLyric());
}

void CVerticalEventChunk::DeleteLyricLine(COperationManager* pRecorder, int nLine)
{
    const std::vector<tagLyric> old = m_lyrics;
    const int nCount = static_cast<int>(old.size());
    for (int i = nCount - 1; i >= nLine && i >= 0; --i) {
        tagLyric moved;
        if (i + 1 < nCount) {
            moved = old[static_cast<size_t>(i) + 1];
            moved.line = i;
        }
        SetLyric(pRecorder, i, moved);
    }
}

// Unlike the length of the list, this leaves out the empty records between filled lines.
int CVerticalEventChunk::CountSyllables() const
{
    return static_cast<int>(
        std::count_if(m_lyrics.begin(), m_lyrics.end(), [](const tagLyric& lyric) { return !lyric.empty; }));
}

// DrawLyrics relies on these widths, so this has to run after a lyric changes and before the event
// is drawn.
void CVerticalEventChunk::MeasureLyrics(CDC* pDC)
{
    const CScore* pScore = GetMeasure() != nullptr ? GetMeasure()->GetScore() : nullptr;
    const CETextStyleMgr* pStyles = pScore != nullptr ? &pScore->GetTextStyles() : nullptr;
    for (tagLyric& lyric : m_lyrics)
        lyric.MeasureWidth(pDC, pStyles);
}

namespace {

// Half the width of the event's syllable on the line; 0 when it has none.
int HalfLyricWidth(const CVerticalEventChunk* pEvent, int nLine)
{
    return pEvent != nullptr && nLine < pEvent->GetLyricCount() ? pEvent->GetLyric(nLine).width / 2 : 0;
}

const CVerticalEventChunk* EventOf(const CDisplayItem* pItem)
{
    return pItem != nullptr ? TagCast<CVerticalEventChunk>(pItem->GetChunk()) : nullptr;
}

} // namespace

void CVerticalEventChunk::DrawLyrics(CPaintContext& context, const CDisplayItem& item, const CDisplayItem* pPrevious,
                                     const CDisplayItem* pNext)
{
    const CLayoutStaffRow* pRow = item.GetRow();
    const CMeasure* pFirst = pRow != nullptr ? pRow->GetFirstMeasure() : GetMeasure();
    if (pFirst == nullptr)
        return;
    // The height comes from the first measure of the row, so the lyrics of one row line up
    // whichever measure an event is in.
    const int nPosition = pFirst->GetParam(CMeasure::paramLayoutWord);
    const int x = item.GetValue();
    const CVerticalEventChunk* pNextEvent = EventOf(pNext);
    const CString strHyphen("-");
    const CString strExtender("_");
    for (int i = 0; i < GetLyricCount(); ++i) {
        const tagLyric& lyric = m_lyrics[static_cast<size_t>(i)];
        if (i == m_nLyricLineInEdit || lyric.empty)
            continue;
        // Where the next syllable starts and the previous one ends.
        const int nNextStart = pNext != nullptr ? pNext->GetValue() - HalfLyricWidth(pNextEvent, i)
                                                : x + ((pRow != nullptr ? pRow->GetWidth() : 0) - x) / 2;
        // At the edge of a row half the remaining space stands in for the neighbour: at x 700 in a
        // row 1000 wide the next start is 850. A next event at 300 with a syllable 40 wide starts
        // at 280.
        int nPreviousEnd = pPrevious != nullptr ? pPrevious->GetValue() + HalfLyricWidth(EventOf(pPrevious), i) : x / 2;
        const int nEnd = x + lyric.width / 2;
        if (lyric.text != strExtender) {
            context.DrawLyricSyllable(x, nPosition, i, 0, lyric.text);
            const BOOL bNextIsHyphen = pNextEvent != nullptr && pNextEvent->GetLyric(i).text == strHyphen;
            // The hyphen goes in the middle of the gap: an end at 120 and a next start at 280 put
            // it at 200. It is left out when this or the next text is itself a hyphen, which would
            // double it, but the last event of a row draws it regardless.
            if (lyric.separator == '-' && (pNext == nullptr || (lyric.text != strHyphen && !bNextIsHyphen)))
                context.DrawLyricSyllable((nEnd + nNextStart) / 2, nPosition, i, 0, strHyphen);
        } else {
            // An extender runs from the end of the last syllable sung on
            // the line, when that one shows in this row.
            const CVerticalEventChunk* pSung = GetPreviousEvent(FALSE, FALSE);
            // Events without a record on this line are passed over. An earlier extender ends the
            // search too; its width is 0, so this piece joins on at that event's position.
            while (pSung != nullptr && (i >= pSung->GetLyricCount() || pSung->GetLyric(i).empty))
                pSung = pSung->GetPreviousEvent(FALSE, FALSE);
            const int nSungItem = pSung != nullptr && pRow != nullptr ? pRow->FindLyricItem(pSung) : -1;
            if (const CDisplayItem* pSungItem = nSungItem >= 0 ? pRow->GetPools().items.Get(nSungItem) : nullptr)
                nPreviousEnd = pSungItem->GetValue() + HalfLyricWidth(pSung, i);
            context.DrawLyricExtender(nPreviousEnd, x, nPosition, i, 0, strExtender, FALSE);
        }
        if (pNext == nullptr && lyric.separator == '_')
            context.DrawLyricExtender(nEnd, nNextStart, nPosition, i, 0, strExtender, FALSE);
    }
}

void CVerticalEventChunk::AddLyricPositionHotSpot(CChunk* pChunk, IHotSpotPool& pool, std::vector<int>& rowSlots,
                                                  const CDisplayItem& item)
{
    const CLayoutStaffRow* pRow = item.GetRow();
    if (pChunk == nullptr || pRow == nullptr || !pRow->HasLyricLines())
        return;
    // The same parameter gives DrawLyrics its height, so the handle sits at the height of the
    // lyrics.
    const int nValue = pRow->GetFirstMeasure()->GetParam(CMeasure::paramLayoutWord);
    rowSlots.push_back(pool.NewHotSpot(pChunk, 0, nValue, HOT_SPOT_KIND_HANDLE, HOT_SPOT_LYRIC_POSITION));
}

} // namespace tv
