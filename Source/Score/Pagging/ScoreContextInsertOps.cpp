// Editing context: the insertion of one measure symbol, key or time
// signature, guitar chord or expression, each as one undo step.
#include "Score/Pagging/ScoreContext.h"

#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/ExpressionChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <array>
#include <optional>
#include <tuple>
#include <utility>

namespace tv {

namespace {

// A symbol of the measure-symbol tools: its step name, tag and kind.
struct tagMeasureSymbolTool {
    // Search key of the table; it must be unique there, as the search stops at the first match.
    int nTool;
    // Resource id that names the undo step.
    UINT nStepName;
    // Decides which factory InsertSymbolChunk uses, and whether the symbol is treated as a
    // dynamic.
    LONG tag;
    // Has a meaning only together with the tag: 3 is ppp among the dynamics but adagio among the
    // tempo symbols.
    int nKind;
};

// The kinds do not follow the tool order without gaps (fff is 10, pppp is 13), so they are listed
// rather than computed. The search is linear, which leaves the order of the rows free. A tool
// added here must also pass IsMeasureSymbolTool, or the sign tools will not hand it on.
constexpr std::array<tagMeasureSymbolTool, 33> MEASURE_SYMBOL_TOOLS{{
    {TOOL_PPP, IDS_INSERT_PPP_DYNAMICS, TAG_DYNAMICS, 3},
    {TOOL_PIANISSIMO, IDS_INSERT_PP_DYNAMICS, TAG_DYNAMICS, 4},
    {TOOL_PIANO, IDS_INSERT_P_DYNAMICS, TAG_DYNAMICS, 5},
    {TOOL_MEZZOPIANO, IDS_INSERT_MP_DYNAMICS, TAG_DYNAMICS, 6},
    {TOOL_MEZZOFORTE, IDS_INSERT_MF_DYNAMICS, TAG_DYNAMICS, 7},
    {TOOL_FORTE, IDS_INSERT_F_DYNAMICS, TAG_DYNAMICS, 8},
    {TOOL_FORTISSIMO, IDS_INSERT_FF_DYNAMICS, TAG_DYNAMICS, 9},
    {TOOL_FFF, IDS_INSERT_FFF_DYNAMICS, TAG_DYNAMICS, 10},
    {TOOL_PPPP, IDS_INSERT_PPPP_DYNAMICS, TAG_DYNAMICS, 13},
    {TOOL_FFFF, IDS_INSERT_FFFF_DYNAMICS, TAG_DYNAMICS, 14},
    {TOOL_FORTEPIANO, IDS_INSERT_FP_DYNAMICS, TAG_DYNAMICS, 15},
    {TOOL_LENTO, IDS_INSERT_LENTO_TEMPO, TAG_TEMPO_SYMBOL, 1},
    {TOOL_LARGO, IDS_INSERT_LARGO_TEMPO, TAG_TEMPO_SYMBOL, 2},
    {TOOL_ADAGIO, IDS_INSERT_ADAGIO_TEMPO, TAG_TEMPO_SYMBOL, 3},
    {TOOL_ANDANTE, IDS_INSERT_ANDANTE_TEMPO, TAG_TEMPO_SYMBOL, 4},
    {TOOL_ALLEGRO, IDS_INSERT_ALLEGRO_TEMPO, TAG_TEMPO_SYMBOL, 5},
    {TOOL_ALLEGRETTO, IDS_INSERT_ALLEGRETTO_TEMPO, TAG_TEMPO_SYMBOL, 6},
    {TOOL_PRESTO, IDS_INSERT_PRESTO_TEMPO, TAG_TEMPO_SYMBOL, 7},
    {TOOL_PRESTISSIMO, IDS_INSERT_PRESTISSIMO_TEMPO, TAG_TEMPO_SYMBOL, 8},
    {TOOL_A_TEMPO, IDS_INSERT_A_TEMPO_TEMPO, TAG_TEMPO_SYMBOL, 9},
    {TOOL_PEDAL_DOWN, IDS_INSERT_PEDAL_DOWN_MARK, TAG_PEDAL, 1},
    {TOOL_PEDAL_UP, IDS_INSERT_PEDAL_UP_MARK, TAG_PEDAL, 0},
    {TOOL_BREATH, IDS_INSERT_BREATH_MARK, TAG_BREATH, 0},
}};

// The entry of the tool; rehearsal marks take the tool's kind. Null for a
// tool that is no measure symbol.
std::optional<tagMeasureSymbolTool> FindMeasureSymbolTool(int nTool)
{
    // Rehearsal marks need no table rows, as their kind is the distance from the first such tool:
    // the first mark gives 0, the one after it 1.
    if (nTool >= TOOL_REHEARSAL_MARK_FIRST && nTool <= TOOL_REHEARSAL_MARK_TENTH)
        return tagMeasureSymbolTool{nTool, IDS_INSERT_REHEARSAL_NUMBER, TAG_FINGERING, nTool - TOOL_REHEARSAL_MARK_FIRST};
    for (const tagMeasureSymbolTool& entry : MEASURE_SYMBOL_TOOLS) {
        if (entry.nTool == nTool)
            return entry;
    }
    // InsertMeasureSymbol takes the empty result as a sign to do nothing.
    return std::nullopt;
}

// A new symbol of the entry's tag and kind with its placement; a simple
// symbol through its factory, a rehearsal mark through the chunk factory.
CMeasureSimplePosChunk* InsertSymbolChunk(COperationManager* pRecorder, CMeasure* pMeasure,
                                          const tagMeasureSymbolTool& symbol, int nPosition, int nId)
{
    // Simple tags need the two paths spelled out, one applied directly and one recorded; for the
    // other tags RecordOrApply makes that choice itself.
    if (IsSimpleMeasureChunkTag(symbol.tag)) {
        if (!IsRecording(pRecorder))
            return InsertSimpleMeasureChunkDirectly(symbol.tag, nId, symbol.nKind, pMeasure, nPosition);
        pRecorder->RecordOperation(
            std::make_unique<COpSimpleMeasureChunkIns>(pMeasure, symbol.tag, symbol.nKind, nId, nPosition));
    } else {
        RecordOrApply(pRecorder,
                      std::make_unique<COpMeasureChunkIns>(pMeasure, symbol.tag, nId, nPosition, symbol.nKind));
    }
    // The operations do not hand back the chunk they create, so it is looked up by the id given to
    // it. The id must therefore be new in the measure. The result is null when the insertion did
    // not take place.
    return TagCast<CMeasureSimplePosChunk>(pMeasure->FindChunkById(nId));
}

// The grand-staff partner of a dynamic at the placement: the staff below
// when it lies at or below the bottom line, else the staff above; both
// must belong to one brace group.
CMeasure* GrandStaffPartnerMeasure(const CMeasure* pMeasure, int nPlacement)
{
    const CSystem* pSystem = pMeasure->GetSystem();
    const CStaff* pStaff = pMeasure->GetStaff();
    const CSystemManager* pManager = pStaff != nullptr ? pStaff->GetOwner() : nullptr;
    // A measure outside a system, or a staff without an owner, has no partner.
    if (pSystem == nullptr || pManager == nullptr)
        return nullptr;
    const int nIndex = pManager->IndexOfStaff(pStaff);
    // The staff step sits in the 16 bits above the lowest 8 of the placement: 0x2A05 shifted right
    // by 8 leaves 0x2A, which is 42.
    const bool bBelow = ((nPlacement >> 8) & 0xFFFF) <= STAFF_STEP_BOTTOM_LINE;
    const int nPartner = bBelow ? nIndex + 1 : nIndex - 1;
    // The index needs its own test: for a staff that is not found, -1 + 1 would give partner 0 and
    // pass the range check. The top staff with a dynamic above it gives -1, and the last staff
    // with one below gives the staff count; both have no partner.
    if (nIndex < 0 || nPartner < 0 || nPartner >= pManager->GetStaffCount())
        return nullptr;
    const CStaff* pOther = pManager->GetStaff(nPartner);
    const int nBrace = CStaff::flagBraceGroup;
    // The flag alone would also pair neighbouring staves of two different brace groups, hence the
    // further group test.
    if ((pStaff->GetFlags() & nBrace) == 0 || (pOther->GetFlags() & nBrace) == 0 || !pStaff->IsSameBraceGroup(pOther))
        return nullptr;
    // Measures of a system are indexed by staff, so the partner's staff index finds the measure
    // that sounds at the same time.
    return pSystem->GetMeasure(nPartner);
}

} // namespace

void CScoreContext::ShowDynamicsNotice()
{
    // Posted as a task, so the notice does not run inside the insertion that asks for it.
    PostTask([] { RunDynamicsNotice(); });
}

// Works in two ways: a suitable current object is replaced by the new symbol, which inherits its
// measure, position and placement; otherwise x and nPosition decide where the symbol goes.
void CScoreContext::InsertMeasureSymbol(int nTool, int x, int nPosition, BOOL bHidden, CDisplayItem* pCurrentObject)
{
    const std::optional<tagMeasureSymbolTool> symbol = FindMeasureSymbolTool(nTool);
    if (!symbol)
        return;
    const bool bDynamic = symbol->tag == TAG_DYNAMICS;
    auto* pReplaced = pCurrentObject != nullptr ? TagCast<CMeasureSimplePosChunk>(pCurrentObject->GetChunk()) : nullptr;
    RunCommand(symbol->nStepName, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        CMeasure* pMeasure = nullptr;
        int nChunkPosition = 0;
        int nPlacement = nPosition;
        // Everything the new symbol inherits is read before Delete, since the old chunk must not
        // be relied on afterwards. Deletion and insertion share one step, so one undo brings the
        // old symbol back.
        if (pReplaced != nullptr && pReplaced->GetMeasure() != nullptr) {
            pMeasure = pReplaced->GetMeasure();
            nChunkPosition = pReplaced->GetPosition();
            nPlacement = pReplaced->GetPlacement();
            pReplaced->Delete(pRecorder);
        } else {
            int nOffset = 0;
            // The offset is counted within the measure found, and XToPosition turns it into the
            // musical position stored in the chunk.
            pMeasure = m_pCurrentRow != nullptr ? m_pCurrentRow->MeasureAtX(x, TRUE, &nOffset) : nullptr;
            if (pMeasure == nullptr)
                return false;
            pMeasure->SetShown(pRecorder, TRUE);
            nChunkPosition = pMeasure->XToPosition(nOffset);
        }
        CMeasureSimplePosChunk* pNew = InsertSymbolChunk(pRecorder, pMeasure, *symbol, nChunkPosition, NextInsertId());
        if (pNew == nullptr)
            return false;
        if (bHidden)
            CMeasureChunk::SetHidden(pNew, pRecorder, TRUE);
        // InsertSymbolChunk receives just the position along the measure, so the vertical
        // placement has to follow as a change of its own.
        CMeasureSimplePosChunk::SetPlacementUndoable(pNew, pRecorder, nPlacement);
        const IPropertiesOwner* pDocument = m_pScore->GetDocumentProperties();
        // Copying is the default: a missing property owner counts as yes, and it takes the
        // property set to true to turn it off.
        const bool bCopy = pDocument == nullptr || !pDocument->GetBool(PROPERTY_DYNAMICS_ON_ONE_STAFF);
        if (bDynamic && bCopy) {
            // The partner staff of a brace gets the same dynamic at the same position, but hidden,
            // so that the mark is shown once while both staves carry it. The copy needs its own
            // id, and being in the same step it is undone with the visible one. A failed copy does
            // not fail the insertion.
            if (CMeasure* pPartner = GrandStaffPartnerMeasure(pMeasure, nPlacement)) {
                CMeasureSimplePosChunk* pCopy =
                    InsertSymbolChunk(pRecorder, pPartner, *symbol, nChunkPosition, NextInsertId());
                if (pCopy != nullptr) {
                    CMeasureChunk::SetHidden(pCopy, pRecorder, TRUE);
                    CMeasureSimplePosChunk::SetPlacementUndoable(pCopy, pRecorder, nPlacement);
                }
            }
        }
        return true;
    }, COMMAND_NEEDS_ROW);
    if (bDynamic)
        ShowDynamicsNotice();
}

