// Editing context: spanners made over the selected notes.
#include "Score/Pagging/ScoreContext.h"

#include "Resources/ResourceIds.h"
#include "Score/AccelerandoChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BeamChunk.h"
#include "Score/DynamicCommonChunk.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongPedalChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/ChunkListManager.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/ToolPaletteState.h"
#include "Score/TupletChunk.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace tv {

namespace {

// Spanner heights in 1/256 steps of the own staff: never nearer the staff
// than 6 steps below its bottom line or above its top line.
constexpr int SPANNER_LOWEST_HEIGHT = 0x87FFA00;
// The two limits fit a staff whose bottom line is at 0x8800000: 6 steps are 0x600, and 0x87FFA00 +
// 0x600 gives that line. From 0x8800E00 the same 6 steps down give 0x8800800, the top line, 8
// steps above the bottom one.
constexpr int SPANNER_HIGHEST_HEIGHT = 0x8800E00;
// How far a spanner keeps from the notes: 3 steps, 5 for hairpins (and an
// ottava below them).
constexpr int SPANNER_DISTANCE = 768;
constexpr int HAIRPIN_DISTANCE = 1280;

// The height of a spanner below (upward rectangle) or above the notes whose
// lowest and highest points are given.
int SpannerHeight(bool bBelow, int nLowest, int nHighest, int nDistance)
{
    // The position farther from the staff wins. Below, with a distance of 768 (0x300), a lowest
    // point of 0x8800200 gives 0x87FFF00, which is too near, so the limit 0x87FFA00 is taken. A
    // lowest point of 0x87FF800 gives 0x87FF500, which is already past the limit and is kept.
    return bBelow ? std::min(nLowest - nDistance, SPANNER_LOWEST_HEIGHT)
                  : std::max(nHighest + nDistance, SPANNER_HIGHEST_HEIGHT);
}

// The rubber band the selection was made with.
bool IsDrawnUpward(const CScoreSelection& selection, const CSelectionRect* pFallback)
{
    // The selection's own band comes first and the context's is the fallback. With neither the
    // answer is false, which the callers read as above the notes.
    const CSelectionRect* pRect = selection.GetRect() != nullptr ? selection.GetRect() : pFallback;
    return pRect != nullptr && pRect->IsUpward();
}

// The selected stems of the staff in score order; empty when fewer than
// nMinimum are there.
bool GatherStems(CStemListManager& stems, const CScoreSelection& selection, const CStaff* pStaff, int nMinimum)
{
    // The count is tested twice, before and after stems of other staves are removed: three
    // selected stems with one of them on the current staff fail a minimum of 2. On failure the
    // list is left unsorted, so callers must return without reading it.
    if (stems.Collect(selection.GetChunks()) < nMinimum || stems.KeepStaff(pStaff) < nMinimum)
        return false;
    stems.Sort();
    return true;
}

// Subtypes of the spanner data made here.
constexpr int SLUR_SUBTYPE = 0;
constexpr int TUPLET_SUBTYPE = 0;
constexpr int TRILL_SUBTYPE = 0;
constexpr int PEDAL_LINE_SUBTYPE = 8;
constexpr int PEDAL_PLAIN_SUBTYPE = 7;

// A tuplet tool's numbers and text; the custom group's come from the
// palette.
struct tagTupletTool {
    int nTool;
    int nNotes;
    // Read together with nNotes: the triplet row 3, 2 means three notes in the time of two.
    int nInTimeOf;
};
// Searched by nTool in InsertSpannerOverSelection. A tool with no row here inserts nothing, apart
// from the custom group, which is handled before the search.
constexpr std::array<tagTupletTool, 6> TUPLET_TOOLS{{
    {TOOL_DUPLET, 2, 3},
    {TOOL_TRIPLET, 3, 2},
    {TOOL_QUADRUPLET, 4, 3},
    {TOOL_QUINTUPLET, 5, 4},
    {TOOL_SEXTUPLET, 6, 4},
    {TOOL_SEPTUPLET, 7, 4},
}};

// How the tuplet's stems are beamed: 0 one beam from the first to the last
// stem, 1 one beam that reaches further, 2 some beamed, 3 none.
int TupletGroupKind(const std::vector<CStemChunk*>& stems)
{
    // The list must hold at least one stem, because front() is read straight away.
    // InsertTupletOverSelection guarantees it by gathering with a minimum of 1.
    const CBeamChunkData* pBeam = stems.front()->GetBeam();
    const bool bOneBeam = pBeam != nullptr && std::all_of(stems.begin(), stems.end(), [pBeam](const CStemChunk* p) {
                              return p->GetBeam() == pBeam;
                          });
    // The beam's own ends decide between 0 and 1. A beam over four stems with a tuplet on the
    // first three gives 1, because its last stem lies outside the tuplet.
    if (bOneBeam)
        return pBeam->GetFirstStem() == stems.front() && pBeam->GetLastStem() == stems.back() ? 0 : 1;
    // Stems that are all beamed, but under different beams, also end here and give 2.
    const bool bSomeBeamed =
        std::any_of(stems.begin(), stems.end(), [](const CStemChunk* p) { return p->GetBeam() != nullptr; });
    return bSomeBeamed ? 2 : 3;
}

// The staff of the same brace group just above the staff, else just below
// it; null when neither is.
CStaff* GrandStaffPartnerOf(const CStaff* pStaff)
{
    const CSystemManager* pManager = pStaff != nullptr ? pStaff->GetOwner() : nullptr;
    if (pManager == nullptr || (pStaff->GetFlags() & CStaff::flagBraceGroup) == 0)
        return nullptr;
    const int nIndex = pManager->IndexOfStaff(pStaff);
    // The staff above is tried first, so for the middle one of three staves in a group the upper
    // neighbour is returned.
    for (const int nPartner : {nIndex - 1, nIndex + 1}) {
        // The test of nIndex is needed as well as that of nPartner: with an index of -1 the second
        // candidate would be 0, a valid staff that has nothing to do with this one.
        if (nIndex < 0 || nPartner < 0 || nPartner >= pManager->GetStaffCount())
            continue;
        CStaff* pOther = pManager->GetStaff(nPartner);
        // The flag alone is not enough, since two neighbouring staves may belong to different
        // brace groups.
        if ((pOther->GetFlags() & CStaff::flagBraceGroup) != 0 && pStaff->IsSameBraceGroup(pOther))
            return pOther;
    }
    return nullptr;
}

// The subtypes of the ottava's spanner data.
constexpr int OTTAVA_ALTO_SUBTYPE = 5;
constexpr int OTTAVA_BASSO_SUBTYPE = 6;

// Two note columns carry one arpeggio chain: the same bar and position.
bool ContinuesArpeggioColumn(const CVerticalEventChunk* pUpper, const CVerticalEventChunk* pLower)
{
    // The two columns lie on different staves, so their bars are compared through the system that
    // holds them and not as measure pointers. A column without a measure never continues a chain.
    const CMeasure* pUpperMeasure = pUpper->GetMeasure();
    const CMeasure* pLowerMeasure = pLower->GetMeasure();
    return pUpperMeasure != nullptr && pLowerMeasure != nullptr
           && pUpperMeasure->GetSystem() == pLowerMeasure->GetSystem() && pUpper->GetPosition() == pLower->GetPosition();
}

} // namespace

