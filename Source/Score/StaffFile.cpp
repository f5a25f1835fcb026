// A staff's ZUZ record: its fields, voice instrument settings and the links
// made when a file is loaded.

#include "Score/Staff.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/LoadedObjects.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tv {

namespace {

// Voice blocks from this version on; volume, pan, mute and solo from 527;
// the byte announcing volume and pan from 530.
constexpr WORD ZUZ_VERSION_VOICE_INSTRUMENTS = 521;
constexpr WORD ZUZ_VERSION_VOICE_MIXER = 527;
constexpr WORD ZUZ_VERSION_VOICE_PRESENCE = 530;

// Bits of the presence byte: 1 for volume, 2 for pan, so 3 announces both and 0 neither.
constexpr BYTE VOICE_HAS_VOLUME = 0x1;
constexpr BYTE VOICE_HAS_PAN = 0x2;

// Fields carry no names, so their order and sizes must match WriteVoiceSettings exactly; one byte
// too many or too few would shift all that follows. Fields the version does not have are left as
// the caller passed them.
void ReadVoiceSettings(CZuzReader& reader, tagVoiceInstrumentSettings& voice)
{
    voice.port = reader.ReadInt(4);
    voice.channel = static_cast<BYTE>(reader.ReadInt(1));
    voice.channelFixed = static_cast<BYTE>(reader.ReadInt(1));
    voice.transpose = reader.ReadInt(4);
    voice.program = static_cast<BYTE>(reader.ReadInt(1));
    const WORD wVersion = reader.GetVersion();
    if (wVersion < ZUZ_VERSION_VOICE_MIXER)
        return;
    // Versions 527 to 529 have no presence byte but do store both values, so both bits are
    // assumed. A voice then takes 15 bytes: 11 up to the program, then volume, pan, mute and solo.
    const BYTE presence =
        wVersion >= ZUZ_VERSION_VOICE_PRESENCE ? static_cast<BYTE>(reader.ReadInt(1)) : static_cast<BYTE>(VOICE_HAS_VOLUME | VOICE_HAS_PAN);
    if ((presence & VOICE_HAS_VOLUME) != 0) {
        voice.volume = static_cast<BYTE>(reader.ReadInt(1));
        voice.volumeSet = 1;
    }
    if ((presence & VOICE_HAS_PAN) != 0) {
        voice.pan = static_cast<BYTE>(reader.ReadInt(1));
        voice.panSet = 1;
    }
    voice.mute = static_cast<BYTE>(reader.ReadInt(1)) != 0;
    voice.solo = static_cast<BYTE>(reader.ReadInt(1)) != 0;
}

// Writes the layout of version 530 without asking for a version, so the file must state at least
// that for ReadVoiceSettings to expect the presence byte. A voice takes 14 bytes, plus one each
// for a volume or pan that is set.
void WriteVoiceSettings(CZuzWriter& writer, const tagVoiceInstrumentSettings& voice)
{
    writer.WriteInt(voice.port, 4);
    writer.WriteInt(voice.channel, 1);
    writer.WriteInt(voice.channelFixed, 1);
    writer.WriteInt(voice.transpose, 4);
    writer.WriteInt(voice.program, 1);
    const int nPresence = (voice.volumeSet ? VOICE_HAS_VOLUME : 0) | (voice.panSet ? VOICE_HAS_PAN : 0);
    writer.WriteInt(nPresence, 1);
    if (voice.volumeSet)
        writer.WriteInt(voice.volume, 1);
    if (voice.panSet)
        writer.WriteInt(voice.pan, 1);
    writer.WriteInt(voice.mute ? 1 : 0, 1);
    writer.WriteInt(voice.solo ? 1 : 0, 1);
}

} // namespace

