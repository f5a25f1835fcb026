/*
 * Turns calls into small scores in memory, so that a test needs no score file. A ScoreBuilder owns
 * the score and a running id, and its helpers add parts and place stems, tablature chords,
 * spanners, chord symbols and jumps by horizontal position. A Build function starts with one of
 * the helpers that add a part, places its symbols and returns the new part's system manager, so
 * several can run on one builder. Spanners come after the stems they cover and are rebuilt or
 * refreshed before their contents are read. Failed insertions are recorded with EXPECT, which does
 * not stop the build.
 */
#pragma once
// The scores the MusicXML export tests build in code, each added to a
// builder's score as a new part by a function of its own, and the table of
// them all, which the import's round trip walks.

#include "../../Score/GridTestSupport.h"
#include "../../Score/ScoreTestModel.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/ChunkTextList.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/GlissChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/TieChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv::musicxmltest {

using scoretest::AddHead;
using scoretest::PlaceEvent;

// A score and the helpers that add parts and symbols to it.
class ScoreBuilder {
public:
    // A part of nStaves staves and nSystems systems; treble clefs.
    CSystemManager& AddPart(int nStaves, int nSystems)
    {
        // The new part comes from the shared grid helper. Measure k of a staff belongs to system
        // k, so the loops reach the measures of all staves, and a caller may replace the treble
        // clef later.
        CSystemManager& manager = scoretest::AddGridPart(score, nStaves, nSystems);
        for (int s = 0; s < nStaves; ++s)
            for (int k = 0; k < nSystems; ++k)
                manager.GetStaff(s)->GetMeasure(k)->SetStartClefType(nullptr, CClefChunk::kindTreble);
        return manager;
    }
    // One part of two staves, the second braced to the first.
    CSystemManager& AddPiano(int nSystems = 1)
    {
        CSystemManager& manager = AddPart(2, nSystems);
        // Both staves carry the group flag. The first and last flags mark where the brace begins
        // and ends.
        manager.GetStaff(0)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceFirst);
        manager.GetStaff(1)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceLast);
        return manager;
    }
    // Needs at least one part, as the index is the count less one. Functions that start from
    // AddMeasure or TablatureMeasure, which return a measure, use this to answer the manager, so
    // no other part may be added in between.
    CSystemManager& LastPart() { return *score.GetPart(score.GetPartCount() - 1)->GetSystemManager(); }
    // The measure of a new part of one staff and one system.
    CMeasure* AddMeasure() { return AddPart(1, 1).GetStaff(0)->GetMeasure(0); }
    // A quarter-note stem in slot 0 at the position with one head per step.
    CVerticalEventChunk* Chord(CMeasure* pMeasure, int nPosition, std::initializer_list<int> steps,
                               int nValue = scoretest::QUARTER)
    {
        // The id serves the event and is also the base of the head ids: event 3 gets heads 50030,
        // 50031 and so on. That leaves room for ten heads before the ids of the next event begin.
        const int nId = m_nNextId++;
        CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId, {nValue});
        int nHead = 0;
        for (int nStep : steps)
            AddHead(pEvent, 0, 50000 + nId * 10 + nHead++, nStep);
        return pEvent;
    }
    // The stem of a one-head chord at 0x1000 × (nIndex + 1).
    CStemChunk* Stem(CMeasure* pMeasure, int nIndex, int nValue = scoretest::QUARTER, int nStep = STAFF_STEP_BOTTOM_LINE)
    {
        // The value must be positive for a stem with heads, since PlaceEvent takes a negative
        // value as a rest. The returned pointer is to the chunk in slot 0, where Chord has put the
        // stem.
        return TagCast<CStemChunk>(Chord(pMeasure, 0x1000 * (nIndex + 1), {nStep}, nValue)->GetVoiceChunk(0));
    }
    // A spanner from just before the stem of index nFrom to just after
    // that of nTo (as Stem places them).
    template <class Spanner>
    static Spanner* Span(CMeasure* pMeasure, LONG tag, int nFrom, int nTo, int nParam = 0)
    {
        // One unit of margin on both sides makes sure that the end stems are covered: indexes 0 to
        // 3 give 0x0FFF to 0x4001. Equal indexes cover a single stem.
        auto* pSpanner = TagCast<Spanner>(CreateSpannerWithMarkers(nullptr, tag, pMeasure, 0x1000 * (nFrom + 1) - 1,
                                                                   pMeasure, 0x1000 * (nTo + 1) + 1, nParam));
        EXPECT_NE(pSpanner, nullptr);
        // EXPECT lets the function go on, so a failed creation must be caught again before the
        // pointer is used. The rebuild comes before the return because callers read the contents
        // at once, as BuildTrills does when it counts stems.
        if (pSpanner != nullptr)
            pSpanner->RebuildViews();
        return pSpanner;
    }
    static void SetArticulation(CStemChunk* pStem, int nByte, int nValue)
    {
        // The block is copied, changed in one byte and stored whole, so marks set by earlier calls
        // stay and calls can be added up on one stem. The cast to BYTE turns -1 into 255.
        CStemChunk::Articulations block = pStem->GetArticulations();
        block[static_cast<size_t>(nByte)] = static_cast<BYTE>(nValue);
        pStem->ChangeArticulations(nullptr, block);
    }
    // The measure of a new tablature part of nLines lines.
    CMeasure* TablatureMeasure(int nLines)
    {
        CSystemManager& manager = AddPart(1, 1);
        CMeasure* pMeasure = manager.GetStaff(0)->GetMeasure(0);
        // Replaces the treble clef that AddPart has just set, so it must come after that call.
        pMeasure->SetStartClefType(nullptr, CClefChunk::kindTablature);
        pMeasure->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, nLines);
        return pMeasure;
    }
    // A quarter in slot 0 with a head at each (string, fret) of the list.
    CTabulatureStemChunk* TabChord(CMeasure* pMeasure, int nPosition, std::initializer_list<std::pair<int, int>> frets)
    {
        const int nId = m_nNextId++;
        // The event is placed without note values, because its stem must be a tablature stem and
        // is made by hand below.
        CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId);
        auto pStem = std::make_unique<CTabulatureStemChunk>(nId * 10 + 1, scoretest::QUARTER);
        pStem->SetVoiceSlot(0);
        EXPECT_TRUE(pStem->AttachToVerticalEvent(pEvent));
        // Once the stem hangs on the event the unique pointer has to let go, or it would delete a
        // stem the score still uses.
        CTabulatureStemChunk* pChord = pStem.release();
        int nHead = 0;
        for (const auto& [nString, nFret] : frets) {
            // Tablature heads are numbered from 60000, apart from the heads of Chord at 50000,
            // with the same ten ids for one chord.
            CTabulatureNoteChunk* pHead = pChord->CreateHead(60000 + nId * 10 + nHead++);
            pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, nString);
            pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramFret, nFret);
        }
        return pChord;
    }
    // A chord symbol at the position: root C with the extension, shown as
    // the override says, and with the diagram when one is given.
    CGuitarChordChunk* ChordSymbol(CMeasure* pMeasure, int nPosition, const char* pszExtension = "7", int nOverride = 0,
                                   const CGuitarChunkData* pDiagram = nullptr)
    {
        auto pChord = std::make_unique<CGuitarChordChunk>(80000 + m_nNextId++);
        pChord->SetPosition(nPosition);
        // Without a diagram the state starts from empty chord data, and SetName below then gives
        // it its root and extension.
        GuitarChordState state{pDiagram != nullptr ? *pDiagram : CGuitarChunkData{}, nOverride};
        CGuitarChordChunk* pPlaced = pChord.release();
        pPlaced->SetMeasure(pMeasure);
        // The order matters: ChangeChord stores the whole state, so a name set before it would be
        // overwritten. With a diagram the root comes from the diagram, and pszExtension is not
        // used.
        pPlaced->ChangeChord(nullptr, state);
        if (pDiagram == nullptr)
            pPlaced->SetName(1, 0, nullptr, pszExtension, nullptr);
        return pPlaced;
    }
    // A jump mark of the kind on the barline, which owns it.
    void AddJump(CBarlineChunk* pBarline, int nKind) { (new CJumpChunk(70000 + m_nNextId++, nKind))->AttachToBarline(pBarline); }

    // Must stay declared before direct. Members are built in the order of their declaration, and
    // the initializer of direct asks this score for its id counter.
    CScore score;
    // Inserts symbols directly, without history.
    COperationManager direct{nullptr, nullptr, &score.GetObjectIdCounter()};
    // Shared by chords, tablature chords, chord symbols and jumps, and never reset, so functions
    // run one after another on the same builder go on counting. Chord symbols and jumps add a base
    // of their own to it.
    int m_nNextId = 1;
};

