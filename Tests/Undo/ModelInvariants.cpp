// The model's invariants, checked by walking the score from its parts down.

#include "ModelInvariants.h"

#include "MIDI/MidiAccelerando.h"
#include "MIDI/MidiCrescendo.h"
#include "MIDI/MidiFermata.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSlur.h"
#include "MIDI/MidiTremolo.h"
#include "MIDI/MidiTrill.h"
#include "MIDI/MidiVelocityAsMod.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynamicCommonChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TempoChunk.h"
#include "Score/TieChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TrillChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace tv {
namespace {

// Objects made at run time and never written (spanner views, visiting
// events) carry tags ending in '~'; their ids need not be unique.
BOOL IsRuntimeTag(LONG tag)
{
    // Tag() below unpacks a tag high byte first, so the low byte holds the last character. A tag
    // of 0x6162637E reads "abc~": the mask leaves 0x7E, which is '~', and the object counts as a
    // runtime one.
    return (static_cast<DWORD>(tag) & 0xFF) == '~';
}

// Works in two stages. WalkPart goes down from a part through staves, systems, measures, events,
// voices and heads, checks the links it passes and fills the member sets; the Check methods then
// compare pointers held elsewhere in the model with those sets. The sets are never cleared, so a
// walk object serves for one Run: a second would find the first part already in m_live and report
// it as being in two lists.
class CInvariantWalk {
public:
    explicit CInvariantWalk(CScore& score) : m_score(score) {}

    // Uses the same walk as Run but drops the failure text. WalkPart stops visiting systems once a
    // failure is set, so the counts are complete just for a score whose walk finds nothing wrong.
    // Counting from the m_live set gives a barline shared by two systems a count of one.
    std::map<LONG, int> Count()
    {
        for (int p = 0; p < m_score.GetPartCount(); ++p)
            WalkPart(*m_score.GetPart(p));
        std::map<LONG, int> counts;
        for (const CScoreObject* pObject : m_live) {
            // An arpeggio is judged by the event it belongs to, so both are counted or both left
            // out. For an object that is neither, pEvent stays null and the voice test does not
            // apply.
            const auto* pEvent = TagCast<CVerticalEventChunk>(pObject);
            if (const auto* pArpeggio = TagCast<CArpeggioChunk>(pObject))
                pEvent = pArpeggio->GetVerticalEvent();
            // The staff's record leaves out a spanner that lost an end it
            // needs (CStaff::Write).
            const auto* pSpanner = TagCast<CLongChunkData>(pObject);
            // A null pointer means that the rule does not concern the object. A note head passes
            // on its tag alone; an event without voices fails the second test, and an incomplete
            // spanner the third.
            if (!IsRuntimeTag(pObject->GetTag()) && (pEvent == nullptr || pEvent->HasVoices())
                && (pSpanner == nullptr || pSpanner->IsComplete()))
                ++counts[pObject->GetTag()];
        }
        return counts;
    }

    // The walk has to come first, because the later checks look pointers up in the sets it fills.
    // They are skipped after a failure: a walk that stopped at system 2 has not met the chunks of
    // system 3, and a live marker there would look gone.
    std::string Run()
    {
        for (int p = 0; p < m_score.GetPartCount() && m_failure.empty(); ++p)
            WalkPart(*m_score.GetPart(p));
        // Spanners wait until the walk has covered the parts, since their markers and stems are
        // met in the measures, after the staff that lists the spanners.
        for (const CLongChunkData* pSpanner : m_spanners) {
            if (m_failure.empty())
                CheckSpannerEnds(*pSpanner);
        }
        if (m_failure.empty())
            CheckContextLinks();
        if (m_failure.empty())
            CheckRhythmFlags();
        if (m_failure.empty())
            CheckPlaybackGroups();
        if (m_failure.empty())
            CheckLayout();
        return m_failure;
    }

private:
    // Keeps the first failure and ignores later ones, so callers may carry on after it without
    // hiding the original cause. The invariant's name comes before the colon, as in "ids: id 7 of
    // ...".
    void Fail(const char* pszInvariant, const std::string& strWhere)
    {
        if (m_failure.empty())
            m_failure = std::string(pszInvariant) + ": " + strWhere;
    }

