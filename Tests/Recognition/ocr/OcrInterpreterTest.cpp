#include "Recognition/ocr/OcrInterpreter.h"

#include "Mac/MacMFC/TextConversion.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/ocr/OcrResultStore.h"
#include "Recognition/ocr/DummyOcr.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/Measure.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/VerticalEventChunk.h"
#include "../BuilderPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

// A text engine whose lines the test writes, with the interpreter every
// page engine owns.
class InterpretingTextOcr : public DummyOcr {
public:
    explicit InterpretingTextOcr(CPageScoreBuilder* pBuilder) : DummyOcr(pBuilder), m_interpreter(this) {}

    void Interpret(CLocMgrSet* pLocMgrs) override { m_interpreter.Interpret(pLocMgrs); }

    COcrResultStore& Store() { return GetStore(); }

private:
    COcrInterpreter m_interpreter;
};

struct LineWord {
    const char* pszText;
    int left;
    int right;
};

// Notes stand at these columns on both staves, heads 20 pixels wide.
const int INTERPRETER_NOTE_X[] = {500, 800, 1100, 1400, 1700, 2000};
constexpr int INTERPRETER_WORD_HEIGHT = 30;

// One system of two five-line staves (lines 600 .. 680 and 900 .. 980,
// 300 .. 2300 pixels wide) with a note at each of the columns on both.
class InterpreterPage : public test::BuilderPage {
public:
    InterpreterPage() : m_engine(&Builder())
    {
        AddStaff(300, 2300, 600, true);
        AddStaff(300, 2300, 900);
        BuildPage(nullptr, false);
        for (int nStaff = 0; nStaff < 2; ++nStaff) {
            Builder().SelectStaffByIndex(0, nStaff);
            const int nTop = 600 + 300 * nStaff;
            for (int x : INTERPRETER_NOTE_X) {
                Builder().AddStem(0, x, 4, 0, 0, nullptr);
                Builder().AddNoteHead(132, 0, 0, CRect(x - 10, nTop + 30, x + 10, nTop + 50));
            }
        }
    }

    // A line of words whose tops lie at y, anchored at y; its number is
    // its place in the list from 1.
    void AddLine(const std::vector<LineWord>& words, int y, int nHeight = INTERPRETER_WORD_HEIGHT)
    {
        const int nLine = static_cast<int>(m_engine.Store().GetLineResults().size()) + 1;
        COcrSymbolList line;
        for (const LineWord& word : words) {
            COcrSymbolResult result;
            result.Rect = CRect(word.left, y, word.right, y + nHeight);
            result.Recognized = word.pszText;
            result.Group = 1;
            result.Line = nLine;
            line.Append(result);
        }
        COcrLineInfo info;
        info.nLine = nLine;
        info.rcLine = line.UnionRect();
        info.lineHeight = nHeight;
        m_engine.Store().GetLineInfos().push_back(info);
        m_engine.Store().GetLineResults().push_back(line);
    }
    // Line n (from 1) as the interpreter left it.
    COcrSymbolList& Line(int n) { return m_engine.Store().GetLineResults()[static_cast<size_t>(n - 1)]; }

    void Interpret(CLocMgrSet* pLocMgrs = nullptr) { m_engine.Interpret(pLocMgrs); }
    COcrResultStore& Store() { return m_engine.Store(); }

    CMeasure* StaffMeasure(int nStaff) { return Systems().GetSystem(0)->GetMeasure(nStaff); }
    std::vector<CVerticalEventChunk*> Events(int nStaff)
    {
        std::vector<CVerticalEventChunk*> events;
        for (const auto& pChunk : StaffMeasure(nStaff)->GetChunks()) {
            if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
                events.push_back(pEvent);
        }
        return events;
    }
    // The syllable of the verse under each note of the staff, "" for none,
    // each followed by its separator.
    std::vector<std::string> Verse(int nStaff, int nVerse)
    {
        std::vector<std::string> verse;
        for (CVerticalEventChunk* pEvent : Events(nStaff)) {
            const tagLyric lyric = pEvent->GetLyric(nVerse);
            verse.push_back(lyric.empty ? std::string() : std::string(lyric.text.GetString()) + lyric.separator);
        }
        return verse;
    }

