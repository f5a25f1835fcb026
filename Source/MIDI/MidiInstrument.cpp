/*
 * Holds the playback settings of one instrument and the set that owns a score's instruments. An
 * instrument may stand for a voice of a staff; program, transposition, percussion and name then
 * come from the staff unless a program or transposition of its own is stored. Setters store a
 * value and pass it to the port table, while the Send methods put messages directly into playback.
 * Use counts and setting changes raise a reallocation flag, which the set collects in
 * ValidateAllocation before it sorts the instruments and lets the port table give out ports and
 * channels. Solo is kept once in the set, and mute and solo are judged by port and channel, not by
 * instrument.
 */
#include "MIDI/MidiInstrument.h"

#include "MIDI/Midi.h"
#include "MIDI/Timer/MidiEngine.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiPreviewNote.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <map>
#include <set>

namespace tv {

namespace {

constexpr int CONTROLLER_MAIN_VOLUME = 7;
constexpr int CONTROLLER_PAN = 10;
constexpr int CONTROLLER_SUSTAIN = 64;
constexpr int CONTROLLER_RESET_ALL = 121;
constexpr int CONTROLLER_ALL_NOTES_OFF = 123;
constexpr int STATUS_CONTROL_CHANGE = 0xB0;
constexpr int STATUS_PROGRAM_CHANGE = 0xC0;
constexpr DWORD INSTRUMENT_COLOR_BY_VOICE = 1;
// The colours of voices 1 to 4.
constexpr UINT PROPERTY_FIRST_VOICE_COLOR = 1554;

// The channel is or-ed into the low four bits of the status byte, so it has to lie in 0 to 15:
// channel 9 gives 0xB9.
void SendControllerNow(const CMidiInstrument& instrument, int nController, int nValue)
{
    CMidiPlayback::EnsureInstance().SendEventNow(
        MakeShortMessage(instrument.GetPort(), STATUS_CONTROL_CHANGE | instrument.GetChannel(), nController, nValue),
        CMidiPortTable::GetInstance().GetEnabledMask());
}

const CInstrumentTemplate* StaffTemplate(const CStaff* pStaff)
{
    return pStaff != nullptr ? pStaff->GetTemplateEntry() : nullptr;
}

} // namespace

// A stored program wins; PROGRAM_FROM_STAFF defers to the staff's template, and without a template
// the result is 0.
int CMidiInstrument::GetProgram() const
{
    if (m_nProgram != PROGRAM_FROM_STAFF)
        return m_nProgram;
    const CInstrumentTemplate* pTemplate = StaffTemplate(m_pStaff);
    return pTemplate != nullptr ? pTemplate->program : 0;
}

int CMidiInstrument::GetTranspose() const
{
    if (m_nTranspose != TRANSPOSE_FROM_STAFF)
        return m_nTranspose;
    const CInstrumentTemplate* pTemplate = StaffTemplate(m_pStaff);
    return pTemplate != nullptr ? pTemplate->transpose : 0;
}

// With a staff the stored flag is ignored: the template decides, and a staff without one is not
// percussion.
BOOL CMidiInstrument::IsPercussion() const
{
    if (m_pStaff == nullptr)
        return m_bPercussion;
    const CInstrumentTemplate* pTemplate = StaffTemplate(m_pStaff);
    return pTemplate != nullptr && pTemplate->percussion;
}

CString CMidiInstrument::GetName() const
{
    return m_pStaff != nullptr ? m_pStaff->GetName() : m_strName;
}

CMidi* CMidiInstrument::GetMidi() const
{
    return m_pOwner != nullptr ? m_pOwner->GetMidi() : nullptr;
}

CStaff* CMidiInstrument::GetStaff(int* pVoice) const
{
    if (pVoice != nullptr)
        *pVoice = m_nVoice;
    return m_pStaff;
}

void CMidiInstrument::SetStaff(CStaff* pStaff, int nVoice)
{
    if (pStaff == m_pStaff && nVoice == m_nVoice)
        return;
    CStaff* pOldStaff = m_pStaff;
    const int nOldVoice = m_nVoice;
    // Both fields change before either staff is called, so a call back into SetStaff with the same
    // pair returns at once.
    m_pStaff = pStaff;
    m_nVoice = nVoice;
    // The old voice is cleared only while it still points here; another instrument may have taken
    // it over meanwhile.
    if (pOldStaff != nullptr && pOldStaff->FindVoiceInstrument(nOldVoice) == this)
        pOldStaff->SetVoiceInstrument(nullptr, nOldVoice);
    if (pStaff != nullptr)
        pStaff->SetVoiceInstrument(this, nVoice);
}

// Stored values are copied unresolved, so "from the staff" stays "from the staff". Solo is set
// only for the very instrument the set names, whereas IsSolo also accepts others on its channel.
tagVoiceInstrumentSettings CMidiInstrument::GetVoiceSettings() const
{
    tagVoiceInstrumentSettings settings;
    settings.port = m_nPort;
    settings.channel = static_cast<BYTE>(m_nChannel);
    settings.channelFixed = m_bChannelFixed ? 1 : 0;
    settings.transpose = m_nTranspose;
    settings.program = static_cast<BYTE>(m_nProgram);
    settings.volumeSet = m_bVolumeSet ? 1 : 0;
    settings.volume = static_cast<BYTE>(m_nVolume);
    settings.panSet = m_bPanSet ? 1 : 0;
    settings.pan = static_cast<BYTE>(m_nPan);
    settings.mute = m_bMuted ? 1 : 0;
    settings.solo = m_pOwner != nullptr && m_pOwner->GetSolo() == this ? 1 : 0;
    return settings;
}

void CMidiInstrument::TakeVoiceSettings(const tagVoiceInstrumentSettings& settings)
{
    // Compared before the fields are overwritten; afterwards the old port and channel are gone.
    const BOOL bSamePlace = m_nPort == settings.port && m_nChannel == settings.channel;
    m_nPort = settings.port;
    m_nChannel = settings.channel;
    m_bChannelFixed = settings.channelFixed != 0;
    m_nTranspose = settings.transpose;
    m_nProgram = settings.program;
    m_bVolumeSet = settings.volumeSet != 0;
    m_nVolume = settings.volume;
    m_bPanSet = settings.panSet != 0;
    m_nPan = settings.pan;
    m_bMuted = settings.mute != 0;
    // Clearing solo touches the set only if this instrument holds it, so settings without solo do
    // not end another instrument's solo.
    if (m_pOwner != nullptr) {
        if (settings.solo != 0)
            m_pOwner->SetSolo(this);
        else if (m_pOwner->GetSolo() == this)
            m_pOwner->SetSolo(nullptr);
    }
    SoundTakenSettings(bSamePlace);
}

void CMidiInstrument::TakeProgram(int nProgram)
{
    m_nProgram = nProgram;
    SoundTakenSettings(TRUE);
}

// Forgets the program last set during playback, so that GetCurrentProgram falls back to the stored
// or template program. An instrument that is not active in the port table needs nothing more.
void CMidiInstrument::SoundTakenSettings(BOOL bSamePlace)
{
    m_nCurrentProgram = PROGRAM_FROM_STAFF;
    CMidiPortTable* pTable = CMidiPortTable::FindInstance();
    if (pTable == nullptr || !pTable->IsActive(this))
        return;
    // The table seats the instrument where it was; its records there would
    // name a channel it no longer plays on.
    if (bSamePlace)
        pTable->TakeSettings(this);
    else
        MarkForReallocation();
}

// The own name is stored even with a staff, though GetName prefers the staff's. The staff is
// written only when its text differs.
void CMidiInstrument::SetName(const CString& strName)
{
    m_strName = strName;
    if (m_pStaff != nullptr && m_pStaff->GetName() != strName)
        m_pStaff->SetNameText(strName);
}

// Without a staff template the colour follows the channel. Otherwise the two low bits of the
// colour mode choose voice, part or 0.
DWORD CMidiInstrument::GetColor() const
{
    if (StaffTemplate(m_pStaff) == nullptr)
        return CMidiPortTable::GetChannelColor(m_nChannel);
    const IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr)
        return 0;
    switch (pSettings->GetDword(PROPERTY_COLOR_MODE) & 3) {
    case INSTRUMENT_COLOR_BY_VOICE:
        // Voices count from 0 here, so voice 2 reads property 1556; a voice of -1 is treated as
        // voice 0.
        return pSettings->GetVisibleDword(PROPERTY_FIRST_VOICE_COLOR + static_cast<UINT>(std::max(m_nVoice, 0)));
    case COLOR_MODE_PART:
        return StaffTemplate(m_pStaff)->colour;
    default:
        return 0;
    }
}

