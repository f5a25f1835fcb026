// What a track strip's controls change: the undo steps they record, the
// engine words they send while playing and the document's modified flag
// for the changes that are saved without a step.

#include "../MidiEngineRecorder.h"
#include "MidiEditorTestSupport.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "MIDI/Editor/MidiConsoleChannelsWidget.h"
#include "MIDI/Editor/TrPlDlg.h"
#include "MIDI/Editor/TrPlayCtrls.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "Resources/ResourceIds.h"
#include "Undo/Operation.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midieditortest::TwoPartDocument;

// The mapper and one device "A".
std::vector<CMidiOutPort> StripEditTestPorts()
{
    // An entry's place in the list is its port slot: the mapper is slot 0 and device 0 is slot 1,
    // the bit set in the fixture's port mask.
    return {CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper")), CMidiOutPort(0, CString("Soundfont A"))};
}

// Works the strip's widgets as a user would and reads the result from the document, the undo
// history and the recorded engine words. The document is a member here, so it outlives the
// container that points at it.
class TrackStripEditTest : public ::testing::Test {
protected:
    TrackStripEditTest() : m_pPreviousTheme(GetCurrentTheme())
    {
        SetCurrentTheme(&m_theme);
        m_pChannels = std::make_unique<TVQtMidiConsoleChannelsWidget>();
        m_pContainer = std::make_unique<CTrPlDlg>(&doc.midi);
        // The strips go into the attached widget's grid, so the attachment has to come before the
        // rebuild.
        m_pContainer->Attach(m_pChannels.get());
        m_pContainer->RebuildStrips();
    }
    ~TrackStripEditTest() override
    {
        doc.midi.DetachPlayController();
        // The container goes before the widget it is attached to, and the previous theme returns
        // only after the queued events have run.
        m_pContainer.reset();
        m_pChannels.reset();
        QCoreApplication::sendPostedEvents();
        SetCurrentTheme(m_pPreviousTheme);
    }

    CTrPlayCtrls& Strip() const { return *m_pContainer->GetStrips().front(); }
    template <class Widget>
    Widget* Field(int nKind) const
    {
        // Null when the field's widget is of another class, so the template argument has to fit
        // the kind.
        return qobject_cast<Widget*>(Strip().GetFieldWidget(nKind));
    }
    UINT LastStepName() const { return doc.history.GetCurrentOperation()->GetNameId(); }
    bool Sent(const std::string& strPrefix) const
    {
        // A search from position 0 backwards can match only at the start, so this is a prefix
        // test.
        return std::any_of(engine.messages.begin(), engine.messages.end(),
                           [&](const std::string& strWord) { return strWord.rfind(strPrefix, 0) == 0; });
    }
    // The value of the instrument's controller at tick 0 of the track.
    int ControllerAtStart(int nController) const
    {
        const CMidiMeasure* pMeasure = doc.Track()->GetMeasureAt(0, FALSE);
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            const auto* pControl = EventCast<CMidiControlEvent>(pMeasure->GetEvent(i));
            if (pControl != nullptr && pControl->GetAbsoluteTime() == 0 && pControl->GetController() == nController)
                return pControl->GetValue();
        }
        // No controller value is negative, so -1 stands for no such event at tick 0.
        return -1;
    }

    CLightTheme m_theme;
    CTheme* m_pPreviousTheme;
    CMidiPortTable m_ports{StripEditTestPorts(), 1u << 1};
    midi_test::MidiEngineRecorder engine;
    TwoPartDocument doc;
    std::unique_ptr<TVQtMidiConsoleChannelsWidget> m_pChannels;
    std::unique_ptr<CTrPlDlg> m_pContainer;
};

TEST_F(TrackStripEditTest, EveryFaderValueIsOneControllerStepAtTheStart)
{
    ASSERT_EQ(m_pContainer->GetStrips().size(), 1u);
    auto* pVolume = Field<QSlider>(CTrPlayCtrls::fieldVolume);
    // The slider signals each new value at once, so three values make three steps; they are not
    // merged into one.
    for (const int nValue : {99, 98, 97})
        pVolume->setValue(nValue);
    EXPECT_EQ(doc.history.GetUndoCount(), 3u);
    EXPECT_EQ(LastStepName(), IDS_CHANGE_CONTROLLER_VALUE);
    EXPECT_EQ(doc.instrument->GetVolume(), 97);
    EXPECT_EQ(Field<QLabel>(CTrPlayCtrls::fieldVolumeText)->text().toStdString(), "97");
    // The seven-bit value sits in the upper half of a 14-bit one: 97 << 7 is 12416.
    EXPECT_EQ(ControllerAtStart(7), 97 << 7);

    // The pan text counts from the centre at 64, so 70 reads as 6.
    Field<QSlider>(CTrPlayCtrls::fieldPan)->setValue(70);
    EXPECT_EQ(doc.history.GetUndoCount(), 4u);
    EXPECT_EQ(doc.instrument->GetPan(), 70);
    EXPECT_EQ(Field<QLabel>(CTrPlayCtrls::fieldPanText)->text().toStdString(), "6");
    EXPECT_EQ(ControllerAtStart(10), 70 << 7);
    ASSERT_EQ(doc.history.Undo(), 1);
    // The bar had no pan event before the step, so undoing removes the event instead of restoring
    // a centre value.
    EXPECT_EQ(ControllerAtStart(10), -1);
}

