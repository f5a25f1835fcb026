#pragma once
// "Jukebox": edits the jukebox's playlist (add, move, remove) and the pause
// between files, and starts the list with "Play this list", which is
// disabled while anything plays. The list stays in the jukebox whichever
// way the dialog ends; the pause only on "Play this list".

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Dialog.h"
#include "MIDI/MidiPlayback.h"

namespace tv {

class CJukeboxDialog : public CDialog, public CMidiPlaybackListener {
public:
    static constexpr UINT IDD = 364;
    static constexpr int IDC_ADD = 2012;
    static constexpr int IDC_MOVE_UP = 2017;
    static constexpr int IDC_MOVE_DOWN = 2018;
    static constexpr int IDC_REMOVE = 3;
    static constexpr int IDC_PLAYLIST = 2039;
    static constexpr int IDC_PAUSE = 2174;
    static constexpr int MAX_PAUSE_SECONDS = 5;

    // Makes the jukebox when there is none and takes its pause.
    explicit CJukeboxDialog(CWnd* pParent);
    ~CJukeboxDialog() override;

    virtual void OnAddFile();
    virtual void OnRemove();
    virtual void OnMoveUp();
    virtual void OnMoveDown();
    // Enabled while nothing plays.
    virtual void UpdatePlayButton();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPlaybackStarted(bool bStarted) override;
    void OnPlaybackStopped() override;

    // The seconds between two files, 0 to 5.
    int m_nPause = 0;

private:
    // The list anew, the row selected (-1: none).
    void FillPlaylist(int nSelection);
    void StopListening();

    CListBox m_playlist;
    CButton m_playButton;
};

// The main window's "Jukebox...": raises the floating player when it is
// open; else the playlist dialog, and after "Play this list" the floating
// player, which starts the list.
void RunJukebox();

} // namespace tv