// The flag marks a level set by hand, in contrast to SetVolumeFromEvents, which clears it;
// SendChannelFlags reports it to the engine.
void CMidiInstrument::SetVolume(int nVolume)
{
    m_nVolume = nVolume;
    m_bVolumeSet = TRUE;
    CMidiPortTable::GetInstance().SetChannelVolume(nVolume, this);
}

void CMidiInstrument::SetPan(int nPan)
{
    m_nPan = nPan;
    m_bPanSet = TRUE;
    CMidiPortTable::GetInstance().SetChannelPan(nPan, this);
}

void CMidiInstrument::SetVolumeFromEvents(int nVolume)
{
    // Cleared before the port table is called with this instrument, so the table does not meet a
    // level still marked as set by hand.
    m_bVolumeSet = FALSE;
    CMidiPortTable::GetInstance().SetChannelVolume(nVolume, this);
    m_nVolume = nVolume;
}

void CMidiInstrument::SetPanFromEvents(int nPan)
{
    m_bPanSet = FALSE;
    CMidiPortTable::GetInstance().SetChannelPan(nPan, this);
    m_nPan = nPan;
}

void CMidiInstrument::SetTranspose(int nTranspose)
{
    // The template's value is kept as "the template's", so that a later
    // change of the template is followed.
    const CInstrumentTemplate* pTemplate = StaffTemplate(m_pStaff);
    // With a template of -12, setting -12 stores TRANSPOSE_FROM_STAFF and setting 0 stores 0. The
    // table gets the resolved value from GetTranspose in both cases.
    m_nTranspose = pTemplate != nullptr && pTemplate->transpose == nTranspose ? TRANSPOSE_FROM_STAFF : nTranspose;
    CMidiPortTable::GetInstance().SetChannelTranspose(GetTranspose(), this);
}

