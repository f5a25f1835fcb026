// The MusicXML reader's notations: slurs matched across notes, tuplets
// within a measure, articulations, string and fret, and the dynamics a
// note carries.
#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "Score/DurationChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace tv {
namespace {

// The texts of the usual ratios (actual, normal); others show both counts.
struct tagMusicXmlTupletText {
    int nActual;
    int nNormal;
    const char* lpszText;
};
// MakeTuplet looks a ratio up here by both counts, so 3:2 shows "3" while 3:4 is not listed and
// shows "3:4".
constexpr tagMusicXmlTupletText MUSICXML_TUPLET_TEXTS[] = {
    {2, 3, "2"}, {3, 2, "3"}, {4, 3, "4"}, {5, 4, "5"}, {6, 4, "6"}, {7, 4, "7"},
};
constexpr long long MUSICXML_MAX_STRING = 99;
constexpr long long MUSICXML_MAX_FRET = 99;
// Tuplet counts beyond this are no rhythm a bracket shows.
constexpr long long MUSICXML_MAX_TUPLET_COUNT = 255;

// Returns 2 for a mark below the note and 1 otherwise, so a missing placement counts as above.
// Zero is left to mean no mark, which is what ReadNote tests for.
int ArticulationMark(CTVXmlElement* pElement)
{
    CString strPlacement;
    return pElement->GetAttribute("placement", strPlacement) && strPlacement == "below" ? 2 : 1;
}

} // namespace

// Only collects: nothing is put into the score here, since the stem and event do not exist until
// ReadNote has seen the whole note. A note may hold several notations elements; each call adds to
// the same struct.
void CMusicXmlImporter::ReadNotations(CTVXmlElement* pElement, tagMusicXmlNotations& notations) const
{
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        CString strValue;
        if (strName == "tuplet") {
            tagMusicXmlNotations::Tuplet tuplet;
            if (pChild->GetAttribute("number", strValue))
                tuplet.nNumber = static_cast<int>(ReadNumber(strValue));
            strValue = CString();
            if (pChild->GetAttribute("type", strValue) && strValue == "stop")
                tuplet.bStop = true;
            // A tuplet inside another gives its own ratio here; its notes'
            // time modification holds the product.
            const CTVXmlElement* pActual = pChild->FindChild("tuplet-actual");
            const CTVXmlElement* pNormal = pChild->FindChild("tuplet-normal");
            const CTVXmlElement* pActualNumber = pActual != nullptr ? pActual->FindChild("tuplet-number") : nullptr;
            const CTVXmlElement* pNormalNumber = pNormal != nullptr ? pNormal->FindChild("tuplet-number") : nullptr;
            // A ratio needs both counts. With one missing, neither is stored, and ApplyTuplet
            // falls back to the note's time modification.
            if (pActualNumber != nullptr && pNormalNumber != nullptr) {
                tuplet.nActual = ReadNumber(pActualNumber->GetText());
                tuplet.nNormal = ReadNumber(pNormalNumber->GetText());
            }
            notations.tuplets.push_back(tuplet);
        } else if (strName == "ornaments") {
            // A two-note tremolo; a single-note one is the stem's mark.
            if (CTVXmlElement* pTremolo = pChild->FindChild("tremolo")) {
                // Without a type of start or stop nTremolo keeps its value, so a single-note
                // tremolo does not become half of a pair.
                if (pTremolo->GetAttribute("type", strValue)) {
                    if (strValue == "start")
                        notations.nTremolo = tagMusicXmlNotations::tremoloStart;
                    else if (strValue == "stop")
                        notations.nTremolo = tagMusicXmlNotations::tremoloStop;
                }
                notations.nTremoloStrokes = static_cast<int>(std::clamp(ReadNumber(pTremolo->GetText()), 1LL, 4LL));
            }
        } else if (strName == "slur") {
            ReadSlur(pChild, notations);
        } else if (strName == "dynamics") {
            // The element itself is kept, not its content, because ReadDynamics needs the position
            // of an event that ReadNote has yet to make. The document must therefore outlive the
            // notations.
            notations.dynamics.push_back(pChild);
        } else if (strName == "technical") {
            // A head stands on one of a staff's few strings at a fret of
            // the neck; larger numbers are no string or fret.
            if (CTVXmlElement* pString = pChild->FindChild("string"))
                notations.nString = static_cast<int>(std::clamp(ReadNumber(pString->GetText()), 0LL, MUSICXML_MAX_STRING));
            if (CTVXmlElement* pFret = pChild->FindChild("fret"))
                notations.nFret = static_cast<int>(std::clamp(ReadNumber(pFret->GetText()), 0LL, MUSICXML_MAX_FRET));
        } else if (strName == "articulations") {
            ReadArticulations(pChild, notations);
        }
    }
}