// Sets the key at the measure under x, changing a signature that begins there or inserting a new
// one.
void CScoreContext::InsertKeySignature(int x, int nTool, BOOL bHidden)
{
    EnsureSynced();
    if (m_pCurrentRow == nullptr || m_pCurrentRow->IsTablature())
        return;
    const CStaff* pStaff = m_pCurrentRow->GetStaff();
    // Percussion and tablature staves take no key signature.
    if (pStaff == nullptr || pStaff->IsPercussion() || pStaff->IsTablature())
        return;
    int nOffset = 0;
    CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(x, FALSE, &nOffset);
    if (pMeasure == nullptr)
        return;
    int nCount = 0;
    int nKind = CKeySignatureChunk::KIND_SHARPS;
    // Flats are tested first because their tool numbers would also pass the test for sharps. The
    // third flat tool gives 3 - 1 + 1 = 3 flats; a tool below both ranges keeps the defaults, 0
    // sharps, which is C major.
    if (nTool >= TOOL_ONE_FLAT) {
        nCount = nTool - TOOL_ONE_FLAT + 1;
        nKind = CKeySignatureChunk::KIND_FLATS;
    } else if (nTool >= TOOL_ONE_SHARP) {
        nCount = nTool - TOOL_C_MAJOR;
    }
    const BOOL bKept = RunCommand(IDS_CHANGE_KEY_SIGNATURE, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        // The measure may report a key that belongs to another measure. Changing that one would
        // alter the music from there on, so a new key is inserted here instead.
        if (pKey == nullptr || pKey->GetMeasure() != pMeasure)
            pKey = CKeySignatureChunk::Insert(pRecorder, NextInsertId(), pMeasure);
        if (pKey == nullptr)
            return false;
        pKey->SetHidden(pRecorder, bHidden);
        pKey->Change(pRecorder, nCount, nKind, TRUE);
        return true;
    });
    // Without a kept change there is nothing to pass on to the staff and its track.
    if (!bKept)
        return;
    // The staff's keys and its MIDI track follow before the layout.
    if (CStaff* pChanged = pMeasure->GetStaff()) {
        pChanged->ChainKeySignatures();
        if (CMidiTrack* pTrack = pChanged->GetMidiTrack())
            pTrack->FlushPendingUpdates();
    }
    RefreshAfterEdit();
}

