// Editing context: palette insertion, its order of tool groups, and the
// note, rest and dot tools that change what a click finds.
#include "Score/Pagging/ScoreContext.h"

#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/Chunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/InsertionCursor.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// A new note column stands this far (in eighths of a line spacing; a grace
// column in sixteenths) left of the click, where the cursor's head is.
constexpr int NOTE_COLUMN_SHIFT_NUMERATOR = 9;

// The note value of a note or rest tool.
int NoteToolValue(int nTool)
{
    // Codes start at 1 for the breve and rise by one per tool, so the third tool of the group
    // gives 3. A higher code is a shorter note, and the tool ids must stay consecutive.
    return nTool - TOOL_NOTE_BREVE + 1;
}

// Rests use the same scale from 1, counted from their own first tool, so the codes can be compared
// with the same note value constants.
int RestToolValue(int nTool)
{
    return nTool - TOOL_REST_BREVE + 1;
}

// The dots a note or rest takes from the palette: Double Dot before Dot.
int NoteInsertDots(const CToolPaletteState& tools)
{
    if (tools.IsToolActive(TOOL_DOUBLE_DOT))
        return 2;
    return tools.IsToolActive(TOOL_DOT) ? 1 : 0;
}

int NoteInsertGraceKind(const CToolPaletteState& tools)
{
    // If both grace tools are active the acciaccatura wins.
    if (tools.IsToolActive(TOOL_ACCIACCATURA))
        return CVerticalEventChunk::graceAcciaccatura;
    if (tools.IsToolActive(TOOL_APPOGGIATURA))
        return CVerticalEventChunk::graceAppoggiatura;
    return CVerticalEventChunk::graceNone;
}

// The stem leaves its beam: the stems on either side keep beams of their
// own where two or more remain, and the stem's beam goes.
void TakeStemOutOfBeam(COperationManager* pManager, CStemChunk* pStem)
{
    CBeamChunkData* pBeam = pStem->GetBeam();
    if (pBeam == nullptr)
        return;
    // The neighbours are noted before the splits, because the original beam is deleted and could
    // not be asked afterwards. Either is null when the stem stands at that end of the beam.
    CDurationChunk* pBefore = pBeam->GetPreviousStem(pStem);
    CDurationChunk* pAfter = pBeam->GetNextStem(pStem);
    pBeam->SplitAfter(pManager, pStem);
    pBeam->SplitBefore(pManager, pStem);
    // After both splits this beam covers nothing but pStem. With stems a, b, c, d and b leaving, a
    // stands alone and loses its beam below, while c and d keep one of their own.
    pBeam->Delete(pManager, 0);
    // A beam over one stem beams nothing.
    for (CDurationChunk* pNeighbour : {pBefore, pAfter}) {
        // The beam is read afresh from the neighbour, since the splits may have moved it to a
        // different one.
        CBeamChunkData* pLeft = pNeighbour != nullptr ? pNeighbour->GetBeam() : nullptr;
        if (pLeft != nullptr && pLeft->GetStemCount() < 2)
            pLeft->Delete(pManager, 0);
    }
}

} // namespace

// Runs the tool groups in a fixed order. The note, rest and dot groups shown here return by
// themselves when none of their tools is chosen, so no choice is made at this level. An earlier
// group may change what the click finds for the later ones, so the order should not be altered
// lightly.
void CScoreContext::InsertPaletteSymbol(const tagClickRecord& point, BOOL bPrimary)
{
    if (IsPrintPreview())
        return;
    EnsureSynced();
    InsertBarlineTools(point, bPrimary);
    InsertRepeatEndingTools(point, bPrimary);
    InsertNoteTools(point, bPrimary);
    ApplyNoteToolOnTabStem();
    InsertRestTools(point, bPrimary);
    InsertMarkTools(point, bPrimary);
    InsertDotTools();
    InsertSignTools(point, bPrimary);
    // While a selection rectangle exists the refresh is left out.
    if (!m_pSelectionRect)
        RefreshAfterEdit();
}

