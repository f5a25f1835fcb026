/*
 * Keeps a tremolo that joins two stems, from loading and editing through layout to drawing and
 * playback. Stems enter a slot through SetStem and leave it through ReleaseStem; these two keep
 * the slots, the stem's link back and the events of the MIDI partner in step. LayoutViews stores
 * the length and the stem ends in the data object, and the views read them in Draw, so layout has
 * to come before drawing. The two free functions at the end build a tremolo from operations, so
 * that a recorder can undo it.
 */
#include "Score/LongTremoloChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTremolo.h"
#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

namespace tv {

namespace {

// The hit band of every tremolo view.
constexpr int TREMOLO_HIT_BOTTOM = 0x800F00;
constexpr int TREMOLO_HIT_TOP = 0x801000;

// The end of the stem away from its heads, from its own length.
int StemEnd(const CStemChunk* pStem)
{
    return pStem->IsStemDown() ? pStem->GetBottomY(TRUE) : pStem->GetTopY(TRUE);
}

} // namespace

CLongTremoloChunkData::CLongTremoloChunkData(int nId)
    : CTwoAnchorSpannerData(TAG, nId), m_pMidiTremolo(std::make_unique<CMidiAltTremolo>(-1))
{
    // The partner is passed as a raw pointer; m_pMidiTremolo goes on owning it for the life of the
    // tremolo.
    SyncWith(m_pMidiTremolo.get());
}

// The stems go first, while the MIDI partner still exists, because ReleaseStem takes their notes
// out of it. The views are cleared here in the body, since a view's destructor calls ForgetView on
// this object and needs it whole.
CLongTremoloChunkData::~CLongTremoloChunkData()
{
    RemoveStem(m_pSecond);
    RemoveStem(m_pFirst);
    m_views.RemoveAll();
}

void CLongTremoloChunkData::Read(CZuzReader& reader)
{
    CTwoAnchorSpannerData::Read(reader);
    // The strokes follow the base's fields as a single byte, the counterpart of WriteBody; the two
    // must change together.
    m_nStrokes = reader.ReadByte();
}

void CLongTremoloChunkData::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    auto* pStem = TagCast<CStemChunk>(pObject);
    if (pStem == nullptr) {
        CLongChunkData::LinkReference(pObject, load);
        return;
    }
    const auto& lists = GetReferenceLists();
    // A list with fewer than two ids links nothing, which also keeps the indexing below in range.
    if (lists.size() <= STEM_ID_LIST || lists[STEM_ID_LIST].size() < 2)
        return;
    // A damaged file may name a stem that names another tremolo: linking
    // it would leave that one's pointer to the stem dangling.
    const auto& stemLists = pStem->GetReferenceLists();
    if (stemLists.size() <= CStemChunk::SPANNER_ID_LIST)
        return;
    const std::vector<int>& named = stemLists[CStemChunk::SPANNER_ID_LIST];
    if (std::find(named.begin(), named.end(), GetObjectId()) == named.end())
        return;
    // The place in the id list decides the slot, not the order of loading. With ids 41 and 57,
    // stem 57 matches at slot 1 and becomes the second stem even when it is linked before 41.
    for (int nSlot = 0; nSlot < 2; ++nSlot) {
        if (lists[STEM_ID_LIST][static_cast<size_t>(nSlot)] == pStem->GetObjectId()) {
            SetStem(nSlot, pStem);
            return;
        }
    }
}

BOOL CLongTremoloChunkData::IsHidden() const
{
    if (m_pFirst == nullptr || m_pSecond == nullptr || m_pFirst->IsHidden())
        return TRUE;
    return m_pSecond->IsHidden();
}

void CLongTremoloChunkData::RebuildViews()
{
    RebuildViewsBetweenAnchors([this](int nId) { return std::make_unique<CLongTremoloChunk>(nId, this); });
}