    // Every object is met once and its id is its own.
    void Meet(const CScoreObject* pObject, const std::string& strWhere)
    {
        // The insertion doubles as the test: it reports false when the pointer was met before.
        // Returning then keeps an object from also clashing with its own id below. The pointer
        // must not be null, since its tag is read next.
        if (!m_live.insert(pObject).second) {
            Fail("ownership", strWhere + " is in two lists");
            return;
        }
        // A runtime object is in m_live by now, so links to it still count as live; it just claims
        // no id.
        if (IsRuntimeTag(pObject->GetTag()))
            return;
        // Ids share one space across all object types, so a staff and a note with the same id
        // clash. emplace leaves an existing entry alone, which is why it->second still describes
        // the first holder.
        const auto [it, bNew] = m_ids.emplace(pObject->GetObjectId(), strWhere);
        if (!bNew)
            Fail("ids", "id " + std::to_string(pObject->GetObjectId()) + " of " + strWhere + " is also that of "
                            + it->second);
    }

    static std::string Tag(LONG tag)
    {
        std::string s;
        // Shifts of 24, 16, 8 and 0 take the characters from the high byte down: 0x61626364
        // becomes "abcd".
        for (int nShift = 24; nShift >= 0; nShift -= 8)
            s += static_cast<char>((static_cast<DWORD>(tag) >> nShift) & 0xFF);
        return s;
    }

    // Goes over the staves first, then over the systems. The staff pass proves that each staff
    // lists as many measures as there are systems, which the system pass needs before it indexes a
    // staff by system number.
    void WalkPart(CPart& part)
    {
        Meet(&part, "part " + std::to_string(part.GetObjectId()));
        CSystemManager& manager = *part.GetSystemManager();
        const int nStaves = manager.GetStaffCount();
        for (int s = 0; s < nStaves; ++s) {
            CStaff* pStaff = manager.GetStaff(s);
            Meet(pStaff, "staff " + std::to_string(s));
            if (pStaff->GetPart() != &part)
                Fail("ownership", "staff " + std::to_string(s) + " names another part");
            // Each staff needs one entry per system, even where an ossia has no measure: with 5
            // systems it lists 5 entries, some of which may be null.
            if (pStaff->GetMeasureCount() != manager.GetSystemCount())
                Fail("grid", "staff " + std::to_string(s) + " lists " + std::to_string(pStaff->GetMeasureCount())
                                 + " measures for " + std::to_string(manager.GetSystemCount()) + " systems");
            for (const auto& pSpanner : pStaff->GetSpanners()) {
                Meet(pSpanner.get(), "spanner " + Tag(pSpanner->GetTag()) + " " + std::to_string(pSpanner->GetObjectId()));
                if (pSpanner->GetStaff() != pStaff)
                    Fail("ownership", "spanner " + std::to_string(pSpanner->GetObjectId()) + " names another staff");
                m_spanners.push_back(pSpanner.get());
            }
        }
        // The failure test in the condition matters for the first round too: after a count
        // mismatch above, pStaff->GetMeasure(k) could be asked for an entry that the staff does
        // not have.
        for (int k = 0; k < manager.GetSystemCount() && m_failure.empty(); ++k) {
            CSystem* pSystem = manager.GetSystem(k);
            const std::string strSystem = "system " + std::to_string(k);
            Meet(pSystem, strSystem);
            // Barlines and time signatures are shared by neighbouring systems.
            for (CBarlineChunk* pBarline : {pSystem->GetLeftBarline(), pSystem->GetRightBarline()}) {
                // The right barline of system 0 can be the left barline of system 1. m_shared lets
                // just the first sighting through to Meet, which would otherwise report the second
                // as an ownership failure.
                if (pBarline != nullptr && m_shared.insert(pBarline).second)
                    Meet(pBarline, strSystem + " barline");
            }
            if (const CTimeSignatureChunk* pMeter = pSystem->GetTimeSignature()) {
                // Passes through the same filter, so a time signature that holds for several
                // systems is met at the first of them.
                if (m_shared.insert(pMeter).second)
                    Meet(pMeter, strSystem + " time signature");
            }
            if (pSystem->GetMeasureCount() != nStaves) {
                Fail("grid", strSystem + " holds " + std::to_string(pSystem->GetMeasureCount()) + " measures for "
                                 + std::to_string(nStaves) + " staves");
                // Leaves before the loop below asks the system for nStaves measures that it may
                // not hold.
                return;
            }
            for (int s = 0; s < nStaves; ++s) {
                CMeasure* pMeasure = pSystem->GetMeasure(s);
                CStaff* pStaff = manager.GetStaff(s);
                const std::string strMeasure = "measure of staff " + std::to_string(s) + ", " + strSystem;
                // The same cell is reached by two routes, entry s of system k and entry k of staff
                // s, and both must give the same pointer. Two nulls agree here; whether the gap is
                // allowed is decided next.
                if (pStaff->GetMeasure(k) != pMeasure)
                    Fail("grid", strMeasure + " is not the staff's");
                if (pMeasure == nullptr) {
                    // Only an ossia staff may have no measure in a system. Either way the null is
                    // skipped before anything is read through it.
                    if (!pStaff->IsOssia())
                        Fail("grid", strMeasure + " is missing");
                    continue;
                }
                if (pMeasure->GetSystem() != pSystem || pMeasure->GetStaff() != pStaff)
                    Fail("ownership", strMeasure + " names another system or staff");
                Meet(pMeasure, strMeasure);
                WalkMeasure(*pMeasure, strMeasure);
            }
        }
    }