TEST_F(TrackStripEditTest, MutingWhilePlayingSilencesTheChannelAndSendsItsFlags)
{
    doc.midi.Play();
    ASSERT_TRUE(doc.midi.IsPlaying());
    // Words sent by the start of playback are dropped, so that only the mute can satisfy the
    // checks below.
    engine.messages.clear();
    Field<QCheckBox>(CTrPlayCtrls::fieldMute)->click();
    EXPECT_TRUE(doc.instrument->IsMuted());
    EXPECT_EQ(LastStepName(), IDS_CHANGE_CONTROLLER_VALUE);
    // Controller 123 on the instrument's channel, then command 129 with the
    // muted bit.
    EXPECT_TRUE(Sent("00007BB1")) << ::testing::PrintToString(engine.messages);
    // The words are hexadecimal with the status in the lowest byte: in the one above, B1 is a
    // control change on channel index 1 and 7B is 123. Here the top byte 81 is 129.
    EXPECT_TRUE(Sent("81001080")) << ::testing::PrintToString(engine.messages);
    doc.midi.Stop();
}

TEST_F(TrackStripEditTest, ChannelPortAndTranspositionAreSavedWithoutAStep)
{
    Field<QComboBox>(CTrPlayCtrls::fieldChannel)->setCurrentIndex(4);
    EXPECT_EQ(doc.instrument->GetChannel(), 4);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    EXPECT_TRUE(doc.IsModified());

    // Cleared so that the transposition has to set the flag by itself; otherwise the channel
    // change would already satisfy the later check.
    doc.CDocument::SetModifiedFlag(FALSE);
    engine.messages.clear();
    auto* pTranspose = Field<QComboBox>(CTrPlayCtrls::fieldTransposition);
    // The entry is found by its text because the list position is not the transposition.
    pTranspose->setCurrentIndex(pTranspose->findText("-3"));
    EXPECT_EQ(doc.instrument->GetTranspose(), -3);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    EXPECT_TRUE(doc.IsModified());
    // Stopped: nothing goes to the engine.
    EXPECT_TRUE(engine.messages.empty()) << ::testing::PrintToString(engine.messages);
}

TEST_F(TrackStripEditTest, ProgramAndNameChangesAreNamedSteps)
{
    Field<QComboBox>(CTrPlayCtrls::fieldInstrument)->setCurrentIndex(40);
    EXPECT_EQ(doc.instrument->GetProgram(), 40);
    EXPECT_EQ(LastStepName(), IDS_CHANGE_INSTRUMENT);

    auto* pName = Field<QLineEdit>(CTrPlayCtrls::fieldPartNameEdit);
    // Each setText signals a change, so the two texts are two steps; with the program change that
    // makes three.
    pName->setText("Lea");
    pName->setText("Lead");
    EXPECT_EQ(std::string(doc.Track()->GetName().GetString()), "Lead");
    EXPECT_EQ(LastStepName(), IDS_CHANGE_STAFF_NAME);
    EXPECT_EQ(doc.history.GetUndoCount(), 3u);
}

TEST_F(TrackStripEditTest, AVoiceColourWithoutAStaffIsRefusedWithTheMessage)
{
    std::string strShown;
    const MessageBoxHook previous = GetMessageBoxHook();
    // The hook answers in place of the modal box, which would otherwise wait for a click.
    SetMessageBoxHook([&](QMessageBox& box) {
        strShown = box.text().toStdString();
        return IDOK;
    });
    Field<QPushButton>(CTrPlayCtrls::fieldVoice)->click();
    // The hook writes to a local string, so it must be gone before the test returns.
    SetMessageBoxHook(previous);
    EXPECT_EQ(strShown, "Changing of voice color is available only when current color mode is Part/Color.");
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
} // namespace tv