// Each function adds its score as a new part and answers its system manager.

inline CSystemManager& BuildTitledStaff(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 1);
    // The ampersand has to be escaped in XML, and the composer has a letter outside ASCII, given
    // in UTF-8. Both texts belong to the score and not to the part, so they hold for parts built
    // later too.
    b.score.SetTitle("Song & Dance");
    b.score.SetComposer("C\xC3\xA9sar");
    manager.GetStaff(0)->SetNameAndAbbreviation(nullptr, "PianoR", "P.");
    b.Chord(manager.GetStaff(0)->GetMeasure(0), 100, {STAFF_STEP_BOTTOM_LINE});
    return manager;
}

inline CSystemManager& BuildGMajorThreeFour(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 1);
    manager.GetSystem(0)->SetTimeSignature(nullptr, 3, 4);
    CMeasure* pMeasure = manager.GetStaff(0)->GetMeasure(0);
    pMeasure->SetKeySignature(nullptr, 1, CKeySignatureChunk::KIND_SHARPS, FALSE);
    // Three quarters at 100, 200 and 300 fill the 3/4 measure exactly.
    for (int i = 0; i < 3; ++i)
        b.Chord(pMeasure, 100 + 100 * i, {STAFF_STEP_BOTTOM_LINE});
    return manager;
}

inline CSystemManager& BuildTriad(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 1);
    // Steps count lines and spaces upwards. In the treble clef the bottom line is E4, so the steps
    // -2, 0 and 2 give C4, E4 and G4.
    b.Chord(manager.GetStaff(0)->GetMeasure(0), 100,
            {STAFF_STEP_BOTTOM_LINE - 2, STAFF_STEP_BOTTOM_LINE, STAFF_STEP_BOTTOM_LINE + 2});
    return manager;
}

// Two flats on the upper staff, the given key on the lower one.
inline CSystemManager& BuildPianoKeys(ScoreBuilder& b, int nLowerCount, int nLowerKind)
{
    CSystemManager& manager = b.AddPiano();
    // The table of scores passes two flats for the lower staff as well, which makes the keys
    // equal, and one sharp, which makes them differ.
    manager.GetStaff(0)->GetMeasure(0)->SetKeySignature(nullptr, 2, CKeySignatureChunk::KIND_FLATS, FALSE);
    manager.GetStaff(1)->GetMeasure(0)->SetKeySignature(nullptr, nLowerCount, nLowerKind, FALSE);
    return manager;
}

inline CSystemManager& BuildPianoHalfAndLowerRest(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPiano();
    b.Chord(manager.GetStaff(0)->GetMeasure(0), 100, {STAFF_STEP_BOTTOM_LINE}, scoretest::HALF);
    // The negative value makes a quarter rest. It starts together with the half above but is
    // shorter, so the two staves end at different times.
    PlaceEvent(manager.GetStaff(1)->GetMeasure(0), 100, 77, {-scoretest::QUARTER});
    return manager;
}

inline CSystemManager& BuildTablature(ScoreBuilder& b, int nLines, int nString, int nFret)
{
    CMeasure* pMeasure = b.TablatureMeasure(nLines);
    // One chord with one head. The string is an index from 0: the four-line variant uses index 0
    // with fret 0, an open string.
    b.TabChord(pMeasure, 100, {{nString, nFret}});
    return b.LastPart();
}

