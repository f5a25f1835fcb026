// Editing context: palette insertion of signs, clefs, barlines and other symbols.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/TrillChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/BarlineOperations.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"
#include "Undo/SystemOperations.h"

#include <array>
#include <utility>

namespace tv {

namespace {

// The mode word's bits that an accept test sees; the visibility toggle
// also lets the hidden-symbols bit through.
constexpr DWORD TOOL_ACCEPT_MASK = CToolPaletteState::MODE_MASK;
constexpr DWORD VISIBILITY_ACCEPT_MASK = 0x31BF58;

// A tool and the value it hands on.
using ToolValue = std::pair<int, int>;

constexpr std::array<ToolValue, 18> ARTICULATION_TOOLS{{
    {TOOL_STACCATO, 1},
    {TOOL_TENUTO, 2},
    {TOOL_ACCENT, 3},
    {TOOL_SOFT_ACCENT, 4},
    {TOOL_TREMOLO_1, 5},
    {TOOL_TREMOLO_1 + 1, 6},
    {TOOL_TREMOLO_1 + 2, 7},
    {TOOL_TREMOLO_4, 8},
    {TOOL_DOWN_BOW, 9},
    {TOOL_UP_BOW, 10},
    {TOOL_SFORZANDO, 11},
    {TOOL_SFORZATO, 12},
    {TOOL_TURN, 13},
    {TOOL_MORDENT, 14},
    {TOOL_INVERTED_MORDENT, 15},
}};

// The values are multiples of 8, which leaves room for the 4 that InsertAccidentalTools adds for
// parentheses: a sharp in parentheses is 128 + 4 = 132.
constexpr std::array<ToolValue, 5> ACCIDENTAL_TOOLS{{
    {TOOL_SHARP, 128},
    {TOOL_DOUBLE_SHARP, 192},
    {TOOL_FLAT, 32},
    {TOOL_DOUBLE_FLAT, 48},
    {TOOL_NATURAL, 8},
}};

// The codes have a gap (10 is not used here) and the tools lie in separate ranges, so the code is
// looked up rather than computed.
constexpr std::array<ToolValue, 11> JUMP_TOOLS{{
    {TOOL_DA_CAPO_AL_CODA, 1},
    {TOOL_DAL_SEGNO_AL_CODA, 2},
    {TOOL_DA_CAPO_AL_FINE, 3},
    {TOOL_DA_CAPO_AL_SEGNO, 4},
    {TOOL_FINE, 5},
    {TOOL_SEGNO, 6},
    {TOOL_DAL_SEGNO_AL_FINE, 7},
    {TOOL_CODA, 8},
    {TOOL_TO_CODA, 9},
    {TOOL_DA_CAPO, 11},
    {TOOL_DAL_SEGNO, 12},
}};

// Tools whose press starts a rubber band; the pedal line only without a
// current object.
constexpr std::array<int, 20> RUBBER_BAND_TOOLS{
    TOOL_LEGATO,          TOOL_TRILL,          TOOL_DUPLET,           TOOL_TRIPLET,         TOOL_QUADRUPLET,
    TOOL_QUINTUPLET,      TOOL_SEXTUPLET,      TOOL_CUSTOM_RHYTHMIC_GROUP, TOOL_HAIRPIN_CRESCENDO,
    TOOL_HAIRPIN_DECRESCENDO, TOOL_CRESCENDO_LINE, TOOL_DECRESCENDO_LINE, TOOL_RITENUTO,   TOOL_ACCELERANDO,
    TOOL_PEDAL_LINE_PLAIN, TOOL_OTTAVA_ALTO,   TOOL_OTTAVA_BASSO,     TOOL_DECELERANDO,     TOOL_ARPEGGIO,
    TOOL_SEPTUPLET};

// Measure chunks whose visibility the toggle flips as measure chunks.
constexpr std::array<LONG, 12> TOGGLED_MEASURE_CHUNK_TAGS{
    TAG_ACCELERANDO_VIEW, TAG_OTTAVA_VIEW, MakeTag("clef"), TAG_CRESCENDO_VIEW, TAG_DYNAMICS, TAG_HAIRPIN_VIEW,
    TAG_CHORD_SYMBOL,     TAG_PEDAL,       TAG_SLUR_VIEW,   TAG_TEMPO_SYMBOL,   TAG_TRILL_VIEW, TAG_TUPLET_VIEW};

// The first active tool of the table and its value; {0, 0} for none.
template <size_t N>
ToolValue FirstActiveTool(const std::array<ToolValue, N>& tools)
{
    const CToolPaletteState& state = GetToolPaletteState();
    for (const ToolValue& tool : tools) {
        if (state.IsToolActive(tool.first))
            return tool;
    }
    return {0, 0};
}

// Clef type of a clef tool: tool - 16446, the soprano clef 12.
int ClefTypeOfTool(int nTool)
{
    // The treble clef gives 1 and the tool after it 2. The soprano clef does not belong to that
    // run, so its type is set outright.
    return nTool == TOOL_SOPRANO_CLEF ? 12 : nTool - (TOOL_TREBLE_CLEF - 1);
}

// Gate for InsertMeasureSymbol and a counterpart to FindMeasureSymbolTool: a tool accepted here
// but unknown there inserts nothing, and one known there but not accepted here is not passed on.
// Change the two together.
bool IsMeasureSymbolTool(int nTool)
{
    return (nTool >= TOOL_PPP && nTool <= TOOL_FFF) || nTool == TOOL_PPPP || nTool == TOOL_FFFF
           || nTool == TOOL_FORTEPIANO || (nTool >= TOOL_LENTO && nTool <= TOOL_PRESTISSIMO)
           || nTool == TOOL_PEDAL_DOWN || nTool == TOOL_PEDAL_UP || nTool == TOOL_BREATH
           || (nTool >= TOOL_REHEARSAL_MARK_FIRST && nTool <= TOOL_REHEARSAL_MARK_TENTH) || nTool == TOOL_A_TEMPO;
}

// Whether any palette tool at all is active.
bool IsAnyToolActive()
{
    const CToolPaletteState& state = GetToolPaletteState();
    for (int nTool = CToolPaletteState::FIRST_TOOL; nTool <= CToolPaletteState::LAST_TOOL; ++nTool) {
        if (state.IsToolActive(nTool))
            return true;
    }
    return false;
}

// Barline kinds that carry a start repeat, and the line style each keeps.
int KeepRepeatVariant(int nOldKind, int nNewKind)
{
    // Changing the line of a barline must not lose its start repeat. A final line asked of a plain
    // start repeat becomes a start repeat after a final line, not a bare final line.
    const bool bRepeat = nOldKind == CBarlineChunk::kindStartRepeat
                         || nOldKind == CBarlineChunk::kindStartRepeatAfterDouble
                         || nOldKind == CBarlineChunk::kindStartRepeatAfterFinal;
    if (!bRepeat)
        return nNewKind;
    switch (nNewKind) {
    case CBarlineChunk::kindSingle:
        return CBarlineChunk::kindStartRepeat;
    case CBarlineChunk::kindDouble:
        return CBarlineChunk::kindStartRepeatAfterDouble;
    case CBarlineChunk::kindFinal:
        return CBarlineChunk::kindStartRepeatAfterFinal;
    // Other kinds, the repeats among them, replace the old barline as they are.
    default:
        return nNewKind;
    }
}

} // namespace

// Returns the current item if its chunk accepts the tool, else null. A result that is not null has
// a chunk, so callers use GetChunk without testing it.
CDisplayItem* CScoreContext::ObjectAcceptingTool(int nTool, DWORD dwModeMask) const
{
    CDisplayItem* pItem = GetCurrentObject();
    if (pItem == nullptr || pItem->GetChunk() == nullptr)
        return nullptr;
    // Mode bits outside the caller's mask are dropped first, so they cannot influence the chunk's
    // answer.
    const DWORD dwModes = GetToolPaletteState().GetModeFlags() & dwModeMask;
    // AcceptsTool wants a non-const context, hence the cast in this const method.
    return pItem->GetChunk()->AcceptsTool(const_cast<CScoreContext*>(this), dwModes, nTool, 0) ? pItem : nullptr;
}

int CScoreContext::ClickFineStep(const tagClickRecord& point) const
{
    if (m_pCurrentRow == nullptr)
        return 0;
    // The conversion from pixels depends on the paint context's current staff, so the staff must
    // be set first. Without a row the method answers 0.
    m_pPaint->SetCurrentStaff(m_pCurrentRow);
    return m_pPaint->YToPosition(point.ptPixel.y, TRUE, 0);
}

// Gives the id for a chunk about to be inserted, from the undo manager if there is one and
// otherwise from the document's counter. Callers keep the id in a variable, because they need the
// same one to find the chunk after the operation.
int CScoreContext::NextInsertId() const
{
    if (m_pManager != nullptr)
        return m_pManager->NextObjectId();
    CScoreDocument* pDocument = m_pScore->GetDocument();
    return pDocument != nullptr ? pDocument->GetObjectIdCounter().Next() : 0;
}

void CScoreContext::InsertBarlineTools(const tagClickRecord& point, BOOL)
{
    CToolPaletteState& state = GetToolPaletteState();
    if (state.GetSelectedToolInRange(TOOL_BARLINE, TOOL_DOUBLE_REPEAT) == 0)
        return;
    int nKind = CBarlineChunk::kindSingle;
    // Kinds follow the tool order starting at 1: the first barline tool gives 1 and the next 2.
    // The loop stops at the lowest active tool.
    for (int nTool = TOOL_BARLINE; nTool <= TOOL_DOUBLE_REPEAT; ++nTool) {
        if (state.IsToolActive(nTool)) {
            nKind = nTool - TOOL_BARLINE + 1;
            break;
        }
    }
    CDisplayItem* pItem = GetCurrentObject();
    // With a barline as the current object its kind is changed; otherwise a new barline is made by
    // splitting the system under the click.
    auto* pBarline = pItem != nullptr ? TagCast<CBarlineChunk>(pItem->GetChunk()) : nullptr;
    if (pBarline != nullptr) {
        const int nNewKind = KeepRepeatVariant(pBarline->GetKind(), nKind);
        RunCommand(IDS_CHANGE_BARLINE, [&](CCommandStep& step) {
            pBarline->SetParam(step.GetManager(), 0, nNewKind);
            return true;
        });
    } else if (m_pCurrentRow != nullptr) {
        int nOffset = 0;
        CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(point.ptLogical.x, FALSE, &nOffset);
        CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
        CLayoutLine* pLine = m_pCurrentLine;
        RunCommand(IDS_INSERT_BARLINE, [&](CCommandStep& step) {
            // A missing measure or line is reported from inside the command as a failed step.
            if (pSystem == nullptr || pLine == nullptr)
                return false;
            COperationManager* pRecorder = step.GetManager();
            // Every width of the line as it is, for undo.
            const CSystem* pLast = pLine->GetLastSystem();
            // Recorded before the split, which changes widths. The loop stops after the line's
            // last system, because GetNext would carry on into the following line.
            for (CSystem* pEach = pLine->GetFirstSystem(); pEach != nullptr; pEach = pEach->GetNext()) {
                COpSystemResize::Change(pRecorder, pEach, pEach->GetWidth());
                if (pEach == pLast)
                    break;
            }
            CSystem* pNew = pSystem->Split(nOffset, pRecorder);
            if (pNew == nullptr || pNew->GetLeftBarline() == nullptr)
                return false;
            // The split makes a new system whose left barline is the one just inserted, so that is
            // where the chosen kind belongs.
            pNew->GetLeftBarline()->SetParam(pRecorder, 0, nKind);
            // The split cuts through all staves, so for each staff both the shortened measure and
            // the new one are reported as changed.
            for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
                step.AddChangedMeasure(pSystem->GetMeasure(s));
                step.AddChangedMeasure(pNew->GetMeasure(s));
            }
            return true;
        });
        // Slurs and other spanners may now run across different measures, so every staff of the
        // part is refreshed, not just the clicked one.
        if (m_pCurrentPart != nullptr) {
            CSystemManager* pManager = m_pCurrentPart->GetSystemManager();
            for (int s = 0; s < pManager->GetStaffCount(); ++s)
                pManager->GetStaff(s)->RefreshSpanners();
        }
    }
    // Reached after a change as well as after an insertion, since the current object and the
    // selection may refer to the layout from before the edit.
    RebuildSelection(true, false);
    EnsureSynced();
}