int CScoreContext::GetClickStep(const tagClickRecord& point)
{
    if (m_pCurrentRow == nullptr)
        return 0;
    // The conversion works on the paint context's current staff, so the row has to be set first;
    // otherwise the step would be measured against whichever staff was set last.
    m_pPaint->SetCurrentStaff(m_pCurrentRow);
    return m_pPaint->PositionToStaffStep(point.ptPixel.y, FALSE, 0);
}

// Returns null in three cases: no current object, an object without a chunk, or a chunk that
// refuses the tool. Callers that must tell an empty spot from a refusal therefore test
// GetCurrentObject themselves. The tool asked about is the argument, which need not be the
// selected one.
CChunk* CScoreContext::GetAcceptingObject(int nToolId)
{
    const CDisplayItem* pObject = GetCurrentObject();
    CChunk* pChunk = pObject != nullptr ? pObject->GetChunk() : nullptr;
    if (pChunk == nullptr)
        return nullptr;
    const DWORD dwFlags = GetToolPaletteState().GetModeFlags() & CToolPaletteState::MODE_MASK;
    return pChunk->AcceptsTool(this, dwFlags, nToolId, 0) ? pChunk : nullptr;
}

// Opens no undo step of its own, so callers wrap it in one. The measure must not be null.
CVerticalEventChunk* CScoreContext::InsertNoteColumn(CMeasure* pMeasure, int nOffset)
{
    // Positions are kept at 1 or above: a click that maps to 0 or -3 gives 1.
    const int nPosition = std::max(1, pMeasure->XToPosition(nOffset));
    // A measure that is about to receive music cannot stay hidden, stand for a repeat of the
    // previous one, or be part of a multiple rest. The three states are cleared through the
    // manager, so undoing the insertion brings them back.
    if (!pMeasure->IsShown())
        pMeasure->SetShown(m_pManager, TRUE);
    if (pMeasure->IsRepeatLast())
        pMeasure->SetRepeatLastRecorded(m_pManager, FALSE);
    pMeasure->ClearSystemMultiRest(m_pManager);
    return CVerticalEventChunk::Insert(m_pManager, pMeasure, nPosition);
}

// Walks the part staff by staff, then by measure, column and voice slot, and returns the matches
// in that order. Building the list first means that callers edit after the walk is over and not
// while the chunk lists are being iterated. Without a current part the list is empty.
std::vector<CDurationChunk*> CScoreContext::CollectSelectedVoices(LONG tag) const
{
    std::vector<CDurationChunk*> voices;
    const CSystemManager* pSystems = m_pCurrentPart != nullptr ? m_pCurrentPart->GetSystemManager() : nullptr;
    if (pSystems == nullptr)
        return voices;
    for (int nStaff = 0; nStaff < pSystems->GetStaffCount(); ++nStaff) {
        const CStaff* pStaff = pSystems->GetStaff(nStaff);
        for (int nMeasure = 0; nMeasure < pStaff->GetMeasureCount(); ++nMeasure) {
            const CMeasure* pMeasure = pStaff->GetMeasure(nMeasure);
            if (pMeasure == nullptr)
                continue;
            for (const auto& pChunk : pMeasure->GetChunks()) {
                const auto* pColumn = TagCast<CVerticalEventChunk>(pChunk.get());
                // This quick test passes over columns with nothing selected inside them.
                if (pColumn == nullptr || !pColumn->IsSelectedDeep())
                    continue;
                for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
                    CDurationChunk* pVoice = pColumn->GetVoiceChunk(nSlot);
                    // The voice itself is tested too, since a column can pass the deep test
                    // because of its other voice. The exact tag match is what allows callers to
                    // cast the results straight to stems or rests.
                    if (pVoice != nullptr && pVoice->GetTag() == tag && pVoice->IsSelected())
                        voices.push_back(pVoice);
                }
            }
        }
    }
    return voices;
}

// Does just what the palette modes allow: rebeaming needs both the caller's request and the rebeam
// mode, spacing needs the respace mode alone. Spacing comes last so that it sees the new beams.
// Callers run this inside their open step.
void CScoreContext::RefreshEditedMeasure(CMeasure* pMeasure, BOOL bRebeam)
{
    if (pMeasure == nullptr)
        return;
    const CToolPaletteState& tools = GetToolPaletteState();
    if (bRebeam && tools.HasMode(MODE_REBEAM))
        pMeasure->RebeamVoices(m_pManager);
    if (tools.HasMode(MODE_RESPACE) && pMeasure->GetSystem() != nullptr)
        pMeasure->GetSystem()->UpdateSpacing(m_pManager);
}

