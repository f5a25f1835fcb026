/*
 * Implements the common part of lines that change loudness between two markers. The data object
 * collects the stems of its voice between the markers, and feeds the MIDI notes of their heads to
 * a partner object that shapes the velocities. Linking runs through the stems: RelinkStems asks
 * each stem to take the line, and the stem reports back through AddStem or RemoveStem. Moving a
 * marker or changing the voice therefore calls for a relink, while a single head joining or
 * leaving needs only the head methods. The views draw and lay out what the data object holds.
 */
#include "Score/DynamicCommonChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiCrescendo.h"
#include "MIDI/MidiNote.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/ToolFlags.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>

namespace tv {

namespace {

// Files from this version on store the voice.
constexpr WORD ZUZ_VERSION_DYNAMICS_VOICE = 524;

} // namespace

// The tags object is kept by pointer and not copied, so it must outlive every line made with it.
CDynamicCommonChunkData::CDynamicCommonChunkData(int nId, const ChunkTypes& types, int nKind)
    : CViewedSpannerData(types.GetDataTag(), nId), m_pTypes(&types), m_nKind(nKind),
      m_pMidiPartner(std::make_unique<CMidiCrescendo>(-1))
{
    // Done in the body, once the partner exists and the voice and pitch have their default values.
    SyncWith(m_pMidiPartner.get());
}

CDynamicCommonChunkData::~CDynamicCommonChunkData()
{
    m_views.RemoveAll();
    // Runs in the body because unlinking still takes notes out of the partner, and members are
    // destroyed only after the body ends. The stems have to be alive as well.
    UnlinkAllStems();
}

CDynamicCommonChunkData* CDynamicCommonChunkData::Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin,
                                                         CMeasure* pEnd, int nEnd, const ChunkTypes& types,
                                                         int nKind)
{
    // The tag chooses the concrete class and the kind travels as the creation parameter. The cast
    // passes a null result on to the caller.
    return TagCast<CDynamicCommonChunkData>(
        CreateSpannerWithMarkers(pRecorder, types.GetDataTag(), pBegin, nBegin, pEnd, nEnd, nKind));
}

void CDynamicCommonChunkData::Read(CZuzReader& reader)
{
    CLongChunkData::Read(reader);
    // Older files have no voice byte, so a fresh object keeps ALL_VOICES. The byte is read as
    // signed because that value is -1, stored as 0xFF.
    if (reader.GetVersion() >= ZUZ_VERSION_DYNAMICS_VOICE)
        m_nVoice = reader.ReadSignedByte();
    m_nKind = reader.ReadInt();
    m_nBasePitch = reader.ReadInt();
}

void CDynamicCommonChunkData::WriteBody(CZuzWriter& writer)
{
    CLongChunkData::WriteBody(writer);
    // Written without a version check, so the output has the layout that Read expects from version
    // 524 on.
    writer.WriteInt(m_nVoice, 1);
    writer.WriteInt(m_nKind, 4);
    writer.WriteInt(m_nBasePitch, 4);
}

void CDynamicCommonChunkData::RebuildViews()
{
    // CreateView is virtual, so each concrete kind supplies its own view type while the placing
    // between the markers stays shared.
    m_views.RebuildBetweenMarkers(*this, [this](int nId) { return CreateView(nId); });
    RelinkStems();
    LayoutViews();
}

void CDynamicCommonChunkData::LayoutViews()
{
    m_views.LayoutBetweenMarkers(*this);
}

BOOL CDynamicCommonChunkData::HasBasePitch() const
{
    return TRUE;
}

int CDynamicCommonChunkData::GetEndOverhang(int nLineSpacing) const
{
    // Multiplying before dividing keeps the extra eighth in integer arithmetic: a spacing of 100
    // gives 112, whereas 9 / 8 taken first would give 1 and lose it.
    return nLineSpacing * 9 / 8;
}

CLongChunkData* CDynamicCommonChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                                   CPasteAssociationsMap* pPasteMap, int, int nOffset)
{
    return PasteWithMarkers(pStaff, pRecorder, pPasteMap, nOffset);
}

void CDynamicCommonChunkData::OnVoiceChanged()
{
    // SetVoice only stores the number. The stems linked so far belong to the old voice until this
    // relink replaces them.
    RelinkStems();
}

void CDynamicCommonChunkData::RebuildMidiPartner()
{
    // Emptied first, so that notes whose heads are gone drop out and none is entered twice. Stems
    // with one, two and one heads leave four events.
    m_pMidiPartner->RemoveAllEvents();
    for (const CStemChunk* pStem : m_stems) {
        for (int i = 0; i < pStem->GetHeadCount(); ++i)
            m_pMidiPartner->AddEvent(pStem->GetHead(i)->GetMidiNote());
    }
    // Must come after the refill, because it finds the measures to rebuild through the notes the
    // partner holds now.
    InvalidatePlayback();
}

void CDynamicCommonChunkData::MarkAnchors(BOOL bFlag)
{
    for (CStemChunk* pStem : m_stems) {
        if (bFlag)
            pStem->SetMarked();
        else
            pStem->ClearMarked();
    }
}

void CDynamicCommonChunkData::AddStem(CStemChunk* pStem)
{
    m_stems.push_back(pStem);
    if (pStem == nullptr)
        return;
    // A chord contributes every head, so all its notes get the line's velocity change.
    for (int i = 0; i < pStem->GetHeadCount(); ++i)
        m_pMidiPartner->AddEvent(pStem->GetHead(i)->GetMidiNote());
    if (const CMeasure* pMeasure = pStem->GetMeasure())
        pMeasure->InvalidateMidiMeasure();
}

