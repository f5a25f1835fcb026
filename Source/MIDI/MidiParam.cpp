/*
 * Holds one editable column value of a MIDI event and carries it between event, text and edit
 * control. CreateEditor makes an edit field or a list for the value, and ReadEditor takes the
 * typed text or the chosen entry back into the parameter. Apply then hands a modified parameter to
 * the event and refreshes it from there. Beside the current value the parameters keep the one last
 * loaded, which Refresh brings up to date. List parameters depend on FillList and ValueOfEntry
 * agreeing on the order of entries.
 */
#include "MIDI/MidiParam.h"

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiParamCombo.h"
#include "MIDI/MidiParamEdit.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tv {

namespace {

// The colour setting of voice 1; voices 2 to 4 follow it.
constexpr UINT PROPERTY_VOICE_COLORS = 1554;

// Answers null when the window can't be created; the half-made edit object is destroyed on return.
// On success the caller owns the control.
std::unique_ptr<CWnd> MakeParamEdit(CMidiParam* pParam, const RECT& rect, CWnd* pParent, UINT nID)
{
    auto pEdit = std::make_unique<CMidiParamEdit>(pParam);
    if (!pEdit->CreateFor(rect, pParent, nID))
        return nullptr;
    return pEdit;
}

// The edit's text, or false for a control that is no edit.
BOOL ReadEditText(CWnd* pControl, CString& strText)
{
    auto* pEdit = dynamic_cast<CEdit*>(pControl);
    if (pEdit == nullptr)
        return FALSE;
    pEdit->GetWindowText(strText);
    return TRUE;
}

CString FormatParamNumber(const char* pszFormat, int nValue)
{
    CString strText;
    strText.Format(pszFormat, nValue);
    return strText;
}

} // namespace

// Gives plain ticks when times are shown in ticks, or when the bar has no usable beat or length to
// divide by. Otherwise one measure, two beats and 30 ticks read "1:2:0030".
CString FormatMidiDuration(const CMidiSystem& bar, int nLength)
{
    CString strText;
    if (IsMidiTimeInTicks() || bar.GetBeatTicks() <= 0 || bar.GetLength() <= 0) {
        strText.Format("%d", nLength);
        return strText;
    }
    int nMeasures = 0, nBeats = 0, nTicks = 0;
    bar.SplitDuration(nLength, nMeasures, nBeats, &nTicks);
    strText.Format("%d:%d:%04d", nMeasures, nBeats, nTicks);
    return strText;
}

CMidiParam::CMidiParam(CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel)
    : m_nColumn(nColumn), m_strLabel(strLabel), m_pEvent(pEvent)
{
}

BOOL CMidiParam::Apply(COperationManager* pManager)
{
    if (m_pEvent == nullptr || !IsModified())
        return FALSE;
    // The refresh follows whatever ApplyParam answers, so a value the event refused or adjusted is
    // replaced by what the event now reports.
    const BOOL bResult = m_pEvent->ApplyParam(pManager, this);
    Refresh();
    return bResult;
}

void CMidiParam::Refresh()
{
    if (m_pEvent != nullptr)
        SetFromText(m_pEvent->GetColumnText(m_nColumn, m_nTimeKind));
}

// Control characters and DEL pass so that keys such as Backspace keep working in the edit. An
// empty set of valid characters admits everything.
BOOL CMidiParam::TakesChar(UINT nChar) const
{
    if (nChar < 0x20 || nChar == 0x7F)
        return TRUE;
    const CString strValid = GetValidChars();
    // strchr narrows its argument to a char, so without the 0x80 limit a code such as 0x130 would
    // be taken for 0x30, the digit 0.
    return strValid.IsEmpty() || (nChar < 0x80 && std::strchr(strValid, static_cast<int>(nChar)) != nullptr);
}

// The base has no editor; a derived class that can be edited overrides this together with
// ReadEditor.
std::unique_ptr<CWnd> CMidiParam::CreateEditor(const RECT&, CWnd*, UINT)
{
    return nullptr;
}

// Without an editor there is nothing to read, which counts as success and leaves the value alone.
BOOL CMidiParam::ReadEditor(CWnd*)
{
    return TRUE;
}

void CMidiParam::FillList(CComboBox&) const
{
}