// A fret on the fourth string, then the string and fret of C sharp 4.
inline CSystemManager& BuildTablatureSharp(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.TablatureMeasure(6);
    CTabulatureStemChunk* pChord = b.TabChord(pMeasure, 100, {{1, 3}});
    // Any head of the staff can tell the open pitches, so the first chord is needed before the
    // second can be worked out.
    const CTabulatureNoteChunk* pProbe = pChord->GetHead(0);
    int nString = 0;
    // Climbs to the last string whose open pitch is not above 61, the MIDI key of C sharp 4. With
    // open pitches of 40, 45, 50, 55, 59 and 64 it would stop at index 4, and the fret would be 61
    // - 59 = 2. An open pitch of 0 ends the search as well.
    while (nString < 6 && pProbe->GetOpenPitch(nString + 1) != 0 && pProbe->GetOpenPitch(nString + 1) <= 61)
        ++nString;
    const int nFret = 61 - pProbe->GetOpenPitch(nString);
    CTabulatureStemChunk* pSharp = b.TabChord(pMeasure, 200, {{nString, nFret}});
    // Confirms that the string and fret found really sound as key 61, whatever the tuning is.
    EXPECT_EQ(pSharp->GetHead(0)->GetMidiKey(FALSE), 61);
    return b.LastPart();
}

inline CSystemManager& BuildEighthTriplet(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    for (int i = 0; i < 3; ++i)
        b.Chord(pMeasure, 0x1000 * (i + 1), {STAFF_STEP_BOTTOM_LINE}, scoretest::EIGHTH);
    // The range starts one unit before the first stem at 0x1000 and ends one after the third at
    // 0x3000, so it takes in these three.
    CTupletChunkData* pTuplet = CreateTuplet(nullptr, pMeasure, 0x0FFF, pMeasure, 0x3001);
    EXPECT_NE(pTuplet, nullptr);
    if (pTuplet != nullptr) {
        // The elements are collected by the rebuild, so their count is checked after it.
        pTuplet->RebuildViews();
        EXPECT_EQ(pTuplet->GetElements().size(), 3u);
    }
    return b.LastPart();
}

// C5, the third space of the treble staff, under an ottava alta or not.
inline CSystemManager& BuildNoteUnderOttava(ScoreBuilder& b, bool bOttava)
{
    CMeasure* pMeasure = b.AddMeasure();
    b.Chord(pMeasure, 0x1000, {STAFF_STEP_BOTTOM_LINE + 5});
    if (bOttava) {
        // The line runs from 0x0800 to 0x1800 and so encloses the note at 0x1000. The head is the
        // same in both variants, which leaves the ottava as their one difference.
        auto* pOttava = TagCast<CAll8ChunkData>(CreateSpannerWithMarkers(nullptr, CAll8ChunkData::TAG, pMeasure, 0x0800,
                                                                         pMeasure, 0x1800, CAll8ChunkData::KIND_ALTA));
        EXPECT_NE(pOttava, nullptr);
        if (pOttava != nullptr)
            pOttava->RebuildViews();
    }
    return b.LastPart();
}

inline CSystemManager& BuildThreeFourAtTheThirdSystem(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 3);
    // The second system gets no time signature here, so the change to 3/4 comes two systems after
    // the 4/4.
    manager.GetSystem(0)->SetTimeSignature(nullptr, 4, 4);
    manager.GetSystem(2)->SetTimeSignature(nullptr, 3, 4);
    return manager;
}

// A part laid out on pages: three lines of one system each (the usable
// width takes one) on one page, the fourth after a forced break on a page
// of its own; two staves with known spaces.
inline CSystemManager& BuildPagedPiano(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPiano(4);
    CPart* pPart = manager.GetSystem(0)->GetPart();
    tagScorePage page;
    // The width less both side margins leaves 3500 - 2000 = 1500 for the music, while the height
    // leaves 58000. Lines therefore break after one system, and the page does not fill up by
    // itself.
    page.width = 3500;
    page.height = 60000;
    page.topMargin = page.bottomMargin = page.leftMargin = page.rightMargin = 1000;
    pPart->GetPageList().SetDefault(PAGE_ROLE_REGULAR, page);
    for (int k = 0; k < 4; ++k) {
        CSystem* pSystem = manager.GetSystem(k);
        // Only the last of the four systems asks for a new page; the others get 0, which leaves
        // them without a forced break.
        pSystem->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramPageLayout,
                                            k == 3 ? CBarlineChunk::pageLayoutBreakPage : 0);
        // Every system gets a space of its own, 0, 540, 1080 and 1620, so a value taken from the
        // wrong system would show.
        pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramSpaceAbove, 540 * k);
        for (int s = 0; s < 2; ++s) {
            CMeasure* pMeasure = manager.GetStaff(s)->GetMeasure(k);
            // The staves differ as well: the upper has 5400 and 2700, the lower 5940 and 3240.
            // Mixed-up staves or parameters would give a wrong number.
            pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, 5400 + 540 * s);
            pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength1, 2700 + 540 * s);
        }
    }
    return manager;
}

inline CSystemManager& BuildKeyChange(ScoreBuilder& b, int nFromCount, int nFromKind, int nToCount, int nToKind)
{
    CSystemManager& manager = b.AddPart(1, 2);
    // The table uses this for three cases: fewer flats (3 to 1), more sharps (2 to 3) and a change
    // of kind (2 sharps to 2 flats).
    manager.GetStaff(0)->GetMeasure(0)->SetKeySignature(nullptr, nFromCount, nFromKind, FALSE);
    manager.GetStaff(0)->GetMeasure(1)->SetKeySignature(nullptr, nToCount, nToKind, FALSE);
    return manager;
}

// An empty staff whose first voice plays transposed by the semitones.
inline CSystemManager& BuildTransposedStaff(ScoreBuilder& b, int nSemitones)
{
    CSystemManager& manager = b.AddPart(1, 1);
    // The settings are copied, changed in one field and stored as a whole, so the voice keeps its
    // other settings.
    tagVoiceInstrumentSettings voice = manager.GetStaff(0)->GetVoiceSettings(0);
    voice.transpose = nSemitones;
    COpStaffVoiceSettings::Change(nullptr, manager.GetStaff(0), 0, voice);
    return manager;
}