// Writes the staff's record with other objects named by id, then the records of its spanners. Read
// must take the fields in this same order.
void CStaff::Write(CZuzWriter& writer, BOOL bCopy) const
{
    writer.BeginRecord(GetTag(), GetObjectId());
    const CPart* pPart = GetPart();
    // Id 0 stands for no part here, and below for an empty measure slot.
    writer.WriteInt(pPart != nullptr ? pPart->GetObjectId() : 0, 4);
    writer.WriteInt(m_nIndex, 4);
    writer.WriteString(m_strName, TEXT_ENCODING_UTF8);
    writer.WriteString(m_strAbbreviation, TEXT_ENCODING_UTF8);
    writer.WriteInt(m_nFlags, 4);
    writer.WriteInt(m_nTemplateIndex, 4);
    writer.WriteInt(m_nKind, 1);
    for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice)
        WriteVoiceSettings(writer, GetWrittenVoiceSettings(nVoice));
    WritePercussionMap(m_percussionMap, writer);
    // The loop runs on the same two-byte number that is written, so the count and the ids after it
    // agree. Read takes both back with a single ReadIntArray.
    const int nMeasures = GetMeasureCount() & 0xFFFF;
    writer.WriteInt(nMeasures, 2);
    for (int k = 0; k < nMeasures; ++k) {
        const CMeasure* pMeasure = m_measures[static_cast<size_t>(k)];
        // An empty slot still gets its id of 0; leaving it out would move the later measures one
        // place forward on loading.
        writer.WriteInt(pMeasure != nullptr ? pMeasure->GetObjectId() : 0, 4);
    }
    // A spanner that lost an end it needs (a tie without one of its heads)
    // is left out: its record could not name it.
    const auto written = [bCopy](const CLongChunkData& spanner) {
        // Used for the id list and again for the records, so both name the same spanners. With
        // bCopy a spanner must also carry a copy mark.
        return spanner.IsComplete() && (!bCopy || spanner.IsCopyMarked());
    };
    std::vector<int> spannerIds;
    for (const auto& pSpanner : m_spanners) {
        if (written(*pSpanner))
            spannerIds.push_back(pSpanner->GetObjectId());
    }
    WriteIntArray(writer, spannerIds);
    writer.EndRecord();
    for (const auto& pSpanner : m_spanners) {
        if (written(*pSpanner))
            pSpanner->WriteRecord(writer);
    }
}

// Restores the plain fields and keeps the part, measures and spanners as bare ids. The pointers
// follow through LinkReference, one object at a time, and PostLoad finishes the work.
void CStaff::Read(CZuzReader& reader)
{
    // The index is built from the id lists that are about to be replaced, so an old one would
    // point to wrong slots.
    m_pLinkIndex.reset();
    ResizeReferenceLists(3);
    GetReferenceList(PART_ID_LIST).assign(1, reader.ReadInt(4));
    m_nIndex = reader.ReadInt(4);
    reader.ReadString(m_strName, TEXT_ENCODING_UTF8);
    reader.ReadString(m_strAbbreviation, TEXT_ENCODING_UTF8);
    m_nFlags = reader.ReadInt(4);
    m_nTemplateIndex = reader.ReadInt(4);
    m_nKind = static_cast<BYTE>(reader.ReadInt(1));
    if (reader.GetVersion() >= ZUZ_VERSION_VOICE_INSTRUMENTS) {
        for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice) {
            tagVoiceInstrumentSettings voice;
            ReadVoiceSettings(reader, voice);
            SetVoiceSettings(nVoice, voice);
        }
    }
    if (reader.GetVersion() >= ZUZ_VERSION_FULL_PERCUSSION_MAP) {
        ReadPercussionMap(m_percussionMap, reader);
    } else {
        // Older versions have one map for all staves, kept by the reader. It is copied only when
        // its size is exactly that of PercussionMap; otherwise the staff keeps the map it has.
        const std::vector<BYTE>& shared = reader.GetSharedPercussionMap();
        if (shared.size() == sizeof(PercussionMap))
            std::memcpy(&m_percussionMap, shared.data(), sizeof(PercussionMap));
    }
    std::vector<int> measureIds;
    reader.ReadIntArray(measureIds);
    // One null slot per id: slot i waits for the measure whose id stands at place i of the list.
    m_measures.assign(measureIds.size(), nullptr);
    GetReferenceList(MEASURE_ID_LIST) = std::move(measureIds);
    reader.ReadIntArray(GetReferenceList(SPANNER_ID_LIST));
}

void CStaff::SetPendingPartId(int nId)
{
    EnsureReferenceLists(3);
    GetReferenceList(PART_ID_LIST).assign(1, nId);
}

// The id and its null slot are added together to keep list and slots in step, and the index is
// dropped because it does not know the new id.
void CStaff::AddPendingMeasureId(int nId)
{
    EnsureReferenceLists(3);
    m_pLinkIndex.reset();
    GetReferenceList(MEASURE_ID_LIST).push_back(nId);
    m_measures.push_back(nullptr);
}

void CStaff::AddPendingSpannerId(int nId)
{
    EnsureReferenceLists(3);
    m_pLinkIndex.reset();
    GetReferenceList(SPANNER_ID_LIST).push_back(nId);
}