CMidiNumericParam::CMidiNumericParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel,
                                     int nRadix)
    : CMidiParam(pEvent, nColumn, strLabel), m_nValue(nValue), m_nLoadedValue(nValue), m_nRadix(nRadix)
{
}

CString CMidiNumericParam::GetValidChars() const
{
    CString strValid = "+-0123456789";
    // Adds the letters above 9 in both cases: radix 16 runs nDigit from 10 to 15 and adds a to f
    // and A to F. Radix 10 adds nothing.
    for (int nDigit = 10; nDigit < m_nRadix && nDigit < 36; ++nDigit) {
        strValid += static_cast<char>('a' + nDigit - 10);
        strValid += static_cast<char>('A' + nDigit - 10);
    }
    return strValid;
}

std::unique_ptr<CWnd> CMidiNumericParam::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return MakeParamEdit(this, rect, pParent, nID);
}

std::unique_ptr<CWnd> CMidiNumericParam::CreateListEditor(const RECT& rect, CWnd* pParent, UINT nID, BOOL bColored)
{
    std::unique_ptr<CMidiParamCombo> pCombo =
        bColored ? std::make_unique<CMidiColorParamCombo>(this) : std::make_unique<CMidiParamCombo>(this);
    if (!pCombo->CreateFor(rect, pParent, nID))
        return nullptr;
    return pCombo;
}

// Turns a list position into a value; classes whose list doesn't start at 0 override it. A
// negative index means that nothing is selected.
BOOL CMidiNumericParam::ValueOfEntry(int nIndex, int& nValue) const
{
    if (nIndex < 0)
        return FALSE;
    nValue = nIndex;
    return TRUE;
}

BOOL CMidiNumericParam::ReadEditor(CWnd* pControl)
{
    // A list is read by position, not by its text, because entries may be names or coloured
    // numbers. Other controls have to be edits, whose text goes through SetFromText.
    if (const auto* pCombo = dynamic_cast<const CComboBox*>(pControl)) {
        int nValue = 0;
        if (!ValueOfEntry(pCombo->GetCurSel(), nValue))
            return FALSE;
        SetValue(nValue);
        return TRUE;
    }
    CString strText;
    return ReadEditText(pControl, strText) && SetFromText(strText);
}

CString CMidiNumericParam::GetText() const
{
    CString strText;
    strText.Format("%d", m_nValue);
    return strText;
}

// Reads the number at the front of the text and ignores what follows a nonzero one, so "50 %"
// gives 50. A zero counts only when the text ends or a space follows, which tells "0 %" from
// "abc"; empty text gives 0. nNumber is written even when the answer is FALSE.
BOOL CMidiNumericParam::ParseNumber(const CString& strText, int& nNumber) const
{
    const char* pszText = strText;
    char* pEnd = nullptr;
    nNumber = static_cast<int>(std::strtol(pszText, &pEnd, m_nRadix));
    return nNumber != 0 || *pEnd == '\0' || std::isspace(static_cast<unsigned char>(*pEnd));
}

BOOL CMidiNumericParam::IsValidText(const CString& strText) const
{
    const char* pszText = strText;
    char* pEnd = nullptr;
    return std::strtol(pszText, &pEnd, m_nRadix) != 0 || *pEnd == '\0';
}

// Changes only the current value; the loaded one stays, so the two differ after an edit until Load
// or Refresh brings them together.
BOOL CMidiNumericParam::SetFromText(const CString& strText)
{
    int nNumber = 0;
    if (!ParseNumber(strText, nNumber))
        return FALSE;
    m_nValue = nNumber;
    return TRUE;
}

void CMidiNumericParam::Load(int nValue)
{
    m_nValue = nValue;
    m_nLoadedValue = nValue;
}

// When the column text holds no number, both the current and the loaded value stay as they were.
void CMidiNumericParam::Refresh()
{
    if (GetEvent() != nullptr && SetFromText(GetEvent()->GetColumnText(GetColumn(), GetTimeKind())))
        m_nLoadedValue = m_nValue;
}

