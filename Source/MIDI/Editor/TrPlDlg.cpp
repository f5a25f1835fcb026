/*
 * Keeps the console's strips in line with the MIDI document by throwing them all away and building
 * them again. RebuildStrips walks parts, tracks and used instruments and numbers the rows straight
 * through. The transposition lock is stored here, so it outlasts the strips it is applied to.
 */
#include "MIDI/Editor/TrPlDlg.h"

#include "MIDI/Editor/MidiConsoleChannelsWidget.h"
#include "MIDI/Editor/TrPlayCtrls.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>

namespace tv {

IMPLEMENT_DYNAMIC(CTrPlDlg, CWnd)

CTrPlDlg::CTrPlDlg(CMidi* pMidi)
    : m_pMidi(pMidi)
{
}

CTrPlDlg::~CTrPlDlg()
{
    // Strips first: their destructors still work on children of the channels widget, which may go
    // with the window.
    m_strips.clear();
    DestroyWindow();
}

TVQtMidiConsoleChannelsWidget* CTrPlDlg::GetChannelsWidget() const
{
    return dynamic_cast<TVQtMidiConsoleChannelsWidget*>(m_hWnd);
}

bool CTrPlDlg::StripOrder(const CMidiInstrument* a, const CMidiInstrument* b)
{
    return CMidiInstrumentSet::InAllocationOrder(*a, *b);
}

BOOL CTrPlDlg::RebuildStrips()
{
    // Strips left from before would drive the widgets the grid deletes.
    m_strips.clear();
    TVQtMidiConsoleChannelsWidget* pChannels = GetChannelsWidget();
    if (pChannels == nullptr)
        return TRUE;
    pChannels->RemoveAllRows();
    if (m_pMidi == nullptr)
        return TRUE;
    int nRow = 0;
    for (int p = 0; p < m_pMidi->GetPartCount(); ++p) {
        const CMidiPart* pPart = m_pMidi->GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            CMidiTrack* pTrack = pPart->GetTrack(t);
            std::vector<CMidiInstrument*> instruments = pTrack->GetUsedInstruments(FALSE);
            // Stable, so instruments that compare equal keep the order the track gave.
            std::stable_sort(instruments.begin(), instruments.end(), StripOrder);
            for (CMidiInstrument* pInstrument : instruments) {
                auto pStrip = std::make_unique<CTrPlayCtrls>(nRow++, pChannels);
                pStrip->Init(pTrack, pInstrument, this);
                m_strips.push_back(std::move(pStrip));
            }
        }
    }
    // New strips start with the box enabled, so a lock set earlier is applied again.
    if (m_bTransposeLock)
        for (const auto& pStrip : m_strips)
            pStrip->SetTransposeLocked(TRUE);
    return TRUE;
}

void CTrPlDlg::OnDestroy()
{
    m_strips.clear();
    CWnd::OnDestroy();
}

void CTrPlDlg::SetTransposeLock(BOOL bLock)
{
    // A nonzero value becomes TRUE, or the comparison below would take 2 for a change.
    bLock = bLock ? TRUE : FALSE;
    if (bLock == m_bTransposeLock)
        return;
    m_bTransposeLock = bLock;
    if (m_pMidi == nullptr)
        return;
    for (const auto& pStrip : m_strips)
        pStrip->SetTransposeLocked(bLock);
}

} // namespace tv