// Fills the slot of the slur's number, 1 when none is given. A number outside 1 .. SLUR_SLOTS is
// dropped before it is used as an index, so number 1 lands in slurs[0].
void CMusicXmlImporter::ReadSlur(CTVXmlElement* pElement, tagMusicXmlNotations& notations)
{
    CString strValue;
    long long nNumber = 1;
    if (pElement->GetAttribute("number", strValue)) {
        nNumber = ReadNumber(strValue);
        if (nNumber < 1 || nNumber > tagMusicXmlNotations::SLUR_SLOTS)
            return;
    }
    tagMusicXmlNotations::Slur& slur = notations.slurs[nNumber - 1];
    strValue = CString();
    // An unknown type leaves the slot's type as it was, and MatchSlurs then has nothing to do for
    // it.
    if (pElement->GetAttribute("type", strValue)) {
        if (strValue == "start")
            slur.nType = tagMusicXmlNotations::slurStart;
        else if (strValue == "stop")
            slur.nType = tagMusicXmlNotations::slurStop;
        else if (strValue == "continue")
            slur.nType = tagMusicXmlNotations::slurContinue;
    }
    strValue = CString();
    if (pElement->GetAttribute("placement", strValue)) {
        if (strValue == "above")
            slur.nPlacement = tagMusicXmlNotations::placementAbove;
        else if (strValue == "below")
            slur.nPlacement = tagMusicXmlNotations::placementBelow;
    }
}

void CMusicXmlImporter::ReadArticulations(CTVXmlElement* pElement, tagMusicXmlNotations& notations)
{
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        if (strName == "accent")
            notations.nAccent = ArticulationMark(pChild);
        else if (strName == "strong-accent")
            notations.nStrongAccent = ArticulationMark(pChild);
        else if (strName == "staccato")
            notations.nStaccato = ArticulationMark(pChild);
        else if (strName == "tenuto")
            notations.nTenuto = ArticulationMark(pChild);
    }
}