void CScoreContext::InsertNoteTools(const tagClickRecord& point, BOOL bPrimary)
{
    const CToolPaletteState& tools = GetToolPaletteState();
    // The result is 0 when the selected tool lies outside the range, which is how this group
    // declines a click meant for another.
    const int nTool = tools.GetSelectedToolInRange(TOOL_NOTE_BREVE, TOOL_NOTE_128TH);
    if (nTool == 0 || m_pCurrentRow == nullptr || m_pManager == nullptr)
        return;
    // A visible insertion cursor decides the height, so that the note lands where its head is
    // shown. The click's own height is the fallback.
    const int nStep = m_pInsertionCursor->IsVisible() ? m_pInsertionCursor->GetStep() : GetClickStep(point);
    const BOOL bTablature = m_pCurrentRow->IsTablature();
    // Ordinary staves accept notes some steps beyond their lines; on tablature a note must lie on
    // the staff, so the margin is 0.
    const int nMargin = bTablature ? 0 : CInsertionCursor::STEP_MARGIN;
    if (nStep < MakePitchPosition(m_pCurrentRow->GetBottomStep() - nMargin)
        || nStep > MakePitchPosition(m_pCurrentRow->GetTopStep() + nMargin))
        return;
    const int nCode = NoteToolValue(nTool);
    const int nDots = NoteInsertDots(tools);
    const BOOL bHidden = IsHiddenSymbolsMode() ? TRUE : FALSE;
    // The right button reverses the stem; on tablature it takes the lower voice.
    const BOOL bReverse = bPrimary ? FALSE : TRUE;
    const int nTabVoice = bPrimary ? 0 : 1;

    // With an object under the click, this block always returns. If the object refuses the tool
    // nothing is inserted, so no new column is squeezed in beside it.
    if (GetCurrentObject() != nullptr) {
        CChunk* pChunk = GetAcceptingObject(nTool);
        if (pChunk == nullptr)
            return;
        if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk)) {
            if (bTablature)
                AddTabNoteToColumn(pColumn, nCode, nStep, nDots, nTabVoice);
            else
                AddNoteToColumn(pColumn, nCode, nStep, nDots, bReverse, bHidden);
        } else if (auto* pStem = TagCast<CStemChunk>(pChunk)) {
            // On a selection each stem gets the position of its own first head instead of the
            // click's height. That keeps the clicked height from being added as a new head to
            // every selected chord. The height of the click serves only for a stem without heads.
            if (pStem->IsSelected()) {
                for (CDurationChunk* pSelected : CollectSelectedVoices(CStemChunk::TAG)) {
                    auto* pSelectedStem = static_cast<CStemChunk*>(pSelected);
                    const CNoteChunk* pFirst = pSelectedStem->GetFirstHead();
                    ApplyNoteTool(pSelectedStem, nCode, pFirst != nullptr ? pFirst->GetPitchPosition() : nStep, nDots,
                                  bReverse, bHidden);
                }
            } else {
                ApplyNoteTool(pStem, nCode, nStep, nDots, bReverse, bHidden);
            }
        } else if (auto* pTabStem = TagCast<CTabulatureStemChunk>(pChunk)) {
            ChangeTabStem(pTabStem, nCode, nDots);
        } else if (IsA<CTabulatureNoteChunk>(pChunk)) {
            // The fret number is typed next.
            StartBlinking(GetCurrentObject(), FALSE);
        }
        if (m_pCurrentPart != nullptr)
            m_pCurrentPart->GetSystemManager()->ClearMarks();
        return;
    }

    // Grace kinds are ignored on tablature, which always gets a normal column.
    const int nGrace = bTablature ? CVerticalEventChunk::graceNone : NoteInsertGraceKind(tools);
    // With a line spacing of 16 the shift is 16 * 9 / 8 = 18, or 9 for a grace column. Multiplying
    // before dividing keeps precision: a spacing of 10 gives 90 / 8 = 11, where dividing first
    // would give 9.
    const int nShift = m_pCurrentRow->GetLineSpacing() * NOTE_COLUMN_SHIFT_NUMERATOR
                       / (nGrace != CVerticalEventChunk::graceNone ? 16 : 8);
    int nOffset = 0;
    // The measure is chosen by the shifted position, not by the raw click, so that the measure and
    // the offset both refer to where the column will stand.
    CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(point.ptLogical.x - nShift, FALSE, &nOffset);
    m_pManager->BeginOperation(IDS_INSERT_NOTE);
    CVerticalEventChunk* pColumn = pMeasure != nullptr ? InsertNoteColumn(pMeasure, nOffset) : nullptr;
    if (pColumn != nullptr && bTablature) {
        AddTabNoteToColumn(pColumn, nCode, nStep, nDots, nTabVoice);
    } else if (pColumn != nullptr) {
        // The column is marked as grace before the note goes in, so AddNoteToColumn already finds
        // a grace column.
        if (nGrace != CVerticalEventChunk::graceNone)
            pColumn->SetGraceKind(m_pManager, nGrace);
        AddNoteToColumn(pColumn, nCode, nStep, nDots, bReverse, bHidden);
        // The new column plays under the dynamics in force where it stands.
        pMeasure->ResolveDynamics();
        pMeasure->InvalidateMidiMeasure();
    }
    m_pManager->EndOperation();
}

