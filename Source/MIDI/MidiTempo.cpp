// The frame of the piece: tempo, time-signature and key-signature events.
#include "MIDI/MidiTempo.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// The word an earlier event of the same kind in the track gives, for a
// negative index; 0 when there is none (the caller then gives its own).
DWORD PreviousFrameWord(const CMidiMetaEvent& event, int nIndex)
{
    const CMidiTrack* pTrack = event.GetTrack();
    // Zero can serve as "none" because the words built by the callers below have their top bit
    // set.
    if (nIndex >= 0 || pTrack == nullptr)
        return 0;
    const CMidiTrackEvent* pBefore =
        pTrack->FindEventBefore(event.GetAbsoluteTime(), CMidiTrackEvent::statusMeta, event.GetMetaType());
    // The negated index is positive, so the earlier event answers with its own word and does not
    // search further back itself.
    return pBefore != nullptr ? pBefore->GetMessage(-nIndex) : 0;
}

CMidiSystem* BarOfMeasure(const CMidiMeasure* pMeasure)
{
    return pMeasure != nullptr ? pMeasure->GetBar() : nullptr;
}

} // namespace

// ---------- CMidiTempo

CMidiTempo::~CMidiTempo()
{
    // The owner is told before the event goes, so that it does not keep a pointer to it as its
    // first tempo.
    if (m_pOwnerMidi != nullptr)
        m_pOwnerMidi->ClearFirstTempo(this);
}

std::unique_ptr<CMidiTrackEvent> CMidiTempo::Clone() const
{
    // The clone keeps this event's object id. A further event in the piece is made by CopyTo,
    // which goes through Insert.
    auto pClone = std::make_unique<CMidiTempo>(GetObjectId());
    CopyBaseTo(*pClone);
    pClone->SetMicrosecondsPerQuarter(m_nMicroseconds);
    return pClone;
}

DWORD CMidiTempo::GetMessage(int nIndex) const
{
    if (const DWORD dwBefore = PreviousFrameWord(*this, nIndex))
        return dwBefore;
    // The low 24 bits carry the tempo: 500000 microseconds is 0x07A120, so the word is 0x8907A120.
    // Higher bits of the value are cut off.
    return 0x89000000u | (static_cast<DWORD>(m_nMicroseconds) & 0xFFFFFF);
}

BOOL CMidiTempo::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    BYTE bytes[3] = {};
    if (nLength < 3 || !buffer.ReadBytes(3, bytes))
        return FALSE;
    // The bytes come with the highest first: 07 A1 20 gives 458752 + 41216 + 32 = 500000. With
    // fewer than 3 bytes the old tempo stays and the read fails.
    m_nMicroseconds = (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
    return TRUE;
}

CString CMidiTempo::GetColumnName(int nColumn) const
{
    if (nColumn == columnP1)
        return LoadStringResource(IDS_COLUMN_TEMPO);
    return CMidiMetaEvent::GetColumnName(nColumn);
}

CString CMidiTempo::GetColumnText(int nColumn, int nKind) const
{
    // The column shows beats per minute, while the event stores microseconds per quarter;
    // ApplyParam converts back.
    if (nColumn == columnP1)
        return FormatNumber(GetBpm());
    return CMidiMetaEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiTempo::CreateParam(int nColumn)
{
    if (nColumn == columnP1)
        return std::make_unique<CMidiNumericBoundParam>(GetBpm(), 1, 0xFFFFFF, this, nColumn, CString(), 10, 0);
    return CMidiMetaEvent::CreateParam(nColumn);
}

BOOL CMidiTempo::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnP1)
        return CMidiMetaEvent::ApplyParam(pManager, pParam);
    const auto* pNumber = dynamic_cast<const CMidiNumericParam*>(pParam);
    // Both refusals come before BeginStep, so a bad value opens no undo step. The second catches a
    // tempo so fast that a quarter would last less than one microsecond.
    if (pNumber == nullptr || pNumber->GetValue() < 1)
        return FALSE;
    const int nMicroseconds = Convert(pNumber->GetValue());
    if (nMicroseconds < 1)
        return FALSE;
    BeginStep(pManager, IDS_TEMPO_PROPERTIES);
    ChangeTempo(pManager, nMicroseconds);
    EndStep(pManager);
    return TRUE;
}

