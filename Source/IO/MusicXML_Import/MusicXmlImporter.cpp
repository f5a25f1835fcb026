// The MusicXML reader's frame: the part-list, parts, measures, time
// positions and the finishing layout.
#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tv {
namespace {

// More measures than this in one part are refused: each is a system of
// the score, and a hostile file could ask for millions.
constexpr int MUSICXML_MAX_MEASURES = 10000;

void AdvanceImportProgress(CProgressInterface* pProgress, int nSteps)
{
    if (pProgress != nullptr)
        pProgress->AdvanceStep(nSteps);
}

void BeginImportRange(CProgressInterface* pProgress, int nSteps)
{
    // A count of 0, such as an import without slurs, opens a range of one step. Each call needs
    // its EndImportRange on every way out, early returns included.
    if (pProgress != nullptr)
        pProgress->BeginSubRange(std::max(nSteps, 1));
}

void EndImportRange(CProgressInterface* pProgress)
{
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

// Appends bars until the part has nCount. The new measures show: they are
// bars of the file, not hidden room for notes to come.
void InsertBarsUpTo(COperationManager* pOperations, CSystemManager& manager, int nCount)
{
    // Starting at the present count makes a call with the same or a smaller nCount do nothing.
    // Parts of different length share the systems, and only a longer part adds bars.
    for (int nBar = manager.GetSystemCount(); nBar < nCount; ++nBar) {
        manager.InsertSystem(pOperations, nBar, FALSE);
        // A system runs through all staves, so the new bar is shown on each of them and not just
        // on those of the part being read.
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            if (CMeasure* pMeasure = manager.GetStaff(s)->GetMeasure(nBar))
                pMeasure->SetShown(pOperations, TRUE);
        }
    }
}

} // namespace

CMusicXmlImporter::CMusicXmlImporter(CScore* pScore, CProgressInterface* pProgress)
    : m_pScore(pScore), m_pProgress(pProgress)
{
}

CMusicXmlImporter::~CMusicXmlImporter() = default;