CMidiNumericBoundParam::CMidiNumericBoundParam(int nValue, int nMinimum, int nMaximum, CMidiTrackEvent* pEvent,
                                               int nColumn, const CString& strLabel, int nRadix,
                                               int nPercentProperty)
    : CMidiNumericParam(nValue, pEvent, nColumn, strLabel, nRadix), m_nMinimum(nMinimum), m_nMaximum(nMaximum),
      m_nPercentProperty(nPercentProperty)
{
}

// Percent display needs a property number, settings to ask and a setting of 0; in the remaining
// cases the value is shown as a plain number.
BOOL CMidiNumericBoundParam::IsPercentage() const
{
    const IPropertiesOwner* pSettings = GetSettings();
    return m_nPercentProperty != 0 && pSettings != nullptr
           && pSettings->GetVisibleIntOr(static_cast<UINT>(m_nPercentProperty), 1) == 0;
}

CString CMidiNumericBoundParam::GetText() const
{
    // Equal bounds would divide by zero below, so they fall back to the plain number.
    if (!IsPercentage() || m_nMaximum == m_nMinimum)
        return CMidiNumericParam::GetText();
    CString strText;
    // The half added before the cast rounds to the nearest percent: 64 in 0 to 127 is 50.39 and
    // shows as "50 %".
    strText.Format("%d %%", static_cast<int>((m_nValue - m_nMinimum) * 100.0 / (m_nMaximum - m_nMinimum) + 0.5));
    return strText;
}

BOOL CMidiNumericBoundParam::SetFromText(const CString& strText)
{
    int nNumber = 0;
    const BOOL bNumber = ParseNumber(strText, nNumber);
    // Multiplying before dividing keeps the integer result: 50 in 0 to 127 is 6350 / 100 = 63,
    // while 50 / 100 first would give 0. In percent mode text without a number leaves nNumber at 0
    // and so selects the minimum.
    if (IsPercentage())
        nNumber = m_nMinimum + (m_nMaximum - m_nMinimum) * nNumber / 100;
    else if (!bNumber)
        return FALSE;
    m_nValue = std::clamp(nNumber, m_nMinimum, m_nMaximum);
    return TRUE;
}

void CMidiNumericBoundParam::SetValue(int nValue)
{
    m_nValue = std::clamp(nValue, m_nMinimum, m_nMaximum);
}

// The current value isn't clamped to the new bounds; they take effect at the next SetValue or
// SetFromText.
void CMidiNumericBoundParam::SetBounds(int nMinimum, int nMaximum)
{
    m_nMinimum = nMinimum;
    m_nMaximum = nMaximum;
}

// Entry 0 stands for the minimum, so with bounds -7 to 7 entry 7 is 0. FillList must add its
// entries in ascending order for this to hold.
BOOL CMidiNumericBoundParam::ValueOfEntry(int nIndex, int& nValue) const
{
    if (nIndex < 0)
        return FALSE;
    nValue = m_nMinimum + nIndex;
    return TRUE;
}

// On a track that belongs to a staff the column holds a voice, 0 to 3; elsewhere it is a MIDI
// channel, 0 to 15. The choice is made once here, so a later change of the event's track isn't
// noticed.
CMidiChannelParam::CMidiChannelParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel)
    : CMidiNumericBoundParam(nValue, 0, 15, pEvent, nColumn, strLabel, 10, 0)
{
    const CMidiTrack* pTrack = pEvent != nullptr ? pEvent->GetTrack() : nullptr;
    m_bIsVoice = pTrack != nullptr && pTrack->GetStaff() != nullptr;
    if (m_bIsVoice)
        SetBounds(0, 3);
}

std::unique_ptr<CWnd> CMidiChannelParam::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateListEditor(rect, pParent, nID, TRUE);
}

DWORD CMidiChannelParam::GetEntryColor(int nValue) const
{
    if (!m_bIsVoice)
        return CMidiPortTable::GetChannelColor(nValue);
    const IPropertiesOwner* pSettings = GetSettings();
    // The voice settings are consecutive: value 1, the second voice, reads property 1555. Without
    // settings the colour is 0.
    return pSettings != nullptr ? pSettings->GetVisibleDword(PROPERTY_VOICE_COLORS + static_cast<UINT>(nValue)) : 0;
}

