#pragma once
// A track strip: one row of the MIDI console's channel grid, showing the
// playback settings of one instrument on one track in sixteen fields. The
// strip reads the model into its widgets; every live strip sits in one
// process-wide list, through which the console and the strips refresh one
// another.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "MIDI/Editor/ChanBox.h"
#include "MIDI/Editor/MCButton.h"
#include "MIDI/Editor/MCScrollBar.h"

#include <QMetaObject>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

class QWidget;

namespace tv {

class CMidiInstrument;
class COperationManager;
class CScoreDocument;
class CMidiTrack;
class CScore;
class CTrPlDlg;
class TVQtMidiConsoleChannelsWidget;
struct tagTrackStripForm;

class CTrPlayCtrls {
public:
    // The field kinds; refreshes and edits address the fields by them.
    enum FieldKind {
        fieldTrack,
        fieldVoice,
        fieldPartNameStore,
        fieldPartNameEdit,
        fieldPartNameBox,
        fieldChannel,
        fieldPort,
        fieldLock,
        fieldInstrument,
        fieldMute,
        fieldSolo,
        fieldVolume,
        fieldVolumeText,
        fieldPan,
        fieldPanText,
        fieldTransposition,
        FIELD_COUNT
    };
    // The control id of kind k is IDC_STRIP_FIRST + k, the same in every strip.
    static constexpr int IDC_STRIP_FIRST = 21200;
    // The transposition box lists 24 down to -24 semitones.
    static constexpr int TRANSPOSE_LIMIT = 24;
    static constexpr int PAN_CENTRE = 64;

    // Makes the widgets (children of the channels widget until Init places
    // them) and enters the strip at the head of the strip list.
    CTrPlayCtrls(int nRow, TVQtMidiConsoleChannelsWidget* pChannels);
    // Leaves the strip list; the widgets in the grid stay, those it never
    // placed go.
    ~CTrPlayCtrls();
    CTrPlayCtrls(const CTrPlayCtrls&) = delete;
    CTrPlayCtrls& operator=(const CTrPlayCtrls&) = delete;

    // Places the widgets into the strip's grid row and fills every field. 1.
    BOOL Init(CMidiTrack* pTrack, CMidiInstrument* pInstrument, CTrPlDlg* pContainer);
    // Re-reads the fields first to last from the model, with the widgets'
    // signals blocked; kinds outside 0-15 are skipped. 1.
    BOOL Refresh(int nFirst, int nLast);
    // 128 program names, or drum names for a percussion instrument; the
    // selection is kept.
    void FillInstrumentList();
    // With a score: the staves' own names, once each, then every
    // instrument template's name.
    void FillPartNameList();
    // Enables the transposition box when bLock is 0, else disables it.
    void SetTransposeLocked(BOOL bLock);

    // The widgets' signals reach OnControl.
    void ConnectSignals();
    // A change of a field by the user goes into the model, the score and,
    // while playing, the engine; names, programs, mute, volume and pan are
    // undo steps of the document. Always 1.
    BOOL OnControl(int nKind, int nCode, int nValue, BOOL bRecord);
    // The controller at the tick on every track of the instrument as one
    // undo step; false without instrument, track, document or manager.
    BOOL RecordController(int nTick, int nController, int nValue14);
    // Looks the name up among the templates, then among the staves' own
    // names, and renames the track in one "Change staff name" step.
    void ApplyPartName(const CString& strName);

    // Refreshes every strip whose instrument plays on the instrument's port
    // and channel (every strip for null). 1.
    static BOOL RefreshInstrumentStrips(CMidiInstrument* pInstrument, int nFirst, int nLast);
    // The same, among the strips of the track.
    static BOOL RefreshTrackStrips(CMidiTrack* pTrack, CMidiInstrument* pInstrument, int nFirst, int nLast);
    // The live strips, newest first.
    static std::vector<CTrPlayCtrls*> GetStripList();

    int GetRow() const { return m_nRow; }
    CMidiTrack* GetTrack() const { return m_pTrack; }
    CMidiInstrument* GetInstrument() const { return m_pInstrument; }
    // The widget of a field kind; null outside 0-15.
    QWidget* GetFieldWidget(int nKind) const;
    // The score of the track's MIDI document, or null.
    CScore* GetScore() const;

private:
    void BindWindows();
    void PlaceInGrid();
    void SetUpField(int nKind);
    void RefreshField(int nKind);
    void RefreshPortList();
    void SetFieldFont(CWnd& wnd);
    void OnVoiceColor();
    void OnPartNameEdit();
    void OnPartNameBox();
    void OnChannelOrPort(int nKind);
    void OnInstrument();
    void OnMute();
    void OnSolo();
    void OnFader(int nKind, int nValue);
    void OnTransposition();
    void UpdateDocumentViews() const;
    // Saved with the document, though no undo step.
    void MarkDocumentModified() const;
    CScoreDocument* GetDocument() const;
    COperationManager* GetOperationManager() const;
    void SetCheckImages(CMCCheckBox& box, BOOL bGreyIsUp);
    void AttachFader(CScrollBar& bar, CLScroll& fader, int nValue);
    CWnd* GetFieldWindow(int nKind);

    CMidiTrack* m_pTrack = nullptr;
    CMidiInstrument* m_pInstrument = nullptr;
    CTrPlDlg* m_pContainer = nullptr;
    TVQtMidiConsoleChannelsWidget* m_pChannels;
    int m_nRow;
    std::unique_ptr<tagTrackStripForm> m_pForm;
    // The field widgets, watched: the grid may delete them first.
    std::array<QPointer<QWidget>, FIELD_COUNT> m_fieldWidgets;

    CStatic m_trackNumber;
    CChanBox m_voice;
    CStatic m_partNameStore;
    CEdit m_partNameEdit;
    CComboBox m_partNameBox;
    CComboBox m_channel;
    CComboBox m_port;
    CMCCheckBox m_lock;
    CComboBox m_instrumentBox;
    CMCCheckBox m_mute;
    CMCCheckBox m_solo;
    CScrollBar m_volumeBar;
    CLScroll m_volume;
    CStatic m_volumeText;
    CScrollBar m_panBar;
    CLScroll m_pan;
    CStatic m_panText;
    CComboBox m_transposition;

    // Of the widgets' signals to OnControl.
    std::vector<QMetaObject::Connection> m_connections;

    // The strip list.
    CTrPlayCtrls* m_pNext = nullptr;
    CTrPlayCtrls* m_pPrev = nullptr;
};

} // namespace tv