// Offered one loaded object, connects it if this staff listed its id, and ignores it otherwise.
// Measures and the part are merely pointed to, while spanners pass into the staff's ownership.
void CStaff::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    const auto& lists = GetReferenceLists();
    if (lists.size() <= SPANNER_ID_LIST)
        return;
    const int nId = pObject->GetObjectId();
    if (auto* pMeasure = TagCast<CMeasure>(pObject)) {
        const auto& slots = GetLinkIndex().measureSlots;
        const auto it = slots.find(nId);
        // Only a measure that names this staff in turn takes a slot, so
        // that no measure of a damaged file sits in two staves.
        const auto& measureLists = pMeasure->GetReferenceLists();
        const bool bNamesThis = measureLists.size() > CMeasure::STAFF_ID_LIST
                                && !measureLists[CMeasure::STAFF_ID_LIST].empty()
                                && measureLists[CMeasure::STAFF_ID_LIST][0] == GetObjectId();
        // The slot must still be empty, so the first measure to claim it stays and a later one
        // with the same id is turned away.
        if (it != slots.end() && bNamesThis && it->second < m_measures.size() && m_measures[it->second] == nullptr)
            SetMeasureAt(static_cast<int>(it->second), pMeasure);
    } else if (auto* pPart = TagCast<CPart>(pObject);
               pPart != nullptr && m_pOwner == nullptr && nId == lists[PART_ID_LIST].front()) {
        m_pOwner = pPart->GetSystemManager();
    } else if (auto* pSpanner = TagCast<CLongChunkData>(pObject)) {
        // Only a spanner that names this staff in turn: one whose staff is
        // missing stays with the load, which frees it.
        const auto& spannerLists = pSpanner->GetReferenceLists();
        const bool bNamesThis = !spannerLists.empty() && !spannerLists[CLongChunkData::STAFF_ID_LIST].empty()
                                && spannerLists[CLongChunkData::STAFF_ID_LIST][0] == GetObjectId();
        tagLinkIndex& index = GetLinkIndex();
        // The id must be listed and not yet held, which keeps a spanner from being added twice. It
        // is entered as held only after Take has really handed it over.
        if (bNamesThis && index.listedSpanners.count(nId) != 0 && index.heldSpanners.count(nId) == 0) {
            if (std::unique_ptr<CLongChunkData> pTaken = load.Take(pSpanner)) {
                AddSpanner(std::move(pTaken));
                index.heldSpanners.insert(nId);
            }
        }
    }
}

// Built on first use and kept until the id lists change, which saves a search through the lists
// for each object offered.
CStaff::tagLinkIndex& CStaff::GetLinkIndex()
{
    if (!m_pLinkIndex) {
        m_pLinkIndex = std::make_unique<tagLinkIndex>();
        const auto& lists = GetReferenceLists();
        const auto& measureIds = lists[MEASURE_ID_LIST];
        // emplace keeps the first entry for a repeated id. With ids 7, 9, 7 the map holds 7 at
        // slot 0 and 9 at slot 1; slot 2 stays null until PostLoad calls FillMissingMeasures.
        for (size_t i = 0; i < measureIds.size(); ++i)
            m_pLinkIndex->measureSlots.emplace(measureIds[i], i);
        m_pLinkIndex->listedSpanners.insert(lists[SPANNER_ID_LIST].begin(), lists[SPANNER_ID_LIST].end());
        // Spanners already owned count as held, so an index rebuilt in the middle of a load does
        // not take them again.
        for (const auto& pSpanner : m_spanners)
            m_pLinkIndex->heldSpanners.insert(pSpanner->GetObjectId());
    }
    return *m_pLinkIndex;
}

// To be called once linking is over: it drops the index and fills the slots no measure has claimed
// before the spanners are refreshed and anchored.
void CStaff::PostLoad()
{
    m_pLinkIndex.reset();
    FillMissingMeasures();
    RefreshSpanners();
    UpdateSpannerAnchors();
    // Loaded into a score that has its MIDI document: the voices play on
    // instruments of its set from the start.
    if (GetInstrumentSet() != nullptr) {
        // Called for its effect alone; the returned instrument is not needed here.
        for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice)
            GetVoiceInstrument(nVoice);
    }
}

void CStaff::CollectInto(CScoreObjectList& objects)
{
    CScoreObject::CollectInto(objects);
    for (const auto& pSpanner : m_spanners)
        pSpanner->CollectInto(objects);
}

} // namespace tv