    void WalkMeasure(CMeasure& measure, const std::string& strMeasure)
    {
        // Kept for the context and rhythm checks, which compare measures with clefs, keys and
        // systems that may be met later in the walk.
        m_measures.push_back(&measure);
        // A key signature is in no chunk list: the measure where it stands
        // holds it.
        if (measure.StartsKeySignature())
            Meet(measure.GetKeySignature(), "key signature of " + strMeasure);
        // Starts at the lowest int so that the first chunk passes whatever its position. Equal
        // positions are in order: 0, 480, 480 passes, while 480 followed by 240 fails.
        int nPosition = std::numeric_limits<int>::min();
        for (const auto& pChunk : measure.GetChunks()) {
            const std::string strChunk = Tag(pChunk->GetTag()) + " " + std::to_string(pChunk->GetObjectId()) + " in "
                                         + strMeasure;
            Meet(pChunk.get(), strChunk);
            if (pChunk->GetPosition() < nPosition)
                Fail("chunk order", strChunk + " at " + std::to_string(pChunk->GetPosition()) + " follows a chunk at "
                                        + std::to_string(nPosition));
            nPosition = pChunk->GetPosition();
            if (pChunk->GetMeasure() != &measure)
                Fail("ownership", strChunk + " names another measure");
            // The marker is put aside with its description, because whether its spanner is alive
            // can be told only when the spanners of all parts are known.
            if (const auto* pEnd = TagCast<CLongChunkEnd>(pChunk.get()))
                m_markers.emplace_back(pEnd, strChunk);
            if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
                WalkEvent(*pEvent, strChunk);
        }
    }