// Null means that no tempo object of the score stands behind this event. ChangeTempo, SetTime and
// Delete use that to choose between changing the score and changing the event.
ITempoChange* CMidiTempo::GetTempoChange() const
{
    CScoreObject* pPartner = GetScorePartner();
    if (auto* pMark = TagCast<CTempoMarkChunk>(pPartner))
        return pMark;
    if (auto* pRubato = TagCast<CTempoRubatoChunk>(pPartner))
        return pRubato;
    if (auto* pWord = TagCast<CTempoSymbolChunk>(pPartner))
        return pWord;
    return nullptr;
}

void CMidiTempo::ChangeTempo(COperationManager* pManager, int nMicroseconds)
{
    if (nMicroseconds == m_nMicroseconds)
        return;
    // The score object is changed in place of the event, and the stored microseconds are not
    // written here. Convert serves both directions, here from microseconds to beats per minute.
    if (ITempoChange* pChange = GetTempoChange()) {
        pChange->ChangeTempo(pManager, Convert(nMicroseconds));
        return;
    }
    CMidi* pMidi = m_pOwnerMidi;
    CScore* pScore = pMidi != nullptr ? pMidi->GetScore() : nullptr;
    if (pScore != nullptr) {
        // The score keeps its tempo in its own beat unit.
        int nBeatUnit = 0, nDots = 0, nBeats = 0;
        pScore->GetDefaultTempo(nBeatUnit, nDots, nBeats);
        const std::uint64_t nBeat = CDurationChunk::GetNoteValueLength(nBeatUnit, nDots);
        const std::uint64_t nQuarter = CDurationChunk::GetNoteValueLength(4, 0);
        // The tempo is rescaled from quarters to the score's beat. At 120 quarters a minute, a
        // dotted quarter as the beat gives 120 / 1.5 = 80. A beat length of 0 would divide by 0,
        // so it gives 0 instead.
        const int nValue = nBeat > 0 ? static_cast<int>(Convert(nMicroseconds) * nQuarter / nBeat) : 0;
        pScore->SetDefaultTempo(pManager, nBeatUnit, nDots, nValue);
        return;
    }
    // Only a tempo with neither a score object nor a score behind it has its own value changed by
    // an operation.
    COpMidiTempoChg::Change(pManager, this, nMicroseconds);
}

CMidiTempo* CMidiTempo::Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset, int nMicroseconds)
{
    CMidiSystem* pBar = BarOfMeasure(pMeasure);
    if (pBar == nullptr)
        return nullptr;
    CSystem* pSystem = pBar->GetScoreSystem();
    if (CMeasure* pScoreMeasure = pSystem != nullptr ? pSystem->GetMeasure(0) : nullptr) {
        // A negative offset is raised to 0 before the cast, since as a DWORD it would become a
        // huge time.
        const int nPosition = pScoreMeasure->TimeToPosition(static_cast<DWORD>(std::max(pBar->TicksToScoreUnits(nOffset), 0)));
        CMidi* pMidi = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetMidi() : nullptr;
        // The manager's id comes first, then the file's; 0 is used if neither exists.
        const int nId = pManager != nullptr ? pManager->NextObjectId() : pMidi != nullptr ? pMidi->NextObjectId() : 0;
        CTempoMarkChunk* pMark = CTempoMarkChunk::Insert(pManager, pScoreMeasure, nPosition, nId);
        if (pMark == nullptr)
            return nullptr;
        BeginStep(pManager, IDS_TEMPO_MARK_PROPERTIES);
        // The mark is written as a plain quarter, value 4 without dots, which is the unit the
        // microseconds refer to.
        pMark->SetProperties(pManager, 4, 0, Convert(nMicroseconds));
        EndStep(pManager);
        // The mark is hidden, so that a tempo entered on the MIDI side does not show up in the
        // printed score. The event returned is the one linked to the mark.
        CMeasureChunk::SetHidden(pMark, pManager, TRUE);
        return EventCast<CMidiTempo>(pMark->GetMidiEvent());
    }
    // Tempo events live in the bar's first measure.
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    // The event goes in empty and gets its tempo through ChangeTempo, inside one undo step. The
    // step is closed even when the insertion fails and null is returned.
    auto* pEvent = EventCast<CMidiTempo>(InsertEmpty(pManager, pBar->GetFirstMeasure(), nOffset, META_TEMPO));
    if (pEvent != nullptr)
        pEvent->ChangeTempo(pManager, nMicroseconds);
    EndStep(pManager);
    return pEvent;
}

