// "Create New Event": the types offered by the allowed bits, the subtypes
// of controllers and meta events, and what OK hands back.

#include "../../Mac/MacMFC/ModalDriver.h"
#include "MIDI/Editor/NewEventDialog.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

// What the dialog showed on opening and what it handed back. The -1 defaults keep a value that was
// never filled in apart from status or subtype 0, which are real results.
struct NewEventRun {
    std::vector<std::string> types;
    int nSelectedType = -1;
    std::vector<std::string> subtypes;
    bool bSubtypeEnabled = false;
    int nResult = 0;
    int nStatus = -1;
    int nSubtype = -1;
};

// Keeps the order of the list, so tests can compare order as well as content. An empty combo box
// gives an empty vector.
std::vector<std::string> NewEventItems(const QComboBox* pCombo)
{
    std::vector<std::string> items;
    for (int i = 0; i < pCombo->count(); ++i)
        items.push_back(pCombo->itemText(i).toStdString());
    return items;
}

// Runs the dialog, records what it shows, lets the step choose and OKs.
NewEventRun RunNewEvent(WORD wAllowed, int nPreset, BYTE byMirrors, BYTE byMetaOnly,
                        const std::function<void(QComboBox*, QComboBox*)>& choose = {})
{
    CNewEventDialog dlg;
    // Set before the dialog runs, because the lists it shows on opening depend on them. m_nStatus
    // works both ways: it goes in as the type to preselect and comes out as the type chosen.
    dlg.m_wAllowedTypes = wAllowed;
    dlg.m_nStatus = nPreset;
    dlg.m_byMirrorsScore = byMirrors;
    dlg.m_byMetaOnly = byMetaOnly;
    NewEventRun run;
    run.nResult = RunModalDialog(dlg, "CNewEventDialog", [&](TVQtDialog* pForm) {
        auto* pType = pForm->findChild<QComboBox*>("comboBoxEventType");
        auto* pSubtype = pForm->findChild<QComboBox*>("comboBoxEventSubtype");
        // Recorded before the step chooses, so the run keeps the opening state even when the step
        // changes the lists.
        run.types = NewEventItems(pType);
        run.nSelectedType = pType->currentIndex();
        run.subtypes = NewEventItems(pSubtype);
        run.bSubtypeEnabled = pSubtype->isEnabled();
        EXPECT_EQ(pForm->findChild<QLabel*>("labelEventSubtype")->isEnabled(), run.bSubtypeEnabled);
        // Calling an empty std::function throws, and most runs simply accept what is preselected.
        if (choose)
            choose(pType, pSubtype);
        dlg.OnOK();
    });
    // Read only after the dialog has ended, since OK is what writes the chosen status and subtype
    // back.
    run.nStatus = dlg.m_nStatus;
    run.nSubtype = dlg.m_nSubtype;
    return run;
}

// The two entries named System Exclusive are separate types, 240 and 247. A note has no subtypes,
// so that list stays empty and disabled and subtype 0 is handed back.
TEST(NewEventDialogTest, EveryAllowedTypeInTheListsOrderWithTheNoteSelected)
{
    const NewEventRun run = RunNewEvent(0x7FFF, 144, 0, 0);
    EXPECT_EQ(run.types, (std::vector<std::string>{"Note On", "Control Change", "System Exclusive",
                                                   "System Exclusive", "Program Change", "Poly. key press.",
                                                   "Channel Presure", "Pitch Bend Change", "Meta Event"}));
    EXPECT_EQ(run.nSelectedType, 0);
    EXPECT_FALSE(run.bSubtypeEnabled);
    EXPECT_TRUE(run.subtypes.empty());
    EXPECT_EQ(run.nResult, IDOK);
    EXPECT_EQ(run.nStatus, 144);
    EXPECT_EQ(run.nSubtype, 0);
}