// Runs the insertion for each active tool over the main selection, in a fixed order. It does
// nothing without a selection, during playback or outside insert mode.
void CScoreContext::InsertSpannerOverSelection()
{
    CScoreSelection* pSelection = m_pSelection.get();
    if (pSelection == nullptr || IsPlaying() || !GetToolPaletteState().HasMode(CToolPaletteState::MODE_INSERT))
        return;
    // The direction is brought up to date first, because the insertions below read it to place the
    // spanner above or below the notes.
    if (m_pSelectionRect)
        m_pSelectionRect->UpdateDirection();
    const CToolPaletteState& tools = GetToolPaletteState();
    const BOOL bHidden = IsHiddenSymbolsMode() ? TRUE : FALSE;
    // A tuplet's offer may reset the selection; the tools after it then
    // find none.
    const auto stillSelected = [this, pSelection] { return m_pSelection.get() == pSelection; };
    // No check is needed for the first tool, as nothing has run yet that could replace the
    // selection.
    if (tools.IsToolActive(TOOL_LEGATO))
        InsertSlurOverSelection(pSelection, bHidden);
    if (stillSelected() && tools.IsToolActive(TOOL_ARPEGGIO))
        InsertArpeggioOverSelection(pSelection);
    if (const int nTool = tools.GetSelectedToolInRange(TOOL_HAIRPIN_CRESCENDO, TOOL_HAIRPIN_DECRESCENDO);
        stillSelected() && nTool != 0)
        InsertHairpinOverSelection(pSelection, nTool, bHidden);
    if (const int nTool = tools.GetSelectedToolInRange(TOOL_CRESCENDO_LINE, TOOL_DECRESCENDO_LINE);
        stillSelected() && nTool != 0)
        InsertCrescendoTextOverSelection(pSelection, nTool, bHidden);
    // The tools are asked about one at a time and the loop stops at the first hit, so at most one
    // tempo line is made.
    for (const int nTool : {TOOL_RITENUTO, TOOL_ACCELERANDO, TOOL_DECELERANDO}) {
        if (stillSelected() && tools.GetSelectedToolInRange(nTool, nTool) != 0) {
            InsertTempoLineOverSelection(pSelection, nTool, bHidden);
            break;
        }
    }
    // The septuplet is asked for separately, and only when the first range found no tool.
    int nTuplet = tools.GetSelectedToolInRange(TOOL_DUPLET, TOOL_CUSTOM_RHYTHMIC_GROUP);
    if (nTuplet == 0 && tools.GetSelectedToolInRange(TOOL_SEPTUPLET, TOOL_SEPTUPLET) != 0)
        nTuplet = TOOL_SEPTUPLET;
    if (stillSelected() && nTuplet != 0) {
        // The custom group is labelled with both numbers, such as "5:4", while the tools from the
        // table show the note count alone, such as "5".
        if (nTuplet == TOOL_CUSTOM_RHYTHMIC_GROUP) {
            const tagPaletteCustomValues& custom = PaletteCustomValues();
            const int nNotes = custom.groupDivisions;
            const int nInTimeOf = custom.groupValue;
            InsertTupletOverSelection(pSelection, nTuplet, nNotes, nInTimeOf,
                                      std::to_string(nNotes) + ":" + std::to_string(nInTimeOf), bHidden);
        } else {
            for (const tagTupletTool& entry : TUPLET_TOOLS) {
                if (entry.nTool == nTuplet)
                    InsertTupletOverSelection(pSelection, nTuplet, entry.nNotes, entry.nInTimeOf,
                                              std::to_string(entry.nNotes), bHidden);
            }
        }
    }
    if (const int nTool = tools.GetSelectedToolInRange(TOOL_OTTAVA_ALTO, TOOL_OTTAVA_BASSO);
        stillSelected() && nTool != 0)
        InsertOttavaOverSelection(pSelection, nTool, bHidden);
    if (stillSelected() && tools.IsToolActive(TOOL_TRILL))
        InsertTrillOverSelection(pSelection, bHidden);
    if (const int nTool = tools.GetSelectedToolInRange(TOOL_PEDAL_LINE, TOOL_PEDAL_LINE_PLAIN);
        stillSelected() && nTool != 0)
        InsertPedalOverSelection(pSelection, nTool, bHidden);
}