void CMidiChannelParam::FillList(CComboBox& combo) const
{
    for (int nValue = GetMinimum(); nValue <= GetMaximum(); ++nValue) {
        CString strEntry;
        // Entries count from 1 while values count from 0, so value 9 is listed as 10. The mapping
        // back goes by position and never parses this text.
        strEntry.Format(" %2u", static_cast<unsigned>(nValue + 1));
        const int nIndex = combo.AddString(strEntry);
        // The colour is attached to the index that AddString answers, so it stays with its own
        // entry.
        combo.SetItemData(nIndex, GetEntryColor(nValue));
    }
}

// Reads the event directly instead of parsing its column text. For another kind of event the last
// loaded value is restored, which drops an unapplied edit.
void CMidiChannelParam::Refresh()
{
    if (const auto* pEvent = EventCast<CMidiEvent>(GetEvent()))
        Load(pEvent->GetChannelOrVoice());
    else
        Load(m_nLoadedValue);
}

CMidiPitchParam::CMidiPitchParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel)
    : CMidiNumericBoundParam(nValue, 0, 127, pEvent, nColumn, strLabel, 10, 0)
{
}

void CMidiPitchParam::Refresh()
{
    if (const auto* pNote = EventCast<CMidiNote>(GetEvent()))
        Load(pNote->GetKey());
    else
        Load(m_nLoadedValue);
}

void CMidiPitchParam::SetValue(int nValue)
{
    m_nValue = ClampMidiData(nValue);
}

std::unique_ptr<CWnd> CMidiPitchParam::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateListEditor(rect, pParent, nID, FALSE);
}

// Only a list is accepted: its entries are key names, which the number parsing behind an edit
// can't read.
BOOL CMidiPitchParam::ReadEditor(CWnd* pControl)
{
    return dynamic_cast<CComboBox*>(pControl) != nullptr && CMidiNumericBoundParam::ReadEditor(pControl);
}

void CMidiPitchParam::FillList(CComboBox& combo) const
{
    // The highest key comes first, so that pitch falls down the list; ValueOfEntry has to mirror
    // this order.
    for (int nKey = GetMaximum(); nKey >= GetMinimum(); --nKey)
        combo.AddString(GetKeyName(nKey));
}

BOOL CMidiPitchParam::ValueOfEntry(int nIndex, int& nValue) const
{
    if (nIndex < 0)
        return FALSE;
    // Undoes the descending order of FillList: entry 0 is key 127 and entry 67 is key 60. The 127
    // is the upper bound set in the constructor, so both have to change together.
    nValue = 127 - nIndex;
    return TRUE;
}

CMidiInstrumentParam::CMidiInstrumentParam(int nValue, CMidiTrackEvent* pEvent, int nColumn,
                                           const CString& strLabel)
    : CMidiNumericBoundParam(nValue, 0, 127, pEvent, nColumn, strLabel, 10, 0)
{
}

std::unique_ptr<CWnd> CMidiInstrumentParam::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateListEditor(rect, pParent, nID, FALSE);
}

void CMidiInstrumentParam::FillList(CComboBox& combo) const
{
    // The names follow the naming scheme of the event's document; without an event or document
    // scheme 0 is used.
    const CMidi* pMidi = GetEvent() != nullptr ? GetEvent()->GetMidi() : nullptr;
    const int nScheme = pMidi != nullptr ? pMidi->GetInstrumentSet().GetProgramNaming() : 0;
    for (int nProgram = GetMinimum(); nProgram <= GetMaximum(); ++nProgram)
        combo.AddString(GetInstrumentName(nProgram, nScheme));
}

// A program change shows its own program, and another event that has an instrument shows the low
// byte of that instrument's program. The order matters, because the more specific type has to be
// tried first.
void CMidiInstrumentParam::Refresh()
{
    if (const auto* pProgram = EventCast<CMidiProgramChange>(GetEvent()))
        Load(pProgram->GetProgram());
    else if (const auto* pEvent = EventCast<CMidiEvent>(GetEvent()); pEvent != nullptr && pEvent->GetInstrument() != nullptr)
        Load(pEvent->GetInstrument()->GetProgram() & 0xFF);
    else
        Load(m_nLoadedValue);
}

namespace {

// Null when the event is null, stands in no measure or its measure has no part; callers then have
// no bars to convert a position with.
const CMidiPart* EventPartOf(const CMidiTrackEvent* pEvent)
{
    const CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    return pMeasure != nullptr ? pMeasure->GetPart() : nullptr;
}

} // namespace