// Pairs starts and stops through m_slurs, which lives on between notes, so a slur can end in a
// later measure than it began. AddHead calls this once a head is in place, for chord notes too.
void CMusicXmlImporter::MatchSlurs(const tagMusicXmlNotations& notations, CDurationChunk* pStem)
{
    CMeasure* pMeasure = pStem->GetMeasure();
    const CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    if (pMeasure == nullptr || pEvent == nullptr)
        return;
    for (int i = 0; i < tagMusicXmlNotations::SLUR_SLOTS; ++i) {
        OpenSlur& open = m_slurs[i];
        switch (notations.slurs[i].nType) {
        case tagMusicXmlNotations::slurStart:
            open.pMeasure = pMeasure;
            // The start lies one unit before its event and the stop one unit after, so the two
            // markers enclose the notes: events at 40 and 80 give 39 and 81. The limits 0 and
            // 0x8000 keep both inside the bar.
            open.nPosition = std::max(pEvent->GetPosition() - 1, 0);
            open.nVoice = pStem->GetVoiceSlot();
            open.nPlacement = notations.slurs[i].nPlacement;
            break;
        case tagMusicXmlNotations::slurStop: {
            // A stop without an open start is ignored.
            if (open.pMeasure == nullptr)
                break;
            // A slur ending on another staff ends in the start's staff, in
            // the system of the stopping note.
            CMeasure* pEnd = pMeasure;
            const CStaff* pStartStaff = open.pMeasure->GetStaff();
            // Moves one staff at a time towards the start's staff: a stop on staff index 2 for a
            // start on index 0 goes up twice. It ends with null when there is no further measure
            // in that direction, and then no slur is made.
            while (pEnd != nullptr && pEnd->GetStaff() != pStartStaff) {
                pEnd = pEnd->GetStaff()->GetIndex() < pStartStaff->GetIndex() ? pEnd->GetMeasureBelow(FALSE)
                                                                              : pEnd->GetMeasureAbove(FALSE);
            }
            if (pEnd != nullptr) {
                if (CSlurChunkData* pSlur = CreateSlur(m_pOperations, open.pMeasure, open.nPosition, pEnd,
                                                       std::min(pEvent->GetPosition() + 1, 0x8000))) {
                    pSlur->ChangeVoice(m_pOperations, open.nVoice);
                    // The placement read at the start decides the side; anything but "below",
                    // including no placement, curves the same way as "above".
                    pSlur->SetCurveSide(m_pOperations, open.nPlacement != tagMusicXmlNotations::placementBelow);
                    m_createdSlurs.push_back(pSlur);
                }
            }
            // The slot is cleared even if no slur could be made, so a later stop of this number
            // cannot reach back to an old start.
            open = OpenSlur();
            break;
        }
        case tagMusicXmlNotations::slurContinue:
            // A slur that passes through another voice loses its voice: ChangeVoice is given -1 at
            // the stop instead of the start's slot.
            if (pStem->GetVoiceSlot() != open.nVoice)
                open.nVoice = -1;
            break;
        default:
            break;
        }
    }
}