BOOL CMidiInstrument::IsPartColorMode()
{
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr && (pSettings->GetDword(PROPERTY_COLOR_MODE) & 3) == COLOR_MODE_PART;
}

// The program last set for playback, or the instrument's own program when none was set.
int CMidiInstrument::GetCurrentProgram() const
{
    return m_nCurrentProgram != PROGRAM_FROM_STAFF ? m_nCurrentProgram : GetProgram();
}

// PROGRAM_FROM_STAFF clears the override; the port table then gets the instrument's own program
// instead of the marker.
void CMidiInstrument::SetCurrentProgram(int nProgram)
{
    m_nCurrentProgram = nProgram;
    CMidiPortTable::GetInstance().SetChannelProgram(nProgram != PROGRAM_FROM_STAFF ? nProgram : GetProgram(), this);
}

// A null other counts as the same channel, so callers that need a real instrument check for null
// first, as IsMuted and IsSolo do.
BOOL CMidiInstrument::IsSameChannel(const CMidiInstrument* pOther) const
{
    return pOther == nullptr || (pOther->m_nChannel == m_nChannel && pOther->m_nPort == m_nPort);
}

BOOL CMidiInstrument::IsMuted() const
{
    const CMidiInstrument* pSolo = m_pOwner != nullptr ? m_pOwner->GetSolo() : nullptr;
    // While a solo exists the own mute flag is not consulted: a muted instrument on the solo's
    // channel sounds, and an unmuted one elsewhere is silent.
    return pSolo == nullptr ? m_bMuted : !IsSameChannel(pSolo);
}

BOOL CMidiInstrument::IsSolo() const
{
    const CMidiInstrument* pSolo = m_pOwner != nullptr ? m_pOwner->GetSolo() : nullptr;
    return pSolo != nullptr && IsSameChannel(pSolo);
}

void CMidiInstrument::SetMute(BOOL bMuted)
{
    // Set before the owner check, so an instrument outside a set keeps its mute too.
    m_bMuted = bMuted;
    if (m_pOwner == nullptr)
        return;
    for (int i = 0; i < m_pOwner->GetCount(); ++i) {
        CMidiInstrument* pOther = m_pOwner->GetInstrument(i);
        // Instruments on one port and channel share their mute, since the engine's flags are sent
        // per channel.
        if (IsSameChannel(pOther))
            pOther->m_bMuted = bMuted;
    }
}

void CMidiInstrument::SetSolo(BOOL bSolo)
{
    if (m_pOwner == nullptr)
        return;
    // Turning solo off also works from another instrument on the solo's channel, matching what
    // IsSolo reports for it.
    if (bSolo)
        m_pOwner->SetSolo(this);
    else if (m_pOwner->GetSolo() != nullptr && IsSameChannel(m_pOwner->GetSolo()))
        m_pOwner->SetSolo(nullptr);
}

// Copies the raw fields, so markers such as PROGRAM_FROM_STAFF survive and resolve against this
// instrument's own staff. Name, voice, volume, pan and mute stay as they were.
void CMidiInstrument::CopySettings(const CMidiInstrument& other)
{
    m_nProgram = other.m_nProgram;
    m_nChannel = other.m_nChannel;
    m_nPort = other.m_nPort;
    m_nTranspose = other.m_nTranspose;
    m_bChannelFixed = other.m_bChannelFixed;
    m_bPercussion = other.m_bPercussion;
}

// Unlike CopySettings this stores the values the getters resolve, because the copy gets no staff
// to look them up in. It keeps the object id but takes no volume, pan or mute.
std::unique_ptr<CMidiInstrument> CMidiInstrument::CreateResolvedCopy() const
{
    auto pCopy = std::make_unique<CMidiInstrument>(GetObjectId());
    pCopy->m_nProgram = GetProgram();
    pCopy->m_nTranspose = GetTranspose();
    pCopy->m_bPercussion = IsPercussion();
    pCopy->m_strName = GetName();
    pCopy->m_nVoice = m_nVoice;
    pCopy->m_nPort = m_nPort;
    pCopy->m_nChannel = m_nChannel;
    pCopy->m_bChannelFixed = m_bChannelFixed;
    return pCopy;
}