CMidiTimeParam::CMidiTimeParam(CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel)
    : CMidiNumericParam(pEvent != nullptr ? pEvent->GetAbsoluteWrittenTime() : 0, pEvent, nColumn, strLabel, 10)
{
}

CMidiTimeParam::CMidiTimeParam(int nValue, CMidiTrackEvent* pEvent, int nColumn, const CString& strLabel)
    : CMidiNumericParam(nValue, pEvent, nColumn, strLabel, 10)
{
}

// Signs are left out because a position can't be negative, and the colon is offered only when
// times are shown as measure, beat and tick.
CString CMidiTimeParam::GetValidChars() const
{
    return IsMidiTimeInTicks() ? CString("0123456789") : CString("0123456789:");
}

CString CMidiTimeParam::GetText() const
{
    const CMidiPart* pPart = EventPartOf(GetEvent());
    return pPart != nullptr ? pPart->FormatTime(m_nValue) : CString();
}

// sscanf stops at the first field it can't read and leaves the rest untouched, so the callers'
// starting values act as defaults for omitted fields.
void CMidiTimeParam::ScanFields(const CString& strText, int& nFirst, int& nSecond, int& nThird)
{
    std::sscanf(strText, "%d:%d:%d", &nFirst, &nSecond, &nThird);
}

BOOL CMidiTimeParam::IsValidText(const CString& strText) const
{
    if (IsMidiTimeInTicks())
        return CMidiNumericParam::IsValidText(strText);
    int nMeasure = 1, nBeat = 1, nTick = 0;
    ScanFields(strText, nMeasure, nBeat, nTick);
    // Measures and beats are counted from 1, ticks from 0. Omitted fields keep their defaults, so
    // "5" passes as 5:1:0.
    return nMeasure > 0 && nBeat > 0 && nTick >= 0;
}

BOOL CMidiTimeParam::SetFromText(const CString& strText)
{
    if (IsMidiTimeInTicks())
        return CMidiNumericParam::SetFromText(strText);
    const CMidiPart* pPart = EventPartOf(GetEvent());
    if (pPart == nullptr || !IsValidText(strText))
        return FALSE;
    int nMeasure = 1, nBeat = 1, nTick = 0;
    ScanFields(strText, nMeasure, nBeat, nTick);
    // The text counts measures and beats from 1, the part from 0: "3:2:10" asks for measure 2,
    // beat 1, tick 10, and "5" for the start of measure 4.
    m_nValue = pPart->PositionToTick(nMeasure - 1, nBeat - 1, nTick);
    return TRUE;
}

void CMidiTimeParam::Refresh()
{
    const CMidiTrackEvent* pEvent = GetEvent();
    // Adds the offset of the chosen time kind to the measure's start to get an absolute tick; an
    // event in no measure falls back to the loaded value.
    if (pEvent != nullptr && pEvent->GetMeasure() != nullptr)
        Load(pEvent->GetMeasure()->GetStartTick() + pEvent->GetOffset(GetTimeKind()));
    else
        Load(m_nLoadedValue);
}

CMidiDurationParam::CMidiDurationParam(CMidiNote* pNote, int nColumn, const CString& strLabel)
    : CMidiTimeParam(pNote != nullptr ? pNote->GetTotalDuration(CMidiTrackEvent::timeWritten) : 0, pNote, nColumn,
                     strLabel),
      m_pNote(pNote)
{
}

BOOL CMidiDurationParam::IsValidText(const CString& strText) const
{
    if (IsMidiTimeInTicks())
        return CMidiNumericParam::IsValidText(strText);
    // A length counts whole units from 0, unlike a position, so the omitted fields default to 0
    // and "1" means one full measure.
    int nMeasures = 0, nBeats = 0, nTicks = 0;
    ScanFields(strText, nMeasures, nBeats, nTicks);
    return nMeasures >= 0 && nBeats >= 0 && nTicks >= 0;
}