    template <class Chunk>
    std::vector<Chunk*> Objects()
    {
        CScoreObjectList objects;
        Score().CollectInto(objects);
        std::vector<Chunk*> found;
        for (CScoreObject* pObject : objects) {
            if (auto* pChunk = TagCast<Chunk>(pObject))
                found.push_back(pChunk);
        }
        return found;
    }
    // The texts made, sorted.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const CTextChunk* pText : Objects<CTextChunk>())
            texts.push_back(Utf32ToUtf8(pText->GetText().GetItem(0)));
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    page_test::SettingsScope& Settings() { return m_settings; }

private:
    page_test::SettingsScope m_settings;
    InterpretingTextOcr m_engine;
};

using Verse = std::vector<std::string>;

TEST(OcrInterpreter, ChordSymbolsNeedMostWordsOfTheLineToBeChords)
{
    InterpreterPage page;
    // Above the first staff: two chords of three words.
    page.AddLine({{"C", 490, 510}, {"G7", 790, 830}, {"the", 1090, 1150}}, 520);
    page.Interpret();
    const std::vector<CGuitarChordChunk*> chords = page.Objects<CGuitarChordChunk>();
    ASSERT_EQ(chords.size(), 2u);
    std::set<std::string> names;
    for (const CGuitarChordChunk* pChord : chords) {
        names.insert(std::to_string(pChord->GetData().root) + pChord->GetData().extension);
        EXPECT_EQ(pChord->GetMeasure(), page.StaffMeasure(0));
        EXPECT_EQ(pChord->GetDisplayOverride(), 0);
    }
    EXPECT_EQ(names, (std::set<std::string>{"1", "57"}));
    EXPECT_TRUE(page.Line(1)[0].bInserted);
    EXPECT_TRUE(page.Line(1)[1].bInserted);
    // The third word goes on to the free text.
    EXPECT_EQ(page.Texts(), std::vector<std::string>{"the"});

    // One chord of two words is no chord line; setting 532 would show
    // names only.
    InterpreterPage other;
    other.Settings().SetBool(SETTING_CHORD_NAMES_ONLY, true);
    other.AddLine({{"C", 490, 510}, {"the", 530, 590}}, 520);
    other.AddLine({{"Am", 490, 530}, {"D7", 790, 830}}, 420);
    other.Interpret();
    const std::vector<CGuitarChordChunk*> named = other.Objects<CGuitarChordChunk>();
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->GetDisplayOverride(), 3);
    EXPECT_EQ(other.Texts(), std::vector<std::string>{"C the"});
}

TEST(OcrInterpreter, SettingSuppressChordSymbolsMakesChordLinesTextAndStopsTheDiagramFilter)
{
    for (bool bSuppress : {false, true}) {
        SCOPED_TRACE(bSuppress);
        InterpreterPage page;
        page.Settings().SetInternalBool(SETTING_SUPPRESS_CHORD_SYMBOLS, bSuppress);
        CLocMgrSet set(nullptr, nullptr, nullptr);
        // A located chord grid under the second word.
        set.m_guitar.AddEntry(0, CRect(525, 540, 575, 600), 0);
        page.AddLine({{"C", 490, 510}, {"Em", 530, 570}, {"G", 590, 610}}, 520);
        page.Interpret(&set);
        if (bSuppress) {
            EXPECT_TRUE(page.Objects<CGuitarChordChunk>().empty());
            EXPECT_EQ(page.Texts(), std::vector<std::string>{"C Em G"});
        } else {
            // The word on the grid is left to it: neither chord nor text.
            EXPECT_EQ(page.Objects<CGuitarChordChunk>().size(), 2u);
            EXPECT_TRUE(page.Texts().empty());
        }
    }
}

