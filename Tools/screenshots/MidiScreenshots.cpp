// The MIDI pictures of the screenshot program: the console's channel area,
// the Playback Console and the MIDI editor's dialogs.
#include "MidiScreenshots.h"

#include "MIDI/Editor/MidiConsole.h"
#include "MIDI/Editor/MidiConsoleChannelsWidget.h"
#include "MIDI/Editor/MidiSelectionDialog.h"
#include "MIDI/Editor/NewEventDialog.h"
#include "MIDI/Editor/TrPlDlg.h"
#include "MIDI/Midi.h"
#include "Mac/MacMFC/QtDialog.h"
#include "ScreenshotSupport.h"
#include "Tonvia4Doc.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QPalette>

#include <cstdio>
#include <utility>

int SaveConsoleChannels(tv::CDocument* pDocument, const QString& strName)
{
    // A document of another kind, or none, makes the cast give null. That is one printed failure
    // and an early return, before the theme is touched.
    auto* pScoreDocument = dynamic_cast<tv::CTonvia4Doc*>(pDocument);
    tv::CMidi* pMidi = pScoreDocument != nullptr ? pScoreDocument->GetMidi() : nullptr;
    if (pMidi == nullptr) {
        std::printf("FAILED console_channels_%s: no MIDI document\n", strName.toUtf8().constData());
        return 1;
    }
    // Theme and palette belong to the whole process. Both are put back after the loop, since later
    // pictures would otherwise come out in the dark theme, its last pass.
    tv::CTheme* pAppTheme = tv::GetCurrentTheme();
    const QPalette appPalette = QApplication::palette();
    // Both themes live on this stack frame and are made current by address, so the restore at the
    // end must run before the function returns.
    tv::CLightTheme light;
    tv::CDarkTheme dark;
    int nFailures = 0;
    for (const auto& [pTheme, lpszTheme] : {std::pair<tv::CTheme*, const char*>{&light, "light"}, {&dark, "dark"}}) {
        tv::SetCurrentTheme(pTheme);
        // Widgets with a style sheet take the application's palette, as the
        // program sets it for its theme.
        QPalette palette = appPalette;
        pTheme->ApplyToPalette(palette);
        QApplication::setPalette(palette);
        tv::TVQtMidiConsoleChannelsWidget channels;
        channels.setAutoFillBackground(true);
        // Declared after the widget it is attached to, so it is destroyed first, while that widget
        // still exists.
        tv::CTrPlDlg container(pMidi);
        container.Attach(&channels);
        container.RebuildStrips();
        channels.SetColumnWidths(pMidi->GetScore() != nullptr);
        channels.resize(1000, 360);
        channels.show();
        // Save answers true for a written picture, so the negation adds 0 for success and 1 for
        // failure; the two passes give 0 to 2.
        nFailures += !Save(&channels, QString("console_channels_%1_%2.png").arg(strName, lpszTheme));
        channels.hide();
    }
    tv::SetCurrentTheme(pAppTheme);
    QApplication::setPalette(appPalette);
    return nFailures;
}

int SaveMidiConsole(tv::CDocument* pDocument, const QString& strName)
{
    auto* pScoreDocument = dynamic_cast<tv::CTonvia4Doc*>(pDocument);
    if (pScoreDocument == nullptr || pScoreDocument->GetMidi() == nullptr) {
        std::printf("FAILED midi_console_%s: no MIDI document\n", strName.toUtf8().constData());
        return 1;
    }
    pScoreDocument->ShowHidePlaybackConsole();
    // Gives work posted by the command time to run before the console is asked for.
    Settle();
    tv::CMidiConsole* pConsole = tv::CMidiConsole::GetConsole();
    if (pConsole == nullptr) {
        std::printf("FAILED midi_console_%s: the command opened no console\n", strName.toUtf8().constData());
        return 1;
    }
    const int nFailures = !Save(pConsole->m_hWnd, QString("midi_console_%1.png").arg(strName));
    // Cleared before the close, so that the console goes away without an offer that nobody is
    // there to answer.
    pConsole->m_bOfferConversion = 0;
    pConsole->CloseConsole();
    Settle();
    return nFailures;
}

int SaveMidiEditorDialogs(tv::CDocument* pDocument)
{
    auto* pScoreDocument = dynamic_cast<tv::CTonvia4Doc*>(pDocument);
    tv::CMidi* pMidi = pScoreDocument != nullptr ? pScoreDocument->GetMidi() : nullptr;
    if (pMidi == nullptr) {
        std::printf("FAILED MIDI editor dialogs: no MIDI document\n");
        return 1;
    }
    int nFailures = 0;
    tv::CNewEventDialog newEvent;
    // 176 is 0xB0, the MIDI status byte of a control change, so the dialog opens with a controller
    // chosen.
    newEvent.m_nStatus = 176;
    nFailures += SaveDialogSteps(
        "CNewEventDialog", [](tv::TVQtDialog* pDialog) { return int(!Save(pDialog, "midi_new_event.png")); },
        [&] { newEvent.DoModal(); });
    tv::CMidiSelectionDialog selection(pMidi, nullptr);
    nFailures += SaveDialogSteps(
        "CMidiSelectionDialog",
        [](tv::TVQtDialog* pDialog) {
            // A box that is not found is passed over and the picture is still taken.
            if (auto* pAll = pDialog->findChild<QCheckBox*>("checkBoxVoicesAll"))
                pAll->setChecked(false);
            if (auto* pFull = pDialog->findChild<QCheckBox*>("checkBoxFullTime"))
                pFull->setChecked(true);
            return int(!Save(pDialog, "midi_select.png"));
        },
        [&] { selection.DoModal(); });
    return nFailures;
}