void CMidiTempo::SetTime(COperationManager* pManager, int nTick)
{
    if (GetMeasure() == nullptr || nTick == GetAbsoluteTime())
        return;
    ITempoChange* pChange = GetTempoChange();
    if (pChange == nullptr) {
        CMidiMetaEvent::SetTime(pManager, nTick);
        return;
    }
    CMidiPart* pPart = GetMeasure()->GetPart();
    CMidiSystem* pBar = pPart != nullptr ? pPart->FindBarContaining(nTick, FALSE) : nullptr;
    // The score places its object by bar and by units from the bar's start: for tick 2160 in a bar
    // that starts at 1920, the 240 ticks at a division of 480 become 21504 units. Nothing moves if
    // no bar contains the tick.
    if (pBar != nullptr)
        pChange->MoveToTime(pManager, pBar, pBar->TicksToScoreUnits(nTick - pBar->GetStartTick()));
}

void CMidiTempo::Delete(COperationManager* pManager)
{
    // The score object is deleted in place of the event, and the base class is not called.
    if (GetTempoChange() != nullptr) {
        if (auto* pChunk = TagCast<CMeasureChunk>(GetScorePartner()))
            pChunk->Delete(pManager);
        return;
    }
    CMidiMetaEvent::Delete(pManager);
}

CMidiTrackEvent* CMidiTempo::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    // Only the tempo value is carried over. Insert decides by the target bar whether a tempo mark
    // or a bare event is made.
    return Insert(pManager, pMeasure, nOffset, m_nMicroseconds);
}

void CMidiTempo::RecordValues(COperationManager& manager)
{
    // The value is captured as it stands at the time of the call.
    manager.RecordOperation(std::make_unique<COpMidiTempoChg>(this, GetMicrosecondsPerQuarter()));
}

// ---------- CMidiTimeSignature

std::unique_ptr<CMidiTrackEvent> CMidiTimeSignature::Clone() const
{
    // The event stores no meter of its own, so the id is enough; GetMeter reads the values from
    // whichever bar the event is in.
    return std::make_unique<CMidiTimeSignature>(GetObjectId());
}

CMidiMeter CMidiTimeSignature::GetMeter() const
{
    const CMidiSystem* pBar = BarOfMeasure(GetMeasure());
    // Outside a bar the event reports the default meter, 4/4.
    return pBar != nullptr ? pBar->GetMeter() : CMidiMeter();
}

int CMidiTimeSignature::GetDenominatorPower(int nDenominator)
{
    int nPower = 0;
    // The result is the whole part of the base-2 logarithm: 8 gives 3, and 4 gives 2. A
    // denominator of 1 gives 0.
    for (; nDenominator > 1; nDenominator >>= 1)
        ++nPower;
    return nPower;
}

