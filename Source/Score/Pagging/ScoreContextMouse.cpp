// Editing context: mouse editing. A press does what the palette's mode
// asks; the drag it begins (rubber band, zoom rectangle, handle, tempo or
// velocity curve) is carried by the mouse action until the release, which
// closes every undo step still open. Also the drag's view timers and the
// Paste modes' click.

#include "Score/Pagging/ScoreContext.h"

#include "MIDI/Midi.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/Chunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/KeySignatureOperations.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"
#include "Undo/StemOperations.h"
#include "Undo/SystemOperations.h"
#include "Undo/TimeSignatureOperations.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Names the undo step PressHandle opens; the moves that follow add to that step until the release
// closes it.
constexpr UINT MOUSE_STEP_EDIT_SHAPE = 44090;
// Passed with the visibility changes ToggleHiddenAtCurrent makes, whichever kind of chunk is hit.
constexpr UINT MOUSE_STEP_CHUNK_VISIBILITY = 44115;
// Ctrl, and the flag the view passes that counts as Ctrl.
constexpr UINT MOUSE_CTRL_FLAGS = 0x4008;
// The staff flags of a fine staff position (the step flags shifted by 8).
constexpr int MOUSE_FINE_STAFF_FLAGS = 0x2F000000;
// Shares no bit with the staff flags above, so masking a YToPosition result leaves the bare
// position, which can then be compared with tempo limits.
constexpr int MOUSE_FINE_POSITION_MASK = 0x00FFFFFF;
// Chunk positions across a measure.
constexpr int MOUSE_MEASURE_POSITION_END = 32767;
// The modes under which the pointer's staff step sets no stem direction.
constexpr DWORD MOUSE_NO_STEM_MODES = CToolPaletteState::MODE_HAND | CToolPaletteState::MODE_ZOOM;
// "Stem direction" inverts the stem bit the pointer sets.
constexpr DWORD MOUSE_STEM_INVERTED = 0x1;

// The tags whose chunks the Hidden-symbols click shows and hides as
// measure chunks or spanner views.
constexpr LONG MOUSE_HIDEABLE_TAGS[] = {
    TAG_ACCELERANDO_VIEW, TAG_OTTAVA_VIEW, CClefChunk::TAG, TAG_CRESCENDO_VIEW, TAG_DYNAMICS,
    TAG_HAIRPIN_VIEW,     TAG_CHORD_SYMBOL, TAG_PEDAL,     TAG_SLUR_VIEW,      TAG_TEMPO_SYMBOL,
    TAG_TRILL_VIEW,       TAG_TUPLET_VIEW,
};

// Every laid-out line of every page of the part, pages in order.
template <class Visit>
void ForEachLineOfPart(const CPart* pPart, Visit visit)
{
    if (pPart == nullptr)
        return;
    for (int nPage = 0; nPage < pPart->GetLayoutPageCount(); ++nPage) {
        if (const CLayoutPage* pPage = pPart->GetLayoutPage(nPage)) {
            for (const auto& pLine : pPage->GetLines())
                visit(*pLine);
        }
    }
}

// The row's handle named by the reference; null when it is gone.
CChunkHandle* FindHandleByReference(const CLayoutStaffRow& row, const CChunkRef& ref)
{
    // The row holds indices into the pools, and an index may yield null, so such slots are
    // skipped. All three keys must agree, because the grabbed handle is told from the others on
    // the row by chunk, kind and id together.
    for (int nIndex : row.GetHandles()) {
        CChunkHandle* pHandle = row.GetPools().handles.Get(nIndex);
        if (pHandle == nullptr)
            continue;
        const CChunkRef own = pHandle->GetReference();
        if (own.nChunkId == ref.nChunkId && own.nKind == ref.nKind && own.nId == ref.nId)
            return pHandle;
    }
    return nullptr;
}

// A fine staff position with the staff flags of the handle's own value.
int WithHandleStaffFlags(int nPosition, const CChunkHandle& handle)
{
    // Swaps only the flag bits: position 0x01000123 with a handle value of 0x02000456 gives
    // 0x02000123. The handle thus keeps its own flags however the pointer's position was flagged.
    return (nPosition & ~MOUSE_FINE_STAFF_FLAGS) | (handle.GetYValue() & MOUSE_FINE_STAFF_FLAGS);
}

// Row x of a measure chunk: its x in its measure plus the measure's x on
// the row; -1 outside the row.
int RowXOf(const CLayoutStaffRow& row, const CMeasureChunk& chunk)
{
    // A measure at 400 with the chunk at 35 gives 435. The -1 cannot be taken for a place on the
    // row, as DrawTempoCurve receives range ends of 0 or more.
    const int nMeasureX = row.GetMeasureX(chunk.GetMeasure());
    return nMeasureX < 0 ? -1 : nMeasureX + chunk.GetX();
}

} // namespace

// Maps the tempo band linearly onto -150 to 150: the lowest position gives -150, the middle about
// 0, the highest 150. Clamping first means a pointer dragged out of the band yields the nearest
// end value instead of running past it. The division truncates.
int CScoreContext::TempoValueOfPosition(int nPosition)
{
    const int p = std::clamp(nPosition, TEMPO_LOWEST, TEMPO_HIGHEST);
    return (p - TEMPO_LOWEST) * 300 / (TEMPO_HIGHEST - TEMPO_LOWEST) - 150;
}

// One bit of the mask is enough, so 0x4001 counts as Ctrl just as 0x0009 does. In print preview
// the answer is FALSE whatever the keys, which keeps the Ctrl variants of a click out of the
// preview.
BOOL CScoreContext::IsCtrl(UINT nFlags) const
{
    return (nFlags & MOUSE_CTRL_FLAGS) != 0 && !IsPrintPreview();
}

BOOL CScoreContext::IsPlaying() const
{
    const CMidi* pMidi = m_pScore->GetLinkedMidi();
    return pMidi != nullptr && pMidi->IsPlaying();
}

// Reads the nesting again on each pass, so it closes as many levels as a press or its moves left
// open. Both button releases end with it; work that belongs in the step must therefore come before
// the call.
void CScoreContext::EndOpenOperations()
{
    while (m_pManager != nullptr && m_pManager->GetNesting() > 0)
        m_pManager->EndOperation();
}

// Gives the part of the page in view, in the pixels that tagClickRecord's ptPixel is compared
// with: a client area from 0 to 800 scrolled by 300 becomes 300 to 1100. Without a view the
// rectangle is empty.
CRect CScoreContext::GetVisiblePageRect() const
{
    if (m_pView == nullptr)
        return CRect();
    CRect rect = m_pView->GetEditingClientRect();
    rect.OffsetRect(m_pView->GetEditingScrollPosition());
    return rect;
}