// This skips the row and height checks of InsertNoteTools, so it also reaches a tablature stem
// clicked outside the range of steps accepted there. If that method has already changed the stem,
// ChangeTabStem finds the value and dots equal and records nothing more.
void CScoreContext::ApplyNoteToolOnTabStem()
{
    const CToolPaletteState& tools = GetToolPaletteState();
    const int nTool = tools.GetSelectedToolInRange(TOOL_NOTE_BREVE, TOOL_NOTE_128TH);
    if (nTool == 0 || m_pManager == nullptr)
        return;
    if (auto* pTabStem = TagCast<CTabulatureStemChunk>(GetAcceptingObject(nTool)))
        ChangeTabStem(pTabStem, NoteToolValue(nTool), NoteInsertDots(tools));
}

void CScoreContext::InsertRestTools(const tagClickRecord& point, BOOL bPrimary)
{
    const CToolPaletteState& tools = GetToolPaletteState();
    const int nTool = tools.GetSelectedToolInRange(TOOL_REST_BREVE, TOOL_REST_128TH);
    if (nTool == 0 || m_pCurrentRow == nullptr || m_pManager == nullptr)
        return;
    // Unlike notes, rests take their height from the click alone and are not limited to a range of
    // steps.
    const int nStep = GetClickStep(point);
    const int nCode = RestToolValue(nTool);
    const int nDots = NoteInsertDots(tools);
    const BOOL bHidden = IsHiddenSymbolsMode() ? TRUE : FALSE;
    // The right button puts the rest in the second voice.
    const int nVoice = bPrimary ? 0 : 1;

    if (GetCurrentObject() != nullptr) {
        // A refusing object gives null here, both casts then fail, and the return below still
        // keeps a new column from being inserted.
        CChunk* pChunk = GetAcceptingObject(nTool);
        if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk)) {
            AddRestToColumn(pColumn, nCode, nStep, nDots, bHidden, nVoice);
        } else if (auto* pRest = TagCast<CRestChunk>(pChunk)) {
            if (pRest->IsSelected()) {
                for (CDurationChunk* pSelected : CollectSelectedVoices(CRestChunk::TAG))
                    ChangeRest(static_cast<CRestChunk*>(pSelected), nCode, nDots, bHidden);
            } else {
                ChangeRest(pRest, nCode, nDots, bHidden);
            }
        }
        return;
    }

    int nOffset = 0;
    // The click position is used as it is, without the leftward shift that a note column gets.
    CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(point.ptLogical.x, FALSE, &nOffset);
    m_pManager->BeginOperation(IDS_INSERT_REST);
    if (CVerticalEventChunk* pColumn = pMeasure != nullptr ? InsertNoteColumn(pMeasure, nOffset) : nullptr)
        AddRestToColumn(pColumn, nCode, nStep, nDots, bHidden, nVoice);
    m_pManager->EndOperation();
}