void CLongTremoloChunkData::LayoutViews()
{
    // Without views, or while a stem stands in no measure, the length and ends of the last layout
    // stay as they are.
    if (m_views.Get().empty() || MeasureOf(m_pFirst) == nullptr || MeasureOf(m_pSecond) == nullptr)
        return;
    const int nTotal = LayOutViewRow(m_views.Get(), m_pFirst->GetLayoutX(), m_pSecond->GetLayoutX());
    // The length is at least 1, so a row that measures 0 still gives 1, while 240 stays 240.
    m_nLength = nTotal < 2 ? 1 : nTotal;
    m_nFirstEnd = StemEnd(m_pFirst);
    m_nSecondEnd = StemEnd(m_pSecond);
}

BOOL CLongTremoloChunkData::Delete(COperationManager* pRecorder, int)
{
    ChangeProperty(pRecorder, PROPERTY_STROKES, DEFAULT_STROKES);
    // The list holds stems alone, which is what the static cast in the callback relies on.
    return DeleteAfterAnchors(pRecorder, {m_pSecond, m_pFirst},
                              [this](CChunk* pStem) { RemoveStem(static_cast<CStemChunk*>(pStem)); });
}

void CLongTremoloChunkData::WriteBody(CZuzWriter& writer)
{
    CTwoAnchorSpannerData::WriteBody(writer);
    writer.WriteInt(m_nStrokes, 1);
}

int CLongTremoloChunkData::GetProperty(int nIndex) const
{
    return nIndex == PROPERTY_STROKES ? m_nStrokes : CLongChunkData::GetProperty(nIndex);
}

void CLongTremoloChunkData::SetProperty(int nIndex, int nValue)
{
    if (nIndex != PROPERTY_STROKES) {
        CLongChunkData::SetProperty(nIndex, nValue);
        return;
    }
    m_nStrokes = nValue;
    // The partner's measures are marked out of date after the new count is stored, so that
    // whatever rebuilds them finds the new value.
    m_pMidiTremolo->InvalidateMeasures();
    NotifyPlaybackChanged();
}

int CLongTremoloChunkData::GetVoice() const
{
    if (m_pFirst != nullptr)
        return m_pFirst->GetVoice();
    return m_pSecond != nullptr ? m_pSecond->GetVoice() : -1;
}

CLongChunkData* CLongTremoloChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                                 CPasteAssociationsMap* pPasteMap, int, int)
{
    // The copy starts with the default strokes. Its own count is therefore set afterwards, through
    // ChangeProperty and the same recorder, so that undo covers it too.
    CLongChunkData* pCopy = PasteWithAnchors(pStaff, pRecorder, pPasteMap, m_pFirst, m_pSecond);
    if (pCopy != nullptr)
        pCopy->ChangeProperty(pRecorder, PROPERTY_STROKES, m_nStrokes);
    return pCopy;
}

// Starts the partner's events from nothing, so repeated calls add no duplicates. Each stem gives
// the note of its last head, and a stem without heads gives none. With one slot empty the partner
// stays without events.
void CLongTremoloChunkData::RebuildMidiPartner()
{
    m_pMidiTremolo->RemoveAllEvents();
    if (m_pFirst != nullptr && m_pSecond != nullptr) {
        for (const CStemChunk* pStem : {m_pFirst, m_pSecond}) {
            if (pStem->GetLastHead() != nullptr)
                m_pMidiTremolo->AddEvent(pStem->GetLastHead()->GetMidiNote());
        }
    }
    m_pMidiTremolo->InvalidateMeasures();
}

// Fills the first slot whenever it is empty, even if the second is taken. With A and B in the
// slots, adding C releases B and gives A and C. The release comes before SetStem, which overwrites
// the slot and would lose the pointer to B.
void CLongTremoloChunkData::AddStem(CStemChunk* pStem)
{
    if (pStem == nullptr)
        return;
    if (m_pFirst == nullptr) {
        SetStem(0, pStem);
        return;
    }
    // A stem the second slot held would keep naming the tremolo and
    // playing in it.
    if (m_pSecond != nullptr && m_pSecond != pStem)
        ReleaseStem(m_pSecond);
    SetStem(1, pStem);
}

