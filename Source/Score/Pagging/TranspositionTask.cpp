/*
 * Carries a transposition through a list of measures: notes, rests, chord symbols and tablature
 * are moved first, then key signatures or clefs are rewritten, and ties are repaired last. A run
 * object holds a source and a target speller, which it sets up anew for each measure and adjusts
 * at each clef change, and it collects the old keys and the ties met for the later passes. The
 * outer functions add progress, cancelling and a single operation that is kept only if the run
 * finishes with no failed note. The request needs its amount set before it can run.
 */
#include "Score/Pagging/TranspositionTask.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/IntegerDivision.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TieChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tv {

namespace {

// One step each for the measures, the signatures or clefs, and the ties; it must match the
// AdvanceStep calls in RunTranspose.
constexpr int TRANSPOSE_PROGRESS_STEPS = 3;
// Stems point up for notes on the middle line and below it.
constexpr int TRANSPOSE_MIDDLE_STEP = STAFF_STEP_BOTTOM_LINE + 4;
// A position byte r is the step 0x7F80 + r.
constexpr int POSITION_BYTE_BASE = STAFF_STEP_BOTTOM_LINE - 128;

// Semitones of the chord letters 1 C .. 7 B, and the root bytes of the
// twelve semitones in sharps and in flats.
constexpr BYTE CHORD_SHARP = 0x40;
// A root byte holds the letter in its low six bits and the sign in the top two: 0x42 is D sharp,
// 0x83 is E flat.
constexpr BYTE CHORD_FLAT = 0x80;
constexpr BYTE CHORD_LETTER_MASK = 0x3F;
constexpr std::array<int, 7> CHORD_LETTER_SEMITONES = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<BYTE, 12> CHORD_SHARP_SPELLING = {1, 1 | CHORD_SHARP, 2, 2 | CHORD_SHARP, 3, 4,
                                                       4 | CHORD_SHARP, 5, 5 | CHORD_SHARP, 6, 6 | CHORD_SHARP, 7};
constexpr std::array<BYTE, 12> CHORD_FLAT_SPELLING = {1, 2 | CHORD_FLAT, 2, 3 | CHORD_FLAT, 3, 4,
                                                      5 | CHORD_FLAT, 5, 6 | CHORD_FLAT, 6, 7 | CHORD_FLAT, 7};

// The position byte of a pitch position. A step beyond a byte's reach is
// as far from the staff as the byte's end, where the engine refuses it.
int ToPositionByte(int nPosition)
{
    return std::clamp(GetPitchStep(nPosition) - POSITION_BYTE_BASE, 0, 255);
}

// The pitch position of a byte, with the staff selector of the old one.
int FromPositionByte(int nByte, int nOldPosition)
{
    return MakePitchPosition(POSITION_BYTE_BASE + nByte, GetPitchSelector(nOldPosition));
}

// The midpoint of a stem's highest and lowest head, without selector.
int ReferenceStep(const CStemChunk& stem)
{
    // The halving rounds down: heads 3 and 6 steps above the bottom line give 4, the middle line,
    // and so count as low.
    return (GetPitchStep(stem.GetHighestHeadPosition()) + GetPitchStep(stem.GetLowestHeadPosition())) / 2;
}

// A key outside -7 .. 7 as the key a signature can show: eight sharps are
// four flats, eight flats four sharps.
int WrapKeySignature(int nKey)
{
    // -9 gives 4 - 1 = 3 and 9 gives 1 - 4 = -3. This must agree with the engine's own folding of
    // the target key, or the notes' signs would be written against a different signature.
    if (nKey < -CKeySignatureChunk::MAX_COUNT)
        return 4 - FloorMod(-nKey - 8, 12);
    if (nKey > CKeySignatureChunk::MAX_COUNT)
        return FloorMod(nKey - 8, 12) - 4;
    return nKey;
}

// One run of the task over the request's measures.
class CTranspositionRun {
public:
    explicit CTranspositionRun(CTransposeRequest& request);

