/*
 * Implements the trill line: a data object spanning two markers, the views that draw it, and the
 * MIDI trill that carries its notes. Rebuilding the views also links the trill to the stems of its
 * voice between the markers, and the notes of added stems go to the MIDI partner. Accidental and
 * permutation level are changed through recorded operations, while the views read pitch and
 * accidental from the data whenever they draw. The stem list and the MIDI events have to stay in
 * step, so both change together in AddStem and RemoveStem.
 */
#include "Score/TrillChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrill.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <cstdlib>

namespace tv {

namespace {

// Files from these versions on store the accidental, and voice and height.
constexpr WORD ZUZ_VERSION_TRILL_ACCIDENTAL = 520;
constexpr WORD ZUZ_VERSION_TRILL_VOICE = 529;
// Half the height of a view's item box: a base pitch of 0 gives a box from -256 to 256.
constexpr int TRILL_HIT_MARGIN = 256;

// Read for each new trill, so a changed setting affects trills made later; Read replaces the value
// with the one in the file.
int ReadPermutationLevelSetting()
{
    return GetInternalSettingIntOr(CTrillChunkData::SETTING_PERMUTATION_LEVEL,
                                   CTrillChunkData::DEFAULT_PERMUTATION_LEVEL);
}

} // namespace

CTrillChunkData::CTrillChunkData(int nId)
    : CPitchedSpannerData(TAG, nId, DEFAULT_HEIGHT), m_pMidiTrill(std::make_unique<CMidiTrill>(-1)),
      m_nPermutationLevel(ReadPermutationLevelSetting())
{
    // The MIDI partner is made in the initializer list, so it exists by the time it is tied to
    // this object.
    SyncWith(m_pMidiTrill.get());
}

CTrillChunkData::~CTrillChunkData()
{
    // The stems let go while the MIDI partner is still alive, since RemoveStem takes their notes
    // out of it.
    ClearStems();
    m_views.RemoveAll();
}

// The field order must match WriteBody. A file of version 525 holds level and accidental but
// neither voice nor height; these keep the values they had before.
void CTrillChunkData::Read(CZuzReader& reader)
{
    CLongChunkData::Read(reader);
    const WORD wVersion = reader.GetVersion();
    if (wVersion >= ZUZ_VERSION_TRILL_VOICE)
        m_nVoice = reader.ReadSignedByte();
    m_nPermutationLevel = reader.ReadWord();
    if (wVersion >= ZUZ_VERSION_TRILL_ACCIDENTAL)
        m_nAccidental = reader.ReadByte();
    // The height came with the same version as the voice but stands at the end, after the
    // accidental.
    if (wVersion >= ZUZ_VERSION_TRILL_VOICE)
        m_nHeight = reader.ReadInt();
}

void CTrillChunkData::RebuildViews()
{
    // When the views could not be rebuilt, the stems stay linked as they were.
    if (!m_views.RebuildBetweenMarkers(*this, [this](int nId) { return std::make_unique<CTrillChunk>(nId, this); }))
        return;
    CollectStems();
    LayoutViews();
}

void CTrillChunkData::LayoutViews()
{
    m_views.LayoutBetweenMarkers(*this);
}

BOOL CTrillChunkData::Delete(COperationManager* pRecorder, int)
{
    // Re-creation gives the defaults: the values go into the step first
    // (the shared deletion adds voice and visibility).
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_TRILL);
    // Accidental and base pitch are brought to their defaults, but the level is recorded at its
    // present value, because a new trill takes its level from the setting. All of this has to
    // precede the deletion and lie within one operation.
    if (IsRecording(pRecorder)) {
        ChangeAccidental(pRecorder, 0);
        ChangeBasePitch(pRecorder, DEFAULT_HEIGHT);
        RecordPermutationLevel(pRecorder, GetPermutationLevel());
    }
    const BOOL bResult = DeleteWithMarkers(pRecorder, IDS_DELETE_TRILL);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

// Every field is written regardless of version: 1 + 2 + 1 + 4 = 8 bytes after the base body, in
// the order Read takes them.
void CTrillChunkData::WriteBody(CZuzWriter& writer)
{
    CLongChunkData::WriteBody(writer);
    writer.WriteInt(m_nVoice, 1);
    writer.WriteInt(m_nPermutationLevel, 2);
    writer.WriteInt(m_nAccidental, 1);
    writer.WriteInt(m_nHeight, 4);
}

void CTrillChunkData::CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source)
{
    const auto* pSource = TagCast<CTrillChunkData>(&source);
    if (pSource == nullptr)
        return;
    // Only voice and level are copied; accidental and base pitch remain this trill's own. A source
    // of another kind is ignored.
    ChangeVoice(pRecorder, pSource->m_nVoice);
    RecordPermutationLevel(pRecorder, pSource->GetPermutationLevel());
}

