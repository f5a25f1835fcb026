// The MusicXML reader's measure set-up: attributes (divisions, key, time,
// staves, clef, staff-details, transpose), barlines and print breaks.
#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace tv {
namespace {

// Clef kinds by sign and line; line 0 stands for any line.
struct tagMusicXmlClefKind {
    // The sign is compared as exact text, so case counts: "TAB" matches, "tab" does not.
    const char* lpszSign;
    int nLine;
    int nKind;
};
constexpr tagMusicXmlClefKind MUSICXML_CLEF_KINDS[] = {
    {"G", 2, CClefChunk::kindTreble},     {"F", 4, CClefChunk::kindBass},
    {"C", 1, CClefChunk::kindSoprano},    {"C", 2, CClefChunk::kindMezzoSoprano},
    {"C", 3, CClefChunk::kindAlto},       {"C", 4, CClefChunk::kindTenor},
    {"TAB", 0, CClefChunk::kindTablature}, {"percussion", 0, CClefChunk::kindPercussion},
};

// MusicXML bar-style values, numbered as the kind change table reads them.
enum MusicXmlBarStyle {
    // ReadBarline turns an index into MUSICXML_BAR_STYLES into one of these values, so a new style
    // needs the same place in both lists. As it stands, "light-heavy" has index 5 and
    // barStyleLightHeavy is 5.
    barStyleRegular,
    barStyleDotted,
    barStyleDashed,
    barStyleHeavy,
    barStyleLightLight,
    barStyleLightHeavy,
    barStyleHeavyLight,
    barStyleHeavyHeavy,
    barStyleNone,
};
constexpr const char* MUSICXML_BAR_STYLES[] = {"regular",     "dotted",      "dashed",      "heavy", "light-light",
                                               "light-heavy", "heavy-light", "heavy-heavy", "none"};

// repeatNone also remains in force when a repeat names a direction other than backward or forward.
enum MusicXmlRepeatDirection { repeatNone, repeatBackward, repeatForward };

// The largest meter the reader takes: a numerator or denominator beyond
// it is clamped.
constexpr long long MUSICXML_MAX_METER = 99;
// A transposition stays clear of 100, the voice settings' "template" mark.
constexpr long long MUSICXML_MAX_TRANSPOSE = 48;
constexpr long long MUSICXML_MAX_REPEATS = 99;
// Caps the staff-lines value and is also the highest line number a staff-tuning may name.
constexpr long long MUSICXML_MAX_STAFF_LINES = 6;

} // namespace

// Places a clef half a division, less one unit, after its time, and never beyond 0x8000. With 8192
// units per division, time 1 gives 8192 + 4096 - 1 = 12287, and time 4 would give 36863 and is cut
// to 32768. Time 0 returns early, because the formula would otherwise push an opening clef to
// 4095. ReadStaffDetails calls this with the same arguments to find a clef that ReadClef placed,
// so both must keep using it.
int CMusicXmlImporter::ClefPosition(long long nTime, int nUnitsPerDivision)
{
    // t is bounded by the time limit and u by 0x8000, so the product fits.
    if (nTime <= 0)
        return 0;
    const long long nUnits = nUnitsPerDivision;
    return static_cast<int>(std::clamp(nTime * nUnits + nUnits / 2 - 1, 0LL, 0x8000LL));
}

// Handles the children in document order, which matters because later children use state set by
// earlier ones: a clef needs the units of a preceding divisions, and a staff tuning needs the clef
// it belongs to. A divisions value below 1 stops the reading and returns false, while the children
// handled before it keep their effect. The results of the other readers, including a false from
// ReadClef, do not influence the return value.
bool CMusicXmlImporter::ReadAttributes(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime)
{
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        if (strName == "divisions") {
            const long long nDivisions = ReadNumber(pChild->GetText());
            if (nDivisions < 1)
                return false;
            // The units per division depend on this value and must be refreshed at once, since
            // ReadClef and ReadStaffDetails convert times with them, possibly within this same
            // element.
            m_nDivisions = nDivisions;
            UpdateUnitsPerDivision();
        } else if (strName == "key") {
            ReadKey(pChild, nPart, nMeasure);
        } else if (strName == "time") {
            ReadTime(pChild, nPart, nMeasure);
        } else if (strName == "staves") {
            ReadStaves(pChild, nPart, nMeasure);
        } else if (strName == "clef") {
            ReadClef(pChild, nPart, nMeasure, nTime);
        } else if (strName == "staff-details") {
            ReadStaffDetails(pChild, nPart, nMeasure, nTime);
        } else if (strName == "transpose") {
            ReadTranspose(pChild, nPart);
        }
    }
    return true;
}