// Reads leading space, one sign and digits, and stops at the first other character: "2.5" gives 2,
// and text without digits gives 0.
long long CMusicXmlImporter::ReadNumber(const CString& strText)
{
    constexpr long long NUMBER_LIMIT = std::numeric_limits<int>::max();
    const char* p = strText.GetString();
    while (*p != 0 && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool bNegative = false;
    if (*p == '-' || *p == '+')
        bNegative = *p++ == '-';
    long long nValue = 0;
    // Capping at each digit keeps nValue within the int maximum, so the next multiplication by 10
    // cannot overflow 64 bits, however long the text is. 99999999999 gives 2147483647.
    for (; *p >= '0' && *p <= '9'; ++p)
        nValue = std::min(nValue * 10 + (*p - '0'), NUMBER_LIMIT);
    return bNegative ? -nValue : nValue;
}

long long CMusicXmlImporter::ReadBeats(const CString& strText)
{
    // "3+2" counts five beats; each term is read as ReadNumber reads it.
    long long nSum = 0;
    int nStart = 0;
    // For "3+2" the first round reads "3" and moves nStart to 2; the second finds no plus, adds
    // "2" and returns 5. An empty term adds 0.
    for (int nPlus = strText.Find('+'); ; nPlus = strText.Find('+', nStart)) {
        const CString strTerm = nPlus < 0 ? strText.Mid(nStart) : strText.Mid(nStart, nPlus - nStart);
        nSum = std::min(nSum + ReadNumber(strTerm), static_cast<long long>(std::numeric_limits<int>::max()));
        if (nPlus < 0)
            return nSum;
        nStart = nPlus + 1;
    }
}

// Joins up to three notices, one line each, with a line break only if text stands before it. The
// lists and the counter fill up during the import, so call this afterwards; an empty result means
// there is nothing to report.
CString CMusicXmlImporter::GetWarningText() const
{
    const auto names = [](const std::vector<CString>& list) {
        CString strNames;
        for (const CString& strName : list)
            strNames += (strNames.IsEmpty() ? "\"" : ", \"") + strName + "\"";
        return strNames;
    };
    CString strText;
    if (!m_droppedParts.empty())
        strText += "The file holds no music for " + names(m_droppedParts)
                   + (m_droppedParts.size() == 1 ? "; its staff stays empty." : "; their staves stay empty.");
    if (!m_namedParts.empty()) {
        strText += CString(strText.IsEmpty() ? "" : "\n")
                   + (m_namedParts.size() == 1 ? "The file gives no name for the part read as "
                                               : "The file gives no names for the parts read as ")
                   + names(m_namedParts) + ".";
    }
    if (m_nValuesChanged > 0) {
        CString strValues;
        strValues.Format("%d notes or rests are longer than a breve or shorter than a 128th; they are written as "
                         "breves or 128ths in tuplets that keep their length.",
                         m_nValuesChanged);
        strText += CString(strText.IsEmpty() ? "" : "\n") + strValues;
    }
    return strText;
}

// Runs the whole import as one operation, so each return has to close the progress range and the
// operation. Results gather in members that are not cleared here, so one importer serves one file.
// If reading fails after the part was added, what was read stays in the score.
bool CMusicXmlImporter::Import(COperationManager* pOperations, const CString& strPath)
{
    m_pOperations = pOperations;
    CTVXmlDocument document;
    m_pOperations->BeginOperation(0);
    BeginImportRange(m_pProgress, 2);
    if (!document.LoadFile(strPath) || document.GetRoot() == nullptr) {
        m_strError = document.GetErrorText().IsEmpty() ? CString("the file holds no XML element")
                                                       : document.GetErrorText();
        EndImportRange(m_pProgress);
        m_pOperations->EndOperation();
        return false;
    }

    const int nId = m_pOperations->NextObjectId();
    auto pPart = std::make_unique<CPart>(nId);
    const int nStaffId = m_pOperations->NextObjectId();
    const int nSystemId = m_pOperations->NextObjectId();
    const int nMeasureId = m_pOperations->NextObjectId();
    const int nLeftId = m_pOperations->NextObjectId();
    const int nRightId = m_pOperations->NextObjectId();
    pPart->InitForScore(m_pScore, nStaffId, nSystemId, nMeasureId, nLeftId, nRightId);
    // The score takes ownership in the next line and m_pPart stays a plain pointer. Taken after
    // the move, it would be null.
    m_pPart = pPart.get();
    m_pScore->AddPart(std::move(pPart));
    CSystem* pFirst = m_pPart->GetSystemManager()->GetSystem(0);
    pFirst->SetLayoutParamRecorded(m_pOperations, CSystem::paramLeftIndent, 9144);
    pFirst->SetLayoutParamRecorded(m_pOperations, CSystem::paramNamePosition, -2286);
    // The new part already has a staff 0, which CreateStaffEntry hands to the first MusicXML part
    // instead of inserting another.
    m_bFirstStaffPending = true;

    bool bResult = false;
    CTVXmlElement* pRoot = document.GetRoot();
    if (pRoot->GetName() == "score-partwise" && pRoot->GetChildCount() > 0) {
        BeginImportRange(m_pProgress, pRoot->GetChildCount());
        bResult = true;
        for (CTVXmlElement* pChild = pRoot->GetFirstChild(); pChild != nullptr && bResult;
             pChild = pChild->GetNextSibling()) {
            if (pChild->GetName() == "part-list") {
                m_nCurrentPart = -1;
                for (CTVXmlElement* pEntry = pChild->GetFirstChild(); pEntry != nullptr;
                     pEntry = pEntry->GetNextSibling()) {
                    if (pEntry->GetName() == "score-part")
                        ReadScorePart(pEntry);
                }
            } else if (pChild->GetName() == "part") {
                ReadPart(pChild);
                // ReadPart returns nothing, so a filled m_strError is its sign of failure and ends
                // the loop.
                bResult = m_strError.IsEmpty();
            }
            AdvanceImportProgress(m_pProgress, 1);
        }
        EndImportRange(m_pProgress);
    } else if (pRoot->GetName() == "score-timewise") {
        m_strError = "it is a timewise MusicXML file; only partwise files can be read";
    } else if (pRoot->GetName() == "score-partwise") {
        m_strError = "the score holds no parts";
    } else {
        m_strError = "it is not a MusicXML file (its root element is \"" + pRoot->GetName() + "\")";
    }
    // A part that was declared but not read, for want of a "part" element or of a staff to hold
    // it, goes into the warning. After a failure the list is left alone, since parts behind the
    // error were never reached.
    for (const auto& pInfo : m_partInfos) {
        if (bResult && !pInfo->bRead)
            m_droppedParts.push_back(pInfo->strName.IsEmpty() ? pInfo->strId : pInfo->strName);
    }
    AdvanceImportProgress(m_pProgress, 1);
    // Runs after a failed read too, so the bars read until then are spaced and laid out.
    FinishImport();
    AdvanceImportProgress(m_pProgress, 1);
    EndImportRange(m_pProgress);
    m_pOperations->EndOperation();
    return bResult;
}

// Makes the part's first staff as soon as it is declared, so the staves follow the order of the
// part-list whatever order the music comes in. pFirst is null once no more staves fit; the part is
// still recorded, and ReadPart later passes it over.
void CMusicXmlImporter::ReadScorePart(CTVXmlElement* pElement)
{
    auto pInfo = std::make_unique<tagMusicXmlPartInfo>();
    pElement->GetAttribute("id", pInfo->strId);
    tagMusicXmlStaffEntry* pFirst = CreateStaffEntry(*pInfo, 0);
    // A score-part without its part-name is still a part: its music reads
    // under a name of its own, which the user is told.
    if (pElement->FindChild("part-name") == nullptr) {
        // The info is not in m_partInfos yet, hence the + 1: the third part declared becomes "Part
        // 3".
        pInfo->strName.Format("Part %d", static_cast<int>(m_partInfos.size()) + 1);
        if (pFirst != nullptr)
            pFirst->pStaff->SetNameText(pInfo->strName);
        m_namedParts.push_back(pInfo->strName);
    }
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        if (strName == "part-name") {
            pInfo->strName = pChild->GetText();
            if (pFirst != nullptr)
                pFirst->pStaff->SetNameText(pChild->GetText());
        } else if (strName == "part-abbreviation") {
            if (pFirst != nullptr)
                pFirst->pStaff->SetAbbreviationText(pChild->GetText());
        } else if (strName == "score-instrument") {
            ReadScoreInstrument(pChild, *pInfo);
        } else if (strName == "midi-instrument") {
            ReadMidiInstrument(pChild, *pInfo);
        }
    }
    m_partInfos.push_back(std::move(pInfo));
}