void CScoreContext::InsertRepeatEndingTools(const tagClickRecord&, BOOL)
{
    CToolPaletteState& state = GetToolPaletteState();
    CDisplayItem* pItem = GetCurrentObject();
    auto* pBarline = pItem != nullptr ? TagCast<CBarlineChunk>(pItem->GetChunk()) : nullptr;
    // Endings are stored on barlines, so without one under the click there is nothing to do.
    if (pBarline == nullptr)
        return;
    if (state.IsToolActive(TOOL_ENDING_START)) {
        // Starts with the barline's present numbers for the dialog to show; the dialog writes the
        // new ones back and the edit reads them from here.
        DWORD dwEndings = pBarline->GetEndingNumbers();
        RunCommand(IDS_INSERT_ALT_REPEAT, [&](CCommandStep& step) {
            pBarline->SetEndingNumbers(step.GetManager(), dwEndings);
            return true;
        }, 0, [&dwEndings] { return RunEndingDialog(dwEndings) == IDOK ? IDOK : IDCANCEL; });
        // Start and stop alternate, so two clicks can set both ends of an ending. The else-if
        // keeps this switch from also setting the stop in the same click.
        state.SelectTool(TOOL_ENDING_STOP);
    } else if (state.IsToolActive(TOOL_ENDING_STOP)) {
        RunCommand(IDS_INSERT_ALT_REPEAT, [&](CCommandStep& step) {
            pBarline->SetEndingStop(step.GetManager(), TRUE);
            return true;
        });
        state.SelectTool(TOOL_ENDING_START);
    }
}