TEST(OcrInterpreter, TableWordsBecomeLinesDynamicsAndTempoMarks)
{
    InterpreterPage page;
    // Below the first staff, nearest to it.
    page.AddLine({{"cresc.", 500, 600}}, 700);
    page.AddLine({{"poco", 1000, 1080}, {"rit", 1100, 1150}}, 700);
    page.AddLine({{"mf", 1500, 1540}}, 700);
    page.Interpret();

    const std::vector<CCrescendoChunkData*> lines = page.Objects<CCrescendoChunkData>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetCreateParam(), 1);
    EXPECT_EQ(lines[0]->GetUncommonName(), "cresc.");
    EXPECT_TRUE(page.Line(1)[0].bInserted);

    const std::vector<CAccelerandoChunkData*> accelerandos = page.Objects<CAccelerandoChunkData>();
    ASSERT_EQ(accelerandos.size(), 1u);
    EXPECT_EQ(accelerandos[0]->GetCreateParam(), 9);
    EXPECT_EQ(accelerandos[0]->GetUncommonName(), "poco rit.");
    EXPECT_TRUE(page.Line(2)[0].bInserted && page.Line(2)[1].bInserted);

    const std::vector<CDynaSymbolChunk*> dynamics = page.Objects<CDynaSymbolChunk>();
    ASSERT_EQ(dynamics.size(), 1u);
    EXPECT_EQ(dynamics[0]->GetKind(), CDynaSymbolChunk::codeMF);
    EXPECT_EQ(dynamics[0]->GetMeasure(), page.StaffMeasure(0));
    EXPECT_TRUE(page.Texts().empty());
    // The cursor the dynamics moved is back where the line put it.
    EXPECT_EQ(page.Builder().GetCursorStaffNumber(0), 1);
}

TEST(OcrInterpreter, ATempoWordAloneEndsItsLineAndTheRestGoesOnAsText)
{
    InterpreterPage page;
    page.AddLine({{"Allegro", 400, 560}}, 520);
    page.AddLine({{"Allegro", 400, 560}, {"con", 580, 640}, {"brio", 655, 730}}, 420);
    page.Interpret();
    const std::vector<CTempoSymbolChunk*> tempi = page.Objects<CTempoSymbolChunk>();
    ASSERT_EQ(tempi.size(), 2u);
    EXPECT_EQ(tempi[0]->GetKind(), CTempoSymbolChunk::codeAllegro);
    EXPECT_TRUE(page.Line(1)[0].bInserted);
    EXPECT_EQ(page.Texts(), std::vector<std::string>{"con brio"});
}

TEST(OcrInterpreter, LocatedSymbolsTakeTheirWordsWithoutASecondObject)
{
    InterpreterPage page;
    CLocMgrSet set(nullptr, nullptr, nullptr);
    set.m_p.AddEntry(0, CRect(500, 700, 520, 720), 0);
    set.m_trill.AddEntry(0, CRect(800, 560, 830, 580), 0);
    set.m_ottavas.m_ottavas.push_back(TOttava{{}, CRect(1100, 540, 1300, 580), 0, 1});
    page.AddLine({{"p", 500, 520}}, 700);
    page.AddLine({{"tr", 800, 830}, {"8va", 1100, 1150}}, 550);
    page.Interpret(&set);
    EXPECT_TRUE(page.Objects<CDynaSymbolChunk>().empty());
    EXPECT_TRUE(page.Objects<CAll8ChunkData>().empty());
    EXPECT_TRUE(page.Line(1)[0].bInserted);
    EXPECT_TRUE(page.Line(2)[0].bInserted && page.Line(2)[1].bInserted);
    EXPECT_TRUE(page.Texts().empty());

    // Without them the table makes the trill and the ottava, whose kind
    // is the table's.
    InterpreterPage other;
    other.AddLine({{"tr", 800, 830}, {"8vb", 1100, 1150}}, 550);
    other.Interpret();
    const std::vector<CAll8ChunkData*> ottavas = other.Objects<CAll8ChunkData>();
    ASSERT_EQ(ottavas.size(), 1u);
    EXPECT_EQ(ottavas[0]->GetKind(), CAll8ChunkData::KIND_BASSA);
    EXPECT_TRUE(other.Texts().empty());
}

