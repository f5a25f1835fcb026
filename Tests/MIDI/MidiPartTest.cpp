#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"
#include "Score/ScorePageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using midi_test::AddBars;
using midi_test::DumpBars;
using midi_test::RecordingDocument;

// 4/4 bars at division 120 with repeat counts 1, 3, 1.
class MidiPartPositionTest : public ::testing::Test {
protected:
    void SetUp() override { AddBars(*m_pPart, {{CMidiMeter{}, 1}, {CMidiMeter{}, 3}, {CMidiMeter{}, 1}}); }

    CMidi m_midi;
    CMidiPart* m_pPart = m_midi.AddPart(0);
};

TEST_F(MidiPartPositionTest, TicksAndPositionsCountRepetitions)
{
    struct Case {
        int nTick, nMeasure, nBeat, nTickInBeat;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {479, 0, 3, 119}, {480, 1, 0, 0}, {1500, 3, 0, 60}, {1920, 4, 0, 0},
        // Past the last bar, further measures of its length.
        {2400, 5, 0, 0}, {2950, 6, 0, 70},
    };
    for (const Case& c : cases) {
        int nMeasure = -1;
        int nBeat = -1;
        int nTickInBeat = -1;
        m_pPart->TickToPosition(c.nTick, nMeasure, nBeat, &nTickInBeat);
        EXPECT_EQ(nMeasure, c.nMeasure) << c.nTick;
        EXPECT_EQ(nBeat, c.nBeat) << c.nTick;
        EXPECT_EQ(nTickInBeat, c.nTickInBeat) << c.nTick;
        EXPECT_EQ(m_pPart->PositionToTick(c.nMeasure, c.nBeat, c.nTickInBeat), c.nTick) << c.nTick;
    }
    EXPECT_EQ(m_pPart->GetMeasureNumberOfBar(m_pPart->GetBarByIndex(2)), 4);
    EXPECT_EQ(m_pPart->GetLastBarMeasureNumber(), 5);
    EXPECT_EQ(m_midi.GetMeasureCount(), 5);
}

TEST_F(MidiPartPositionTest, BeatsCarryOnlyAfterAMeasure)
{
    EXPECT_EQ(m_pPart->PositionToTick(1, 5, 0), 1080);
    EXPECT_EQ(m_pPart->PositionToTick(0, 5, 0), 600);
    EXPECT_EQ(m_pPart->PositionToTick(-1, 0, 0), 0);
    EXPECT_EQ(m_pPart->PositionToTick(7, 9, 0), 7 * 480 + 9 * 120);
}

TEST_F(MidiPartPositionTest, TimeTextsFollowTheSetting)
{
    page_test::SettingsScope settings;
    struct Case {
        int nFormat;
        int nTick;
        const char* pszText;
    };
    const Case cases[] = {{0, 0, "1:1:0000"}, {0, 1500, "4:1:0060"}, {1, 0, "0"}, {1, 1500, "1500"}};
    for (const Case& c : cases) {
        settings.SetInt(PROPERTY_MIDI_TIME_FORMAT, c.nFormat);
        EXPECT_EQ(m_pPart->FormatTime(c.nTick), c.pszText);
        EXPECT_EQ(m_pPart->ParseTime(c.pszText), c.nTick) << c.pszText;
    }
    settings.SetInt(PROPERTY_MIDI_TIME_FORMAT, 0);
    EXPECT_EQ(m_pPart->FormatPosition(3, 0, 60), "4:1:0060");
    EXPECT_EQ(m_pPart->ParseTime("3:2"), m_pPart->PositionToTick(2, 1, 0));
    EXPECT_EQ(m_pPart->ParseTime("3"), -1);
    EXPECT_EQ(m_pPart->ParseTime("0:1:0"), -1);
    settings.SetInt(PROPERTY_MIDI_TIME_FORMAT, 1);
    EXPECT_EQ(m_pPart->FormatPosition(3, 0, 60), "1500");
    EXPECT_EQ(m_pPart->ParseTime("x"), -1);
}

TEST_F(MidiPartPositionTest, FindsBarsOfTicks)
{
    CMidiSystem* pFirst = m_pPart->GetBarByIndex(0);
    CMidiSystem* pSecond = m_pPart->GetBarByIndex(1);
    CMidiSystem* pLast = m_pPart->GetBarByIndex(2);
    EXPECT_EQ(m_pPart->FindBarContaining(480, TRUE), pFirst);
    EXPECT_EQ(m_pPart->FindBarContaining(480, FALSE), pSecond);
    EXPECT_EQ(m_pPart->FindBarContaining(-5, FALSE), pFirst);
    EXPECT_EQ(m_pPart->FindBarContaining(99999, FALSE), pLast);
    EXPECT_EQ(m_pPart->FindBarFrom(pFirst, 1920, FALSE), pLast);
    EXPECT_EQ(m_pPart->FindBarFrom(pLast, 100, FALSE), pFirst);
    EXPECT_EQ(m_pPart->FindBarFrom(nullptr, 500, FALSE), pSecond);

    // Bars are appended until one holds the tick.
    CMidiSystem* pBar = m_pPart->GetBarAt(2400 + 480 + 10, FALSE);
    EXPECT_EQ(m_pPart->GetBarCount(), 5);
    EXPECT_EQ(pBar, m_pPart->GetLastSystem());
    EXPECT_EQ(pBar->GetStartTick(), 2880);
}