// A half and a quarter in one event, a second quarter in the second voice.
inline CSystemManager& BuildTwoVoices(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    // The list gives one value for each voice slot, so the half and the quarter start together.
    // The heads get ids made by hand, derived from the event id 60.
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, 100, 60, {scoretest::HALF, scoretest::QUARTER});
    AddHead(pEvent, 0, 601, STAFF_STEP_BOTTOM_LINE + 4);
    AddHead(pEvent, 1, 602, STAFF_STEP_BOTTOM_LINE);
    // A 0 leaves the first slot empty: the half from the event before is still sounding there
    // while the second voice goes on.
    CVerticalEventChunk* pNext = PlaceEvent(pMeasure, 200, 61, {0, scoretest::QUARTER});
    AddHead(pNext, 1, 611, STAFF_STEP_BOTTOM_LINE);
    return b.LastPart();
}

// A piano whose upper voice shows its last quarter on the lower staff,
// and a second voice above whose gap a hidden rest fills.
inline CSystemManager& BuildVoiceAcrossStavesAndHiddenRest(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPiano();
    CMeasure* pUpper = manager.GetStaff(0)->GetMeasure(0);
    for (int i = 0; i < 4; ++i) {
        // Slot 0 has four quarters. Slot 1 has a half rest at the first event, a half note at the
        // third and nothing at the other two, so both voices last a whole measure.
        CVerticalEventChunk* pEvent = PlaceEvent(pUpper, 0x1000 * (i + 1), 80 + i,
                                                 {scoretest::QUARTER, i == 0 ? -scoretest::HALF : i == 2 ? scoretest::HALF : 0});
        // The fourth head is coded as a step on the staff below, yet its event stays in the
        // measure of the upper staff. The voice is therefore not split.
        AddHead(pEvent, 0, 8100 + i, i == 3 ? MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 6, PITCH_SELECTOR_BELOW)
                                           : STAFF_STEP_BOTTOM_LINE + 4);
        // The rest still takes up its time; hiding it only keeps it from being shown.
        if (i == 0)
            pEvent->GetVoiceChunk(1)->ChangeHidden(nullptr, TRUE);
        else if (i == 2)
            AddHead(pEvent, 1, 8110, STAFF_STEP_BOTTOM_LINE);
    }
    // The lower staff has a note of its own, so the head borrowed from above meets a voice already
    // there.
    b.Chord(manager.GetStaff(1)->GetMeasure(0), 0x1000, {STAFF_STEP_BOTTOM_LINE}, scoretest::WHOLE);
    return manager;
}

// A staff that changes from the treble clef to a percussion clef between
// its two notes.
inline CSystemManager& BuildPercussionClefAfterTreble(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    b.Chord(pMeasure, 0x1000, {STAFF_STEP_BOTTOM_LINE + 4}, scoretest::HALF);
    // The clef stands at 0x3000, between the halves at 0x1000 and 0x5000. It is put in first and
    // then changed to percussion, so the second note alone falls under it.
    CClefChunk* pClef = InsertClefDirectly(pMeasure, 0x3000, 8200);
    pClef->ChangeType(nullptr, CClefChunk::kindPercussion);
    b.Chord(pMeasure, 0x5000, {STAFF_STEP_BOTTOM_LINE + 1}, scoretest::HALF);
    return b.LastPart();
}

inline CSystemManager& BuildGraceBeforeQuarter(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    // The grace note stands at 50, before its main note at 100. The last argument makes the event
    // a grace, which the eighth value alone would not.
    CVerticalEventChunk* pGrace = PlaceEvent(pMeasure, 50, 70, {scoretest::EIGHTH}, CVerticalEventChunk::graceAcciaccatura);
    AddHead(pGrace, 0, 701, STAFF_STEP_BOTTOM_LINE);
    b.Chord(pMeasure, 100, {STAFF_STEP_BOTTOM_LINE});
    return b.LastPart();
}

inline CSystemManager& BuildPercussionStaff(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    // Replaces the treble clef from AddPart, so the staff is percussion from its start and never
    // pitched.
    pMeasure->SetStartClefType(nullptr, CClefChunk::kindPercussion);
    b.Chord(pMeasure, 100, {STAFF_STEP_BOTTOM_LINE});
    return b.LastPart();
}

// A percussion staff below a pitched first staff.
inline CSystemManager& BuildDrumsBelowPitchedStaff(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPiano();
    b.Chord(manager.GetStaff(0)->GetMeasure(0), 100, {STAFF_STEP_BOTTOM_LINE});
    CMeasure* pDrums = manager.GetStaff(1)->GetMeasure(0);
    // Both staves hold the same step at the same position, so the clef alone makes the lower one a
    // drum staff.
    pDrums->SetStartClefType(nullptr, CClefChunk::kindPercussion);
    b.Chord(pDrums, 100, {STAFF_STEP_BOTTOM_LINE});
    return manager;
}

inline CSystemManager& BuildLyricWord(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    const char* syllables[] = {"Hal", "le", "lu", "ja"};
    // The character after a syllable tells whether the word goes on: a hyphen after the first
    // three, a blank after the last, which ends it.
    for (int i = 0; i < 4; ++i)
        b.Chord(pMeasure, 100 + 100 * i, {STAFF_STEP_BOTTOM_LINE})->StoreLyric(tagLyric(syllables[i], i < 3 ? '-' : ' ', 0), 0);
    return b.LastPart();
}

// A multi-measure rest of four bars numbered from 9.
inline CSystemManager& BuildMultiMeasureRest(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 1);
    // One measure stands for four bars. With the number 9 on its left barline it covers bars 9 to
    // 12.
    manager.GetSystem(0)->SetMultiRestRecorded(nullptr, 4);
    manager.GetSystem(0)->GetLeftBarline()->SetBarNumber(9);
    return manager;
}

inline CSystemManager& BuildRepeatedMeasure(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 1);
    // Both repeat signs belong to one measure, so the start goes on the left barline of the system
    // and the end on its right one.
    manager.GetSystem(0)->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindStartRepeat);
    manager.GetSystem(0)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindEndRepeat);
    return manager;
}