// Returns the part's staff nIndex, making it and any staff missing below it, so info.staves has no
// holes. Null means that no more staves fit; those made on the way stay. The entry belongs to
// info.
tagMusicXmlStaffEntry* CMusicXmlImporter::CreateStaffEntry(tagMusicXmlPartInfo& info, int nIndex)
{
    if (nIndex < static_cast<int>(info.staves.size()))
        return info.staves[static_cast<size_t>(nIndex)].get();
    if (nIndex > 0 && CreateStaffEntry(info, nIndex - 1) == nullptr)
        return nullptr;
    CSystemManager* pManager = m_pPart->GetSystemManager();
    CStaff* pStaff = nullptr;
    if (m_bFirstStaffPending) {
        pStaff = pManager->GetStaff(0);
        m_bFirstStaffPending = false;
    } else {
        // The score's own limit of staves per part ends the run of staves.
        if (!pManager->CanAddStaff())
            return nullptr;
        // A part's first staff goes at the end, further ones straight below its last. With part A
        // on staff 0 and B on 1, a second staff for A is inserted at 1 and B moves to 2. Since
        // such inserts shift staves, the index is asked of the staff each time.
        const int nAt = nIndex == 0 ? pManager->GetStaffCount() : info.staves.back()->pStaff->GetIndex() + 1;
        pStaff = m_pPart->InsertStaff(m_pOperations, nAt, CStaff::kindNormal, nullptr);
        if (pStaff == nullptr)
            return nullptr;
    }
    pStaff->CreateMissingMeasures(m_pOperations);
    // An inserted staff's measures come hidden; the file's staves show
    // until staff-details hides them.
    pStaff->ShowAllMeasures(m_pOperations);
    auto pEntry = std::make_unique<tagMusicXmlStaffEntry>();
    pEntry->pStaff = pStaff;
    info.staves.push_back(std::move(pEntry));
    return info.staves.back().get();
}

// However large the number in the file, a part gets at most MAX_PART_STAVES staves. When a staff
// cannot be made, its music goes to the part's last one; null comes back only for a part without
// any.
tagMusicXmlStaffEntry* CMusicXmlImporter::GetStaffEntry(tagMusicXmlPartInfo& info, long long nNumber)
{
    // Staff 0 is no MusicXML staff number; it is taken as the first.
    const int nIndex = static_cast<int>(std::clamp(nNumber, 1LL, static_cast<long long>(MAX_PART_STAVES))) - 1;
    if (tagMusicXmlStaffEntry* pEntry = CreateStaffEntry(info, nIndex))
        return pEntry;
    return info.staves.empty() ? nullptr : info.staves.back().get();
}