// Handles marks that attach to an existing note or duration: cluster heads, articulations,
// two-note tremolos and fermatas. Each block asks by itself whether the current object accepts the
// tool.
void CScoreContext::InsertMarkTools(const tagClickRecord& point, BOOL)
{
    CToolPaletteState& state = GetToolPaletteState();
    if (state.IsToolActive(TOOL_CLUSTER) && m_pCurrentRow != nullptr) {
        CDisplayItem* pItem = ObjectAcceptingTool(TOOL_CLUSTER, TOOL_ACCEPT_MASK);
        if (auto* pStem = pItem != nullptr ? TagCast<CStemChunk>(pItem->GetChunk()) : nullptr) {
            // As in ClickFineStep, the paint context must know the staff before it converts the
            // click's height.
            m_pPaint->SetCurrentStaff(m_pCurrentRow);
            AddNoteHead(pStem, m_pPaint->PositionToStaffStep(point.ptPixel.y, TRUE, 0));
        }
    }

    const int nSelected = state.GetSelectedTool();
    for (const ToolValue& tool : ARTICULATION_TOOLS) {
        // The table is declared with 18 entries but lists 15, so the last three are zero. They are
        // skipped, as they would otherwise match when no tool is selected and nSelected is 0.
        if (tool.first == 0 || tool.first != nSelected)
            continue;
        CDisplayItem* pItem = ObjectAcceptingTool(nSelected, TOOL_ACCEPT_MASK);
        auto* pStem = pItem != nullptr ? TagCast<CStemChunk>(pItem->GetChunk()) : nullptr;
        if (pStem == nullptr)
            break;
        // Positions grow upwards: for an item from 20 to 40 the middle is 30, so a click at 35
        // puts the mark above. A click exactly on the middle counts as below.
        const BOOL bAbove = ClickFineStep(point) > (pItem->GetTop() + pItem->GetBottom()) / 2;
        RunCommand(IDS_CHANGE_ARTICULATION, [&](CCommandStep& step) {
            // A stem outside the selection is changed alone. A selected stem stands for the whole
            // selection, so the loops below visit every staff of the part and let each event
            // change its selected members, all in one step.
            if (!pStem->IsSelected()) {
                pStem->SetArticulation(step.GetManager(), tool.second, bAbove);
                return true;
            }
            const CSystemManager* pManager = m_pCurrentPart->GetSystemManager();
            for (int s = 0; s < pManager->GetStaffCount(); ++s) {
                const CStaff* pEachStaff = pManager->GetStaff(s);
                for (int m = 0; m < pEachStaff->GetMeasureCount(); ++m) {
                    const CMeasure* pEachMeasure = pEachStaff->GetMeasure(m);
                    if (pEachMeasure == nullptr)
                        continue;
                    for (const auto& pChunk : pEachMeasure->GetChunks()) {
                        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
                            pEvent->SetArticulationOfSelected(step.GetManager(), tool.second, bAbove);
                    }
                }
            }
            return true;
        });
        break;
    }

    const int nTremolo = state.GetSelectedToolInRange(TOOL_TWO_NOTE_TREMOLO_1, TOOL_TWO_NOTE_TREMOLO_4);
    if (nTremolo != 0) {
        CDisplayItem* pItem = ObjectAcceptingTool(nTremolo, TOOL_ACCEPT_MASK);
        if (auto* pStem = pItem != nullptr ? TagCast<CStemChunk>(pItem->GetChunk()) : nullptr) {
            RunCommand(IDS_INSERT_TREMOLO, [&](CCommandStep& step) {
                // Null means no tremolo could be made, and false then reports the step as failed.
                if (InsertTwoNoteTremolo(step.GetManager(), pStem, nTremolo) == nullptr)
                    return false;
                step.AddChangedMeasure(pStem->GetMeasure());
                return true;
            });
        }
    }

    if (state.IsToolActive(TOOL_FERMATA)) {
        CDisplayItem* pItem = ObjectAcceptingTool(TOOL_FERMATA, TOOL_ACCEPT_MASK);
        // The cast is to CDurationChunk, not CStemChunk as for the marks above, so a fermata is
        // not limited to stems.
        if (auto* pChunk = pItem != nullptr ? TagCast<CDurationChunk>(pItem->GetChunk()) : nullptr) {
            const bool bAbove = ClickFineStep(point) > (pItem->GetTop() + pItem->GetBottom()) / 2;
            RunCommand(IDS_INSERT_FERMATA, [&](CCommandStep& step) {
                pChunk->ChangeFermata(step.GetManager(), bAbove ? 255 : 1);
                return true;
            });
        }
    }
}