inline CSystemManager& BuildFirstEndingOverTwoSystems(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 3);
    // The endings are a bit mask, and 0b1 is the first ending alone. It opens at the left of
    // system 0 and is closed at the right of system 1, so the third system lies outside.
    manager.GetSystem(0)->GetLeftBarline()->SetEndingNumbers(nullptr, 0b1);
    manager.GetSystem(1)->GetRightBarline()->SetEndingStop(nullptr, TRUE);
    return manager;
}

// Fine and D.S. al Fine on a final barline.
inline CSystemManager& BuildJumpsAtTheEnd(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 1);
    CBarlineChunk* pRight = manager.GetSystem(0)->GetRightBarline();
    // A plain barline writes no element. The final one does, which gives the test a right barline
    // to compare the words with.
    pRight->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindFinal);
    b.AddJump(pRight, 7);
    b.AddJump(pRight, 5);
    return manager;
}

// Segno and coda on a repeat barline between two systems.
inline CSystemManager& BuildSegnoAndCoda(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 2);
    CBarlineChunk* pLeft = manager.GetSystem(1)->GetLeftBarline();
    // The repeat kind makes the second measure write a left barline element, and the test checks
    // the marks against its position.
    pLeft->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindEndAndStartRepeat);
    b.AddJump(pLeft, 6);
    b.AddJump(pLeft, 8);
    return manager;
}

inline CSystemManager& BuildDominantSeventh(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    b.Chord(pMeasure, 0x1000, {STAFF_STEP_BOTTOM_LINE});
    // The symbol stands exactly at the note, so its offset is 0. The default extension "7" on root
    // C makes it the dominant seventh.
    b.ChordSymbol(pMeasure, 0x1000);
    return b.LastPart();
}

// Quarters at 0x1000 and 0x3000 and a chord symbol at nChordX.
inline CSystemManager& BuildChordBetweenQuarters(ScoreBuilder& b, int nChordX)
{
    CMeasure* pMeasure = b.AddMeasure();
    b.Chord(pMeasure, 0x1000, {STAFF_STEP_BOTTOM_LINE});
    b.Chord(pMeasure, 0x3000, {STAFF_STEP_BOTTOM_LINE});
    // The table tries three places: 0x1800 is nearer to the first quarter, 0x2800 nearer to the
    // second, and 0x3000 lies exactly on the second.
    b.ChordSymbol(pMeasure, nChordX);
    return b.LastPart();
}

// A chord symbol with a diagram of three frets from the fifth, its lowest
// string muted.
inline CSystemManager& BuildChordFrameUpTheNeck(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    b.Chord(pMeasure, 0x1000, {STAFF_STEP_BOTTOM_LINE});
    CGuitarChunkData diagram;
    diagram.root = 1;
    diagram.shape = 0x64;
    diagram.position = 5;
    // Index 0 is the lowest string. Frets count from the position, so with position 5 a 1 means
    // fret 5, a 2 fret 6 and a 3 fret 7, while 0 stays an open string.
    const int frets[6] = {CGuitarChunkData::MARK_MUTED, 1, 3, 3, 2, 0};
    for (int i = 0; i < 6; ++i)
        diagram.strings[i] = static_cast<WORD>(frets[i]);
    // With a diagram given, ChordSymbol sets no name, so the root stored in the diagram above is
    // the one that counts.
    b.ChordSymbol(pMeasure, 0x1000, nullptr, 1, &diagram);
    return b.LastPart();
}

inline CSystemManager& BuildHiddenChordAndChordWithoutRoot(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    b.Chord(pMeasure, 0x1000, {STAFF_STEP_BOTTOM_LINE});
    b.Chord(pMeasure, 0x3000, {STAFF_STEP_BOTTOM_LINE});
    CGuitarChordChunk* pHidden = b.ChordSymbol(pMeasure, 0x1000, "", 1);
    // Hiding keeps the chord in the score: the export still writes it, marked as not printed but
    // with its frame.
    CMeasureChunk::SetHidden(pHidden, nullptr, TRUE);
    CGuitarChordChunk* pNoRoot = b.ChordSymbol(pMeasure, 0x3000);
    // ChordSymbol has given this chord root C, and root 0 takes it away again. The check below
    // reads the root from the low six bits of the field. The export writes no harmony for such a
    // chord.
    pNoRoot->SetName(0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(pNoRoot->GetData().root & 0x3f, 0);
    return b.LastPart();
}

// The scores of the direction tests have one staff of two measures.

inline CSystemManager& BuildMezzoForte(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 2);
    CDynaSymbolChunk* pMf = CDynaSymbolChunk::Insert(&b.direct, manager.GetStaff(0)->GetMeasure(0), CDynaSymbolChunk::codeMF, 0x1000);
    EXPECT_NE(pMf, nullptr);
    // The insertion may answer null and EXPECT goes on, so the pointer is tested again before use.
    if (pMf != nullptr) {
        pMf->SetPlacement(nullptr, 0x087FFC00);
        // The volume is set by hand so that the test knows it: 80 must come out as 88 per cent.
        pMf->RecordVolume(nullptr, 80);
    }
    return manager;
}

inline CSystemManager& BuildForzandoStem(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 2);
    CStemChunk* pStem = b.Stem(manager.GetStaff(0)->GetMeasure(0), 0);
    // The mark is an articulation of the stem, not a symbol of the measure, yet the value 2 comes
    // out as a dynamics direction with sfz.
    b.SetArticulation(pStem, CStemChunk::artSforzato, 2);
    return manager;
}

// The hairpin goes to *ppWedge when given.
inline CSystemManager& BuildCrescendoOverTwoMeasures(ScoreBuilder& b, CHairpinChunkData** ppWedge = nullptr)
{
    CSystemManager& manager = b.AddPart(1, 2);
    // The begin marker lies in the first measure and the end marker in the second, so start and
    // stop fall into different measures.
    auto* pWedge = TagCast<CHairpinChunkData>(CreateSpannerWithMarkers(nullptr, CHairpinChunkData::TAG,
                                                                       manager.GetStaff(0)->GetMeasure(0), 0x1000,
                                                                       manager.GetStaff(0)->GetMeasure(1), 0x2000,
                                                                       CDynamicCommonChunkData::kindCrescendo));
    EXPECT_NE(pWedge, nullptr);
    // The pointer is handed over even when the creation failed, so a caller has to test it for
    // null before use.
    if (ppWedge != nullptr)
        *ppWedge = pWedge;
    return manager;
}