CMeasure* CMusicXmlImporter::GetMeasure(const tagMusicXmlStaffEntry& entry, int nMeasure) const
{
    return entry.pStaff->GetMeasure(nMeasure);
}

// The parts share their systems: bar n of each part lies in system n.
CSystem* CMusicXmlImporter::GetSystem(int nMeasure) const
{
    return m_pPart->GetSystemManager()->GetSystem(nMeasure);
}

void CMusicXmlImporter::ReadPart(CTVXmlElement* pElement)
{
    CString strId;
    const bool bId = pElement->GetAttribute("id", strId);
    auto found = bId ? std::find_if(m_partInfos.begin(), m_partInfos.end(),
                                    [&strId](const auto& pInfo) { return pInfo->strId == strId; })
                     : m_partInfos.end();
    if (found == m_partInfos.end()) {
        // A part the part-list does not declare, or one without an id, is
        // read as a part it names without a name, after the others.
        auto pInfo = std::make_unique<tagMusicXmlPartInfo>();
        pInfo->strId = strId;
        pInfo->strName.Format("Part %d", static_cast<int>(m_partInfos.size()) + 1);
        if (tagMusicXmlStaffEntry* pFirst = CreateStaffEntry(*pInfo, 0))
            pFirst->pStaff->SetNameText(pInfo->strName);
        m_namedParts.push_back(pInfo->strName);
        m_partInfos.push_back(std::move(pInfo));
        // push_back may move the vector's storage, which leaves the old iterator invalid.
        found = m_partInfos.end() - 1;
    }
    // bRead stays false here, so Import lists the part as dropped.
    if ((*found)->staves.empty())
        return;
    (*found)->bRead = true;
    m_nCurrentPart = static_cast<int>(found - m_partInfos.begin());
    if (pElement->GetChildCount() == 0)
        return;
    // All the part's bars stand before its music is read: each bar
    // inserted later lays out again every spanner the staves hold.
    int nBars = 0;
    // Counting stops at the limit, so an oversized part inserts no more than 10000 bars. The loop
    // below reads those and reports the error at measure 10001.
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr && nBars < MUSICXML_MAX_MEASURES;
         pChild = pChild->GetNextSibling())
        nBars += pChild->GetName() == "measure" ? 1 : 0;
    InsertBarsUpTo(m_pOperations, *m_pPart->GetSystemManager(), nBars);
    // This state lasts from bar to bar within a part and must not leak into the next one: each
    // part starts shown, with five lines and no open beam or tie.
    m_bDisplay = true;
    m_nStaffLines = 5;
    m_openBeams.clear();
    m_pendingTies.clear();
    BeginImportRange(m_pProgress, pElement->GetChildCount());
    int nMeasure = 0;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() == "measure") {
            if (nMeasure == MUSICXML_MAX_MEASURES) {
                m_strError.Format("a part has more than %d measures", MUSICXML_MAX_MEASURES);
                break;
            }
            ReadMeasure(pChild, nMeasure++, m_nCurrentPart);
        }
        AdvanceImportProgress(m_pProgress, 1);
    }
    ApplyDefaultInstrument(**found);
    EndImportRange(m_pProgress);
}

// m_nStaffLines holds until it is changed, so ReadMeasure applies it at the start of each bar and
// again after each attributes element. A change reaches all staves of the part.
void CMusicXmlImporter::ApplyStaffLines(int nMeasure, int nPart)
{
    for (const auto& pEntry : m_partInfos[static_cast<size_t>(nPart)]->staves) {
        if (CMeasure* pMeasure = GetMeasure(*pEntry, nMeasure))
            pMeasure->SetStaffLines(m_nStaffLines);
    }
}