void CScoreContext::InsertTimeSignature(int x, int nTool, int nNumerator, int nDenominator, BOOL bHidden)
{
    // Common and cut time are the symbol forms (denominator 0).
    static constexpr std::array<std::pair<int, int>, 8> FIXED_METERS{
        {{4, 0}, {2, 0}, {2, 2}, {2, 4}, {3, 4}, {4, 4}, {3, 8}, {6, 8}}};
    // The fixed tools override the numbers passed in, which is why InsertSignTools can call with 0
    // and 0. The fourth tool of the range has index 3 and gives 2/4. The other-meter tool lies
    // outside the range and keeps the caller's values.
    if (nTool >= TOOL_COMMON_TIME && nTool <= TOOL_METER_6_8)
        std::tie(nNumerator, nDenominator) = FIXED_METERS[static_cast<size_t>(nTool - TOOL_COMMON_TIME)];
    EnsureSynced();
    if (m_pCurrentRow == nullptr)
        return;
    int nOffset = 0;
    CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(x, FALSE, &nOffset);
    // The meter belongs to the system, not to one staff, so the measure serves just to find it.
    CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    if (pSystem == nullptr)
        return;
    RunCommand(IDS_CHANGE_TIME_SIGNATURE, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        // A signature is changed in place only if this system starts it; otherwise a new one is
        // inserted.
        CTimeSignatureChunk* pMeter = pSystem->StartsTimeSignature() ? pSystem->GetTimeSignature() : nullptr;
        if (pMeter == nullptr)
            pMeter = CTimeSignatureChunk::Insert(pRecorder, pSystem, NextInsertId());
        if (pMeter == nullptr)
            return false;
        pMeter->Change(pRecorder, nNumerator, nDenominator, TRUE);
        pMeter->SetHidden(pRecorder, bHidden);
        // Done after the meter has changed and within the same step, so that undo takes back the
        // tempo along with the meter.
        if (pSystem->IsFirstSystem())
            m_pScore->ApplyCutTimeTempo(pRecorder);
        return true;
    });
}