// A metronome mark, a tempo word and a rubato mark, whose tempo goes to
// *pRubatoTempo when given.
inline CSystemManager& BuildTempoMarksAndWord(ScoreBuilder& b, int* pRubatoTempo = nullptr)
{
    CSystemManager& manager = b.AddPart(1, 2);
    CMeasure* pFirst = manager.GetStaff(0)->GetMeasure(0);
    CMeasure* pSecond = manager.GetStaff(0)->GetMeasure(1);
    CTempoMarkChunk* pMark = CTempoMarkChunk::Insert(&b.direct, pFirst, 0x1000, 9001);
    EXPECT_NE(pMark, nullptr);
    // The mark is a quarter with one dot at 60 to the minute, the same speed as 90 plain quarters.
    if (pMark != nullptr)
        pMark->SetProperties(nullptr, scoretest::QUARTER, 1, 60);
    EXPECT_NE(CTempoSymbolChunk::Insert(&b.direct, pSecond, CTempoSymbolChunk::codeAllegro, 0x1000, 9002), nullptr);
    // A rubato mark plays its base tempo bent by the deviation, in quarters.
    CTempoRubatoChunk* pRubato = CTempoRubatoChunk::Insert(&b.direct, pSecond, 0x3000, 9003, 100.0);
    EXPECT_NE(pRubato, nullptr);
    // When the insertion fails the caller's number stays as it was, so the caller should start it
    // with a value.
    if (pRubato != nullptr && pRubatoTempo != nullptr)
        *pRubatoTempo = pRubato->GetTempo();
    return manager;
}

inline CSystemManager& BuildTextsOnAndAboveTheTopLine(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 2);
    CTextChunk* pText = CTextChunk::Insert(&b.direct, manager.GetStaff(0)->GetMeasure(0), 0);
    EXPECT_NE(pText, nullptr);
    if (pText != nullptr) {
        // The text has two lines as separate items, which the export has to join into one words
        // element.
        CChunkTextList lines(U"Dolce", 0);
        lines.AddItem(U"cantabile");
        pText->SetText(nullptr, lines);
        // On the top line of the five-line staff.
        pText->SetPlacement(nullptr, 0x08800800);
    }
    CTextChunk* pHigher = CTextChunk::Insert(&b.direct, manager.GetStaff(0)->GetMeasure(1), 0);
    EXPECT_NE(pHigher, nullptr);
    if (pHigher != nullptr) {
        // The escape is one UTF-32 character, U+00F9. It reaches the file as two UTF-8 bytes.
        pHigher->SetText(nullptr, CChunkTextList(U"pi\U000000F9", 0));
        // This is 0x200 more than the placement on the top line, and the test expects it to come
        // out one spacing unit higher.
        pHigher->SetPlacement(nullptr, 0x08800A00);
    }
    return manager;
}

inline CSystemManager& BuildOttavaPedalExpressionRehearsalAndRitenuto(ScoreBuilder& b)
{
    CSystemManager& manager = b.AddPart(1, 2);
    CMeasure* pFirst = manager.GetStaff(0)->GetMeasure(0);
    CMeasure* pSecond = manager.GetStaff(0)->GetMeasure(1);
    b.Chord(pFirst, 0x1000, {STAFF_STEP_BOTTOM_LINE});
    // The ottava begins before the note at 0x1000 and ends in the second measure, so its two ends
    // are written in different measures.
    EXPECT_NE(CreateSpannerWithMarkers(nullptr, CAll8ChunkData::TAG, pFirst, 0x0800, pSecond, 0x0800, CAll8ChunkData::KIND_ALTA),
              nullptr);
    // The pedal is two separate marks, not a spanner: 1 puts it down in the first measure, 0 lifts
    // it in the second.
    EXPECT_NE(CPedalChunk::Create(&b.direct, pFirst, 1, 0x2000), nullptr);
    EXPECT_NE(CPedalChunk::Create(&b.direct, pSecond, 0, 0x3000), nullptr);
    CExpressionChunk* pExpression = CExpressionChunk::Insert(&b.direct, pFirst, 0x3000);
    EXPECT_NE(pExpression, nullptr);
    if (pExpression != nullptr)
        CMeasureChunk::SetUncommonNameUndoable(pExpression, nullptr, "espr.");
    CRehearsalChunk* pRehearsal = CRehearsalChunk::Insert(&b.direct, pSecond, 0);
    EXPECT_NE(pRehearsal, nullptr);
    if (pRehearsal != nullptr)
        pRehearsal->SetText(nullptr, CChunkTextList(U"A", CTextChunk::REHEARSAL_STYLE));
    EXPECT_NE(CAccelerandoChunkData::Create(nullptr, pSecond, 0x1000, pSecond, 0x4000, CAccelerandoChunkData::kindRitenuto),
              nullptr);
    return manager;
}

// The scores of the notation tests have one staff of one measure with
// quarter notes at 0x1000, 0x2000, ...

// Four quarters tied in pairs, the second pair under.
inline CSystemManager& BuildTiedPairs(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    std::vector<CNoteChunk*> heads;
    // Each stem has one head, so the front head is the one to tie.
    for (int i = 0; i < 4; ++i)
        heads.push_back(b.Stem(pMeasure, i)->GetHeads().front());
    EXPECT_NE(heads[0]->TieTo(nullptr, heads[1], FALSE, FALSE), nullptr);
    // The last argument is TRUE for this pair alone, which puts the tie under the notes.
    EXPECT_NE(heads[2]->TieTo(nullptr, heads[3], FALSE, TRUE), nullptr);
    return b.LastPart();
}