BOOL CMidiTimeSignature::SetPlayedOffset(int /*nOffset*/)
{
    // The requested offset is ignored: a meter holds for the whole bar, so its event stays at the
    // bar's start.
    return CMidiMetaEvent::SetPlayedOffset(0);
}

BOOL CMidiTimeSignature::SetWrittenOffset(int /*nOffset*/)
{
    return CMidiMetaEvent::SetWrittenOffset(0);
}

DWORD CMidiTimeSignature::GetMessage(int nIndex) const
{
    if (const DWORD dwBefore = PreviousFrameWord(*this, nIndex))
        return dwBefore;
    const CMidiMeter meter = GetMeter();
    // For 6/8 the word is 0x93060300: numerator 6, then the power 3 for the denominator 8. Clocks
    // and 32nds are not part of it, unlike in GetData.
    return 0x93000000u | static_cast<DWORD>(meter.nNumerator & 0xFF) << 16
           | static_cast<DWORD>(GetDenominatorPower(meter.nDenominator) & 0xFF) << 8;
}

std::vector<BYTE> CMidiTimeSignature::GetData() const
{
    const CMidiMeter meter = GetMeter();
    // The denominator is written as a power of two: 6/8 with 24 clocks and 8 32nds gives the bytes
    // 6, 3, 24, 8.
    return {static_cast<BYTE>(meter.nNumerator), static_cast<BYTE>(GetDenominatorPower(meter.nDenominator)),
            static_cast<BYTE>(meter.nClocks), static_cast<BYTE>(meter.nThirtySeconds)};
}

BOOL CMidiTimeSignature::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    BYTE bytes[4] = {};
    // The meter is checked before anything is stored, so a refused one leaves the bar as it was.
    if (nLength < 4 || !buffer.ReadBytes(4, bytes) || !IsUsableFileMeter(bytes[0], bytes[1]))
        return FALSE;
    // The values go to the bar and on into the following bars, so the event must already be in its
    // measure when it is read. The second byte is a power: 3 gives 1 << 3 = 8.
    if (CMidiSystem* pBar = BarOfMeasure(GetMeasure()))
        pBar->SetTimeSignature(bytes[0], (1 << bytes[1]) & 0xFF, bytes[2], bytes[3]);
    return TRUE;
}

CString CMidiTimeSignature::GetColumnName(int nColumn) const
{
    if (nColumn >= columnP1 && nColumn < columnP1 + 4)
        return LoadStringResource(IDS_COLUMN_NUMERATOR + static_cast<UINT>(nColumn - columnP1));
    return CMidiMetaEvent::GetColumnName(nColumn);
}

CString CMidiTimeSignature::GetColumnText(int nColumn, int nKind) const
{
    const CMidiMeter meter = GetMeter();
    // The order must match the column names and the field table in ApplyParam, because the three
    // share the same column offset.
    const int values[4] = {meter.nNumerator, meter.nDenominator, meter.nClocks, meter.nThirtySeconds};
    if (nColumn >= columnP1 && nColumn < columnP1 + 4)
        return FormatNumber(values[nColumn - columnP1]);
    return CMidiMetaEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiTimeSignature::CreateParam(int nColumn)
{
    const CMidiMeter meter = GetMeter();
    switch (nColumn) {
    case columnTime: {
        const CMidiSystem* pBar = BarOfMeasure(GetMeasure());
        // In a bar that follows a score the time column gets no editor.
        return pBar != nullptr && pBar->GetScoreSystem() != nullptr ? nullptr : CMidiMetaEvent::CreateParam(nColumn);
    }
    case columnP1: return std::make_unique<CMidiMetrumNumerator>(this, nColumn, CString());
    case columnP1 + 1: return std::make_unique<CMidiMetrumDenominator>(this, nColumn, CString());
    case columnP1 + 2:
        return std::make_unique<CMidiNumericBoundParam>(meter.nClocks, 0, 255, this, nColumn, CString(), 10, 0);
    case columnP1 + 3:
        return std::make_unique<CMidiNumericBoundParam>(meter.nThirtySeconds, 0, 255, this, nColumn, CString(), 10, 0);
    default: return CMidiMetaEvent::CreateParam(nColumn);
    }
}

BOOL CMidiTimeSignature::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() < columnP1 || pParam->GetColumn() >= columnP1 + 4)
        return CMidiMetaEvent::ApplyParam(pManager, pParam);
    const auto* pNumber = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pNumber == nullptr)
        return FALSE;
    CMidiMeter meter = GetMeter();
    // The pointers lead into a local copy of the meter, so one column replaces one value and the
    // other three keep the bar's. The bar itself changes only through ChangeMeter.
    int* fields[4] = {&meter.nNumerator, &meter.nDenominator, &meter.nClocks, &meter.nThirtySeconds};
    *fields[pParam->GetColumn() - columnP1] = pNumber->GetValue();
    // No bar may divide by a denominator below 1.
    if (meter.nDenominator < 1)
        return FALSE;
    BeginStep(pManager, IDS_CHANGE_TIME_SIGNATURE);
    ChangeMeter(pManager, meter);
    EndStep(pManager);
    return TRUE;
}