void CScoreContext::InsertDotTools()
{
    const CToolPaletteState& tools = GetToolPaletteState();
    // With a note or rest tool chosen, the dots have already been taken in through NoteInsertDots.
    // Applying them here as well would change the same note twice.
    if (tools.GetSelectedToolInRange(TOOL_NOTE_BREVE, TOOL_NOTE_128TH) != 0
        || tools.GetSelectedToolInRange(TOOL_REST_BREVE, TOOL_REST_128TH) != 0 || m_pManager == nullptr)
        return;
    if (tools.IsToolActive(TOOL_DOT)) {
        if (CChunk* pChunk = GetAcceptingObject(TOOL_DOT))
            SetDotsOnObject(pChunk, 1);
    }
    if (tools.IsToolActive(TOOL_DOUBLE_DOT)) {
        if (CChunk* pChunk = GetAcceptingObject(TOOL_DOUBLE_DOT))
            SetDotsOnObject(pChunk, 2);
    }
}

// Used by insertion with 1 or 2 and by erasing with -1 or -2.
void CScoreContext::SetDotsOnObject(CChunk* pChunk, int nChange)
{
    auto* pDuration = TagCast<CDurationChunk>(pChunk);
    if (pDuration == nullptr) {
        // Dots are held by the stem and not by the head, so a click on one head dots the whole
        // chord.
        if (const auto* pHead = TagCast<CNoteBaseChunk>(pChunk))
            pDuration = pHead->GetStem();
    }
    if (pDuration == nullptr || m_pManager == nullptr)
        return;
    m_pManager->BeginOperation(IDS_CHANGE_DOTS);
    // The TRUE goes with a change of dots as passed by the dot tools; ChangeRest and the note
    // tools pass FALSE together with the plain count they want.
    pDuration->SetDots(m_pManager, nChange, TRUE);
    RefreshEditedMeasure(pDuration->GetMeasure(), TRUE);
    m_pManager->EndOperation();
}

void CScoreContext::ChangeRest(CRestChunk* pRest, int nCode, int nDots, BOOL bHidden)
{
    m_pManager->BeginOperation(IDS_CHANGE_REST);
    pRest->ChangeNoteValue(m_pManager, nCode);
    pRest->SetDots(m_pManager, nDots, FALSE);
    // Both sides are compared with FALSE first because any nonzero BOOL means true, and two
    // different nonzero values must not look like a change.
    if ((pRest->IsHidden() != FALSE) != (bHidden != FALSE))
        pRest->ChangeHidden(m_pManager, bHidden);
    CMeasure* pMeasure = pRest->GetMeasure();
    if (pMeasure != nullptr)
        pMeasure->ReorderVoices(m_pManager, FALSE, FALSE);
    RefreshEditedMeasure(pMeasure, TRUE);
    m_pManager->EndOperation();
}