// Needs at least two stems on the staff of the current row. The slur takes its direction from the
// rubber band and no height is set here.
void CScoreContext::InsertSlurOverSelection(CScoreSelection* pSelection, BOOL bHidden)
{
    CStemListManager stems;
    if (pSelection == nullptr || m_pCurrentRow == nullptr
        || !GatherStems(stems, *pSelection, m_pCurrentRow->GetStaff(), 2))
        return;
    const bool bBelow = IsDrawnUpward(*pSelection, m_pSelectionRect.get());
    const CVerticalEventChunk* pFirst = stems.GetFirst()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = stems.GetLast()->GetVerticalEvent();
    RunCommand(IDS_INSERT_LEGATO, [&](CCommandStep& step) {
        // The markers go one position outside the first and last columns, so that both lie within
        // the span: columns at 10 and 40 give markers at 9 and 41. The other note-based spanners
        // here do the same.
        auto* pSlur = TagCast<CSlurChunkData>(CreateSpanner(TAG_SLUR, TAG_SLUR_BEGIN, TAG_SLUR_END, pFirst->GetMeasure(),
                                                           pFirst->GetPosition() - 1, pLast->GetMeasure(),
                                                           pLast->GetPosition() + 1, SLUR_SUBTYPE));
        // False tells RunCommand that the step made nothing.
        if (pSlur == nullptr)
            return false;
        pSlur->ChangeVoice(step.GetManager(), pSelection->GetCommonVoice());
        if (bHidden)
            pSlur->SetHidden(step.GetManager(), TRUE);
        pSlur->SetDirection(step.GetManager(), bBelow ? TRUE : FALSE);
        return true;
    });
}

// Makes a hairpin over two or more stems of the current staff, with a hidden copy on the other
// staff of a brace group where one applies.
void CScoreContext::InsertHairpinOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden)
{
    CStemListManager stems;
    if (pSelection == nullptr || m_pCurrentRow == nullptr
        || !GatherStems(stems, *pSelection, m_pCurrentRow->GetStaff(), 2))
        return;
    const bool bCrescendo = nTool == TOOL_HAIRPIN_CRESCENDO;
    const bool bBelow = IsDrawnUpward(*pSelection, m_pSelectionRect.get());
    // The height is worked out from the gathered stems before the command starts and applied
    // inside it.
    const int nHeight = SpannerHeight(bBelow, stems.GetLowest(), stems.GetHighest(), HAIRPIN_DISTANCE);
    const CVerticalEventChunk* pFirst = stems.GetFirst()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = stems.GetLast()->GetVerticalEvent();
    // Declared outside the lambda so the code after the command can tell whether a hairpin was
    // made: null means that it was not.
    CLongChunkData* pHairpin = nullptr;
    RunCommand(bCrescendo ? IDS_INSERT_CRESCENDO : IDS_INSERT_DECRESCENDO, [&](CCommandStep& step) {
        pHairpin = CreateSpanner(TAG_HAIRPIN, TAG_HAIRPIN_BEGIN, TAG_HAIRPIN_END, pFirst->GetMeasure(),
                                 pFirst->GetPosition() - 1, pLast->GetMeasure(), pLast->GetPosition() + 1,
                                 bCrescendo ? CDynamicCommonChunkData::kindCrescendo
                                            : CDynamicCommonChunkData::kindDecrescendo);
        if (pHairpin == nullptr)
            return false;
        pHairpin->ChangeVoice(step.GetManager(), pSelection->GetCommonVoice());
        if (bHidden)
            pHairpin->SetHidden(step.GetManager(), TRUE);
        pHairpin->ChangeBasePitch(step.GetManager(), nHeight);
        // Comes last, because the copy takes over the properties set above: voice, hidden state
        // and height.
        CopySpannerToGrandStaff(step.GetManager(), *pHairpin);
        return true;
    });
    // Without a hairpin there is nothing to refresh, and the dynamics notice is not shown either.
    if (pHairpin == nullptr)
        return;
    if (pHairpin->GetStaff() != nullptr)
        pHairpin->GetStaff()->RefreshSpanners();
    RefreshAfterEdit();
    ShowDynamicsNotice();
}