void CScoreContext::SwitchPageAt(CPoint ptScore)
{
    // The page found is an index among the part's pages, while m_nCurrentPage takes the page's
    // score index; the two must not be mixed. A point on no page, or on the current one, leaves
    // everything as it is.
    const int nPage = m_pPaint->FindPageAt(ptScore);
    const CLayoutPage* pPage = nPage >= 0 && m_pCurrentPart != nullptr ? m_pCurrentPart->GetLayoutPage(nPage) : nullptr;
    if (pPage == nullptr || pPage == GetCurrentPage())
        return;
    m_nCurrentPage = pPage->GetScoreIndex();
    // The revision held belonged to the page just left, so it is dropped. The sync then runs at
    // once, provided the score's layout revision is not zero.
    m_nRevision = 0;
    if (m_pScore->GetLayoutRevision() != 0)
        SyncWithScore();
}

void CScoreContext::ClearPartMarks()
{
    // Synced first, so that the marks are cleared on the part that is current afterwards.
    EnsureSynced();
    if (m_pCurrentPart != nullptr)
        m_pCurrentPart->GetSystemManager()->ClearMarks();
}

void CScoreContext::DeselectPart()
{
    if (m_pCurrentPart != nullptr)
        m_pCurrentPart->GetSystemManager()->DeselectAll();
}

void CScoreContext::DeleteSelectionRect()
{
    // The selections hold the rectangle by plain pointer while this context owns it. Both must let
    // go before the reset, or they would point at a destroyed object. A selection with a different
    // rectangle keeps it.
    for (CScoreSelection* pSelection : {m_pSelection.get(), m_pSecondarySelection.get()}) {
        if (pSelection != nullptr && pSelection->GetRect() == m_pSelectionRect.get())
            pSelection->SetRect(nullptr);
    }
    m_pSelectionRect.reset();
}

void CScoreContext::BeginSelectionRect(const tagClickRecord& point)
{
    // A rectangle still there is reused and restarted at the new point, so selections already
    // pointing at it stay valid.
    if (!m_pSelectionRect)
        m_pSelectionRect = std::make_unique<CSelectionRect>();
    m_pSelectionRect->Begin(point);
}

// Settles who takes the press in a fixed order: the open text editor, the velocity overlay, the
// tempo overlay, the Ctrl pick, and last the palette's modes. The mode tests are separate ifs, so
// one press can pass through several of them.
BOOL CScoreContext::OnLButtonDown(CPoint ptPage, UINT nFlags)
{
    m_ptMouse = ptPage;
    const BOOL bPlaying = IsPlaying();
    // An open editor uses up the press either way. If the click is not the editor's, the editor
    // closes and no tool acts on that same click.
    if (HasTextEditor()) {
        if (!TextEditorMouseDown(ptPage, TRUE))
            CloseTextEditor(TRUE);
        return TRUE;
    }
    // Ctrl alone picks a tool; with Shift added the press goes on to the mode. Flags 0x0009 (left
    // button and Ctrl) pick, while 0x000D (Shift as well) can reach PressHandle, which then moves
    // the handle on all rows.
    const BOOL bCtrlClick = IsCtrl(nFlags) && (nFlags & MK_SHIFT) == 0;
    EnsureSynced();
    const tagClickRecord point = MakeClickRecord(ptPage, nFlags);
    // The page has to be switched before the hit test, since the row, line and object used below
    // are those current after both calls.
    SwitchPageAt(point.ptLogical);
    HitTestAndSetCurrent(point, FALSE, bCtrlClick ? 1 : 0);
    if (GetCurrentRow() == nullptr)
        return TRUE;
    // Clears what an earlier press may have left; a branch that starts a drag sets its own action
    // after this.
    m_nMouseAction = 0;
    m_pInsertionCursor->SetEraseSkip(1);
    const CToolPaletteState& tools = GetToolPaletteState();
    const BOOL bHandOrZoom = tools.HasMode(CToolPaletteState::MODE_HAND | CToolPaletteState::MODE_ZOOM);
    // The overlay comes before both the Ctrl pick and the editing modes, so while velocities are
    // shown a press edits them. Hand and zoom are let through so that the page can still be moved
    // and scaled.
    if (m_bVelocityShown && !bHandOrZoom) {
        m_drag = point;
        m_nMouseAction = ACTION_VELOCITY;
        if (m_pManager != nullptr)
            m_pManager->BeginOperation(IDS_CHANGE_VELOCITY);
        return TRUE;
    }
    // The tempo overlay claims presses on the line's row 0 alone; a press on a lower row goes on
    // to the palette's mode.
    if (m_bTempoShown && !bHandOrZoom && GetCurrentLine() != nullptr
        && GetCurrentRow() == GetRowAt(GetCurrentLine(), 0)) {
        PressTempo(point);
        return TRUE;
    }
    if (bCtrlClick) {
        PickToolFromObject();
        return TRUE;
    }
    // Asks the palette again at each test, so a mode changed by one branch is seen by the branches
    // after it.
    const auto mode = [](DWORD dwMode) { return GetToolPaletteState().HasMode(dwMode); };
    if (mode(CToolPaletteState::MODE_INSERT) && !bPlaying)
        InsertPaletteSymbol(point, TRUE);
    if (mode(CToolPaletteState::MODE_DELETE) && !bPlaying)
        EraseAtPoint(point.ptLogical);
    if (mode(CToolPaletteState::MODE_NUDGE) && !bPlaying)
        PressHandle(point, IsCtrl(nFlags));
    if (mode(CToolPaletteState::MODE_PLAIN_ARROW))
        PressVoice();
    if (mode(CToolPaletteState::MODE_SELECT) && !IsPrintPreview())
        PressSelect(point, nFlags);
    if (!bPlaying && (mode(CToolPaletteState::MODE_PASTE) || mode(CToolPaletteState::MODE_PASTE_REPLACING))) {
        // If both paste modes were set, plain paste would win. An object with a chunk under the
        // pointer decides the place; otherwise the measure and position at the pointer do.
        const BOOL bReplace = !mode(CToolPaletteState::MODE_PASTE);
        CDisplayItem* pItem = GetCurrentObject();
        if (pItem != nullptr && pItem->GetChunk() != nullptr)
            PasteAtObject(pItem->GetChunk(), bReplace);
        else
            PasteAtPoint(point, bReplace);
    }
    // Zoom leaves the part's marks alone, as it only begins a rectangle; the other modes clear
    // them once their action is done.
    if (mode(CToolPaletteState::MODE_ZOOM)) {
        m_nMouseAction = ACTION_ZOOM_IN;
        BeginSelectionRect(point);
    } else {
        ClearPartMarks();
    }
    const BOOL bHidden = mode(CToolPaletteState::MODE_SHOW_HIDDEN);
    // Properties with hidden symbols shown ends the press here if the edit reports success.
    // Otherwise the tests below still run, and the last one is skipped because hidden symbols are
    // shown.
    if (mode(CToolPaletteState::MODE_PROPERTIES) && bHidden && EditObjectProperties(point))
        return TRUE;
    if (mode(CToolPaletteState::MODE_INSERT) && bHidden)
        ToggleHiddenAtCurrent();
    if (mode(CToolPaletteState::MODE_PROPERTIES) && !bHidden)
        EditObjectProperties(point);
    return TRUE;
}