    void WalkEvent(CVerticalEventChunk& event, const std::string& strEvent)
    {
        // An arpeggio is met through its event. If a chunk list held it as well, Meet would report
        // it as being in two lists.
        if (const CArpeggioChunk* pArpeggio = event.GetArpeggio()) {
            Meet(pArpeggio, "arpeggio of " + strEvent);
            if (pArpeggio->GetVerticalEvent() != &event)
                Fail("ownership", "arpeggio of " + strEvent + " names another event");
        }
        for (int i = 0; i < CSystemManager::VOICES; ++i) {
            CDurationChunk* pVoice = event.GetVoiceChunk(i);
            // An empty voice slot is null and breaks no rule, even when all the slots of an event
            // are empty.
            if (pVoice == nullptr)
                continue;
            const std::string strVoice = "voice " + std::to_string(i) + " of " + strEvent;
            Meet(pVoice, strVoice);
            // A narrower record than m_live: being in it proves that a chunk stands in some
            // event's voice slot, which is what spanners need of the stems they span.
            m_durations.insert(pVoice);
            if (pVoice->GetVerticalEvent() != &event)
                Fail("ownership", strVoice + " names another event");
            // Heads come from the two stem kinds tested below. Any other duration chunk leaves the
            // list empty and has no heads to check.
            std::vector<CNoteBaseChunk*> heads;
            if (const auto* pStem = TagCast<CStemChunk>(pVoice)) {
                for (int h = 0; h < pStem->GetHeadCount(); ++h)
                    heads.push_back(pStem->GetHead(h));
            } else if (const auto* pTab = TagCast<CTabulatureStemChunk>(pVoice)) {
                for (int h = 0; h < pTab->GetHeadCount(); ++h)
                    heads.push_back(pTab->GetHead(h));
            }
            for (size_t h = 0; h < heads.size(); ++h) {
                const std::string strHead = "head " + std::to_string(h) + " of " + strVoice;
                Meet(heads[h], strHead);
                m_heads.insert(heads[h]);
                // The link back must name this very voice. A head that was moved to another chord
                // but still names its old stem fails here.
                if (heads[h]->GetStem() != pVoice)
                    Fail("ownership", strHead + " names another stem");
            }
        }
    }

    // Follows the links from the spanner outward; CheckContextLinks follows them from the markers
    // back. Null ends are accepted, so a spanner that lost an end does not fail for that.
    void CheckSpannerEnds(const CLongChunkData& spanner)
    {
        const std::string strSpanner = "spanner " + Tag(spanner.GetTag()) + " " + std::to_string(spanner.GetObjectId());
        for (const CLongChunkEnd* pMarker : {spanner.GetBeginMarker(), spanner.GetEndMarker()}) {
            // Membership is tested by address before the marker is read, so a pointer to a deleted
            // marker is reported and never followed. The else keeps GetSpanner for markers known
            // to be live.
            if (pMarker != nullptr && m_live.count(pMarker) == 0)
                Fail("spanner ends", strSpanner + " names a marker that is gone");
            else if (pMarker != nullptr && pMarker->GetSpanner() != &spanner)
                Fail("spanner ends", strSpanner + " names a marker of another spanner");
        }
        // The markers may be sound while the spanner still names a stem that left its event, so
        // the stems are looked up on their own.
        for (CDurationChunk* pElement : GetSpannerElements(spanner)) {
            if (m_durations.count(pElement) == 0)
                Fail("spanner ends", strSpanner + " spans a stem that is gone");
        }
        if (const auto* pTie = TagCast<CTieChunkData>(&spanner)) {
            for (const CNoteChunk* pNote : {pTie->GetFirstNote(), pTie->GetSecondNote()}) {
                // A tie is held to its heads and not just to its stems: deleting one head of a
                // chord can leave the stem alive and the tie naming a head that went.
                if (pNote != nullptr && m_heads.count(pNote) == 0)
                    Fail("spanner ends", strSpanner + " ties a head that is gone");
            }
        }
        if (const auto* pTremolo = TagCast<CLongTremoloChunkData>(&spanner)) {
            for (const CStemChunk* pStem : {pTremolo->GetFirstStem(), pTremolo->GetSecondStem()}) {
                if (pStem != nullptr && m_durations.count(pStem) == 0)
                    Fail("spanner ends", strSpanner + " joins a stem that is gone");
            }
        }
    }