// Walks the bar's children in file order. nTime is the place in the bar in divisions; notes and
// forwards move it on and backups move it back, so that several voices can fill the same time.
void CMusicXmlImporter::ReadMeasure(CTVXmlElement* pElement, int nMeasure, int nPart)
{
    InsertBarsUpTo(m_pOperations, *m_pPart->GetSystemManager(), nMeasure + 1);
    m_openTuplets.clear();
    m_slotEnds.clear();
    m_voiceSlots.clear();
    m_voiceStaves.clear();
    m_eventTimes.clear();
    m_chunkLengths.clear();
    m_tremoloStarts.clear();
    // The end has to be known before the units are worked out, because UpdateUnitsPerDivision
    // widens the bar to m_nMeasureEnd.
    m_nMeasureEnd = ScanMeasureEnd(pElement);
    UpdateUnitsPerDivision();
    // A measure without children is an empty bar of the part, which shows
    // as well.
    ApplyStaffLines(nMeasure, nPart);
    long long nTime = 0;
    CDurationChunk* pLastStem = nullptr;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        if (strName == "attributes") {
            ReadAttributes(pChild, nPart, nMeasure, nTime);
            ApplyStaffLines(nMeasure, nPart);
        } else if (strName == "note") {
            ReadNote(pChild, nPart, nMeasure, nTime, pLastStem);
        } else if (strName == "backup") {
            for (CTVXmlElement* pItem = pChild->GetFirstChild(); pItem != nullptr; pItem = pItem->GetNextSibling()) {
                if (pItem->GetName() == "duration")
                    nTime -= ReadNumber(pItem->GetText());
            }
        } else if (strName == "forward") {
            ReadForward(pChild, nPart, nMeasure, nTime);
        } else if (strName == "direction") {
            ReadDirection(pChild, nPart, nMeasure, nTime);
        } else if (strName == "barline") {
            ReadBarline(pChild, nMeasure);
        } else if (strName == "harmony") {
            ReadHarmony(pChild, nPart, nMeasure, nTime);
        } else if (strName == "print") {
            ReadPrint(pChild, nMeasure);
        }
        // Keeps a run of large durations from growing without bound; GridTime relies on this limit
        // for its product.
        nTime = std::clamp(nTime, -TIME_LIMIT, TIME_LIMIT);
    }
    // A tuplet never runs across a barline.
    CloseTuplets();
    FillVoiceGaps(nPart, nMeasure);
    for (const auto& pEntry : m_partInfos[static_cast<size_t>(nPart)]->staves) {
        if (CMeasure* pMeasure = GetMeasure(*pEntry, nMeasure)) {
            pMeasure->SetShown(m_pOperations, m_bDisplay);
            // The staff's later bars are still empty: ordering them would
            // walk every one for each bar read. The grace notes that end the
            // bar before lead into this bar's order.
            pMeasure->ReorderVoicesHere(m_pOperations);
            if (CMeasure* pPrevious = pMeasure->GetPreviousInStaff())
                pPrevious->ReorderVoices(m_pOperations, TRUE, FALSE);
        }
    }
    FollowTupletVoices();
}

// Fits the bar into 0x8000 units. At 480 divisions a 4/4 bar has 480 * 4 * 4 / 4 = 1920 divisions,
// so one is worth 17 units if MIN_UNITS allows that. If not, times are first scaled to a coarser
// grid.
void CMusicXmlImporter::UpdateUnitsPerDivision()
{
    // A beat type of 0, or a quotient that comes to 0, keeps the previous bar length. nBar is a
    // divisor below, so m_nBarDivisions must stay above 0.
    if (m_nBeatType != 0) {
        // Each factor is at most a 32-bit value, so the product stays in 64
        // bits once the beats are bounded: a bar of more than 2^24 beats is
        // no meter.
        const long long nBeats = std::min(m_nBeats, 1LL << 24);
        const long long nQuotient = m_nDivisions * nBeats * 4 / m_nBeatType;
        if (nQuotient > 0)
            m_nBarDivisions = nQuotient;
    }
    // A measure whose notes run past its meter spreads them over the bar
    // all the same: positions past its end would fall together.
    const long long nBar = std::max(m_nBarDivisions, m_nMeasureEnd);
    if (0x8000 / nBar >= MIN_UNITS) {
        m_nUnitsPerDivision = static_cast<int>(0x8000 / nBar);
        m_nGridNumerator = 1;
        m_nGridDenominator = 1;
    } else {
        // The bar is cut into 0x8000 / MIN_UNITS steps of MIN_UNITS units each. GridTime maps time
        // nBar to that number of steps, and neighbouring times may fall on the same step.
        m_nUnitsPerDivision = MIN_UNITS;
        m_nGridNumerator = 0x8000 / MIN_UNITS;
        m_nGridDenominator = nBar;
    }
}