// Places one tempo mark where the curve starts; the moves then go through DrawTempoCurve and the
// release through FinishTempoDrag.
void CScoreContext::PressTempo(const tagClickRecord& point)
{
    // Action and step are set before the first early return, so a press that places no mark is
    // still finished by the release like any other tempo drag.
    m_drag = point;
    m_nMouseAction = ACTION_TEMPO;
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(IDS_EDIT_TEMPO);
    EnsureSynced();
    CLayoutStaffRow* pRow = GetCurrentRow();
    if (pRow == nullptr)
        return;
    // YToPosition measures against the current staff, so the row must be set before the
    // conversion.
    m_pPaint->SetCurrentStaff(pRow);
    const int nPosition = m_pPaint->YToPosition(point.ptPixel.y, FALSE, 0) & MOUSE_FINE_POSITION_MASK;
    int nOffset = 0;
    // Outside the tempo band no measure is looked up, so nothing is inserted; the re-layout and
    // refresh at the end run all the same.
    CMeasure* pMeasure = nPosition >= TEMPO_LOWEST && nPosition <= TEMPO_HIGHEST
                             ? pRow->MeasureAtX(point.ptLogical.x, FALSE, &nOffset)
                             : nullptr;
    const int nAt = pMeasure != nullptr ? pMeasure->XToPosition(nOffset) : 0;
    // Accepted positions run from 1 to 32767. The 0 given for a null measure is refused, and so is
    // a press at the very start of a measure.
    if (pMeasure != nullptr && pMeasure->IsShown() && nAt >= 1 && nAt <= MOUSE_MEASURE_POSITION_END) {
        // With undo the manager hands out the id; without it the document's counter does, so the
        // mark has an id in both cases.
        const int nId = m_pManager != nullptr ? m_pManager->NextObjectId()
                                              : m_pScore->GetDocument()->GetObjectIdCounter().Next();
        // Insertion can yield null, in which case there is nothing to hide. Hiding goes through
        // the same manager, so one undo takes back both changes.
        if (CTempoRubatoChunk* pRubato = CTempoRubatoChunk::Insert(m_pManager, pMeasure, nAt, nId,
                                                                   TempoValueOfPosition(nPosition)))
            CMeasureChunk::SetHidden(pRubato, m_pManager, TRUE);
        m_pCurrentPart->GetSystemManager()->PropagateTempo();
    }
    RelayoutPageLines();
    UpdateAllViews();
    RefreshAfterEdit();
}

// Looks for a handle near the press and, if there is one, starts dragging it. Ctrl is read here
// once: it selects the action, so letting go of the key during the drag does not change which rows
// move.
void CScoreContext::PressHandle(const tagClickRecord& point, BOOL bCtrl)
{
    CLayoutStaffRow* pRow = GetCurrentRow();
    DropCurrentObject();
    if (pRow == nullptr)
        return;
    // Handles are built on demand and must also be placed, because the search below compares their
    // device positions with the pointer.
    if (!pRow->AreHandlesBuilt())
        pRow->BuildHandles();
    // Outside a paint this only places the handles, as the last paint did.
    pRow->DrawHandles(*m_pPaint);
    CChunkHandle* pGrabbed = nullptr;
    for (int nIndex : pRow->GetHandles()) {
        CChunkHandle* pHandle = pRow->GetPools().handles.Get(nIndex);
        if (pHandle == nullptr)
            continue;
        const POINT ptHandle = pHandle->GetDevicePosition();
        // The grab area is a square with its edge excluded: for a handle at (100, 100) and a press
        // at (103, 98), both 3 and 2 must be below the distance. Where handles overlap, the first
        // in the row's list wins.
        if (std::abs(ptHandle.x - point.ptPixel.x) < HANDLE_GRAB_DISTANCE
            && std::abs(ptHandle.y - point.ptPixel.y) < HANDLE_GRAB_DISTANCE) {
            pGrabbed = pHandle;
            break;
        }
    }
    if (pGrabbed == nullptr)
        return;
    // Kept as a reference and not as a pointer, because the drag re-lays out the lines and
    // rebuilds the handles after each move; DragHandle finds the handle again by these keys.
    m_dragRef = pGrabbed->GetReference();
    m_drag = point;
    m_nMouseAction = bCtrl ? ACTION_HANDLE_ALL_ROWS : ACTION_HANDLE;
    pGrabbed->BeginSpannerDrag();
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(MOUSE_STEP_EDIT_SHAPE);
    UpdateAllViews();
}

// Gives the chunk under the pointer the default voice. The chunk itself decides through
// AcceptsTool whether the current mode and tool apply to it; no step is opened if it declines.
void CScoreContext::PressVoice()
{
    EnsureSynced();
    if (IsPrintPreview())
        return;
    const CDisplayItem* pItem = GetCurrentObject();
    CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
    const CToolPaletteState& tools = GetToolPaletteState();
    if (pChunk == nullptr
        || !pChunk->AcceptsTool(this, tools.GetModeFlags() & CToolPaletteState::MODE_MASK, tools.GetSelectedTool(), 0))
        return;
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(IDS_CHANGE_VOICE);
    // The default voice counts from 1 and the chunk's from 0: default voice 2 is stored as 1.
    pChunk->SetVoice(m_pManager, m_nDefaultVoice - 1);
    const auto* pVoice = TagCast<CDurationChunk>(pChunk);
    CMeasure* pMeasure = pVoice != nullptr ? pVoice->GetMeasure() : nullptr;
    // Changing the voice of a stem or rest can upset the order of voices in its measure, so they
    // are reordered inside the same step and undone together.
    if (pMeasure != nullptr && (IsA<CStemChunk>(pChunk) || IsA<CRestChunk>(pChunk)))
        pMeasure->ReorderVoicesHere(m_pManager);
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    RefreshAfterEdit();
}