void CScoreContext::InsertGuitarChord(int x, BOOL bHidden)
{
    // Shared by the two functions handed to RunCommand: the dialog fills it in and the edit then
    // reads it.
    GuitarChordState chord;
    RunCommand(IDS_INSERT_GUITAR_CHORD, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        int nOffset = 0;
        // The row is used without a test because the command is run with COMMAND_NEEDS_ROW.
        CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(x, TRUE, &nOffset);
        if (pMeasure == nullptr)
            return false;
        pMeasure->SetShown(pRecorder, TRUE);
        const int nId = NextInsertId();
        RecordOrApply(pRecorder, std::make_unique<COpMeasureChunkIns>(pMeasure, TAG_CHORD_SYMBOL, nId,
                                                                       pMeasure->XToPosition(nOffset), 0));
        // Finds the new chord by its id, as in InsertSymbolChunk; returning false reports the step
        // as failed.
        auto* pChord = TagCast<CGuitarChordChunk>(pMeasure->FindChunkById(nId));
        if (pChord == nullptr)
            return false;
        if (bHidden)
            CMeasureChunk::SetHidden(pChord, pRecorder, TRUE);
        pChord->ChangeChord(pRecorder, chord);
        return true;
    }, COMMAND_NEEDS_ROW, [this, &chord] {
        // Folds every answer other than IDOK into IDCANCEL, so the command sees just two outcomes.
        return RunGuitarChordDialog(chord, m_pScore->GetDocumentProperties()) == IDOK ? IDOK : IDCANCEL;
    });
}

