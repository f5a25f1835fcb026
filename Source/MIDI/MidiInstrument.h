#pragma once
// What a channel event plays on: port, channel, program and the counts of
// the events and notes that use it, from which ports and channels are
// allocated. The set of a document owns its instruments.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiObject.h"

#include <memory>
#include <vector>

namespace tv {

class CMidi;
class CMidiInstrumentSet;
class CMidiTrack;
class COperationManager;
class CStaff;
struct tagVoiceInstrumentSettings;

// What validating the allocation changes in a set: its order, and each
// instrument's port, channel and reallocation flag, by id.
struct TMidiInstrumentAllocation {
    struct TPlace {
        int nId;
        int nPort;
        int nChannel;
        BOOL bReallocate;
        bool operator==(const TPlace&) const = default;
    };
    std::vector<TPlace> places;
    bool operator==(const TMidiInstrumentAllocation&) const = default;
};

class CMidiInstrument : public CMidiObject {
public:
    // The program and transposition values that defer to the staff's.
    static constexpr int PROGRAM_FROM_STAFF = 255;
    static constexpr int TRANSPOSE_FROM_STAFF = 100;
    static constexpr int PERCUSSION_CHANNEL = 9;
    // The setting of which colour a staff's instrument shows (low two bits:
    // 1 the voice's, 2 the template's, "Part/Color").
    static constexpr UINT PROPERTY_COLOR_MODE = 160;
    static constexpr DWORD COLOR_MODE_PART = 2;

    explicit CMidiInstrument(int nId) : CMidiObject(nId) {}
    // The port table forgets it.
    ~CMidiInstrument() override;

    int GetId() const { return GetObjectId(); }
    int GetPort() const { return m_nPort; }
    void SetPort(int nPort) { m_nPort = nPort; }
    int GetChannel() const { return m_nChannel; }
    void SetChannel(int nChannel) { m_nChannel = nChannel; }
    // The own program, else the staff template's; 0 without either.
    int GetProgram() const;
    void SetProgram(int nProgram) { m_nProgram = nProgram; }
    BOOL HasOwnProgram() const { return m_nProgram != PROGRAM_FROM_STAFF; }
    // The program as stored: PROGRAM_FROM_STAFF while it defers.
    int GetStoredProgram() const { return m_nProgram; }
    // Semitones added to every key: the own value, else the staff
    // template's; 0 without either.
    int GetTranspose() const;
    // Handed to the port table's channel while the instrument sounds.
    void SetTranspose(int nTranspose);
    BOOL HasOwnTranspose() const { return m_nTranspose != TRANSPOSE_FROM_STAFF; }
    int GetPan() const { return m_nPan; }
    int GetVolume() const { return m_nVolume; }
    BOOL IsPanSet() const { return m_bPanSet; }
    BOOL IsVolumeSet() const { return m_bVolumeSet; }
    // Set by the user: the flag is raised and the port table's channel
    // takes the value while the instrument sounds there.
    void SetVolume(int nVolume);
    void SetPan(int nPan);
    // Reading a level back from the events clears the user's flag.
    void SetVolumeFromEvents(int nVolume);
    void SetPanFromEvents(int nPan);
    // The program last set by a program change or the console, 255 none.
    int GetCurrentProgram() const;
    void SetCurrentProgram(int nProgram);
    // With a solo instrument in the set, everything off its port and
    // channel is muted, whatever its own flag.
    BOOL IsMuted() const;
    BOOL GetOwnMute() const { return m_bMuted; }
    // Every instrument of the set on this port and channel takes the flag.
    void SetMute(BOOL bMuted);
    BOOL IsSolo() const;
    void SetSolo(BOOL bSolo);
    // True for null or an instrument on the same port and channel.
    BOOL IsSameChannel(const CMidiInstrument* pOther) const;
    // With a staff its template decides; the own flag serves staffless ones.
    BOOL IsPercussion() const;
    void SetPercussion(BOOL bPercussion) { m_bPercussion = bPercussion; }
    // A fixed instrument keeps its port and channel when channels are allocated.
    BOOL IsChannelFixed() const { return m_bChannelFixed; }
    void SetChannelFixed(BOOL bFixed) { m_bChannelFixed = bFixed; }
    // With a staff the staff's name.
    CString GetName() const;
    // A staff of another name takes the name too.
    void SetName(const CString& strName);
    // The colour of the voice or of the template when the settings ask for
    // it and there is a staff with a template; else the channel's colour.
    DWORD GetColor() const;
    // The colour mode is "Part/Color": a voice's colour is its template's.
    static BOOL IsPartColorMode();