// Resolves the optional number attribute to the staves an element applies to. A number of 1 or
// more gives that one staff, or an empty list when GetStaffEntry has no entry for it. A missing
// number, or one below 1, gives all staves the part holds at this moment, so staves added later
// are not covered; ReadStaves makes up for that with keys. The pointers are borrowed from
// info.staves, which keeps ownership.
std::vector<tagMusicXmlStaffEntry*> CMusicXmlImporter::GetNumberedStaffEntries(CTVXmlElement* pElement, int nPart)
{
    tagMusicXmlPartInfo& info = *m_partInfos[static_cast<size_t>(nPart)];
    CString strNumber;
    std::vector<tagMusicXmlStaffEntry*> entries;
    if (pElement->GetAttribute("number", strNumber) && ReadNumber(strNumber) >= 1) {
        if (tagMusicXmlStaffEntry* pEntry = GetStaffEntry(info, ReadNumber(strNumber)))
            entries.push_back(pEntry);
    } else {
        for (const auto& pEntry : info.staves)
            entries.push_back(pEntry.get());
    }
    return entries;
}

// Turns the signed count of fifths into a count and a kind: -3 becomes three flats, 2 becomes two
// sharps. An element without children changes nothing, whereas one that has children but no fifths
// writes a key of count 0.
void CMusicXmlImporter::ReadKey(CTVXmlElement* pElement, int nPart, int nMeasure)
{
    if (pElement->GetChildCount() == 0)
        return;
    long long nFifths = 0;
    if (CTVXmlElement* pFifths = pElement->FindChild("fifths"))
        nFifths = std::clamp(ReadNumber(pFifths->GetText()), -7LL, 7LL);
    // Zero fifths falls to the flats kind; with a count of 0 the kind adds no accidentals.
    const int nKind = nFifths > 0 ? CKeySignatureChunk::KIND_SHARPS : CKeySignatureChunk::KIND_FLATS;
    // A numbered key belongs to its staff alone, the others to every staff.
    const std::vector<tagMusicXmlStaffEntry*> entries = GetNumberedStaffEntries(pElement, nPart);
    for (tagMusicXmlStaffEntry* pEntry : entries) {
        CMeasure* pMeasure = GetMeasure(*pEntry, nMeasure);
        if (pMeasure == nullptr)
            continue;
        if (CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(m_pOperations, m_pOperations->NextObjectId(), pMeasure))
            pKey->Set(static_cast<int>(std::llabs(nFifths)), nKind, TRUE);
    }
}

