// The MusicXML reader's notations: slurs matched across notes, tuplets
// within a measure, articulations, string and fret, and the dynamics a
// note carries.
#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "Score/DurationChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <string>

namespace tv {
namespace {

// The texts of the usual ratios (actual, normal); others show both counts.
struct tagMusicXmlTupletText {
    int nActual;
    int nNormal;
    const char* lpszText;
};
constexpr tagMusicXmlTupletText MUSICXML_TUPLET_TEXTS[] = {
    {2, 3, "2"}, {3, 2, "3"}, {4, 3, "4"}, {5, 4, "5"}, {6, 4, "6"}, {7, 4, "7"},
};
constexpr long long MUSICXML_MAX_STRING = 99;
constexpr long long MUSICXML_MAX_FRET = 99;
// Tuplet counts beyond this are no rhythm a bracket shows.
constexpr long long MUSICXML_MAX_TUPLET_COUNT = 255;

int ArticulationMark(CTVXmlElement* pElement)
{
    CString strPlacement;
    return pElement->GetAttribute("placement", strPlacement) && strPlacement == "below" ? 2 : 1;
}

} // namespace

void CMusicXmlImporter::ReadNotations(CTVXmlElement* pElement, tagMusicXmlNotations& notations) const
{
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        CString strValue;
        if (strName == "tuplet") {
            notations.bTuplet = true;
            if (pChild->GetAttribute("number", strValue))
                notations.nTupletNumber = static_cast<int>(ReadNumber(strValue));
            strValue = CString();
            if (pChild->GetAttribute("type", strValue) && strValue == "stop")
                notations.bTupletStop = true;
        } else if (strName == "slur") {
            ReadSlur(pChild, notations);
        } else if (strName == "dynamics") {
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
            open.nPosition = std::max(pEvent->GetPosition() - 1, 0);
            open.nVoice = pStem->GetVoiceSlot();
            open.nPlacement = notations.slurs[i].nPlacement;
            break;
        case tagMusicXmlNotations::slurStop: {
            if (open.pMeasure == nullptr)
                break;
            // A slur ending on another staff ends in the start's staff, in
            // the system of the stopping note.
            CMeasure* pEnd = pMeasure;
            const CStaff* pStartStaff = open.pMeasure->GetStaff();
            while (pEnd != nullptr && pEnd->GetStaff() != pStartStaff) {
                pEnd = pEnd->GetStaff()->GetIndex() < pStartStaff->GetIndex() ? pEnd->GetMeasureBelow(FALSE)
                                                                              : pEnd->GetMeasureAbove(FALSE);
            }
            if (pEnd != nullptr) {
                if (CSlurChunkData* pSlur = CreateSlur(m_pOperations, open.pMeasure, open.nPosition, pEnd,
                                                       std::min(pEvent->GetPosition() + 1, 0x8000))) {
                    pSlur->ChangeVoice(m_pOperations, open.nVoice);
                    pSlur->SetCurveSide(m_pOperations, open.nPlacement != tagMusicXmlNotations::placementBelow);
                    m_createdSlurs.push_back(pSlur);
                }
            }
            open = OpenSlur();
            break;
        }
        case tagMusicXmlNotations::slurContinue:
            if (pStem->GetVoiceSlot() != open.nVoice)
                open.nVoice = -1;
            break;
        default:
            break;
        }
    }
}

void CMusicXmlImporter::ApplyTuplet(const tagMusicXmlNotations& notations, long long nActual, long long nNormal,
                                    CVerticalEventChunk* pEvent, CDurationChunk* pChunk)
{
    if (!notations.bTuplet || nActual == nNormal)
        return;
    // Counts the bracket cannot show are no tuplet.
    if (nActual < 1 || nNormal < 1 || nActual > MUSICXML_MAX_TUPLET_COUNT || nNormal > MUSICXML_MAX_TUPLET_COUNT)
        return;
    CMeasure* pMeasure = pEvent->GetMeasure();
    if (pMeasure == nullptr)
        return;
    const int nPosition = pEvent->GetPosition();
    const int nNumber = notations.nTupletNumber;
    const auto found = m_openTuplets.find(nNumber);
    if (found != m_openTuplets.end()) {
        found->second.nEnd = std::min(nPosition + 1, 0x8000);
    } else {
        OpenTuplet open;
        open.pMeasure = pMeasure;
        open.nStart = std::max(nPosition - 1, 0);
        open.nEnd = std::min(nPosition + 1, 0x8000);
        open.nActual = static_cast<int>(nActual);
        open.nNormal = static_cast<int>(nNormal);
        open.pFirst = pChunk;
        m_openTuplets[nNumber] = open;
    }
    if (notations.bTupletStop) {
        MakeTuplet(m_openTuplets[nNumber]);
        m_openTuplets.erase(nNumber);
    }
}

void CMusicXmlImporter::MakeTuplet(const OpenTuplet& open)
{
    CTupletChunkData* pTuplet = CreateTuplet(m_pOperations, open.pMeasure, open.nStart, open.pMeasure, open.nEnd);
    if (pTuplet == nullptr)
        return;
    const auto text = std::find_if(std::begin(MUSICXML_TUPLET_TEXTS), std::end(MUSICXML_TUPLET_TEXTS),
                                   [&open](const tagMusicXmlTupletText& entry) {
                                       return entry.nActual == open.nActual && entry.nNormal == open.nNormal;
                                   });
    pTuplet->RecordSetData(m_pOperations, open.nActual, open.nNormal,
                           text != std::end(MUSICXML_TUPLET_TEXTS)
                               ? std::string(text->lpszText)
                               : std::to_string(open.nActual) + ":" + std::to_string(open.nNormal));
    // The bracket holds the note's voice only: other voices between its
    // markers keep their lengths.
    if (open.pFirst != nullptr) {
        pTuplet->ChangeVoice(m_pOperations, open.pFirst->GetVoiceSlot());
        m_madeTuplets.emplace_back(pTuplet, open.pFirst);
    }
}

void CMusicXmlImporter::FollowTupletVoices()
{
    for (const auto& [pTuplet, pFirst] : m_madeTuplets) {
        if (pFirst->GetVoiceSlot() != pTuplet->GetVoice())
            pTuplet->ChangeVoice(m_pOperations, pFirst->GetVoiceSlot());
    }
    m_madeTuplets.clear();
}

void CMusicXmlImporter::CloseTuplets()
{
    for (const auto& [nNumber, open] : m_openTuplets)
        MakeTuplet(open);
    m_openTuplets.clear();
}

} // namespace tv