TEST(OcrInterpreter, ATablePhraseThatNoMeasureTakesEndsAsFreeText)
{
    InterpreterPage page;
    // The lower staff has no measure on the page: the dynamics nearest to
    // it cannot be placed, the text goes to the upper staff.
    page.StaffMeasure(1)->SetShown(nullptr, FALSE);
    page.AddLine({{"mf", 1000, 1040}}, 870);
    page.Store().GetLineInfos().back().AnchorPoint = CPoint(1000, 670);
    page.Interpret();
    EXPECT_TRUE(page.Objects<CDynaSymbolChunk>().empty());
    EXPECT_FALSE(page.Line(1)[0].bInserted);
    const std::vector<CTextChunk*> texts = page.Objects<CTextChunk>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Utf32ToUtf8(texts[0]->GetText().GetItem(0)), "mf");
    EXPECT_EQ(texts[0]->GetMeasure(), page.StaffMeasure(0));

    // So do chord symbols for the staff below that no measure takes.
    InterpreterPage chords;
    chords.StaffMeasure(1)->SetShown(nullptr, FALSE);
    chords.AddLine({{"C", 1000, 1020}, {"G7", 1030, 1070}}, 700);
    chords.Store().GetLineInfos().back().AnchorPoint = CPoint(1000, 670);
    chords.Interpret();
    EXPECT_TRUE(chords.Objects<CGuitarChordChunk>().empty());
    EXPECT_EQ(chords.Texts(), std::vector<std::string>{"C G7"});
}

TEST(OcrInterpreter, LyricsSpreadSyllablesOverTheNotes)
{
    InterpreterPage page;
    // Glo - ry, then two pieces under one note, then an extender under no
    // note that runs on to the next note.
    page.AddLine({{"Glo", 480, 520}, {"-", 600, 620}, {"ry", 790, 810}, {"to", 1085, 1099}, {"Lord", 1101, 1135},
                  {"Ah", 1390, 1410}, {"_", 1500, 1600}},
                 700);
    page.Interpret();
    EXPECT_EQ(page.Verse(0, 0), (Verse{"Glo-", "ry ", "to Lord ", "Ah ", "_ ", ""}));
    EXPECT_EQ(page.Builder().GetLineList()->GetStaff(0)->nVerseCount, 1);
    EXPECT_EQ(page.Builder().GetLineList()->GetStaff(0)->nLastVerseY, 700);
    // The first verse's height is the measure's lyric position.
    EXPECT_EQ(page.StaffMeasure(0)->GetParam(CMeasure::paramLayoutWord),
              page.Builder().GetLineList()->GetStaff(0)->VerticalPosition(700));
    EXPECT_TRUE(page.Texts().empty());
}

TEST(OcrInterpreter, AnExtenderAtTheStaffsEndMarksTheLastSyllable)
{
    InterpreterPage page;
    page.AddLine({{"Ah", 1990, 2010}, {"_", 2100, 2250}}, 700);
    page.Interpret();
    EXPECT_EQ(page.Verse(0, 0), (Verse{"", "", "", "", "", "Ah_"}));
}