    // Markers name live spanners of their own staff; measures and the clefs
    // and keys that govern them list each other.
    void CheckContextLinks()
    {
        // Gathered as a set for lookup by address, so that a marker's spanner is known to be live
        // before its ends are read.
        const std::set<const CLongChunkData*> spanners(m_spanners.begin(), m_spanners.end());
        for (const auto& [pMarker, strMarker] : m_markers) {
            const CLongChunkData* pSpanner = pMarker->GetSpanner();
            // A marker without a spanner is accepted.
            if (pSpanner == nullptr)
                continue;
            if (spanners.count(pSpanner) == 0)
                Fail("spanner ends", strMarker + " names a spanner that is gone");
            else if (pSpanner->GetBeginMarker() != pMarker && pSpanner->GetEndMarker() != pMarker)
                Fail("spanner ends", strMarker + " is not an end of its spanner");
        }
        const auto lists = [](const std::vector<CMeasure*>& measures, const CMeasure* pMeasure) {
            return std::find(measures.begin(), measures.end(), pMeasure) != measures.end();
        };
        for (const CMeasure* pMeasure : m_measures) {
            const std::string strMeasure = "measure " + std::to_string(pMeasure->GetObjectId());
            if (const CClefChunk* pClef = pMeasure->GetStartClef()) {
                // The clef must be known to be live before its measure list is read. The end clef
                // and the key signature below follow the same order of tests.
                if (m_live.count(pClef) == 0)
                    Fail("context links", strMeasure + " starts under a clef that is gone");
                else if (!lists(pClef->GetMeasures(CClefChunk::START_MEASURES), pMeasure))
                    Fail("context links", strMeasure + " is not listed by its start clef");
            }
            if (const CClefChunk* pClef = pMeasure->GetEndClef()) {
                // The clef a measure ends under has its own list, so a clef governing both ends of
                // a measure must name it in START_MEASURES and in END_MEASURES.
                if (m_live.count(pClef) == 0)
                    Fail("context links", strMeasure + " ends under a clef that is gone");
                else if (!lists(pClef->GetMeasures(CClefChunk::END_MEASURES), pMeasure))
                    Fail("context links", strMeasure + " is not listed by its end clef");
            }
            if (const CKeySignatureChunk* pKey = pMeasure->GetKeySignature()) {
                // A key signature enters m_live through a measure for which StartsKeySignature
                // holds. Once no walked measure does so for this key, the measures still under it
                // fail here.
                if (m_live.count(pKey) == 0)
                    Fail("context links", strMeasure + " is under a key signature that is gone");
                else if (!lists(pKey->GetMeasures(), pMeasure))
                    Fail("context links", strMeasure + " is not listed by its key signature");
            }
            for (const auto& pChunk : pMeasure->GetChunks()) {
                const auto* pClef = TagCast<CClefChunk>(pChunk.get());
                if (pClef == nullptr)
                    continue;
                // The reverse direction finds stale entries. If a measure names clef B but clef A
                // still lists it, the test above is satisfied by B's list; here A's list turns up
                // a measure that names another clef.
                for (const int nWhich : {CClefChunk::START_MEASURES, CClefChunk::END_MEASURES}) {
                    for (const CMeasure* pGoverned : pClef->GetMeasures(nWhich)) {
                        const CClefChunk* pNamed = nWhich == CClefChunk::START_MEASURES ? pGoverned->GetStartClef()
                                                                                          : pGoverned->GetEndClef();
                        if (pNamed != pClef)
                            Fail("context links", "a measure of clef " + std::to_string(pClef->GetObjectId())
                                                      + " names another clef");
                    }
                }
            }
        }
    }