    // Every measure's notes, rests, chord symbols and tablature chords;
    // a cancelled run stops before the next measure.
    void TransposeMeasures(const CProgressInterface& progress);
    // Key mode: every measure, from the last, takes its new key.
    void SetKeySignatures(CProgressInterface* pProgress);
    // Clef mode: every measure is under the target clef.
    void SetClefs();
    // The remembered ties that no longer join two heads of one position.
    void RepairTies();
    // Only the target counts failures, since Transpose is called on it; symbols placed through
    // PlaceSymbol are not counted.
    int GetFailed() const { return m_target.GetFailed(); }

private:
    void BeginMeasure(const CMeasure& measure);
    void FollowClef(const CClefChunk& clef);
    void TransposeEvent(const CVerticalEventChunk& event, int nVoices);
    void TransposeStem(CStemChunk& stem, int nVoices);
    void TransposeHead(CNoteChunk& head);
    void PlaceIncomingTies(CNoteChunk& head, int nPosition);
    void MoveRest(CRestChunk& rest);
    void TransposeTablature(CTabulatureStemChunk& chord);
    void TransposeChordSymbol(CGuitarChordChunk& chord);
    void AdjustStemDirection(CStemChunk& stem);
    void AdjustBeamSide(CBeamChunkData& beam);
    void RememberTie(CTieChunkData* pTie);
    void RepairTie(CTieChunkData& tie);