// A slur over the first three stems and one over the fourth alone.
inline CSystemManager& BuildSlurAndOneEventSlur(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    for (int i = 0; i < 4; ++i)
        b.Stem(pMeasure, i);
    EXPECT_NE(CreateSlur(nullptr, pMeasure, 0x0FFF, pMeasure, 0x3001), nullptr);
    // The range from 0x3FFF to 0x4001 holds the fourth stem and nothing else.
    CSlurChunkData* pLone = CreateSlur(nullptr, pMeasure, 0x3FFF, pMeasure, 0x4001);
    EXPECT_NE(pLone, nullptr);
    // The refresh finds the stems under the slurs, so the anchors are counted after it.
    pMeasure->GetStaff()->RefreshSpanners();
    if (pLone != nullptr) {
        EXPECT_EQ(pLone->GetAnchors().size(), 1u);
    }
    return b.LastPart();
}

inline CSystemManager& BuildSevenSlursOverTwoStems(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    b.Stem(pMeasure, 0);
    b.Stem(pMeasure, 1);
    // Each slur starts one unit earlier and ends one later than the one before, from 0x0FFF and
    // 0x2001 to 0x0FF9 and 0x2007. They nest, cover the same two stems and are all open together.
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(CreateSlur(nullptr, pMeasure, 0x0FFF - i, pMeasure, 0x2001 + i), nullptr);
    pMeasure->GetStaff()->RefreshSpanners();
    return b.LastPart();
}

inline CSystemManager& BuildQuarterTriplet(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    for (int i = 0; i < 3; ++i)
        b.Stem(pMeasure, i);
    // The same range as for the eighth triplet, here around three quarters that share the time of
    // two.
    CTupletChunkData* pTuplet = CreateTuplet(nullptr, pMeasure, 0x0FFF, pMeasure, 0x3001);
    EXPECT_NE(pTuplet, nullptr);
    if (pTuplet != nullptr)
        pTuplet->RebuildViews();
    return b.LastPart();
}

// A trill over the first four stems and one on the fifth alone.
inline CSystemManager& BuildTrills(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    for (int i = 0; i < 5; ++i)
        b.Stem(pMeasure, i);
    CTrillChunkData* pLong = ScoreBuilder::Span<CTrillChunkData>(pMeasure, CTrillChunkData::TAG, 0, 3);
    if (pLong != nullptr) {
        EXPECT_EQ(pLong->GetStems().size(), 4u);
    }
    // Equal indexes give the range 0x4FFF to 0x5001, so this trill covers the fifth stem alone.
    ScoreBuilder::Span<CTrillChunkData>(pMeasure, CTrillChunkData::TAG, 4, 4);
    return b.LastPart();
}

inline CSystemManager& BuildOrnamentsAndArticulations(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    CStemChunk* pTurn = b.Stem(pMeasure, 0);
    // For these marks -1 means above and 1 below, stored as the bytes 255 and 1.
    b.SetArticulation(pTurn, CStemChunk::artTurn, -1);
    b.SetArticulation(pTurn, CStemChunk::artFirstOrnamentAccidental, 32);
    b.SetArticulation(pTurn, CStemChunk::artSecondOrnamentAccidental, 128);
    CStemChunk* pMarks = b.Stem(pMeasure, 1);
    b.SetArticulation(pMarks, CStemChunk::artStaccato, 1);
    b.SetArticulation(pMarks, CStemChunk::artAccent, -1);
    b.SetArticulation(pMarks, CStemChunk::artSoftAccent, 1);
    b.SetArticulation(pMarks, CStemChunk::artTenuto, -1);
    // The bowing byte is a code and not a side: 254 comes out as an up-bow above the note.
    b.SetArticulation(pMarks, CStemChunk::artBowing, 254);
    CStemChunk* pMordents = b.Stem(pMeasure, 2);
    b.SetArticulation(pMordents, CStemChunk::artMordent, 1);
    b.SetArticulation(pMordents, CStemChunk::artInvertedMordent, -1);
    b.SetArticulation(pMordents, CStemChunk::artFirstOrnamentAccidental, 8);
    // An accidental code the writer does not know writes no mark.
    b.SetArticulation(pMordents, CStemChunk::artSecondOrnamentAccidental, 99);
    b.SetArticulation(pMordents, CStemChunk::artTremoloStrokes, 3);
    pMordents->ChangeFermata(nullptr, -1);
    return b.LastPart();
}

// Two halves joined by a tremolo of three strokes.
inline CSystemManager& BuildTwoNoteTremolo(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    CStemChunk* pFirst = b.Stem(pMeasure, 0, scoretest::HALF);
    // Index 2 puts the second half at 0x3000, two quarter steps after the first, which suits its
    // value.
    CStemChunk* pSecond = b.Stem(pMeasure, 2, scoretest::HALF);
    CLongTremoloChunkData* pTremolo = CreateTwoNoteTremolo(&b.direct, pFirst, pSecond);
    EXPECT_NE(pTremolo, nullptr);
    if (pTremolo != nullptr)
        pTremolo->ChangeProperty(nullptr, CLongTremoloChunkData::PROPERTY_STROKES, 3);
    return b.LastPart();
}

inline CSystemManager& BuildSlurFromAChord(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    // Two heads on one stem become two note elements, of which the first alone may write the slur.
    b.Chord(pMeasure, 0x1000, {STAFF_STEP_BOTTOM_LINE, STAFF_STEP_BOTTOM_LINE + 4});
    b.Stem(pMeasure, 1);
    EXPECT_NE(CreateSlur(nullptr, pMeasure, 0x0FFF, pMeasure, 0x2001), nullptr);
    pMeasure->GetStaff()->RefreshSpanners();
    return b.LastPart();
}

// A glissando between two quarters and an arpeggio on a chord.
inline CSystemManager& BuildGlissandoAndArpeggio(ScoreBuilder& b)
{
    CMeasure* pMeasure = b.AddMeasure();
    CStemChunk* pFirst = b.Stem(pMeasure, 0);
    // The target must exist before the glissando is inserted, since that looks for the next note.
    // Its head is four steps higher, so the line has a distance to cover.
    b.Stem(pMeasure, 1, scoretest::QUARTER, STAFF_STEP_BOTTOM_LINE + 4);
    EXPECT_NE(pFirst->GetHeads().front()->InsertGlissandoToNext(&b.direct), nullptr);
    CVerticalEventChunk* pChord = b.Chord(pMeasure, 0x3000, {STAFF_STEP_BOTTOM_LINE, STAFF_STEP_BOTTOM_LINE + 4});
    // The arpeggio hangs on the event and so covers both heads of the chord. The test expects kind
    // 1 as an arrow down.
    EXPECT_NE(CArpeggioChunk::Insert(&b.direct, pChord, 1), nullptr);
    return b.LastPart();
}

