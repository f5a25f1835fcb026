// The MusicXML reader's harmony: chord symbols with their degrees and
// fretboard frames, spread when several share a position.
#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "Score/ChordHarmony.h"
#include "Score/GuitarChordChunk.h"
#include "Score/Measure.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace tv {
namespace {

// The chord's fields a kind sets; null leaves a field as it is.
struct tagMusicXmlChordKind {
    // Compared with the text of the kind element. The three fields after it do not go to chord
    // fields of the same name throughout: the quality goes to data.quality, the number to
    // data.extension and the extension to data.alterations.
    const char* lpszKind;
    const char* lpszQuality;
    const char* lpszNumber;
    const char* lpszExtension;
};
// "major-seventh" sets quality "maj" and number "7", while "major-minor" sets "min" and "(maj7)".
// A kind without a row, such as "none", makes ReadHarmony drop the whole chord symbol.
constexpr tagMusicXmlChordKind MUSICXML_CHORD_KINDS[] = {
    {"major", nullptr, nullptr, nullptr},
    {"minor", "min", nullptr, nullptr},
    {"augmented", "aug", nullptr, nullptr},
    {"diminished", "dim", nullptr, nullptr},
    {"dominant", nullptr, "7", nullptr},
    {"major-seventh", "maj", "7", nullptr},
    {"minor-seventh", "min", "7", nullptr},
    {"diminished-seventh", "dim", "7", nullptr},
    {"augmented-seventh", "aug", "7", nullptr},
    {"half-diminished", nullptr, nullptr, nullptr},
    {"major-minor", "min", nullptr, "(maj7)"},
    {"major-sixth", nullptr, "6", nullptr},
    {"minor-sixth", "min", "6", nullptr},
    {"dominant-ninth", nullptr, "9", nullptr},
    {"major-ninth", "maj", "9", nullptr},
    {"minor-ninth", "min", "9", nullptr},
    {"dominant-11th", nullptr, "11", nullptr},
    {"major-11th", "maj", "11", nullptr},
    {"minor-11th", "min", "11", nullptr},
    {"dominant-13th", nullptr, "13", nullptr},
    {"major-13th", "maj", "13", nullptr},
    {"minor-13th", "min", "13", nullptr},
    {"suspended-second", nullptr, nullptr, "sus2"},
    {"suspended-fourth", nullptr, nullptr, "sus4"},
    {"Neapolitan", nullptr, nullptr, "N"},
    {"Italian", nullptr, nullptr, "It"},
    {"French", nullptr, nullptr, "Fr"},
    {"German", nullptr, nullptr, "Ge"},
    {"pedal", nullptr, nullptr, "ped"},
    {"power", nullptr, nullptr, "5"},
    {"Tristan", nullptr, nullptr, "Tristan"},
};

// Also set for open strings, which are marked at fret 0.
constexpr int FRAME_MARK_FRETTED = CGuitarChunkData::MARK_PLAYED;
constexpr int FRAME_MARK_NOT_PLAYED = CGuitarChunkData::MARK_MUTED;

// The letter of a root or bass step and its alter; false for an unknown
// letter, which clears the letter bits.
bool ReadChordStep(CTVXmlElement* pElement, const char* lpszStep, const char* lpszAlter, BYTE& byte)
{
    // The place in this string gives the letter code, from C = 1 to B = 7. It occupies the low six
    // bits; the top two hold the alter, 0x40 for a sharp and 0x80 for a flat. F sharp is therefore
    // 0x44 and B flat 0x87.
    static constexpr const char* LETTERS = "CDEFGAB";
    CTVXmlElement* pStep = pElement->GetFirstChild();
    if (pStep == nullptr || pStep->GetName() != lpszStep)
        return false;
    const CString& strText = pStep->GetText();
    // strchr also finds the terminating zero of LETTERS, hence the extra test of *pLetter below.
    const char* pLetter = strText.GetLength() == 1 ? std::strchr(LETTERS, strText[0]) : nullptr;
    if (pLetter == nullptr || *pLetter == 0) {
        byte &= 0xC0;
        return false;
    }
    byte = static_cast<BYTE>((byte & 0xC0) | (pLetter - LETTERS + 1));
    CTVXmlElement* pAlter = pStep->GetNextSibling();
    if (pAlter != nullptr && pAlter->GetName() == lpszAlter) {
        // Just the exact texts "1" and "-1" are taken; with others the top bits remain as they
        // were.
        if (pAlter->GetText() == "1")
            byte = static_cast<BYTE>((byte & 0x3F) | 0x40);
        else if (pAlter->GetText() == "-1")
            byte = static_cast<BYTE>((byte & 0x3F) | 0x80);
    }
    return true;
}

// The element's text as a number, false when it is empty.
bool ReadHarmonyNumber(const CTVXmlElement* pElement, const char* lpszName, long long& nValue)
{
    // Accepts a null element, so callers can pass the next sibling straight in and have presence,
    // name and text checked at once. nValue is left alone on failure.
    if (pElement == nullptr || pElement->GetName() != lpszName || pElement->GetText().IsEmpty())
        return false;
    nValue = CMusicXmlImporter::ReadNumber(pElement->GetText());
    return true;
}

// Appends one degree to the alterations text. The children must come in the order value, alter,
// type, or the degree is skipped. A value of 9 with alter -1 gives "b9", or "-9" with plus-minus,
// and alter 0 with type "add" gives "add9"; alter 0 with another type writes nothing. bOpened is
// shared by the degrees of one chord.
void ReadDegree(CTVXmlElement* pElement, CGuitarChunkData& data, bool bParenthesised, bool& bOpened)
{
    CString strValue;
    if (pElement->GetAttribute("print-object", strValue) && strValue == "no")
        return;
    CTVXmlElement* pValue = pElement->GetFirstChild();
    long long nValue = 0;
    if (!ReadHarmonyNumber(pValue, "degree-value", nValue) || nValue <= 0)
        return;
    CTVXmlElement* pAlter = pValue->GetNextSibling();
    long long nAlter = 0;
    if (!ReadHarmonyNumber(pAlter, "degree-alter", nAlter))
        return;
    strValue = CString();
    const bool bPlusMinus = pAlter->GetAttribute("plus-minus", strValue) && strValue == "yes";
    CTVXmlElement* pType = pAlter->GetNextSibling();
    if (pType == nullptr || pType->GetName() != "degree-type" || pType->GetText().IsEmpty())
        return;
    const char* lpszPrefix = nullptr;
    if (nAlter > 0)
        lpszPrefix = bPlusMinus ? "+" : "#";
    else if (nAlter < 0)
        lpszPrefix = bPlusMinus ? "-" : "b";
    else if (pType->GetText() == "add")
        lpszPrefix = "add";
    else
        return;
    const std::string item = lpszPrefix + std::to_string(nValue);
    std::string extension = data.alterations;
    // In parentheses the first degree opens a group and the next ones go in before its closing
    // mark: "(b9)" becomes "(b9#11)". The flag is needed because the kind may already have ended
    // the text with a parenthesis, as "(maj7)" does, and that is not the degrees' group.
    if (!bParenthesised) {
        extension += item;
    } else if (!bOpened) {
        extension += "(" + item + ")";
        bOpened = true;
    } else if (!extension.empty() && extension.back() == ')') {
        extension.insert(extension.size() - 1, item);
    }
    CopyChordNameField(data.alterations, extension.c_str(), sizeof(data.alterations));
}

// Marks one string of the frame and handles its barre. False makes ReadFrame stop, but a mark set
// before the failure stays in data.
bool ReadFrameNote(CTVXmlElement* pElement, CGuitarChunkData& data, int nStrings, int nFrets, int nFirstFret)
{
    CTVXmlElement* pString = pElement->GetFirstChild();
    long long nString = 0;
    if (!ReadHarmonyNumber(pString, "string", nString))
        return false;
    // String numbers run against the index: of six strings, string 6 has index 0 and string 1 has
    // index 5.
    const long long nIndex = nStrings - nString;
    if (nIndex < 0 || nIndex >= nStrings)
        return false;
    CTVXmlElement* pFret = pString->GetNextSibling();
    long long nFret = 0;
    if (!ReadHarmonyNumber(pFret, "fret", nFret))
        return false;
    // An open string stays at fret 0 whatever the first fret.
    if (nFirstFret != 0 && nFret != 0)
        nFret = nFret + 1 - nFirstFret;
    if (nFret < 0 || nFret > nFrets)
        return false;
    data.SetStringMark(static_cast<int>(nIndex), static_cast<int>(nFret), FRAME_MARK_FRETTED);
    // A fingering is passed over. What follows may only be a single barre with a type, otherwise
    // the note is refused.
    CTVXmlElement* pNext = pFret->GetNextSibling();
    if (pNext != nullptr && pNext->GetName() == "fingering")
        pNext = pNext->GetNextSibling();
    if (pNext == nullptr)
        return true;
    if (pNext->GetName() != "barre" || pNext->GetNextSibling() != nullptr)
        return false;
    CString strType;
    if (!pNext->GetAttribute("type", strType))
        return false;
    if (strType == "start") {
        data.SetBarre(static_cast<int>(nIndex), static_cast<int>(nFret));
        return true;
    }
    if (strType != "stop")
        return true;
    // The stop looks for the nearest string of lower index that has bit 0x80 set, so the start
    // must have been read earlier and on such a string. Without one the note is refused.
    for (int i = static_cast<int>(nIndex) - 1; i >= 0; --i) {
        if ((data.strings[i] & 0x80) != 0) {
            data.SetBarreEnd(i, static_cast<int>(nIndex));
            return true;
        }
    }
    return false;
}

// Reads the children in a fixed order: strings, frets, an optional first fret, then the notes. A
// child that does not fit ends the reading, and what was stored up to there remains.
void ReadFrame(CTVXmlElement* pElement, CGuitarChunkData& data)
{
    CTVXmlElement* pChild = pElement->GetFirstChild();
    long long nStrings = 0;
    if (!ReadHarmonyNumber(pChild, "frame-strings", nStrings) || nStrings <= 0)
        return;
    // The high half of shape holds the string count and the low half the frets plus 1, so six
    // strings and four frets give 0x65.
    data.shape = static_cast<BYTE>((data.shape & 0x0F) | ((nStrings & 0x0F) << 4));
    pChild = pChild->GetNextSibling();
    long long nFrets = 0;
    if (!ReadHarmonyNumber(pChild, "frame-frets", nFrets) || nFrets < 1)
        return;
    data.shape = static_cast<BYTE>((data.shape & 0xF0) | ((nFrets + 1) & 0x0F));
    pChild = pChild->GetNextSibling();
    long long nFirstFret = 0;
    if (pChild != nullptr && pChild->GetName() == "first-fret") {
        if (!ReadHarmonyNumber(pChild, "first-fret", nFirstFret) || nFirstFret < 0)
            return;
        pChild = pChild->GetNextSibling();
    }
    data.position = static_cast<BYTE>((data.position & 0xF0) | (nFirstFret & 0x0F));
    if (pChild == nullptr)
        return;
    // Asked for after shape has been written above, so that it reflects this frame.
    const int nStringCount = data.GetStringCount();
    for (; pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() != "frame-note"
            || !ReadFrameNote(pChild, data, nStringCount, static_cast<int>(std::min(nFrets, 15LL)),
                              static_cast<int>(std::min(nFirstFret, 15LL))))
            return;
    }
    // Waits until all notes are read, since a barre's stop comes in a later note than its start.
    data.ClearIncompleteBarres();
    // Strings the frame does not mention are marked as not played. A frame without any notes has
    // returned earlier and gets no such marks.
    for (int i = 0; i < nStringCount; ++i) {
        if ((data.strings[i] & (FRAME_MARK_FRETTED | FRAME_MARK_NOT_PLAYED)) == 0)
            data.SetStringMark(i, 0, FRAME_MARK_NOT_PLAYED);
    }
}

} // namespace