BOOL CMidiDurationParam::SetFromText(const CString& strText)
{
    if (IsMidiTimeInTicks())
        return CMidiNumericParam::SetFromText(strText);
    const CMidiMeasure* pMeasure = m_pNote != nullptr ? m_pNote->GetMeasure() : nullptr;
    if (pMeasure == nullptr || pMeasure->GetBar() == nullptr || !IsValidText(strText))
        return FALSE;
    int nMeasures = 0, nBeats = 0, nTicks = 0;
    ScanFields(strText, nMeasures, nBeats, nTicks);
    // The fields go in without subtracting 1, since they are amounts; the note's own bar decides
    // how many ticks a measure and a beat have.
    m_nValue = pMeasure->GetBar()->DurationToTicks(nMeasures, nBeats, nTicks);
    return TRUE;
}

CString CMidiDurationParam::GetText() const
{
    const CMidiMeasure* pMeasure = m_pNote != nullptr ? m_pNote->GetMeasure() : nullptr;
    // Without a bar the length is shown as plain ticks. The numeric version is named explicitly
    // because the inherited time version would format the length as a position.
    if (pMeasure == nullptr || pMeasure->GetBar() == nullptr)
        return CMidiNumericParam::GetText();
    return FormatMidiDuration(*pMeasure->GetBar(), m_nValue);
}

void CMidiDurationParam::Refresh()
{
    if (m_pNote != nullptr)
        Load(m_pNote->GetTotalDuration(GetTimeKind()));
}

CMidiKeySignatureParam::CMidiKeySignatureParam(CMidiMetaKeySignature* pEvent, int nColumn, const CString& strLabel)
    : CMidiNumericBoundParam(pEvent != nullptr ? pEvent->GetKey() : 0, -7, 7, pEvent, nColumn, strLabel, 10, 0)
{
}

// Negative keys count flats and positive ones sharps: -3 reads "3 b", 2 reads "2 #" and 0 reads
// "C".
CString CMidiKeySignatureParam::FormatKey(int nKey)
{
    CString strText;
    if (nKey < 0)
        strText.Format("%d b", -nKey);
    else if (nKey == 0)
        strText = "C";
    else
        strText.Format("%d #", nKey);
    return strText;
}

CString CMidiKeySignatureParam::GetText() const
{
    return FormatKey(m_nValue);
}

std::unique_ptr<CWnd> CMidiKeySignatureParam::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateListEditor(rect, pParent, nID, FALSE);
}

// Only a list is accepted, because the written form puts the sign into the letter: parsing "3 b"
// as a number would give 3 instead of -3.
BOOL CMidiKeySignatureParam::ReadEditor(CWnd* pControl)
{
    return dynamic_cast<CComboBox*>(pControl) != nullptr && CMidiNumericBoundParam::ReadEditor(pControl);
}

void CMidiKeySignatureParam::FillList(CComboBox& combo) const
{
    // Runs from seven flats to seven sharps, so entry 0 is -7 and the inherited ValueOfEntry fits
    // without an override.
    for (int nKey = GetMinimum(); nKey <= GetMaximum(); ++nKey)
        combo.AddString(FormatKey(nKey));
}

// Takes the key from the event itself, because the numeric Refresh would lose the sign of a flat
// key written as FormatKey does.
void CMidiKeySignatureParam::Refresh()
{
    if (const auto* pKey = EventCast<CMidiMetaKeySignature>(GetEvent()))
        Load(pKey->GetKey());
    else
        Load(m_nLoadedValue);
}

CMidiTonalityParam::CMidiTonalityParam(CMidiMetaKeySignature* pEvent, int nColumn, const CString& strLabel)
    : CMidiNumericBoundParam(pEvent != nullptr ? pEvent->GetMode() : 0, 0, 1, pEvent, nColumn, strLabel, 10, 0)
{
}

// Mode 0 is major; every other value reads as minor.
CString CMidiTonalityParam::FormatMode(int nMode)
{
    return LoadStringResource(nMode == 0 ? IDS_MODE_MAJOR : IDS_MODE_MINOR);
}

CString CMidiTonalityParam::GetText() const
{
    return FormatMode(m_nValue);
}

std::unique_ptr<CWnd> CMidiTonalityParam::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateListEditor(rect, pParent, nID, FALSE);
}

void CMidiTonalityParam::FillList(CComboBox& combo) const
{
    for (int nMode = GetMinimum(); nMode <= GetMaximum(); ++nMode)
        combo.AddString(FormatMode(nMode));
}