    const CTransposeRequest& m_request;
    const CTransposeRequest::Settings& m_settings;
    COperationManager* m_pManager;
    CPitchSpeller m_source;
    CPitchSpeller m_target;
    int m_nTargetClef = CClefChunk::kindTreble;
    int m_nAmount;
    int m_nDirection;
    // Each measure's key before the run, in the order of the list.
    std::vector<int> m_keys;
    // Ties met on transposed heads, each once. They wait here until every measure has moved,
    // because a tie's other head may lie in a later one.
    std::vector<CTieChunkData*> m_ties;
};

CTranspositionRun::CTranspositionRun(CTransposeRequest& request)
    : m_request(request), m_settings(request.GetSettings()), m_pManager(request.GetManager()),
      m_nAmount(request.GetAmount()), m_nDirection(request.GetDirection())
{
    // In clef mode the request's fields mean something else: its amount is the target clef's kind
    // and its direction is a number of octaves. Setting the direction to none makes ComputeShift
    // use its clef case with that number as the amount.
    if (m_settings.nMode == CPitchSpeller::modeClef) {
        m_nTargetClef = request.GetAmount();
        m_target.SetClef(m_nTargetClef);
        m_nAmount = request.GetDirection();
        m_nDirection = CPitchSpeller::DIRECTION_NONE;
    }
}

void CTranspositionRun::TransposeMeasures(const CProgressInterface& progress)
{
    for (CMeasure* pMeasure : m_request.GetMeasures()) {
        if (progress.IsCancelled())
            return;
        BeginMeasure(*pMeasure);
        const int nVoices = pMeasure->CountUsedVoices();
        // The loop changes chunks, so it walks a snapshot. The order matters: a clef or a sign
        // affects the chunks handled after it.
        for (CMeasureChunk* pChunk : pMeasure->GetChunkSnapshot()) {
            if (const auto* pClef = TagCast<CClefChunk>(pChunk))
                FollowClef(*pClef);
            else if (auto* pChord = TagCast<CGuitarChordChunk>(pChunk))
                TransposeChordSymbol(*pChord);
            else if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
                TransposeEvent(*pEvent, nVoices);
            // Slur ends stay where they are and teach the states nothing:
            // no sign is written there.
        }
        pMeasure->InvalidateMidiMeasure();
    }
}

void CTranspositionRun::BeginMeasure(const CMeasure& measure)
{
    const CClefChunk* pClef = measure.GetStartClef();
    m_source.SetClef(pClef != nullptr ? pClef->GetKind() : static_cast<int>(CClefChunk::kindTreble));
    // Outside clef mode both sides share the measure's clef; in clef mode the target keeps the one
    // from the constructor.
    if (m_settings.nMode != CPitchSpeller::modeClef)
        m_target.SetClef(m_source.GetClef());

    const CKeySignatureChunk* pKey = measure.GetKeySignature();
    const int nKey = pKey != nullptr ? pKey->GetKey() : 0;
    // Kept before anything is rewritten, one entry per measure begun, so that SetKeySignatures can
    // use the same index as the measure list.
    m_keys.push_back(nKey);
    const BOOL bKeyMode = m_settings.nMode == CPitchSpeller::modeKey;
    if (bKeyMode)
        m_target.SetKeyHint(NormalizeKeyHint(nKey + m_nAmount));
    const int nTargetKey = bKeyMode ? nKey + m_nAmount : nKey;
    for (CPitchSpeller* pSpeller : {&m_source, &m_target}) {
        pSpeller->SetSourceKey(nKey);
        pSpeller->SetTargetKey(nTargetKey);
        pSpeller->SetMode(m_settings.nMode);
    }
    // ComputeShift comes before the target's state is filled because it may fold the target key: 6
    // sharps plus 2 become 8, then -4, and the state must get four flats. Filled first, it would
    // be capped at seven sharps.
    m_target.ComputeShift(m_source, m_nDirection, m_nAmount);
    m_source.FillKeyState(nKey);
    m_target.FillKeyState(m_target.GetTargetKey());
}

void CTranspositionRun::FollowClef(const CClefChunk& clef)
{
    m_source.SetClef(clef.GetKind());
    if (m_settings.nMode != CPitchSpeller::modeClef)
        m_target.SetClef(clef.GetKind());
    // In clef mode the shift depends on the source clef and must be computed again. The accidental
    // states are left alone, since they are kept by step index, not by staff position, and earlier
    // signs in the bar still hold.
    m_target.ComputeShift(m_source, m_nDirection, m_nAmount);
}

void CTranspositionRun::TransposeEvent(const CVerticalEventChunk& event, int nVoices)
{
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        CDurationChunk* pVoice = event.GetVoiceChunk(nSlot);
        if (pVoice == nullptr)
            continue;
        // A negative voice setting lets all voices pass. The filter covers stems and tablature
        // chords; rests depend on their own setting alone.
        const BOOL bVoicePasses = m_settings.nVoice < 0 || m_settings.nVoice == pVoice->GetVoice();
        if (auto* pStem = TagCast<CStemChunk>(pVoice)) {
            if (bVoicePasses)
                TransposeStem(*pStem, nVoices);
        } else if (auto* pRest = TagCast<CRestChunk>(pVoice)) {
            if (m_settings.bMoveRests)
                MoveRest(*pRest);
        } else if (auto* pChord = TagCast<CTabulatureStemChunk>(pVoice)) {
            if (bVoicePasses)
                TransposeTablature(*pChord);
        }
    }
}

void CTranspositionRun::TransposeStem(CStemChunk& stem, int nVoices)
{
    for (CNoteChunk* pHead : stem.GetHeads())
        TransposeHead(*pHead);
    // The heads must have moved already, as the direction is judged by their new positions. With
    // more than one voice in the measure the directions stay.
    if (nVoices == 1 && m_settings.bAdjustStems)
        AdjustStemDirection(stem);
    stem.ResortHeads();
}

