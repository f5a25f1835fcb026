// Editing context: erasing symbols by click.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/Chunk.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/GlissChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TieChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/TrillChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/SystemOperations.h"

namespace tv {

namespace {

// The ids below label the undo steps opened with BeginOperation. The last one is different: it is
// the text of the question that DeleteBarline puts to the user.
constexpr UINT ERASE_STEP_DELETE_NOTEHEAD = 44008;
constexpr UINT ERASE_STEP_DELETE_NOTE = 44011;
constexpr UINT ERASE_STEP_DELETE_REST = 44015;
constexpr UINT ERASE_STEP_DELETE_BARLINE = 44049;
constexpr UINT ERASE_STEP_DELETE_REPEAT_LAST = 44087;
constexpr UINT ERASE_STEP_DELETE_MULTI_REST = 44089;
constexpr UINT ERASE_STEP_DELETE_FERMATA = 44161;
constexpr UINT ERASE_STEP_DELETE_SELECTED_ARTICULATIONS = 44199;
constexpr UINT ERASE_STEP_DELETE_TREMOLO = 44193;
constexpr UINT ERASE_STEP_REMOVE_ALT_REPEAT = 44123;
constexpr UINT ERASE_BARLINE_AT_SYSTEM_END_PROMPT = 54055;

// Hit-item part codes: the pick zones above and below a chord or rest, and
// a barline at a system's end.
constexpr WORD ERASE_ZONE_BITS = 0x600;
// The mask is 0x4 and 0x8 together, so it overlaps the single bit defined below. A change to
// either value has to be checked against the other.
constexpr WORD ERASE_SYSTEM_END_BITS = 0xC;
// A barline between two bars whose signatures a merge may carry over.
constexpr WORD ERASE_BARLINE_BETWEEN_BARS_BIT = 0x8;

// The bar holds no note column but a key or a time signature: merging it
// into the next one carries its signatures there.
bool HoldsOnlySignatures(const CSystem& system)
{
    // The time signature is asked of the system as a whole, while key signatures are gathered
    // staff by staff in the loop. Either one is enough.
    bool bSignature = system.StartsTimeSignature() != FALSE;
    for (int s = 0; s < system.GetMeasureCount(); ++s) {
        // A staff may have no measure in this system, and such a gap says nothing for or against
        // the merge.
        const CMeasure* pMeasure = system.GetMeasure(s);
        if (pMeasure == nullptr)
            continue;
        // One column on one staff settles the matter: a bar with music in it is not a mere carrier
        // of signatures, whatever the other staves hold.
        if (pMeasure->CountVerticalEvents() > 0)
            return false;
        bSignature = bSignature || pMeasure->GetKeySignature() != nullptr;
    }
    return bSignature;
}

// The articulation byte an articulation tool writes; -1 for other tools.
int EraseArticulationField(int nTool)
{
    // The result is an index into a stem's articulation block, where 0 or more is valid, so -1 can
    // mean no field. Tools that return the same field share one byte: erasing with the up-bow tool
    // also removes a down-bow, and the sforzato and sforzando tools clear each other's mark.
    switch (nTool) {
    case TOOL_STACCATO: return CStemChunk::artStaccato;
    case TOOL_TENUTO: return CStemChunk::artTenuto;
    case TOOL_ACCENT: return CStemChunk::artAccent;
    case TOOL_SOFT_ACCENT: return CStemChunk::artSoftAccent;
    case TOOL_TURN: return CStemChunk::artTurn;
    case TOOL_MORDENT: return CStemChunk::artMordent;
    case TOOL_INVERTED_MORDENT: return CStemChunk::artInvertedMordent;
    case TOOL_SFORZATO:
    case TOOL_SFORZANDO: return CStemChunk::artSforzato;
    case TOOL_DOWN_BOW:
    case TOOL_UP_BOW: return CStemChunk::artBowing;
    default: break;
    }
    // The four stroke tools write one byte between them, so any of them clears whatever stroke
    // count the stem has. The test relies on their ids being consecutive.
    if (nTool >= TOOL_TREMOLO_1 && nTool <= TOOL_TREMOLO_4)
        return CStemChunk::artTremoloStrokes;
    return -1;
}

// The symbol tools whose selection lets the generic delete run.
bool IsEraseSymbolTool(int nTool)
{
    // Both ends of a range are included. The ranges rest on the numeric order of the tool ids, so
    // a tool id added inside one of them becomes a deleting tool here without any edit to this
    // list.
    const auto in = [nTool](int nFirst, int nLast) { return nTool >= nFirst && nTool <= nLast; };
    return in(TOOL_PPP, TOOL_FFF) || nTool == TOOL_PPPP || nTool == TOOL_FFFF || nTool == TOOL_FORTEPIANO
           || in(TOOL_LENTO, TOOL_METRONOME_MARK) || nTool == TOOL_DECELERANDO || nTool == TOOL_PEDAL_DOWN
           || nTool == TOOL_PEDAL_UP || nTool == TOOL_BREATH || in(16536, TOOL_REHEARSAL_MARK_LAST + 1)
           || nTool == TOOL_REHEARSAL_MARKS || nTool == TOOL_LEGATO
           || in(TOOL_HAIRPIN_CRESCENDO, TOOL_LAST_DYNAMICS_LINE) || nTool == TOOL_OTTAVA_ALTO
           || nTool == TOOL_OTTAVA_BASSO || in(TOOL_DA_CAPO_AL_CODA, TOOL_SEGNO)
           || in(TOOL_DAL_SEGNO_AL_FINE, TOOL_TO_CODA) || nTool == TOOL_DA_CAPO || nTool == TOOL_DAL_SEGNO
           || in(TOOL_COMMON_TIME, TOOL_METER_6_8) || in(TOOL_C_MAJOR, TOOL_OTHER_METER)
           || in(TOOL_TREBLE_CLEF, TOOL_BASS_OCTAVE_DOWN_CLEF) || in(TOOL_DUPLET, TOOL_CUSTOM_RHYTHMIC_GROUP)
           || nTool == TOOL_SOPRANO_CLEF;
}

// The active tools that also let the generic delete run.
bool IsEraseGenericToolActive(const CToolPaletteState& tools)
{
    // These are asked through IsToolActive instead of being compared with the selected tool's
    // number, so the result does not depend on the nTool that the caller read.
    for (const int nTool : {TOOL_SEPTUPLET, TOOL_TRILL, TOOL_ARPEGGIO, TOOL_TEXT, TOOL_PEDAL_LINE,
                            TOOL_PEDAL_LINE_PLAIN, TOOL_A_TEMPO}) {
        if (tools.IsToolActive(nTool))
            return true;
    }
    return false;
}

} // namespace

// Removes the whole chord and tidies what it leaves: first the stem, then its column if empty,
// then the voice order, then beams and spacing. EraseCurrentObject also calls this inside a step
// of its own after the last notehead goes, so the step opened here may be a nested one.
void CScoreContext::DeleteNoteStem(CStemChunk* pStem)
{
    if (pStem == nullptr || m_pManager == nullptr)
        return;
    // The column and the measure are read through the stem, so they must be fetched before the
    // stem is deleted.
    CVerticalEventChunk* pColumn = pStem->GetVerticalEvent();
    CMeasure* pMeasure = pStem->GetMeasure();
    m_pManager->BeginOperation(ERASE_STEP_DELETE_NOTE);
    pStem->Delete(m_pManager);
    // A column lives as long as it has a voice. If a chord shares its column with a rest in the
    // other voice, the count is still 1 after the delete and the column stays; a chord standing
    // alone takes its column with it.
    if (pColumn != nullptr && pColumn->CountVoices(FALSE) == 0)
        pColumn->Delete(m_pManager);
    if (pMeasure != nullptr)
        pMeasure->ReorderVoices(m_pManager, FALSE, FALSE);
    // This comes after the reordering so that rebeaming works on the final voices, and before
    // EndOperation so that one undo restores the stem, its beams and the spacing together.
    RefreshEditedMeasure(pMeasure, TRUE);
    m_pManager->EndOperation();
}

// Merges the two bars around a barline. Apart from the question to the user, everything is decided
// from the item's flags and the two systems before the barline is removed.
void CScoreContext::DeleteBarline(CDisplayItem* pItem)
{
    EnsureSynced();
    // A null item and an item of another kind both end up as a null pBarline, so one test covers
    // them.
    auto* pBarline = pItem != nullptr ? TagCast<CBarlineChunk>(pItem->GetChunk()) : nullptr;
    if (pBarline == nullptr || m_pManager == nullptr)
        return;
    // The question comes before the step is opened, so Cancel leaves neither a change nor an empty
    // undo step.
    if ((pItem->GetFlags() & ERASE_SYSTEM_END_BITS) != 0
        && AfxMessageBox(ERASE_BARLINE_AT_SYSTEM_END_PROMPT, MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
        return;
    m_pManager->BeginOperation(ERASE_STEP_DELETE_BARLINE);
    // Undo gives the line's bars their widths back.
    if (const CLayoutLine* pLine = GetCurrentLine()) {
        // Each bar is set to the width it already has. Nothing moves, but the present widths are
        // now on record ahead of the merge, which is why this must come first in the step.
        for (int i = 0; i < pLine->GetColumnCount(); ++i) {
            if (CSystem* pSystem = pLine->GetSystemAt(i))
                COpSystemResize::Change(m_pManager, pSystem, pSystem->GetWidth());
        }
    }
    CSystem* pBefore = pBarline->GetSystemBefore();
    CSystem* pAfter = pBarline->GetSystemAfter();
    // Carrying needs the between-bars flag, a system on both sides, and an earlier bar without
    // note columns. If one of these fails, RemoveBarline gets FALSE and the earlier bar's width is
    // not set here.
    const bool bCarrying = (pItem->GetFlags() & ERASE_BARLINE_BETWEEN_BARS_BIT) != 0 && pBefore != nullptr
                           && pAfter != nullptr && HoldsOnlySignatures(*pBefore);
    // Read now because the later bar does not outlive the merge. For example, if a bar 40 wide
    // holding just a key signature is merged with a following bar 200 wide, the surviving bar is
    // given the width 200, which suits the music it has received.
    const int nAfterWidth = pAfter != nullptr ? pAfter->GetWidth() : 0;
    // The earlier bar survives the merge with its signatures: handing them
    // to the later bar first would lose them with it.
    if (pBarline->RemoveBarline(m_pManager, bCarrying ? TRUE : FALSE) && bCarrying)
        pBefore->SetWidthRecorded(m_pManager, nAfterWidth);
    m_pManager->EndOperation();
    RebuildSelection(true, false);
}

// Tries a chain of cases in which the first match wins, so the order of the branches matters. TRUE
// means that the current object was dropped, FALSE that it is still current, either because just a
// mark on it was removed or because nothing applied.
BOOL CScoreContext::EraseCurrentObject()
{
    CDisplayItem* pItem = GetCurrentObject();
    CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
    const CToolPaletteState& tools = GetToolPaletteState();
    const int nTool = tools.GetSelectedTool();
    // The chunk itself has a say: if it does not accept the selected tool in the present palette
    // modes, the click erases nothing.
    if (pChunk == nullptr || m_pManager == nullptr
        || !pChunk->AcceptsTool(this, tools.GetModeFlags() & CToolPaletteState::MODE_MASK, nTool, 0))
        return FALSE;
    // Tool 0 means that no palette tool is chosen. It then counts as both a note tool and a rest
    // tool, so the kind of chunk under the click decides what is deleted.
    const bool bNoTool = nTool == 0;
    const bool bZone = (pItem->GetFlags() & ERASE_ZONE_BITS) != 0;
    const bool bAccidentalTool = nTool >= TOOL_SHARP && nTool <= TOOL_NATURAL;
    const bool bNoteTool = bNoTool || (nTool >= TOOL_NOTE_BREVE && nTool <= TOOL_NOTE_128TH);
    const bool bRestTool = bNoTool || (nTool >= TOOL_REST_BREVE && nTool <= TOOL_REST_128TH);
    auto* pNote = TagCast<CNoteChunk>(pChunk);
    auto* pStem = TagCast<CStemChunk>(pChunk);

    // The accidental tools take away the sign and leave the note, so this has to come before the
    // branches that delete notes and stems.
    if (bAccidentalTool && pNote != nullptr) {
        m_pManager->BeginOperation(IDS_INSERT_ACCIDENTAL);
        pNote->SetAccidental(m_pManager, CNoteChunk::accNone);
        m_pManager->EndOperation();
        return FALSE;
    }
    if (auto* pTrill = TagCast<CTrillChunk>(pChunk); bAccidentalTool && pTrill != nullptr) {
        pTrill->ChangeAccidental(m_pManager, 0);
        return FALSE;
    }
    if (bNoteTool && pStem != nullptr) {
        // The flags are copied out first because the item is not to be used once DropCurrentObject
        // has let go of it.
        const WORD nFlags = pItem->GetFlags();
        DropCurrentObject();
        // The pick zone counts just when no tool is chosen. With a note tool in hand, a click in
        // the zone deletes the whole chord like a click on the stem.
        if (bZone && bNoTool) {
            pStem->DeleteThroughZone(m_pManager, nFlags);
        } else {
            DeleteNoteStem(pStem);
        }
        return TRUE;
    }
    if (bNoteTool) {
        // Tablature follows the same order as DeleteNoteStem, with the column going after its last
        // voice, but it neither reorders voices nor asks for rebeaming.
        if (auto* pTabStem = TagCast<CTabulatureStemChunk>(pChunk)) {
            DropCurrentObject();
            CVerticalEventChunk* pColumn = pTabStem->GetVerticalEvent();
            CMeasure* pMeasure = pTabStem->GetMeasure();
            m_pManager->BeginOperation(ERASE_STEP_DELETE_NOTE);
            pTabStem->Delete(m_pManager);
            if (pColumn != nullptr && pColumn->CountVoices(FALSE) == 0)
                pColumn->Delete(m_pManager);
            RefreshEditedMeasure(pMeasure, FALSE);
            m_pManager->EndOperation();
            return TRUE;
        }
    }
    // A single tablature note is deleted by itself here, for the note tools, the cluster tool or
    // no tool. This stands ahead of the cluster branch below, which handles noteheads in ordinary
    // notation.
    if ((bNoteTool || tools.IsToolActive(TOOL_CLUSTER)) && IsA<CTabulatureNoteChunk>(pChunk)) {
        DropCurrentObject();
        m_pManager->BeginOperation(IDS_DELETE_SYMBOL);
        pChunk->Delete(m_pManager);
        m_pManager->EndOperation();
        return TRUE;
    }
    // A rest has two outcomes: its fermata is cleared and the rest stays, or the rest goes and its
    // column and voices are tidied as for a chord. The object is dropped in both cases, hence TRUE
    // even when the rest survives.
    if (auto* pRest = TagCast<CRestChunk>(pChunk); pRest != nullptr && bRestTool) {
        DropCurrentObject();
        CVerticalEventChunk* pColumn = pRest->GetVerticalEvent();
        CMeasure* pMeasure = pRest->GetMeasure();
        if (bZone && bNoTool) {
            // The pick zone of a rest holds its fermata.
            m_pManager->BeginOperation(ERASE_STEP_DELETE_FERMATA);
            pRest->ChangeFermata(m_pManager, 0);
        } else {
            m_pManager->BeginOperation(ERASE_STEP_DELETE_REST);
            pRest->Delete(m_pManager);
            // As with chords, the column goes when this rest was its last voice, and the voice
            // order is settled before beams and spacing are redone.
            if (pColumn != nullptr && pColumn->CountVoices(FALSE) == 0)
                pColumn->Delete(m_pManager);
            if (pMeasure != nullptr)
                pMeasure->ReorderVoices(m_pManager, FALSE, FALSE);
            RefreshEditedMeasure(pMeasure, TRUE);
        }
        m_pManager->EndOperation();
        return TRUE;
    }
    if (tools.IsToolActive(TOOL_CLUSTER) && pNote != nullptr) {
        DropCurrentObject();
        // The owner and its measure are found through the notehead, so they are fetched before it
        // is deleted.
        auto* pOwner = TagCast<CStemChunk>(pNote->GetStem());
        CMeasure* pMeasure = pOwner != nullptr ? pOwner->GetMeasure() : nullptr;
        m_pManager->BeginOperation(ERASE_STEP_DELETE_NOTEHEAD);
        pNote->Delete(m_pManager);
        // A stem may not remain without heads. A chord of three heads that loses one keeps two and
        // its stem; a single note loses its head, then its stem, and its column too if no other
        // voice stands there. The nested call still falls within this undo step.
        if (pOwner != nullptr && pOwner->GetHeadCount() == 0)
            DeleteNoteStem(pOwner);
        RefreshEditedMeasure(pMeasure, FALSE);
        m_pManager->EndOperation();
        return TRUE;
    }
    if (const int nField = EraseArticulationField(nTool); nField >= 0 && pStem != nullptr) {
        m_pManager->BeginOperation(IDS_DELETE_ARTICULATION);
        // Clicking a selected stem acts on the whole selection, clicking any other stem acts on
        // that stem alone.
        if (pStem->IsSelected()) {
            EnsureSynced();
            m_pManager->BeginOperation(ERASE_STEP_DELETE_SELECTED_ARTICULATIONS);
            for (CDurationChunk* pVoice : CollectSelectedVoices(CStemChunk::TAG)) {
                // The cast is sound because CollectSelectedVoices returns only chunks whose tag
                // equals the one asked for.
                auto* pSelected = static_cast<CStemChunk*>(pVoice);
                CStemChunk::Articulations block = pSelected->GetArticulations();
                // On a selection the whole run of bytes from artStaccato to artSforzato is zeroed,
                // whichever articulation tool is in hand. On a single stem just the byte of that
                // tool is cleared.
                for (int nMark = CStemChunk::artStaccato; nMark <= CStemChunk::artSforzato; ++nMark)
                    block[static_cast<size_t>(nMark)] = 0;
                pSelected->ChangeArticulations(m_pManager, block);
            }
            m_pManager->EndOperation();
        } else {
            CStemChunk::Articulations block = pStem->GetArticulations();
            // A local copy is edited and the block is handed back whole, so the change to the stem
            // goes through the operation manager as one recorded edit.
            block[static_cast<size_t>(nField)] = 0;
            pStem->ChangeArticulations(m_pManager, block);
        }
        m_pManager->EndOperation();
        return FALSE;
    }
    // GetTremolo is asked only of a stem, so pTremolo being set also proves that pStem is not null
    // further down. The tremolo goes and the chord stays.
    if (CLongTremoloChunkData* pTremolo = pStem != nullptr ? pStem->GetTremolo() : nullptr;
        pTremolo != nullptr && nTool >= TOOL_TWO_NOTE_TREMOLO_1 && nTool <= TOOL_TWO_NOTE_TREMOLO_4) {
        m_pManager->BeginOperation(ERASE_STEP_DELETE_TREMOLO);
        pTremolo->Delete(m_pManager, 0);
        RefreshEditedMeasure(pStem->GetMeasure(), FALSE);
        m_pManager->EndOperation();
        return FALSE;
    }
    // The fermata tool ends the chain even on a chunk that can hold no fermata, so it never falls
    // through to a deletion further down.
    if (tools.IsToolActive(TOOL_FERMATA)) {
        if (auto* pDuration = TagCast<CDurationChunk>(pChunk)) {
            m_pManager->BeginOperation(ERASE_STEP_DELETE_FERMATA);
            pDuration->ChangeFermata(m_pManager, 0);
            m_pManager->EndOperation();
        }
        return FALSE;
    }
    if (tools.IsToolActive(TOOL_DOT) || tools.IsToolActive(TOOL_DOUBLE_DOT)) {
        // Negative values take dots away; InsertDotTools passes 1 and 2 to the same method. If
        // both tools are active, the single dot is the one handled.
        SetDotsOnObject(pChunk, tools.IsToolActive(TOOL_DOT) ? -1 : -2);
        return FALSE;
    }
    if (IsA<CGuitarChordChunk>(pChunk)) {
        DropCurrentObject();
        m_pManager->BeginOperation(IDS_DELETE_SYMBOL);
        pChunk->Delete(m_pManager);
        m_pManager->EndOperation();
        return TRUE;
    }
    if (IsA<CBarlineChunk>(pChunk) && (bNoTool || (nTool >= TOOL_BARLINE && nTool <= TOOL_DOUBLE_REPEAT))) {
        // Here the object is dropped after the deletion and not before, since DeleteBarline needs
        // the item for its flags and its chunk. The drop also follows when the user cancels.
        DeleteBarline(pItem);
        DropCurrentObject();
        EnsureSynced();
        return TRUE;
    }
    // Link tools remove something attached to the object, which itself stays current. A handled
    // tool must stop here, or the generic delete could take the object as well.
    if (EraseLinkTools(pItem))
        return FALSE;
    if (bNoTool || IsEraseSymbolTool(nTool) || IsEraseGenericToolActive(tools)) {
        DropCurrentObject();
        m_pManager->BeginOperation(IDS_DELETE_SYMBOL);
        const IPropertiesOwner* pDocument = m_pScore->GetDocumentProperties();
        // Unless the document keeps dynamics on one staff, the linked copy goes too. No document
        // properties counts as the setting being off. The twin is found through pChunk, so it must
        // be looked up before pChunk is deleted, and sharing the step lets one undo bring both
        // back.
        if (pDocument == nullptr || !pDocument->GetBool(PROPERTY_DYNAMICS_ON_ONE_STAFF)) {
            if (auto* pMeasureChunk = TagCast<CMeasureChunk>(pChunk)) {
                if (CMeasureChunk* pTwin = pMeasureChunk->FindLinkedDynamics())
                    pTwin->Delete(m_pManager);
                else if (CLongChunkData* pTwinSpanner = pMeasureChunk->FindLinkedSpanner())
                    pTwinSpanner->Delete(m_pManager, 0);
            }
        }
        pChunk->Delete(m_pManager);
        m_pManager->EndOperation();
        // The layout is marked stale before EnsureSynced, so that the sync has a reason to rebuild
        // it without the deleted chunk.
        if (m_pCurrentPart != nullptr)
            m_pCurrentPart->InvalidateLayout();
        EnsureSynced();
        return TRUE;
    }
    return FALSE;
}

// TRUE means that the tool was handled here, not that something was erased: a tie tool on a note
// without ties still returns TRUE, which keeps the caller from going on to delete the note. The
// item and the manager are used unchecked, as EraseCurrentObject has tested both.
BOOL CScoreContext::EraseLinkTools(CDisplayItem* pItem)
{
    CChunk* pChunk = pItem->GetChunk();
    const CToolPaletteState& tools = GetToolPaletteState();
    auto* pBarline = TagCast<CBarlineChunk>(pChunk);
    auto* pNote = TagCast<CNoteChunk>(pChunk);
    if (tools.IsToolActive(TOOL_ENDING_START) && pBarline != nullptr) {
        m_pManager->BeginOperation(ERASE_STEP_REMOVE_ALT_REPEAT);
        // The matching stop is looked up while the start still has its ending numbers, and cleared
        // afterwards in the same step, so no stop is left without its start.
        CBarlineChunk* pStop = pBarline->FindEndingStop();
        pBarline->SetEndingNumbers(m_pManager, 0);
        if (pStop != nullptr)
            pStop->SetEndingStop(m_pManager, FALSE);
        m_pManager->EndOperation();
        SetObjectHighlight(pItem, FALSE, FALSE);
        return TRUE;
    }
    if (tools.IsToolActive(TOOL_ENDING_STOP) && pBarline != nullptr) {
        m_pManager->BeginOperation(ERASE_STEP_REMOVE_ALT_REPEAT);
        // Only the stop mark goes; the barline where the ending starts keeps its numbers.
        pBarline->SetEndingStop(m_pManager, FALSE);
        m_pManager->EndOperation();
        SetObjectHighlight(pItem, FALSE, FALSE);
        return TRUE;
    }
    if (tools.IsToolActive(TOOL_TIE) && pNote != nullptr) {
        SetObjectHighlight(pItem, FALSE, FALSE);
        // One click removes one tie, with the tie at index 1 preferred over that at index 0. A
        // note with both needs two clicks.
        CTieChunkData* pTie = pNote->GetTie(1) != nullptr ? pNote->GetTie(1) : pNote->GetTie(0);
        if (pTie != nullptr)
            pTie->Delete(m_pManager, 0);
        return TRUE;
    }
    if (tools.IsToolActive(TOOL_GLISSANDO) && pNote != nullptr) {
        // As with ties, one click takes one glissando, trying the FALSE side before the TRUE side.
        CGlissChunkData* pGlissando =
            pNote->GetGlissando(FALSE) != nullptr ? pNote->GetGlissando(FALSE) : pNote->GetGlissando(TRUE);
        if (pGlissando != nullptr)
            pGlissando->Delete(m_pManager, 0);
        return TRUE;
    }
    if (auto* pStem = TagCast<CStemChunk>(pChunk); tools.IsToolActive(TOOL_MULTIPLE_TIE) && pStem != nullptr) {
        SetObjectHighlight(pItem, FALSE, FALSE);
        pStem->DeleteMultipleTie(m_pManager);
        return TRUE;
    }
    if (tools.IsToolActive(TOOL_PROGRAM_CHANGE) && IsA<CProgramChangeChunk>(pChunk)) {
        // The MIDI event is what gets deleted, not the chunk that shows it. Without an event
        // nothing happens, but the tool still counts as handled.
        if (CMidiTrackEvent* pEvent = static_cast<CMeasureChunk*>(pChunk)->GetMidiEvent()) {
            m_pManager->BeginOperation(IDS_DELETE_SYMBOL);
            pEvent->Delete(m_pManager);
            m_pManager->EndOperation();
        }
        return TRUE;
    }
    return FALSE;
}

void CScoreContext::EraseMeasureMarks(CPoint ptScore)
{
    if (m_pCurrentRow == nullptr || m_pManager == nullptr)
        return;
    const CToolPaletteState& tools = GetToolPaletteState();
    const bool bNoTool = tools.GetSelectedTool() == 0;
    // The band test takes a click record, so the device coordinates are worked out from the score
    // point to fill both halves of it.
    const tagClickRecord point{CPoint(m_pPaint->ToDevice(ptScore.x), m_pPaint->ToDevice(ptScore.y)), ptScore, 0};
    CMeasure* pMeasure = nullptr;
    if (!IsInMeasureBand(point, pMeasure))
        return;
    // The two marks are tested independently and each has its own undo step. With no tool chosen,
    // one click can clear both the repeat sign and the multiple rest.
    if ((bNoTool || tools.IsToolActive(TOOL_REPEAT_LAST_MEASURE)) && pMeasure->IsRepeatLast()) {
        m_pManager->BeginOperation(ERASE_STEP_DELETE_REPEAT_LAST);
        pMeasure->SetRepeatLastRecorded(m_pManager, FALSE);
        m_pManager->EndOperation();
    }
    CSystem* pSystem = pMeasure->GetSystem();
    // The multiple rest belongs to the system and so spans its staves, unlike the repeat sign,
    // which is a property of one measure. A count of 0 means none.
    if ((bNoTool || tools.IsToolActive(TOOL_MULTIPLE_MEASURE_REST)) && pSystem != nullptr
        && pSystem->GetMultiRest() != 0) {
        m_pManager->BeginOperation(ERASE_STEP_DELETE_MULTI_REST);
        pSystem->SetMultiRestRecorded(m_pManager, 0);
        m_pManager->EndOperation();
    }
}

void CScoreContext::EraseAtPoint(CPoint ptScore)
{
    // Syncing comes first so that the current object is looked up against an up-to-date layout.
    EnsureSynced();
    if (IsPrintPreview())
        return;
    if (GetCurrentObject() != nullptr)
        EraseCurrentObject();
    // The object is asked for again instead of using an else, because EraseCurrentObject may have
    // dropped it. An object that is still current shields the measure marks beneath it.
    if (GetCurrentObject() == nullptr)
        EraseMeasureMarks(ptScore);
    RefreshAfterEdit();
}

} // namespace tv
