// The MIDI frames: the conversion hint of a document read from a MIDI file,
// the karaoke frame's place and the pending show command.

#include "../../Mac/MacMFC/ModalDriver.h"
#include "MidiEditorTestSupport.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "MIDI/Editor/MidiFrame.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

// The application setting of the hint, declared as the application does.
class MidiConversionHintTest : public testing::Test {
protected:
    MidiConversionHintTest() : m_pPreviousSettings(GetSettings())
    {
        settings.CreateInternalSet(false);
        auto pHint = std::make_unique<CPropertyItem_bool>(PROPERTY_SHOW_MIDI_CONVERSION_HINT);
        pHint->Init(true, false);
        settings.GetInternalSet()->AddItem(std::move(pHint));
        SetSettings(&settings);
    }
    ~MidiConversionHintTest() override { SetSettings(m_pPreviousSettings); }

    // Whether the hint came; its box closed with OK, the tick taken away
    // when asked.
    static bool ShowHint(CDocument& doc, bool bUntick)
    {
        bool bShown = false;
        ModalDriver driver([&](TVQtDialog* pForm) {
            auto* pBox = dynamic_cast<CCheckedMessageBox*>(pForm->GetOwner());
            if (pBox == nullptr)
                return false;
            bShown = true;
            auto* pCheck = pForm->findChild<QCheckBox*>();
            EXPECT_NE(pCheck, nullptr);
            if (pCheck != nullptr) {
                EXPECT_TRUE(pCheck->isChecked());
                if (bUntick)
                    pCheck->click();
            }
            pBox->OnOK();
            return true;
        });
        ModalFailSafe failSafe;
        CMidiBaseFrame::ShowConversionHint(&doc);
        EXPECT_FALSE(failSafe.Fired());
        return bShown;
    }

    IPropertiesOwner settings;

private:
    IPropertiesOwner* m_pPreviousSettings;
};

TEST_F(MidiConversionHintTest, AMidiFileDocumentShowsTheHintUntilItIsLeftTicked)
{
    midieditortest::MidiViewDocument doc;
    EXPECT_TRUE(ShowHint(doc, true));
    EXPECT_TRUE(settings.GetBool(PROPERTY_SHOW_MIDI_CONVERSION_HINT));
    EXPECT_TRUE(ShowHint(doc, false));
    EXPECT_FALSE(settings.GetBool(PROPERTY_SHOW_MIDI_CONVERSION_HINT));
    EXPECT_FALSE(ShowHint(doc, false));
}

TEST_F(MidiConversionHintTest, ADocumentWithItsOwnScoreShowsNoHint)
{
    midieditortest::ScoredMidiViewDocument scored;
    EXPECT_FALSE(ShowHint(scored, false));
    EXPECT_TRUE(settings.GetBool(PROPERTY_SHOW_MIDI_CONVERSION_HINT));
    // Nor does a document that is not a score document.
    struct PlainDocument : public CDocument {
        PlainDocument() { m_bAutoDelete = FALSE; }
    } plain;
    EXPECT_FALSE(ShowHint(plain, false));
}

TEST(MidiFrames, TheKaraokeFrameTakesTheTopThirdOfTheMdiArea)
{
    EXPECT_EQ(CMidiKaraokeFrame::GetKaraokeRect(CRect(0, 0, 1200, 900)), CRect(0, 0, 1200, 300));
    EXPECT_EQ(CMidiKaraokeFrame::GetKaraokeRect(CRect(0, 0, 800, 601)), CRect(0, 0, 800, 200));
    EXPECT_TRUE(CMidiKaraokeFrame::GetKaraokeRect(CRect()).IsRectEmpty());
}

TEST(MidiFrames, ThePendingShowCommandIsTakenOnce)
{
    EXPECT_EQ(TakePendingFrameShowCommand(), -1);
    SetPendingFrameShowCommand(3);
    EXPECT_EQ(TakePendingFrameShowCommand(), 3);
    EXPECT_EQ(TakePendingFrameShowCommand(), -1);
}

} // namespace
} // namespace tv
