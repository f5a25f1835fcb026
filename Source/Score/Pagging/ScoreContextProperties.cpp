// Editing context: object properties, their dialogs and the eyedropper.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/AutoTupletQuestion.h"
#include "Resources/ResourceIds.h"
#include "Score/AccelerandoChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/ArticulationDefaults.h"
#include "Score/BarlineChunk.h"
#include "Score/Chunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Layout/StaffSlot.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Score/NoteChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/RestChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/TempoMarkChunk.h"
#include "Score/SystemManager.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TrillChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/TupletChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <cstdlib>

namespace tv {

namespace {

// Maps the object under a click to its property dialog and writes the accepted values back to the
// score. EditObjectProperties finds the current display item, checks that its chunk accepts the
// active tool, and hands it to the handler for its type. A typical handler fills a dialog struct
// from the object, runs the dialog, leaves everything as it was on cancel, and otherwise changes
// the object or its equals across the score through m_pManager before calling RefreshAfterEdit.
// Remembered values go to the application settings, apart from those recorded edits.
// PickToolFromObject works the other way and sets the tool palette from the object.
constexpr UINT PROPERTIES_STEP = 44164;
constexpr UINT PROPERTIES_STEP_TEMPO_LINE = 44108;
constexpr UINT PROPERTIES_STEP_DYNAMICS = 44109;
constexpr UINT PROPERTIES_STEP_TEMPO_WORD = 44111;

// Application settings the dialogs remember.
constexpr UINT SETTING_FIRST_DYNAMICS_VELOCITY = 1031;
// Kind 1 uses setting 1053 and kind 8 uses 1060; the base value itself belongs to no kind.
constexpr UINT SETTING_TEMPO_WORD_BASE = 1052;   // + kind 1 to 8
// Kind 9 has its own id, since base plus kind would give 1061 instead.
constexpr UINT SETTING_A_TEMPO = 1067;
// The slur dialog's remembered extend duration, bit 0x80 set while the
// lengthening is off; its range and reset value.
constexpr UINT SETTING_SLUR_EXTENSION = 1027;
// The range of 10 to 50 stays below this bit, so duration and flag share one integer: 25 with the
// lengthening off is stored as 128 + 25 = 153.
constexpr int SLUR_EXTENSION_OFF = 0x80;
constexpr int SLUR_EXTENSION_MIN = 10;
constexpr int SLUR_EXTENSION_MAX = 50;
constexpr int SLUR_EXTENSION_RESET = 25;
// Document properties.
constexpr UINT PROPERTY_AUTO_TUPLETS = 8253;
// A barline item at a system's end: its line is not split there.
constexpr WORD BARLINE_AT_SYSTEM_END_BITS = 0xC;
// The barline dialog's repeat index 0 is two plays.
constexpr int BARLINE_FIRST_REPEAT_COUNT = 2;
// Application property: off shows the palette selector after a pick.
constexpr UINT SETTING_KEEP_PALETTE_SELECTOR = 8377;

constexpr int TEMPO_WORD_A_TEMPO = 9;
// Remembered and reset tempo for a word whose kind is outside 1 to 9 and so has no setting of its
// own.
constexpr int PROPERTIES_OTHER_TEMPO = 120;
// Size of the velocity table and bound of the valid types, 0 to 15. Both uses must grow together
// when a type is added.
constexpr int DYNAMICS_TYPES = 16;
constexpr int DYNAMICS_UNKNOWN_VELOCITY = 85;

// The accelerando kinds of a tempo line.
struct TempoLineKind {
    int nKind;
    UINT nTitle;
    int nMin;
    int nMax;
    // Goes to the dialog as its reset value, while nResetEnd is what the settings fall back to;
    // the table keeps the two equal in each row.
    int nReset;
    // The end value is kept under the next id, so every kind occupies two: 1047 and 1048 for the
    // first row. A new row needs a free pair.
    UINT nStartSetting;
    int nResetEnd;
};
// Searched by kind in EditTempoLineProperties. A kind without a row gets no title, range or
// remembered values there, and cannot be applied to the whole score.
constexpr TempoLineKind TEMPO_LINE_KINDS[] = {
    {CAccelerandoChunkData::kindAccelerando, 61463, 100, 400, 150, 1047, 150},
    {CAccelerandoChunkData::kindDecelerando, 61464, 15, 100, 35, 1049, 35},
    // The ritenuto's reset keeps to its dialog's reset value.
    {CAccelerandoChunkData::kindRitenuto, 63009, 15, 100, 50, 1051, 50},
};
// Start value shared by all the kinds, both as the reset base and as the fallback when no start
// setting is stored.
constexpr int TEMPO_LINE_RESET_START = 100;

CString PropertiesText(UINT nId)
{
    CString str;
    str.LoadString(nId);
    return str;
}

int SettingOr(UINT nId, int nDefault)
{
    return GetInternalSettingIntOr(nId, nDefault);
}

// Does nothing when there is no settings owner. The operation manager is not involved, so a stored
// value is not part of the step that surrounds the call.
void StoreSetting(UINT nId, int nValue)
{
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(nId, nValue);
}

// The velocity a dynamics mark of the type is reset to.
int StandardDynamicsVelocity(int nType)
{
    // Indexed by the mark's type: type 3 gives 40, type 9 gives 100 and type 15 gives 75.
    static constexpr int VELOCITIES[DYNAMICS_TYPES] = {0, 0, 0, 40, 50, 60, 70, 80, 90, 100, 110, 110, 110, 30, 120, 75};
    // The range test keeps a negative or too large type from reading outside the table; -1 or 16
    // gives 85.
    return nType >= 0 && nType < DYNAMICS_TYPES ? VELOCITIES[nType] : DYNAMICS_UNKNOWN_VELOCITY;
}

// The remembered velocities, defaults and texts of a hairpin's or
// crescendo text's dialog.
struct HairpinSetup {
    // Both setting ids are spelled out because their order differs: a crescendo uses 1028 for the
    // start and 1029 for the end, a decrescendo 1024 and 1023.
    UINT nStartSetting;
    UINT nEndSetting;
    // In percent, like the dialog's values; the spanner itself holds ten times as much.
    int nStartDefault;
    int nEndDefault;
    UINT nQuestion;
    UINT nTitle;
};

} // namespace

// Returns TRUE when a handler took the click, even if its dialog was cancelled or it found nothing
// to edit, and also in print preview, where nothing opens. FALSE does not mean that no dialog ran:
// the expression and multiple rest paths end with it too.
BOOL CScoreContext::EditObjectProperties(const tagClickRecord& point)
{
    if (IsPrintPreview())
        return TRUE;
    EnsureSynced();
    CDisplayItem* pItem = GetCurrentObject();
    // Staff properties come up only where no object lies under the click. A slot hit returns here,
    // so the multiple rest check further down is not reached for it.
    if (pItem == nullptr && m_pCurrentLine != nullptr) {
        if (const CStaffSlot* pSlot = m_pCurrentLine->FindSlotAt(point.ptPixel)) {
            EditStaffProperties(*pSlot, FALSE);
            return TRUE;
        }
    }
    CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
    const CToolPaletteState& tools = GetToolPaletteState();
    // A chunk that refuses the current mode and tool is treated like empty space and goes to the
    // multiple rest check in the else branch.
    if (pChunk != nullptr
        && pChunk->AcceptsTool(this, tools.GetModeFlags() & CToolPaletteState::MODE_MASK, tools.GetSelectedTool(), 0)) {
        if (auto* pTempoLine = TagCast<CAccelerandoChunk>(pChunk)) {
            EditTempoLineProperties(pTempoLine->GetData());
            return TRUE;
        }
        // Covers hairpins and crescendo texts alike; the handler tells them apart by the spanner's
        // tag.
        if (auto* pHairpin = TagCast<CDynamicCommonChunk>(pChunk)) {
            // The cast gives null for another kind of spanner, and the handler then returns
            // without a dialog.
            EditHairpinProperties(dynamic_cast<CRelativeDynamicChunkData*>(pHairpin->GetSpanner()));
            return TRUE;
        }
        if (auto* pDynamics = TagCast<CDynaSymbolChunk>(pChunk)) {
            EditDynamicsProperties(pDynamics);
            return TRUE;
        }
        if (auto* pKey = TagCast<CKeySignatureChunk>(pChunk)) {
            EditKeySignatureProperties(pKey);
            return TRUE;
        }
        if (auto* pMeter = TagCast<CTimeSignatureChunk>(pChunk)) {
            EditTimeSignatureProperties(pMeter);
            return TRUE;
        }
        if (IsA<CBarlineChunk>(pChunk)) {
            // Takes the display item rather than the chunk, because the dialog also needs the
            // item's flags and its x for a split.
            EditBarlineProperties(pItem);
            return TRUE;
        }
        if (IsA<CTempoSymbolChunk>(pChunk)) {
            // This handler takes no argument and fetches the current object again, as the tuplet,
            // slur and stem handlers do, so the selection must not change in between.
            EditTempoWordProperties();
            return TRUE;
        }
        if (IsA<CTupletChunk>(pChunk)) {
            EditTupletProperties();
            return TRUE;
        }
        if (IsA<CSlurChunk>(pChunk)) {
            EditSlurProperties();
            return TRUE;
        }
        if (auto* pMark = TagCast<CTempoMarkChunk>(pChunk)) {
            EditTempoMarkProperties(pMark);
            return TRUE;
        }
        if (auto* pArpeggio = TagCast<CArpeggioChunk>(pChunk)) {
            EditArpeggioProperties(pArpeggio);
            return TRUE;
        }
        if (auto* pTrill = TagCast<CTrillChunk>(pChunk)) {
            EditTrillProperties(TagCast<CTrillChunkData>(pTrill->GetSpanner()));
            return TRUE;
        }
        if (IsA<CNoteChunk>(pChunk) || IsA<CRestChunk>(pChunk)) {
            EditStemProperties();
            return TRUE;
        }
        if (IsA<CGuitarChordChunk>(pChunk)) {
            // Accepting the dialog also sets the chord's hidden state to match the current mode.
            // The last TRUE starts the dialog from the chord's present state instead of an empty
            // one.
            EditGuitarChord(pChunk, IsHiddenSymbolsMode() ? TRUE : FALSE, TRUE);
            return TRUE;
        }
        if (IsA<CExpressionChunk>(pChunk))
            InsertExpression(0, pChunk);
    } else {
        EditMultiRestCount(point);
    }
    return FALSE;
}

// The dialog handles one signed number per value: the size is the extend duration and a minus sign
// means the lengthening is off. Settings use bit 0x80 for the same flag, so both forms are
// converted on the way in and out.
void CScoreContext::EditSlurProperties()
{
    CDisplayItem* pItem = GetCurrentObject();
    auto* pView = pItem != nullptr ? TagCast<CSlurChunk>(pItem->GetChunk()) : nullptr;
    auto* pSlur = pView != nullptr ? TagCast<CSlurChunkData>(pView->GetSpanner()) : nullptr;
    if (pSlur == nullptr)
        return;
    // The value is negative while the lengthening is off.
    const auto signedValue = [](int nValue, bool bOff) { return bOff ? -nValue : nValue; };
    // With nothing stored this is 25, whose 0x80 bit is clear, so the lengthening counts as on.
    const int nRemembered = SettingOr(SETTING_SLUR_EXTENSION, SLUR_EXTENSION_RESET);
    tagValueDialog dialog;
    dialog.title = PropertiesText(61480);
    dialog.label1 = PropertiesText(61479);
    dialog.question = PropertiesText(61481);
    dialog.nMin = SLUR_EXTENSION_MIN;
    dialog.nMax = SLUR_EXTENSION_MAX;
    dialog.nReset = SLUR_EXTENSION_RESET;
    dialog.bApplyToAll = true;
    // A stored 153 is split into 25 and the off flag and reaches the dialog as -25.
    dialog.nRemembered1 = signedValue(nRemembered & ~SLUR_EXTENSION_OFF, (nRemembered & SLUR_EXTENSION_OFF) != 0);
    dialog.nValue1 = signedValue(pSlur->GetExtendDuration(), pSlur->IsExtendDurationOff() != FALSE);
    if (RunValueDialog(dialog) == IDCANCEL)
        return;
    // Reverses the sign form: -30 becomes duration 30 with the lengthening off, and would be
    // remembered as 158.
    const int nValue = std::abs(dialog.nValue1);
    const bool bOff = dialog.nValue1 < 0;
    if (dialog.bResetUsed)
        StoreSetting(SETTING_SLUR_EXTENSION, SLUR_EXTENSION_RESET);
    // Runs after the reset store, so when both choices were made the remembered value is the one
    // that stays.
    if (dialog.bRemember)
        StoreSetting(SETTING_SLUR_EXTENSION, nValue | (bOff ? SLUR_EXTENSION_OFF : 0));
    // Both setters take the flag as "on", the opposite of bOff, hence the swapped FALSE and TRUE.
    if (dialog.bApplyToAll)
        m_pScore->SetSlurValues(m_pManager, nValue, bOff ? FALSE : TRUE);
    else
        pSlur->SetExtendDuration(m_pManager, nValue, bOff ? FALSE : TRUE);
    RefreshAfterEdit();
}

// Cancel and a missing manager both leave before a step is opened, so no empty step is recorded.
void CScoreContext::EditArpeggioProperties(CArpeggioChunk* pArpeggio)
{
    tagArpeggioDialog dialog;
    dialog.nValue = pArpeggio->GetSpread();
    if (RunArpeggioDialog(dialog) == IDCANCEL || m_pManager == nullptr)
        return;
    m_pManager->BeginOperation(IDS_ARPEGGIO_PROPERTIES);
    if (dialog.bApplyToAll)
        m_pScore->SetArpeggioValue(m_pManager, dialog.nValue);
    else
        pArpeggio->ChangeSpread(m_pManager, dialog.nValue);
    // Independent of the choice above: the spread can become the default whether one arpeggio or
    // all of them were changed.
    if (dialog.bApplyToFutureFiles)
        StoreSetting(CArpeggioChunk::SETTING_SPREAD, dialog.nValue);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

// The null test is needed because the caller passes the result of a cast.
void CScoreContext::EditTrillProperties(CTrillChunkData* pTrill)
{
    if (pTrill == nullptr)
        return;
    tagTrillDialog dialog;
    dialog.nLevel = pTrill->GetPermutationLevel();
    if (RunTrillDialog(dialog) == IDCANCEL || m_pManager == nullptr)
        return;
    // Keeps only the bits that belong to the level, so nothing else from the dialog reaches the
    // trill data.
    const int nLevel = dialog.nLevel & CTrillChunkData::PERMUTATION_LEVEL_MASK;
    if (dialog.bApplyToAll) {
        m_pScore->SetTrillValue(m_pManager, nLevel);
    } else {
        // Only the path for a single trill opens its step here; the call for the whole score is
        // made without one.
        m_pManager->BeginOperation(IDS_TRILL_PROPERTIES);
        pTrill->ChangePermutationLevel(m_pManager, nLevel);
        m_pManager->EndOperation();
    }
    RefreshAfterEdit();
}

// Serves notes and rests with one dialog. A note is edited through its stem, which stands in as
// the duration; a rest has neither pStem nor pNote, and those null pointers later switch off the
// head, beam and stem articulation changes.
void CScoreContext::EditStemProperties()
{
    CDisplayItem* pItem = GetCurrentObject();
    CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
    tagStemPropertiesDialog dialog;
    if (auto* pNote = TagCast<CNoteChunk>(pChunk)) {
        dialog.pStem = TagCast<CStemChunk>(pNote->GetStem());
        if (dialog.pStem == nullptr)
            return;
        dialog.pDuration = dialog.pStem;
        // A breve's or whole note's head has no head type to choose.
        if (dialog.pStem->GetNoteValue() >= CDurationChunk::NOTE_VALUE_HALF)
            dialog.pNote = pNote;
        dialog.nHeadType = pNote->GetHeadShape();
        // Reduces the side to a choice of 0 or 1: any nonzero side selects 1.
        dialog.nHalfBeam = dialog.pStem->GetPartialBeamSide() != 0 ? 1 : 0;
    } else if (auto* pRest = TagCast<CRestChunk>(pChunk)) {
        dialog.pDuration = pRest;
    } else {
        return;
    }
    if (RunStemPropertiesDialog(dialog) == IDCANCEL || m_pManager == nullptr)
        return;
    CDurationChunk* pDuration = dialog.pDuration;
    CStemChunk* pStem = dialog.pStem;
    CMeasure* pMeasure = pDuration->GetMeasure();
    m_pManager->BeginOperation(PROPERTIES_STEP);
    // Null for a rest and for a note longer than a half note, so their head type is not touched.
    if (CNoteChunk* pNote = dialog.pNote) {
        CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
        // Without a staff the request for similar notes falls back to this one note.
        if (dialog.bApplyToSimilar && pStaff != nullptr)
            pStaff->SetNoteParam4Matching(m_pManager, pNote, dialog.nHeadType);
        else
            pNote->SetHeadShape(m_pManager, dialog.nHeadType);
        CSystemManager* pSystems = pMeasure != nullptr ? pMeasure->GetSystemManager() : nullptr;
        // Comes on top of the change above and does not replace it: the selected notes get the
        // head type as well.
        if (dialog.bApplyToSelected && pSystems != nullptr)
            pSystems->SetSelectedNotesParam4(m_pManager, dialog.nHeadType);
    }
    if (pStem != nullptr)
        pStem->ChangeParam(m_pManager, CStemChunk::paramPartialBeamSide, dialog.nHalfBeam);
    // The dialog counts durations from 0 and the note value is one higher, so choice 2 is written
    // as 3.
    pDuration->ChangeParam(m_pManager, CDurationChunk::paramNoteValue, dialog.nDuration + 1);
    pDuration->SetDots(m_pManager, dialog.nDots, FALSE);
    RefreshEditedMeasure(pMeasure, TRUE);

    // Each present articulation: its byte on this symbol or on every one of
    // the score, and kept as the default of new symbols when asked.
    const auto applyArticulation = [&](int nKind, int nParam, UINT nSetting, BOOL bStemsOnly) {
        const tagStemPropertiesDialog::Articulation& article = dialog.articulations[static_cast<size_t>(nKind)];
        // An articulation that the dialog reports as absent is neither changed nor stored.
        if (!article.bPresent)
            return;
        if (article.bApplyToAll)
            m_pScore->SetDurationParamOnAll(m_pManager, nParam, article.nByte, bStemsOnly);
        else
            pDuration->ChangeParam(m_pManager, nParam, article.nByte);
        // Asked for separately, so a byte set on just one symbol can still become the default.
        if (article.bStoreAsDefault)
            StoreSetting(nSetting, article.nByte);
    };
    // Applied outside the stem test because a rest can carry a fermata too; the remaining
    // articulations need a stem.
    applyArticulation(tagStemPropertiesDialog::kindFermata, CDurationChunk::paramFermataTempo, SETTING_FERMATA_TEMPO,
                      FALSE);
    if (pStem != nullptr) {
        applyArticulation(tagStemPropertiesDialog::kindAccents, CStemChunk::paramAccentStrength,
                          SETTING_ACCENT_STRENGTH, TRUE);
        applyArticulation(tagStemPropertiesDialog::kindStaccato, CStemChunk::paramStaccatoLength,
                          SETTING_STACCATO_LENGTH, TRUE);
        applyArticulation(tagStemPropertiesDialog::kindTenuto, CStemChunk::paramTenutoLengthening,
                          SETTING_TENUTO_LENGTHENING, TRUE);
        // Works on the whole block: two accidental entries are replaced and the others go back as
        // they were read.
        CStemChunk::Articulations block = pStem->GetArticulations();
        block[CStemChunk::artFirstOrnamentAccidental] = static_cast<BYTE>(dialog.nUpperAccidental);
        block[CStemChunk::artSecondOrnamentAccidental] = static_cast<BYTE>(dialog.nLowerAccidental);
        pStem->ChangeArticulations(m_pManager, block);
    }
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

// A mark that is not shown has no dialog. The values struct is both input and output, so the
// mark's present values are what the user starts from.
void CScoreContext::EditTempoMarkProperties(CTempoMarkChunk* pMark)
{
    if (pMark == nullptr || !pMark->IsShown())
        return;
    tagTempoMarkValues values = pMark->GetMarkValues();
    if (RunTempoMarkDialog(values) == IDCANCEL)
        return;
    pMark->SetProperties(m_pManager, values.nBeatUnit, values.nDots, values.nBeatsPerMinute);
    RefreshAfterEdit();
}

// Tells whether the click lies on a measure and, vertically, on its staff or one step beyond the
// outer lines. pMeasure is already set when only the vertical test fails, so callers must go by
// the return value.
bool CScoreContext::IsInMeasureBand(const tagClickRecord& point, CMeasure*& pMeasure)
{
    pMeasure = nullptr;
    if (m_pCurrentRow == nullptr)
        return false;
    pMeasure = m_pCurrentRow->MeasureAtX(point.ptLogical.x, FALSE, nullptr);
    if (pMeasure == nullptr)
        return false;
    const int nStep = GetClickStep(point);
    const int nBottom = m_pCurrentRow->GetBottomStep();
    // Lines lie two steps apart: a top step 8 above the bottom one gives 8 / 2 + 1 = 5 lines.
    const int nLines = (m_pCurrentRow->GetTopStep() - nBottom) / 2 + 1;
    // The upper limit is excluded. With 5 lines it is bottom + 10, so the band runs from bottom -
    // 1 to bottom + 9, one step above the top line.
    return nStep >= MakePitchPosition(nBottom - 1) && nStep < MakePitchPosition(nBottom + 2 * nLines);
}

void CScoreContext::EditMultiRestCount(const tagClickRecord& point)
{
    CMeasure* pMeasure = nullptr;
    if (!IsInMeasureBand(point, pMeasure) || m_pManager == nullptr)
        return;
    CSystem* pSystem = pMeasure->GetSystem();
    // A count of 0 means the system has no multiple rest, so an ordinary measure opens no dialog.
    if (pSystem == nullptr || pSystem->GetMultiRest() == 0)
        return;
    // Passed to the dialog with the present count and read back from it after IDOK.
    int nCount = pSystem->GetMultiRest();
    if (RunMultiRestCountDialog(nCount) != IDOK)
        return;
    m_pManager->BeginOperation(PROPERTIES_STEP);
    pSystem->SetMultiRestRecorded(m_pManager, nCount);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

void CScoreContext::EditKeySignatureProperties(CKeySignatureChunk* pKey)
{
    tagKeySignatureDialog key;
    // Puts flats and sharps on one scale from 0 to 14 with 7 as no accidentals: three flats give
    // 4, two sharps give 9.
    key.nIndex = pKey->IsFlats() ? 7 - pKey->GetCount() : 7 + pKey->GetCount();
    // The check box means the opposite of courtesy, so it is inverted here and again when written
    // back.
    key.bChecked = !pKey->IsCourtesy();
    if (RunKeySignatureDialog(key) == IDCANCEL || m_pManager == nullptr)
        return;
    m_pManager->BeginOperation(PROPERTIES_STEP);
    // Undoes the index: 4 gives |4 - 7| = 3 and, being below 7, flats. Index 7 gives a count of 0
    // and goes in as sharps.
    pKey->Change(m_pManager, std::abs(key.nIndex - 7),
                 key.nIndex < 7 ? CKeySignatureChunk::KIND_FLATS : CKeySignatureChunk::KIND_SHARPS,
                 key.bChecked ? FALSE : TRUE);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

void CScoreContext::EditTimeSignatureProperties(CTimeSignatureChunk* pMeter)
{
    tagTimeSignatureDialog meter;
    meter.nNumerator = pMeter->GetNumerator();
    meter.nDenominator = pMeter->GetDenominator();
    // Inverted as in the key signature dialog; the last argument of Change turns it back.
    meter.bChecked = !pMeter->IsCourtesy();
    if (RunTimeSignatureDialog(meter) == IDCANCEL || m_pManager == nullptr)
        return;
    m_pManager->BeginOperation(PROPERTIES_STEP);
    pMeter->Change(m_pManager, meter.nNumerator, meter.nDenominator, meter.bChecked ? FALSE : TRUE);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

// Collects settings from the barline and the systems on both sides of it, then writes them in one
// step. Both systems and the item's x are read before the dialog, so the split works with the
// position that was clicked.
void CScoreContext::EditBarlineProperties(CDisplayItem* pItem)
{
    auto* pBarline = TagCast<CBarlineChunk>(pItem->GetChunk());
    if (pBarline == nullptr || m_pManager == nullptr)
        return;
    const IPropertiesOwner* pDocument = m_pScore->GetDocumentProperties();
    // When the document plays time signatures as written, the playback choice is blocked and the
    // system's lock is left alone on OK. A document without properties allows the choice.
    const bool bPlayAsWritten =
        pDocument != nullptr && pDocument->GetVisibleInt(PROPERTY_TIME_SIGNATURE_PLAYBACK) == 1;
    CSystem* pBefore = pBarline->GetSystemBefore();
    CSystem* pAfter = pBarline->GetSystemAfter();
    const int nKind = pBarline->GetKind();
    const int nPageLayout = pBarline->GetPageLayout();
    tagBarlineDialog dialog;
    dialog.bPlaybackAllowed = !bPlayAsWritten;
    // Either of the two bits is enough to rule out a split.
    dialog.bSplitAllowed = (pItem->GetFlags() & BARLINE_AT_SYSTEM_END_BITS) == 0;
    dialog.bRepeatAllowed = nKind == CBarlineChunk::kindStartRepeat || nKind == CBarlineChunk::kindEndAndStartRepeat
        || nKind == CBarlineChunk::kindStartRepeatAfterDouble || nKind == CBarlineChunk::kindStartRepeatAfterFinal;
    // Choice 0 means locked to the time signature and 1 means not. The write below turns it round
    // again, because the parameter uses 1 for locked.
    if (pAfter != nullptr)
        dialog.nPlayback = pAfter->IsLockedToTimeSignature() ? 0 : 1;
    // Only the page break and keep system layouts are passed as they are; any other value is
    // presented as the default layout.
    dialog.nPageLayout = nPageLayout == CBarlineChunk::pageLayoutBreakPage
            || nPageLayout == CBarlineChunk::pageLayoutKeepSystem
        ? nPageLayout
        : CBarlineChunk::pageLayoutDefault;
    dialog.bInvisible = pBarline->IsHidden() != FALSE;
    // A barline played twice shows index 0 and one played four times index 2; the same constant is
    // added back when writing.
    dialog.nRepeatIndex = pBarline->GetRepeatCount() - BARLINE_FIRST_REPEAT_COUNT;
    // The item's x, kept before the step may lay the line out again.
    const int xSplit = pItem->GetValue();
    if (RunBarlineDialog(dialog) == IDCANCEL)
        return;
    m_pManager->BeginOperation(PROPERTIES_STEP);
    if (pAfter != nullptr && dialog.bPlaybackAllowed)
        pAfter->SetLayoutParamRecorded(m_pManager, CSystem::paramLockToTimeSignature, dialog.nPlayback == 0 ? 1 : 0);
    pBarline->SetParam(m_pManager, CBarlineChunk::paramPageLayout, dialog.nPageLayout);
    pBarline->SetParam(m_pManager, CBarlineChunk::paramHidden, dialog.bInvisible ? 1 : 0);
    pBarline->SetParam(m_pManager, CBarlineChunk::paramRepeatCount, dialog.nRepeatIndex + BARLINE_FIRST_REPEAT_COUNT);
    // Done last, after the barline's own parameters are set, and inside the same step so that undo
    // takes back both together.
    if (dialog.bSplit && m_pCurrentLine != nullptr)
        m_pCurrentLine->SplitAtBarline(m_pManager, pBefore, pAfter, xSplit);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

// Edits the numbers, the shown text and the visibility of a tuplet, with optional spreading to the
// following tuplets of the staff and to the part's tuplet texts.
void CScoreContext::EditTupletProperties()
{
    const CDisplayItem* pItem = GetCurrentObject();
    auto* pView = pItem != nullptr ? TagCast<CTupletChunk>(pItem->GetChunk()) : nullptr;
    CTupletChunkData* pTuplet = pView != nullptr ? pView->GetData() : nullptr;
    if (pTuplet == nullptr || m_pManager == nullptr)
        return;
    tagTupletDialog dialog;
    dialog.nActual = pTuplet->GetActual();
    dialog.nNormal = pTuplet->GetNormal();
    dialog.text = CString(pTuplet->GetText().c_str());
    // A colon in the present text is the sign that both numbers are shown, as in "3:2".
    dialog.bShowSecond = pTuplet->GetText().find(':') != std::string::npos;
    dialog.bHidden = pTuplet->IsHidden() != FALSE;
    if (RunTupletDialog(dialog) != IDOK)
        return;
    // Anything below 2, including 0 and negative input, becomes 1, so the tuplet does not get a
    // zero or negative number.
    const int nActual = dialog.nActual < 2 ? 1 : dialog.nActual;
    const int nNormal = dialog.nNormal < 2 ? 1 : dialog.nNormal;
    CString strText;
    // The text is built anew from the numbers: 3 and 2 give "3:2" with the second number shown and
    // "3" without it.
    if (dialog.bShowSecond)
        strText.Format("%i:%i", nActual, nNormal);
    else
        strText.Format("%i", nActual);
    const std::string text(strText.GetString());
    m_pManager->BeginOperation(PROPERTIES_STEP);
    pTuplet->RecordSetData(m_pManager, nActual, nNormal, text);
    CStaff* pStaff = pTuplet->GetStaff();
    // The run is given the new numbers and starts from this tuplet. Otherwise the hidden flag is
    // written only if it differs, which avoids recording a change that changes nothing.
    if (dialog.bAllSubsequent && pStaff != nullptr)
        pStaff->ShowHideTupletRun(m_pManager, nActual, nNormal, pTuplet, dialog.bHidden ? TRUE : FALSE);
    else if ((pTuplet->IsHidden() != FALSE) != dialog.bHidden)
        pTuplet->SetHidden(m_pManager, dialog.bHidden ? TRUE : FALSE);
    if (dialog.bAllSymbols && m_pCurrentPart != nullptr)
        m_pCurrentPart->GetSystemManager()->SetTupletText(m_pManager, nActual, nNormal, text);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

// A stored tempo of 0 stands for the score's default tempo, both on the word and in the settings.
// The dialog gets the actual number plus a flag for it, and the flag turns the number back into 0
// on the way out.
void CScoreContext::EditTempoWordProperties()
{
    const CDisplayItem* pItem = GetCurrentObject();
    auto* pWord = pItem != nullptr ? TagCast<CTempoSymbolChunk>(pItem->GetChunk()) : nullptr;
    if (pWord == nullptr || m_pManager == nullptr)
        return;
    const int nKind = pWord->GetKind();
    const int nDefaultTempo = m_pScore->GetDefaultTempoValue();
    const bool bNamedKind = nKind >= 1 && nKind <= 8;
    // 0 marks a kind without a setting; the tests on nSetting below then skip reading and storing.
    const UINT nSetting = bNamedKind ? SETTING_TEMPO_WORD_BASE + static_cast<UINT>(nKind)
                          : nKind == TEMPO_WORD_A_TEMPO ? SETTING_A_TEMPO
                                                        : 0;
    tagValueDialog dialog;
    dialog.title = PropertiesText(61456);
    dialog.label1 = PropertiesText(61455);
    dialog.question = PropertiesText(61458);
    dialog.resetButton = PropertiesText(63508);
    dialog.text = pWord->GetUncommonName();
    dialog.bShowText = true;
    dialog.nMin = 20;
    dialog.nMax = 400;
    dialog.bApplyToAll = true;
    dialog.nValue1 = pWord->GetTempoValue();
    // Shows the default tempo in place of 0 and sets the flag, so accepting the dialog unchanged
    // keeps the word on the default.
    if (dialog.nValue1 == 0) {
        dialog.nValue1 = nDefaultTempo;
        dialog.bDefault = true;
    }
    if (nSetting != 0) {
        const int nRemembered = SettingOr(nSetting, 0);
        dialog.nRemembered1 = nRemembered != 0 ? nRemembered : nDefaultTempo;
        dialog.bRememberedDefault = nRemembered == 0;
    } else {
        dialog.nRemembered1 = PROPERTIES_OTHER_TEMPO;
    }
    // Named kinds reset in steps of 30, from 30 for kind 1 to 240 for kind 8. Kind 9 resets to the
    // score's default tempo and the others to 120.
    dialog.nReset = bNamedKind ? nKind * 30 : nKind == TEMPO_WORD_A_TEMPO ? nDefaultTempo : PROPERTIES_OTHER_TEMPO;
    dialog.bResetDefault = nKind == TEMPO_WORD_A_TEMPO;
    if (RunValueDialog(dialog) == IDCANCEL)
        return;
    m_pManager->BeginOperation(PROPERTIES_STEP_TEMPO_WORD);
    if (dialog.text != pWord->GetUncommonName())
        CMeasureChunk::SetUncommonNameUndoable(pWord, m_pManager, dialog.text);
    // Writing 0 instead of the displayed number keeps the word tied to the default tempo if that
    // changes later.
    const int nTempo = dialog.bDefault ? 0 : dialog.nValue1;
    if (nSetting != 0 && dialog.bRemember)
        StoreSetting(nSetting, nTempo);
    else if (nSetting != 0 && dialog.bResetUsed)
        StoreSetting(nSetting, dialog.nRemembered1);
    // Reaches the tempo words of the same kind, not every tempo word in the score.
    if (dialog.bApplyToAll)
        m_pScore->SetTempoSymbolValues(m_pManager, nKind, nTempo);
    else
        pWord->ChangeTempoValue(m_pManager, nTempo);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

// Edits the start and end values and the text of an accelerando, decelerando or ritenuto. The kind
// selects the table row with its range, title and pair of settings.
void CScoreContext::EditTempoLineProperties(CAccelerandoChunkData* pLine)
{
    if (pLine == nullptr || m_pManager == nullptr)
        return;
    const int nKind = pLine->GetCreateParam();
    const TempoLineKind* pKind = nullptr;
    for (const TempoLineKind& kind : TEMPO_LINE_KINDS) {
        if (kind.nKind == nKind)
            pKind = &kind;
    }
    tagValueDialog dialog;
    dialog.label1 = PropertiesText(61466);
    dialog.label2 = PropertiesText(61465);
    dialog.question = PropertiesText(61462);
    dialog.text = pLine->GetUncommonName();
    dialog.bShowText = true;
    dialog.nResetBase = TEMPO_LINE_RESET_START;
    dialog.nValue1 = pLine->GetBeginValue();
    dialog.nValue2 = pLine->GetEndValue();
    if (pKind != nullptr) {
        dialog.title = PropertiesText(pKind->nTitle);
        dialog.nMin = pKind->nMin;
        dialog.nMax = pKind->nMax;
        dialog.nReset = pKind->nReset;
        dialog.nRemembered1 = SettingOr(pKind->nStartSetting, TEMPO_LINE_RESET_START);
        // The end value sits one id after the start: a decelerando reads 1049 and 1050.
        dialog.nRemembered2 = SettingOr(pKind->nStartSetting + 1, pKind->nResetEnd);
    }
    if (RunValueDialog(dialog) == IDCANCEL)
        return;
    if (pKind != nullptr) {
        if (dialog.bResetUsed) {
            StoreSetting(pKind->nStartSetting, TEMPO_LINE_RESET_START);
            StoreSetting(pKind->nStartSetting + 1, pKind->nResetEnd);
        }
        // Follows the reset so that values to be remembered overwrite the reset ones when both
        // were asked for.
        if (dialog.bRemember) {
            StoreSetting(pKind->nStartSetting, dialog.nValue1);
            StoreSetting(pKind->nStartSetting + 1, dialog.nValue2);
        }
    }
    m_pManager->BeginOperation(PROPERTIES_STEP_TEMPO_LINE);
    if (dialog.text != pLine->GetUncommonName())
        pLine->ChangeUncommonName(m_pManager, dialog.text);
    // Needs a known kind. For any other kind the values go to this line alone, even if applying to
    // all was chosen.
    if (dialog.bApplyToAll && pKind != nullptr)
        m_pScore->SetAccelerandoValues(m_pManager, dialog.nValue1, dialog.nValue2, nKind);
    else
        pLine->ChangeBeginEndValues(m_pManager, dialog.nValue1, dialog.nValue2);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

// Handles hairpins and crescendo texts together. They share settings, defaults and range and
// differ in the dialog texts, the editable name and the call that changes the whole score.
void CScoreContext::EditHairpinProperties(CRelativeDynamicChunkData* pSpanner)
{
    if (pSpanner == nullptr || m_pManager == nullptr)
        return;
    const bool bText = pSpanner->GetTag() == TAG_CRESCENDO;
    const int nKind = pSpanner->GetCreateParam();
    HairpinSetup setup{};
    if (nKind == CDynamicCommonChunkData::kindCrescendo) {
        setup = {1028, 1029, 70, 130, bText ? 61451u : 61447u, bText ? 61453u : 61450u};
    } else if (nKind == CDynamicCommonChunkData::kindDecrescendo) {
        setup = {1024, 1023, 130, 70, bText ? 61452u : 61447u, bText ? 61454u : 61450u};
    } else {
        LOG(WARNING) << (bText ? "Wrong crescendo subtype" : "Wrong hairpin subtype");
        // Leaves before the dialog, since without a known kind there are neither settings nor
        // defaults to offer.
        return;
    }
    tagValueDialog dialog;
    dialog.title = PropertiesText(setup.nTitle);
    dialog.question = PropertiesText(setup.nQuestion);
    dialog.label1 = PropertiesText(61448);
    dialog.label2 = PropertiesText(61449);
    dialog.nMin = 10;
    dialog.nMax = 200;
    // The plain reset value belongs to the end and the reset base to the start: 130 and 70 for a
    // crescendo, the reverse for a decrescendo.
    dialog.nReset = setup.nEndDefault;
    dialog.nResetBase = setup.nStartDefault;
    dialog.nRemembered1 = SettingOr(setup.nStartSetting, setup.nStartDefault);
    dialog.nRemembered2 = SettingOr(setup.nEndSetting, setup.nEndDefault);
    // The spanner counts in permill and the dialog in percent: 1300 is shown as 130 and multiplied
    // by 10 again when written.
    dialog.nValue1 = pSpanner->GetBeginPermill() / 10;
    dialog.nValue2 = pSpanner->GetEndPermill() / 10;
    dialog.bShowText = bText;
    if (bText)
        dialog.text = pSpanner->GetUncommonName();
    if (RunValueDialog(dialog) == IDCANCEL)
        return;
    if (dialog.bResetUsed) {
        StoreSetting(setup.nStartSetting, setup.nStartDefault);
        StoreSetting(setup.nEndSetting, setup.nEndDefault);
    }
    if (dialog.bRemember) {
        // In percent, as the dialog and new hairpins read them.
        StoreSetting(setup.nStartSetting, dialog.nValue1);
        StoreSetting(setup.nEndSetting, dialog.nValue2);
    }
    // A hairpin has no text in its dialog, so its name is left alone.
    if (bText && dialog.text != pSpanner->GetUncommonName())
        pSpanner->ChangeUncommonName(m_pManager, dialog.text);
    if (!dialog.bApplyToAll)
        pSpanner->ChangeBeginEndPermill(m_pManager, dialog.nValue1 * 10, dialog.nValue2 * 10);
    else if (bText)
        m_pScore->SetDynamicSpannerValues(m_pManager, dialog.nValue1 * 10, dialog.nValue2 * 10, nKind);
    else
        m_pScore->SetHairpinValues(m_pManager, dialog.nValue1 * 10, dialog.nValue2 * 10, nKind);
    RefreshAfterEdit();
}

// Edits a dynamics mark's velocity and name. Types 0 to 15 have a remembered velocity each; any
// other type is still editable but works from the fallback of 85 and stores nothing.
void CScoreContext::EditDynamicsProperties(CDynaSymbolChunk* pMark)
{
    if (m_pManager == nullptr)
        return;
    const int nType = pMark->GetKind();
    const bool bKnownType = nType >= 0 && nType < DYNAMICS_TYPES;
    // Types 0 to 15 map to settings 1031 to 1046, right up to the tempo line settings at 1047. For
    // an unknown type the id is meaningless, so every use is guarded by bKnownType.
    const UINT nSetting = SETTING_FIRST_DYNAMICS_VELOCITY + static_cast<UINT>(nType);
    tagValueDialog dialog;
    dialog.title = PropertiesText(61459);
    dialog.question = PropertiesText(61460);
    dialog.label1 = PropertiesText(61461);
    dialog.text = pMark->GetUncommonName();
    dialog.bShowText = true;
    dialog.nValue1 = pMark->GetVolume();
    dialog.nMin = 10;
    dialog.nMax = 127;
    dialog.bApplyToAll = true;
    dialog.nRemembered1 = bKnownType ? SettingOr(nSetting, StandardDynamicsVelocity(nType)) : DYNAMICS_UNKNOWN_VELOCITY;
    dialog.nReset = StandardDynamicsVelocity(nType);
    if (RunValueDialog(dialog) == IDCANCEL)
        return;
    m_pManager->BeginOperation(PROPERTIES_STEP_DYNAMICS);
    if (dialog.text != pMark->GetUncommonName())
        CMeasureChunk::SetUncommonNameUndoable(pMark, m_pManager, dialog.text);
    // Here a reset wins over remembering, unlike in the slur and tempo line dialogs.
    if (bKnownType && dialog.bResetUsed)
        StoreSetting(nSetting, dialog.nReset);
    else if (bKnownType && dialog.bRemember)
        StoreSetting(nSetting, dialog.nValue1);
    // Changes the marks of the same type throughout the score.
    if (dialog.bApplyToAll)
        m_pScore->SetDynamicMarkVolume(m_pManager, nType, dialog.nValue1);
    else
        pMark->RecordVolume(m_pManager, dialog.nValue1);
    m_pManager->EndOperation();
    RefreshAfterEdit();
}

// Asks whether the pattern just described by the signature should be turned into tuplets elsewhere
// in the current part. It returns silently, without a refresh, when the document has the offer
// switched off, the note count is outside 2 to 15, or there is no current part.
void CScoreContext::OfferAutoTuplets(const std::string& signature, int nNotes, int nNormal, int nVoice,
                                     const std::string& text, int nGroupKind)
{
    IPropertiesOwner* pDocument = m_pScore->GetDocumentProperties();
    if (pDocument == nullptr || !pDocument->GetVisibleBool(PROPERTY_AUTO_TUPLETS) || nNotes < 2 || nNotes > 15
        || m_pCurrentPart == nullptr)
        return;
    bool bStop = false;
    const int nAnswer = RunCheckedQuestion(PropertiesText(25130),
                                           FormatAutoTupletQuestion(nNotes, CString(signature.c_str())),
                                           PropertiesText(25131), MB_YESNO | MB_ICONQUESTION, bStop);
    if (nAnswer == IDYES && m_pManager != nullptr) {
        m_pManager->BeginOperation(IDS_INSERT_TUPLET);
        m_pCurrentPart->GetSystemManager()->CreateTupletsByPattern(m_pManager, signature, nGroupKind, nVoice,
                                                                    {nNotes, nNormal, text});
        m_pManager->EndOperation();
        // Runs after the step is closed and only when tuplets were requested, so the playback
        // links are rebuilt from the finished notes.
        m_pScore->RebuildMidiLinks();
    }
    // Honoured whatever the answer was. It clears the document property tested at the top, which
    // keeps later offers from appearing.
    if (bStop)
        pDocument->SetVisibleBool(PROPERTY_AUTO_TUPLETS, false);
    RefreshAfterEdit();
}

// Takes the tool and its custom values from the object under the mouse, or from the measure when
// there is no object. Places that offer neither leave the present tool selection as it is.
void CScoreContext::PickToolFromObject()
{
    EnsureSynced();
    CToolPaletteState& tools = GetToolPaletteState();
    // Selecting the tool keeps the custom values stored here.
    struct RestoringModeGuard {
        CToolPaletteState& state;
        explicit RestoringModeGuard(CToolPaletteState& s) : state(s)
        {
            state.SetModeFlags(CToolPaletteState::MODE_RESTORING, CToolPaletteState::MODE_RESTORING);
        }
        // Clears the mode when the function ends, by whatever path, so it still holds while the
        // palette selector is shown. It does not restore an earlier state: the flag is off
        // afterwards even if it was on before.
        ~RestoringModeGuard() { state.SetModeFlags(CToolPaletteState::MODE_RESTORING, 0); }
        RestoringModeGuard(const RestoringModeGuard&) = delete;
        RestoringModeGuard& operator=(const RestoringModeGuard&) = delete;
    } guard(tools);

    const CDisplayItem* pItem = GetCurrentObject();
    if (CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr) {
        tools.ClearToolSelection(TRUE);
        const int nTool = pChunk->GetToolId();
        tagPaletteCustomValues& custom = PaletteCustomValues();
        // Custom numbers are stored before the tool is selected, so the tool finds them in place;
        // the restoring mode keeps the selection from replacing them.
        if (nTool == TOOL_OTHER_METER) {
            if (const auto* pMeter = TagCast<CTimeSignatureChunk>(pChunk)) {
                custom.timeSigNumerator = static_cast<WORD>(pMeter->GetNumerator());
                custom.timeSigDenominator = static_cast<WORD>(pMeter->GetDenominator());
            }
        } else if (nTool == TOOL_CUSTOM_RHYTHMIC_GROUP) {
            if (const auto* pView = TagCast<CTupletChunk>(pChunk); pView != nullptr && pView->GetData() != nullptr) {
                custom.groupDivisions = static_cast<WORD>(pView->GetData()->GetActual());
                custom.groupValue = static_cast<WORD>(pView->GetData()->GetNormal());
            }
        }
        if (nTool != 0)
            tools.SelectTool(nTool);
        // The braced list is evaluated completely before the loop starts, so all four lookups see
        // the palette as it was after the main tool was chosen, not after one of the others. A 0
        // means no match.
        for (const int nValue : {pChunk->GetMatchingToolIdA(tools), pChunk->GetMatchingToolIdB(tools),
                                 pChunk->GetMatchingToolIdC(tools), pChunk->GetMatchingToolIdD(tools)}) {
            if (nValue != 0)
                tools.SelectTool(nValue);
        }
    } else if (m_pCurrentRow != nullptr) {
        CMeasure* pMeasure = m_pCurrentRow->MeasureAtX(ToScorePoint(m_ptMouse).x, FALSE, nullptr);
        const CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
        // A repeated measure is tested first and so takes precedence over a multiple rest in the
        // same system.
        if (pMeasure != nullptr && pMeasure->IsRepeatLast()) {
            tools.ClearToolSelection(TRUE);
            tools.SelectTool(TOOL_REPEAT_LAST_MEASURE);
        } else if (pSystem != nullptr && pSystem->GetMultiRest() != 0) {
            tools.ClearToolSelection(TRUE);
            PaletteCustomValues().restMeasureCount = static_cast<WORD>(pSystem->GetMultiRest());
            tools.SelectTool(TOOL_MULTIPLE_MEASURE_REST);
        }
    }
    const IPropertiesOwner* pSettings = GetSettings();
    // The selector also appears when there are no settings to ask.
    if (pSettings == nullptr || !pSettings->GetVisibleBool(SETTING_KEEP_PALETTE_SELECTOR))
        ShowPaletteSelector();
}

// Changes a chord through RunCommand. The last lambda lets the dialog fill the local chord and the
// first writes it to the score; both hold it by reference, so they must see the same copy. The
// chord object itself stays untouched by the dialog, and a cancel has nothing to put back.
void CScoreContext::EditGuitarChord(CChunk* pChunk, BOOL bHidden, BOOL bFromChunk)
{
    auto* pChord = TagCast<CGuitarChordChunk>(pChunk);
    if (pChord == nullptr)
        return;
    GuitarChordState chord = bFromChunk ? pChord->GetState() : GuitarChordState{};
    RunCommand(IDS_INSERT_GUITAR_CHORD, [&](CCommandStep& step) {
        COperationManager* pRecorder = step.GetManager();
        // The hidden state and the chord use the same recorder, so they belong to one command.
        CMeasureChunk::SetHidden(pChord, pRecorder, bHidden);
        pChord->ChangeChord(pRecorder, chord);
        return true;
    }, 0, [this, &chord] {
        // Every result other than IDOK counts as a cancel.
        return RunGuitarChordDialog(chord, m_pScore->GetDocumentProperties()) == IDOK ? IDOK : IDCANCEL;
    });
}

} // namespace tv