// Starts a rubber band. The finished selection in m_pSelection survives a Ctrl press, while
// m_pSecondarySelection, which follows the drag, is dropped in both cases.
void CScoreContext::PressSelect(const tagClickRecord& point, UINT nFlags)
{
    m_nMouseAction = ACTION_SELECT;
    if ((nFlags & MK_CONTROL) == 0) {
        DeselectPart();
        m_pSelection.reset();
    }
    EnsureSynced();
    DeselectPart();
    m_pSecondarySelection.reset();
    // Rebuilt before the rectangle begins, so this press's rectangle plays no part in the result.
    RebuildSelection(true, false);
    BeginSelectionRect(point);
}

void CScoreContext::ToggleHiddenAtCurrent()
{
    EnsureSynced();
    if (IsPrintPreview())
        return;
    const CDisplayItem* pItem = GetCurrentObject();
    CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
    const CToolPaletteState& tools = GetToolPaletteState();
    // The show-hidden bit stays beside the mode bits, so AcceptsTool can tell this click from an
    // ordinary insert.
    const DWORD dwMode = tools.GetModeFlags() & (CToolPaletteState::MODE_MASK | CToolPaletteState::MODE_SHOW_HIDDEN);
    if (pChunk == nullptr || !pChunk->AcceptsTool(this, dwMode, tools.GetSelectedTool(), 0))
        return;
    // A note's visibility is changed through its stem, so the click acts on the stem as a whole. A
    // note that yields no stem is left alone.
    if (const auto* pNote = TagCast<CNoteBaseChunk>(pChunk))
        pChunk = pNote->GetStem();
    if (pChunk == nullptr)
        return;
    const LONG tag = pChunk->GetTag();
    const bool bListed = std::find(std::begin(MOUSE_HIDEABLE_TAGS), std::end(MOUSE_HIDEABLE_TAGS), tag)
                         != std::end(MOUSE_HIDEABLE_TAGS);
    BOOL bChanged = FALSE;
    // The order of the tests matters. A listed view toggles its spanner, where the hidden flag is
    // kept. A listed chunk without one is tried as a measure chunk next. Duration chunks, time
    // signatures and key signatures need not be listed; any other kind leaves bChanged FALSE.
    if (auto* pView = TagCast<CLongChunk>(pChunk); pView != nullptr && bListed && pView->GetSpanner() != nullptr) {
        CLongChunkData* pSpanner = pView->GetSpanner();
        bChanged = COpHideLongChunk::ChangeInStep(m_pManager, MOUSE_STEP_CHUNK_VISIBILITY, pSpanner,
                                                  !pSpanner->IsHidden());
    } else if (auto* pMeasureChunk = TagCast<CMeasureChunk>(pChunk); pMeasureChunk != nullptr && bListed) {
        bChanged = COpHideChunk::ChangeInStep(m_pManager, MOUSE_STEP_CHUNK_VISIBILITY, pMeasureChunk,
                                              !pMeasureChunk->IsHidden());
    } else if (auto* pVoice = TagCast<CDurationChunk>(pChunk)) {
        bChanged = COpHideDurationChunk::ChangeInStep(m_pManager, MOUSE_STEP_CHUNK_VISIBILITY, pVoice,
                                                      !pVoice->IsHidden());
    } else if (auto* pTime = TagCast<CTimeSignatureChunk>(pChunk)) {
        bChanged = COpHideTimeSignature::ChangeInStep(m_pManager, MOUSE_STEP_CHUNK_VISIBILITY, pTime,
                                                      !pTime->IsHidden());
    } else if (auto* pKey = TagCast<CKeySignatureChunk>(pChunk)) {
        bChanged = COpHideKeySignature::ChangeInStep(m_pManager, MOUSE_STEP_CHUNK_VISIBILITY, pKey,
                                                     !pKey->IsHidden());
    }
    if (bChanged)
        RefreshAfterEdit();
}

// Uses the clicked chunk as the place to paste: a barline gives a measure index, a vertical event
// gives its measure and position. Other kinds return without a refresh.
void CScoreContext::PasteAtObject(CChunk* pChunk, BOOL bReplace)
{
    if (IsPrintPreview() || pChunk == nullptr)
        return;
    CScoreClipboard* pClipboard = GetScoreClipboard();
    if (const auto* pBarline = TagCast<CBarlineChunk>(pChunk)) {
        // The index names the measure that starts at the barline. With a system after it of index
        // 5 this is 5; at the end, with only a system of index 7 before it, it is 8. With neither
        // it stays -1 and nothing is pasted.
        int nMeasure = -1;
        if (const CSystem* pAfter = pBarline->GetSystemAfter())
            nMeasure = pAfter->GetIndex();
        else if (const CSystem* pBefore = pBarline->GetSystemBefore())
            nMeasure = pBefore->GetIndex() + 1;
        CPart* pPart = pBarline->GetPart();
        if (pClipboard != nullptr && nMeasure >= 0 && pPart != nullptr)
            pClipboard->PasteAtBarline(pPart->GetSystemManager(), nMeasure, m_pManager, bReplace);
    } else if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk)) {
        // The step is opened around the paste, and closed again even if the clipboard is
        // empty-handed or the event has no measure, so the nesting stays balanced.
        if (m_pManager != nullptr)
            m_pManager->BeginOperation(IDS_PASTE);
        if (pClipboard != nullptr && pEvent->GetMeasure() != nullptr)
            pClipboard->PasteAtPosition(pEvent->GetMeasure(), pEvent->GetPosition(), m_pManager, bReplace);
        if (m_pManager != nullptr)
            m_pManager->EndOperation();
    } else {
        return;
    }
    if (m_pView != nullptr)
        m_pView->RefreshToolState();
    RefreshAfterEdit();
}