void CTranspositionRun::TransposeHead(CNoteChunk& head)
{
    // Remembered before the note is tried, so that a tie is checked later even if this head cannot
    // be placed.
    RememberTie(head.GetTie(CNoteChunk::TIE_INCOMING));
    RememberTie(head.GetTie(CNoteChunk::TIE_OUTGOING));
    const int nOld = head.GetPitchPosition();
    const int nResult =
        m_target.Transpose(ToPositionByte(nOld) | (head.GetAccidental() & 0xFF) << 8, m_source, m_settings.bEnharmonic);
    // A note the engine cannot place stays as it is; the engine counted it.
    if (nResult == CPitchSpeller::UNPLACED)
        return;
    const int nNew = FromPositionByte(nResult & 0xFF, nOld);
    if (nNew != nOld)
        head.SetPitch(m_pManager, nNew, 1);
    // Code 0 takes an old sign away. A sign may also change its kind: a B natural in F major,
    // moved up to C major, becomes an F sharp.
    const int nCode = nResult >> 8;
    if (nCode != head.GetAccidental())
        head.SetAccidental(m_pManager, nCode);
    PlaceIncomingTies(head, nNew);
}

// Every tie of the chain that leads into the head goes below a head on the
// middle line or lower, above a higher one.
void CTranspositionRun::PlaceIncomingTies(CNoteChunk& head, int nPosition)
{
    const int nBelow = GetPitchStep(nPosition) <= TRANSPOSE_MIDDLE_STEP ? 1 : 0;
    std::vector<const CTieChunkData*> visited;
    for (CTieChunkData* pTie = head.GetTie(CNoteChunk::TIE_INCOMING);
         pTie != nullptr && std::find(visited.begin(), visited.end(), pTie) == visited.end();) {
        // The list of visited ties ends the walk if the chain leads back to a tie already handled.
        visited.push_back(pTie);
        if (pTie->GetProperty(CTieChunkData::PROPERTY_BELOW) != nBelow)
            pTie->ChangeProperty(m_pManager, CTieChunkData::PROPERTY_BELOW, nBelow);
        const CNoteChunk* pFirst = pTie->GetFirstNote();
        pTie = pFirst != nullptr ? pFirst->GetTie(CNoteChunk::TIE_INCOMING) : nullptr;
    }
}

void CTranspositionRun::MoveRest(CRestChunk& rest)
{
    const int nOld = rest.GetPosition();
    // A rest leaves the spellers unchanged, so it cannot influence the signs of later notes; one
    // that cannot be placed simply stays.
    const int nByte = m_target.PlaceSymbol(ToPositionByte(nOld), m_source, m_settings.bEnharmonic);
    if (nByte == CPitchSpeller::UNPLACED)
        return;
    const int nNew = FromPositionByte(nByte, nOld);
    if (nNew != nOld)
        rest.ChangePosition(m_pManager, nNew);
}

void CTranspositionRun::TransposeTablature(CTabulatureStemChunk& chord)
{
    // Tablature needs no spelling: the shift is added straight to each MIDI key, without touching
    // the accidental states.
    const int nShift = m_target.GetSemitoneShift();
    if (nShift == 0)
        return;
    std::vector<CTabulatureNoteChunk*> notes;
    chord.CollectHeads(notes);
    for (CTabulatureNoteChunk* pNote : notes)
        pNote->SetMidiKey(pNote->GetMidiKey(TRUE) + nShift, m_pManager);
}

void CTranspositionRun::TransposeChordSymbol(CGuitarChordChunk& chord)
{
    // The chord itself is changed only in key mode and on request, while its placement below
    // follows the notes in every mode.
    if (m_settings.nMode == CPitchSpeller::modeKey && m_settings.bChordSymbols) {
        const CChordTransposer transposer(m_target.GetSemitoneShift(), m_request.GetAskForChord());
        transposer.TransposeChord(m_pManager, &chord, m_target.GetKeyHint());
    }
    // The placement holds a pitch position 8 bits up, between its low byte
    // and its staff reference.
    const int nOld = chord.GetPlacement();
    const int nStep = GetStaffPositionStep(nOld);
    const int nByte = m_target.PlaceSymbol(std::clamp(nStep - POSITION_BYTE_BASE, 0, 255), m_source,
                                           m_settings.bEnharmonic);
    if (nByte == CPitchSpeller::UNPLACED)
        return;
    // Only bits 8 to 23 are replaced; the low byte and the staff reference in the top byte
    // survive. Byte 133 gives the step 0x7F80 + 133 = 0x8005, stored there as it is.
    const int nNew = static_cast<int>((static_cast<DWORD>(nOld) & ~0x00FFFF00u)
                                      | static_cast<DWORD>(POSITION_BYTE_BASE + nByte) << 8);
    if (nNew != nOld)
        chord.SetPlacement(m_pManager, nNew);
}