    CMidiInstrumentSet* GetOwner() const { return m_pOwner; }
    void SetOwner(CMidiInstrumentSet* pOwner) { m_pOwner = pOwner; }
    // The MIDI document of the owner set, or null.
    CMidi* GetMidi() const;
    // The staff whose voice this is, and the voice through the out-argument.
    CStaff* GetStaff(int* pVoice = nullptr) const;
    // Binds both sides: the staff plays the voice on this instrument, and a
    // former staff's voice lets go of it.
    void SetStaff(CStaff* pStaff, int nVoice);
    // What a staff's record keeps of a voice instrument: the stored program
    // and transposition, the own mute, and solo when it is the set's solo.
    tagVoiceInstrumentSettings GetVoiceSettings() const;
    // Takes the settings as they are, with the set's solo; no other
    // instrument changes. The settings are what sounds from then on, done,
    // undone or redone alike: the program a played program change or the
    // console left current gives way to the taken one, and the channel of
    // an instrument that sounds now takes program, transposition, pan and
    // volume (one taken to another port or channel waits for the next
    // allocation).
    void TakeVoiceSettings(const tagVoiceInstrumentSettings& settings);
    // The program alone, taken as TakeVoiceSettings takes it.
    void TakeProgram(int nProgram);
    // The voice with a staff, else the channel.
    int GetVoiceOrChannel() const { return m_pStaff != nullptr ? m_nVoice : m_nChannel; }

    // Program, channel, port, transposition and the fixed and percussion flags.
    void CopySettings(const CMidiInstrument& other);
    // An unowned copy under the same id with the resolved program,
    // transposition, percussion flag and name.
    std::unique_ptr<CMidiInstrument> CreateResolvedCopy() const;

    // Sent at once, outside playback.
    void AllNotesOff() const;
    void SustainOff() const;
    // Controllers reset, program, transposition, pan, volume, channel flags.
    void SendSetup() const;
    void SendChannelFlags() const;
    // Takes program, pan, volume and transposition from the port table's
    // state of its port and channel.
    void ReadChannelState();

    // One undo step: a staff's voice records its program on the staff, a
    // staffless instrument on itself.
    void ChangeProgram(COperationManager* pManager, int nProgram);
    // One undo step: on every track that plays on this instrument, its
    // first controller event of that number at the tick takes the value,
    // or a new one is made there.
    void ChangeControllerAt(COperationManager* pManager, int nTick, int nController, int nValue);
    // One undo step that deletes the instrument; undo brings it back whole.
    void DeleteInstrument(COperationManager* pManager);

    // Use counts; a count crossing between 0 and 1 asks for a new allocation.
    int GetEventUseCount() const { return m_nEventUseCount; }
    int GetNoteUseCount() const { return m_nNoteUseCount; }
    void AddEventUse();
    void RemoveEventUse();
    void AddNoteUse();
    void RemoveNoteUse();
    BOOL NeedsReallocation() const { return m_bReallocate; }
    void MarkForReallocation();
    // Reads and clears the reallocation flag.
    BOOL TakeReallocation();

private:
    void SoundTakenSettings(BOOL bSamePlace);

    // The insert and delete atoms carry and restore every field.
    friend struct TMidiInstrumentFields;
    // Reading the levels back from the events sets the current program alone.
    friend class CMidiInstrumentSet;