void CMidiTimeSignature::ChangeMeter(COperationManager* pManager, const CMidiMeter& meter)
{
    CMidiSystem* pBar = BarOfMeasure(GetMeasure());
    if (pBar == nullptr || meter == pBar->GetMeter() || meter.nDenominator < 1)
        return;
    // The score takes only numerator and denominator. A bar without a score system gets the
    // complete meter, clocks and 32nds included, through the operation below.
    if (CSystem* pSystem = pBar->GetScoreSystem()) {
        pSystem->SetTimeSignature(pManager, meter.nNumerator, meter.nDenominator);
        return;
    }
    COpMidiTimeSignatureChg::Change(pManager, pBar, meter);
}

CMidiTimeSignature* CMidiTimeSignature::Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int /*nOffset*/,
                                               const CMidiMeter& meter)
{
    CMidiSystem* pBar = BarOfMeasure(pMeasure);
    if (pBar == nullptr)
        return nullptr;
    // SetMeterFull hands the change to the score system and answers the event that the bar then
    // has.
    if (pBar->GetScoreSystem() != nullptr)
        return pBar->SetMeterFull(pManager, meter);
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    // The event goes into the bar's first measure at offset 0, whatever measure and offset the
    // caller gave. It is inserted before the meter changes, so undo, which runs backwards,
    // restores the meter first.
    auto* pEvent = EventCast<CMidiTimeSignature>(InsertEmpty(pManager, pBar->GetFirstMeasure(), 0, META_TIME_SIGNATURE));
    if (pEvent != nullptr)
        pEvent->ChangeMeter(pManager, meter);
    EndStep(pManager);
    return pEvent;
}

void CMidiTimeSignature::Delete(COperationManager* pManager)
{
    const CMidiSystem* pBar = BarOfMeasure(GetMeasure());
    // With a score the system's time-signature object is deleted instead. If the system has none,
    // nothing happens.
    if (CSystem* pSystem = pBar != nullptr ? pBar->GetScoreSystem() : nullptr) {
        if (CTimeSignatureChunk* pChunk = pSystem->GetTimeSignature())
            pChunk->Delete(pManager);
        return;
    }
    // The bar keeps its meter: nothing to record for undo.
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    CMidiTrackEvent::Delete(pManager);
    EndStep(pManager);
}

CMidiTrackEvent* CMidiTimeSignature::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    // The meter is that of the source event's bar at this moment, since the event holds none
    // itself.
    return Insert(pManager, pMeasure, nOffset, GetMeter());
}

// ---------- CMidiMetaKeySignature

