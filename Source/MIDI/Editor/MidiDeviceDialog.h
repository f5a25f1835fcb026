#pragma once
// "Playback Setup": which output ports of the engine are enabled, one
// checked row a port (by letter and sound source), and the settings page
// of the selected port's sound source: the SoundFont page for the four
// SoundFont ports, bound to the selected slot; the plug-in page for the
// VST port; an empty page for the system ports. The choice is stored by
// port name in the profile ("Midi Devs" / "OutDevNames") and handed to the
// port table on Apply.

#include "Mac/MacMFC/Dialog.h"
#include "MIDI/MidiOutPort.h"
#include "UI/ScrollListBox.h"

#include <functional>
#include <vector>

class QWidget;

namespace tv {

class CMidiDeviceDialog : public CDialog {
public:
    static constexpr int IDC_PORT_LIST = 20978;
    // The stacked pages: the SoundFont page, the plug-in page, the empty one.
    static constexpr int PAGE_SOUNDFONT = 0;
    static constexpr int PAGE_PLUGINS = 1;
    static constexpr int PAGE_EMPTY = 2;
    // The engine devices of the SoundFont ports and of the VST port.
    static constexpr int SOUNDFONT_DEVICE_COUNT = 4;
    static constexpr int VST_DEVICE = 4;
    // The most rows: the slots a mask can hold, the mapper left out.
    static constexpr int MAX_PORT_ROWS = 31;

    // Makes the widget of a settings page (PAGE_SOUNDFONT or PAGE_PLUGINS)
    // under the parent; null gives an empty page in its place. The
    // SoundFont page is an ISoundFontSetupWidget, the plug-in page an
    // IPlaybackSetupWidget.
    using PageFactory = std::function<QWidget*(int nPage, QWidget* pParent)>;
    static void SetPageFactory(PageFactory factory);

    explicit CMidiDeviceDialog(CWnd* pParent);
    ~CMidiDeviceDialog() override;

    // The enabled-port mask of the stored choice, as the port table reads it.
    static int ReadEnabledPortMask();
    // The ports anew, and the working mask from the stored choice.
    void LoadPorts();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    virtual void OnPortSelChanged();
    virtual void OnRefresh();

    // Stores every page's choices, enables the checked ports (the first row
    // when none is checked), writes their names to the profile and hands
    // the choice to the port table. A port table that refuses it is
    // reported.
    void Apply();
    // Whether a selected row stands for the engine device.
    bool IsDeviceRowSelected(int nDevice) const;

    const std::vector<CMidiOutPort>& GetPorts() const { return m_ports; }
    DWORD GetWorkingMask() const { return m_dwWorkingMask; }
    CCheckScrollListBox& GetPortList() { return m_portList; }

private:
    void FillPortList();
    QWidget* Page(int nPage) const;
    void ShowPage(int nPage);
    void ApplyPages();

    std::vector<CMidiOutPort> m_ports;
    DWORD m_dwWorkingMask = 0;
    CCheckScrollListBox m_portList;
};

// The main window's "Playback Setup...": stops playback, runs the dialog,
// shows the Playback page, tells the console, and shows the plug-in's
// editor when a VST instrument is loaded.
void RunPlaybackSetup();

} // namespace tv