void CTranspositionRun::AdjustStemDirection(CStemChunk& stem)
{
    if (CBeamChunkData* pBeam = stem.GetBeam()) {
        // Once the beam's stems in this measure have all moved: its side is
        // decided by all of them.
        const CDurationChunk* pNext = pBeam->GetNextStem(&stem);
        // Deciding at an earlier stem would mix old and new positions. A beam that runs on into
        // another measure is decided here from the stems as they stand, and again when that
        // measure's last stem is reached.
        if (pNext == nullptr || pNext->GetMeasure() != stem.GetMeasure())
            AdjustBeamSide(*pBeam);
        return;
    }
    if (stem.GetStemLength() == 0)
        return;
    const BOOL bLow = ReferenceStep(stem) <= TRANSPOSE_MIDDLE_STEP;
    // Equal flags mean a low stem pointing down or a high one pointing up, both the wrong way
    // round.
    if (bLow == stem.IsStemDown())
        stem.FlipStem(m_pManager, TRUE);
}

void CTranspositionRun::AdjustBeamSide(CBeamChunkData& beam)
{
    long long nSum = 0;
    int nCount = 0;
    for (CDurationChunk* pStem : beam.GetStems()) {
        if (const auto* pPlain = TagCast<CStemChunk>(pStem)) {
            // Each stem weighs as much as it has heads. In steps above the bottom line, one head
            // at 2 and a three-note chord centred on 6 give 2 + 18 = 20 over 4 heads; that exceeds
            // 4 * 4 = 16, so the beam counts as high and its stems go down.
            nSum += static_cast<long long>(ReferenceStep(*pPlain)) * pPlain->GetHeadCount();
            nCount += pPlain->GetHeadCount();
        }
    }
    if (nCount < 1)
        return;
    const BOOL bHigh = nSum > static_cast<long long>(TRANSPOSE_MIDDLE_STEP) * nCount;
    if (bHigh != beam.IsFirstStemDown()) {
        beam.Flip(m_pManager);
        beam.LayoutViews();
    }
}

void CTranspositionRun::RememberTie(CTieChunkData* pTie)
{
    if (pTie != nullptr && std::find(m_ties.begin(), m_ties.end(), pTie) == m_ties.end())
        m_ties.push_back(pTie);
}

void CTranspositionRun::SetKeySignatures(CProgressInterface* pProgress)
{
    const std::vector<CMeasure*>& measures = m_request.GetMeasures();
    pProgress->BeginSubRange(static_cast<int>(measures.size()));
    // A cancelled run may have begun only some measures and left m_keys shorter than the list, so
    // the cancel test must come before m_keys is read.
    for (size_t i = measures.size(); i-- > 0 && !pProgress->IsCancelled();) {
        const int nKey = WrapKeySignature(m_keys[i] + m_nAmount);
        // A measure without a key signature is in C already.
        if (nKey != 0 || measures[i]->GetKeySignature() != nullptr) {
            measures[i]->SetKeySignature(m_pManager, std::abs(nKey),
                                         nKey < 0 ? CKeySignatureChunk::KIND_FLATS : CKeySignatureChunk::KIND_SHARPS,
                                         TRUE);
        }
        pProgress->AdvanceStep(1);
    }
    pProgress->EndSubRange();
}