void CTrillChunkData::OnVoiceChanged()
{
    // The stems are chosen by voice, so those of the old voice must be replaced.
    CollectStems();
}

// Refills the MIDI partner from the heads the linked stems have now. It does not look for stems;
// CollectStems does that.
void CTrillChunkData::RebuildMidiPartner()
{
    m_pMidiTrill->RemoveAllEvents();
    for (const CStemChunk* pStem : m_stems) {
        for (int i = 0; i < pStem->GetHeadCount(); ++i)
            m_pMidiTrill->AddEvent(pStem->GetHead(i)->GetMidiNote());
    }
    m_pMidiTrill->InvalidateMeasures();
}

void CTrillChunkData::MarkAnchors(BOOL bFlag)
{
    for (CStemChunk* pStem : m_stems) {
        if (bFlag)
            pStem->SetMarked();
        else
            pStem->ClearMarked();
    }
}

// Applies the level without recording it. The MIDI measures are invalidated before playback is
// notified, so that nothing built for the old level is used.
void CTrillChunkData::SetPermutationLevel(int nLevel)
{
    m_nPermutationLevel = nLevel;
    m_pMidiTrill->InvalidateMeasures();
    NotifyPlaybackChanged();
}

void CTrillChunkData::ChangeAccidental(COperationManager* pRecorder, int nAccidental)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_CHANGE_TRILL_ACCIDENTAL);
    COpTrillChangeAccdt::Change(pRecorder, this, nAccidental);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CTrillChunkData::ChangePermutationLevel(COperationManager* pRecorder, int nLevel)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_TRILL_PROPERTIES);
    RecordPermutationLevel(pRecorder, nLevel);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

// Opens no operation of its own. Delete and ChangePermutationLevel put one around it;
// CopyPropertiesFrom leaves that to its caller.
void CTrillChunkData::RecordPermutationLevel(COperationManager* pRecorder, int nLevel)
{
    COpTrillChangeValue::Change(pRecorder, this, nLevel);
}

// Does not check for duplicates: a stem must not be linked already, or its notes would be added
// twice. CollectStems ensures this by clearing first.
void CTrillChunkData::AddStem(CStemChunk* pStem)
{
    m_stems.push_back(pStem);
    for (int i = 0; i < pStem->GetHeadCount(); ++i)
        m_pMidiTrill->AddEvent(pStem->GetHead(i)->GetMidiNote());
}

void CTrillChunkData::RemoveStem(CStemChunk* pStem)
{
    m_stems.erase(std::remove(m_stems.begin(), m_stems.end(), pStem), m_stems.end());
    for (int i = 0; i < pStem->GetHeadCount(); ++i)
        m_pMidiTrill->RemoveEvent(pStem->GetHead(i)->GetMidiNote());
}

void CTrillChunkData::ClearStems()
{
    // Walks a copy, so that RemoveStem can erase from m_stems while the loop runs.
    for (CStemChunk* pStem : std::vector<CStemChunk*>(m_stems))
        pStem->RemoveTrillLine(this);
}

void CTrillChunkData::CollectStems()
{
    // Stems that no longer lie between the markers lose their link, and those that still do are
    // not linked twice.
    ClearStems();
    for (CDurationChunk* pChunk : CollectChunksBetweenMarkers(m_nVoice)) {
        // Duration chunks that are no stems are passed over.
        if (auto* pStem = TagCast<CStemChunk>(pChunk))
            pStem->AddTrillLine(this);
    }
}