    // A measure's flag is set when its voices do not fit it, or when a
    // measure of its system misses the system's length.
    void CheckRhythmFlags()
    {
        // Takes two passes, because a later measure can change what is expected of an earlier one.
        // If staff 1 reports a system-wide error, the measure of staff 0 in that system must be
        // flagged too, even though its own voices fit.
        std::set<const CSystem*> systemWide;
        std::map<const CMeasure*, BOOL> own;
        for (const CMeasure* pMeasure : m_measures) {
            BOOL bSystemWide = FALSE;
            own[pMeasure] = pMeasure->CheckRhythm(bSystemWide);
            if (bSystemWide)
                systemWide.insert(pMeasure->GetSystem());
        }
        for (const CMeasure* pMeasure : m_measures) {
            const BOOL bExpected = own[pMeasure] || systemWide.count(pMeasure->GetSystem()) != 0;
            // The double negation compares truth and not value, since a BOOL may hold any nonzero
            // number: 2 and 1 both count as set.
            if (!pMeasure->HasRhythmError() != !bExpected)
                Fail("rhythm flags", "measure " + std::to_string(pMeasure->GetObjectId()) + " is flagged "
                                         + (pMeasure->HasRhythmError() ? "wrong" : "right")
                                         + " but its durations say otherwise");
        }
    }

    // A playback group plays the MIDI notes of the heads it spans, those
    // that have a note in a measure: slurs, trills and dynamics lines the
    // heads of their stems, a two-note tremolo the last head of each stem,
    // a tempo line the heads of its events' chords, a chord's own groups
    // its heads. A head that went takes its note out of them, one that
    // came (back) puts it in.
    void CheckPlaybackGroups()
    {
        // Appends to the list, so a caller can gather the heads of many stems in turn. A null
        // chunk adds nothing, which the tempo branch relies on for voices that hold no stem.
        const auto allHeads = [](const CDurationChunk* pChunk, std::vector<const CNoteBaseChunk*>& heads) {
            std::vector<CNoteBaseChunk*> found;
            if (pChunk != nullptr)
                pChunk->CollectNoteHeads(found);
            heads.insert(heads.end(), found.begin(), found.end());
        };
        for (const CLongChunkData* pSpanner : m_spanners) {
            const std::string strSpanner =
                "spanner " + Tag(pSpanner->GetTag()) + " " + std::to_string(pSpanner->GetObjectId());
            std::vector<const CNoteBaseChunk*> heads;
            // The first kind that matches decides which heads are expected, and a spanner that
            // matches none of the branches has no group compared.
            if (const auto* pSlur = TagCast<CSlurChunkData>(pSpanner)) {
                for (const CStemChunk* pStem : pSlur->GetAnchors())
                    allHeads(pStem, heads);
                CheckGroupNotes(*pSlur->GetMidiSlur(), heads, strSpanner);
            } else if (const auto* pTrill = TagCast<CTrillChunkData>(pSpanner)) {
                for (const CStemChunk* pStem : pTrill->GetStems())
                    allHeads(pStem, heads);
                CheckGroupNotes(*pTrill->GetMidiPartner(), heads, strSpanner);
            } else if (const auto* pLine = TagCast<CDynamicCommonChunkData>(pSpanner)) {
                for (const CStemChunk* pStem : pLine->GetStems())
                    allHeads(pStem, heads);
                CheckGroupNotes(*pLine->GetMidiPartner(), heads, strSpanner);
            } else if (const auto* pTremolo = TagCast<CLongTremoloChunkData>(pSpanner)) {
                for (const CStemChunk* pStem : {pTremolo->GetFirstStem(), pTremolo->GetSecondStem()}) {
                    // Two chords of three heads each give two expected notes here, not six. A
                    // missing stem, or one without heads, gives none.
                    if (pStem != nullptr && pStem->GetLastHead() != nullptr)
                        heads.push_back(pStem->GetLastHead());
                }
                CheckGroupNotes(*pTremolo->GetMidiPartner(), heads, strSpanner);
            } else if (const auto* pTempo = TagCast<CTempoChunkData>(pSpanner)) {
                for (const CVerticalEventChunk* pEvent : pTempo->GetEvents()) {
                    for (int i = 0; i < CVerticalEventChunk::VOICE_SLOTS; ++i)
                        allHeads(TagCast<CStemChunk>(pEvent->GetVoiceChunk(i)), heads);
                }
                CheckGroupNotes(*pTempo->GetMidiPartner(), heads, strSpanner);
            }
        }
        for (const CDurationChunk* pChunk : m_durations) {
            const std::string strChunk = "chord " + std::to_string(pChunk->GetObjectId());
            std::vector<const CNoteBaseChunk*> heads;
            allHeads(pChunk, heads);
            // Each group of a chord must hold the notes of all its heads, so the same list serves
            // for them all. A chunk without heads expects its groups to be empty.
            for (int i = 0; i < pChunk->GetArticulationGroupCount(); ++i)
                CheckGroupNotes(*pChunk->GetArticulationGroup(i), heads, strChunk);
            if (const CMidiVelocityAsMod* pGroup = pChunk->GetVelocityModGroup())
                CheckGroupNotes(*pGroup, heads, strChunk);
            if (const CMidiFermata* pGroup = pChunk->GetFermataGroup())
                CheckGroupNotes(*pGroup, heads, strChunk);
        }
    }