// One row of the table. A std::function takes both plain functions and lambdas, so a function with
// further parameters fits once a lambda has fixed them.
struct CodeBuiltScore {
    const char* lpszName;
    std::function<CSystemManager&(ScoreBuilder&)> build;
};

// Every score above, with each variant the export tests build.
inline std::vector<CodeBuiltScore> CodeBuiltScores()
{
    // The lambdas outlive this call, so those that use the constants capture them by value.
    const int FLATS = CKeySignatureChunk::KIND_FLATS;
    const int SHARPS = CKeySignatureChunk::KIND_SHARPS;
    // Functions with default arguments need a lambda as well, since the defaults are not part of a
    // function's type. The lambdas name their return type because a deduced one would drop the
    // reference and return a manager by value.
    return {
        {"TitledStaff", BuildTitledStaff},
        {"GMajorThreeFour", BuildGMajorThreeFour},
        {"Triad", BuildTriad},
        {"PianoEqualKeys", [=](ScoreBuilder& b) -> CSystemManager& { return BuildPianoKeys(b, 2, FLATS); }},
        {"PianoDifferentKeys", [=](ScoreBuilder& b) -> CSystemManager& { return BuildPianoKeys(b, 1, SHARPS); }},
        {"PianoHalfAndLowerRest", BuildPianoHalfAndLowerRest},
        {"SixLineTablature", [](ScoreBuilder& b) -> CSystemManager& { return BuildTablature(b, 6, 1, 3); }},
        {"FourLineTablature", [](ScoreBuilder& b) -> CSystemManager& { return BuildTablature(b, 4, 0, 0); }},
        {"TablatureSharp", BuildTablatureSharp},
        {"EighthTriplet", BuildEighthTriplet},
        {"NoteWithoutOttava", [](ScoreBuilder& b) -> CSystemManager& { return BuildNoteUnderOttava(b, false); }},
        {"NoteUnderOttava", [](ScoreBuilder& b) -> CSystemManager& { return BuildNoteUnderOttava(b, true); }},
        {"ThreeFourAtTheThirdSystem", BuildThreeFourAtTheThirdSystem},
        {"PagedPiano", BuildPagedPiano},
        {"FlatsFewer", [=](ScoreBuilder& b) -> CSystemManager& { return BuildKeyChange(b, 3, FLATS, 1, FLATS); }},
        {"SharpsMore", [=](ScoreBuilder& b) -> CSystemManager& { return BuildKeyChange(b, 2, SHARPS, 3, SHARPS); }},
        {"SharpsToFlats", [=](ScoreBuilder& b) -> CSystemManager& { return BuildKeyChange(b, 2, SHARPS, 2, FLATS); }},
        {"TransposedStaff", [](ScoreBuilder& b) -> CSystemManager& { return BuildTransposedStaff(b, -2); }},
        {"TwoVoices", BuildTwoVoices},
        {"VoiceAcrossStavesAndHiddenRest", BuildVoiceAcrossStavesAndHiddenRest},
        {"PercussionClefAfterTreble", BuildPercussionClefAfterTreble},
        {"GraceBeforeQuarter", BuildGraceBeforeQuarter},
        {"PercussionStaff", BuildPercussionStaff},
        {"DrumsBelowPitchedStaff", BuildDrumsBelowPitchedStaff},
        {"LyricWord", BuildLyricWord},
        {"MultiMeasureRest", BuildMultiMeasureRest},
        {"TwoEmptyMeasures", [](ScoreBuilder& b) -> CSystemManager& { return b.AddPart(1, 2); }},
        {"RepeatedMeasure", BuildRepeatedMeasure},
        {"FirstEndingOverTwoSystems", BuildFirstEndingOverTwoSystems},
        {"JumpsAtTheEnd", BuildJumpsAtTheEnd},
        {"SegnoAndCoda", BuildSegnoAndCoda},
        {"DominantSeventh", BuildDominantSeventh},
        {"ChordAfterTheFirstQuarter", [](ScoreBuilder& b) -> CSystemManager& { return BuildChordBetweenQuarters(b, 0x1800); }},
        {"ChordBeforeTheSecondQuarter", [](ScoreBuilder& b) -> CSystemManager& { return BuildChordBetweenQuarters(b, 0x2800); }},
        {"ChordAtTheSecondQuarter", [](ScoreBuilder& b) -> CSystemManager& { return BuildChordBetweenQuarters(b, 0x3000); }},
        {"ChordFrameUpTheNeck", BuildChordFrameUpTheNeck},
        {"HiddenChordAndChordWithoutRoot", BuildHiddenChordAndChordWithoutRoot},
        {"MezzoForte", BuildMezzoForte},
        {"ForzandoStem", BuildForzandoStem},
        {"CrescendoOverTwoMeasures", [](ScoreBuilder& b) -> CSystemManager& { return BuildCrescendoOverTwoMeasures(b); }},
        {"TempoMarksAndWord", [](ScoreBuilder& b) -> CSystemManager& { return BuildTempoMarksAndWord(b); }},
        {"TextsOnAndAboveTheTopLine", BuildTextsOnAndAboveTheTopLine},
        {"OttavaPedalExpressionRehearsalAndRitenuto", BuildOttavaPedalExpressionRehearsalAndRitenuto},
        {"TiedPairs", BuildTiedPairs},
        {"SlurAndOneEventSlur", BuildSlurAndOneEventSlur},
        {"SevenSlursOverTwoStems", BuildSevenSlursOverTwoStems},
        {"QuarterTriplet", BuildQuarterTriplet},
        {"Trills", BuildTrills},
        {"OrnamentsAndArticulations", BuildOrnamentsAndArticulations},
        {"TwoNoteTremolo", BuildTwoNoteTremolo},
        {"SlurFromAChord", BuildSlurFromAChord},
        {"GlissandoAndArpeggio", BuildGlissandoAndArpeggio},
    };
}

} // namespace tv::musicxmltest