// Works in two steps: it reduces the element to a single meter, then gives that meter to the
// system and stores it for the importer's own time conversion. A missing beats or beat-type counts
// as 4.
void CMusicXmlImporter::ReadTime(CTVXmlElement* pElement, int nPart, int nMeasure)
{
    if (pElement->GetChildCount() == 0)
        return;
    long long nBeats = 4;
    long long nBeatType = 4;
    if (CTVXmlElement* pBeats = pElement->FindChild("beats"))
        nBeats = std::clamp(ReadBeats(pBeats->GetText()), 0LL, MUSICXML_MAX_METER);
    if (CTVXmlElement* pBeatType = pElement->FindChild("beat-type"))
        nBeatType = std::clamp(ReadNumber(pBeatType->GetText()), 0LL, MUSICXML_MAX_METER);
    // Further pairs of a composite meter (3/8 + 2/4) add up over the
    // smallest beat that counts them all; the score holds the sum.
    long long nPairBeats = -1;
    // The first pair is already in nBeats and nBeatType, so the loop has to pass over it or it
    // would be counted twice.
    bool bFirstPair = true;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() == "beats") {
            nPairBeats = std::clamp(ReadBeats(pChild->GetText()), 0LL, MUSICXML_MAX_METER);
        } else if (pChild->GetName() == "beat-type" && nPairBeats >= 0) {
            const long long nPairType = std::clamp(ReadNumber(pChild->GetText()), 0LL, MUSICXML_MAX_METER);
            // A beat type of 0 is kept out because the sums below divide by both types.
            if (!bFirstPair && nPairType > 0 && nBeatType > 0) {
                // For 3/8 + 2/4 the common type is lcm(8, 4) = 8 and the sum is 3 * 1 + 2 * 2 = 7,
                // giving 7/8.
                const long long nType = std::lcm(nBeatType, nPairType);
                const long long nSum = nBeats * (nType / nBeatType) + nPairBeats * (nType / nPairType);
                // A pair that would push either number past the limit is left out whole, so beats
                // and type still belong together. Adding a pair over 5 to a meter over 32 would
                // need a type of 160 and is dropped.
                if (nType <= MUSICXML_MAX_METER && nSum <= MUSICXML_MAX_METER) {
                    nBeats = nSum;
                    nBeatType = nType;
                }
            }
            bFirstPair = false;
            // Back to -1, so that a beat-type without beats of its own is ignored instead of
            // reusing the previous count.
            nPairBeats = -1;
        }
    }
    // The system is reached through the part's first staff. Without a staff or a measure there the
    // score gets no meter, but the importer's values below are still updated.
    const auto& staves = m_partInfos[static_cast<size_t>(nPart)]->staves;
    CMeasure* pMeasure = staves.empty() ? nullptr : GetMeasure(*staves.front(), nMeasure);
    CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    // The meter belongs to the system: the first part that sets one here
    // decides it.
    if (pSystem != nullptr
        && (pSystem->GetTimeSignature() == nullptr || !pSystem->GetTimeSignature()->StartsAt(pSystem))) {
        if (CTimeSignatureChunk* pTime =
                CTimeSignatureChunk::Insert(m_pOperations, pSystem, m_pOperations->NextObjectId()))
            pTime->SetMeter(static_cast<int>(nBeats), static_cast<int>(nBeatType), TRUE);
    }
    // Stored even when another part has already set the system's meter. Both values must be in
    // place before the units per division are recomputed.
    m_nBeats = nBeats;
    m_nBeatType = nBeatType;
    UpdateUnitsPerDivision();
}

// Applies the part's staff count to the measure: the measure is shown on all staves the part
// holds, then a key that starts here on the first staff is copied to the others within the count.
// The copy is needed because a key read before the staves element reached just the staves known at
// that time.
void CMusicXmlImporter::ReadStaves(CTVXmlElement* pElement, int nPart, int nMeasure)
{
    tagMusicXmlPartInfo& info = *m_partInfos[static_cast<size_t>(nPart)];
    const long long nCount = std::clamp(ReadNumber(pElement->GetText()), 1LL, static_cast<long long>(MAX_PART_STAVES));
    // The returned entry is not needed; what counts is info.staves as it stands after this call,
    // which the loops below walk.
    GetStaffEntry(info, nCount);
    for (const auto& pEntry : info.staves) {
        if (CMeasure* pMeasure = GetMeasure(*pEntry, nMeasure))
            pMeasure->SetShown(m_pOperations, TRUE);
    }
    // Relies on the part holding at least one staff.
    CMeasure* pFirst = GetMeasure(*info.staves.front(), nMeasure);
    const CKeySignatureChunk* pKey = pFirst != nullptr ? pFirst->GetKeySignature() : nullptr;
    // A key that merely carries over from an earlier measure is not copied, as it does not start
    // here.
    if (pKey == nullptr || !pKey->StartsAt(pFirst))
        return;
    const int nKeyCount = pKey->GetCount();
    const int nKeyKind = pKey->GetKind();
    // Begins at the second staff, since the first is the source. Staves beyond nCount were shown
    // above but receive no key.
    for (size_t i = 1; i < info.staves.size() && static_cast<long long>(i) < nCount; ++i) {
        CMeasure* pMeasure = GetMeasure(*info.staves[i], nMeasure);
        // A staff that took a numbered key here keeps it.
        if (pMeasure == nullptr
            || (pMeasure->GetKeySignature() != nullptr && pMeasure->GetKeySignature()->StartsAt(pMeasure)))
            continue;
        if (CKeySignatureChunk* pNew = CKeySignatureChunk::Insert(m_pOperations, m_pOperations->NextObjectId(), pMeasure))
            pNew->Set(nKeyCount, nKeyKind, TRUE);
    }
}