void CScoreContext::PasteAtPoint(const tagClickRecord& point, BOOL bReplace)
{
    if (IsPrintPreview())
        return;
    EnsureSynced();
    const CLayoutStaffRow* pRow = GetCurrentRow();
    int nOffset = 0;
    CMeasure* pMeasure = pRow != nullptr ? pRow->MeasureAtX(point.ptLogical.x, FALSE, &nOffset) : nullptr;
    if (pMeasure == nullptr)
        return;
    // Keeps the paste inside the measure: 33000 becomes 32767 and -5 becomes 0. Unlike a tempo
    // mark, a paste at position 0 is accepted.
    const int nPosition = std::clamp(pMeasure->XToPosition(nOffset), 0, MOUSE_MEASURE_POSITION_END);
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(IDS_PASTE);
    if (CScoreClipboard* pClipboard = GetScoreClipboard())
        pClipboard->PasteAtPosition(pMeasure, nPosition, m_pManager, bReplace);
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    if (m_pView != nullptr)
        m_pView->RefreshToolState();
    RefreshAfterEdit();
}

// Either tracks a hovering pointer or carries on the drag the press began, according to
// m_nMouseAction. The hover and the edit drags return whether something changed; the rectangle
// drags update their display themselves and return FALSE.
BOOL CScoreContext::OnMouseMove(CPoint ptPage, UINT nFlags)
{
    m_ptMouse = ptPage;
    if (HasTextEditor()) {
        TextEditorMouseMove(ptPage, nFlags);
        return (nFlags & MK_LBUTTON) != 0;
    }
    const BOOL bCtrl = IsCtrl(nFlags);
    EnsureSynced();
    const tagClickRecord point = MakeClickRecord(ptPage, nFlags);
    // The cursor leaves its last place and follows the pointer.
    if (const CLayoutStaffRow* pRow = GetCurrentRow(); pRow != nullptr && m_pView != nullptr) {
        // The old place belongs to the row current now, so the erase must come before the hit test
        // below can choose another row. The DC is borrowed and goes back to the view in the same
        // block.
        if (CDC* pDC = m_pView->GetEditingDC()) {
            m_pInsertionCursor->DrawAtOld(pDC, pRow->GetLeft(), pRow, pRow->IsTablature());
            m_pView->ReleaseEditingDC(pDC);
        }
    }
    m_pInsertionCursor->SetVisible(FALSE);
    TrackInsertionCursor(ptPage);
    switch (m_nMouseAction) {
    case 0: {
        // Hovering keeps m_drag at the pointer, so a timer or a later action does not start from
        // an old point.
        m_drag = point;
        SwitchPageAt(point.ptLogical);
        // Kept just to be compared with the object found afterwards; it must not be dereferenced
        // once the hit test has run.
        const CDisplayItem* pBefore = GetCurrentObject();
        const BOOL bRowChanged = HitTestAndSetCurrent(point, FALSE, bCtrl ? 1 : 0);
        CToolPaletteState& tools = GetToolPaletteState();
        if (const CLayoutStaffRow* pRow = GetCurrentRow(); pRow != nullptr && !tools.HasMode(MOUSE_NO_STEM_MODES)) {
            m_pPaint->SetCurrentStaff(pRow);
            const int nStep = m_pPaint->PositionToStaffStep(point.ptPixel.y, FALSE, 0) & 0xFFFF;
            // With a top step of 0 and a bottom step of 8 the middle is 4: step 4 or more sets the
            // stem bit and step 3 clears it. The inverted flag swaps the two results.
            const int nMiddle = (pRow->GetTopStep() + pRow->GetBottomStep()) / 2;
            const bool bInverted = tools.HasMode(MOUSE_STEM_INVERTED);
            const bool bSet = nStep >= nMiddle ? !bInverted : bInverted;
            const DWORD dwOld = tools.GetModeFlags();
            tools.SetModeFlags(CToolPaletteState::MODE_STEM_UP, bSet ? CToolPaletteState::MODE_STEM_UP : 0);
            // The palette is refreshed when the bit really flips, not on each move within the same
            // half of the staff.
            if (tools.GetModeFlags() != dwOld && m_pView != nullptr)
                m_pView->RefreshToolState();
        }
        return bRowChanged || GetCurrentObject() != pBefore;
    }
    case ACTION_HANDLE:
    case ACTION_HANDLE_ALL_ROWS:
        return !IsPlaying() && DragHandle(point);
    case ACTION_VELOCITY: {
        CLayoutStaffRow* pRow = GetCurrentRow();
        if (pRow == nullptr)
            return FALSE;
        // The points stand where the overlay draws the velocities.
        if (pRow->GetVelocityPoints().empty())
            pRow->BuildVelocityPoints();
        m_pPaint->SetCurrentStaff(pRow);
        const int y1 = m_pPaint->YToPosition(m_drag.ptPixel.y, FALSE, 0) & MOUSE_FINE_POSITION_MASK;
        const int y2 = m_pPaint->YToPosition(point.ptPixel.y, FALSE, 0) & MOUSE_FINE_POSITION_MASK;
        // The ramp runs from the previous point to this one, with x measured from the row's left
        // edge. Since the start then advances, each move shapes just its own stretch and leaves
        // the earlier stretches as drawn.
        const BOOL bChanged = pRow->SetVelocityRamp(m_pManager, m_drag.ptLogical.x - pRow->GetLeft(), y1,
                                                    point.ptLogical.x - pRow->GetLeft(), y2);
        m_drag = point;
        return bChanged;
    }
    case ACTION_TEMPO: {
        CLayoutStaffRow* pRow = GetCurrentRow();
        if (pRow == nullptr)
            return FALSE;
        // A pointer left of the row counts as standing on its left edge. This also keeps both
        // range ends at 0 or more, which DrawTempoCurve relies on to shut out chunks with a row x
        // of -1.
        const int x = std::max(0, point.ptLogical.x - pRow->GetLeft());
        const int xStart = std::max(0, m_drag.ptLogical.x - pRow->GetLeft());
        // A purely vertical move covers no range, so nothing is drawn and the start point stays
        // where it was.
        if (x == xStart)
            return FALSE;
        m_pPaint->SetCurrentStaff(pRow);
        const int nPosition = m_pPaint->YToPosition(point.ptPixel.y, FALSE, 0) & MOUSE_FINE_POSITION_MASK;
        const BOOL bChanged = DrawTempoCurve(xStart, nPosition, x);
        // The end becomes the next start. As the start is excluded from the range, the mark just
        // set at this x is not replaced by the next stretch in the same direction.
        m_drag.ptPixel = point.ptPixel;
        m_drag.ptLogical.x = point.ptLogical.x;
        return bChanged;
    }
    case ACTION_SELECT:
    case ACTION_SELECT_MEASURES:
    case ACTION_SPANNER:
        return DragRectangle(point, bCtrl);
    case ACTION_ZOOM_IN:
        m_drag = point;
        FollowWithAutoScroll(point.ptPixel);
        UpdateSelectionRect(point, GetVisiblePageRect());
        return FALSE;
    default:
        m_drag = point;
        return FALSE;
    }
}

