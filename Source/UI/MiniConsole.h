#pragma once
// The mini console: jump to the beginning, play/pause and stop, a
// spring-loaded tempo control, the play position across the play range and
// its measure number, for the MIDI model of the active score document. It
// shows either as a tool window or as widgets on four mode pages, never
// both at once; every form shows the same position.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/QtUI.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QSpinBox;

namespace tv {

class CCmdUI;
class CScoreDocument;
class CMidi;
class CTVMiniConsoleSlider;
class CTVToolBoxSlider;

// Window placement (saveGeometry bytes) and whether the window is shown.
constexpr UINT PROPERTY_MINI_CONSOLE_GEOMETRY = 8361;
constexpr UINT PROPERTY_MINI_CONSOLE_SHOWN = 8362;

// The transport commands and the sliders' commands.
constexpr int ID_CONSOLE_REWIND = 1171;
constexpr int ID_CONSOLE_STOP = 1172;
constexpr int ID_CONSOLE_PLAY_PAUSE = 1173;
constexpr int ID_CONSOLE_RECORD = 1174;
constexpr int ID_CONSOLE_TEMPO = 1175;
constexpr int ID_CONSOLE_POSITION = 64712;
// "Toggle Mini Console".
constexpr int ID_TOGGLE_MINI_CONSOLE = 32935;
// The document hint of a changed play state.
constexpr int HINT_PLAY_STATE = 13;

class CTVMiniConsoleWidget : public QWidget, public TVQtFormWidgetBase {
    Q_OBJECT
public:
    explicit CTVMiniConsoleWidget(QWidget* pParent);

    CTVMiniConsoleSlider* GetTempoSlider() const;
    CTVToolBoxSlider* GetPositionSlider() const;
    QSpinBox* GetMeasureBox() const;

Q_SIGNALS:
    void tempoChanged(int nValue);
    // A tick of the play range.
    void measureTimeChanged(int nTick);
    // 1-based.
    void measureNumberChanged(int nMeasure);
};

class CTVMiniConsole : public CDialog {
public:
    explicit CTVMiniConsole(CWnd* pParent);
    ~CTVMiniConsole() override;

    // Creates the window hidden.
    BOOL CreateModeless();
    // A tool window of fixed size whose showing and hiding reach
    // OnShowWindow.
    BOOL OnInitDialog() override;
    // Shown: the stored placement; hidden, by any means: the placement is
    // stored and the page widgets show again.
    void OnShowWindow(BOOL bShow, UINT nStatus) override;

    // A page widget under the parent, connected to the console.
    CTVMiniConsoleWidget* AddWidget(QWidget* pParent);
    // The window's own widget; null before CreateModeless.
    CTVMiniConsoleWidget* GetWindowWidget() const;
    // The page widgets that still exist.
    std::vector<CTVMiniConsoleWidget*> GetPageWidgets() const;

    // Enables the transport and every widget.
    void SetEnabled(bool bEnabled);
    bool IsEnabled() const { return m_bEnabled; }
    // The window shows and the page widgets hide, or the other way round.
    void SetVisible(bool bVisible);
    bool IsVisible() const { return m_bVisible; }

    // The transport of the active view's document, when it is a score
    // document; its playback commands do the work.
    void OnRewind();
    void OnStop();
    void OnPlayPause();
    // Disabled unless the active view's document is a score document;
    // Record never enabled.
    void OnUpdateCommand(CCmdUI* pCmdUI);

    // The ranges of every position slider and measure box become the
    // model's play range; no position moves. Null: none is followed.
    void Follow(CMidi* pMidi);
    CMidi* GetMidi() const { return m_pMidi; }
    // The play state of a document changed (hint 13).
    void OnDocumentHint(CScoreDocument* pDocument, int nHint);
    // The play controller of the model moved.
    void OnPlayPosition(CMidi* pMidi);

    // Every widget shows the tick and its measure.
    void UpdatePosition(int nTick);
    // A drag of a position slider: when the model is not playing, the
    // position goes to the start of the tick's measure.
    void MoveToTick(int nTick);
    void OnMeasureNumberChanged(int nMeasure);
    // Sends the tempo scale of the slider value at once.
    void OnTempoChanged(int nValue);
    int GetCurrentMeasure() const { return m_nCurrentMeasure; }

private:
    void Connect(CTVMiniConsoleWidget* pWidget);
    // The page widgets and the window's widget.
    std::vector<CTVMiniConsoleWidget*> AllWidgets() const;
    void ShowPageWidgets(bool bShow);
    int MeasureOfTick(int nTick) const;

    std::vector<QPointer<CTVMiniConsoleWidget>> m_widgets;
    bool m_bVisible = false;
    CMidi* m_pMidi = nullptr;
    int m_nCurrentMeasure = 0;
    bool m_bEnabled = false;
};

// The engine word that scales the tempo by the slider value (0 slowest, 100
// fastest, the middle of the range neutral).
DWORD MakeTempoScaleWord(int nValue, int nMinimum, int nMaximum);

// The main frame's console follows the model (null: none).
void SetMiniConsoleMidi(CMidi* pMidi);
CMidi* GetMiniConsoleMidi();
void OnMiniConsoleDocumentHint(CTVMiniConsole* pConsole, CScoreDocument* pDocument, int nHint);

} // namespace tv