// Returns true only when a clef was inserted and given its kind. A missing number means staff 1,
// and a missing sign or line falls back to the treble clef's G or 2.
bool CMusicXmlImporter::ReadClef(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime)
{
    if (pElement->GetChildCount() == 0)
        return false;
    CString strNumber;
    const long long nNumber = pElement->GetAttribute("number", strNumber) ? ReadNumber(strNumber) : 1;
    CString strSign = "G";
    long long nLine = 2;
    if (CTVXmlElement* pSign = pElement->FindChild("sign"))
        strSign = pSign->GetText();
    if (CTVXmlElement* pLine = pElement->FindChild("line"))
        nLine = ReadNumber(pLine->GetText());
    const auto found = std::find_if(std::begin(MUSICXML_CLEF_KINDS), std::end(MUSICXML_CLEF_KINDS),
                                    [&](const tagMusicXmlClefKind& entry) {
                                        return strSign == entry.lpszSign && (entry.nLine == 0 || entry.nLine == nLine);
                                    });
    // The staff is marked before the kind is checked, so a clef that the table does not know still
    // counts as named for its staff.
    tagMusicXmlStaffEntry* pEntry = GetStaffEntry(*m_partInfos[static_cast<size_t>(nPart)], nNumber);
    if (pEntry != nullptr)
        pEntry->bClefNamed = true;
    if (found == std::end(MUSICXML_CLEF_KINDS))
        return false;
    CMeasure* pMeasure = pEntry != nullptr ? GetMeasure(*pEntry, nMeasure) : nullptr;
    if (pMeasure == nullptr)
        return false;
    CClefChunk* pClef = CClefChunk::Insert(m_pOperations, pMeasure, ClefPosition(GridTime(nTime), m_nUnitsPerDivision),
                                           m_pOperations->NextObjectId());
    if (pClef == nullptr)
        return false;
    pClef->SetKind(found->nKind);
    return true;
}

// Reads two separate things: display and line count, which go to members of the importer, and
// string tunings, which go to tablature clefs. The tunings need the clef to be in the measure
// already, at the position that ClefPosition gives for the same time; staves where no tablature
// clef is found there are passed over.
void CMusicXmlImporter::ReadStaffDetails(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime)
{
    CString strPrint;
    // Other values of print-object, like a missing attribute, leave the earlier setting in force.
    if (pElement->GetAttribute("print-object", strPrint)) {
        if (strPrint == "no")
            m_bDisplay = false;
        else if (strPrint == "yes")
            m_bDisplay = true;
    }
    if (CTVXmlElement* pLines = pElement->FindChild("staff-lines"))
        m_nStaffLines = static_cast<int>(std::clamp(ReadNumber(pLines->GetText()), 1LL, MUSICXML_MAX_STAFF_LINES));
    // The tuning belongs to the tablature clef of the numbered staff, or of
    // every staff: fret numbers sound from its strings.
    const std::vector<tagMusicXmlStaffEntry*> entries = GetNumberedStaffEntries(pElement, nPart);
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() != "staff-tuning")
            continue;
        CString strLine;
        // A missing line becomes 0, which the range check below rejects.
        const long long nLine = pChild->GetAttribute("line", strLine) ? ReadNumber(strLine) : 0;
        bool bStep = false;
        int nStep = 0;
        long long nAlter = 0;
        // Octave 4 and no alteration apply when the tuning leaves them out; the step alone is
        // required, which is what bStep records.
        long long nOctave = 4;
        for (CTVXmlElement* pItem = pChild->GetFirstChild(); pItem != nullptr; pItem = pItem->GetNextSibling()) {
            if (pItem->GetName() == "tuning-step") {
                nStep = StepFromText(pItem->GetText());
                bStep = true;
            }
            else if (pItem->GetName() == "tuning-alter")
                nAlter = std::clamp(ReadNumber(pItem->GetText()), -2LL, 2LL);
            else if (pItem->GetName() == "tuning-octave")
                nOctave = ReadNumber(pItem->GetText());
        }
        const long long nPitch = PitchKey(nStep, nOctave, nAlter);
        // The step and line must be valid and the pitch must lie within the MIDI range 0 to 127;
        // otherwise this string keeps its pitch and the next tuning is tried.
        if (!bStep || nLine < 1 || nLine > MUSICXML_MAX_STAFF_LINES || nPitch < 0 || nPitch > 127)
            continue;
        for (tagMusicXmlStaffEntry* pEntry : entries) {
            CMeasure* pMeasure = GetMeasure(*pEntry, nMeasure);
            CClefChunk* pClef = pMeasure != nullptr ? pMeasure->GetClefAt(ClefPosition(GridTime(nTime), m_nUnitsPerDivision)) : nullptr;
            if (pClef != nullptr && pClef->GetKind() == CClefChunk::kindTablature)
                pClef->SetStringPitch(m_pOperations, static_cast<int>(nLine) - 1, static_cast<int>(nPitch));
        }
    }
}