// Passes one click to the groups of sign tools in a fixed order. The groups test their own tools
// and do nothing when none is active, so the calls need no conditions here. The text tools can end
// the sequence early.
void CScoreContext::InsertSignTools(const tagClickRecord& point, BOOL bPrimary)
{
    CToolPaletteState& state = GetToolPaletteState();
    const BOOL bHidden = IsHiddenSymbolsMode() ? TRUE : FALSE;
    const int x = point.ptLogical.x;
    InsertAccidentalTools();

    if (state.IsToolActive(TOOL_GUITAR_CHORD)) {
        CDisplayItem* pItem = ObjectAcceptingTool(TOOL_GUITAR_CHORD, TOOL_ACCEPT_MASK);
        // An accepting object may be of another kind, so the tag is tested before it is edited as
        // a chord; in other cases a new chord is inserted at x.
        if (pItem != nullptr && pItem->GetChunk()->GetTag() == TAG_CHORD_SYMBOL)
            EditGuitarChord(pItem->GetChunk(), bHidden, bPrimary);
        else
            InsertGuitarChord(x, bHidden);
    }
    if (state.IsToolActive(TOOL_EXPRESSION)) {
        CDisplayItem* pItem = ObjectAcceptingTool(TOOL_EXPRESSION, TOOL_ACCEPT_MASK);
        InsertExpression(x, pItem != nullptr && pItem->GetChunk()->GetTag() == TAG_EXPRESSION ? pItem->GetChunk()
                                                                                               : nullptr);
    }
    // FALSE means an editor was opened on the object under the click, and the tools below must not
    // act on the same click.
    if (!InsertTextTools(point, bPrimary))
        return;

    const int nSelected = state.GetSelectedTool();
    if (IsMeasureSymbolTool(nSelected)) {
        // The current object is passed along so that a symbol under the click is replaced. It is
        // dropped afterwards because the replacement deletes its chunk.
        InsertMeasureSymbol(nSelected, x, ClickFineStep(point), bHidden, GetCurrentObject());
        DropCurrentObject();
    }
    if (state.IsToolActive(TOOL_METRONOME_MARK))
        InsertMetronomeMark(point);
    InsertClefTools(point);
    // The pedal line tool is split between this call and the next: without a current object it
    // starts a rubber band, and with one InsertPedalStep may add a step to the pedal line clicked.
    StartSpannerRectangle(point, bPrimary);
    InsertPedalStep(point);
    InsertTieTools(bPrimary);

    // The zeros are placeholders, as InsertTimeSignature takes the numbers of these tools from its
    // own table.
    const int nMeter = state.GetSelectedToolInRange(TOOL_COMMON_TIME, TOOL_METER_6_8);
    if (nMeter != 0)
        InsertTimeSignature(x, nMeter, 0, 0, bHidden);
    if (state.IsToolActive(TOOL_OTHER_METER)) {
        const tagPaletteCustomValues& custom = PaletteCustomValues();
        InsertTimeSignature(x, TOOL_OTHER_METER, custom.timeSigNumerator, custom.timeSigDenominator, bHidden);
    }
    const int nKey = state.GetSelectedToolInRange(TOOL_C_MAJOR, TOOL_C_FLAT_MAJOR);
    if (nKey != 0)
        InsertKeySignature(x, nKey, bHidden);
    InsertJumpTools();
    InsertMeasureMarkTools(point);
    // Does nothing while a tool is active, so it does not add to the effects above; it serves
    // clicks made in hidden-symbols mode without a tool.
    ToggleVisibility();
}