void CMidiTonalityParam::Refresh()
{
    if (const auto* pKey = EventCast<CMidiMetaKeySignature>(GetEvent()))
        Load(pKey->GetMode());
    else
        Load(m_nLoadedValue);
}

// Without an event the numerator starts at 4; the bounds allow 1 to 32.
CMidiMetrumNumerator::CMidiMetrumNumerator(CMidiTimeSignature* pEvent, int nColumn, const CString& strLabel)
    : CMidiNumericBoundParam(pEvent != nullptr ? pEvent->GetMeter().nNumerator : 4, 1, 32, pEvent, nColumn, strLabel,
                             10, 0)
{
}

std::unique_ptr<CWnd> CMidiMetrumNumerator::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateListEditor(rect, pParent, nID, FALSE);
}

void CMidiMetrumNumerator::FillList(CComboBox& combo) const
{
    // Ascending from the minimum 1, so entry 3 is 4, as the inherited ValueOfEntry computes it.
    for (int nValue = GetMinimum(); nValue <= GetMaximum(); ++nValue)
        combo.AddString(FormatParamNumber("%d", nValue));
}

void CMidiMetrumNumerator::Refresh()
{
    if (const auto* pTime = EventCast<CMidiTimeSignature>(GetEvent()))
        Load(pTime->GetMeter().nNumerator);
    else
        Load(m_nLoadedValue);
}

CMidiMetrumDenominator::CMidiMetrumDenominator(CMidiTimeSignature* pEvent, int nColumn, const CString& strLabel)
    : CMidiNumericBoundParam(pEvent != nullptr ? pEvent->GetMeter().nDenominator : 4, 1, 64, pEvent, nColumn, strLabel,
                             10, 0)
{
}

std::unique_ptr<CWnd> CMidiMetrumDenominator::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateListEditor(rect, pParent, nID, FALSE);
}

// An edit is refused because typed text would only be clamped to 1 to 64, which lets through a
// denominator such as 6 that is no power of two.
BOOL CMidiMetrumDenominator::ReadEditor(CWnd* pControl)
{
    return dynamic_cast<CComboBox*>(pControl) != nullptr && CMidiNumericBoundParam::ReadEditor(pControl);
}

void CMidiMetrumDenominator::FillList(CComboBox& combo) const
{
    // Lists the powers of two up to the maximum, 1 to 64 in seven entries. The test for a positive
    // nPower ends the loop if doubling ever reaches the sign bit, which takes a far larger
    // maximum.
    for (int nPower = 1; nPower > 0 && nPower <= GetMaximum(); nPower <<= 1)
        combo.AddString(FormatParamNumber("%d", nPower));
}

// Walks the same powers as FillList to find the entry of the current value: 8 is entry 3. A value
// that is no listed power, such as 6, gives -1, meaning no selection.
int CMidiMetrumDenominator::GetCurSelIndex() const
{
    int nIndex = 0;
    for (int nPower = 1; nPower > 0 && nPower <= GetMaximum(); nPower <<= 1, ++nIndex) {
        if (nPower == m_nValue)
            return nIndex;
    }
    return -1;
}

BOOL CMidiMetrumDenominator::ValueOfEntry(int nIndex, int& nValue) const
{
    // A shift by more than 30 would not fit a positive int; within the range entry 3 gives 8.
    if (nIndex < 0 || nIndex > 30)
        return FALSE;
    nValue = 1 << nIndex;
    return TRUE;
}

void CMidiMetrumDenominator::Refresh()
{
    if (const auto* pTime = EventCast<CMidiTimeSignature>(GetEvent()))
        Load(pTime->GetMeter().nDenominator);
    else
        Load(m_nLoadedValue);
}

CMidiStringParam::CMidiStringParam(const CString& strText, CMidiTrackEvent* pEvent, int nColumn,
                                   const CString& strLabel, int nMaxLength)
    : CMidiParam(pEvent, nColumn, strLabel), m_strText(strText), m_strLoadedText(strText), m_nMaxLength(nMaxLength)
{
}

// Text that is too long is cut, not refused, so this always succeeds. A negative maximum length
// means no limit.
BOOL CMidiStringParam::SetFromText(const CString& strText)
{
    m_strText = m_nMaxLength >= 0 && strText.GetLength() > m_nMaxLength ? strText.Left(m_nMaxLength) : strText;
    return TRUE;
}