void CLongTremoloChunkData::RemoveStem(CStemChunk* pStem)
{
    // ReleaseStem takes a stem that is not the first for the second, so a stranger let through
    // here would empty the second slot.
    if (pStem == nullptr || (pStem != m_pFirst && pStem != m_pSecond))
        return;
    ReleaseStem(pStem);
}

CStemChunk* CLongTremoloChunkData::GetOtherStem(const CStemChunk* pStem) const
{
    return pStem == m_pFirst ? m_pSecond : m_pFirst;
}

BOOL CLongTremoloChunkData::IsFirstStemDown() const
{
    if (m_pFirst != nullptr)
        return m_pFirst->IsStemDown();
    return m_pSecond != nullptr && m_pSecond->IsStemDown();
}

CMidiAltTremolo* CLongTremoloChunkData::GetMidiPartner() const
{
    return m_pMidiTremolo.get();
}

// Needs a stem that is not null. The slot, the stem's link and the partner's event are set
// together; whatever the slot held before must have been released by the caller.
void CLongTremoloChunkData::SetStem(int nIndex, CStemChunk* pStem)
{
    (nIndex == 0 ? m_pFirst : m_pSecond) = pStem;
    pStem->SetTremolo(this);
    if (pStem->GetLastHead() != nullptr)
        m_pMidiTremolo->AddEvent(pStem->GetLastHead()->GetMidiNote());
    m_pMidiTremolo->InvalidateMeasures();
}

void CLongTremoloChunkData::ReleaseStem(CStemChunk* pStem)
{
    (pStem == m_pFirst ? m_pFirst : m_pSecond) = nullptr;
    // A stem that links another tremolo by now keeps that link.
    if (pStem->GetTremolo() == this)
        pStem->SetTremolo(nullptr);
    // SetStem added the last head's note, but another head may be the last one by now. Taking out
    // the notes of all heads removes the added one in either case.
    for (int i = 0; i < pStem->GetHeadCount(); ++i)
        m_pMidiTremolo->RemoveEvent(pStem->GetHead(i)->GetMidiNote());
    m_pMidiTremolo->InvalidateMeasures();
}

CLongTremoloChunkData* CreateTwoNoteTremolo(COperationManager* pRecorder, CStemChunk* pFirst, CStemChunk* pSecond)
{
    CMeasure* pMeasure = pFirst != nullptr ? pFirst->GetMeasure() : nullptr;
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (pRecorder == nullptr || pStaff == nullptr || pSecond == nullptr)
        return nullptr;
    // The id is drawn beforehand because the operation hands back no pointer: the new spanner is
    // found in the staff by this id.
    const int nId = pRecorder->NextObjectId();
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkCreate>(pStaff, CLongTremoloChunkData::TAG, nId, 0));
    auto* pTremolo = TagCast<CLongTremoloChunkData>(pStaff->FindSpannerById(nId));
    if (pTremolo == nullptr)
        return nullptr;
    // The order matters, as the first stem associated takes the first slot.
    for (CStemChunk* pStem : {pFirst, pSecond})
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pTremolo, pStem));
    return pTremolo;
}