void CMidiInstrument::AllNotesOff() const
{
    SendControllerNow(*this, CONTROLLER_ALL_NOTES_OFF, 0);
}

void CMidiInstrument::SustainOff() const
{
    SendControllerNow(*this, CONTROLLER_SUSTAIN, 0);
}

void CMidiInstrument::SendSetup() const
{
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    const DWORD dwMask = CMidiPortTable::GetInstance().GetEnabledMask();
    // The controller reset goes first, so that it cannot undo the pan and volume sent below.
    SendControllerNow(*this, CONTROLLER_RESET_ALL, 0);
    playback.SendEventNow(MakeShortMessage(m_nPort, STATUS_PROGRAM_CHANGE | m_nChannel, GetCurrentProgram(), 0), dwMask);
    // The mask turns a negative transposition into one byte: -12 becomes 0xF4.
    playback.SendEventNow(MakeSlotChannelCommand(ENGINE_CHANNEL_TRANSPOSE, m_nPort, m_nChannel, GetTranspose() & 0xFF),
                          dwMask);
    SendControllerNow(*this, CONTROLLER_PAN, m_nPan);
    SendControllerNow(*this, CONTROLLER_MAIN_VOLUME, m_nVolume);
    SendChannelFlags();
}

void CMidiInstrument::SendChannelFlags() const
{
    // IsMuted rather than the stored flag, so a channel silenced by another instrument's solo is
    // reported as muted.
    const int nFlags = (m_bPanSet ? CHANNEL_FLAG_PAN_SET : 0) | (m_bVolumeSet ? CHANNEL_FLAG_VOLUME_SET : 0)
                     | (IsMuted() ? CHANNEL_FLAG_MUTED : 0);
    CMidiPlayback::EnsureInstance().SendEventNow(
        MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, m_nPort, m_nChannel, nFlags), 0);
}

// Takes over what the port table holds for this channel. The flags for hand-set pan and volume
// stay unchanged, and without a channel state nothing changes.
void CMidiInstrument::ReadChannelState()
{
    const tagMidiChannelState* pState = CMidiPortTable::GetInstance().GetChannelState(m_nPort, m_nChannel);
    if (pState == nullptr)
        return;
    m_nCurrentProgram = pState->program;
    m_nPan = pState->pan;
    m_nVolume = pState->volume;
    const CInstrumentTemplate* pTemplate = StaffTemplate(m_pStaff);
    // Same rule as in SetTranspose: a value equal to the template's is kept as the marker.
    m_nTranspose = pTemplate != nullptr && pTemplate->transpose == pState->transpose ? TRANSPOSE_FROM_STAFF
                                                                                      : pState->transpose;
}

// The comparison uses the resolved program, so choosing the program the template already gives
// changes nothing. With a staff, the change goes through the staff's voice; without one it is an
// operation on the instrument itself.
void CMidiInstrument::ChangeProgram(COperationManager* pManager, int nProgram)
{
    if (nProgram == GetProgram())
        return;
    if (m_pStaff == nullptr) {
        COpMidiInstrumentChg::ChangeInStep(pManager, IDS_CHANGE_INSTRUMENT, this, nProgram);
        return;
    }
    const BOOL bRecording = IsRecording(pManager);
    if (bRecording)
        pManager->BeginOperation(IDS_CHANGE_INSTRUMENT);
    m_pStaff->SetVoiceParam(pManager, m_nVoice, nProgram);
    if (bRecording)
        pManager->EndOperation();
}

// Works on each track that uses this instrument: an event for the controller at exactly this tick
// is changed, otherwise a new one is inserted. Tracks without a measure at the tick are passed
// over.
void CMidiInstrument::ChangeControllerAt(COperationManager* pManager, int nTick, int nController, int nValue)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    const BOOL bRecording = IsRecording(pManager);
    if (bRecording)
        pManager->BeginOperation(IDS_CHANGE_CONTROLLER_VALUE);
    for (CMidiTrack* pTrack = pMidi->GetFirstTrack(); pTrack != nullptr; pTrack = pMidi->GetNextTrack(pTrack)) {
        if (pTrack->GetInstrumentUseCount(this) == 0)
            continue;
        const CMidiPart* pPart = pTrack->GetPart();
        const CMidiSystem* pBar = pPart != nullptr ? pPart->FindBarHolding(nTick, FALSE) : nullptr;
        CMidiMeasure* pMeasure = pBar != nullptr ? pBar->GetMeasureOfTrack(pTrack) : nullptr;
        if (pMeasure == nullptr)
            continue;
        CMidiControlEvent* pFound = nullptr;
        for (int i = 0; i < pMeasure->GetEventCount() && pFound == nullptr; ++i) {
            auto* pControl = EventCast<CMidiControlEvent>(pMeasure->GetEvent(i));
            // Instrument and controller must match as well as the time, since a measure can hold
            // events for several instruments at one tick.
            if (pControl != nullptr && pControl->GetAbsoluteTime() == nTick && pControl->GetController() == nController
                && pControl->GetInstrument() == this)
                pFound = pControl;
        }
        // Insert takes a position relative to the measure: tick 2000 in a measure starting at 1920
        // becomes 80.
        if (pFound != nullptr)
            pFound->SetControl(pManager, nController, nValue);
        else
            CMidiControlEvent::Insert(pManager, pMeasure, this, nTick - pMeasure->GetStartTick(), nController, nValue);
    }
    if (bRecording)
        pManager->EndOperation();
}