std::unique_ptr<CWnd> CMidiStringParam::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return MakeParamEdit(this, rect, pParent, nID);
}

BOOL CMidiStringParam::ReadEditor(CWnd* pControl)
{
    CString strText;
    return ReadEditText(pControl, strText) && SetFromText(strText);
}

// The event's text is taken whole, without the length limit. Without an event the current text
// becomes the loaded one.
void CMidiStringParam::Refresh()
{
    if (GetEvent() != nullptr)
        m_strText = GetEvent()->GetColumnText(GetColumn(), GetTimeKind());
    m_strLoadedText = m_strText;
}

CMidiHexDataParam::CMidiHexDataParam(const std::vector<BYTE>& bytes, CMidiTrackEvent* pEvent, int nColumn,
                                     const CString& strLabel)
    : CMidiParam(pEvent, nColumn, strLabel), m_bytes(bytes), m_loadedBytes(bytes)
{
}

// Each byte is two uppercase digits and a space, including the last: F0 and 07 give "F0 07 ".
// SetFromText reads this form back.
CString CMidiHexDataParam::FormatBytes(const std::vector<BYTE>& bytes)
{
    CString strText;
    for (BYTE byte : bytes) {
        CString strByte;
        strByte.Format("%02X ", byte);
        strText += strByte;
    }
    return strText;
}

// Runs the change as one undoable operation, or directly when there is no manager. The parameter
// type is checked before the operation begins, so a refusal leaves none open.
BOOL CMidiHexDataParam::ApplyInStep(COperationManager* pManager, CMidiParam* pParam,
                                    const std::function<void(const std::vector<BYTE>&)>& change)
{
    const auto* pBytes = dynamic_cast<const CMidiHexDataParam*>(pParam);
    if (pBytes == nullptr)
        return FALSE;
    if (pManager != nullptr)
        pManager->BeginOperation(IDS_CHANGE_MIDI_EVENT);
    change(pBytes->GetBytes());
    if (pManager != nullptr)
        pManager->EndOperation();
    return TRUE;
}

// Accepts runs of one or two uppercase hex digits separated by spaces. A third digit in a run is
// refused because the number would no longer fit a byte; lowercase is refused too, and empty text
// passes.
BOOL CMidiHexDataParam::IsValidText(const CString& strText) const
{
    int nDigits = 0;
    for (const char* p = strText; *p != '\0'; ++p) {
        if (*p == ' ') {
            nDigits = 0;
            continue;
        }
        if (std::strchr("0123456789ABCDEF", *p) == nullptr || ++nDigits > 2)
            return FALSE;
    }
    return TRUE;
}

BOOL CMidiHexDataParam::SetFromText(const CString& strText)
{
    // Checking first keeps the old bytes when the text is refused. It also ensures that strtol
    // moves forward on each pass; on a character it can't read, the loop below would never end.
    if (!IsValidText(strText))
        return FALSE;
    m_bytes.clear();
    const char* p = strText;
    while (*p != '\0') {
        while (*p == ' ')
            ++p;
        // Trailing spaces, such as the one FormatBytes writes, end here without adding a zero
        // byte.
        if (*p == '\0')
            break;
        char* pEnd = nullptr;
        m_bytes.push_back(static_cast<BYTE>(std::strtol(p, &pEnd, 16)));
        p = pEnd;
    }
    return TRUE;
}

std::unique_ptr<CWnd> CMidiHexDataParam::CreateEditor(const RECT& rect, CWnd* pParent, UINT nID)
{
    return MakeParamEdit(this, rect, pParent, nID);
}

BOOL CMidiHexDataParam::ReadEditor(CWnd* pControl)
{
    CString strText;
    return ReadEditText(pControl, strText) && SetFromText(strText);
}

// If the column text isn't valid hex, the current bytes stay and are then stored as the loaded
// ones, as they are without an event.
void CMidiHexDataParam::Refresh()
{
    if (GetEvent() != nullptr)
        SetFromText(GetEvent()->GetColumnText(GetColumn(), GetTimeKind()));
    m_loadedBytes = m_bytes;
}

} // namespace tv
