// A staff turned into a normal, percussion or tablature staff.

#include "Score/Staff.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/EntryRecorder.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/System.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SpannerOperations.h"

namespace tv {

namespace {

// Default-table entries a tablature staff takes: the nylon guitar for six
// strings, the fingered bass otherwise.
constexpr int TABLATURE_GUITAR_TEMPLATE = 9;
constexpr int TABLATURE_BASS_TEMPLATE = 13;
constexpr int TABLATURE_GUITAR_STRINGS = 6;
// A tablature of fewer lines reads as a bass part.
constexpr int TABLATURE_TREBLE_MIN_LINES = 6;
constexpr int NORMAL_STAFF_LINES = 5;
// The bottom line's step lies this far below the count (0x8000 for five).
constexpr int FIRST_LINE_STEP_BASE = 0x8005;

// A conversion's progress: the staff-wide phase, then the measure by
// measure one, each stepped per measure.
class CStaffConversionProgress {
public:
    CStaffConversionProgress(CProgressInterface* pProgress, int nMeasures)
        : m_pProgress(pProgress), m_nMeasures(nMeasures)
    {
        if (m_pProgress != nullptr)
            m_pProgress->BeginSubRange(2);
    }
    ~CStaffConversionProgress()
    {
        if (m_pProgress == nullptr)
            return;
        if (m_bInPhase)
            m_pProgress->EndSubRange();
        m_pProgress->EndSubRange();
    }
    CStaffConversionProgress(const CStaffConversionProgress&) = delete;
    CStaffConversionProgress& operator=(const CStaffConversionProgress&) = delete;

    void BeginPhase(int nPhase)
    {
        if (m_pProgress == nullptr)
            return;
        if (m_bInPhase)
            m_pProgress->EndSubRange();
        m_pProgress->SetStep(nPhase);
        m_pProgress->BeginSubRange(m_nMeasures);
        m_bInPhase = TRUE;
    }
    void Advance()
    {
        if (m_pProgress != nullptr)
            m_pProgress->AdvanceStep(1);
    }

private:
    CProgressInterface* m_pProgress;
    int m_nMeasures;
    BOOL m_bInPhase = FALSE;
};

// Every measure takes the line count at the same staff height (a measure of
// fewer than nScaleFrom lines keeps its line distance) and the bottom line's
// step that goes with it.
void SetConvertedLines(const CStaff& staff, COperationManager* pOp, int nLines, int nScaleFrom,
                       CStaffConversionProgress& progress)
{
    for (int k = 0; k < staff.GetMeasureCount(); ++k) {
        CMeasure* pMeasure = staff.GetMeasure(k);
        if (pMeasure == nullptr)
            continue;
        const int nOldLines = pMeasure->GetStaffLineCount();
        if (nOldLines >= nScaleFrom)
            pMeasure->SetParamRecorded(pOp, CMeasure::paramLayoutLength2,
                                       (nOldLines - 1) * pMeasure->GetParam(CMeasure::paramLayoutLength2)
                                           / (nLines - 1));
        pMeasure->SetParamRecorded(pOp, CMeasure::paramStaffLineCount, nLines);
        pMeasure->SetParamRecorded(pOp, CMeasure::paramFirstLineStep, FIRST_LINE_STEP_BASE - nLines);
        progress.Advance();
    }
}

} // namespace

void CStaff::StoreNoteKeys()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->UpdateVoiceChunks();
    }
}

void CStaff::DeleteClefsAndKeySignatures(COperationManager* pRecorder, BOOL bKeySignatures)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        pMeasure->DeleteChunksByTag(pRecorder, CClefChunk::TAG, FALSE);
        if (bKeySignatures && pMeasure->StartsKeySignature())
            pMeasure->GetKeySignature()->Delete(pRecorder);
    }
}

CClefChunk* CStaff::InsertStartClef(COperationManager* pRecorder, int nKind)
{
    CClefChunk* pClef = CClefChunk::Insert(pRecorder, GetMeasure(0), 0, pRecorder->NextObjectId());
    if (pClef != nullptr && pClef->GetKind() != nKind)
        pClef->ChangeType(pRecorder, nKind);
    return pClef;
}