void CMidiInstrument::DeleteInstrument(COperationManager* pManager)
{
    if (!IsRecording(pManager)) {
        // Events keep a pointer to what they play on.
        if (m_pOwner != nullptr && m_nEventUseCount == 0 && m_nNoteUseCount == 0)
            m_pOwner->Remove(this);
        return;
    }
    pManager->BeginOperation(IDS_DELETE_INSTRUMENT);
    pManager->RecordOperation(std::make_unique<COpMidiInstrumentDel>(this, m_pOwner));
    pManager->EndOperation();
}

// Only the step from 0 to 1 asks for a new allocation, as the instrument then begins to need a
// channel; further uses just count. Each call needs a matching RemoveEventUse, which asks again on
// the step back to 0.
void CMidiInstrument::AddEventUse()
{
    if (m_nEventUseCount == 0)
        m_bReallocate = TRUE;
    ++m_nEventUseCount;
}

void CMidiInstrument::RemoveEventUse()
{
    if (m_nEventUseCount == 1)
        m_bReallocate = TRUE;
    --m_nEventUseCount;
}

// Notes are counted apart from events with the same rule, so either count leaving or reaching 0
// raises the flag.
void CMidiInstrument::AddNoteUse()
{
    if (m_nNoteUseCount == 0)
        m_bReallocate = TRUE;
    ++m_nNoteUseCount;
}

void CMidiInstrument::RemoveNoteUse()
{
    if (m_nNoteUseCount == 1)
        m_bReallocate = TRUE;
    --m_nNoteUseCount;
}

// Reads and clears the flag in one step; a caller that drops the result loses the request.
BOOL CMidiInstrument::TakeReallocation()
{
    const BOOL bReallocate = m_bReallocate;
    m_bReallocate = FALSE;
    return bReallocate;
}

void CMidiInstrument::MarkForReallocation()
{
    m_bReallocate = TRUE;
}

CMidiInstrumentSet::~CMidiInstrumentSet()
{
    // One at a time, so that the staff voice of the solo instrument keeps
    // its solo and no later one reads a deleted solo instrument.
    for (auto& pInstrument : m_instruments) {
        // Compared before the reset, because get() returns null afterwards.
        const bool bSolo = pInstrument.get() == m_pSolo;
        pInstrument.reset();
        if (bSolo)
            m_pSolo = nullptr;
    }
}

CMidiInstrument::~CMidiInstrument()
{
    // The staff's voice lets go first and keeps the settings.
    SetStaff(nullptr, -1);
    // A preview still sounding on it ends while the instrument can send.
    StopPreviewOfInstrument(this);
    if (CMidiPortTable* pTable = CMidiPortTable::FindInstance())
        pTable->Forget(this);
}

CMidiInstrument* CMidiInstrumentSet::AddInstrument()
{
    return AddExisting(std::make_unique<CMidiInstrument>(m_pMidi != nullptr ? m_pMidi->NextObjectId() : 0));
}

// The set becomes owner, and an id of -1 is replaced by a new one. An index outside the list, such
// as the negative ones, appends; a null instrument gives null.
CMidiInstrument* CMidiInstrumentSet::AddExisting(std::unique_ptr<CMidiInstrument> pInstrument, int nIndex)
{
    CMidiInstrument* pAdded = pInstrument.get();
    if (pAdded == nullptr)
        return nullptr;
    pAdded->SetOwner(this);
    if (pAdded->GetId() == -1)
        pAdded->SetObjectId(m_pMidi != nullptr ? m_pMidi->NextObjectId() : 0);
    if (nIndex < 0 || nIndex >= GetCount())
        m_instruments.push_back(std::move(pInstrument));
    else
        m_instruments.insert(m_instruments.begin() + nIndex, std::move(pInstrument));
    return pAdded;
}