// Builds the chord on its own and adds it to the measure only after root, kind and measure have
// been found; until then a false return destroys it and the score is unchanged. Afterwards, chord
// symbols that would share a position are spread out.
bool CMusicXmlImporter::ReadHarmony(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime)
{
    auto pChord = std::make_unique<CGuitarChordChunk>(m_pOperations->NextObjectId());
    CString strPrint;
    CString strFrame;
    const bool bPrint = pElement->GetAttribute("print-object", strPrint);
    const bool bFrame = pElement->GetAttribute("print-frame", strFrame);
    bool bHidden = false;
    if (!bPrint || strPrint == "yes") {
        // print-object and print-frame are weighed together: print-frame "no" gives 3, no
        // print-frame gives 0, and another print-frame value gives 1 with print-object present and
        // 2 without it.
        pChord->SetDisplayOverride(!bFrame ? 0 : strFrame == "no" ? 3 : bPrint ? 1 : 2);
    } else if (strPrint == "no") {
        pChord->SetDisplayOverride(bFrame && strFrame == "no" ? 3 : 0);
        // Only noted here; hiding is applied once the measure holds the chord.
        bHidden = true;
    }
    CTVXmlElement* pRoot = nullptr;
    CTVXmlElement* pKind = nullptr;
    CTVXmlElement* pBass = nullptr;
    CTVXmlElement* pFrame = nullptr;
    CTVXmlElement* pStaff = nullptr;
    CTVXmlElement* pOffset = nullptr;
    std::vector<CTVXmlElement*> degrees;
    CString strRelativeX;
    const bool bRelativeX = pElement->GetAttribute("relative-x", strRelativeX) && !strRelativeX.IsEmpty();
    // Of root, kind and bass the first one counts, of frame, staff and offset the last. Degrees
    // are collected in order and applied after the kind.
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        if (strName == "root" && pRoot == nullptr)
            pRoot = pChild;
        else if (strName == "kind" && pKind == nullptr)
            pKind = pChild;
        else if (strName == "bass" && pBass == nullptr)
            pBass = pChild;
        else if (strName == "degree")
            degrees.push_back(pChild);
        else if (strName == "frame")
            pFrame = pChild;
        else if (strName == "staff")
            pStaff = pChild;
        else if (strName == "offset")
            pOffset = pChild;
    }
    if (pRoot == nullptr || pKind == nullptr)
        return false;
    CGuitarChunkData& data = pChord->Data();
    if (!ReadChordStep(pRoot, "root-step", "root-alter", data.root))
        return false;
    const auto kind = std::find_if(std::begin(MUSICXML_CHORD_KINDS), std::end(MUSICXML_CHORD_KINDS),
                                   [pKind](const tagMusicXmlChordKind& entry) {
                                       return pKind->GetText() == entry.lpszKind;
                                   });
    if (kind == std::end(MUSICXML_CHORD_KINDS))
        return false;
    CString strParentheses;
    const bool bParenthesised = pKind->GetAttribute("parentheses-degrees", strParentheses) && strParentheses == "yes";
    if (kind->lpszQuality != nullptr)
        CopyChordNameField(data.quality, NormalizeChordQuality(kind->lpszQuality, true), sizeof(data.quality));
    if (kind->lpszNumber != nullptr)
        CopyChordNameField(data.extension, kind->lpszNumber, sizeof(data.extension));
    if (kind->lpszExtension != nullptr)
        CopyChordNameField(data.alterations, kind->lpszExtension, sizeof(data.alterations));
    // Unlike a bad root, a bad bass does not cost the chord. The byte is zeroed because
    // ReadChordStep may leave alter bits behind.
    if (pBass != nullptr && !ReadChordStep(pBass, "bass-step", "bass-alter", data.bass))
        data.bass = 0;
    // Must come after the kind's fields, which overwrite data.alterations, whereas degrees append
    // to it.
    bool bOpened = false;
    for (CTVXmlElement* pDegree : degrees)
        ReadDegree(pDegree, data, bParenthesised, bOpened);
    if (pFrame != nullptr)
        ReadFrame(pFrame, data);

    // Staff numbers count from 1; a missing or empty staff means the first.
    const long long nStaff = pStaff != nullptr && !pStaff->GetText().IsEmpty() ? ReadNumber(pStaff->GetText()) - 1 : 0;
    CMeasure* pMeasure = GetStaffMeasure(nPart, nMeasure, nStaff);
    if (pMeasure == nullptr)
        return false;
    // The offset in divisions moves the chord from the note it precedes.
    if (pOffset != nullptr)
        nTime = std::max(0LL, nTime + ReadNumber(pOffset->GetText()));
    const int nPosition = EventPosition(nTime, -1);
    pChord->SetPosition(nPosition);
    // Ownership passes to the measure here, so from now on the chord is reached through pAdded.
    auto* pAdded = static_cast<CGuitarChordChunk*>(pMeasure->AdoptChunk(std::move(pChord)));
    if (bHidden)
        CMeasureChunk::SetHidden(pAdded, m_pOperations, TRUE);
    // A chord with its own relative-x is not spread.
    if (bRelativeX)
        return true;
    // Chord symbols at one position share the room between it and the
    // midpoint from the event before.
    CMeasureChunk* pFound = pMeasure->FindPreviousChunkByTag(pAdded, CGuitarChordChunk::TAG);
    if (pFound == nullptr || pFound->GetPosition() != nPosition)
        return true;
    std::deque<CMeasureChunk*> chords{pFound, pAdded};
    int nBefore = 0;
    const auto& chunks = pMeasure->GetChunks();
    auto it = std::find_if(chunks.begin(), chunks.end(), [pFound](const auto& p) { return p.get() == pFound; });
    // Walks back to the last vertical event and takes up the chord symbols on the way, whatever
    // their position, because earlier ones have already been moved off the shared spot. If there
    // is no such event, nBefore stays 0.
    while (it != chunks.begin()) {
        --it;
        if (IsA<CVerticalEventChunk>(it->get())) {
            nBefore = (*it)->GetPosition();
            break;
        }
        if (IsA<CGuitarChordChunk>(it->get()))
            chords.push_front(it->get());
    }
    // With nBefore 0, a position of 1000 and two chords, the step is 1000 / 4 = 250 and the start
    // 500, so they land on 750 and 1000. The last chord thus stays at the shared position, where a
    // third chord finds it, and the walk above then picks up the one at 750. The deque holds at
    // least two chords, so the divisor is not zero.
    const double dStep = static_cast<double>(nPosition - nBefore) / (2.0 * static_cast<double>(chords.size()));
    double dAt = static_cast<double>(nPosition + nBefore) / 2.0;
    for (CMeasureChunk* pSpread : chords) {
        dAt += dStep;
        pSpread->MoveTo(m_pOperations, static_cast<int>(dAt));
    }
    return true;
}

} // namespace tv