// Follows the same steps as the hairpin, with the crescendo tags and the shorter distance.
void CScoreContext::InsertCrescendoTextOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden)
{
    CStemListManager stems;
    if (pSelection == nullptr || m_pCurrentRow == nullptr
        || !GatherStems(stems, *pSelection, m_pCurrentRow->GetStaff(), 2))
        return;
    const bool bCrescendo = nTool == TOOL_CRESCENDO_LINE;
    const bool bBelow = IsDrawnUpward(*pSelection, m_pSelectionRect.get());
    // This line keeps 768 units, or 3 steps, from the notes, where a hairpin keeps 1280, or 5
    // steps.
    const int nHeight = SpannerHeight(bBelow, stems.GetLowest(), stems.GetHighest(), SPANNER_DISTANCE);
    const CVerticalEventChunk* pFirst = stems.GetFirst()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = stems.GetLast()->GetVerticalEvent();
    CLongChunkData* pLine = nullptr;
    RunCommand(bCrescendo ? IDS_INSERT_CRESCENDO : IDS_INSERT_DECRESCENDO, [&](CCommandStep& step) {
        pLine = CreateSpanner(TAG_CRESCENDO, TAG_CRESCENDO_BEGIN, TAG_CRESCENDO_END, pFirst->GetMeasure(),
                              pFirst->GetPosition() - 1, pLast->GetMeasure(), pLast->GetPosition() + 1,
                              bCrescendo ? CDynamicCommonChunkData::kindCrescendo
                                         : CDynamicCommonChunkData::kindDecrescendo);
        if (pLine == nullptr)
            return false;
        pLine->ChangeVoice(step.GetManager(), pSelection->GetCommonVoice());
        if (bHidden)
            pLine->SetHidden(step.GetManager(), TRUE);
        pLine->ChangeBasePitch(step.GetManager(), nHeight);
        // As with the hairpin, the voice, hidden state and height must be set before the copy is
        // made.
        CopySpannerToGrandStaff(step.GetManager(), *pLine);
        return true;
    });
    if (pLine == nullptr)
        return;
    if (pLine->GetStaff() != nullptr)
        pLine->GetStaff()->RefreshSpanners();
    RefreshAfterEdit();
    ShowDynamicsNotice();
}

// Runs inside the caller's command and records its changes with the same recorder, so the copy
// belongs to the same step as the original. It does nothing when the document keeps dynamics on
// one staff or when no partner staff is found.
void CScoreContext::CopySpannerToGrandStaff(COperationManager* pRecorder, const CLongChunkData& spanner)
{
    const IPropertiesOwner* pDocument = m_pScore->GetDocumentProperties();
    if (pDocument != nullptr && pDocument->GetBool(PROPERTY_DYNAMICS_ON_ONE_STAFF))
        return;
    const CLongChunkEnd* pBegin = spanner.GetBeginMarker();
    const CLongChunkEnd* pEnd = spanner.GetEndMarker();
    CStaff* pPartner = GrandStaffPartnerOf(spanner.GetStaff());
    // Both markers must sit in a measure, since the bars on the partner staff are found from them.
    if (pPartner == nullptr || pBegin == nullptr || pEnd == nullptr || pBegin->GetMeasure() == nullptr
        || pEnd->GetMeasure() == nullptr)
        return;
    const CStaff* pStaff = spanner.GetStaff();
    // Bars are matched by index: a marker in bar 4 of this staff goes to bar 4 of the partner. If
    // the partner has no first or last bar there, CreateSpanner returns null and no copy is made.
    CMeasure* pFirst = pPartner->GetMeasure(pStaff->IndexOfMeasure(pBegin->GetMeasure()));
    CMeasure* pLast = pPartner->GetMeasure(pStaff->IndexOfMeasure(pEnd->GetMeasure()));
    // The marker positions are taken over unchanged, because the original's are already widened by
    // one. The create parameter carries the kind, so a crescendo stays a crescendo.
    CLongChunkData* pCopy = CreateSpanner(spanner.GetTag(), pBegin->GetTag(), pEnd->GetTag(), pFirst,
                                          pBegin->GetPosition(), pLast, pEnd->GetPosition(),
                                          spanner.GetCreateParam());
    if (pCopy == nullptr)
        return;
    pCopy->CopyPropertiesFrom(pRecorder, spanner);
    // Set after the properties are copied, so the copy ends up hidden even when the original is
    // visible.
    pCopy->SetHidden(pRecorder, TRUE);
    // The markers are hidden one by one, in addition to the spanner data.
    for (CLongChunkEnd* pMarker : {pCopy->GetBeginMarker(), pCopy->GetEndMarker()}) {
        if (pMarker != nullptr)
            CMeasureChunk::SetHidden(pMarker, pRecorder, TRUE);
    }
}

