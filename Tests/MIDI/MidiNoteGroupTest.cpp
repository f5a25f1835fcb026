#include "MIDI/MidiNoteGroup.h"

#include "../Score/ScoreTestModel.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// The groups read the stem's percentages when they play; bit 7 of a
// percentage switches its effect off.
TEST(MidiArticulationGroup, PercentagesComeFromTheBoundStem)
{
    struct Case {
        BYTE nStaccato, nTenuto, nAccent;
        int nStaccatoLength, nTenutoLength, nAccentRaise, nSforzatoRaise;
    };
    const Case cases[] = {
        {50, 30, 15, 240, 624, 15, 30},
        {0x80 + 50, 0x80 + 30, 0x80 + 15, 480, 480, 0, 30},
        {0, 0, 0, 1, 480, 0, 30}, // a staccato note still sounds
    };
    for (const Case& c : cases) {
        CStemChunk stem(1);
        CStemChunk::Articulations block = stem.GetArticulations();
        block[CStemChunk::artStaccatoLength] = c.nStaccato;
        block[CStemChunk::artTenutoLengthening] = c.nTenuto;
        block[CStemChunk::artAccentStrength] = c.nAccent;
        stem.ChangeArticulations(nullptr, block);
        EXPECT_EQ(CMidiStaccatoTenuto(&stem, TRUE).GetSoundingLength(480), c.nStaccatoLength);
        EXPECT_EQ(CMidiStaccatoTenuto(&stem, FALSE).GetSoundingLength(480), c.nTenutoLength);
        EXPECT_EQ(CMidiAccent(&stem, CMidiAccent::typeAccent).GetVelocityRaise(), c.nAccentRaise);
        EXPECT_EQ(CMidiAccent(&stem, CMidiAccent::typeSoftAccent).GetVelocityRaise(), c.nAccentRaise);
        EXPECT_EQ(CMidiAccent(&stem, CMidiAccent::typeSforzato).GetVelocityRaise(), c.nSforzatoRaise);
        EXPECT_EQ(CMidiAccent(&stem, CMidiAccent::typeSforzando).GetVelocityRaise(), c.nSforzatoRaise);
    }
}

// While setting 1825 is on, a chord that joins an event keeps a group that
// sends its notes' mean velocity; a rest never has one, and the setting
// switched off takes it away.
TEST(MidiVelocityAsMod, ChordsSendTheirMeanVelocityWhileTheSettingIsOn)
{
    IPropertiesOwner* pPrevious = GetSettings();
    IPropertiesOwner owner;
    owner.CreateVisibleSet(false);
    auto pItem = std::make_unique<CPropertyItem_bool>(1825u);
    pItem->Init(true, false);
    CPropertyItem_bool* pSwitch = pItem.get();
    owner.GetVisibleSet()->AddItem(std::move(pItem));
    SetSettings(&owner);

    scoretest::TestGrid grid{1, 1};
    CVerticalEventChunk* pEvent =
        scoretest::PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {scoretest::QUARTER, -scoretest::QUARTER});
    auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    ASSERT_NE(pStem->GetVelocityModGroup(), nullptr);
    EXPECT_EQ(pStem->GetVelocityModGroup()->GetChunk(), pStem);
    EXPECT_EQ(pEvent->GetVoiceChunk(1)->GetVelocityModGroup(), nullptr);
    EXPECT_EQ(pStem->GetVelocityModGroup()->GetControllerValue(), -1);
    for (auto [nId, nVelocity] : {std::pair{11, 80}, std::pair{12, 101}}) {
        CNoteChunk* pHead = scoretest::AddHead(pEvent, 0, nId, STAFF_STEP_BOTTOM_LINE + nId - 10);
        pHead->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, nVelocity);
    }
    EXPECT_EQ(pStem->GetVelocityModGroup()->GetControllerValue(), 90 * 0x3FFF / 128);

    auto pChord = std::make_unique<CTabulatureStemChunk>(13, scoretest::QUARTER);
    pChord->SetVoiceSlot(2);
    ASSERT_TRUE(pChord->AttachToVerticalEvent(pEvent));
    CTabulatureStemChunk* pTab = pChord.release();
    pTab->CreateHead(14)->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, 64);
    EXPECT_EQ(pTab->GetVelocityModGroup()->GetControllerValue(), 64 * 0x3FFF / 128);

    pSwitch->m_current = false;
    pStem->UpdateVelocityGroup();
    EXPECT_EQ(pStem->GetVelocityModGroup(), nullptr);
    SetSettings(pPrevious);
}

} // namespace
} // namespace tv