void CTranspositionRun::SetClefs()
{
    // Runs after the notes have moved, because BeginMeasure and FollowClef read the old clefs from
    // the measures.
    for (CMeasure* pMeasure : m_request.GetMeasures()) {
        pMeasure->SetClefRange(m_pManager, m_nTargetClef, -1, -1);
        pMeasure->ResolveClefs();
    }
}

void CTranspositionRun::RepairTies()
{
    // A tie can break where only one of its heads was transposed, such as one leading out of the
    // last measure of the list; the end head then follows the start head.
    for (CTieChunkData* pTie : m_ties) {
        if (!pTie->IsComplete() || !pTie->IsSamePitch())
            RepairTie(*pTie);
    }
}

// The end head takes the start head's position (its own staff selector
// kept) and, in another measure, loses its sign; a tie that cannot join two
// heads goes.
void CTranspositionRun::RepairTie(CTieChunkData& tie)
{
    CNoteChunk* pFirst = tie.GetFirstNote();
    CNoteChunk* pSecond = tie.GetSecondNote();
    const CDurationChunk* pFirstStem = pFirst != nullptr ? pFirst->GetStem() : nullptr;
    const CDurationChunk* pSecondStem = pSecond != nullptr ? pSecond->GetStem() : nullptr;
    if (pFirstStem == nullptr || pSecondStem == nullptr) {
        tie.Delete(m_pManager, 0);
        return;
    }
    pSecond->SetPitch(m_pManager,
                      MakePitchPosition(GetPitchStep(pFirst->GetPitchPosition()),
                                        GetPitchSelector(pSecond->GetPitchPosition())),
                      1);
    if (pFirstStem->GetMeasure() != pSecondStem->GetMeasure() && pSecond->GetAccidental() != CNoteChunk::accNone)
        pSecond->SetAccidental(m_pManager, CNoteChunk::accNone);
}

} // namespace

CTransposeRequest::CTransposeRequest(CScoreContext* pContext, const CScoreSelection* pSelection,
                                     const Settings& settings)
    : m_pContext(pContext), m_settings(settings)
{
    // Without a selection the list stays empty, and a run has no measures to change.
    if (pSelection != nullptr)
        m_measures = pSelection->GetMeasures();
}

void CTransposeRequest::SetAmount(COperationManager* pManager, int nAmount, int nDirection, int nAskForChord)
{
    // In clef mode pass the target clef's kind as the amount and the octaves as the direction.
    // Until this has been called, RunTranspose answers false.
    m_pManager = pManager;
    m_nAmount = nAmount;
    m_nDirection = nDirection;
    m_nAskForChord = nAskForChord;
    m_bSet = TRUE;
}

CScore* CTransposeRequest::GetScore() const
{
    if (m_pContext != nullptr)
        return m_pContext->GetScore();
    return m_measures.empty() ? nullptr : m_measures.front()->GetScore();
}

BYTE CChordTransposer::TransposeRoot(BYTE root, int nKeyHint) const
{
    const int nLetter = root & CHORD_LETTER_MASK;
    // A letter outside 1 to 7 is no root that can be moved, so the byte goes back unchanged, sign
    // bits included.
    if (nLetter < 1 || nLetter > static_cast<int>(CHORD_LETTER_SEMITONES.size()))
        return root;
    // F sharp (0x44) raised by 2 gives 5 + 2 + 1 = 8, spelled G sharp for a hint of 0 or more and
    // A flat for a negative one. FloorMod also brings sums below zero back into the table: C
    // lowered by 1 gives 11, the B.
    int nSemitone = CHORD_LETTER_SEMITONES[nLetter - 1] + m_nSemitones;
    if ((root & CHORD_SHARP) != 0)
        ++nSemitone;
    if ((root & CHORD_FLAT) != 0)
        --nSemitone;
    nSemitone = FloorMod(nSemitone, 12);
    return nKeyHint >= 0 ? CHORD_SHARP_SPELLING[nSemitone] : CHORD_FLAT_SPELLING[nSemitone];
}

