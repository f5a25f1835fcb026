// Editing context: the note and rest operations of palette insertion, each
// one undo step: a chord, rest or fret number into a note column, a head
// onto a stem, a fret number onto a tablature chord.
#include "Score/Pagging/ScoreContext.h"

#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

namespace tv {

namespace {

// The head-shape tools in the order they are asked: with several active
// the last one asked wins. Tool TOOL_UNUSED_FIRST + k sets shape k.
constexpr int HEAD_SHAPE_TOOL_ORDER[] = {TOOL_UNUSED_FIRST + 1, TOOL_UNUSED_FIRST + 3, TOOL_UNUSED_FIRST + 4,
                                         TOOL_UNUSED_FIRST + 2, TOOL_UNUSED_FIRST + 5};

// Each hit overwrites the last, so with shapes 1 and 2 both active the result is 2, because 2
// stands later in the order. Zero means no shape tool is active, and AddNoteHead then leaves the
// new head's shape parameter alone.
int NoteInsertHeadShape()
{
    const CToolPaletteState& tools = GetToolPaletteState();
    int nShape = 0;
    for (const int nTool : HEAD_SHAPE_TOOL_ORDER) {
        if (tools.IsToolActive(nTool))
            nShape = nTool - TOOL_UNUSED_FIRST;
    }
    return nShape;
}

} // namespace

// Builds a whole stem with its first head. The operation opened here encloses the one AddNoteHead
// opens for itself, so the begin and end calls must stay paired on every path through the method.
void CScoreContext::AddNoteToColumn(CVerticalEventChunk* pColumn, int nCode, int nStep, int nDots, BOOL bFlip,
                                    BOOL bHidden)
{
    const int nSlot = pColumn->GetFirstFreeSlot();
    // Leaves before BeginOperation, so a column without a free slot opens no undo step.
    if (nSlot < 0 || m_pManager == nullptr)
        return;
    CMeasure* pMeasure = pColumn->GetMeasure();
    m_pManager->BeginOperation(IDS_INSERT_NOTE);
    auto* pStem = TagCast<CStemChunk>(CStemChunk::GetOrInsert(m_pManager, pColumn, nSlot, nCode));
    if (pStem != nullptr) {
        if (bHidden)
            pStem->ChangeHidden(m_pManager, TRUE);
        AddNoteHead(pStem, nStep);
        if (nDots != 0)
            pStem->SetDots(m_pManager, nDots, FALSE);
        const CToolPaletteState& tools = GetToolPaletteState();
        const bool bAbove = nStep >= PITCH_MIDDLE_LINE;
        const bool bInverted = tools.HasMode(CToolPaletteState::MODE_STEM_INVERTED);
        // Two inequalities act as an exclusive or: the inverted mode and the flip argument each
        // reverse the default, and together they cancel out. A head on the middle line gives down
        // by default, up with one of them set, and down again with both.
        const bool bDown = (bAbove != bInverted) != (bFlip != FALSE);
        if (pColumn->IsGrace())
            pStem->SetStemLength(m_pManager, pStem->GetStoredStemLength() / 2);
        // The flip is relative, so it runs only when the present direction differs from the wanted
        // one; an unconditional call would turn a correct stem the wrong way.
        if ((pStem->IsStemDown() != FALSE) != bDown)
            FlipStemOrBeam(pStem);
        // Down stems take the slot's voice, up stems the one four higher.
        pStem->SetVoiceNumber(m_pManager, bDown ? nSlot : nSlot + 4);
        // Runs after the voice number is set, since the reordering works on the measure's voices
        // as they then stand.
        if (pMeasure != nullptr)
            pMeasure->ReorderVoices(m_pManager, FALSE, FALSE);
        ApplyBeamTools(pStem);
    }
    // Stands outside the stem test, so that the operation is also closed when no stem could be
    // made.
    RefreshEditedMeasure(pMeasure, TRUE);
    m_pManager->EndOperation();
    RefreshStaffSpanners(pMeasure);
}

// On tablature the caller's voice names the slot; elsewhere nVoice is ignored and the first free
// slot is taken.
void CScoreContext::AddRestToColumn(CVerticalEventChunk* pColumn, int nCode, int nPosition, int nDots, BOOL bHidden,
                                    int nVoice)
{
    const BOOL bTablature = pColumn->IsTablature();
    const int nSlot = bTablature ? nVoice : pColumn->GetFirstFreeSlot();
    // The range tests come first, so the column is asked about a slot only when the number is
    // valid. A tablature voice that is already occupied is refused here rather than replaced.
    if (nSlot < 0 || nSlot >= CVerticalEventChunk::VOICE_SLOTS || !pColumn->IsVoiceSlotFree(nSlot)
        || m_pManager == nullptr)
        return;
    CMeasure* pMeasure = pColumn->GetMeasure();
    m_pManager->BeginOperation(IDS_INSERT_REST);
    if (auto* pRest = TagCast<CRestChunk>(CRestChunk::Insert(m_pManager, pColumn, nSlot, nCode))) {
        if (nDots != 0)
            pRest->SetDots(m_pManager, nDots, FALSE);
        if (bHidden)
            pRest->ChangeHidden(m_pManager, TRUE);
        // Alone in its column a rest keeps its default place.
        if (pColumn->CountVoices(FALSE) > 1)
            pRest->ChangePosition(m_pManager, nPosition);
        if (!bTablature && pMeasure != nullptr)
            pMeasure->ReorderVoices(m_pManager, FALSE, FALSE);
        RefreshEditedMeasure(pMeasure, !bTablature);
    }
    m_pManager->EndOperation();
}

// An occupied voice is no obstacle here, unlike in AddRestToColumn: a chord already in the slot
// gains a fret number and keeps its own duration and dots, so nCode and nDots matter only for a
// new chord.
void CScoreContext::AddTabNoteToColumn(CVerticalEventChunk* pColumn, int nCode, int nStep, int nDots, int nVoice)
{
    if (nVoice < 0 || nVoice >= CVerticalEventChunk::VOICE_SLOTS || m_pManager == nullptr)
        return;
    CMeasure* pMeasure = pColumn->GetMeasure();
    m_pManager->BeginOperation(IDS_INSERT_NOTE);
    if (auto* pChord = TagCast<CTabulatureStemChunk>(pColumn->GetVoiceChunk(nVoice))) {
        // AddTabNote refuses a string that already has a number, in which case the chord stays as
        // it was.
        AddTabNote(pChord, nStep);
    } else {
        // A rest in the slot gives way to the chord.
        auto* pNew = TagCast<CTabulatureStemChunk>(CTabulatureStemChunk::GetOrInsert(m_pManager, pColumn, nVoice, nCode));
        if (pNew != nullptr) {
            AddTabNote(pNew, nStep);
            if (nDots != 0)
                pNew->SetDots(m_pManager, nDots, FALSE);
        }
    }
    RefreshEditedMeasure(pMeasure, TRUE);
    m_pManager->EndOperation();
    RefreshStaffSpanners(pMeasure);
}

// Adds one head to an existing stem and returns it, or null on failure. It serves AddNoteToColumn,
// inside that method's operation, and the cluster tool, where its own operation is the outermost
// one here.
CNoteChunk* CScoreContext::AddNoteHead(CStemChunk* pStem, int nStep)
{
    if (m_pManager == nullptr)
        return nullptr;
    m_pManager->BeginOperation(IDS_ADD_NOTEHEAD);
    CNoteChunk* pHead = CNoteChunk::Insert(m_pManager, pStem, nStep | static_cast<int>(PITCH_SELECTOR_OWN));
    if (pHead != nullptr) {
        // A new outer head moves the beam's end.
        CBeamChunkData* pBeam = pStem->GetBeam();
        if (pBeam != nullptr && (pHead == pStem->GetFirstHead() || pHead == pStem->GetLastHead()))
            pBeam->AlignEndStems(m_pManager);
        if (const int nShape = NoteInsertHeadShape(); nShape != 0)
            pHead->ChangeParam(m_pManager, CNoteChunk::paramHeadShape, nShape);
    }
    RefreshEditedMeasure(pStem->GetMeasure(), FALSE);
    m_pManager->EndOperation();
    // The preview waits until the operation is closed and is skipped when no head was made.
    if (pHead != nullptr)
        pHead->PlayPreview();
    return pHead;
}

// A beamed stem turns together with its beam. The call reverses whatever direction is present, so
// a caller that wants a certain direction must compare first.
void CScoreContext::FlipStemOrBeam(CStemChunk* pStem)
{
    if (CBeamChunkData* pBeam = pStem->GetBeam())
        pBeam->Flip(m_pManager);
    else
        pStem->FlipStem(m_pManager, TRUE);
}

void CScoreContext::ApplyBeamTools(CStemChunk* pStem)
{
    CToolPaletteState& tools = GetToolPaletteState();
    // The else-if chain matters because a branch changes the active tool: with separate tests, the
    // click that ends a beam would select the right-beam tool and at once begin another beam. The
    // left and right tools thus alternate from click to click, while the middle tool stays
    // selected.
    if (tools.IsToolActive(TOOL_LEFT_BEAM)) {
        pStem->EndBeamHere(m_pManager);
        tools.SelectTool(TOOL_RIGHT_BEAM);
    } else if (tools.IsToolActive(TOOL_RIGHT_BEAM)) {
        pStem->BeginBeamHere(m_pManager);
        tools.SelectTool(TOOL_LEFT_BEAM);
    } else if (tools.IsToolActive(TOOL_MIDDLE_BEAM)) {
        pStem->BeamBothSides(m_pManager);
    }
}

// Accepts a null measure and a measure without a staff, so callers can pass on what GetMeasure
// gave them.
void CScoreContext::RefreshStaffSpanners(const CMeasure* pMeasure)
{
    if (CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr)
        pStaff->RefreshSpanners();
}

// Returns null when the stem has no measure, the string is taken or the creation fails;
// AddTabNoteToColumn ignores the result.
CTabulatureNoteChunk* CScoreContext::AddTabNote(CTabulatureStemChunk* pStem, int nStep)
{
    const CMeasure* pMeasure = pStem->GetMeasure();
    if (pMeasure == nullptr || m_pManager == nullptr)
        return nullptr;
    // One fret number per string: a click on a played string adds none.
    const int nString = (GetPitchStep(nStep) - pMeasure->GetBottomStep()) / 2;
    // Strings lie two steps apart and count from 0 at the bottom: a click 4 steps above the bottom
    // step is string 2, and 5 steps above also gives 2 by integer division. The test precedes
    // BeginOperation, so a refused click opens no operation.
    if (pStem->HasHeadOnString(nString))
        return nullptr;
    m_pManager->BeginOperation(IDS_ADD_NOTEHEAD);
    CTabulatureNoteChunk* pNote = CTabulatureNoteChunk::CreateAtStep(m_pManager, pStem, nStep);
    RefreshEditedMeasure(pStem->GetMeasure(), FALSE);
    m_pManager->EndOperation();
    if (pNote == nullptr)
        return nullptr;
    pNote->PlayPreview();
    // The fret number is typed on the new note's item, laid out first.
    RefreshAfterEdit();
    // The row is fetched after the refresh and its items are built before the search, because
    // FindDisplayItem looks for the note's item in that row. Without a row or an item the note
    // stays, just without the blinking.
    if (CLayoutStaffRow* pRow = GetCurrentRow()) {
        pRow->EnsureItemsBuilt();
        if (CDisplayItem* pItem = pNote->FindDisplayItem(pRow))
            StartBlinking(pItem, TRUE);
    }
    return pNote;
}

} // namespace tv