void CDynamicCommonChunkData::RemoveStem(CStemChunk* pStem)
{
    std::erase(m_stems, pStem);
    if (pStem == nullptr)
        return;
    // Takes out the notes of the heads the stem has now. A head that leaves earlier must be
    // reported through RemoveStemHead, or its note would stay behind in the partner.
    for (int i = 0; i < pStem->GetHeadCount(); ++i)
        m_pMidiPartner->RemoveEvent(pStem->GetHead(i)->GetMidiNote());
    if (const CMeasure* pMeasure = pStem->GetMeasure())
        pMeasure->InvalidateMidiMeasure();
}

void CDynamicCommonChunkData::AddStemHead(const CStemChunk* pStem, const CNoteBaseChunk* pHead)
{
    // The stem itself is already in the list; only the partner and the measure's MIDI data need to
    // learn of the new head.
    m_pMidiPartner->AddEvent(pHead->GetMidiNote());
    if (const CMeasure* pMeasure = pStem->GetMeasure())
        pMeasure->InvalidateMidiMeasure();
}

void CDynamicCommonChunkData::RemoveStemHead(const CStemChunk* pStem, const CNoteBaseChunk* pHead)
{
    m_pMidiPartner->RemoveEvent(pHead->GetMidiNote());
    if (const CMeasure* pMeasure = pStem->GetMeasure())
        pMeasure->InvalidateMidiMeasure();
}

void CDynamicCommonChunkData::UnlinkAllStems()
{
    // Iterates over a copy, because RemoveDynamicsLine comes back into RemoveStem, which erases
    // from m_stems and would invalidate the loop.
    for (CStemChunk* pStem : std::vector<CStemChunk*>(m_stems))
        pStem->RemoveDynamicsLine(this);
}

BOOL CDynamicCommonChunkData::IsFirstStemOf(const CVerticalEventChunk* pEvent) const
{
    // Relies on the list being in the order in which RelinkStems linked the stems; front and back
    // are the ends of the line only as long as that order is kept.
    return !m_stems.empty() && m_stems.front()->GetVerticalEvent() == pEvent;
}

BOOL CDynamicCommonChunkData::IsLastStemOf(const CVerticalEventChunk* pEvent) const
{
    return !m_stems.empty() && m_stems.back()->GetVerticalEvent() == pEvent;
}

void CDynamicCommonChunkData::RelinkStems()
{
    // Unlinking comes before the marker check, so a line with a missing marker, or with both ends
    // on the same one, ends up with no stems instead of its former ones.
    UnlinkAllStems();
    if (GetBeginMarker() == nullptr || GetEndMarker() == nullptr || GetBeginMarker() == GetEndMarker())
        return;
    for (CDurationChunk* pChunk : CollectChunksBetweenMarkers(m_nVoice)) {
        // The collection holds duration chunks of several types; those that are not stems have no
        // heads to offer and are passed over.
        if (auto* pStem = TagCast<CStemChunk>(pChunk))
            pStem->AddDynamicsLine(this);
    }
}

void CDynamicCommonChunkData::InvalidatePlayback()
{
    InvalidateNotesOf(*m_pMidiPartner);
}

// Views.

CDynamicCommonChunk::CDynamicCommonChunk(int nId, CDynamicCommonChunkData* pSpanner)
    : CWholeSpannerView(nId, pSpanner->GetTypes().GetViewTag(), pSpanner)
{
}

void CDynamicCommonChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CDynamicCommonChunkData* pLine = GetData();
    if (pItem == nullptr || pLine == nullptr)
        return;
    const int nColor = nFlags | (IsSelected() ? CPaintContext::COLOR_SELECTED : 0);
    const BOOL bShowLine = (nFlags & CPaintContext::COLOR_EDITING_MODES) != 0;
    const CString strText = pLine->GetUncommonName();
    // The callback receives the start and end of the span; the word is placed at the start and the
    // line runs on to the end.
    DrawOverSpan(context, *pItem, nColor, GetVoice(), [&](int nStart, int nEnd) {
        if (!strText.IsEmpty())
            context.DrawDynamicTextLine(nStart, pLine->GetBasePitch(), strText, nColor, bShowLine, nStart,
                                        GetBeginX(), GetEndX(), nEnd);
        else
            context.DrawHairpinWordLine(nStart, pLine->GetBasePitch(), pLine->IsCrescendo(), nColor, bShowLine,
                                        nStart, GetBeginX(), GetEndX(), nEnd);
    });
}

BOOL CDynamicCommonChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // Tool 0 or any tool of the dynamics line range may remove the line, whichever kind it is. The
    // remaining cases are left to the shared check.
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0
        && (nToolId == 0 || (nToolId >= TOOL_HAIRPIN_CRESCENDO && nToolId <= TOOL_LAST_DYNAMICS_LINE)))
        return TRUE;
    return AcceptsCommonTool(dwToolFlags, nToolId);
}

int CDynamicCommonChunk::GetToolId() const
{
    return GetData() != nullptr && GetData()->IsCrescendo() ? TOOL_CRESCENDO_LINE : TOOL_DECRESCENDO_LINE;
}

void CDynamicCommonChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    // The item covers three staff steps in height, from one below the base pitch to two above it.
    // Without a spanner no item is added to the row.
    if (const auto* pLine = GetData())
        AddLineItem(pool, nXOffset, pLine->GetBasePitch() - STAFF_POSITION_STEP_UNIT,
                    pLine->GetBasePitch() + 2 * STAFF_POSITION_STEP_UNIT, rowItems);
}

} // namespace tv