// Moves the grabbed handle, or its counterparts on all rows, then lays the lines out again and
// checks that the handle still exists. If it does not, the drag ends through OnLButtonUp, so its
// undo step is closed as by a real release.
BOOL CScoreContext::DragHandle(const tagClickRecord& point)
{
    CLayoutStaffRow* pRow = GetCurrentRow();
    if (pRow != nullptr && !pRow->AreHandlesBuilt())
        pRow->BuildHandles();
    CChunkHandle* pHandle = pRow != nullptr ? FindHandleByReference(*pRow, m_dragRef) : nullptr;
    if (pHandle == nullptr) {
        // A re-layout took the handle away: nothing is left to drag.
        OnLButtonUp(point.ptPixel);
        return TRUE;
    }
    m_pPaint->SetCurrentStaff(pRow);
    const int nPosition = m_pPaint->YToPosition(point.ptPixel.y, FALSE, 0);
    const CChunkRef ref = m_dragRef;
    if (m_nMouseAction == ACTION_HANDLE) {
        pHandle->DragTo(point.ptLogical.x, WithHandleStaffFlags(nPosition, *pHandle), m_pManager);
    } else {
        // The same handle on every row of the part moves the same way.
        std::vector<CLayoutStaffRow*> rows;
        // The rows are gathered before any handle moves, so the pages and lines are not being
        // walked while DragTo changes things.
        ForEachLineOfPart(m_pCurrentPart, [&rows](CLayoutLine& line) {
            for (const auto& pOther : line.GetRows())
                rows.push_back(pOther.get());
        });
        for (CLayoutStaffRow* pOther : rows) {
            pOther->BuildHandles();
            // Matched by kind and id without the chunk id, which is what lets handles of different
            // chunks on other rows answer. Each takes the pointer's position with its own staff
            // flags.
            if (CChunkHandle* pSame = pOther->FindHandleByKeys(ref.nKind, ref.nId))
                pSame->DragTo(point.ptLogical.x, WithHandleStaffFlags(nPosition, *pSame), m_pManager);
        }
    }
    RelayoutPageLines();
    // The row is fetched again and its handles rebuilt, because those from before the re-layout
    // may no longer stand for what is shown.
    pRow = GetCurrentRow();
    if (pRow != nullptr)
        pRow->BuildHandles();
    if (pRow == nullptr || FindHandleByReference(*pRow, ref) == nullptr)
        OnLButtonUp(point.ptPixel);
    return TRUE;
}

// Builds a fresh selection for the rectangle at each move and compares it with the one from the
// move before, so the highlight follows the rectangle both as it grows and as it shrinks.
BOOL CScoreContext::DragRectangle(const tagClickRecord& point, BOOL bCtrl)
{
    m_drag = point;
    FollowWithAutoScroll(point.ptPixel);
    UpdateSelectionRect(point, GetVisiblePageRect());
    // On the first move there is nothing to compare with; an empty selection lets the difference
    // below work unchanged.
    if (!m_pSecondarySelection)
        m_pSecondarySelection = std::make_unique<CScoreSelection>();
    auto pNew = std::make_unique<CScoreSelection>();
    // The selection borrows the rectangle; DeleteSelectionRect takes it back before the rectangle
    // is destroyed.
    pNew->SetRect(m_pSelectionRect.get());
    const CToolPaletteState& tools = GetToolPaletteState();
    const int nTool = tools.GetSelectedTool();
    const DWORD dwMode = tools.GetModeFlags() & CToolPaletteState::MODE_MASK;
    const bool bTempoLine = nTool == TOOL_RITENUTO || nTool == TOOL_ACCELERANDO || nTool == TOOL_DECELERANDO;
    // The three tempo line tools pick from the current row alone; other spanner tools and plain
    // selecting go through SelectByMode.
    if (m_nMouseAction == ACTION_SPANNER && bTempoLine) {
        if (const CLayoutStaffRow* pRow = GetCurrentRow(); pRow != nullptr && m_pSelectionRect)
            pRow->SelectItemsInRect(*pNew, ScoreRectOf(*m_pSelectionRect), dwMode, nTool, 0);
    } else if (m_nMouseAction == ACTION_SELECT || m_nMouseAction == ACTION_SPANNER) {
        SelectByMode(*pNew, dwMode, nTool, bCtrl ? 1 : 0);
    } else {
        SelectMeasures(*pNew);
        if (m_pView != nullptr)
            m_pView->SetEditingTimer(TIMER_DEFERRED_REPAINT, DEFERRED_REPAINT_DELAY);
    }
    // If the last move held A and B and this one holds B and C, A loses its highlight here, then B
    // and C are highlighted. The old selection must last until this is done, so it is replaced at
    // the end.
    m_pSecondarySelection->Difference(pNew.get())->Highlight(this, FALSE);
    pNew->Highlight(this, TRUE);
    m_pSecondarySelection = std::move(pNew);
    return FALSE;
}

// Starts the scroll timer when the pointer leaves the visible page and stops it on return. With a
// visible top of 0 and bottom of 600, y from 1 to 598 counts as inside. OnTimer uses the same
// bounds, so the two must change together.
void CScoreContext::FollowWithAutoScroll(CPoint ptPixel)
{
    if (m_pView == nullptr)
        return;
    const CRect visible = GetVisiblePageRect();
    if (ptPixel.x < visible.left || ptPixel.x > visible.right || ptPixel.y < visible.top + 1
        || ptPixel.y > visible.bottom - 2)
        m_pView->SetEditingTimer(TIMER_AUTOSCROLL, 0);
    else
        m_pView->KillEditingTimer(TIMER_AUTOSCROLL);
}