CLongTremoloChunkData* InsertTwoNoteTremolo(COperationManager* pRecorder, CStemChunk* pStem, int nToolId)
{
    if (pRecorder == nullptr || pStem == nullptr)
        return nullptr;
    // The tool ids run on from the one for a single stroke: 16564 gives 1 and 16566 gives 3.
    const int nStrokes = nToolId - (TOOL_TWO_NOTE_TREMOLO_1 - 1);
    pRecorder->BeginOperation(IDS_INSERT_TREMOLO);
    CLongTremoloChunkData* pTremolo = pStem->GetTremolo();
    if (pTremolo == nullptr) {
        // Without a candidate pTremolo stays null, and the step opened above is still closed
        // below.
        if (CStemChunk* pNext = pStem->IsNextTremoloCandidate()) {
            for (CStemChunk* pBeamed : {pStem, pNext}) {
                // The beam is asked for anew in each turn, not fetched for both stems beforehand,
                // because deleting the first can take away a beam that both share.
                if (CBeamChunkData* pBeam = pBeamed->GetBeam())
                    pBeam->Delete(pRecorder, 0);
            }
            pTremolo = CreateTwoNoteTremolo(pRecorder, pStem, pNext);
        }
    }
    if (pTremolo != nullptr) {
        pTremolo->ChangeProperty(pRecorder, CLongTremoloChunkData::PROPERTY_STROKES, nStrokes);
        // The retimed notes move the slur ends behind them: in the step,
        // so that undo and redo put them back.
        if (CStaff* pStaff = pTremolo->GetStaff())
            pStaff->SettleSlurEnds(pRecorder);
    }
    pRecorder->EndOperation();
    // The refresh follows the end of the step, when strokes and slur ends have their final values.
    if (pTremolo != nullptr && pTremolo->GetStaff() != nullptr) {
        pTremolo->GetStaff()->RefreshSpanners();
        pTremolo->GetStaff()->UpdateSpannerAnchors();
    }
    return pTremolo;
}

// Views.

CLongTremoloChunk::CLongTremoloChunk(int nId, CLongTremoloChunkData* pTremolo) : CLongChunk(nId, TAG, pTremolo) {}

CLongTremoloChunk::~CLongTremoloChunk()
{
    // The data keeps a list of its views, and a view that goes by itself must leave it.
    if (CLongTremoloChunkData* pTremolo = GetTremolo())
        pTremolo->ForgetView(this);
}

void CLongTremoloChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CLongTremoloChunkData* pTremolo = GetTremolo();
    if (pItem == nullptr || pTremolo == nullptr || !pTremolo->IsComplete())
        return;
    // The item stands at the view's begin x; the strokes are drawn in the
    // measure's coordinates, where the whole tremolo starts before this view.
    context.PushXOrigin();
    // With an origin of 100, an item value of 230 and a begin x of 30, the new origin is 300. What
    // is drawn at x 30 then lands at 330, which is the old origin plus the item's value.
    context.SetXOrigin(context.GetXOrigin() + pItem->GetValue() - GetBeginX());
    context.PushColor(nFlags, pTremolo->GetVoice(), 0);
    // The begin x less the width before gives the start of the whole tremolo: a view that begins
    // at 0 with 180 before it starts the line at -180. Each view thus draws its part of one
    // continuous slope.
    context.DrawTremoloBeams(pTremolo->GetStrokes(), pTremolo->GetLength(),
                             pTremolo->GetSecondEnd() - pTremolo->GetFirstEnd(), GetBeginX() - GetWidthBefore(),
                             GetBeginX(), GetEndX(), pTremolo->GetFirstEnd(), pTremolo->IsFirstStemDown());
    // Colour and origin are popped in the reverse order of their pushes, one of each.
    context.PopColors(1);
    context.PopXOrigin();
}

BOOL CLongTremoloChunk::Delete(COperationManager* pRecorder)
{
    if (GetTremolo() != nullptr)
        GetTremolo()->Delete(pRecorder, 0);
    return TRUE;
}

int CLongTremoloChunk::GetToolId() const
{
    return 0;
}

void CLongTremoloChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    // The last argument is the value that Draw reads back with GetValue. An offset of 200 and a
    // begin x of 30 store 230.
    rowItems.push_back(pool.NewItem(this, nXOffset + GetBeginX(), nXOffset + GetEndX(), TREMOLO_HIT_BOTTOM, TREMOLO_HIT_TOP,
                                    nXOffset + GetBeginX()));
}

} // namespace tv