int CMidiInstrumentSet::IndexOf(const CMidiInstrument* pInstrument) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_instruments[static_cast<size_t>(i)].get() == pInstrument)
            return i;
    }
    return -1;
}

BOOL CMidiInstrumentSet::Remove(CMidiInstrument* pInstrument)
{
    const int nIndex = IndexOf(pInstrument);
    if (nIndex < 0)
        return FALSE;
    // Solo and drum pointers do not own, so they are cleared before the erase destroys the
    // instrument.
    if (m_pSolo == pInstrument)
        m_pSolo = nullptr;
    if (m_pDrumInstrument == pInstrument)
        m_pDrumInstrument = nullptr;
    m_instruments.erase(m_instruments.begin() + nIndex);
    return TRUE;
}

CMidiInstrument* CMidiInstrumentSet::FindById(int nId) const
{
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->GetId() == nId)
            return pInstrument.get();
    }
    return nullptr;
}

// Without a remembered drum instrument this is the first percussion one in list order, which
// sorting can change; GetDrumInstrument remembers its find.
CMidiInstrument* CMidiInstrumentSet::FindDrumInstrument() const
{
    if (m_pDrumInstrument != nullptr)
        return m_pDrumInstrument;
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->IsPercussion())
            return pInstrument.get();
    }
    return nullptr;
}

CMidiInstrument* CMidiInstrumentSet::GetDrumInstrument()
{
    if (m_pDrumInstrument == nullptr)
        m_pDrumInstrument = FindDrumInstrument();
    if (m_pDrumInstrument != nullptr)
        return m_pDrumInstrument;
    // Here the set has no percussion instrument, so one is made without a staff. Its percussion
    // flag and transposition of 0 are therefore the stored values, not a template's.
    CMidiInstrument* pDrums = AddInstrument();
    pDrums->SetName(LoadStringResource(IDS_PERCUSSION_INSTRUMENT));
    pDrums->SetPercussion(TRUE);
    pDrums->SetProgram(0);
    pDrums->SetChannel(CMidiInstrument::PERCUSSION_CHANNEL);
    pDrums->SetTranspose(0);
    m_pDrumInstrument = pDrums;
    return pDrums;
}

void CMidiInstrumentSet::SetSolo(CMidiInstrument* pInstrument)
{
    // An instrument outside this set is ignored and the present solo stays; null ends the solo.
    if (pInstrument == nullptr || IndexOf(pInstrument) >= 0)
        m_pSolo = pInstrument;
}

void CMidiInstrumentSet::MarkAllDirty()
{
    for (const auto& pInstrument : m_instruments)
        pInstrument->MarkForReallocation();
}

// Instruments with a staff come before those without. Staves go by part index, then staff index,
// and voices of one staff by number. Without staves, port comes before channel: port 0 channel 9
// precedes port 1 channel 0.
bool CMidiInstrumentSet::InAllocationOrder(const CMidiInstrument& a, const CMidiInstrument& b)
{
    const auto partIndex = [](const CStaff* pStaff) {
        const CPart* pPart = pStaff->GetPart();
        return pPart != nullptr ? pPart->GetIndex() : -1;
    };
    int nVoiceA = 0;
    int nVoiceB = 0;
    const CStaff* pStaffA = a.GetStaff(&nVoiceA);
    const CStaff* pStaffB = b.GetStaff(&nVoiceB);
    if ((pStaffA != nullptr) != (pStaffB != nullptr))
        return pStaffA != nullptr;
    if (pStaffA == nullptr)
        return std::make_pair(a.GetPort(), a.GetChannel()) < std::make_pair(b.GetPort(), b.GetChannel());
    if (pStaffA == pStaffB)
        return nVoiceA < nVoiceB;
    return std::make_pair(partIndex(pStaffA), pStaffA->GetIndex())
         < std::make_pair(partIndex(pStaffB), pStaffB->GetIndex());
}

// Stable, so instruments that compare equal keep their order and repeated runs give the same list.
void CMidiInstrumentSet::SortForAllocation()
{
    std::stable_sort(m_instruments.begin(), m_instruments.end(),
                     [](const std::unique_ptr<CMidiInstrument>& a, const std::unique_ptr<CMidiInstrument>& b) {
                         return InAllocationOrder(*a, *b);
                     });
}

// TRUE means there was nothing to do or the table's allocation succeeded. While an instrument is
// active the result is FALSE and the flags stay raised, so a later call still finds the request.
BOOL CMidiInstrumentSet::ValidateAllocation()
{
    if (m_pMidi == nullptr || m_pMidi->GetDocument() == nullptr)
        return TRUE;
    CMidiPortTable& table = CMidiPortTable::GetInstance();
    for (const auto& pInstrument : m_instruments) {
        if (table.IsActive(pInstrument.get()))
            return FALSE;
    }
    BOOL bChanged = FALSE;
    // TakeReallocation stands on the left of the ||, so it runs for every instrument; the other
    // way round, the flags after the first raised one would not be cleared.
    for (const auto& pInstrument : m_instruments)
        bChanged = pInstrument->TakeReallocation() || bChanged;
    if (!bChanged)
        return TRUE;
    SortForAllocation();
    return table.Allocate(*m_pMidi);
}