// Works out which tuplets account for the note's ratio nActual / nNormal: first those already open
// in the voice, then those its tuplet elements open, and last an implied one for what remains.
// Chord notes come with nDuration 0, so they can extend or close a tuplet but add no length. A
// count below 1 is no ratio and ends the work at once.
void CMusicXmlImporter::ApplyTuplet(const tagMusicXmlNotations& notations, long long nActual, long long nNormal,
                                    CVerticalEventChunk* pEvent, CDurationChunk* pChunk, long long nVoice,
                                    long long nDuration, int nUnit)
{
    CMeasure* pMeasure = pEvent->GetMeasure();
    if (pMeasure == nullptr || nActual < 1 || nNormal < 1)
        return;
    const int nPosition = pEvent->GetPosition();
    // What the time modification leaves after the open tuplets of the
    // voice (those closing here too): a fraction actual / normal.
    long long nLeftActual = nActual;
    long long nLeftNormal = nNormal;
    // Divides the remaining ratio by the tuplet's own. A note at 9:4 inside an open 3:2 gives
    // 18:12, which the common divisor 6 reduces to 3:2 for the inner tuplet.
    const auto takeOut = [&](const OpenTuplet& open) {
        nLeftActual *= open.nNormal;
        nLeftNormal *= open.nActual;
        const long long nDivisor = std::gcd(nLeftActual, nLeftNormal);
        nLeftActual /= nDivisor;
        nLeftNormal /= nDivisor;
    };
    for (const auto& [nNumber, open] : m_openTuplets) {
        if (open.nVoice == nVoice)
            takeOut(open);
    }
    // A tuplet element of a note whose time is not modified marks nothing.
    for (const tagMusicXmlNotations::Tuplet& tuplet : notations.tuplets) {
        // ReadNote has already halved the actual count of a two-note tremolo, so its 2:1 arrives
        // as 1:1 and stops here too.
        if (nActual == nNormal)
            break;
        const auto found = m_openTuplets.find(tuplet.nNumber);
        // The number is already open: the element, whatever its type, moves the end to just past
        // this event.
        if (found != m_openTuplets.end()) {
            found->second.nEnd = std::min(nPosition + 1, 0x8000);
        } else {
            OpenTuplet open;
            open.pMeasure = pMeasure;
            open.nStart = std::max(nPosition - 1, 0);
            open.nEnd = std::min(nPosition + 1, 0x8000);
            // Its own ratio, else what the open ones leave of the note's.
            open.nActual = tuplet.nActual > 0 && tuplet.nNormal > 0 ? tuplet.nActual : nLeftActual;
            open.nNormal = tuplet.nActual > 0 && tuplet.nNormal > 0 ? tuplet.nNormal : nLeftNormal;
            open.pFirst = pChunk;
            open.nVoice = nVoice;
            // Nothing is left for this element to explain, so it opens no bracket.
            if (open.nActual == open.nNormal)
                continue;
            // Taken out at once, so that a second tuplet element of the same note sees only what
            // the first one leaves.
            takeOut(open);
            m_openTuplets[tuplet.nNumber] = open;
        }
    }
    // Closing waits for a second pass because the first one has to move the end past this note
    // before the bracket is made.
    for (const tagMusicXmlNotations::Tuplet& tuplet : notations.tuplets) {
        if (const auto found = m_openTuplets.find(tuplet.nNumber); tuplet.bStop && found != m_openTuplets.end()) {
            MakeTuplet(found->second);
            m_openTuplets.erase(found);
        }
    }
    if (nDuration <= 0 || nLeftActual == nLeftNormal)
        return;
    // No tuplet element explains the rest: the notes of the voice that
    // share it form a tuplet of their own, full once they last as long as
    // its normal notes (of the value nUnit).
    auto implied = std::find_if(m_impliedTuplets.begin(), m_impliedTuplets.end(), [&](const OpenTuplet& open) {
        // The ratio must match as well as the voice, so notes at different ratios gather in
        // separate tuplets.
        return open.nVoice == nVoice && open.nActual == nLeftActual && open.nNormal == nLeftNormal;
    });
    if (implied == m_impliedTuplets.end()) {
        OpenTuplet open;
        open.pMeasure = pMeasure;
        open.nStart = std::max(nPosition - 1, 0);
        open.pFirst = pChunk;
        open.nVoice = nVoice;
        open.bImplied = true;
        open.nActual = nLeftActual;
        open.nNormal = nLeftNormal;
        // Normal notes of the unit in divisions, times 2^(unit - 4) to
        // stay whole; the length counts on the same scale.
        const int nValue = std::clamp(nUnit != 0 ? nUnit : 4, 1, 9);
        // For eighths at 3:2 with 480 divisions nValue is 5 and the full length 2 x 480 = 960.
        // Each note lasts 160 and counts double below, 320, so the third one reaches 960.
        open.nFullLength = nLeftNormal * m_nDivisions * (nValue <= 4 ? 1LL << (4 - nValue) : 1);
        m_impliedTuplets.push_back(open);
        // The push may move the vector's storage, so the iterator is taken anew.
        implied = m_impliedTuplets.end() - 1;
    }
    const int nValue = std::clamp(nUnit != 0 ? nUnit : 4, 1, 9);
    implied->nEnd = std::min(nPosition + 1, 0x8000);
    implied->nLength += nDuration * (nValue > 4 ? 1LL << (nValue - 4) : 1);
    // Once full, the bracket is made and forgotten, and the next note at this ratio starts a new
    // one.
    if (implied->nLength >= implied->nFullLength) {
        MakeTuplet(*implied);
        m_impliedTuplets.erase(implied);
    }
}