std::unique_ptr<CMidiTrackEvent> CMidiMetaKeySignature::Clone() const
{
    auto pClone = std::make_unique<CMidiMetaKeySignature>(GetObjectId());
    CopyBaseTo(*pClone);
    // The key and mode are the event's own data, unlike a time signature's meter, and have to be
    // copied.
    pClone->SetKeyAndMode(GetKeyAndMode());
    return pClone;
}

void CMidiMetaKeySignature::SetKey(int nKey)
{
    // Negative values count flats and positive ones sharps, so -3 is three flats. Values outside
    // -7 to 7 are pulled to the nearest end.
    m_nKey = std::clamp(nKey, -7, 7);
}

void CMidiMetaKeySignature::SetMode(int nMode)
{
    m_nMode = std::clamp(nMode, 0, 1);
}

void CMidiMetaKeySignature::SetKeyAndMode(const TMidiKey& key)
{
    SetKey(key.nKey);
    SetMode(key.nMode);
}

int CMidiMetaKeySignature::ScoreKind(int nKey)
{
    // The score keeps the number of accidentals and their kind apart, so callers pass std::abs of
    // the key alongside this. Key 0 counts as flats, with a number of 0.
    return nKey > 0 ? CKeySignatureChunk::KIND_SHARPS : CKeySignatureChunk::KIND_FLATS;
}

std::vector<BYTE> CMidiMetaKeySignature::GetData() const
{
    // The key is written as a signed byte: -3 becomes 0xFD.
    return {static_cast<BYTE>(static_cast<signed char>(m_nKey)), static_cast<BYTE>(m_nMode)};
}

BOOL CMidiMetaKeySignature::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    BYTE bytes[2] = {};
    if (nLength < 2 || !buffer.ReadBytes(2, bytes))
        return FALSE;
    // The byte must be read as signed: 0xFD is then -3, while as 253 it would be clamped to 7.
    SetKey(static_cast<signed char>(bytes[0]));
    SetMode(bytes[1]);
    return TRUE;
}

CString CMidiMetaKeySignature::GetColumnName(int nColumn) const
{
    if (nColumn == columnP1)
        return LoadStringResource(IDS_COLUMN_KEY);
    if (nColumn == columnP2)
        return LoadStringResource(IDS_COLUMN_TONALITY);
    return CMidiMetaEvent::GetColumnName(nColumn);
}

CString CMidiMetaKeySignature::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == columnP1)
        return CMidiKeySignatureParam::FormatKey(m_nKey);
    if (nColumn == columnP2)
        return CMidiTonalityParam::FormatMode(m_nMode);
    return CMidiMetaEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiMetaKeySignature::CreateParam(int nColumn)
{
    if (nColumn == columnP1)
        return std::make_unique<CMidiKeySignatureParam>(this, nColumn, CString());
    if (nColumn == columnP2)
        return std::make_unique<CMidiTonalityParam>(this, nColumn, CString());
    if (nColumn == columnTime) {
        const CMidiSystem* pBar = BarOfMeasure(GetMeasure());
        // As with time signatures, the time column gets no editor in a bar that follows a score.
        if (pBar != nullptr && pBar->GetScoreSystem() != nullptr)
            return nullptr;
    }
    return CMidiMetaEvent::CreateParam(nColumn);
}