void CScoreContext::InsertAccidentalTools()
{
    const int nSelected = GetToolPaletteState().GetSelectedToolInRange(TOOL_SHARP, TOOL_NATURAL);
    if (nSelected == 0)
        return;
    CDisplayItem* pItem = ObjectAcceptingTool(nSelected, TOOL_ACCEPT_MASK);
    if (pItem == nullptr)
        return;
    // The edit lays the row out again, which leaves no item to take the
    // highlight off.
    SetObjectHighlight(pItem, FALSE, FALSE);
    // The tool works on two kinds of object, a note's own accidental and the accidental of a
    // trill; anything else is left alone.
    if (auto* pNote = TagCast<CNoteChunk>(pItem->GetChunk())) {
        int nValue = 0;
        for (const ToolValue& tool : ACCIDENTAL_TOOLS) {
            if (tool.first == nSelected)
                nValue = tool.second;
        }
        if (GetToolPaletteState().IsToolActive(TOOL_PARENTHESIS))
            nValue += 4;
        RunCommand(IDS_INSERT_ACCIDENTAL, [&](CCommandStep& step) {
            pNote->SetAccidental(step.GetManager(), nValue);
            step.AddChangedMeasure(pNote->GetStem() != nullptr ? pNote->GetStem()->GetMeasure() : nullptr);
            return true;
        });
    } else if (auto* pTrill = TagCast<CTrillChunk>(pItem->GetChunk())) {
        // Zero marks a tool without a counterpart among the trill accidentals, and the trill then
        // stays unchanged.
        const int nAccidental = CTrillChunk::AccidentalOfTool(nSelected);
        if (nAccidental != 0)
            pTrill->ChangeAccidental(m_pManager, nAccidental);
    }
}

// Returns FALSE when an editor was opened on an existing object, which stops InsertSignTools.
// Opening an editor for new text still returns TRUE.
BOOL CScoreContext::InsertTextTools(const tagClickRecord& point, BOOL bPrimary)
{
    const CToolPaletteState& state = GetToolPaletteState();
    CDisplayItem* pItem = GetCurrentObject();
    // Plain text needs the primary click and a staff that is not an ossia; the rehearsal and lyric
    // tools below have no such conditions.
    if (state.IsToolActive(TOOL_TEXT) && bPrimary && !IsCurrentStaffOssia()) {
        if (pItem != nullptr) {
            EditTextChunk(point, pItem, 2);
            return FALSE;
        }
        OpenNewTextEditor(point, 1);
    }
    if (state.IsToolActive(TOOL_REHEARSAL_MARKS)) {
        if (pItem != nullptr) {
            EditTextChunk(point, pItem, 15);
            return FALSE;
        }
        OpenNewTextEditor(point, 14);
    }
    // Lyrics need an object to attach to; without one the click falls through and returns TRUE.
    if (state.IsToolActive(TOOL_LYRIC) && pItem != nullptr) {
        OpenLyricEditor(pItem, 3);
        return FALSE;
    }
    return TRUE;
}