BOOL CMidiInstrumentSet::ValidateAllocation(COperationManager* pManager)
{
    if (!IsRecording(pManager) || m_pMidi == nullptr)
        return ValidateAllocation();
    // Validated here for the result and then recorded as the change it made.
    const TMidiInstrumentAllocation before = GetAllocation();
    const BOOL bValid = ValidateAllocation();
    const TMidiInstrumentAllocation after = GetAllocation();
    // The old order, places and flags are put back first, so the recorded operation starts from
    // the state that undo has to restore.
    SetAllocation(before);
    COpMidiInstrumentAllocationChg::Change(pManager, m_pMidi, after);
    return bValid;
}

// List order is part of the snapshot, because SetAllocation sorts by the position of each entry.
TMidiInstrumentAllocation CMidiInstrumentSet::GetAllocation() const
{
    TMidiInstrumentAllocation allocation;
    for (const auto& pInstrument : m_instruments) {
        allocation.places.push_back({pInstrument->GetId(), pInstrument->GetPort(), pInstrument->GetChannel(),
                                     pInstrument->NeedsReallocation()});
    }
    return allocation;
}

void CMidiInstrumentSet::SetAllocation(const TMidiInstrumentAllocation& allocation)
{
    std::map<int, size_t> rank;
    // emplace keeps the first position if an id appears twice.
    for (size_t i = 0; i < allocation.places.size(); ++i)
        rank.emplace(allocation.places[i].nId, i);
    const auto rankOf = [&](const std::unique_ptr<CMidiInstrument>& pInstrument) {
        const auto found = rank.find(pInstrument->GetId());
        // Instruments the snapshot does not name rank behind the named ones and keep their order
        // among themselves: places 7, 3 applied to a set 3, 5, 7 give 7, 3, 5.
        return found != rank.end() ? found->second : allocation.places.size();
    };
    std::stable_sort(m_instruments.begin(), m_instruments.end(),
                     [&](const std::unique_ptr<CMidiInstrument>& a, const std::unique_ptr<CMidiInstrument>& b) {
                         return rankOf(a) < rankOf(b);
                     });
    for (const TMidiInstrumentAllocation::TPlace& place : allocation.places) {
        // An id that is no longer in the set is skipped. The fields are written directly, so no
        // setter runs and the saved flag is restored as it was.
        if (CMidiInstrument* pInstrument = FindById(place.nId)) {
            pInstrument->m_nPort = place.nPort;
            pInstrument->m_nChannel = place.nChannel;
            pInstrument->m_bReallocate = place.bReallocate;
        }
    }
}

// Validates first, as allocation can move instruments to other channels. The port is not compared:
// the first match in list order wins.
CMidiInstrument* CMidiInstrumentSet::FindByChannel(int nChannel)
{
    ValidateAllocation();
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->GetChannel() == nChannel)
            return pInstrument.get();
    }
    return nullptr;
}

CMidiInstrument* CMidiInstrumentSet::FindOrCreateForChannel(COperationManager* pManager, CMidiTrack* pTrack,
                                                            int nChannelOrVoice, int nProgram, BOOL bPercussion)
{
    // On a track with a staff the number means a voice, and the program and percussion arguments
    // are not used.
    if (CStaff* pStaff = pTrack != nullptr ? pTrack->GetStaff() : nullptr)
        return pStaff->GetVoiceInstrument(std::clamp(nChannelOrVoice, 0, CStaff::VOICE_COUNT - 1));
    const int nChannel = std::clamp(nChannelOrVoice, 0, CMidiOutPort::CHANNEL_COUNT - 1);
    // The lookup's validation, recorded so that undo puts the set back.
    ValidateAllocation(pManager);
    if (CMidiInstrument* pFound = FindByChannel(nChannel))
        return pFound;
    if (m_pMidi == nullptr)
        return nullptr;
    const int nPort = CMidiPortTable::GetInstance().GetLowestEnabledSlot();
    CMidiInstrument* pCreated = nullptr;
    // Both branches create a fixed channel with the same settings; with a manager the creation
    // goes through it instead of straight into the set.
    if (pManager != nullptr) {
        pCreated = pManager->CreateInstrument(m_pMidi, nProgram, nPort, nChannel, bPercussion, TRUE);
    } else {
        pCreated = AddInstrument();
        pCreated->SetProgram(nProgram);
        pCreated->SetPort(nPort);
        pCreated->SetChannel(nChannel);
        pCreated->SetPercussion(bPercussion);
        pCreated->SetChannelFixed(TRUE);
    }
    if (pCreated != nullptr)
        pCreated->SetTranspose(0);
    return pCreated;
}