TEST(OcrInterpreter, VersesKeepTheirDistanceFromTheStaffAndStopAtEight)
{
    InterpreterPage page;
    // Under the system's last staff only with setting 516.
    page.AddLine({{"la", 490, 510}, {"la", 790, 810}, {"la", 1090, 1110}}, 1040);
    page.Interpret();
    EXPECT_EQ(page.Verse(1, 0), (Verse{"", "", "", "", "", ""}));
    EXPECT_EQ(page.Texts(), (std::vector<std::string>{"la", "la", "la"}));

    InterpreterPage far;
    far.Settings().SetInternalBool(SETTING_LYRICS_OUTSIDE_SYSTEMS, true);
    // Four staff heights below the staff: no lyrics.
    far.AddLine({{"la", 490, 510}, {"la", 790, 810}, {"la", 1090, 1110}}, 980 + 4 * 80);
    far.Interpret();
    EXPECT_EQ(far.Builder().GetLineList()->GetStaff(1)->nVerseCount, 0);
    EXPECT_EQ(far.Texts().size(), 3u);

    InterpreterPage verses;
    verses.Settings().SetInternalBool(SETTING_LYRICS_OUTSIDE_SYSTEMS, true);
    // Two staff heights below, then 1.5 staff heights below that one.
    verses.AddLine({{"one", 490, 530}, {"two", 790, 830}}, 980 + 2 * 80);
    verses.AddLine({{"uno", 490, 530}, {"dos", 790, 830}}, 980 + 2 * 80 + 120);
    // Seven more, the ninth refused.
    for (int k = 0; k < 7; ++k)
        verses.AddLine({{"la", 490, 510}, {"li", 790, 810}}, 980 + 2 * 80 + 120 + 40 * (k + 1));
    verses.Interpret();
    EXPECT_EQ(verses.Verse(1, 0), (Verse{"one ", "two ", "", "", "", ""}));
    EXPECT_EQ(verses.Verse(1, 1), (Verse{"uno ", "dos ", "", "", "", ""}));
    EXPECT_EQ(verses.Verse(1, 7), (Verse{"la ", "li ", "", "", "", ""}));
    EXPECT_EQ(verses.Builder().GetLineList()->GetStaff(1)->nVerseCount, 8);
    EXPECT_EQ(verses.Events(1)[0]->GetLyricCount(), 8);
    EXPECT_EQ(verses.Texts(), (std::vector<std::string>{"la", "li"}));
}

TEST(OcrInterpreter, LyricLinesNeedSixCharactersOrAHyphenAndSkipChordsAndMarks)
{
    InterpreterPage page;
    // "Oh ah " is six characters.
    page.AddLine({{"Oh", 490, 510}, {"ah", 790, 810}}, 700);
    InterpreterPage shortLine;
    shortLine.AddLine({{"O", 490, 510}, {"a", 790, 810}}, 700);
    page.Interpret();
    shortLine.Interpret();
    EXPECT_EQ(page.Verse(0, 0), (Verse{"Oh ", "ah ", "", "", "", ""}));
    EXPECT_EQ(shortLine.Verse(0, 0), (Verse{"", "", "", "", "", ""}));

    // A chord word and a word with a slash are no syllables.
    InterpreterPage mixed;
    mixed.AddLine({{"sing", 490, 530}, {"Cmaj7", 790, 850}, {"a/b", 1090, 1130}, {"now", 1390, 1430}}, 700);
    mixed.Interpret();
    EXPECT_EQ(mixed.Verse(0, 0), (Verse{"sing ", "", "", "now ", "", ""}));
}

TEST(OcrInterpreter, FreeTextSplitsIntoBlocksAtWideGaps)
{
    InterpreterPage page;
    // Words 30 high: a gap of more than 60 closes a block.
    page.AddLine({{"Moderato", 400, 560}, {"J.", 1500, 1530}, {"Smith", 1545, 1640}}, 420);
    // A one-character block is no text.
    page.AddLine({{"x", 400, 415}, {"Arr.~", 1000, 1080}}, 470);
    page.Interpret();
    EXPECT_EQ(page.Texts(), (std::vector<std::string>{"Arr.", "J. Smith", "Moderato"}));
}

TEST(OcrInterpreter, WordsCoveredByALocatedFingeringAreNoText)
{
    InterpreterPage page;
    CLocMgrSet set(nullptr, nullptr, nullptr);
    set.m_fingering.AddEntry(0, CRect(1500, 560, 1520, 585), 3);
    page.AddLine({{"dolce", 400, 500}, {"3", 1500, 1520}}, 555);
    page.Interpret(&set);
    EXPECT_EQ(page.Texts(), std::vector<std::string>{"dolce"});
}

} // namespace
} // namespace tv