TEST(NewEventDialogTest, PresetAndAllowedBitsChooseTheEntries)
{
    const struct {
        // One bit can offer two entries and two bits can share one. In 0x0030, bit 0x0010 gives
        // both System Exclusive entries and 0x0020 the program change. 0x01ED lacks 0x0010, so
        // preset 240 is not in the list and the first entry, status 144, is taken.
        WORD wAllowed;
        int nPreset;
        std::vector<std::string> types;
        int nSelected;
        int nStatus;
    } cases[] = {
        // Note Off alone offers the note.
        {0x0002, 0, {"Note On"}, 0, 144},
        // A preset not offered selects the first entry.
        {0x01ED, 240, {"Note On", "Control Change", "Program Change", "Poly. key press.", "Channel Presure",
                       "Pitch Bend Change", "Meta Event"}, 0, 144},
        {0x0030, 247, {"System Exclusive", "System Exclusive", "Program Change"}, 1, 247},
        {0x0120, 224, {"Program Change", "Pitch Bend Change"}, 1, 224},
        // Nothing allowed: nothing to choose, OK hands back no status.
        {0x0000, 144, {}, -1, 0},
    };
    for (const auto& c : cases) {
        const NewEventRun run = RunNewEvent(c.wAllowed, c.nPreset, 0, 0);
        // The mask is printed in decimal on failure, so 0x01ED shows up as 493.
        EXPECT_EQ(run.types, c.types) << c.wAllowed;
        EXPECT_EQ(run.nSelectedType, c.nSelected) << c.wAllowed;
        EXPECT_EQ(run.nStatus, c.nStatus) << c.wAllowed;
        EXPECT_EQ(run.nSubtype, 0) << c.wAllowed;
    }
}

TEST(NewEventDialogTest, MetaTypesLeaveOutEndOfTrackAndAScoresMetaOnlyTrackOffersTempoAndMeter)
{
    const NewEventRun all = RunNewEvent(0x0008, 144, 1, 0);
    EXPECT_EQ(all.types, (std::vector<std::string>{"Meta Event"}));
    // Preset 144 is not offered by this mask, so the meta event is selected as the first entry and
    // its subtypes are filled in at once.
    EXPECT_TRUE(all.bSubtypeEnabled);
    EXPECT_EQ(all.subtypes,
              (std::vector<std::string>{"# Number", "# Text", "# Copyright", "# Name", "# Instrument", "# Lyric",
                                        "# Marker", "# Cue Point", "# Program", "# Device", "# Channel Prefix",
                                        "# Port Prefix", "# Tempo", "# SMPTE Offset", "# Time Signature",
                                        "# Key Signature", "# Sequencer Specyfic"}));
    EXPECT_EQ(all.nStatus, 255);
    EXPECT_EQ(all.nSubtype, 0);

    // Both flags are set here; in the run above the first one alone left the list complete. Index
    // 1 is the time signature, and OK hands back its meta type 88, not the index.
    const NewEventRun scored = RunNewEvent(0x0008, 144, 1, 1, [](QComboBox*, QComboBox* pSubtype) {
        pSubtype->setCurrentIndex(1);
    });
    EXPECT_EQ(scored.subtypes, (std::vector<std::string>{"# Tempo", "# Time Signature"}));
    EXPECT_EQ(scored.nSubtype, 88);
}

// Leaving out unnamed controllers shifts the list against the controller numbers, so an index
// cannot stand for a number. By the order noted below Volume is at index 6, yet OK must hand back
// 7.
TEST(NewEventDialogTest, ControllersWithoutANameAreLeftOutAndOnlyControlAndMetaKeepASubtype)
{
    const NewEventRun run = RunNewEvent(0x7FFF, 176, 0, 0, [](QComboBox*, QComboBox* pSubtype) {
        // Bank, Modulation, Breath, Foot, Portamento time, Data, Volume.
        pSubtype->setCurrentIndex(pSubtype->findText("@ Volume"));
    });
    EXPECT_TRUE(run.bSubtypeEnabled);
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(run.subtypes.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(run.subtypes.begin(), run.subtypes.begin() + 4),
              (std::vector<std::string>{"@ Bank", "@ Modulation", "@ Breath", "@ Foot"}));
    for (const std::string& name : run.subtypes)
        EXPECT_EQ(name.find("Undefined"), std::string::npos) << name;
    EXPECT_EQ(run.nStatus, 176);
    EXPECT_EQ(run.nSubtype, 7);

    // A subtype chosen, then another type: no subtype.
    const NewEventRun changed = RunNewEvent(0x7FFF, 176, 0, 0, [](QComboBox* pType, QComboBox* pSubtype) {
        // Index 3 is Foot. Choosing type 4, the program change, must empty and disable the subtype
        // list right away, before OK, so that the earlier choice cannot end up in the result.
        pSubtype->setCurrentIndex(3);
        pType->setCurrentIndex(4);
        EXPECT_FALSE(pSubtype->isEnabled());
        EXPECT_EQ(pSubtype->count(), 0);
    });
    EXPECT_EQ(changed.nStatus, 192);
    EXPECT_EQ(changed.nSubtype, 0);
}

} // namespace
} // namespace tv