void CScoreContext::InsertMetronomeMark(const tagClickRecord& point)
{
    // Filled in by the dialog and read by the edit, the same arrangement as in InsertGuitarChord;
    // a cancelled dialog keeps the edit from inserting a mark.
    tagTempoMarkValues values;
    const BOOL bHidden = IsHiddenSymbolsMode() ? TRUE : FALSE;
    RunCommand(IDS_INSERT_TEMPO_MARK, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        int nOffset = 0;
        CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(point.ptLogical.x, TRUE, &nOffset);
        if (pMeasure == nullptr)
            return false;
        pMeasure->SetShown(pRecorder, TRUE);
        const int nId = NextInsertId();
        RecordOrApply(pRecorder, std::make_unique<COpMeasureChunkIns>(pMeasure, TAG_TEMPO_MARK, nId,
                                                                       pMeasure->XToPosition(nOffset), 0));
        auto* pMark = TagCast<CTempoMarkChunk>(pMeasure->FindChunkById(nId));
        if (pMark == nullptr)
            return false;
        // The shown flag is set on a copy, which leaves the captured values as the dialog returned
        // them.
        tagTempoMarkValues shown = values;
        shown.bShown = 1;
        COpTempoMarkData::Change(pRecorder, pMark, shown);
        if (bHidden)
            CMeasureChunk::SetHidden(pMark, pRecorder, TRUE);
        return true;
    }, COMMAND_NEEDS_ROW, [&values] { return RunTempoMarkDialog(values) == IDOK ? IDOK : IDCANCEL; });
}

void CScoreContext::InsertClefTools(const tagClickRecord& point)
{
    const CToolPaletteState& state = GetToolPaletteState();
    int nTool = state.GetSelectedToolInRange(TOOL_TREBLE_CLEF, TOOL_BASS_OCTAVE_DOWN_CLEF);
    // The soprano clef's tool lies outside the range of the others and has to be asked for
    // separately.
    if (nTool == 0 && state.IsToolActive(TOOL_SOPRANO_CLEF))
        nTool = TOOL_SOPRANO_CLEF;
    if (nTool == 0 || m_pCurrentRow == nullptr)
        return;
    const int nType = ClefTypeOfTool(nTool);
    const BOOL bHidden = IsHiddenSymbolsMode() ? TRUE : FALSE;
    const CStaff* pStaff = m_pCurrentRow->GetStaff();
    const bool bPercussion = pStaff != nullptr && pStaff->IsPercussion();
    CDisplayItem* pItem = GetCurrentObject();
    CClefChunk* pChanged = pItem != nullptr ? TagCast<CClefChunk>(pItem->GetChunk()) : nullptr;
    // On a staff that is not percussion, a clef item with a value of 128 or more is not changed
    // itself; the click is handled as if no clef were there.
    if (pChanged != nullptr && !bPercussion && pItem->GetValue() >= 128)
        pChanged = nullptr;
    // A percussion staff accepts a change of its existing clef but no additional one.
    if (bPercussion && pChanged == nullptr)
        return;
    RunCommand(IDS_INSERT_CLEF, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        CClefChunk* pClef = pChanged;
        if (pClef == nullptr) {
            int nOffset = 0;
            CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(point.ptLogical.x, FALSE, &nOffset);
            if (pMeasure == nullptr)
                return false;
            const int nPosition = pMeasure->XToPosition(nOffset);
            // At the start of the measure an existing start clef is changed instead of placing a
            // second one beside it. A position of -3 therefore first looks for that clef and, if
            // there is none, inserts at 0.
            if (nPosition <= 0)
                pClef = pMeasure->GetStartClef();
            if (pClef == nullptr)
                pClef = CClefChunk::Insert(pRecorder, pMeasure, std::max(nPosition, 0), NextInsertId());
        }
        if (pClef == nullptr)
            return false;
        // Compared first, so an unchanged visibility adds no hide operation. An existing clef also
        // becomes visible again when the hidden mode is off.
        if (bHidden != pClef->IsHidden())
            CMeasureChunk::SetHidden(pClef, pRecorder, bHidden);
        pClef->ChangeType(pRecorder, nType);
        return true;
    });
}

// Starts the drag for tools that need a span, such as slurs, tuplets and hairpins. Nothing is
// inserted in the score here.
void CScoreContext::StartSpannerRectangle(const tagClickRecord& point, BOOL bPrimary)
{
    if (!bPrimary || m_pCurrentPart == nullptr)
        return;
    const CToolPaletteState& state = GetToolPaletteState();
    // With an object under the click the pedal line tool belongs to InsertPedalStep, so it starts
    // no rubber band.
    bool bSpanner = state.IsToolActive(TOOL_PEDAL_LINE) && GetCurrentObject() == nullptr;
    for (const int nTool : RUBBER_BAND_TOOLS)
        bSpanner = bSpanner || state.IsToolActive(nTool);
    if (!bSpanner)
        return;
    m_nMouseAction = 5;
    // The old selection is cleared before the band begins, so that its members do not mix with
    // those the band will cover.
    m_pCurrentPart->GetSystemManager()->DeselectAll();
    m_pSelection.reset();
    // The rectangle object is created once and then reused; Begin sets it to the new starting
    // point.
    if (m_pSelectionRect == nullptr)
        m_pSelectionRect = std::make_unique<CSelectionRect>();
    m_pSelectionRect->Begin(point);
}