    int m_nPort = 0;
    int m_nChannel = 0;
    int m_nProgram = PROGRAM_FROM_STAFF;
    int m_nTranspose = TRANSPOSE_FROM_STAFF;
    int m_nPan = 64;
    int m_nVolume = 100;
    BOOL m_bMuted = FALSE;
    BOOL m_bPercussion = FALSE;
    BOOL m_bChannelFixed = FALSE;
    BOOL m_bPanSet = FALSE;
    BOOL m_bVolumeSet = FALSE;
    int m_nCurrentProgram = PROGRAM_FROM_STAFF;
    CString m_strName;
    CMidiInstrumentSet* m_pOwner = nullptr;
    CStaff* m_pStaff = nullptr;
    int m_nVoice = -1;
    int m_nEventUseCount = 0;
    int m_nNoteUseCount = 0;
    BOOL m_bReallocate = FALSE;
};

// The instruments of one MIDI document. Ids come from the document's
// counter; the set keeps the solo instrument and the percussion instrument.
class CMidiInstrumentSet {
public:
    explicit CMidiInstrumentSet(CMidi* pMidi = nullptr) : m_pMidi(pMidi) {}
    ~CMidiInstrumentSet();
    CMidiInstrumentSet(const CMidiInstrumentSet&) = delete;
    CMidiInstrumentSet& operator=(const CMidiInstrumentSet&) = delete;

    CMidi* GetMidi() const { return m_pMidi; }
    // A new instrument under the document's next id, appended.
    CMidiInstrument* AddInstrument();
    // Adds an instrument made elsewhere at the index (appends it for -1 or
    // an index past the end) and answers it; id -1 takes the next id.
    CMidiInstrument* AddExisting(std::unique_ptr<CMidiInstrument> pInstrument, int nIndex = -1);
    // The instrument's index, -1 when the set does not hold it.
    int IndexOf(const CMidiInstrument* pInstrument) const;
    // Deletes the instrument; false when the set does not hold it.
    BOOL Remove(CMidiInstrument* pInstrument);
    CMidiInstrument* FindById(int nId) const;
    int GetCount() const { return static_cast<int>(m_instruments.size()); }
    CMidiInstrument* GetInstrument(int nIndex) const { return m_instruments[static_cast<size_t>(nIndex)].get(); }
    // The first percussion instrument, or null.
    CMidiInstrument* FindDrumInstrument() const;
    // The percussion instrument, made on first use.
    CMidiInstrument* GetDrumInstrument();
    // The first instrument on the channel after the allocation is brought
    // up to date, or null.
    CMidiInstrument* FindByChannel(int nChannel);
    // The instrument of a track's channel (clamped to 0..15), made as a
    // fixed instrument on the lowest enabled port when there is none.
    CMidiInstrument* FindOrCreateForChannel(COperationManager* pManager, CMidiTrack* pTrack, int nChannelOrVoice,
                                            int nProgram, BOOL bPercussion);

    CMidiInstrument* GetSolo() const { return m_pSolo; }
    // Ignored for an instrument of another set.
    void SetSolo(CMidiInstrument* pInstrument);

    void MarkAllDirty();
    // Sorts and re-allocates ports and channels when a use count changed;
    // false while any instrument sounds (nothing changes then) or when the
    // port table could not give every instrument a place of its own kind.
    BOOL ValidateAllocation();
    // The same in the manager's open step when it records: the change is
    // recorded, so undo gives back the order, ports, channels and flags.
    BOOL ValidateAllocation(COperationManager* pManager);
    TMidiInstrumentAllocation GetAllocation() const;
    void SendAllSetups() const;
    void SustainOffAll() const;
    // One step deleting every instrument without events but the percussion one.
    void DeleteUnused(COperationManager* pManager);
    // Whether a comes before b in the allocation's order, which the console
    // shows too: staff voices by part, staff and voice, then the staffless
    // instruments by port and channel.
    static bool InAllocationOrder(const CMidiInstrument& a, const CMidiInstrument& b);
    // The program-naming scheme of the document's score; 0 without one.
    int GetProgramNaming() const;
    // Pan, volume and current program of every used instrument as the
    // events at or before the tick leave them, for playback from there.
    void RefreshFromEvents(int nTick);

private:
    // The atom of a recorded validation puts the allocation back.
    friend struct CMidiValueAtoms;

    // Stable, in the allocation's order.
    void SortForAllocation();
    // The instruments it names go back into its order, ahead of any it does
    // not name, with their ports, channels and flags.
    void SetAllocation(const TMidiInstrumentAllocation& allocation);

    std::vector<std::unique_ptr<CMidiInstrument>> m_instruments;
    CMidiInstrument* m_pSolo = nullptr;
    CMidiInstrument* m_pDrumInstrument = nullptr;
    CMidi* m_pMidi;
};

} // namespace tv