// Works on note columns instead of stems and is content with a single one. No voice is set, unlike
// for the dynamics.
void CScoreContext::InsertTempoLineOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden)
{
    CVeListManager columns;
    // Collecting has to come before the staff filter, and the short circuit keeps that order.
    // Either step leaving no columns ends the call before the list is sorted or read.
    if (pSelection == nullptr || m_pCurrentRow == nullptr || columns.Collect(pSelection->GetChunks()) == 0
        || columns.KeepStaff(m_pCurrentRow->GetStaff()) == 0)
        return;
    columns.Sort();
    const bool bBelow = IsDrawnUpward(*pSelection, m_pSelectionRect.get());
    const int nHeight = SpannerHeight(bBelow, columns.GetLowest(), columns.GetHighest(), SPANNER_DISTANCE);
    const CVerticalEventChunk* pFirst = columns.GetFirst();
    const CVerticalEventChunk* pLast = columns.GetLast();
    // Accelerando is the default, so a tool that is neither ritenuto nor decelerando falls back to
    // it.
    UINT nStep = IDS_INSERT_ACCELERANDO;
    int nKind = CAccelerandoChunkData::kindAccelerando;
    if (nTool == TOOL_RITENUTO) {
        nStep = IDS_INSERT_RITENUTO;
        nKind = CAccelerandoChunkData::kindRitenuto;
    } else if (nTool == TOOL_DECELERANDO) {
        nStep = IDS_INSERT_DECELERANDO;
        nKind = CAccelerandoChunkData::kindDecelerando;
    }
    CLongChunkData* pLine = nullptr;
    RunCommand(nStep, [&](CCommandStep& step) {
        pLine = CreateSpanner(TAG_ACCELERANDO, TAG_ACCELERANDO_BEGIN, TAG_ACCELERANDO_END, pFirst->GetMeasure(),
                              pFirst->GetPosition() - 1, pLast->GetMeasure(), pLast->GetPosition() + 1, nKind);
        if (pLine == nullptr)
            return false;
        pLine->ChangeBasePitch(step.GetManager(), nHeight);
        if (bHidden)
            pLine->SetHidden(step.GetManager(), TRUE);
        return true;
    });
    if (pLine != nullptr && pLine->GetStaff() != nullptr)
        pLine->GetStaff()->RefreshSpanners();
    // Runs even when no line was made, whereas the hairpin returns early in that case.
    RefreshAfterEdit();
}

