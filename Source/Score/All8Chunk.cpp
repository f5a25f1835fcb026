/*
 * Keeps an octave line between two markers, together with the list of stems it covers, and draws
 * it through one view per measure. RelinkStems rebuilds the stem list from the chunks of the
 * line's voice between the markers, and it runs again when the views are rebuilt or the voice
 * changes. Stems and line refer to each other, so links are made and undone through the stem's own
 * methods. The views take height and direction from the line and hold none themselves.
 */
#include "Score/All8Chunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// Half the height of the item box, applied equally above and below the line.
constexpr int OTTAVA_HIT_MARGIN = 256;

} // namespace

// Any kind other than KIND_BASSA starts at the alta height. The kind itself is kept unchecked, so
// later code has to allow for other values.
CAll8ChunkData::CAll8ChunkData(int nId, int nKind)
    : CPitchedSpannerData(TAG, nId, nKind == KIND_BASSA ? DEFAULT_HEIGHT_BASSA : DEFAULT_HEIGHT_ALTA), m_nKind(nKind)
{
}

CAll8ChunkData::~CAll8ChunkData()
{
    // Stems still linked would be left pointing at a destroyed line, so they are released along
    // with the views.
    UnlinkAllStems();
    m_views.RemoveAll();
}

void CAll8ChunkData::Read(CZuzReader& reader)
{
    // The order and widths must match WriteBody: after the shared part come two bytes of kind, one
    // signed byte of voice and four of height.
    CLongChunkData::Read(reader);
    m_nKind = reader.ReadWord();
    m_nVoice = reader.ReadSignedByte();
    m_nHeight = reader.ReadInt();
}

void CAll8ChunkData::RebuildViews()
{
    m_views.RebuildBetweenMarkers(*this, [this](int nId) { return std::make_unique<CAll8Chunk>(nId, this); });
    RelinkStems();
    LayoutViews();
}

void CAll8ChunkData::LayoutViews()
{
    m_views.LayoutBetweenMarkers(*this);
}

BOOL CAll8ChunkData::Delete(COperationManager* pRecorder, int)
{
    // Re-creation gives the kind's height: the moved one goes into the step
    // first (the shared deletion adds voice and visibility).
    const UINT nStep = IsAlta() ? IDS_DELETE_OTTAVA_ALTO : IDS_DELETE_OTTAVA_BASO;
    // Groups the height change and the deletion in one step; without a recorder the line is
    // deleted with no step around it.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(nStep);
    if (IsRecording(pRecorder))
        ChangeBasePitch(pRecorder, DEFAULT_HEIGHT_ALTA);
    const BOOL bResult = DeleteWithMarkers(pRecorder, nStep);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

void CAll8ChunkData::WriteBody(CZuzWriter& writer)
{
    CLongChunkData::WriteBody(writer);
    writer.WriteInt(m_nKind, 2);
    writer.WriteInt(m_nVoice, 1);
    writer.WriteInt(m_nHeight, 4);
}

void CAll8ChunkData::CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source)
{
    // Only the voice is taken over; kind and height stay this line's own.
    if (const auto* pSource = TagCast<CAll8ChunkData>(&source))
        ChangeVoice(pRecorder, pSource->m_nVoice);
}

void CAll8ChunkData::OnVoiceChanged()
{
    // Stems are collected by voice, so a new voice means a different set of them.
    RelinkStems();
}

void CAll8ChunkData::MarkAnchors(BOOL bFlag)
{
    for (CStemChunk* pStem : m_stems) {
        if (bFlag)
            pStem->SetMarked();
        else
            pStem->ClearMarked();
    }
}

// A kind that is neither alta nor bassa gives 0, so it shifts nothing.
int CAll8ChunkData::GetOctaveStep() const
{
    switch (m_nKind) {
    case KIND_ALTA:
        return 1;
    case KIND_BASSA:
        return -1;
    default:
        return 0;
    }
}

int CAll8ChunkData::GetToolId() const
{
    return IsAlta() ? TOOL_OTTAVA_ALTO : TOOL_OTTAVA_BASSO;
}

void CAll8ChunkData::AddStem(CStemChunk* pStem)
{
    // There is no check for duplicates: a stem added twice is listed twice, and RemoveStem takes
    // out every copy.
    m_stems.push_back(pStem);
}