BOOL CMidiMetaKeySignature::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || (pParam->GetColumn() != columnP1 && pParam->GetColumn() != columnP2))
        return CMidiMetaEvent::ApplyParam(pManager, pParam);
    const auto* pNumber = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pNumber == nullptr)
        return FALSE;
    const int nValue = pNumber->GetValue();
    BeginStep(pManager, IDS_CHANGE_KEY_SIGNATURE);
    if (pParam->GetColumn() == columnP1) {
        // Clamping before the comparison means that 9 entered over a key of 7 changes nothing.
        const int nKey = std::clamp(nValue, -7, 7);
        if (nKey != m_nKey && GetMeasure() != nullptr) {
            // With a score measure the key is set there, split into count and kind; -3 goes over
            // as 3 and flats. The score call has no place for a mode, so the other branch records
            // the mode on the event itself.
            if (CMeasure* pScoreMeasure = GetMeasure()->GetScoreMeasure())
                pScoreMeasure->SetKeySignature(pManager, std::abs(nKey), ScoreKind(nKey), FALSE);
            else
                COpMidiKeySignatureChg::Change(pManager, this, TMidiKey{nKey, m_nMode});
        }
    } else {
        const int nMode = std::clamp(nValue, 0, 1);
        if (nMode != m_nMode && GetMeasure() != nullptr)
            COpMidiKeySignatureChg::Change(pManager, this, TMidiKey{m_nKey, nMode});
    }
    EndStep(pManager);
    return TRUE;
}

void CMidiMetaKeySignature::ChangeKey(COperationManager* pManager, int nKey, int nMode)
{
    if ((nKey == m_nKey && nMode == m_nMode) || GetMeasure() == nullptr)
        return;
    // The score receives the key first. The operation after it runs with or without a score
    // measure, because the mode has to be stored on the event.
    if (CMeasure* pScoreMeasure = GetMeasure()->GetScoreMeasure())
        pScoreMeasure->SetKeySignature(pManager, std::abs(nKey), ScoreKind(nKey), FALSE);
    COpMidiKeySignatureChg::Change(pManager, this, TMidiKey{nKey, nMode});
}

void CMidiMetaKeySignature::ChangeMode(COperationManager* pManager, int nMode)
{
    if (nMode == m_nMode || GetMeasure() == nullptr)
        return;
    // The mode stays on the MIDI side, so the score is not involved even if the measure has a
    // partner there.
    COpMidiKeySignatureChg::Change(pManager, this, TMidiKey{m_nKey, nMode});
}

CMidiMetaKeySignature* CMidiMetaKeySignature::Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                                     int nKey, int nMode)
{
    const CMidiSystem* pBar = BarOfMeasure(pMeasure);
    // In a bar that follows a score the offset is not used, and a track without a score measure
    // gets no key: the answer is null.
    if (pBar != nullptr && pBar->GetScoreSystem() != nullptr)
        return pMeasure->GetScoreMeasure() != nullptr ? pMeasure->SetKeySignature(pManager, nKey, nMode) : nullptr;
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    // The event goes into the given measure and not into the bar's first, because keys are kept
    // for each track.
    auto* pEvent = EventCast<CMidiMetaKeySignature>(InsertEmpty(pManager, pMeasure, nOffset, META_KEY_SIGNATURE));
    if (pEvent != nullptr)
        pEvent->ChangeKey(pManager, nKey, nMode);
    EndStep(pManager);
    return pEvent;
}

void CMidiMetaKeySignature::Delete(COperationManager* pManager)
{
    if (CMeasure* pScoreMeasure = GetMeasure() != nullptr ? GetMeasure()->GetScoreMeasure() : nullptr) {
        // The score's key signature is deleted only if it starts in this measure. A key that
        // merely continues from before is left in place, and the call then does nothing.
        if (CKeySignatureChunk* pChunk = pScoreMeasure->StartsKeySignature() ? pScoreMeasure->GetKeySignature() : nullptr)
            pChunk->Delete(pManager);
        return;
    }
    CMidiMetaEvent::Delete(pManager);
}

CMidiTrackEvent* CMidiMetaKeySignature::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    // Key and mode are passed on, and Insert chooses the score or the plain event by the target
    // bar.
    return Insert(pManager, pMeasure, nOffset, m_nKey, m_nMode);
}

void CMidiMetaKeySignature::RecordValues(COperationManager& manager)
{
    // Key and mode are recorded together, as they stand at the time of the call.
    manager.RecordOperation(std::make_unique<COpMidiKeySignatureChg>(this, GetKeyAndMode()));
}

} // namespace tv