// Inserts a tuplet over stems within one bar and remembers it for its voice. When the same tuplet
// is made twice in a row in that voice, the context offers to make further ones.
void CScoreContext::InsertTupletOverSelection(CScoreSelection* pSelection, int nTool, int nNotes, int nInTimeOf,
                                              const std::string& text, BOOL bHidden)
{
    CStemListManager stems;
    if (pSelection == nullptr || m_pCurrentRow == nullptr
        || !GatherStems(stems, *pSelection, m_pCurrentRow->GetStaff(), 1))
        return;
    const CVerticalEventChunk* pFirst = stems.GetFirst()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = stems.GetLast()->GetVerticalEvent();
    CMeasure* pMeasure = pFirst->GetMeasure();
    // First and last stem must be in the same bar, as both markers are placed in pMeasure.
    if (pMeasure == nullptr || pLast->GetMeasure() != pMeasure)
        return;
    const int nVoice = pSelection->GetCommonVoice();
    int nHeight = 0;
    // On tablature the height ignores the notes and the rubber band and depends on the voice
    // alone.
    if (m_pCurrentRow->IsTablature()) {
        // Lines are 2 steps apart, so with six lines the top one is 10 steps above the bottom.
        // Voice 0 gets 2 * 6 + 5 = 17 steps, which is 7 above the top line; the other voices get 7
        // below the bottom line.
        const int nStep = nVoice != 0 ? STAFF_STEP_BOTTOM_LINE - 7
                                      : STAFF_STEP_BOTTOM_LINE + 2 * pMeasure->GetStaffLineCount() + 5;
        nHeight = MakeStaffPosition(nStep, 0);
    } else {
        nHeight = SpannerHeight(IsDrawnUpward(*pSelection, m_pSelectionRect.get()), stems.GetLowest(),
                                stems.GetHighest(), SPANNER_DISTANCE);
    }
    CTupletChunkData* pTuplet = nullptr;
    RunCommand(IDS_INSERT_TUPLET, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        pTuplet = TagCast<CTupletChunkData>(CreateSpanner(TAG_TUPLET, TAG_TUPLET_BEGIN, TAG_TUPLET_END, pMeasure,
                                                          pFirst->GetPosition() - 1, pMeasure,
                                                          pLast->GetPosition() + 1, TUPLET_SUBTYPE));
        if (pTuplet == nullptr)
            return false;
        pTuplet->ChangeVoice(pRecorder, nVoice);
        if (bHidden)
            pTuplet->SetHidden(pRecorder, TRUE);
        // Both ends get the same height, so the tuplet starts out level.
        pTuplet->ChangeParam(pRecorder, CTupletChunkData::END_LEFT, nHeight);
        pTuplet->ChangeParam(pRecorder, CTupletChunkData::END_RIGHT, nHeight);
        pTuplet->RecordSetData(pRecorder, nNotes, nInTimeOf, text);
        step.AddChangedMeasure(pMeasure);
        return true;
    });
    // A tuplet outside these limits has still been inserted; it is just not remembered. The voice
    // test also keeps the array index below in range.
    if (pTuplet == nullptr || nNotes < 2 || nNotes > 15 || nVoice < 0 || nVoice >= REMEMBERED_TUPLET_VOICES)
        return;
    // Built after the command, because the rhythm signature is read from the finished tuplet.
    const CRememberedTuplet tuplet{pTuplet->GetRhythmSignature(), nTool, nInTimeOf, nNotes};
    CRememberedTuplet& remembered = m_rememberedTuplets[static_cast<size_t>(nVoice)];
    // Compared before the stored entry is overwritten, since afterwards the two would always be
    // equal. A first triplet in a voice is just stored; a second with the same signature, tool and
    // numbers triggers the offer.
    const bool bRepeated = remembered == tuplet;
    remembered = tuplet;
    if (bRepeated) {
        // Read while the selection still stands, before the reset on the next line.
        const int nGroupKind = TupletGroupKind(stems.GetItems());
        // This frees the object pSelection points to, so it must not be used from here on. The
        // caller notices through stillSelected and skips its remaining tools.
        ResetSelectionState(true);
        OfferAutoTuplets(tuplet.signature, nNotes, nInTimeOf, nVoice, text, nGroupKind);
    }
}

// One stem is enough: a single note at position 24 gets a trill from 23 to 25.
void CScoreContext::InsertTrillOverSelection(CScoreSelection* pSelection, BOOL bHidden)
{
    CStemListManager stems;
    if (pSelection == nullptr || m_pCurrentRow == nullptr
        || !GatherStems(stems, *pSelection, m_pCurrentRow->GetStaff(), 1))
        return;
    // The direction is fixed to above the notes, so the way the rubber band was drawn has no
    // effect.
    const int nHeight = SpannerHeight(false, stems.GetLowest(), stems.GetHighest(), SPANNER_DISTANCE);
    const CVerticalEventChunk* pFirst = stems.GetFirst()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = stems.GetLast()->GetVerticalEvent();
    CLongChunkData* pTrill = nullptr;
    RunCommand(IDS_INSERT_TRILL, [&](CCommandStep& step) {
        pTrill = CreateSpanner(TAG_TRILL, TAG_TRILL_BEGIN, TAG_TRILL_END, pFirst->GetMeasure(),
                               pFirst->GetPosition() - 1, pLast->GetMeasure(), pLast->GetPosition() + 1,
                               TRILL_SUBTYPE);
        if (pTrill == nullptr)
            return false;
        // A trill goes to voice 0 whatever the voice of the selected notes.
        pTrill->ChangeVoice(step.GetManager(), 0);
        if (bHidden)
            pTrill->SetHidden(step.GetManager(), TRUE);
        pTrill->ChangeBasePitch(step.GetManager(), nHeight);
        return true;
    });
    if (pTrill != nullptr && pTrill->GetStaff() != nullptr)
        pTrill->GetStaff()->RefreshSpanners();
    RefreshAfterEdit();
}