long long CMusicXmlImporter::GridTime(long long nTime) const
{
    // Times are bounded by the time limit and the numerator by 0x8000, so
    // the product fits; the quotient rounds down, also below 0.
    const long long nProduct = nTime * m_nGridNumerator;
    // Division in C++ rounds toward 0, so a negative remainder needs one step less. With numerator
    // 8 and denominator 20, time -1 gives -8 / 20 = 0 and then -1, while time 5 gives 2.
    const long long nQuotient = nProduct / m_nGridDenominator;
    return nQuotient * m_nGridDenominator > nProduct ? nQuotient - 1 : nQuotient;
}

// A trial run over the bar that only follows the time. The furthest point counts, not the last: a
// note of 4, a backup of 4 and a note of 2 stop at 2 but give 4.
long long CMusicXmlImporter::ScanMeasureEnd(CTVXmlElement* pElement) const
{
    long long nTime = 0;
    long long nEnd = 0;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        const bool bNote = strName == "note";
        if (!bNote && strName != "backup" && strName != "forward")
            continue;
        // Chord notes start with the note before them and grace notes take no time, so neither
        // moves the position.
        if (bNote && (pChild->FindChild("chord") != nullptr || pChild->FindChild("grace") != nullptr))
            continue;
        // A note without a duration lasts one division, as ReadNote reads it.
        const CTVXmlElement* pDuration = pChild->FindChild("duration");
        // Negative durations count as 0. Without a duration element a note counts 1 and a backup
        // or forward 0.
        const long long nDuration =
            pDuration != nullptr ? std::clamp(ReadNumber(pDuration->GetText()), 0LL, TIME_LIMIT) : bNote ? 1 : 0;
        nTime = std::clamp(strName == "backup" ? nTime - nDuration : nTime + nDuration, -TIME_LIMIT, TIME_LIMIT);
        nEnd = std::max(nEnd, nTime);
    }
    return nEnd;
}

void CMusicXmlImporter::FinishImport()
{
    BeginImportRange(m_pProgress, 3);
    for (const auto& pInfo : m_partInfos) {
        const size_t nCount = pInfo->staves.size();
        // Only parts with at least two staves are bracketed: 0x100 goes to each staff, 0x200 also
        // to the first and 0x400 to the last. The flags are read afresh before each call so that
        // the bits add up.
        for (size_t i = 0; nCount >= 2 && i < nCount; ++i) {
            CStaff* pStaff = pInfo->staves[i]->pStaff;
            pStaff->SetBracketing(m_pOperations, pStaff->GetFlags() | 0x100);
            if (i == 0)
                pStaff->SetBracketing(m_pOperations, pStaff->GetFlags() | 0x200);
            if (i + 1 == nCount)
                pStaff->SetBracketing(m_pOperations, pStaff->GetFlags() | 0x400);
        }
        // The lower staves take over the name and abbreviation of the first, the only one
        // ReadScorePart names. A part of one staff, or of none, skips the loop and never touches
        // staves[0].
        for (size_t i = 1; i < nCount; ++i) {
            const CStaff* pFirst = pInfo->staves[0]->pStaff;
            COpStaffNameAbbr::Change(m_pOperations, pInfo->staves[i]->pStaff,
                                     tagStaffNameAbbr{pFirst->GetName(), pFirst->GetAbbreviation()});
        }
    }
    m_pScore->InvalidateLayout(nullptr);
    m_pScore->RelayoutPages();
    AdvanceImportProgress(m_pProgress, 1);
    CSystemManager* pManager = m_pPart->GetSystemManager();
    pManager->UpdateSpacing(m_pOperations);
    pManager->ScaleWidths(125);
    pManager->UpdateSpacing(m_pOperations);
    AdvanceImportProgress(m_pProgress, 1);
    BeginImportRange(m_pProgress, static_cast<int>(m_createdSlurs.size()));
    // m_createdSlurs holds plain pointers, so the slurs must still exist here. Their sides are set
    // after the relayout above, which is why the layout is invalidated once more below.
    for (CSlurChunkData* pSlur : m_createdSlurs) {
        pSlur->SetCurveSide(m_pOperations, !pSlur->IsCurveBelow());
        AdvanceImportProgress(m_pProgress, 1);
    }
    EndImportRange(m_pProgress);
    m_pScore->InvalidateLayout(nullptr);
    AdvanceImportProgress(m_pProgress, 1);
    EndImportRange(m_pProgress);
}

} // namespace tv
