/*
 * Holds the MIDI output ports with their enabled mask and decides which port and channel each
 * instrument plays on. Allocate assigns places for a whole document, choosing for melodic and
 * percussion instruments separately between a channel each, a shared channel for those without
 * notes, and wider sharing. Acquire and AcquireAll then make instruments active through Place,
 * which fills the channel state, sends the setup and records the user; Release undoes this by
 * count. Setters write to the channel state and let each user of that channel read it back. The
 * newest table is the current one, and it puts its predecessor back when destroyed.
 */
#include "MIDI/MidiPortTable.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/Timer/MidiEngine.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPlayback.h"
#include "Score/Staff.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>
#include <memory>
#include <set>

namespace tv {

namespace {

// The visible settings of the 16 channel colours.
constexpr UINT PROPERTY_CHANNEL_COLORS = 1284;

// The current table, not owned through this pointer. It may be the one GetInstance made or one
// constructed elsewhere.
CMidiPortTable* g_pMidiPortTable = nullptr;
// Owns only the table that GetInstance makes on demand.
std::unique_ptr<CMidiPortTable> g_pOwnMidiPortTable;

// The list keeps the order of the instrument set, and the allocation methods hand out channels in
// that order.
std::vector<CMidiInstrument*> ListInstruments(CMidi& midi)
{
    const CMidiInstrumentSet& set = midi.GetInstrumentSet();
    std::vector<CMidiInstrument*> instruments;
    for (int i = 0; i < set.GetCount(); ++i)
        instruments.push_back(set.GetInstrument(i));
    return instruments;
}

BOOL IsUsed(const CMidiInstrument* pInstrument)
{
    return pInstrument->GetEventUseCount() > 0;
}

BOOL HasNotes(const CMidiInstrument* pInstrument)
{
    return pInstrument->GetNoteUseCount() > 0;
}

// An instrument the strategy of the kind places: used, of the kind, not fixed.
BOOL IsPlacedByAllocation(const CMidiInstrument* pInstrument, BOOL bPercussion)
{
    // The negations reduce both BOOL values to 0 or 1, so that any non-zero value counts as true
    // in the comparison.
    return IsUsed(pInstrument) && !pInstrument->IsChannelFixed() && !pInstrument->IsPercussion() == !bPercussion;
}

void MoveTo(CMidiInstrument* pInstrument, const std::pair<int, int>& position)
{
    pInstrument->SetPort(position.first);
    pInstrument->SetChannel(position.second);
}

// Turns the out-parameter call into a return value, which the delegating constructor needs.
std::vector<CMidiOutPort> BuildPorts()
{
    std::vector<CMidiOutPort> ports;
    BuildMidiOutPorts(ports);
    return ports;
}

int CountDistinctKeys(const std::multimap<std::pair<int, int>, CMidiInstrument*>& level)
{
    int nKeys = 0;
    // Jumps past all entries of a key at once: keys A, A, B count as 2.
    for (auto it = level.begin(); it != level.end(); it = level.upper_bound(it->first))
        ++nKeys;
    return nKeys;
}

} // namespace

CMidiPortTable::CMidiPortTable() : CMidiPortTable(BuildPorts(), ReadEnabledPortMask()) {}

// An empty mask becomes 1, which enables slot 0, so a new table starts with at least one bit set.
CMidiPortTable::CMidiPortTable(std::vector<CMidiOutPort> ports, DWORD dwEnabledMask)
    : m_ports(std::move(ports)), m_dwEnabledMask(dwEnabledMask != 0 ? dwEnabledMask : 1)
{
    Start();
}

void CMidiPortTable::Start()
{
    // Remembers the table that was current and takes its place before anything else runs, so that
    // a GetInstance call made during the steps below finds this table instead of making another.
    m_pPrevious = g_pMidiPortTable;
    g_pMidiPortTable = this;
    EnableSound(m_dwEnabledMask);
    CMidiPlayback::EnsureInstance();
    StartEchoOverPorts();
}

// A failed start is only logged, slot by slot, and is not passed on to the caller.
void CMidiPortTable::StartEchoOverPorts() const
{
    if (StartEcho(0, m_dwEnabledMask))
        return;
    // A device that cannot open (a SoundFont slot without a sound card)
    // leaves its port silent; the other ports still play.
    for (int nSlot = 0; nSlot < ENGINE_SLOT_COUNT; ++nSlot) {
        if (((m_dwEnabledMask >> nSlot) & 1) != 0 && !IsOutputSlotOpen(nSlot))
            LOG(WARNING) << "MIDI output slot " << nSlot << " did not open";
    }
}

CMidiPortTable::~CMidiPortTable()
{
    m_ports.clear();
    // Only the current table restores its predecessor. Tables thus form a chain that stays right
    // when they are destroyed in the reverse order of their making.
    if (g_pMidiPortTable == this)
        g_pMidiPortTable = m_pPrevious;
}

CMidiPortTable& CMidiPortTable::GetInstance()
{
    // The constructor enters the new table in g_pMidiPortTable through Start, so the pointer is
    // set by the time it is dereferenced.
    if (g_pMidiPortTable == nullptr)
        g_pOwnMidiPortTable = std::make_unique<CMidiPortTable>();
    return *g_pMidiPortTable;
}

CMidiPortTable* CMidiPortTable::FindInstance()
{
    return g_pMidiPortTable;
}

const CMidiOutPort* CMidiPortTable::GetPort(int nSlot) const
{
    return nSlot >= 0 && nSlot < GetPortCount() ? &m_ports[static_cast<size_t>(nSlot)] : nullptr;
}

CMidiOutPort* CMidiPortTable::GetPort(int nSlot)
{
    return nSlot >= 0 && nSlot < GetPortCount() ? &m_ports[static_cast<size_t>(nSlot)] : nullptr;
}

tagMidiChannelState* CMidiPortTable::FindChannelState(int nSlot, int nChannel)
{
    // Gives null for a place outside the table. Place, Release and the setters rely on this, since
    // an instrument may name a port that does not exist.
    if (nSlot < 0 || nSlot >= GetPortCount() || nChannel < 0 || nChannel >= CMidiOutPort::CHANNEL_COUNT)
        return nullptr;
    return &m_ports[static_cast<size_t>(nSlot)].GetChannelState(nChannel);
}

const tagMidiChannelState* CMidiPortTable::GetChannelState(int nSlot, int nChannel) const
{
    // The cast only lets both versions share one range check; nothing is changed through it.
    return const_cast<CMidiPortTable*>(this)->FindChannelState(nSlot, nChannel);
}

BOOL CMidiPortTable::IsSlotEnabled(int nSlot) const
{
    // The test against 32 keeps the shift within the mask's width. A mask bit without a port
    // behind it does not count as enabled.
    return nSlot >= 0 && nSlot < GetPortCount() && nSlot < 32 && (m_dwEnabledMask & (DWORD(1) << nSlot)) != 0;
}

// Looks at the mask alone, so the slot returned may have no port. An empty mask gives -1.
int CMidiPortTable::GetLowestEnabledSlot() const
{
    for (int nSlot = 0; nSlot < 32; ++nSlot) {
        if ((m_dwEnabledMask & (DWORD(1) << nSlot)) != 0)
            return nSlot;
    }
    return -1;
}

// Indexes the ports without a range check, so callers must pass an existing slot and channel.
BOOL CMidiPortTable::IsChannelOfKind(int nSlot, int nChannel, BOOL bPercussion) const
{
    return !m_ports[static_cast<size_t>(nSlot)].IsPercussionChannel(nChannel) == !bPercussion;
}

// Counts over the enabled ports only. Channels taken by fixed instruments are included;
// AllocateGrouped subtracts those itself.
int CMidiPortTable::CountChannels(BOOL bPercussion) const
{
    int nCount = 0;
    for (int nSlot = 0; nSlot < GetPortCount(); ++nSlot) {
        if (!IsSlotEnabled(nSlot))
            continue;
        for (int nChannel = 0; nChannel < CMidiOutPort::CHANNEL_COUNT; ++nChannel)
            nCount += IsChannelOfKind(nSlot, nChannel, bPercussion) ? 1 : 0;
    }
    return nCount;
}

// The places the fixed instruments play on. One whose port is missing or
// disabled plays on the lowest enabled port, on a channel of its kind when
// its own does not exist; the instrument keeps the place it was given, so
// that the choice comes back with the port.
CMidiPortTable::ChannelMap CMidiPortTable::CollectFixed(const std::vector<CMidiInstrument*>& instruments,
                                                        BOOL bPercussion) const
{
    ChannelMap fixed;
    for (CMidiInstrument* pInstrument : instruments) {
        // Leaves out unused instruments, those that are not fixed and those of the other kind.
        if (!IsUsed(pInstrument) || !pInstrument->IsChannelFixed() || !pInstrument->IsPercussion() != !bPercussion)
            continue;
        // The fallback slot is -1 when the mask is empty; the GetPort test below keeps such a slot
        // from being indexed.
        const int nSlot = IsSlotEnabled(pInstrument->GetPort()) ? pInstrument->GetPort() : GetLowestEnabledSlot();
        int nChannel = pInstrument->GetChannel();
        if (nChannel > 15 && GetPort(nSlot) != nullptr) {
            // The starting value stands when the port has no channel of the wanted kind.
            nChannel = bPercussion ? CMidiInstrument::PERCUSSION_CHANNEL : 0;
            for (int c = 0; c < CMidiOutPort::CHANNEL_COUNT; ++c) {
                if (IsChannelOfKind(nSlot, c, bPercussion)) {
                    nChannel = c;
                    break;
                }
            }
        }
        // Several fixed instruments may share a place, and each keeps its own entry. The size of
        // the map can therefore exceed the number of channels taken.
        fixed.emplace(ChannelKey(nSlot, nChannel), pInstrument);
    }
    return fixed;
}

// Searches strictly after the given position. If channels 1 and 2 of slot 0 are of the kind and 1
// is fixed, a search from (0, 0) gives (0, 2). When nothing is left it returns FALSE and sets the
// position to (0, 0), so a caller that ignores the result goes on with that place.
BOOL CMidiPortTable::NextFreeChannel(ChannelKey& position, BOOL bPercussion, const ChannelMap& fixed) const
{
    for (int nSlot = std::max(position.first, 0); nSlot < GetPortCount(); ++nSlot) {
        if (!IsSlotEnabled(nSlot))
            continue;
        // Only the starting slot continues after the given channel; later slots are searched from
        // channel 0.
        for (int nChannel = nSlot == position.first ? position.second + 1 : 0; nChannel < CMidiOutPort::CHANNEL_COUNT;
             ++nChannel) {
            if (!IsChannelOfKind(nSlot, nChannel, bPercussion) || fixed.count(ChannelKey(nSlot, nChannel)) != 0)
                continue;
            position = ChannelKey(nSlot, nChannel);
            return TRUE;
        }
    }
    position = ChannelKey(0, 0);
    return FALSE;
}

CMidiPortTable::ChannelKey CMidiPortTable::FirstFreeChannel(BOOL bPercussion, const ChannelMap& fixed) const
{
    for (int nSlot = 0; nSlot < GetPortCount(); ++nSlot) {
        if (!IsSlotEnabled(nSlot))
            continue;
        for (int nChannel = 0; nChannel < CMidiOutPort::CHANNEL_COUNT; ++nChannel) {
            if (!IsChannelOfKind(nSlot, nChannel, bPercussion))
                continue;
            ChannelKey position(nSlot, nChannel);
            // The result is not needed: with no free channel the position becomes (0, 0), the same
            // answer as when no channel of the kind exists.
            if (fixed.count(position) != 0)
                NextFreeChannel(position, bPercussion, fixed);
            return position;
        }
    }
    return ChannelKey(0, 0);
}

// Gives each instrument a channel of its own. Allocate calls it only when the used instruments,
// fixed ones included, do not outnumber the channels. With channel 1 fixed, the next two melodic
// instruments get channels 0 and 2, if those are melodic.
BOOL CMidiPortTable::AllocateDirect(const std::vector<CMidiInstrument*>& instruments, BOOL bPercussion)
{
    const ChannelMap fixed = CollectFixed(instruments, bPercussion);
    ChannelKey position = FirstFreeChannel(bPercussion, fixed);
    for (CMidiInstrument* pInstrument : instruments) {
        if (!IsPlacedByAllocation(pInstrument, bPercussion))
            continue;
        MoveTo(pInstrument, position);
        // Moves on after each placement, so the search may fail after the last instrument; by then
        // the position is no longer used.
        NextFreeChannel(position, bPercussion, fixed);
    }
    return TRUE;
}

// Instruments with notes get a channel each, and those without share the one that follows. With 15
// channels, 14 instruments with notes and 3 without, the three share the last channel.
BOOL CMidiPortTable::AllocateByNotes(const std::vector<CMidiInstrument*>& instruments, BOOL bPercussion)
{
    const ChannelMap fixed = CollectFixed(instruments, bPercussion);
    ChannelKey position = FirstFreeChannel(bPercussion, fixed);
    for (CMidiInstrument* pInstrument : instruments) {
        if (!IsPlacedByAllocation(pInstrument, bPercussion) || !HasNotes(pInstrument))
            continue;
        MoveTo(pInstrument, position);
        NextFreeChannel(position, bPercussion, fixed);
    }
    for (CMidiInstrument* pInstrument : instruments) {
        // The first loop has already advanced to the next free channel, the extra one that
        // Allocate counted in before choosing this method.
        if (IsPlacedByAllocation(pInstrument, bPercussion) && !HasNotes(pInstrument))
            MoveTo(pInstrument, position);
    }
    return TRUE;
}

// Puts all percussion that is not fixed on a single channel, for when even sharing among
// instruments without notes needs too many.
BOOL CMidiPortTable::AllocateSharedPercussion(const std::vector<CMidiInstrument*>& instruments)
{
    const ChannelMap fixed = CollectFixed(instruments, TRUE);
    ChannelKey shared(-1, -1);
    if (!fixed.empty()) {
        // The map is sorted, so this is the lowest slot and channel that a fixed instrument holds;
        // joining it takes no further channel.
        shared = fixed.begin()->first;
    } else {
        for (int nSlot = 0; nSlot < GetPortCount() && shared.first < 0; ++nSlot) {
            for (int nChannel = 0; IsSlotEnabled(nSlot) && nChannel < CMidiOutPort::CHANNEL_COUNT; ++nChannel) {
                if (IsChannelOfKind(nSlot, nChannel, TRUE)) {
                    shared = ChannelKey(nSlot, nChannel);
                    break;
                }
            }
        }
    }
    // Still negative when no enabled port has a percussion channel. The instruments then keep
    // their places and the allocation fails.
    if (shared.first < 0)
        return FALSE;
    for (CMidiInstrument* pInstrument : instruments) {
        if (IsPlacedByAllocation(pInstrument, TRUE))
            MoveTo(pInstrument, shared);
    }
    return TRUE;
}

// Staves (or, without a staff, programs) are grouped at the finest level
// whose number of groups fits the free melodic channels; each group shares
// one channel.
BOOL CMidiPortTable::AllocateGrouped(const std::vector<CMidiInstrument*>& instruments)
{
    const ChannelMap fixed = CollectFixed(instruments, FALSE);
    // Subtracts one for each fixed instrument, also when two share a channel, so the estimate errs
    // on the low side.
    const int nAvailable = CountChannels(FALSE) - static_cast<int>(fixed.size());
    // The keys are, in order: group and program; group folded to a smaller range, and program;
    // group alone; program and transposition; program alone.
    ChannelMap levels[5];
    for (CMidiInstrument* pInstrument : instruments) {
        if (!IsPlacedByAllocation(pInstrument, FALSE) || !HasNotes(pInstrument))
            continue;
        const CStaff* pStaff = pInstrument->GetStaff();
        const int nProgram = pInstrument->GetProgram();
        // An instrument on a regular staff is grouped by that staff's index; one without a staff,
        // or on an ossia, is grouped by its program with the sign turned.
        const int nGroup = pStaff != nullptr && !pStaff->IsOssia() ? pStaff->GetRegularIndex() : -nProgram;
        levels[0].emplace(ChannelKey(nGroup, nProgram), pInstrument);
        levels[2].emplace(ChannelKey(nGroup, 0), pInstrument);
        levels[3].emplace(ChannelKey(nProgram, pInstrument->GetTranspose()), pInstrument);
        levels[4].emplace(ChannelKey(nProgram, 0), pInstrument);
    }
    // Tells how many group numbers each program can have. With 15 free channels and 4 programs it
    // is 3, so staff groups numbered from 0 make at most 3 * 4 = 12 keys. The inner limit prevents
    // a division by zero when no instrument has notes, the outer one a remainder by zero below.
    const int nGroupsOfLevel1 = std::max(1, nAvailable / std::max(1, CountDistinctKeys(levels[4])));
    for (const auto& [key, pInstrument] : levels[0])
        levels[1].emplace(ChannelKey(key.first % nGroupsOfLevel1, key.second), pInstrument);
    // Level 0 stands if no level fits. The placing loop then runs out of channels and reports the
    // failure.
    const ChannelMap* pChosen = &levels[0];
    for (const ChannelMap& level : levels) {
        if (CountDistinctKeys(level) <= nAvailable) {
            pChosen = &level;
            break;
        }
    }
    BOOL bResult = TRUE;
    ChannelKey position = FirstFreeChannel(FALSE, fixed);
    for (auto it = pChosen->begin(); it != pChosen->end(); ++it) {
        // Equal keys lie side by side in the map, so a change of key marks a new group and takes
        // the next channel. When none is left, the remaining instruments keep the places they had.
        if (it != pChosen->begin() && std::prev(it)->first != it->first && !NextFreeChannel(position, FALSE, fixed)) {
            bResult = FALSE;
            break;
        }
        MoveTo(it->second, position);
    }
    // Instruments without notes share the channel after the last group. If there is none they go
    // to (0, 0), and the result stays as it was.
    NextFreeChannel(position, FALSE, fixed);
    for (CMidiInstrument* pInstrument : instruments) {
        if (IsPlacedByAllocation(pInstrument, FALSE) && !HasNotes(pInstrument))
            MoveTo(pInstrument, position);
    }
    return bResult;
}

BOOL CMidiPortTable::Allocate(CMidi& midi)
{
    const std::vector<CMidiInstrument*> instruments = ListInstruments(midi);
    // Index 0 counts melodic and index 1 percussion instruments. Fixed ones are counted too,
    // because they occupy channels of the same kind.
    int nUsed[2] = {0, 0};
    int nWithNotes[2] = {0, 0};
    for (const CMidiInstrument* pInstrument : instruments) {
        const int nKind = pInstrument->IsPercussion() ? 1 : 0;
        nUsed[nKind] += IsUsed(pInstrument) ? 1 : 0;
        nWithNotes[nKind] += HasNotes(pInstrument) ? 1 : 0;
    }
    const int nMelodic = CountChannels(FALSE);
    const int nPercussion = CountChannels(TRUE);
    // Adds one channel for the instruments that are used but have no notes: 14 with notes among 18
    // used need 15 channels, while 14 among 14 need 14.
    const auto fitsByNotes = [](int nNotes, int nUsers, int nChannels) {
        return nNotes + (nNotes < nUsers ? 1 : 0) <= nChannels;
    };
    BOOL bMelodic;
    if (nUsed[0] <= nMelodic)
        bMelodic = AllocateDirect(instruments, FALSE);
    else if (fitsByNotes(nWithNotes[0], nUsed[0], nMelodic))
        bMelodic = AllocateByNotes(instruments, FALSE);
    else
        bMelodic = AllocateGrouped(instruments);
    BOOL bPercussion;
    if (nUsed[1] <= nPercussion)
        bPercussion = AllocateDirect(instruments, TRUE);
    else if (fitsByNotes(nWithNotes[1], nUsed[1], nPercussion))
        bPercussion = AllocateByNotes(instruments, TRUE);
    else
        bPercussion = AllocateSharedPercussion(instruments);
    // Both kinds have been placed by now, so a failure in one does not keep the other from being
    // allocated.
    return bMelodic && bPercussion;
}

// Counts its calls for each instrument, and only the first one places it; each later call needs a
// Release of its own. Only a null instrument gives FALSE.
BOOL CMidiPortTable::Acquire(CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return FALSE;
    if (const auto found = m_active.find(pInstrument); found != m_active.end()) {
        ++found->second;
        return TRUE;
    }
    // A fixed instrument goes where it says, even to a disabled port or a channel already in use.
    if (pInstrument->IsChannelFixed()) {
        Place(pInstrument->GetPort(), pInstrument->GetChannel(), pInstrument);
        return TRUE;
    }
    for (int nSlot = 0; nSlot < GetPortCount(); ++nSlot) {
        for (int nChannel = 0; IsSlotEnabled(nSlot) && nChannel < CMidiOutPort::CHANNEL_COUNT; ++nChannel) {
            // A channel is free while its program is PROGRAM_FREE. Place overwrites that value and
            // the last Release restores it.
            if (IsChannelOfKind(nSlot, nChannel, pInstrument->IsPercussion())
                && GetChannelState(nSlot, nChannel)->program == tagMidiChannelState::PROGRAM_FREE) {
                Place(nSlot, nChannel, pInstrument);
                return TRUE;
            }
        }
    }
    // With no free channel of the kind the instrument shares the first place of the table,
    // whatever plays there.
    Place(0, 0, pInstrument);
    return TRUE;
}

// Does nothing for an inactive instrument, and only lowers the count until the last user lets go.
void CMidiPortTable::Release(CMidiInstrument* pInstrument)
{
    const auto found = m_active.find(pInstrument);
    if (found == m_active.end() || --found->second > 0)
        return;
    m_active.erase(found);
    // The entry is looked up under the instrument's present port and channel, so these must still
    // match the pair under which Place or MoveInstrument recorded it.
    const ChannelKey key(pInstrument->GetPort(), pInstrument->GetChannel());
    const auto users = m_channelUsers.equal_range(key);
    for (auto it = users.first; it != users.second; ++it) {
        if (it->second == pInstrument) {
            m_channelUsers.erase(it);
            break;
        }
    }
    // Another instrument may still play on this channel, so it is marked free only when its last
    // user has gone.
    if (m_channelUsers.count(key) == 0) {
        if (tagMidiChannelState* pState = FindChannelState(key.first, key.second))
            pState->program = tagMidiChannelState::PROGRAM_FREE;
    }
}

// Drops the instrument whatever its count. It compares addresses and reads nothing from the
// instrument, so it walks all entries instead of asking for the place.
void CMidiPortTable::Forget(const CMidiInstrument* pInstrument)
{
    m_active.erase(const_cast<CMidiInstrument*>(pInstrument));
    for (auto it = m_channelUsers.begin(); it != m_channelUsers.end();) {
        if (it->second != pInstrument) {
            ++it;
            continue;
        }
        // Copied because erasing the entry destroys the key that is still needed below.
        const ChannelKey key = it->first;
        it = m_channelUsers.erase(it);
        if (m_channelUsers.count(key) == 0) {
            if (tagMidiChannelState* pState = FindChannelState(key.first, key.second))
                pState->program = tagMidiChannelState::PROGRAM_FREE;
        }
    }
}

BOOL CMidiPortTable::AcquireAll(CMidi& midi)
{
    // Runs before the places are read. A FALSE is returned at the end, but the instruments are
    // placed all the same.
    const BOOL bValid = midi.ValidateInstrumentAllocation();
    for (CMidiInstrument* pInstrument : ListInstruments(midi)) {
        // Instruments that are already active are skipped and their count is not raised, unlike
        // with Acquire.
        if (IsUsed(pInstrument) && !IsActive(pInstrument))
            Place(pInstrument->GetPort(), pInstrument->GetChannel(), pInstrument);
    }
    return bValid;
}

// Takes one from each count, so an instrument acquired more often stays active.
void CMidiPortTable::ReleaseAll(CMidi& midi)
{
    for (CMidiInstrument* pInstrument : ListInstruments(midi))
        Release(pInstrument);
}

BOOL CMidiPortTable::IsActive(const CMidiInstrument* pInstrument) const
{
    return pInstrument != nullptr && m_active.count(const_cast<CMidiInstrument*>(pInstrument)) != 0;
}

int CMidiPortTable::GetActiveCount(const CMidiInstrument* pInstrument) const
{
    const auto found = m_active.find(const_cast<CMidiInstrument*>(pInstrument));
    return found != m_active.end() ? found->second : 0;
}

// Makes an inactive instrument active at the given place. With a null instrument it only marks the
// channel free and leaves the recorded users alone.
void CMidiPortTable::Place(int nSlot, int nChannel, CMidiInstrument* pInstrument)
{
    tagMidiChannelState* pState = FindChannelState(nSlot, nChannel);
    if (pInstrument == nullptr) {
        if (pState != nullptr)
            pState->program = tagMidiChannelState::PROGRAM_FREE;
        return;
    }
    pInstrument->SetPort(nSlot);
    pInstrument->SetChannel(nChannel);
    // A place outside the table has no state to fill; the instrument is still recorded there and
    // counts as active.
    if (pState != nullptr)
        FillChannelState(*pState, *pInstrument);
    pInstrument->SendSetup();
    // Sets the count rather than raising it, and the next line adds an entry each time. Callers
    // must therefore check first that the instrument is not active.
    m_active[pInstrument] = 1;
    m_channelUsers.emplace(ChannelKey(nSlot, nChannel), pInstrument);
}

// Returns a copy, so the caller's loop is not disturbed if the recorded users change meanwhile.
std::vector<CMidiInstrument*> CMidiPortTable::GetChannelUsers(int nSlot, int nChannel) const
{
    std::vector<CMidiInstrument*> users;
    const auto range = m_channelUsers.equal_range(ChannelKey(nSlot, nChannel));
    for (auto it = range.first; it != range.second; ++it)
        users.push_back(it->second);
    return users;
}

// Changes the place of an active or inactive instrument and keeps its count. The target must exist
// but need not be enabled or free.
BOOL CMidiPortTable::MoveInstrument(CMidiInstrument* pInstrument, int nSlot, int nChannel)
{
    if (pInstrument == nullptr || nSlot < 0 || nSlot >= GetPortCount() || nChannel < 0
        || nChannel >= CMidiOutPort::CHANNEL_COUNT)
        return FALSE;
    const ChannelKey oldKey(pInstrument->GetPort(), pInstrument->GetChannel());
    const ChannelKey newKey(nSlot, nChannel);
    const BOOL bActive = IsActive(pInstrument);
    if (bActive) {
        // The engine is told to reroute only when the place really changes.
        if (oldKey != newKey)
            MidiMessageLocked(MakeAddressCommand(ENGINE_REROUTE, MakeChannelAddress(oldKey.first, oldKey.second),
                                                 MakeChannelAddress(nSlot, nChannel)),
                              0);
        // Comes before the new port and channel are set, so that the notes are ended while the
        // instrument still names its old place.
        pInstrument->AllNotesOff();
        const auto users = m_channelUsers.equal_range(oldKey);
        for (auto it = users.first; it != users.second; ++it) {
            if (it->second == pInstrument) {
                m_channelUsers.erase(it);
                break;
            }
        }
        m_channelUsers.emplace(newKey, pInstrument);
    }
    // The channel decides the kind: moving to a percussion channel makes the instrument
    // percussion, and moving away from one makes it melodic.
    pInstrument->SetPercussion(m_ports[static_cast<size_t>(nSlot)].IsPercussionChannel(nChannel));
    pInstrument->SetPort(nSlot);
    pInstrument->SetChannel(nChannel);
    // Sent after the setters, so the setup goes to the new place. An inactive instrument gets its
    // setup when it is acquired.
    if (bActive)
        pInstrument->SendSetup();
    return TRUE;
}

// Gives null for an inactive or null instrument, or one placed outside the table; the volume, pan
// and transpose setters then do nothing.
tagMidiChannelState* CMidiPortTable::FindActiveState(const CMidiInstrument* pInstrument)
{
    return IsActive(pInstrument) ? FindChannelState(pInstrument->GetPort(), pInstrument->GetChannel()) : nullptr;
}

// Ends each write to a channel state. All instruments on the channel read the new values first,
// and the console is notified after that.
void CMidiPortTable::FinishChannelWrite(const CMidiInstrument* pInstrument, int nHint)
{
    RefreshChannel(pInstrument->GetPort(), pInstrument->GetChannel());
    NotifyMidiConsole(nHint);
}

void CMidiPortTable::SetChannelVolume(int nVolume, CMidiInstrument* pInstrument)
{
    if (tagMidiChannelState* pState = FindActiveState(pInstrument)) {
        // The value goes into the channel state only; the instrument takes it over when the
        // channel is refreshed.
        pState->volume = nVolume;
        FinishChannelWrite(pInstrument, MIDI_CONSOLE_HINT_VOLUME);
    }
}

void CMidiPortTable::SetChannelPan(int nPan, CMidiInstrument* pInstrument)
{
    if (tagMidiChannelState* pState = FindActiveState(pInstrument)) {
        pState->pan = nPan;
        FinishChannelWrite(pInstrument, MIDI_CONSOLE_HINT_PAN);
    }
}

void CMidiPortTable::SetChannelTranspose(int nTranspose, CMidiInstrument* pInstrument)
{
    if (tagMidiChannelState* pState = FindActiveState(pInstrument)) {
        pState->transpose = static_cast<signed char>(nTranspose);
        FinishChannelWrite(pInstrument, MIDI_CONSOLE_HINT_TRANSPOSE);
    }
}

void CMidiPortTable::SetChannelProgram(int nProgram, CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return;
    if (tagMidiChannelState* pState = FindActiveState(pInstrument)) {
        pState->program = static_cast<BYTE>(nProgram);
        FinishChannelWrite(pInstrument, MIDI_CONSOLE_HINT_PROGRAM);
        return;
    }
    // Programs are part of the grouping keys in AllocateGrouped, so a change can alter who shares
    // a channel. An inactive instrument therefore has its whole document allocated anew.
    if (CMidi* pMidi = pInstrument->GetMidi())
        Allocate(*pMidi);
    NotifyMidiConsole(MIDI_CONSOLE_HINT_PROGRAM);
}

// Works against the direction of the other setters: the instrument's own values overwrite the
// channel state, and the other users of the channel then read them.
void CMidiPortTable::TakeSettings(CMidiInstrument* pInstrument)
{
    tagMidiChannelState* pState = FindActiveState(pInstrument);
    if (pState == nullptr)
        return;
    FillChannelState(*pState, *pInstrument);
    pInstrument->SendSetup();
    FinishChannelWrite(pInstrument, MIDI_CONSOLE_HINT_PROGRAM);
}

void CMidiPortTable::FillChannelState(tagMidiChannelState& state, const CMidiInstrument& instrument)
{
    state.program = static_cast<BYTE>(instrument.GetProgram());
    state.transpose = static_cast<signed char>(instrument.GetTranspose());
    state.pan = instrument.GetPan();
    state.volume = instrument.GetVolume();
}

void CMidiPortTable::RefreshChannel(int nSlot, int nChannel)
{
    // Loops over a copy of the users, so a change to the records during the reads does no harm to
    // the loop.
    for (CMidiInstrument* pInstrument : GetChannelUsers(nSlot, nChannel))
        pInstrument->ReadChannelState();
}

BOOL CMidiPortTable::ApplyPorts(const std::vector<CMidiOutPort>& ports, DWORD dwEnabledMask)
{
    RebuildAllMidiLinks();
    std::vector<CMidiOutPort> applied = ports;
    for (CMidiOutPort& port : applied) {
        // Carries the channel maps over from the old port of the same slot. This has to happen
        // before m_ports is replaced, since GetPort still looks in the old list; a slot that is
        // new keeps the maps it came with.
        if (const CMidiOutPort* pOld = GetPort(port.GetSlot()))
            port.SetChannelMaps(pOld->GetChannelMaps());
    }
    m_ports = std::move(applied);
    // If the echo does not stop, the new ports are already in place but the mask, the outputs and
    // the console are left as they were.
    if (!StopEcho())
        return FALSE;
    m_dwEnabledMask = dwEnabledMask;
    EnableSound(m_dwEnabledMask);
    StartEchoOverPorts();
    RefreshMidiConsole();
    return TRUE;
}

DWORD CMidiPortTable::GetChannelColor(int nChannel)
{
    const IPropertiesOwner* pSettings = GetSettings();
    // The channel wraps at 16, so 17 reads the colour of channel 1 and the number stays within the
    // 16 settings.
    const UINT nId = PROPERTY_CHANNEL_COLORS + static_cast<UINT>(nChannel & 0xF);
    return pSettings != nullptr ? pSettings->GetVisibleDword(nId) : 0;
}

// PrepareEngine calls this right after enabling the outputs, so the levels reach them before a
// playback starts.
void CMidiPortTable::SendPortVolumes() const
{
    for (const CMidiOutPort& port : m_ports) {
        if (port.IsInMask(m_dwEnabledMask))
            port.SendLevels();
    }
}

} // namespace tv