// Gives the chromatic value to all four voices of the part's first staff, limited to 48 semitones
// either way: -2 stays -2, while -60 becomes -48. Without a chromatic text the settings remain as
// they are. The part must already have a staff.
void CMusicXmlImporter::ReadTranspose(CTVXmlElement* pElement, int nPart)
{
    CTVXmlElement* pChromatic = pElement->FindChild("chromatic");
    if (pChromatic == nullptr || pChromatic->GetText().IsEmpty())
        return;
    const int nTranspose = static_cast<int>(
        std::clamp(ReadNumber(pChromatic->GetText()), -MUSICXML_MAX_TRANSPOSE, MUSICXML_MAX_TRANSPOSE));
    CStaff* pStaff = m_partInfos[static_cast<size_t>(nPart)]->staves.front()->pStaff;
    for (int nVoice = 0; nVoice < 4; ++nVoice) {
        // Works on a copy of the present settings, so that the operation carries the other fields
        // over unchanged.
        tagVoiceInstrumentSettings settings = pStaff->GetVoiceSettings(nVoice);
        settings.transpose = nTranspose;
        COpStaffVoiceSettings::Change(m_pOperations, pStaff, nVoice, settings);
    }
}

// Collects style and repeat from the children first, then derives the new kind from the kind the
// barline already has. Barlines belong to the system, so several parts can describe the same one;
// the transitions are built so that a repeated description changes nothing more. A light-light
// turns a single barline into a double, and a second light-light finds a double and leaves it.
// Returns true once a barline was found, even if its kind stays.
bool CMusicXmlImporter::ReadBarline(CTVXmlElement* pElement, int nMeasure)
{
    if (pElement->GetChildCount() == 0)
        return false;
    CString strLocation = "right";
    pElement->GetAttribute("location", strLocation);
    CSystem* pSystem = GetSystem(nMeasure);
    // Locations other than left and right, such as "middle", have no barline to write to.
    if (pSystem == nullptr || (strLocation != "right" && strLocation != "left"))
        return false;
    CBarlineChunk* pBarline = strLocation == "right" ? pSystem->GetRightBarline() : pSystem->GetLeftBarline();
    if (pBarline == nullptr)
        return false;
    // The defaults stand for a plain barline, and an unknown style text also ends up as regular.
    int nStyle = barStyleRegular;
    int nDirection = repeatNone;
    long long nCount = 2;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() == "bar-style") {
            const auto found = std::find_if(std::begin(MUSICXML_BAR_STYLES), std::end(MUSICXML_BAR_STYLES),
                                            [pChild](const char* lpszStyle) { return pChild->GetText() == lpszStyle; });
            if (found != std::end(MUSICXML_BAR_STYLES))
                nStyle = static_cast<int>(found - std::begin(MUSICXML_BAR_STYLES));
        } else if (pChild->GetName() == "repeat") {
            CString strValue;
            if (pChild->GetAttribute("direction", strValue))
                nDirection = strValue == "backward" ? repeatBackward : strValue == "forward" ? repeatForward : nDirection;
            // A times value below 1 leaves the count at 2, and one above 99 is cut to 99.
            if (pChild->GetAttribute("times", strValue) && ReadNumber(strValue) >= 1)
                nCount = std::min(ReadNumber(strValue), MUSICXML_MAX_REPEATS);
        }
    }
    const int nKind = pBarline->GetKind();
    int nNewKind = nKind;
    // Dotted, dashed, heavy, regular and none reach the default case, so they leave the kind
    // alone.
    switch (nStyle) {
    case barStyleLightLight:
    case barStyleHeavyHeavy:
        if (nKind == CBarlineChunk::kindSingle)
            nNewKind = CBarlineChunk::kindDouble;
        break;
    case barStyleLightHeavy:
        // A backward repeat meeting a start repeat merges into the combined kind instead of
        // replacing it. Without a backward repeat the style means the final barline, but a kind
        // other than single is not overwritten.
        if (nDirection == repeatBackward) {
            if (nKind == CBarlineChunk::kindSingle)
                nNewKind = CBarlineChunk::kindEndRepeat;
            else if (nKind == CBarlineChunk::kindStartRepeat)
                nNewKind = CBarlineChunk::kindEndAndStartRepeat;
        } else if (nKind == CBarlineChunk::kindSingle) {
            nNewKind = CBarlineChunk::kindFinal;
        }
        break;
    case barStyleHeavyLight:
        // The start repeat is combined with what is already there, so an end repeat becomes an end
        // and start repeat and a double or final barline keeps its part. Kinds without a case,
        // including a start repeat read a second time, stay.
        if (nDirection == repeatForward) {
            switch (nKind) {
            case CBarlineChunk::kindSingle: nNewKind = CBarlineChunk::kindStartRepeat; break;
            case CBarlineChunk::kindDouble: nNewKind = CBarlineChunk::kindStartRepeatAfterDouble; break;
            case CBarlineChunk::kindFinal: nNewKind = CBarlineChunk::kindStartRepeatAfterFinal; break;
            case CBarlineChunk::kindEndRepeat: nNewKind = CBarlineChunk::kindEndAndStartRepeat; break;
            default: break;
            }
            pBarline->SetParam(m_pOperations, CBarlineChunk::paramRepeatCount, static_cast<int>(nCount));
        }
        break;
    default:
        break;
    }
    // Skips the parameter change when the description adds nothing new.
    if (nNewKind != nKind)
        pBarline->SetParam(m_pOperations, CBarlineChunk::paramKind, nNewKind);
    return true;
}

// Sets the page layout of the measure's left barline. A page break takes precedence over a request
// to keep the system. The mode is written even when it is the default, so the last print element
// read for a measure decides.
void CMusicXmlImporter::ReadPrint(CTVXmlElement* pElement, int nMeasure)
{
    CString strValue;
    const bool bNewPage = pElement->GetAttribute("new-page", strValue) && strValue != "no";
    // Cleared so that the text of new-page cannot be taken for that of new-system.
    strValue = CString();
    const bool bNoNewSystem = pElement->GetAttribute("new-system", strValue) && strValue == "no";
    const int nMode = bNewPage      ? CBarlineChunk::pageLayoutBreakPage
                      : bNoNewSystem ? CBarlineChunk::pageLayoutKeepSystem
                                     : CBarlineChunk::pageLayoutDefault;
    CSystem* pSystem = GetSystem(nMeasure);
    if (pSystem != nullptr && pSystem->GetLeftBarline() != nullptr)
        pSystem->GetLeftBarline()->SetParam(m_pOperations, CBarlineChunk::paramPageLayout, nMode);
}

} // namespace tv
