// What the console's master volume and a strip's mute do to the sound: a
// one-bar document played through the SoundFont synthesizer into a raw
// file, measured by its loudest stretch.

#include "../../Playback/BlockingSoundFont.h"
#include "../../Playback/CaptureMidiDevices.h"
#include "../../Playback/SoundFontTestSupport.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiConsole.h"
#include "MIDI/Editor/TrPlayCtrls.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/NativeSounds/NativeSoundsPlayer.h"
#include "MIDI/Timer/MidiEngine.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace tv {
namespace {

using midieditortest::MidiViewDocument;

// One bar at 240 quarters a minute: a half note of A4 from the start on
// slot 1 (SoundFont A), channel 1.
class OneBarSoundDocument : public MidiViewDocument {
public:
    OneBarSoundDocument()
    {
        CMidiTrack* pTrack = midi_test::AddPartWithTrack(*this, 1);
        midi.EnsureFirstTempo()->SetMicrosecondsPerQuarter(250000);
        instrument = midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(midi.NextObjectId()));
        instrument->SetPort(1);
        instrument->SetChannel(0);
        instrument->SetChannelFixed(TRUE);
        CMidiMeasure* pMeasure = pTrack->GetMeasureAt(0, FALSE);
        auto* pNote = static_cast<CMidiNote*>(
            pMeasure->AddEvent(std::make_unique<CMidiNote>(midi.NextObjectId(), 69, 110, 0, 0)));
        pNote->SetInstrument(instrument);
        pTrack->PlaceNote(pNote, 0, 2 * midi.GetDivision());
    }

    CMidiInstrument* instrument = nullptr;
};

// What sox measures of a whole file, and its loudest quarter second.
struct ConsoleSound {
    double dSoxRms;
    double dLoudest;
};

ConsoleSound MeasureConsoleSound(const QString& strPath)
{
    const playback_test::RawAudio audio(strPath);
    double dLoudest = 0;
    for (double dFrom = 0; dFrom < audio.Seconds(); dFrom += 0.05)
        dLoudest = std::max(dLoudest, audio.Rms(dFrom, dFrom + 0.25));
    return {playback_test::SoxStat(strPath, "RMS     amplitude"), dLoudest};
}

class MidiConsoleSoundTest : public ::testing::Test {
protected:
    MidiConsoleSoundTest() : m_pPreviousTheme(GetCurrentTheme()) { SetCurrentTheme(&m_theme); }
    ~MidiConsoleSoundTest() override { SetCurrentTheme(m_pPreviousTheme); }

    // The bar played with the console set up by the function; the loudest
    // stretch of what slot 1 sounded.
    ConsoleSound Play(const char* lpszName, void (*setUp)(CMidiConsole&))
    {
        const QString strPath = folder.path() + "/" + lpszName + ".raw";
        settings.PlaySlotAIntoFile(strPath);
        {
            CMidiPortTable ports{{CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper")),
                                  CMidiOutPort(0, CString("Soundfont A"))},
                                 1u << 1};
            EnableSound(ports.GetEnabledMask());
            EXPECT_TRUE(playback_test::WaitForSoundFonts());
            OneBarSoundDocument doc;
            CMidiConsole* pConsole = OpenMidiConsole(&doc.midi);
            setUp(*pConsole);
            doc.midi.Play();
            QElapsedTimer timer;
            timer.start();
            while ((doc.midi.IsPlaying() || CMidiPlayback::EnsureInstance().IsWaitingForSoundFonts())
                   && timer.elapsed() < 4000) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            delete pConsole;
            doc.midi.DetachPlayController();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            DisableSound16();
        }
        return MeasureConsoleSound(strPath);
    }

    CLightTheme m_theme;
    CTheme* m_pPreviousTheme;
    playback_test::SoundFontSettings settings;
    QTemporaryDir folder;
};

TEST_F(MidiConsoleSoundTest, HalfTheMasterVolumeIsQuieterAndAMutedStripIsSilent)
{
    ASSERT_TRUE(InitMidiEngine(nullptr));
    // Its end takes the SoundFont devices out of the engine again, so that
    // no later test opens one.
    const playback_test::CaptureMidiDevices restore(0);
    RegisterNativeSoundsProcedures();
    const ConsoleSound full = Play("full", [](CMidiConsole& console) { console.SetMasterVolume(100); });
    const ConsoleSound half = Play("half", [](CMidiConsole& console) { console.SetMasterVolume(50); });
    const ConsoleSound muted = Play("muted", [](CMidiConsole& console) {
        console.SetMasterVolume(100);
        qobject_cast<QCheckBox*>(console.GetStrips().GetStrips().front()->GetFieldWidget(CTrPlayCtrls::fieldMute))
            ->click();
    });
    // sox's RMS of the whole file (full scale 1), and the loudest stretch
    // in sample units: the half volume plays its note at half the velocity.
    constexpr double SOX_FLOOR = 0.001;
    constexpr double SAMPLE_FLOOR = 100;
    EXPECT_GT(full.dSoxRms, SOX_FLOOR);
    EXPECT_GT(full.dLoudest, SAMPLE_FLOOR);
    EXPECT_GT(half.dSoxRms, SOX_FLOOR / 4);
    EXPECT_LT(half.dSoxRms, 0.8 * full.dSoxRms) << full.dSoxRms;
    EXPECT_LT(half.dLoudest, 0.8 * full.dLoudest) << full.dLoudest;
    EXPECT_LT(muted.dSoxRms, SOX_FLOOR / 4);
    EXPECT_LT(muted.dLoudest, SAMPLE_FLOOR / 4);
    ExitMidiPlayback();
}

} // namespace
} // namespace tv