void CScoreContext::OnTimer(UINT_PTR nIDEvent)
{
    OnTextTimer(nIDEvent);
    if (m_pView == nullptr)
        return;
    // A window timer repeats, so it is killed here to make the repaint happen once per request.
    if (nIDEvent == TIMER_DEFERRED_REPAINT) {
        m_pView->UpdateAllViews();
        m_pView->KillEditingTimer(TIMER_DEFERRED_REPAINT);
        return;
    }
    if (nIDEvent != TIMER_AUTOSCROLL)
        return;
    const CRect visible = GetVisiblePageRect();
    const CPoint ptScroll = m_pView->GetEditingScrollPosition();
    const CPoint ptLimit = m_pView->GetEditingScrollLimit();
    // Half the distance beyond a side, as far as the scroll bar goes.
    const auto halfBeyond = [](int nPoint, int nLow, int nHigh, int nScroll, int nLimit) {
        if (nPoint < nLow && nScroll > 0)
            return std::max(-nScroll, (nPoint - nLow) / 2);
        if (nPoint > nHigh && nScroll < nLimit)
            return std::min(nLimit - nScroll, (nPoint - nHigh) / 2);
        return 0;
    };
    const CPoint ptDelta(halfBeyond(m_drag.ptPixel.x, visible.left, visible.right, ptScroll.x, ptLimit.x),
                         halfBeyond(m_drag.ptPixel.y, visible.top + 1, visible.bottom - 2, ptScroll.y, ptLimit.y));
    if (ptDelta.x == 0 && ptDelta.y == 0)
        return;
    m_pView->ScrollEditingTo(CPoint(ptScroll.x + ptDelta.x, ptScroll.y + ptDelta.y));
    // Read back because the view may have moved less than asked; the pointer is shifted by the
    // distance really scrolled.
    const CPoint ptNow = m_pView->GetEditingScrollPosition();
    const CPoint ptMoved(ptNow.x - ptScroll.x, ptNow.y - ptScroll.y);
    if (ptMoved.x == 0 && ptMoved.y == 0)
        return;
    // The pointer keeps its place in the window, so its page point moves
    // with the scroll.
    m_drag.ptPixel = CPoint(m_drag.ptPixel.x + ptMoved.x, m_drag.ptPixel.y + ptMoved.y);
    // Must be derived again after the pixel point changes, since the rectangle is updated from
    // m_drag. Only the rectangle is updated here; the items in it are picked again at the next
    // move.
    m_drag.ptLogical = ToScorePoint(m_drag.ptPixel);
    m_pView->RepaintView();
    UpdateSelectionRect(m_drag, GetVisiblePageRect());
}

// Ends whatever the press began. The point is ignored: the drags have already taken in their last
// move. DragHandle also calls this when its handle is gone, so it must not assume that the button
// was really released.
void CScoreContext::OnLButtonUp(CPoint)
{
    const BOOL bPlaying = IsPlaying();
    EnsureSynced();
    // Copied because several branches clear m_nMouseAction while they are still finishing.
    const int nAction = m_nMouseAction;
    if (nAction == ACTION_SELECT || nAction == ACTION_SPANNER) {
        RebuildSelection(true, false);
        if (m_pSelection)
            m_pSelection->SetOrigin(CScoreSelection::ORIGIN_LEFT_BUTTON);
    }
    // A plain selection outlives the release, so it is highlighted again before the rectangle is
    // thrown away.
    if (nAction == ACTION_SELECT) {
        if (m_pSelection)
            m_pSelection->Highlight(this, TRUE);
        EnsureSynced();
        DeleteSelectionRect();
        m_nMouseAction = 0;
        m_pInsertionCursor->SetEraseSkip(1);
        ClearPartMarks();
    } else if (nAction == ACTION_SPANNER) {
        // The spanner is inserted first because it needs the selection for its extent. That
        // selection is merely the drag's result, so afterwards it is dropped together with the
        // highlight.
        if (!bPlaying && GetToolPaletteState().HasMode(CToolPaletteState::MODE_INSERT) && m_pSelection)
            InsertSpannerOverSelection();
        EnsureSynced();
        if (m_pSecondarySelection) {
            m_pSecondarySelection->Highlight(this, FALSE);
            m_pSecondarySelection.reset();
        }
        DeselectPart();
        m_pSelection.reset();
        ClearPartMarks();
        DeleteSelectionRect();
        m_nMouseAction = 0;
        m_pInsertionCursor->SetEraseSkip(1);
    } else if (nAction == ACTION_ZOOM_IN) {
        // The view reads the rectangle to zoom, so it may be deleted only after this call.
        if (m_pView != nullptr)
            m_pView->ZoomToRect(m_pSelectionRect.get(), 0);
        EnsureSynced();
        DeleteSelectionRect();
    } else if ((nAction == ACTION_HANDLE || nAction == ACTION_HANDLE_ALL_ROWS) && !bPlaying) {
        FinishHandleDrag();
    } else if (nAction == ACTION_VELOCITY) {
        m_nMouseAction = 0;
        if (m_pManager != nullptr)
            m_pManager->EndOperation();
        EnsureSynced();
    } else if (nAction == ACTION_TEMPO) {
        FinishTempoDrag();
    }
    // This tail runs for all actions, 0 included, so neither the scroll timer nor an open step
    // outlasts the release.
    if (m_pView != nullptr)
        m_pView->KillEditingTimer(TIMER_AUTOSCROLL);
    m_nMouseAction = 0;
    m_pInsertionCursor->SetEraseSkip(3);
    EndOpenOperations();
}

void CScoreContext::FinishHandleDrag()
{
    // Without an open step there is nothing to complete, and the changes below would not belong to
    // the drag's step.
    if (m_pManager == nullptr || m_pManager->GetNesting() == 0)
        return;
    RefreshAfterEdit();
    // Undo restores the widths the columns had before the drag.
    if (const CLayoutLine* pLine = GetCurrentLine()) {
        for (int i = 0; i < pLine->GetColumnCount(); ++i) {
            if (CSystem* pSystem = pLine->GetSystemAt(i))
                COpSystemResize::Change(m_pManager, pSystem, pSystem->GetWidth());
        }
    }
    if (m_pCurrentPart != nullptr) {
        // Moved handles can change how voices lie, so the reordering is recorded before
        // EndOperation and is undone with the drag.
        m_pCurrentPart->GetSystemManager()->ReorderVoicesOfDisplayedStaves(m_pManager);
        m_pCurrentPart->GetSystemManager()->ClearMarks();
    }
    m_pManager->EndOperation();
    EnsureSynced();
}

// Closes the tempo drag's step, then lays out the lines so the page agrees with the marks left by
// the last stretch.
void CScoreContext::FinishTempoDrag()
{
    m_nMouseAction = 0;
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    RelayoutPageLines();
    // Taken after the re-layout, so that a revision change made there does not count; the extra
    // sync runs only if the refresh changed the revision.
    const int nRevision = m_pScore->GetLayoutRevision();
    RefreshAfterEdit();
    if (m_pScore->GetLayoutRevision() != nRevision)
        EnsureSynced();
}