void CMidiInstrumentSet::SendAllSetups() const
{
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->GetEventUseCount() > 0)
            pInstrument->SendSetup();
    }
}

void CMidiInstrumentSet::SustainOffAll() const
{
    for (const auto& pInstrument : m_instruments)
        pInstrument->SustainOff();
}

void CMidiInstrumentSet::DeleteUnused(COperationManager* pManager)
{
    // Collected first, because an unrecorded DeleteInstrument erases from the list this loop
    // walks. The drum instrument stays even when unused.
    std::vector<CMidiInstrument*> unused;
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->GetEventUseCount() == 0 && pInstrument.get() != FindDrumInstrument())
            unused.push_back(pInstrument.get());
    }
    const BOOL bRecording = IsRecording(pManager);
    if (bRecording)
        pManager->BeginOperation(0);
    for (CMidiInstrument* pInstrument : unused)
        pInstrument->DeleteInstrument(pManager);
    if (bRecording)
        pManager->EndOperation();
}

// The naming scheme is taken from the score's templates, and is 0 when the document has no score
// of its own.
int CMidiInstrumentSet::GetProgramNaming() const
{
    const CScoreDocument* pDocument = m_pMidi != nullptr ? m_pMidi->GetDocument() : nullptr;
    const CScore* pScore = pDocument != nullptr && pDocument->HasOwnScore() ? m_pMidi->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetInstrumentTemplates().instrumentScheme : 0;
}

// Rebuilds pan, volume and program as the events up to nTick leave them. First each instrument
// gets one track, then the tracks are walked for levels, and last the levels are applied to the
// instruments in use.
void CMidiInstrumentSet::RefreshFromEvents(int nTick)
{
    if (m_pMidi == nullptr)
        return;
    // The track of each instrument: the last one whose events use it.
    std::map<const CMidiInstrument*, const CMidiTrack*> trackOf;
    for (CMidiTrack* pTrack = m_pMidi->GetFirstTrack(); pTrack != nullptr; pTrack = m_pMidi->GetNextTrack(pTrack)) {
        for (const CMidiInstrument* pUsed : pTrack->GetUsedInstruments(FALSE))
            trackOf[pUsed] = pTrack;
    }
    struct TEventLevels {
        // These levels hold until an event says otherwise, and also for an instrument in use that
        // has no event by nTick.
        int nPan = 64;
        int nVolume = 100;
        int nProgram = CMidiInstrument::PROGRAM_FROM_STAFF;
    };
    std::map<const CMidiInstrument*, TEventLevels> levels;
    std::set<const CMidiTrack*> walked;
    for (const auto& [pInstrument, pTrack] : trackOf) {
        // Several instruments can share a track; one walk serves them together, so a second one is
        // skipped.
        if (!walked.insert(pTrack).second)
            continue;
        for (const CMidiTrackEvent* pEvent = pTrack->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = pTrack->GetNextEvent(pEvent)) {
            const CMidiInstrument* pOn = pEvent->GetInstrument();
            const auto found = trackOf.find(pOn);
            // Events after nTick, and events on a track other than the one chosen for their
            // instrument, do not count.
            if (pEvent->GetAbsoluteTime() > nTick || found == trackOf.end() || found->second != pTrack)
                continue;
            // Later events overwrite earlier ones: with pan 30 at tick 0 and 90 at tick 480, nTick
            // 400 gives 30 and nTick 500 gives 90.
            TEventLevels& level = levels[pOn];
            if (const auto* pControl = EventCast<CMidiControlEvent>(pEvent)) {
                if (pControl->GetController() == CMidiEvent::CONTROLLER_PAN)
                    level.nPan = pControl->GetValue7();
                else if (pControl->GetController() == CMidiEvent::CONTROLLER_VOLUME)
                    level.nVolume = pControl->GetValue7();
            } else if (const auto* pProgram = EventCast<CMidiProgramChange>(pEvent)) {
                level.nProgram =
                    pProgram->FollowsInstrument() ? CMidiInstrument::PROGRAM_FROM_STAFF : pProgram->GetProgram();
            }
        }
    }
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->GetEventUseCount() == 0)
            continue;
        const auto found = levels.find(pInstrument.get());
        const TEventLevels level = found != levels.end() ? found->second : TEventLevels();
        pInstrument->SetPanFromEvents(level.nPan);
        pInstrument->SetVolumeFromEvents(level.nVolume);
        // Set directly, without the port table call that SetCurrentProgram makes; the marker lets
        // GetCurrentProgram fall back to the instrument's program.
        pInstrument->m_nCurrentProgram = level.nProgram;
    }
}

} // namespace tv