void CAll8ChunkData::RemoveStem(CStemChunk* pStem)
{
    m_stems.erase(std::remove(m_stems.begin(), m_stems.end(), pStem), m_stems.end());
}

void CAll8ChunkData::UnlinkAllStems()
{
    // Loops over a copy because RemoveStem erases from m_stems, which would invalidate the loop if
    // RemoveOttavaLine called back into it.
    for (CStemChunk* pStem : std::vector<CStemChunk*>(m_stems))
        pStem->RemoveOttavaLine(this);
}

void CAll8ChunkData::RelinkStems()
{
    // Unlinking comes first, or stems that have left the range or the voice would stay linked.
    UnlinkAllStems();
    for (CDurationChunk* pChunk : CollectChunksBetweenMarkers(m_nVoice)) {
        if (auto* pStem = TagCast<CStemChunk>(pChunk))
            pStem->AddOttavaLine(this);
    }
}

BOOL CAll8ChunkData::IsFirstStemOf(const CVerticalEventChunk* pEvent) const
{
    // First and last follow the order in which stems were added, not a comparison of positions. A
    // line without stems answers FALSE for every event.
    return !m_stems.empty() && m_stems.front()->GetVerticalEvent() == pEvent;
}

BOOL CAll8ChunkData::IsLastStemOf(const CVerticalEventChunk* pEvent) const
{
    return !m_stems.empty() && m_stems.back()->GetVerticalEvent() == pEvent;
}

// Views.

CAll8Chunk::CAll8Chunk(int nId, CAll8ChunkData* pOttava) : CWholeSpannerView(nId, TAG, pOttava) {}

void CAll8Chunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CAll8ChunkData* pOttava = GetData();
    const CMeasure* pMeasure = GetMeasure();
    if (pItem == nullptr || pOttava == nullptr || pMeasure == nullptr)
        return;
    const int s = context.GetItemLineSpacing(*pItem);
    // The item stands at the view's begin x; the line is drawn in the
    // measure's coordinates, where the whole line starts before this view.
    context.PushXOrigin();
    // With an origin of 50, an item value of 300 and a begin x of 120 the origin becomes 230, so
    // what is drawn at x 120 lands at 350, the old origin plus the item's value.
    context.SetXOrigin(context.GetXOrigin() + pItem->GetValue() - GetBeginX());
    context.PushColor(nFlags | (IsSelected() ? 1 : 0), GetVoice(), 0);
    // The outer two x values span the whole line and the inner two only this view's part.
    context.DrawOctaveLine(IsFirstView(), GetBeginX() - GetWidthBefore(), GetBeginX(), GetEndX(),
                           GetEndX() + GetDistanceToEnd(s), pOttava->IsAlta(), pOttava->GetBasePitch());
    // Each push above needs its pop, or later items would be drawn with this colour and origin;
    // the early return comes before the pushes.
    context.PopColors(1);
    context.PopXOrigin();
}

BOOL CAll8Chunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // Either ottava tool matches a line of either kind, and so does tool 0.
    if ((dwToolFlags & 0x40) != 0 && (nToolId == 0 || nToolId == TOOL_OTTAVA_ALTO || nToolId == TOOL_OTTAVA_BASSO))
        return TRUE;
    return AcceptsCommonTool(dwToolFlags, nToolId);
}

int CAll8Chunk::GetToolId() const
{
    return GetData() != nullptr ? GetData()->GetToolId() : TOOL_OTTAVA_BASSO;
}

void CAll8Chunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    const CAll8ChunkData* pOttava = GetData();
    if (pOttava == nullptr)
        return;
    const int nSpacing = GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0;
    // Only the last view reaches past its end x, since the other views are followed by more of the
    // line.
    const int nOverhang = IsLastView() ? pOttava->GetEndOverhang(nSpacing) : 0;
    const int nHeight = pOttava->GetBasePitch();
    // A line at height 1000 gets a box from 744 to 1256.
    rowItems.push_back(pool.NewItem(this, nXOffset + GetBeginX(), nXOffset + GetEndX() + nOverhang,
                                    nHeight - OTTAVA_HIT_MARGIN, nHeight + OTTAVA_HIT_MARGIN, nXOffset + GetBeginX()));
}

} // namespace tv