void CScoreContext::InsertPedalStep(const tagClickRecord& point)
{
    CDisplayItem* pItem = GetCurrentObject();
    if (pItem == nullptr || !GetToolPaletteState().IsToolActive(TOOL_PEDAL_LINE) || m_pCurrentRow == nullptr)
        return;
    auto* pView = TagCast<CLongChunk>(pItem->GetChunk());
    // The item shows a view of a spanner, so the pedal line itself is reached through the view.
    // Its tag is checked because other spanners have such views too.
    CLongChunkData* pPedal = pView != nullptr ? pView->GetSpanner() : nullptr;
    if (pPedal == nullptr || pPedal->GetTag() != TAG_PEDAL_LINE)
        return;
    int nOffset = 0;
    CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(point.ptLogical.x, TRUE, &nOffset);
    if (pMeasure == nullptr)
        return;
    RunCommand(IDS_INSERT_PEDAL, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        const int nId = NextInsertId();
        // Two operations share the step: the new chunk is inserted, then tied to its pedal line.
        // The order is fixed, as the second needs the chunk that the id finds, and a failure of
        // either fails the step.
        if (!RecordOrApply(pRecorder, std::make_unique<COpMeasureChunkIns>(pMeasure, TAG_PEDAL_LINE_STEP, nId,
                                                                            pMeasure->XToPosition(nOffset), 0)))
            return false;
        CChunk* pStep = pMeasure->FindChunkById(nId);
        return pStep != nullptr && RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pPedal, pStep));
    });
}

void CScoreContext::InsertTieTools(BOOL bPrimary)
{
    const CToolPaletteState& state = GetToolPaletteState();
    const BOOL bHidden = IsHiddenSymbolsMode() ? TRUE : FALSE;
    if (state.IsToolActive(TOOL_TIE)) {
        CDisplayItem* pItem = ObjectAcceptingTool(TOOL_TIE, TOOL_ACCEPT_MASK);
        if (auto* pNote = pItem != nullptr ? TagCast<CNoteChunk>(pItem->GetChunk()) : nullptr) {
            SetObjectHighlight(pItem, FALSE, FALSE);
            const bool bAbove = (pNote->GetPitchPosition() & 0xFFFF) > STAFF_STEP_BOTTOM_LINE + 4;
            // The primary click curves the tie away from the staff's middle, the other click the
            // opposite way. A high note with a primary click gives false == true, so the tie goes
            // above; a low note gives false == false, so it goes below. A note exactly on the
            // compared step counts as low.
            const BOOL bBelow = (!bPrimary) == bAbove ? TRUE : FALSE;
            RunCommand(IDS_INSERT_TIE, [&](CCommandStep& step) {
                // A null result means no tie was made, for instance for want of a note to tie to,
                // and fails the step.
                return pNote->TieToNext(step.GetManager(), bHidden, bBelow) != nullptr;
            });
        }
    }
    if (state.IsToolActive(TOOL_MULTIPLE_TIE)) {
        CDisplayItem* pItem = ObjectAcceptingTool(TOOL_MULTIPLE_TIE, TOOL_ACCEPT_MASK);
        if (auto* pStem = pItem != nullptr ? TagCast<CStemChunk>(pItem->GetChunk()) : nullptr) {
            SetObjectHighlight(pItem, FALSE, FALSE);
            // Works on the undo manager directly instead of through RunCommand, so the refresh has
            // to be requested here.
            pStem->InsertMultipleTie(m_pManager, !bPrimary);
            RefreshAfterEdit();
        }
    }
    if (state.IsToolActive(TOOL_GLISSANDO)) {
        CDisplayItem* pItem = ObjectAcceptingTool(TOOL_GLISSANDO, TOOL_ACCEPT_MASK);
        if (auto* pNote = pItem != nullptr ? TagCast<CNoteChunk>(pItem->GetChunk()) : nullptr) {
            SetObjectHighlight(pItem, FALSE, FALSE);
            pNote->InsertGlissandoToNext(m_pManager);
        }
    }
}

