#pragma once
// The transposition task: a transposition applied to a list of measures.
// Every note moves through the engine (TranspositionEngine.h); as the
// request asks, rests, chord symbols and their roots, stem and beam
// directions follow, the bars get their new key signatures or clefs, and
// ties the move broke are repaired. Every change goes through the request's
// operation manager, so that the caller's one undo step holds all of them.
//
// The score view builds the request from its dialog, opens the step and
// runs RunTransposeWithProgress; the task runs on the progress thread while
// the GUI thread shows the modal progress dialog.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Pagging/TranspositionEngine.h"

#include <vector>

namespace tv {

class CGuitarChordChunk;
class CMeasure;
class COperationManager;
class CProgressInterface;
class CScore;
class CScoreContext;
class CScoreSelection;

class CTransposeRequest {
public:
    // The view's choices.
    struct Settings {
        // The part, bars and staff the view gathered the measures by; the
        // task does not read them.
        int nPart = 0;
        int nFirstBar = 0;
        int nLastBar = 0;
        int nStaff = -1;
        // Key mode: the keys chosen, sharps positive.
        int nSourceKey = 0;
        int nTargetKey = 0;
        // -1 all voices, else the voice 0 .. 3 whose stems move.
        int nVoice = -1;
        // Stem and beam directions are set again in one-voice bars.
        BOOL bAdjustStems = FALSE;
        // Rests move too, whatever the voice.
        BOOL bMoveRests = FALSE;
        // Chord roots and basses are transposed (key mode only).
        BOOL bChordSymbols = FALSE;
        // CPitchSpeller::Mode.
        int nMode = CPitchSpeller::modeKey;
        // Awkward accidentals are spelled on the neighbouring letter.
        BOOL bEnharmonic = FALSE;
        // The clef kind in effect at the start.
        int nStartClef = 1;
    };

    // The measures are the selection's (none without one), in its order.
    CTransposeRequest(CScoreContext* pContext, const CScoreSelection* pSelection, const Settings& settings);

    // Clef mode: the amount is the target clef kind and the direction the
    // octaves (-2 .. 2); key mode: the amount is the target key minus the
    // source key; pitch mode: semitones (-12 .. 12). Other modes' direction
    // is CPitchSpeller's (DIRECTION_NONE when notes are not to move).
    // nAskForChord is the chord symbols' library mode (see
    // CGuitarChordChunk::ChooseLibraryChord).
    void SetAmount(COperationManager* pManager, int nAmount, int nDirection, int nAskForChord);

    CScoreContext* GetContext() const { return m_pContext; }
    // The context's score; without a context the first measure's.
    CScore* GetScore() const;
    const std::vector<CMeasure*>& GetMeasures() const { return m_measures; }
    const Settings& GetSettings() const { return m_settings; }
    COperationManager* GetManager() const { return m_pManager; }
    int GetAmount() const { return m_nAmount; }
    int GetDirection() const { return m_nDirection; }
    int GetAskForChord() const { return m_nAskForChord; }
    BOOL IsSet() const { return m_bSet; }
    // The notes the last run could not place; the view reports a failure
    // when there are any.
    int GetFailed() const { return m_nFailed; }
    void SetFailed(int nFailed) { m_nFailed = nFailed; }

private:
    CScoreContext* m_pContext;
    std::vector<CMeasure*> m_measures;
    Settings m_settings;
    COperationManager* m_pManager = nullptr;
    int m_nAmount = 0;
    int m_nDirection = 0;
    int m_nAskForChord = 0;
    BOOL m_bSet = FALSE;
    int m_nFailed = 0;
};

// Moves chord symbol roots and basses by a number of semitones.
class CChordTransposer {
public:
    CChordTransposer(int nSemitones, int nAskForChord) : m_nSemitones(nSemitones), m_nAskForChord(nAskForChord) {}

    // Root and bass move and are spelled by the key hint (sharps from 0 on,
    // else flats), recorded as one chord change; then the chord symbol
    // finds its library entry in the ask-for-chord mode.
    void TransposeChord(COperationManager* pManager, CGuitarChordChunk* pChord, int nKeyHint) const;
    // A root or bass byte (letter 1 C .. 7 B in the low six bits, 0x40
    // sharp, 0x80 flat) moved; 0 and bytes without a letter stay.
    BYTE TransposeRoot(BYTE root, int nKeyHint) const;

private:
    int m_nSemitones;
    int m_nAskForChord;
};

// The task: FALSE, and nothing changes, when the request was never set;
// FALSE as well when the progress is cancelled, which stops the run before
// its next measure or stage; else the measures are transposed and TRUE.
bool RunTranspose(CTransposeRequest& request, CProgressInterface* pProgress);
// RunTranspose as a progress task while the document is busy; whether the
// task ran to its end.
bool RunTransposeWithProgress(CTransposeRequest& request);
// The task in one undo step "Transpose" of the request's manager. The step
// is kept only when the task ran to its end and placed every note; else it
// is rolled back, so the score is as before, and a run with notes it could
// not place is reported with message 24744. Whether the step was kept.
bool TransposeAsOneStep(CTransposeRequest& request);

} // namespace tv