void CChordTransposer::TransposeChord(COperationManager* pManager, CGuitarChordChunk* pChord, int nKeyHint) const
{
    GuitarChordState state = pChord->GetState();
    state.data.root = TransposeRoot(state.data.root, nKeyHint);
    // A bass of 0 is left at 0; any other goes through the same spelling as the root.
    if (state.data.bass != 0)
        state.data.bass = TransposeRoot(state.data.bass, nKeyHint);
    // The change is made only if the state differs, but the library chord is chosen in either
    // case.
    if (!(state == pChord->GetState()))
        pChord->ChangeChord(pManager, state);
    pChord->ChooseLibraryChord(pManager, m_nAskForChord);
}

bool RunTranspose(CTransposeRequest& request, CProgressInterface* pProgress)
{
    pProgress->BeginSubRange(TRANSPOSE_PROGRESS_STEPS);
    if (!request.IsSet()) {
        pProgress->EndSubRange();
        return false;
    }
    CTranspositionRun run(request);
    run.TransposeMeasures(*pProgress);
    pProgress->AdvanceStep(1);
    if (request.GetSettings().nMode == CPitchSpeller::modeKey)
        run.SetKeySignatures(pProgress);
    else if (request.GetSettings().nMode == CPitchSpeller::modeClef && !pProgress->IsCancelled())
        run.SetClefs();
    pProgress->AdvanceStep(1);
    // Stopping here leaves the measures changed so far as they are; taking them back is up to the
    // caller's operation. The sub-range is ended on every way out.
    if (pProgress->IsCancelled()) {
        pProgress->EndSubRange();
        return false;
    }
    run.RepairTies();
    if (CScore* pScore = request.GetScore())
        pScore->RefreshStaves();
    // Set only by a complete run, so the count is to be read only after a true answer.
    request.SetFailed(run.GetFailed());
    pProgress->AdvanceStep(1);
    pProgress->EndSubRange();
    return true;
}

bool RunTransposeWithProgress(CTransposeRequest& request)
{
    CScore* pScore = request.GetScore();
    CScoreDocument* pDocument = pScore != nullptr ? pScore->GetDocument() : nullptr;
    // The busy state and the update flag are saved and put back to their earlier values, not
    // simply switched off and on, so a caller that had already set them finds them unchanged.
    const BOOL bWasBusy = pDocument != nullptr ? pDocument->SetBusy(TRUE) : FALSE;
    TVQtActionManager* pActions = TVQtActionManager::FindInstance();
    const BOOL bUpdates = pActions != nullptr ? pActions->m_bUpdatesEnabled : TRUE;
    if (pActions != nullptr)
        pActions->m_bUpdatesEnabled = FALSE;
    CProgressInterface progress([&request](CProgressInterface* pProgress) { return RunTranspose(request, pProgress); });
    const bool bRan = progress.RunTask();
    if (pActions != nullptr)
        pActions->m_bUpdatesEnabled = bUpdates;
    if (pDocument != nullptr)
        pDocument->SetBusy(bWasBusy);
    return bRan;
}

bool TransposeAsOneStep(CTransposeRequest& request)
{
    COperationManager* pOperations = request.GetManager();
    if (pOperations != nullptr)
        pOperations->BeginOperation(IDS_TRANSPOSE);
    const bool bRan = RunTransposeWithProgress(request);
    const bool bFailed = bRan && request.GetFailed() > 0;
    // Only a whole transposition is kept: a cancelled or failed run gives
    // the score back as it was.
    if (pOperations != nullptr) {
        // Failed notes make even a complete run count as unsuccessful, and the operation is
        // cancelled before the message appears, so the user sees it over the restored score.
        // Without an operation manager nothing is rolled back.
        if (bRan && !bFailed)
            pOperations->EndOperation();
        else
            pOperations->CancelOperation();
    }
    if (bFailed)
        AfxMessageBox(IDS_TRANSPOSITION_FAILED);
    return bRan && !bFailed;
}

} // namespace tv
