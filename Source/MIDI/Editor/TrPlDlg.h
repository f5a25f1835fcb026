#pragma once
// The strip container: the window object over the console's channels
// widget. It owns the track strips, one per instrument used on every track
// of its MIDI document, in part order, then track order, then the
// allocation's order of the track's instruments.

#include "Mac/MacMFC/Wnd.h"

#include <memory>
#include <vector>

namespace tv {

class CMidi;
class CMidiInstrument;
class CTrPlayCtrls;
class TVQtMidiConsoleChannelsWidget;

class CTrPlDlg : public CWnd {
    DECLARE_DYNAMIC(CTrPlDlg)
public:
    explicit CTrPlDlg(CMidi* pMidi);
    // Deletes the strips, then lets the window go.
    ~CTrPlDlg() override;

    CMidi* GetMidi() const { return m_pMidi; }
    // Strips are left as they are.
    void SetMidi(CMidi* pMidi) { m_pMidi = pMidi; }

    // Empties the channels widget and makes the strips anew. 1.
    virtual BOOL RebuildStrips();
    // Deletes every strip; their widgets stay in the grid until the next
    // rebuild.
    void OnDestroy() override;

    // Stores the flag; clearing it enables every strip's transposition box,
    // and setting it disables them.
    void SetTransposeLock(BOOL bLock);
    BOOL GetTransposeLock() const { return m_bTransposeLock; }

    const std::vector<std::unique_ptr<CTrPlayCtrls>>& GetStrips() const { return m_strips; }
    // The widget bound to the container, when it is a channels widget.
    TVQtMidiConsoleChannelsWidget* GetChannelsWidget() const;

    // The order of two instruments of one track in the strip list.
    static bool StripOrder(const CMidiInstrument* a, const CMidiInstrument* b);

private:
    CMidi* m_pMidi;
    std::vector<std::unique_ptr<CTrPlayCtrls>> m_strips;
    BOOL m_bTransposeLock = FALSE;
};

} // namespace tv