// Takes its extent from the rubber band and not from notes, so it also works over an area with
// none. Unlike the other insertions it returns at once when there is no operation manager.
void CScoreContext::InsertPedalOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden)
{
    const CSelectionRect* pRect =
        pSelection != nullptr && pSelection->GetRect() != nullptr ? pSelection->GetRect() : m_pSelectionRect.get();
    if (pRect == nullptr || m_pCurrentRow == nullptr || m_pManager == nullptr)
        return;
    // Copies, so that ordering them does not change the selection's own band.
    tagClickRecord start = pRect->GetStart();
    tagClickRecord end = pRect->GetCorner();
    // Puts the ends in left to right order by exchanging x alone. The heights can stay as they
    // are, because below just their minimum and their difference are used.
    if (end.ptLogical.x < start.ptLogical.x)
        std::swap(start.ptLogical.x, end.ptLogical.x);
    int nStartOffset = 0;
    int nEndOffset = 0;
    // Gives the bar under the point and the offset inside it, which XToPosition of the same bar
    // turns into a position. The offset must therefore not be used with another bar.
    CMeasure* pFirst = m_pCurrentRow->MeasureAtX(start.ptLogical.x, TRUE, &nStartOffset);
    CMeasure* pLast = m_pCurrentRow->MeasureAtX(end.ptLogical.x, TRUE, &nEndOffset);
    if (pFirst == nullptr || pLast == nullptr)
        return;
    const int nStartY = ClickFineStep(start);
    const int nEndY = ClickFineStep(end);
    CLongChunkData* pPedal = nullptr;
    RunCommand(IDS_INSERT_PEDAL, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        pPedal = CreatePedalLine(pRecorder, nTool == TOOL_PEDAL_LINE_PLAIN ? PEDAL_PLAIN_SUBTYPE : PEDAL_LINE_SUBTYPE,
                                 pFirst, pFirst->XToPosition(nStartOffset), pLast, pLast->XToPosition(nEndOffset));
        if (pPedal == nullptr)
            return false;
        if (bHidden)
            pPedal->SetHidden(pRecorder, TRUE);
        // The lower of the two heights becomes the base and the distance between them the second
        // value. Ends at 100 and 356 give 100 and 256, whichever way the band was drawn.
        pPedal->ChangeBasePitch(pRecorder, std::min(nStartY, nEndY));
        pPedal->ChangeProperty0(pRecorder, std::abs(nEndY - nStartY));
        return true;
    });
    if (pPedal != nullptr && pPedal->GetStaff() != nullptr)
        pPedal->GetStaff()->RefreshSpanners();
    RefreshAfterEdit();
}

// Creates the spanner data first and then its begin and end markers, each through a separate
// operation. It returns null when a measure or staff is missing or when the data cannot be
// created.
CLongChunkData* CScoreContext::CreateSpanner(LONG dataTag, LONG beginTag, LONG endTag, CMeasure* pFirstMeasure,
                                             int nFirstPosition, CMeasure* pLastMeasure, int nLastPosition,
                                             int nSubtype)
{
    // The spanner belongs to the staff of its first bar; the last bar's staff is not consulted.
    CStaff* pStaff = pFirstMeasure != nullptr ? pFirstMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr || pLastMeasure == nullptr)
        return nullptr;
    // The id is kept in a variable because it is the way back to the new object: the operation
    // reports just success, so the data is looked up on the staff by this id.
    const int nId = NextInsertId();
    if (!RecordOrApply(m_pManager, std::make_unique<COpLongChunkCreate>(pStaff, dataTag, nId, nSubtype)))
        return nullptr;
    CLongChunkData* pSpanner = pStaff->FindSpannerById(nId);
    if (pSpanner == nullptr)
        return nullptr;
    // The marker operations take a pointer to the spanner, so they can be built only after it
    // exists. Each marker draws its own id.
    RecordOrApply(m_pManager, std::make_unique<COpLongChunkEndCreate>(pSpanner, pFirstMeasure, beginTag,
                                                                       NextInsertId(), nFirstPosition));
    RecordOrApply(m_pManager, std::make_unique<COpLongChunkEndCreate>(pSpanner, pLastMeasure, endTag,
                                                                       NextInsertId(), nLastPosition));
    return pSpanner;
}