// Edits pChunk when it is an expression; with null or another kind of chunk it inserts a new
// expression at x.
void CScoreContext::InsertExpression(int x, CChunk* pChunk)
{
    EnsureSynced();
    auto* pEdited = TagCast<CExpressionChunk>(pChunk);
    CString strText = pEdited != nullptr ? pEdited->GetUncommonName() : CString();
    // The dialog runs before the command, so cancelling opens no step. Empty text counts as
    // cancelling too: an existing expression keeps its old words and is not deleted.
    if (RunExpressionDialog(strText) != IDOK || strText.IsEmpty())
        return;
    RunCommand(pEdited != nullptr ? IDS_CHANGE_EXPRESSION : IDS_INSERT_EXPRESSION, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        CExpressionChunk* pExpression = pEdited;
        CMeasure* pMeasure = pEdited != nullptr ? pEdited->GetMeasure() : nullptr;
        // An edited expression keeps its measure and position; x is used for a new one alone.
        if (pExpression == nullptr) {
            int nOffset = 0;
            pMeasure = m_pCurrentRow != nullptr ? m_pCurrentRow->MeasureAtX(x, TRUE, &nOffset) : nullptr;
            if (pMeasure == nullptr)
                return false;
            pExpression = CExpressionChunk::Insert(pRecorder, pMeasure, pMeasure->XToPosition(nOffset));
        }
        if (pExpression == nullptr || pMeasure == nullptr)
            return false;
        pMeasure->SetShown(pRecorder, TRUE);
        CMeasureChunk::SetUncommonNameUndoable(pExpression, pRecorder, strText);
        return true;
    });
}

} // namespace tv