// Replaces the tempo marks between two row positions in two passes: the old ones are deleted, then
// a hidden mark is set at each vertical event in range. All of them get the one value that belongs
// to the end position's height.
BOOL CScoreContext::DrawTempoCurve(int nFromX, int nPosition, int nToX)
{
    CLayoutStaffRow* pRow = GetCurrentRow();
    if (pRow == nullptr)
        return FALSE;
    // fromX excluded and toX included, whichever way the drag goes.
    const auto inRange = [nFromX, nToX](int x) {
        return x != nFromX && x >= std::min(nFromX, nToX) && x <= std::max(nFromX, nToX);
    };
    const int nValue = TempoValueOfPosition(nPosition);
    BOOL bChanged = FALSE;
    for (CMeasure* pMeasure : pRow->GetMeasures()) {
        // Walks a copy of the list, because Delete changes the measure's own one.
        for (CMeasureChunk* pChunk : pMeasure->GetChunkSnapshot()) {
            if (pChunk->GetTag() == TAG_TEMPO_RUBATO && inRange(RowXOf(*pRow, *pChunk)))
                bChanged = pChunk->Delete(m_pManager) || bChanged;
        }
    }
    // Runs after all deletions in the row, otherwise the pass above could remove the marks just
    // set.
    for (CMeasure* pMeasure : pRow->GetMeasures()) {
        std::vector<CVerticalEventChunk*> events;
        pMeasure->CollectVerticalEvents(events);
        for (const CVerticalEventChunk* pEvent : events) {
            if (!inRange(RowXOf(*pRow, *pEvent)))
                continue;
            const int nId = m_pManager != nullptr ? m_pManager->NextObjectId()
                                                  : m_pScore->GetDocument()->GetObjectIdCounter().Next();
            if (CTempoRubatoChunk* pRubato =
                    CTempoRubatoChunk::Insert(m_pManager, pMeasure, pEvent->GetPosition(), nId, nValue)) {
                CMeasureChunk::SetHidden(pRubato, m_pManager, TRUE);
                bChanged = TRUE;
            }
        }
    }
    if (bChanged) {
        // The row's items and tempo points stood for the old marks.
        pRow->ClearItems(FALSE);
        pRow->ClearTempoPoints();
    }
    return bChanged;
}

// Inserts, prepares a zoom out, or starts a measure selection. Select mode is tested last, so its
// action replaces the one zoom may have set.
void CScoreContext::OnRButtonDown(CPoint ptPage, UINT nFlags)
{
    m_ptMouse = ptPage;
    // An open editor is left alone on the press; it gets the click when the button comes up.
    if (HasTextEditor())
        return;
    EnsureSynced();
    const tagClickRecord point = MakeClickRecord(ptPage, nFlags);
    SwitchPageAt(point.ptLogical);
    HitTestAndSetCurrent(point, FALSE, 0);
    if (GetCurrentRow() == nullptr || IsControllerShown())
        return;
    m_nMouseAction = 0;
    m_pInsertionCursor->SetEraseSkip(1);
    const CToolPaletteState& tools = GetToolPaletteState();
    if (tools.HasMode(CToolPaletteState::MODE_INSERT) && !IsPlaying())
        InsertPaletteSymbol(point, FALSE);
    if (tools.HasMode(CToolPaletteState::MODE_ZOOM))
        m_nMouseAction = ACTION_ZOOM_OUT;
    if (!tools.HasMode(CToolPaletteState::MODE_SELECT) || IsPrintPreview())
        return;
    m_nMouseAction = ACTION_SELECT_MEASURES;
    if ((nFlags & MK_CONTROL) == 0) {
        DeselectPart();
        m_pSelection.reset();
    }
    EnsureSynced();
    DeselectPart();
    // Here the rectangle begins before the rebuild, the reverse of PressSelect, so the measure
    // under the press can already be taken in.
    BeginSelectionRect(point);
    m_pSecondarySelection.reset();
    RebuildSelection(false, true);
    if (m_pSelection && m_pCurrentPart != nullptr)
        m_pSelection->FillMeasureBlock(m_pCurrentPart->GetSystemManager());
    if (m_pView != nullptr) {
        m_pView->UpdateAllViews();
        m_pView->SetEditingTimer(TIMER_DEFERRED_REPAINT, DEFERRED_REPAINT_DELAY);
    }
}

// Finishes the right button's actions and, like the left release, ends with the timers stopped,
// the action cleared and open steps closed.
void CScoreContext::OnRButtonUp(CPoint ptPage)
{
    EnsureSynced();
    // A click the open editor takes runs the text styles dialog; one it
    // does not take closes it, keeping its text.
    if (HasTextEditor())
        TextEditorRightClick(ptPage);
    if (m_nMouseAction == ACTION_ZOOM_OUT && m_pView != nullptr)
        m_pView->ZoomAtPoint(ToScorePoint(ptPage), ZOOM_OUT_FACTOR);
    if (m_nMouseAction == ACTION_SELECT || m_nMouseAction == ACTION_SELECT_MEASURES) {
        // The items held come from the drag's layout and are let go before the selection is built
        // anew.
        if (m_pSelection)
            m_pSelection->ClearLayoutItems();
        RebuildSelection(false, true);
        // Marked on the selection the rebuild leaves, which replaces the
        // one there was.
        if (m_pSelection) {
            m_pSelection->SetOrigin(CScoreSelection::ORIGIN_RIGHT_BUTTON);
            m_pSelection->Highlight(this, TRUE);
        }
        EnsureSynced();
        DeleteSelectionRect();
        m_nMouseAction = 0;
        m_pInsertionCursor->SetEraseSkip(1);
        ClearPartMarks();
    }
    if (m_pView != nullptr) {
        m_pView->KillEditingTimer(TIMER_AUTOSCROLL);
        // The repaint this timer was to bring is done at once on the next line, so it is
        // cancelled.
        m_pView->KillEditingTimer(TIMER_DEFERRED_REPAINT);
        m_pView->UpdateAllViews();
    }
    m_nMouseAction = 0;
    m_pInsertionCursor->SetEraseSkip(3);
    EndOpenOperations();
}

// Takes the highlight off explicitly, then sends an off-page point through the normal move path,
// so the cursor and the current object are updated by the same code as for any move without keys
// or buttons.
void CScoreContext::OnMouseLeave()
{
    EnsureSynced();
    if (CDisplayItem* pItem = GetCurrentObject())
        SetObjectHighlight(pItem, FALSE, TRUE);
    OnMouseMove(CPoint(-1, -1), 0);
}

} // namespace tv