    // Compares the two as sets, without regard to order, by striking out each note that the group
    // plays. With heads A, B and C, a group of C, A, B passes, and one of A, B leaves C over and
    // fails as missing a note.
    void CheckGroupNotes(const CMidiNoteGroup& group, const std::vector<const CNoteBaseChunk*>& heads,
                         const std::string& strWhere)
    {
        std::set<const CMidiTrackEvent*> expected;
        for (const CNoteBaseChunk* pHead : heads) {
            const CMidiNote* pNote = pHead->GetMidiNote();
            // A note that is in no measure is not expected, so a group that still plays it fails
            // below.
            if (pNote != nullptr && pNote->GetMeasure() != nullptr)
                expected.insert(pNote);
        }
        for (const CMidiTrackEvent* pEvent : group.GetEvents()) {
            // Erasing also catches repeats: in a group of A, B, A the second A is no longer in the
            // set and fails like a foreign note.
            if (expected.erase(pEvent) == 0) {
                Fail("playback groups", "the group of " + strWhere + " plays a note of no head it spans");
                return;
            }
        }
        if (!expected.empty())
            Fail("playback groups", "the group of " + strWhere + " misses the note of a head it spans");
    }

    void CheckLayout()
    {
        // Invalidating first keeps the page counts below from resting on a layout made before the
        // edit. This acts on the score itself, unlike the checks before it, which is why Run
        // leaves it for last.
        m_score.InvalidateLayout(nullptr);
        for (int p = 0; p < m_score.GetPartCount(); ++p) {
            if (m_score.GetPart(p)->GetLayoutPageCount() == 0)
                Fail("layout", "part " + std::to_string(p) + " has no page");
        }
    }

    CScore& m_score;
    std::string m_failure;
    // The objects met so far, known by address. The later checks take a pointer missing from here
    // as gone.
    std::set<const CScoreObject*> m_live;
    // Barlines and time signatures already passed on to Meet; each is in m_live as well.
    std::set<const CScoreObject*> m_shared;
    std::map<int, std::string> m_ids;
    std::vector<const CLongChunkData*> m_spanners;
    // Each marker goes with its description, since the chunk's place in the score is no longer at
    // hand when it is checked.
    std::vector<std::pair<const CLongChunkEnd*, std::string>> m_markers;
    std::vector<const CMeasure*> m_measures;
    std::set<const CDurationChunk*> m_durations;
    std::set<const CNoteBaseChunk*> m_heads;
};

} // namespace

// Builds a fresh walk for each call, so counts taken before and after a save and load share no
// state.
std::map<LONG, int> CountWrittenObjects(CScore& score)
{
    return CInvariantWalk(score).Count();
}

std::string CheckModelInvariants(CScore& score)
{
    return CInvariantWalk(score).Run();
}

} // namespace tv