// Pairs the stop of a two-note tremolo with the start remembered for the same voice. The number of
// strokes is taken from the stopping note, and a stop without a start does nothing.
void CMusicXmlImporter::ApplyTremolo(const tagMusicXmlNotations& notations, CDurationChunk* pStem, long long nVoice)
{
    auto* pOrdinary = TagCast<CStemChunk>(pStem);
    if (pOrdinary == nullptr)
        return;
    if (notations.nTremolo == tagMusicXmlNotations::tremoloStart) {
        // A second start in the voice replaces the first.
        m_tremoloStarts[nVoice] = pOrdinary;
        return;
    }
    const auto found = m_tremoloStarts.find(nVoice);
    if (found == m_tremoloStarts.end())
        return;
    CStemChunk* pFirst = found->second;
    // Forgotten before the tremolo is created, so a start whose creation fails is not paired with
    // a later stop.
    m_tremoloStarts.erase(found);
    if (CLongTremoloChunkData* pTremolo = CreateTwoNoteTremolo(m_pOperations, pFirst, pOrdinary))
        pTremolo->ChangeProperty(m_pOperations, CLongTremoloChunkData::PROPERTY_STROKES, notations.nTremoloStrokes);
}

// Makes the bracket from an open tuplet, whose two markers lie in one measure. The counts are
// checked while still 64 bits wide, before they are narrowed to int.
void CMusicXmlImporter::MakeTuplet(const OpenTuplet& open)
{
    // Counts the bracket cannot show are no tuplet.
    if (open.nActual < 1 || open.nNormal < 1 || open.nActual > MUSICXML_MAX_TUPLET_COUNT
        || open.nNormal > MUSICXML_MAX_TUPLET_COUNT)
        return;
    const int nActual = static_cast<int>(open.nActual);
    const int nNormal = static_cast<int>(open.nNormal);
    CTupletChunkData* pTuplet = CreateTuplet(m_pOperations, open.pMeasure, open.nStart, open.pMeasure, open.nEnd);
    if (pTuplet == nullptr)
        return;
    const auto text = std::find_if(std::begin(MUSICXML_TUPLET_TEXTS), std::end(MUSICXML_TUPLET_TEXTS),
                                   [&](const tagMusicXmlTupletText& entry) {
                                       return entry.nActual == nActual && entry.nNormal == nNormal;
                                   });
    pTuplet->RecordSetData(m_pOperations, nActual, nNormal,
                           text != std::end(MUSICXML_TUPLET_TEXTS)
                               ? std::string(text->lpszText)
                               : std::to_string(nActual) + ":" + std::to_string(nNormal));
    // The bracket holds the note's voice only: other voices between its
    // markers keep their lengths.
    if (open.pFirst != nullptr) {
        // The first chunk is null when the opening note inserted nothing; the bracket then keeps
        // the voice it was created with and is not followed later.
        pTuplet->ChangeVoice(m_pOperations, open.pFirst->GetVoiceSlot());
        m_madeTuplets.emplace_back(pTuplet, open.pFirst);
    }
}

// A note's slot may have changed since MakeTuplet copied it to the bracket. This brings the
// brackets back to the slot of their first chunk, recording a change only where the two differ.
// The chunks must still exist when it runs; the list is emptied afterwards.
void CMusicXmlImporter::FollowTupletVoices()
{
    for (const auto& [pTuplet, pFirst] : m_madeTuplets) {
        if (pFirst->GetVoiceSlot() != pTuplet->GetVoice())
            pTuplet->ChangeVoice(m_pOperations, pFirst->GetVoiceSlot());
    }
    m_madeTuplets.clear();
}

// An open tuplet knows a single measure for both its ends, so it cannot run on into the next. What
// is still open, including implied tuplets that never became full, gets a bracket ending at its
// last note.
void CMusicXmlImporter::CloseTuplets()
{
    for (const auto& [nNumber, open] : m_openTuplets)
        MakeTuplet(open);
    m_openTuplets.clear();
    for (const OpenTuplet& open : m_impliedTuplets)
        MakeTuplet(open);
    m_impliedTuplets.clear();
}

} // namespace tv