// Places the begin marker just before the nearby event. For an event at 480 the begin goes to 479,
// and an end marker in the same measure goes to 481, so the two enclose that one event. An end
// marker in another measure stays where it is.
void CTrillChunkData::SnapToEvent()
{
    CLongChunkEnd* pBegin = GetBeginMarker();
    CMeasure* pMeasure = pBegin != nullptr ? pBegin->GetMeasure() : nullptr;
    const CVerticalEventChunk* pEvent =
        pMeasure != nullptr ? pMeasure->FindVerticalEventAt(pBegin->GetPosition(), 0) : nullptr;
    // Nothing moves without a begin marker, a measure or an event, or when the event is farther
    // away than the tolerance.
    if (pEvent == nullptr || std::abs(pEvent->GetPosition() - pBegin->GetPosition()) > pMeasure->GetSnapTolerance())
        return;
    pBegin->SetPosition(pEvent->GetPosition() - 1);
    if (GetEndMarker() != nullptr && GetEndMarker()->GetMeasure() == pMeasure)
        GetEndMarker()->SetPosition(pEvent->GetPosition() + 1);
    // The markers' positions have changed, so the measure's chunk order must be restored.
    pMeasure->SortChunks();
}

CMidiTrill* CTrillChunkData::GetMidiPartner() const
{
    // The trill keeps ownership; the pointer is valid only as long as this object.
    return m_pMidiTrill.get();
}

// Views.

CTrillChunk::CTrillChunk(int nId, CTrillChunkData* pTrill) : CWholeSpannerView(nId, TAG, pTrill) {}

void CTrillChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CTrillChunkData* pTrill = GetData();
    if (pItem == nullptr || pTrill == nullptr)
        return;
    const int s = context.GetItemLineSpacing(*pItem);
    // The item stands at the view's begin x; the line is drawn in the
    // measure's coordinates, where the whole line starts before this view.
    context.PushXOrigin();
    // With an item at 700 and a view beginning at 200 the origin moves by 500, so x 200 in the
    // measure is drawn at 700.
    context.SetXOrigin(context.GetXOrigin() + pItem->GetValue() - GetBeginX());
    context.PushColor(nFlags | (IsSelected() ? CPaintContext::COLOR_SELECTED : 0), GetVoice(), 0);
    // Passes the extent of the whole line as well as that of this view, so a view can draw its
    // part of a longer trill.
    context.DrawTrill(IsFirstView(), GetBeginX() - GetWidthBefore(), GetBeginX(), GetEndX(),
                      GetEndX() + GetDistanceToEnd(s), pTrill->GetBasePitch(), pTrill->GetAccidental());
    context.PopColors(1);
    context.PopXOrigin();
}

BOOL CTrillChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    // The literal bits are those of ToolFlags.h: 1 is TOOL_MODIFIER_ACCEPT_ALL, 0x10
    // TOOL_FLAG_INSERT and 0x40 TOOL_FLAG_REMOVE.
    if ((dwModifiers & 1) != 0)
        return TRUE;
    const BOOL bAccidentalTool = nToolId == TOOL_SHARP || nToolId == TOOL_FLAT || nToolId == TOOL_NATURAL;
    if ((dwToolFlags & 0x10) != 0 && bAccidentalTool)
        return TRUE;
    // Removing works with no tool, with the trill tool or with an accidental. Other combinations
    // fall through to the common filter.
    if ((dwToolFlags & 0x40) != 0 && (nToolId == 0 || bAccidentalTool || nToolId == TOOL_TRILL))
        return TRUE;
    return AcceptsCommonTool(dwToolFlags, nToolId);
}

int CTrillChunk::GetToolId() const
{
    return TOOL_TRILL;
}

void CTrillChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    const CTrillChunkData* pTrill = GetData();
    if (pTrill == nullptr)
        return;
    const int nSpacing = GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0;
    // Only the last view reaches past its end x. Without a measure the spacing passed on is 0.
    const int nOverhang = IsLastView() ? pTrill->GetEndOverhang(nSpacing) : 0;
    const int nHeight = pTrill->GetBasePitch();
    rowItems.push_back(pool.NewItem(this, nXOffset + GetBeginX(), nXOffset + GetEndX() + nOverhang,
                                    nHeight - TRILL_HIT_MARGIN, nHeight + TRILL_HIT_MARGIN, nXOffset + GetBeginX()));
}

void CTrillChunk::ChangeAccidental(COperationManager* pRecorder, int nAccidental)
{
    if (GetData() != nullptr)
        GetData()->ChangeAccidental(pRecorder, nAccidental);
}

// Tools other than the three accidentals give accNone.
int CTrillChunk::AccidentalOfTool(int nToolId)
{
    switch (nToolId) {
    case TOOL_SHARP:
        return CNoteChunk::accSharp;
    case TOOL_FLAT:
        return CNoteChunk::accFlat;
    case TOOL_NATURAL:
        return CNoteChunk::accNatural;
    default:
        return CNoteChunk::accNone;
    }
}

} // namespace tv