// Accepts just the two ottava tools and needs a single stem on the current staff. The tool chooses
// the subtype, while the rubber band alone decides whether the line goes above or below.
void CScoreContext::InsertOttavaOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden)
{
    if (pSelection == nullptr || m_pCurrentRow == nullptr || (nTool != TOOL_OTTAVA_ALTO && nTool != TOOL_OTTAVA_BASSO))
        return;
    CStemListManager stems;
    // An empty result from either step ends the call, because the first and last stems are read
    // below.
    if (stems.Collect(pSelection->GetChunks()) == 0 || stems.KeepStaff(m_pCurrentRow->GetStaff()) == 0)
        return;
    stems.Sort();
    const bool bBelow = IsDrawnUpward(*pSelection, m_pSelectionRect.get());
    // Below the notes it keeps 5 steps of distance, above them 3.
    const int nHeight = SpannerHeight(bBelow, stems.GetLowest(), stems.GetHighest(),
                                      bBelow ? HAIRPIN_DISTANCE : SPANNER_DISTANCE);
    const CVerticalEventChunk* pFirst = stems.GetFirst()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = stems.GetLast()->GetVerticalEvent();
    const bool bAlto = nTool == TOOL_OTTAVA_ALTO;
    CLongChunkData* pOttava = nullptr;
    RunCommand(bAlto ? IDS_INSERT_OTTAVA_ALTO : IDS_INSERT_OTTAVA_BASO, [&](CCommandStep& step) {
        pOttava = CreateSpanner(TAG_OTTAVA, TAG_OTTAVA_BEGIN, TAG_OTTAVA_END, pFirst->GetMeasure(),
                                pFirst->GetPosition() - 1, pLast->GetMeasure(), pLast->GetPosition() + 1,
                                bAlto ? OTTAVA_ALTO_SUBTYPE : OTTAVA_BASSO_SUBTYPE);
        if (pOttava == nullptr)
            return false;
        pOttava->ChangeVoice(step.GetManager(), pSelection->GetCommonVoice());
        pOttava->ChangeBasePitch(step.GetManager(), nHeight);
        if (bHidden)
            pOttava->SetHidden(step.GetManager(), TRUE);
        return true;
    });
    if (pOttava != nullptr && pOttava->GetStaff() != nullptr)
        pOttava->GetStaff()->RefreshSpanners();
    // The refresh is done whether or not an ottava was made.
    RefreshAfterEdit();
}

// Puts an arpeggio on one column per staff, working down from the first staff with selected notes,
// and connects them into a chain. It looks at the staves of the current part, not just at the
// current row.
void CScoreContext::InsertArpeggioOverSelection(CScoreSelection* pSelection)
{
    EnsureSynced();
    if (pSelection == nullptr || m_pCurrentPart == nullptr)
        return;
    const CSystemManager* pManager = m_pCurrentPart->GetSystemManager();
    int nStart = 0;
    for (; nStart < pManager->GetStaffCount(); ++nStart) {
        // A fresh list for each staff, because KeepStaff removes the notes of the others from it.
        CNoteChunkListManager notes;
        if (notes.Collect(pSelection->GetChunks()) > 0 && notes.KeepStaff(pManager->GetStaff(nStart)) > 0)
            break;
    }
    // The loop ran through without finding notes, so no command is started.
    if (nStart == pManager->GetStaffCount())
        return;
    // The kind is 0 for a band drawn upward and 1 otherwise, and is the same along the whole
    // chain.
    const int nKind = IsDrawnUpward(*pSelection, m_pSelectionRect.get()) ? 0 : 1;
    RunCommand(IDS_INSERT_ARPEGGIO, [&](CCommandStep& step) {
        CArpeggioChunk* pPrevious = nullptr;
        CVerticalEventChunk* pPreviousColumn = nullptr;
        for (int s = nStart; s < pManager->GetStaffCount(); ++s) {
            CNoteChunkListManager notes;
            notes.Collect(pSelection->GetChunks());
            // The chain ends at the first staff without selected notes. With notes on staves 0 and
            // 2 only staff 0 gets an arpeggio.
            if (notes.KeepStaff(pManager->GetStaff(s)) == 0)
                break;
            notes.Sort();
            // The first note after sorting names the column. Selected notes of this staff in other
            // columns are dropped by the next line and do not count towards the range.
            CVerticalEventChunk* pColumn = notes.GetFirst()->GetStem()->GetVerticalEvent();
            notes.KeepVerticalEvent(pColumn);
            // The first staff has nothing to compare with. Further down, a column at another
            // position or in another system ends the chain and leaves what was already made.
            if (pPreviousColumn != nullptr && !ContinuesArpeggioColumn(pPreviousColumn, pColumn))
                break;
            CArpeggioChunk* pArpeggio = CArpeggioChunk::Insert(step.GetManager(), pColumn, nKind);
            if (pArpeggio == nullptr)
                break;
            int nLowest = 0;
            int nHighest = 0;
            notes.GetPositionRange(nLowest, nHighest);
            // The order of the arguments is reversed here: GetPositionRange fills the lowest
            // first, ChangeRange takes the highest first.
            pArpeggio->ChangeRange(step.GetManager(), nHighest, nLowest);
            // Each new arpeggio is attached to the one on the staff above, which is why the
            // previous one is kept from round to round.
            if (pPrevious != nullptr)
                pPrevious->Connect(step.GetManager(), pArpeggio);
            pPrevious = pArpeggio;
            pPreviousColumn = pColumn;
        }
        // One arpeggio is enough for success, even if the loop stopped early on a later staff.
        return pPrevious != nullptr;
    });
}

} // namespace tv