// Has three outcomes: the right button flips the stem, a matching value at a free height adds a
// head, and anything else changes the chord's value, dots and hidden state.
void CScoreContext::ApplyNoteTool(CStemChunk* pStem, int nCode, int nStep, int nDots, BOOL bReverse, BOOL bHidden)
{
    // A flip ignores the chosen value, dots and height. The spanners are refreshed once the step
    // is closed.
    if (bReverse) {
        m_pManager->BeginOperation(IDS_FLIP_SELECTED_STEMS);
        FlipStemOrBeam(pStem);
        m_pManager->EndOperation();
        RefreshStaffSpanners(pStem->GetMeasure());
        return;
    }
    // The same marked position is used both to look for a head and to add one, so the two cannot
    // disagree about whether the place is free.
    const int nHeadStep = nStep | static_cast<int>(PITCH_SELECTOR_OWN);
    // Take a chord that has the tool's value: a click at an empty height adds a head there, while
    // a click on an existing head goes to the other branch and takes over the dots. A tool of
    // another value changes the whole chord wherever it is clicked.
    if (nCode == pStem->GetNoteValue() && pStem->FindHeadAtPosition(nHeadStep) == nullptr) {
        m_pManager->BeginOperation(IDS_ADD_NOTEHEAD);
        AddNoteHead(pStem, nHeadStep);
    } else {
        m_pManager->BeginOperation(IDS_CHANGE_NOTE);
        // The old value must be read before ChangeNoteValue, as it decides below whether the stem
        // is being drawn for the first time.
        const int nOldCode = pStem->GetNoteValue();
        const BOOL bHadNoStem = nOldCode <= CDurationChunk::NOTE_VALUE_WHOLE;
        pStem->ChangeNoteValue(m_pManager, nCode);
        if ((pStem->IsHidden() != FALSE) != (bHidden != FALSE))
            pStem->ChangeHidden(m_pManager, bHidden);
        pStem->SetDots(m_pManager, nDots, FALSE);
        // A note that had no stem needs a length: the default from the half note on, 0 while it
        // stays stemless. A stem that was there before keeps its length at this point.
        if (bHadNoStem)
            pStem->SetStemLength(m_pManager, nCode < CDurationChunk::NOTE_VALUE_HALF ? 0 : CStemChunk::DEFAULT_STEM_LENGTH);
        // The stem leaves its beam before any flip, so that FlipStemOrBeam does not turn the
        // neighbours with it.
        TakeStemOutOfBeam(m_pManager, pStem);
        // A stem drawn for the first time points the natural way.
        const BOOL bNaturallyDown = nHeadStep >= PITCH_MIDDLE_LINE;
        // The flip is limited to stems that have just appeared and point the wrong way. A head on
        // the middle line or above wants its stem down; an existing stem keeps the direction it
        // had.
        if (bHadNoStem && nCode >= CDurationChunk::NOTE_VALUE_HALF && (pStem->IsStemDown() != FALSE) != bNaturallyDown)
            FlipStemOrBeam(pStem);
        CMeasure* pMeasure = pStem->GetMeasure();
        if (pMeasure != nullptr)
            pMeasure->ReorderVoices(m_pManager, FALSE, FALSE);
        const int nGrace = NoteInsertGraceKind(GetToolPaletteState());
        CVerticalEventChunk* pColumn = pStem->GetVerticalEvent();
        // A column that is already grace is left as it is. Otherwise it takes the chosen kind and
        // its stem is cut to half the default length.
        if (nGrace != CVerticalEventChunk::graceNone && pColumn != nullptr && !pColumn->IsGrace()) {
            pColumn->SetGraceKind(m_pManager, nGrace);
            const int nLength = CStemChunk::DEFAULT_STEM_LENGTH / 2;
            // The sign of the length gives the direction, negative for down, so the direction
            // settled above has to be carried over here.
            pStem->SetStemLength(m_pManager, nCode < CDurationChunk::NOTE_VALUE_HALF ? 0
                                             : pStem->IsStemDown() ? -nLength : nLength);
        }
        // Beam tools come after the stem has left its old beam, so they start from an unbeamed
        // stem.
        ApplyBeamTools(pStem);
    }
    // Both branches above opened a step, each with its own label, and share this refresh and the
    // EndOperation that follows.
    RefreshEditedMeasure(pStem->GetMeasure(), TRUE);
    m_pManager->EndOperation();
    RefreshStaffSpanners(pStem->GetMeasure());
}

void CScoreContext::ChangeTabStem(CTabulatureStemChunk* pStem, int nCode, int nDots)
{
    // An equal value and dot count open no step, so repeating the same click adds nothing to the
    // undo list. InsertPaletteSymbol relies on this, since two of its calls can reach the same
    // stem.
    if (nCode != pStem->GetNoteValue() || nDots != pStem->GetDots()) {
        m_pManager->BeginOperation(IDS_CHANGE_NOTE);
        pStem->ChangeNoteValue(m_pManager, nCode);
        pStem->SetDots(m_pManager, nDots, FALSE);
        RefreshEditedMeasure(pStem->GetMeasure(), TRUE);
        m_pManager->EndOperation();
    }
    RefreshStaffSpanners(pStem->GetMeasure());
}

} // namespace tv