void CStaff::ConvertToNormal(COperationManager* pRecorder, CProgressInterface* pProgress)
{
    const CMeasure* pFirst = GetMeasure(0);
    const CEntryRecorder entry(pRecorder, m_pOwner);
    COperationManager* pOp = entry.Get();
    if (pFirst == nullptr || pOp == nullptr)
        return;
    const BOOL bBass = IsTablature() && pFirst->GetStaffLineCount() < TABLATURE_TREBLE_MIN_LINES;
    CStaffConversionProgress progress(pProgress, GetMeasureCount());
    pOp->BeginOperation(IDS_INSERT_CLEF);
    progress.BeginPhase(0);
    // Every key is stored before the first clef changes.
    StoreNoteKeys();
    SetConvertedLines(*this, pOp, NORMAL_STAFF_LINES, 3, progress);
    DeleteClefsAndKeySignatures(pOp, FALSE);
    InsertStartClef(pOp, bBass ? CClefChunk::kindBass : CClefChunk::kindTreble);
    progress.BeginPhase(1);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        if (!pMeasure->IsTablature())
            pMeasure->ConvertTablatureStems(pOp);
        pMeasure->BeamVoices(pOp);
        progress.Advance();
    }
    // Tablature stems were no slur's anchors; the new stems are.
    SettleSlurEnds(pOp);
    pOp->EndOperation();
}

void CStaff::ConvertToPercussion(COperationManager* pRecorder, CProgressInterface* pProgress)
{
    const CEntryRecorder entry(pRecorder, m_pOwner);
    COperationManager* pOp = entry.Get();
    if (GetMeasure(0) == nullptr || pOp == nullptr || IsPercussion())
        return;
    pOp->BeginOperation(IDS_INSERT_CLEF);
    if (IsTablature())
        ConvertToNormal(pOp, pProgress);
    DeleteClefsAndKeySignatures(pOp, TRUE);
    InsertStartClef(pOp, CClefChunk::kindPercussion);
    // The voices play on the drum instrument from now on, as a rebuild of
    // the MIDI model would bind them, so the saved voice settings are the
    // same whether the step was done or redone.
    for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice)
        GetVoiceInstrument(nVoice);
    pOp->EndOperation();
}

BOOL CStaff::ConvertToTablature(COperationManager* pRecorder, int nStringCount, const int* pStringPitches,
                                BOOL bReconvert, CProgressInterface* pProgress)
{
    // The line distance is shared out over stringCount - 1 gaps.
    if (nStringCount < 2)
        return FALSE;
    const CEntryRecorder entry(pRecorder, m_pOwner);
    COperationManager* pOp = entry.Get();
    if (GetMeasure(0) == nullptr || pOp == nullptr)
        return FALSE;
    pOp->BeginOperation(IDS_INSERT_CLEF);
    if (IsPercussion() || (bReconvert && IsTablature()))
        ConvertToNormal(pOp, nullptr);
    CStaffConversionProgress progress(pProgress, GetMeasureCount());
    progress.BeginPhase(0);
    StoreNoteKeys();
    // A single line has no distance to share out.
    SetConvertedLines(*this, pOp, nStringCount, 2, progress);
    DeleteClefsAndKeySignatures(pOp, TRUE);
    CClefChunk* pClef = InsertStartClef(pOp, CClefChunk::kindTablature);
    if (pClef != nullptr && pStringPitches != nullptr) {
        for (int j = 0; j < nStringCount; ++j)
            pClef->SetStringPitch(pOp, nStringCount - 1 - j, pStringPitches[j]);
    }
    progress.BeginPhase(1);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        pMeasure->ConvertTablatureStems(pOp);
        pMeasure->RemoveEmptyVerticalEvents(pOp);
        progress.Advance();
    }
    SetNameAndAbbreviation(pOp, CString(), CString());
    for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice)
        COpStaffVoiceInstr::Change(pOp, this, nVoice, tagVoiceInstrumentSettings::TEMPLATE_PROGRAM);
    SetTemplate(pOp, nStringCount == TABLATURE_GUITAR_STRINGS ? TABLATURE_GUITAR_TEMPLATE : TABLATURE_BASS_TEMPLATE);
    RefreshSpanners();
    UpdateSpannerAnchors();
    // A tablature measure is not checked for rhythm: the other measures of
    // its system are flagged against what the system holds now.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        if (CSystem* pSystem = pMeasure->GetSystem())
            pSystem->UpdateTimePositions();
        else
            pMeasure->UpdateTimePositions();
    }
    pOp->EndOperation();
    return TRUE;
}

} // namespace tv