TEST(MidiPartTest, NewPartHasOneFirstTrackAndNoBars)
{
    RecordingDocument doc;
    CMidiPart* pPart = doc.midi.AddPart(0);
    ASSERT_EQ(pPart->GetTrackCount(FALSE), 1);
    EXPECT_EQ(pPart->GetTrackCount(TRUE), 0);
    EXPECT_TRUE(pPart->GetFirstTrack()->IsFirstTrack());
    EXPECT_EQ(pPart->GetBarCount(), 0);
    EXPECT_EQ(pPart->GetEndTick(), 0);
    EXPECT_FALSE(pPart->CanDeleteTrack(pPart->GetFirstTrack()));
    EXPECT_EQ(pPart->GetTitle(TRUE), "1");
    EXPECT_EQ(pPart->GetTitle(FALSE), "Score Part  1");
    pPart->SetName("Flute");
    EXPECT_EQ(pPart->GetTitle(TRUE), "1: Flute");
    EXPECT_EQ(pPart->GetTitle(FALSE), "Score Part  1: Flute");
}

TEST(MidiPartTest, TrackNumbersRunAcrossParts)
{
    RecordingDocument doc;
    CMidiPart* pFirst = doc.midi.AddPart(0);
    CMidiPart* pSecond = doc.midi.AddPart(1);
    pFirst->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pFirst->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pSecond->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    AddBars(*pFirst, {{CMidiMeter{}, 1}, {CMidiMeter{}, 1}});
    ASSERT_EQ(pSecond->GetFirstTrackNumber(), 3);

    doc.hints.clear();
    auto pTrack = std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE);
    CMidiTrack* pInserted = pTrack.get();
    pFirst->InsertTrack(1, std::move(pTrack));
    EXPECT_EQ(pSecond->GetFirstTrackNumber(), 4);
    EXPECT_EQ(doc.HintNumbers(), (std::vector<int>{6}));
    for (int i = 0; i < pFirst->GetTrackCount(FALSE); ++i)
        EXPECT_EQ(pFirst->GetTrack(i)->GetIndex(), i);
    EXPECT_EQ(pFirst->GetBarByIndex(1)->GetMeasureCount(), 4);
    EXPECT_EQ(pFirst->IndexOfTrack(pInserted), 1);
    EXPECT_EQ(pSecond->IndexOfTrack(pInserted), -1);
    EXPECT_EQ(pFirst->FindTrackById(pInserted->GetObjectId()), pInserted);
    EXPECT_TRUE(pFirst->CanDeleteTrack(pInserted));

    doc.hints.clear();
    std::unique_ptr<CMidiTrack> pRemoved = pFirst->RemoveTrack(pInserted, FALSE);
    EXPECT_EQ(pRemoved.get(), pInserted);
    EXPECT_EQ(doc.HintNumbers(), (std::vector<int>{4, 5}));
    EXPECT_EQ(pSecond->GetFirstTrackNumber(), 3);
    EXPECT_EQ(pFirst->GetBarByIndex(0)->GetMeasureCount(), 3);
    EXPECT_EQ(pFirst->GetTrack(1)->GetIndex(), 1);

    // A track of another part is left alone.
    doc.hints.clear();
    EXPECT_EQ(pSecond->RemoveTrack(pFirst->GetTrack(1), TRUE), nullptr);
    EXPECT_EQ(pFirst->GetTrackCount(FALSE), 3);
    EXPECT_TRUE(doc.hints.empty());
}

TEST(MidiPartTest, BarsKeepIndexesAndStarts)
{
    CMidi midi;
    CMidiPart* pPart = midi.AddPart(0);
    AddBars(*pPart, {{CMidiMeter{}, 1}, {CMidiMeter{3, 4, 120, 8}, 1}});
    CMidiSystem* pInserted = pPart->AddBar(77, 1, FALSE);
    EXPECT_EQ(pInserted->GetBarIndex(), 1);
    EXPECT_EQ(pInserted->GetStartTick(), 480);
    EXPECT_EQ(pPart->GetLastSystem()->GetStartTick(), 960);
    EXPECT_EQ(pPart->FindBarById(77), pInserted);
    EXPECT_EQ(pPart->GetEndTick(), 1320);

    std::unique_ptr<CMidiSystem> pRemoved = pPart->RemoveBar(pInserted, TRUE);
    EXPECT_EQ(pRemoved.get(), pInserted);
    EXPECT_EQ(pPart->IndexOfBar(pInserted), -1);
    EXPECT_EQ(pPart->GetLastSystem()->GetBarIndex(), 1);
    EXPECT_EQ(pPart->GetLastSystem()->GetStartTick(), 480);
    EXPECT_EQ(pPart->RemoveBar(pInserted, TRUE), nullptr);
}

TEST(MidiPartTest, InsertMidiBarUndoesExactly)
{
    RecordingDocument doc;
    CMidiPart* pPart = doc.midi.AddPart(0);
    AddBars(*pPart, {{CMidiMeter{}, 1}, {CMidiMeter{6, 8, 36, 8}, 2}});
    const std::string strBefore = DumpBars(doc.midi);

    CMidiSystem* pBar = doc.manager.InsertMidiBar(pPart, 2);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetBarIndex(), 2);
    EXPECT_EQ(pBar->GetMeter(), (CMidiMeter{6, 8, 36, 8}));
    EXPECT_EQ(pBar->GetStartTick(), 480 + 720);
    midi_test::ExpectUndoRedo(doc, strBefore);
}

} // namespace
} // namespace tv