void CScoreContext::InsertJumpTools()
{
    int nTool = GetToolPaletteState().GetSelectedToolInRange(TOOL_DA_CAPO_AL_CODA, TOOL_SEGNO);
    // The jump tools occupy three separate number ranges, asked one after the other; the first
    // range with a selected tool decides.
    if (nTool == 0)
        nTool = GetToolPaletteState().GetSelectedToolInRange(TOOL_DAL_SEGNO_AL_FINE, TOOL_TO_CODA);
    if (nTool == 0)
        nTool = GetToolPaletteState().GetSelectedToolInRange(TOOL_DA_CAPO, TOOL_DAL_SEGNO);
    if (nTool == 0)
        return;
    CDisplayItem* pItem = ObjectAcceptingTool(nTool, TOOL_ACCEPT_MASK);
    // Jump symbols hang on barlines, so any other object ends the method.
    auto* pBarline = pItem != nullptr ? TagCast<CBarlineChunk>(pItem->GetChunk()) : nullptr;
    if (pBarline == nullptr)
        return;
    int nCode = 0;
    for (const ToolValue& tool : JUMP_TOOLS) {
        if (tool.first == nTool)
            nCode = tool.second;
    }
    const BOOL bHidden = IsHiddenSymbolsMode() ? TRUE : FALSE;
    RunCommand(IDS_INSERT_JUMP_SYMBOL, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        const int nId = NextInsertId();
        if (!RecordOrApply(pRecorder, std::make_unique<COpJumpSymbolIns>(pBarline, nId, nCode)))
            return false;
        CJumpChunk* pJump = pBarline->FindJumpById(nId);
        // The hiding is recorded inside the running step, so one undo removes the symbol together
        // with its hidden state.
        if (pJump != nullptr && bHidden)
            COpHideJumpSymbol::ChangeInStep(pRecorder, IDS_CHANGE_CHUNK_VISIBILITY, pJump, TRUE);
        return pJump != nullptr;
    });
}

void CScoreContext::InsertMeasureMarkTools(const tagClickRecord& point)
{
    const CToolPaletteState& state = GetToolPaletteState();
    const bool bRepeat = state.IsToolActive(TOOL_REPEAT_LAST_MEASURE);
    const bool bRest = state.IsToolActive(TOOL_MULTIPLE_MEASURE_REST);
    if ((!bRepeat && !bRest) || m_pCurrentRow == nullptr)
        return;
    // The low 16 bits hold the staff step. Clicks above the top or below the bottom of the row are
    // ignored; the two outer steps themselves still count.
    const int nStep = GetClickStep(point) & 0xFFFF;
    if (nStep < m_pCurrentRow->GetBottomStep() || nStep > m_pCurrentRow->GetTopStep())
        return;
    int nOffset = 0;
    CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(point.ptLogical.x, FALSE, &nOffset);
    CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    if (pSystem == nullptr)
        return;
    // The first system has no measure before it that could be repeated.
    if (bRepeat && !pSystem->IsFirstSystem()) {
        pMeasure->InsertRepeatLastSymbol(m_pManager);
        RefreshAfterEdit();
    }
    if (bRest) {
        const int nCount = PaletteCustomValues().restMeasureCount;
        RunCommand(IDS_INSERT_MULTI_MEASURE_REST, [&](CCommandStep& step) {
            // The multi-measure rest is a property of the system, so it applies across the staves
            // and not just to the clicked one.
            pSystem->SetMultiRestRecorded(step.GetManager(), nCount);
            return true;
        });
    }
}

void CScoreContext::ToggleVisibility()
{
    if (IsAnyToolActive() || !IsHiddenSymbolsMode())
        return;
    EnsureSynced();
    // Tested after EnsureSynced; a print preview must not alter the score.
    if (IsPrintPreview())
        return;
    CDisplayItem* pItem = ObjectAcceptingTool(0, VISIBILITY_ACCEPT_MASK);
    CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
    if (pChunk == nullptr)
        return;
    // Read before a note is exchanged for its stem, so it remains the tag of the object that was
    // clicked.
    const LONG tag = pChunk->GetTag();
    // Note heads are not hidden singly: a click on one toggles the whole stem, which the duration
    // branch then handles.
    if (auto* pNote = TagCast<CNoteChunk>(pChunk))
        pChunk = pNote->GetStem();
    if (auto* pDuration = TagCast<CDurationChunk>(pChunk)) {
        pDuration->ChangeHidden(m_pManager, !pDuration->IsHidden());
    } else if (auto* pMeter = TagCast<CTimeSignatureChunk>(pChunk)) {
        RunCommand(IDS_CHANGE_CHUNK_VISIBILITY, [&](CCommandStep& step) {
            pMeter->SetHidden(step.GetManager(), !pMeter->IsHidden());
            return true;
        });
    } else if (auto* pKey = TagCast<CKeySignatureChunk>(pChunk)) {
        RunCommand(IDS_CHANGE_CHUNK_VISIBILITY, [&](CCommandStep& step) {
            pKey->SetHidden(step.GetManager(), !pKey->IsHidden());
            return true;
        });
    } else if (std::find(TOGGLED_MEASURE_CHUNK_TAGS.begin(), TOGGLED_MEASURE_CHUNK_TAGS.end(), tag)
               != TOGGLED_MEASURE_CHUNK_TAGS.end()) {
        // The static cast relies on the tag test just made, so a tag may be added to that table
        // only if its chunks derive from CMeasureChunk.
        auto* pMeasureChunk = static_cast<CMeasureChunk*>(pChunk);
        CMeasureChunk::SetHidden(pMeasureChunk, m_pManager, !pMeasureChunk->IsHidden());
    }
    RefreshAfterEdit();
}

} // namespace tv
