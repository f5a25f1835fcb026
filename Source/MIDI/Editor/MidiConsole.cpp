/*
 * Runs the one floating console that shows and steers the playback of a MIDI model: transport,
 * tempo, transposition, master volume, position and channel strips. A click becomes a command for
 * the model's document or a direct change to the model and engine; the results come back as hints
 * and position reports through the handlers installed while the console lives. RebuildFromMidi
 * fills the controls, and narrower updates then refresh parts of them. The console deletes itself
 * on closing, so work put off to the event loop goes through a weak pointer. m_bReady keeps
 * programmatic moves out of the saved window position.
 */
#include "MIDI/Editor/MidiConsole.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/QtScrollBar.h"
#include "Mac/MacMFC/Controls/StyledComboBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "MIDI/Editor/MidiConsoleChannelsWidget.h"
#include "MIDI/Editor/MidiConsoleViewProxy.h"
#include "MIDI/Editor/TrPlayCtrls.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/Timer/MidiEngine.h"
#include "MIDI/Timer/Timer16.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tv {

namespace {

// The single console: set by the constructor, cleared by the destructor and looked up by
// OpenMidiConsole before it makes one. The static handlers test it because a report may come when
// no console is open.
CMidiConsole* g_pMidiConsole = nullptr;
// Engine position reports still to skip after a drag of the position slider.
int g_nConsolePositionSkipCount = 0;

// The ids the value controls report once attached (the form ids doubled).
constexpr int CONSOLE_VOLUME_SCROLL_ID = CMidiConsole::IDC_VOLUME_SLIDER * 2;
constexpr int CONSOLE_POSITION_SCROLL_ID = CMidiConsole::IDC_POSITION_SLIDER * 2;
// Percent points added or taken off by one page step of the volume slider.
constexpr int CONSOLE_VOLUME_PAGE = 10;
// Multiplied by the model's division to give the position slider's page: with a division of 480 a
// page is 3840 ticks.
constexpr int CONSOLE_POSITION_PAGE_QUARTERS = 8;
constexpr UINT CONSOLE_SLIDER_IMAGES = 647969;
constexpr int CONSOLE_REWIND_ICON = 647971;
constexpr int CONSOLE_STOP_ICON = 647972;
constexpr int CONSOLE_PLAY_ICON = 647973;
// The port volume that counts as 100 percent; the percent values of the slider are scaled to and
// from it.
constexpr int CONSOLE_MAX_VOLUME = 0xFFFF;
// Flags for placing the window without changing its stacking order and without asking for a
// repaint.
constexpr UINT CONSOLE_QUIET_MOVE = SWP_NOZORDER | SWP_NOREDRAW | SWP_NOOWNERZORDER;

QString ConsoleText(const char* lpszText)
{
    return QCoreApplication::translate("CMidiConsole", lpszText);
}

// A null pParent is allowed for labels that ConsoleSliderGroup gives a parent right afterwards;
// until then nobody owns them.
QLabel* ConsoleLabel(QWidget* pParent, const char* lpszName, const char* lpszText)
{
    auto* pLabel = new QLabel(ConsoleText(lpszText), pParent);
    pLabel->setObjectName(lpszName);
    return pLabel;
}

QToolButton* ConsoleToolButton(QWidget* pParent, const char* lpszName, const char* lpszText)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(lpszName);
    pButton->setText(ConsoleText(lpszText));
    return pButton;
}

void SetConsoleValueFont(QLabel* pLabel)
{
    QFont font = pLabel->font();
    font.setPointSize(13);
    pLabel->setFont(font);
}

// A widget with its grid: a caption and a value over a slider.
TVQtScrollBar* ConsoleSliderGroup(QWidget* pParent, const char* lpszWidget, const char* lpszGrid, QLabel* pCaption,
                                  QLabel* pValue, const char* lpszSlider, int nValueWidth, bool bExpanding)
{
    auto* pWidget = new QWidget(pParent);
    pWidget->setObjectName(lpszWidget);
    auto* pGrid = new QGridLayout(pWidget);
    pGrid->setObjectName(lpszGrid);
    // Both labels arrive without a parent. From here the group's widget owns them and deletes them
    // with itself.
    pCaption->setParent(pWidget);
    pValue->setParent(pWidget);
    pValue->setMinimumWidth(nValueWidth);
    SetConsoleValueFont(pValue);
    pGrid->addWidget(pCaption, 0, 0);
    pGrid->addWidget(pValue, 0, 1);
    auto* pSlider = new TVQtScrollBar(Qt::Horizontal, pWidget);
    pSlider->setObjectName(lpszSlider);
    pSlider->setMinimumSize(150, 20);
    if (bExpanding)
        pSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pGrid->addWidget(pSlider, 1, 0, 1, 2);
    // Callers get the slider, which they register under its id, and reach the surrounding widget
    // through parentWidget() to place it in the main layout.
    return pSlider;
}

// Builds the widget tree by hand, from the tempo and transposition block on the left to the
// transport buttons, with the channels widget below. Two lookups depend on it: object names such
// as "frame", "btnTempo" and "channelsWidget" are searched for later with findChild, and the ids
// given to RegisterDialogItem are the ones DoDataExchange and ConnectControls ask for. Renaming a
// widget or dropping a registration silently cuts its control off from the console.
TVQtDialog* BuildMidiConsoleWindow(CMidiConsole* pConsole)
{
    auto* pDialog = new TVQtDialog(GetDialogParentWidget(pConsole->m_pParentWnd), pConsole);
    pDialog->setObjectName("CMidiConsole");
    pDialog->resize(990, 154);
    pDialog->setMinimumWidth(950);
    pDialog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pDialog->setWindowTitle(ConsoleText("Midi Console"));
    auto* pVertical = new QVBoxLayout(pDialog);
    pVertical->setObjectName("verticalLayout");
    pVertical->setSpacing(0);
    pVertical->setContentsMargins(0, 0, 0, 0);
    auto* pMain = new QGridLayout;
    pMain->setObjectName("mainLayout");
    pMain->setContentsMargins(0, 0, 0, 0);
    pVertical->addLayout(pMain);

    auto* pTempoGrid = new QGridLayout;
    pTempoGrid->setObjectName("gridLayout");
    pTempoGrid->setSpacing(9);
    pTempoGrid->setContentsMargins(9, 9, 9, 9);
    pMain->addLayout(pTempoGrid, 0, 0);
    for (const auto& [lpszName, lpszText, nRow] :
         {std::tuple{"btnTempo", "Set Default Tempo...", 0}, std::tuple{"btnRestoreDefault", "Restore Defaults", 1}}) {
        QToolButton* pButton = ConsoleToolButton(pDialog, lpszName, lpszText);
        pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pButton->setMinimumSize(130, 24);
        // The row doubles as the choice of id: row 0 is the tempo button, row 1 the restore
        // button. A third entry in the list would need a choice of its own here.
        RegisterDialogItem(pButton, nRow == 0 ? CMidiConsole::IDC_TEMPO_BUTTON : CMidiConsole::IDC_RESTORE_DEFAULTS);
        pTempoGrid->addWidget(pButton, nRow, 0);
    }
    auto* pTempoWidget = new QWidget(pDialog);
    pTempoWidget->setObjectName("widget_7");
    auto* pTempoRow = new QHBoxLayout(pTempoWidget);
    pTempoRow->setObjectName("horizontalLayout_6");
    pTempoRow->setContentsMargins(0, 0, 0, 0);
    pTempoRow->addWidget(ConsoleLabel(pTempoWidget, "labelTempo", "Current Tempo = "));
    // The texts "120", "100%" and "71:1" in the value labels are placeholders; RebuildFromMidi
    // replaces them with the model's values.
    QLabel* pTempoValue = ConsoleLabel(pTempoWidget, "labelTempoValue", "120");
    RegisterDialogItem(pTempoValue, CMidiConsole::IDC_TEMPO_LABEL);
    pTempoRow->addWidget(pTempoValue);
    pTempoGrid->addWidget(pTempoWidget, 0, 1);
    auto* pTransposeWidget = new QWidget(pDialog);
    pTransposeWidget->setObjectName("widget_8");
    auto* pTransposeRow = new QHBoxLayout(pTransposeWidget);
    pTransposeRow->setObjectName("horizontalLayout_9");
    pTransposeRow->setContentsMargins(0, 0, 0, 0);
    pTransposeRow->addWidget(ConsoleLabel(pTransposeWidget, "labelGeneralTransposition", "Transpose all:"));
    auto* pTranspose = new TVQtStyledComboBox(pTransposeWidget);
    pTranspose->setObjectName("comboBoxTransposition");
    pTranspose->setEditable(false);
    pTranspose->setMinimumWidth(50);
    pTranspose->setStyleSheet(QString());
    RegisterDialogItem(pTranspose, CMidiConsole::IDC_TRANSPOSITION);
    pTransposeRow->addWidget(pTranspose);
    pTransposeRow->addWidget(ConsoleLabel(pTransposeWidget, "labelTones", "steps"));
    pTempoGrid->addWidget(pTransposeWidget, 1, 1);

    auto* pSeparator = new QFrame(pDialog);
    pSeparator->setObjectName("frame");
    pSeparator->setFrameShape(QFrame::VLine);
    pSeparator->setFrameShadow(QFrame::Plain);
    pSeparator->setLineWidth(2);
    pMain->addWidget(pSeparator, 0, 1);

    QLabel* pVolumeValue = ConsoleLabel(nullptr, "labelVolValue", "100%");
    RegisterDialogItem(pVolumeValue, CMidiConsole::IDC_VOLUME_LABEL);
    TVQtScrollBar* pVolume = ConsoleSliderGroup(pDialog, "widgetMasterVolume", "gridLayout_3",
                                                ConsoleLabel(nullptr, "labelVol", "Master Volume"), pVolumeValue,
                                                "sliderVol", 31, false);
    RegisterDialogItem(pVolume, CMidiConsole::IDC_VOLUME_SLIDER);
    pMain->addWidget(pVolume->parentWidget(), 0, 2);

    QLabel* pPositionValue = ConsoleLabel(nullptr, "labelMeasureBeatValue", "71:1");
    RegisterDialogItem(pPositionValue, CMidiConsole::IDC_POSITION_LABEL);
    TVQtScrollBar* pPosition = ConsoleSliderGroup(pDialog, "widgetMeasureBeat", "gridLayout_6",
                                                  ConsoleLabel(nullptr, "labelMeasureBeat", "Measure:Beat"),
                                                  pPositionValue, "sliderFastFrwd", 17, true);
    RegisterDialogItem(pPosition, CMidiConsole::IDC_POSITION_SLIDER);
    pMain->addWidget(pPosition->parentWidget(), 0, 3);

    auto* pTransport = new QWidget(pDialog);
    pTransport->setObjectName("widgetMiniConsole");
    pTransport->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* pTransportRow = new QHBoxLayout(pTransport);
    pTransportRow->setObjectName("horizontalLayout_4");
    pTransportRow->setSpacing(12);
    for (const auto& [lpszName, nID] : {std::pair{"btnRewind", CMidiConsole::IDC_REWIND},
                                        std::pair{"btnPlay", CMidiConsole::IDC_PLAY},
                                        std::pair{"btnStop", CMidiConsole::IDC_STOP}}) {
        QToolButton* pButton = ConsoleToolButton(pTransport, lpszName, "");
        pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pButton->setMinimumSize(25, 25);
        pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        RegisterDialogItem(pButton, nID);
        pTransportRow->addWidget(pButton);
    }
    pMain->addWidget(pTransport, 0, 4);

    auto* pClose = new QWidget(pDialog);
    pClose->setObjectName("widgetClose");
    auto* pCloseRow = new QHBoxLayout(pClose);
    pCloseRow->setObjectName("horizontalLayout");
    pCloseRow->setSpacing(0);
    pCloseRow->setContentsMargins(0, 6, 6, 0);
    pMain->addWidget(pClose, 0, 5);

    auto* pChannels = new TVQtMidiConsoleChannelsWidget(pDialog);
    pChannels->setObjectName("channelsWidget");
    pVertical->addWidget(pChannels);
    // The channels widget makes these two buttons itself. They are registered here so that they
    // can be found by id like the rest; its port button has no id and is connected directly in
    // ConnectControls.
    RegisterDialogItem(pChannels->GetLockButton(), CMidiConsole::IDC_LOCK_ALL);
    RegisterDialogItem(pChannels->GetPartNameButton(), CMidiConsole::IDC_PART_NAMES);
    return pDialog;
}

// Sets or clears the three function pointers through which the rest of the program reaches the
// console. They are static functions, so a caller needs no console pointer, and clearing them goes
// with the object's end.
void ConsoleInstallLinks(bool bInstall)
{
    SetMidiConsoleHandler(bInstall ? &CMidiConsole::OnMidiHintOfConsole : nullptr);
    SetMidiConsolePositionHandler(bInstall ? &CMidiConsole::UpdateMidiConsolePositionOfConsole : nullptr);
    SetMidiConsoleFollower(bInstall ? &CMidiConsole::FollowDocument : nullptr);
}

} // namespace

// m_pSelf owns nothing: its deleter is empty, and it exists so that PostDeferred can take weak
// pointers that expire with the console. The window is not built here either; the factory
// registered at the end does that when the dialog is created, so m_hWnd must be tested until then.
CMidiConsole::CMidiConsole(CMidi* pMidi, CWnd* pParent)
    : CDialog(IDD, pParent)
    , m_strips(pMidi)
    , m_pSelf(this, [](CMidiConsole*) {})
{
    g_pMidiConsole = this;
    ConsoleInstallLinks(true);
    m_pProxy = std::make_unique<CMidiConsoleViewProxy>();
    m_pMidi = pMidi;
    if (m_pMidi != nullptr) {
        // The instrument allocation is validated before the proxy joins the document; SetMidi
        // keeps the same order.
        m_pMidi->ValidateInstrumentAllocation();
        AttachProxy();
    }
    RegisterDialogFactory(this, [this] { return BuildMidiConsoleWindow(this); });
}

// The order matters. The global and the handlers go first, so no hint reaches a half-destroyed
// console; the proxy leaves the document before it is deleted, since the document was given a bare
// pointer; and resetting m_pSelf turns tasks still waiting in the queue into no-ops.
CMidiConsole::~CMidiConsole()
{
    g_pMidiConsole = nullptr;
    ConsoleInstallLinks(false);
    DetachProxy();
    m_pProxy.reset();
    m_pSelf.reset();
    // The strips drive widgets of the window: they go before it.
    m_strips.DestroyWindow();
    DestroyWindow();
}

CMidiConsole* CMidiConsole::GetConsole()
{
    return g_pMidiConsole;
}

void CMidiConsole::OnMidiHintOfConsole(CScoreDocument* pDocument, int nHint, void* pData)
{
    if (g_pMidiConsole != nullptr)
        g_pMidiConsole->OnMidiHint(pDocument, nHint, pData);
}

// Reports for another model than the one shown are dropped, so a second document playing in the
// background doesn't move this slider.
void CMidiConsole::UpdateMidiConsolePositionOfConsole(CMidi* pMidi)
{
    if (g_pMidiConsole != nullptr && pMidi != nullptr && g_pMidiConsole->m_pMidi == pMidi)
        g_pMidiConsole->UpdatePosition();
}

// Switches by closing the console and running the console command for the new document, not by
// calling SetMidi. Nothing happens for a document without a MIDI model, when following is turned
// off, or when the visible console already shows that model.
void CMidiConsole::FollowDocument(CScoreDocument* pDocument)
{
    CMidiConsole* pConsole = g_pMidiConsole;
    CMidi* pMidi = pDocument != nullptr ? pDocument->GetLinkedMidi() : nullptr;
    if (pConsole == nullptr || pMidi == nullptr || !pConsole->m_bFollowDocument)
        return;
    if (pConsole->m_pMidi == pMidi && pConsole->IsWindowVisible())
        return;
    // Cleared before closing, or OnClose might run the conversion command for the old document
    // while the user is merely changing windows. CloseConsole deletes the object, so pConsole must
    // not be used after it.
    pConsole->m_bOfferConversion = 0;
    pConsole->CloseConsole();
    if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_PLAYBACK_CONSOLE)))
        pAction->ExecuteFor(dynamic_cast<CDocument*>(pDocument));
}

// The document receives a bare pointer while m_pProxy keeps ownership. DetachProxy therefore has
// to run before the proxy is deleted or moved to another document.
void CMidiConsole::AttachProxy()
{
    if (CDocument* pDocument = GetOwningDocument())
        pDocument->AddView(m_pProxy.get());
}

// Goes by the document the proxy itself reports, not by m_pMidi, and does nothing when the proxy
// is attached to none.
void CMidiConsole::DetachProxy()
{
    if (m_pProxy != nullptr && m_pProxy->GetDocument() != nullptr)
        m_pProxy->GetDocument()->RemoveView(m_pProxy.get());
}

CDocument* CMidiConsole::GetOwningDocument() const
{
    return m_pMidi != nullptr ? dynamic_cast<CDocument*>(m_pMidi->GetDocument()) : nullptr;
}

// Runs a command for the document that owns the shown model, whichever window is active. Returns
// FALSE when there is no such document, when no action has that id, or when the action reports
// failure.
BOOL CMidiConsole::RunDocumentCommand(UINT nID) const
{
    CDocument* pDocument = GetOwningDocument();
    TVQtAction* pAction = pDocument != nullptr ? TVQtActionManager::Instance()->FindAction(static_cast<int>(nID))
                                               : nullptr;
    return pAction != nullptr && pAction->ExecuteFor(pDocument);
}

// Runs fn later from the event loop. The weak pointer is tested at that moment, so a task
// outliving the console is dropped; fn must use the reference it is given and not a captured this.
void CMidiConsole::PostDeferred(std::function<void(CMidiConsole&)> fn)
{
    PostTask([pWeak = std::weak_ptr<CMidiConsole>(m_pSelf), fn = std::move(fn)] {
        if (const std::shared_ptr<CMidiConsole> pConsole = pWeak.lock())
            fn(*pConsole);
    });
}

// Null until the window has been built, which callers have to test for.
TVQtMidiConsoleChannelsWidget* CMidiConsole::GetChannelsWidget() const
{
    return m_hWnd != nullptr ? m_hWnd->findChild<TVQtMidiConsoleChannelsWidget*>("channelsWidget") : nullptr;
}

BOOL CMidiConsole::PreCreateWindow(CREATESTRUCT& cs)
{
    // Drops the style bits outside STYLE_MASK before the window is made; OnInitDialog clears them
    // once more on the finished window.
    cs.style &= STYLE_MASK;
    return CDialog::PreCreateWindow(cs);
}

// Binds the member controls to the widgets registered under these ids. Until that has happened
// their m_hWnd is null, which is why the update methods test it before writing to a label or box.
void CMidiConsole::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_POSITION_LABEL, m_positionLabel);
    DDX_Control(pDX, IDC_VOLUME_LABEL, m_volumeLabel);
    DDX_Control(pDX, IDC_TEMPO_BUTTON, m_tempoButton);
    DDX_Control(pDX, IDC_TEMPO_LABEL, m_tempoLabel);
    DDX_Control(pDX, IDC_VOLUME_SLIDER, m_volumeBar);
    DDX_Control(pDX, IDC_POSITION_SLIDER, m_positionBar);
    DDX_Control(pDX, IDC_TRANSPOSITION, m_transposition);
    DDX_Control(pDX, IDC_LOCK_ALL, m_lockAll);
}

// Prepares the finished window: controls are bound by the base call, then connected, themed and
// placed, and last filled from the model. The sliders' value controls can be attached only after
// the base call has bound the scroll bars under them.
BOOL CMidiConsole::OnInitDialog()
{
    // Held at 0 while the window is set up, so that OnMove doesn't save a provisional place over
    // the stored one before it is read below.
    m_bReady = 0;
    CDialog::OnInitDialog();
    m_hWnd->setWindowFlag(Qt::Tool, true);
    const CTheme* pTheme = GetCurrentTheme();
    if (auto* pSeparator = m_hWnd->findChild<QFrame*>("frame"); pSeparator != nullptr && pTheme != nullptr)
        pSeparator->setStyleSheet(QString("color: %1").arg(pTheme->GetColor(5).name()));
    for (const char* lpszName : {"btnTempo", "btnRestoreDefault"}) {
        if (auto* pButton = m_hWnd->findChild<QToolButton*>(lpszName); pButton != nullptr && pTheme != nullptr)
            pButton->setStyleSheet(pTheme->GetTextToolButtonStyleSheet());
    }
    FilterQtEvents({QEvent::Move, QEvent::Show});
    ConnectControls();
    ModifyStyle(~STYLE_MASK, 0);
    CRect rect;
    GetWindowRect(&rect);
    IPropertiesOwner* pSettings = GetSettings();
    // Without settings, or without a stored value, the window opens at 100,100. RebuildFromMidi
    // may still shift it to fit the screen's work area.
    const int nLeft = pSettings != nullptr ? pSettings->GetIntOr(PROPERTY_LEFT, 100) : 100;
    const int nTop = pSettings != nullptr ? pSettings->GetIntOr(PROPERTY_TOP, 100) : 100;
    SetWindowPos(nullptr, nLeft, nTop, rect.Width(), rect.Height() - 1, CONSOLE_QUIET_MOVE);

    m_volume.Attach(&m_volumeBar);
    m_position.Attach(&m_positionBar);
    if (pTheme != nullptr) {
        const auto image = [&](int nPart) { return pTheme->GetSliderImage(CONSOLE_SLIDER_IMAGES, nPart); };
        for (CLScroll* pControl : {&m_volume, &m_position})
            pControl->SetImages(image(0), image(2), image(4), image(3), image(5));
    }
    for (const auto& [pButton, nID] : {std::pair{&m_rewindButton, IDC_REWIND}, std::pair{&m_playButton, IDC_PLAY},
                                       std::pair{&m_stopButton, IDC_STOP}})
        SubclassOwnerDrawButton(*pButton, static_cast<UINT>(nID), this);
    SetTransportImages();
    if (m_pMidi != nullptr)
        RebuildFromMidi();
    m_bReady = 1;
    RefreshAllStrips(CTrPlayCtrls::fieldVolume, CTrPlayCtrls::fieldVolumeText);
    SetSizeConstraints(constraintFixed, constraintMaximum);
    ApplySizeConstraints();
    // Posted, so the header is aligned from the event loop after initialisation has returned; if
    // the console is closed before that, the task does nothing.
    PostDeferred([](CMidiConsole& console) {
        if (TVQtMidiConsoleChannelsWidget* pChannels = console.GetChannelsWidget())
            pChannels->AlignHeader();
    });
    return TRUE;
}

// Gives the buttons their pictures in sets of an up and a down image, between which
// UpdatePlayState switches. Stop has set 0 in the disabled look and set 1 for playing or paused.
// Play has set 0 for stopped, set 1 with the hover picture for paused and set 2, pressed both up
// and down, for playing. Changing the order here means changing the numbers there.
void CMidiConsole::SetTransportImages()
{
    const CTheme* pTheme = GetCurrentTheme();
    if (pTheme == nullptr)
        return;
    const auto icon = [&](int nIcon, int nState) { return pTheme->GetCommandIcon(nIcon, nState, 0, false); };
    m_rewindButton.SetUpDownImages(icon(CONSOLE_REWIND_ICON, THEME_STATE_NORMAL),
                                   icon(CONSOLE_REWIND_ICON, THEME_STATE_PRESSED), 0, 0, 0, 0);
    m_rewindButton.SetOverImages(icon(CONSOLE_REWIND_ICON, THEME_STATE_HOVER), 0, 0);
    m_stopButton.SetUpDownImages(icon(CONSOLE_STOP_ICON, THEME_STATE_DISABLED),
                                 icon(CONSOLE_STOP_ICON, THEME_STATE_DISABLED),
                                 icon(CONSOLE_STOP_ICON, THEME_STATE_NORMAL),
                                 icon(CONSOLE_STOP_ICON, THEME_STATE_PRESSED), 0, 0);
    m_stopButton.SetOverImages(0, icon(CONSOLE_STOP_ICON, THEME_STATE_HOVER), 0);
    m_playButton.SetUpDownImages(icon(CONSOLE_PLAY_ICON, THEME_STATE_NORMAL), icon(CONSOLE_PLAY_ICON, THEME_STATE_PRESSED),
                                 icon(CONSOLE_PLAY_ICON, THEME_STATE_HOVER), icon(CONSOLE_PLAY_ICON, THEME_STATE_PRESSED),
                                 icon(CONSOLE_PLAY_ICON, THEME_STATE_PRESSED),
                                 icon(CONSOLE_PLAY_ICON, THEME_STATE_PRESSED));
    m_playButton.SetOverImages(icon(CONSOLE_PLAY_ICON, THEME_STATE_HOVER), 0, 0);
}

// Wires the widgets to the handlers. The console is the context object of the connections to its
// own methods, so Qt drops them when it is destroyed. Widgets that can't be found are skipped.
void CMidiConsole::ConnectControls()
{
    const auto button = [this](int nID) { return qobject_cast<QAbstractButton*>(GetDlgItem(nID) != nullptr ? GetDlgItem(nID)->m_hWnd : nullptr); };
    const std::pair<int, void (CMidiConsole::*)()> clicks[] = {
        {IDC_PLAY, &CMidiConsole::OnPlay},
        {IDC_REWIND, &CMidiConsole::OnRewind},
        {IDC_STOP, &CMidiConsole::OnStop},
        {IDC_TEMPO_BUTTON, &CMidiConsole::OnSetDefaultTempo},
        {IDC_RESTORE_DEFAULTS, &CMidiConsole::OnRestoreDefaults},
        {IDC_LOCK_ALL, &CMidiConsole::OnLockAll}};
    for (const auto& [nID, pfnHandler] : clicks) {
        if (QAbstractButton* pButton = button(nID))
            connect(pButton, &QAbstractButton::clicked, this, [this, pfn = pfnHandler] { (this->*pfn)(); });
    }
    if (TVQtMidiConsoleChannelsWidget* pChannels = GetChannelsWidget()) {
        connect(pChannels->GetPortButton(), &QAbstractButton::clicked, this,
                [] { TVQtActionManager::Instance()->PostCommand(static_cast<int>(ID_PLAYBACK_SETUP)); });
        connect(pChannels->GetPartNameButton(), &QAbstractButton::clicked, this, [] {
            if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_SYSTEM_MANAGER)))
                pAction->trigger();
        });
    }
    if (auto* pBox = qobject_cast<QComboBox*>(m_transposition.m_hWnd)) {
        // The change is handled from the event loop, after the box has finished its own signal.
        // RebuildFromMidi fills the box with signals blocked, so only a later change of the index
        // gets here.
        connect(pBox, &QComboBox::currentIndexChanged, this,
                [this] { PostDeferred([](CMidiConsole& console) { console.OnTransposeAll(); }); });
    }
    for (CScrollBar* pBar : {&m_volumeBar, &m_positionBar}) {
        connect(pBar, &CScrollBar::scrollActionTriggered, this, [this](UINT nSBCode, UINT nPos, CScrollBar* pSource) {
            OnHScroll(nSBCode, nPos, pSource);
            // The slider shows what the console made of the action; a drag
            // of the position slider moves its thumb on.
            auto* pSlider = qobject_cast<QAbstractSlider*>(pSource->m_hWnd);
            if (pSlider != nullptr && !(nSBCode == SB_THUMBTRACK && pSource == &m_positionBar)) {
                // Blocked so that putting the thumb back doesn't start another scroll action.
                // After an action the handler ignored, the thumb returns to the old value this
                // way.
                const QSignalBlocker blocker(pSlider);
                pSlider->setSliderPosition(pSlider->value());
            }
        });
    }
    // Escape goes the way of the document's command.
    for (QShortcut* pShortcut : m_hWnd->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        if (pShortcut->key() != QKeySequence(Qt::Key_Escape))
            continue;
        // The connections the shortcut came with are removed first; otherwise the dialog's own
        // handling of Escape would run beside the command.
        QObject::disconnect(pShortcut, &QShortcut::activated, nullptr, nullptr);
        // Builds a key message for PreTranslateMessage, so both ways in share one path. The
        // connection is queued because the command may delete the window together with this
        // shortcut, which must not happen while the shortcut is still emitting.
        connect(pShortcut, &QShortcut::activated, this, [this] {
            MSG msg{};
            msg.hwnd = m_hWnd;
            msg.message = WM_KEYDOWN;
            msg.wParam = VK_ESCAPE;
            PreTranslateMessage(&msg);
        }, Qt::QueuedConnection);
    }
}

BOOL CMidiConsole::PreTranslateMessage(MSG* pMsg)
{
    // The engine's reports go to the application first.
    if (pMsg->message >= WM_PERIOD && pMsg->message <= WM_INPUTEVENT) {
        if (CWinThread* pThread = AfxGetThread(); pThread != nullptr && pThread->PreTranslateMessage(pMsg))
            return TRUE;
    }
    // Without a model there is no document to run the command for, and Escape is left to the
    // dialog.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && m_pMidi != nullptr) {
        // The command deletes the console: nothing of it is touched after.
        RunDocumentCommand(ID_PLAYBACK_CONSOLE);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CMidiConsole::OnPlay()
{
    RunDocumentCommand(ID_DOCUMENT_PLAY_PAUSE);
}

void CMidiConsole::OnRewind()
{
    RunDocumentCommand(ID_DOCUMENT_REWIND);
}

void CMidiConsole::OnStop()
{
    RunDocumentCommand(ID_DOCUMENT_STOP);
}

void CMidiConsole::OnSetDefaultTempo()
{
    RunDocumentCommand(ID_DEFAULT_TEMPO);
}

void CMidiConsole::CloseConsole()
{
    OnClose();
}

// Closes the window, deletes the console and then, if offering is on and the document still has no
// score of its own, runs the conversion command for it. The caller must treat the console as gone
// when this returns.
void CMidiConsole::OnClose()
{
    // The console is gone after the delete: what follows it lives in locals.
    CMidi* pOffered = m_bOfferConversion && m_pMidi != nullptr && m_pMidi->GetDocument() != nullptr ? m_pMidi : nullptr;
    // Fetched before the delete, since m_pMidi is a member. HasOwnScore is asked only afterwards,
    // on the document, which outlives the console here.
    CScoreDocument* pOwner = pOffered != nullptr ? pOffered->GetDocument() : nullptr;
    CDialog::OnCancel();
    DestroyWindow();
    delete this;
    if (pOwner != nullptr && !pOwner->HasOwnScore()) {
        if (TVQtAction* pAction =
                TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_CONVERT_MIDI_TO_SCORE)))
            pAction->ExecuteFor(dynamic_cast<CDocument*>(pOwner));
    }
    // Captures nothing of the deleted console. The actions are refreshed from the event loop, and
    // the manager is looked up again because there may be none by then.
    PostTask([] {
        if (TVQtActionManager* pManager = TVQtActionManager::FindInstance())
            pManager->UpdateAllActions();
    });
}

// Hands the activation to the main window before the active console goes away. When there is no
// main window, or it shares this widget, the activation is cleared instead of given to a window
// about to vanish.
BOOL CMidiConsole::DestroyWindow()
{
    if (m_hWnd != nullptr && QApplication::activeWindow() == m_hWnd) {
        CWnd* pMainWnd = AfxGetMainWnd();
        QApplication::setActiveWindow(pMainWnd != nullptr && pMainWnd->m_hWnd != m_hWnd ? pMainWnd->m_hWnd : nullptr);
    }
    return CDialog::DestroyWindow();
}

void CMidiConsole::OnDestroy()
{
    // Must come before the base call, while the window still exists: SavePosition reads its
    // rectangle and gives up when m_hWnd is null. The controls are released next, ahead of the
    // widgets they drive.
    SavePosition();
    m_position.DestroyWindow();
    m_volume.DestroyWindow();
    m_transposition.DestroyWindow();
    m_strips.DestroyWindow();
    CDialog::OnDestroy();
}

void CMidiConsole::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    // Only moves after setup are stored. Those made by OnInitDialog and by ClampIntoWorkArea
    // during a rebuild happen with m_bReady at 0.
    if (m_bReady)
        SavePosition();
}

void CMidiConsole::SavePosition()
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || m_hWnd == nullptr)
        return;
    CRect rect;
    GetWindowRect(&rect);
    pSettings->SetInt(PROPERTY_LEFT, rect.left);
    pSettings->SetInt(PROPERTY_TOP, rect.top);
}

void CMidiConsole::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (!bShow)
        return;
    // Showing the console would leave it with the activation. The main window takes it back once
    // the event loop runs, so the keyboard stays with the document.
    PostDeferred([](CMidiConsole&) {
        if (CWnd* pMainWnd = AfxGetMainWnd(); pMainWnd != nullptr && pMainWnd->m_hWnd != nullptr)
            pMainWnd->m_hWnd->activateWindow();
    });
}

// Points an existing console at another model. The proxy leaves the old document before m_pMidi
// changes and joins the new one after the allocation is validated. Before the window exists just
// the pointers are kept; OnInitDialog does the filling later.
void CMidiConsole::SetMidi(CMidi* pMidi)
{
    DetachProxy();
    m_pMidi = pMidi;
    m_strips.SetMidi(pMidi);
    if (m_pMidi != nullptr) {
        m_pMidi->ValidateInstrumentAllocation();
        AttachProxy();
    }
    if (m_hWnd != nullptr && m_pMidi != nullptr)
        RebuildFromMidi();
}

// Both ends of the field range are included, as the full refresh from 0 to FIELD_COUNT - 1 shows.
void CMidiConsole::RefreshAllStrips(int nFirst, int nLast)
{
    CTrPlayCtrls::RefreshInstrumentStrips(nullptr, nFirst, nLast);
}

// Maps a hint to the smallest update that covers it. Hint 0 refreshes the lock button and all
// strip fields but keeps the strips; 5, 6, 8, 9 and 19 rebuild everything; 13 renews play state,
// position, tempo and the playing fields of the strips. The document and the data are not looked
// at, and unknown hints are ignored.
void CMidiConsole::OnMidiHint(CScoreDocument*, int nHint, void*)
{
    switch (nHint) {
    case 0:
        if (m_pMidi != nullptr && m_lockAll.m_hWnd != nullptr)
            m_lockAll.SetCheck(m_pMidi->HasFixedChannels() ? 1 : 0);
        RefreshAllStrips(0, CTrPlayCtrls::FIELD_COUNT - 1);
        break;
    case 5:
    case 6:
    case 8:
    case 9:
    case 19:
        if (m_pMidi != nullptr && m_hWnd != nullptr)
            RebuildFromMidi();
        break;
    case 13:
        UpdatePlayState();
        UpdatePosition();
        UpdateTempo();
        RefreshAllStrips(CTrPlayCtrls::fieldVolume, CTrPlayCtrls::fieldTransposition);
        RefreshAllStrips(CTrPlayCtrls::fieldChannel, CTrPlayCtrls::fieldInstrument);
        break;
    case 14:
        UpdateTempo();
        break;
    case MIDI_CONSOLE_HINT_VOLUME:
        RefreshAllStrips(CTrPlayCtrls::fieldVolume, CTrPlayCtrls::fieldVolumeText);
        break;
    case MIDI_CONSOLE_HINT_PAN:
        RefreshAllStrips(CTrPlayCtrls::fieldPan, CTrPlayCtrls::fieldPanText);
        break;
    case MIDI_CONSOLE_HINT_TRANSPOSE:
        RefreshAllStrips(CTrPlayCtrls::fieldTransposition, CTrPlayCtrls::fieldTransposition);
        break;
    case MIDI_CONSOLE_HINT_PROGRAM:
        RefreshAllStrips(CTrPlayCtrls::fieldChannel, CTrPlayCtrls::fieldInstrument);
        break;
    default:
        break;
    }
}

// Fills the whole window from the model and may be called again at will: the box is emptied and
// the strips are taken down before they are made anew. Ranges are set before positions, so that a
// value is placed within the new model's range and not the old one's.
void CMidiConsole::RebuildFromMidi()
{
    if (m_pMidi == nullptr)
        return;
    m_bReady = 0;
    m_bPlaying = m_pMidi->IsPlaying();
    m_bPaused = m_pMidi->IsPaused();
    m_bRecordArmed = m_pMidi->IsRecording();
    UpdatePlayState();

    if (m_transposition.m_hWnd != nullptr) {
        // Clearing and refilling the box changes its index. Unblocked, that would post
        // OnTransposeAll and write a transposition the user never chose.
        const QSignalBlocker blocker(m_transposition.m_hWnd);
        m_transposition.ResetContent();
        CString strText;
        // Values run downwards, so v is appended at index TRANSPOSE_LIMIT - v: were the limit 12,
        // the value 3 would stand at index 9 and 0 at index 12. The value itself travels as item
        // data and is cast back to int, which keeps negative ones intact.
        for (int v = TRANSPOSE_LIMIT; v >= -TRANSPOSE_LIMIT; --v) {
            strText.Format("%d", v);
            m_transposition.SetItemData(m_transposition.AddString(strText), static_cast<DWORD_PTR>(v));
        }
        m_nTranspose = static_cast<signed char>(m_pMidi->GetTranspose());
        // Starts at the entry for 0, which stays selected if the model's transposition lies
        // outside the list.
        int nSelected = TRANSPOSE_LIMIT;
        for (int i = 0; i < m_transposition.GetCount(); ++i) {
            if (static_cast<int>(m_transposition.GetItemData(i)) == m_nTranspose)
                nSelected = i;
        }
        m_transposition.SetCurSel(nSelected);
    }

    // The slider counts in ticks: a line step is one division, and the range is the part of the
    // piece that is played, which need not start at 0.
    const int nDivision = m_pMidi->GetDivision();
    m_position.SetRange(m_pMidi->GetPlayRangeStartTick(), m_pMidi->GetPlayRangeEndTick());
    m_position.SetLineSize(nDivision);
    m_position.SetPageSize(CONSOLE_POSITION_PAGE_QUARTERS * nDivision);
    // There may be no play controller yet; the slider then stands at the start of the play range.
    // A negative position from the controller is shown as 0.
    CMidiPlayController* pController = m_pMidi->GetPlayController(FALSE);
    const int nPosition = pController != nullptr ? std::max(pController->GetPosition(), 0)
                                                 : m_pMidi->GetPlayRangeStartTick();
    m_position.SetPos(nPosition);
    ShowPosition(nPosition);
    UpdateTempo();
    m_volume.SetRange(0, 100);
    m_volume.SetPageSize(1);
    UpdateMasterVolume();

    TVQtMidiConsoleChannelsWidget* pChannels = GetChannelsWidget();
    // The old strips drive widgets in the same channels widget, so they are released before the
    // new model's strips are attached and built.
    if (m_strips.m_hWnd != nullptr)
        m_strips.DestroyWindow();
    m_strips.SetMidi(m_pMidi);
    if (pChannels != nullptr) {
        m_strips.Attach(pChannels);
        m_strips.RebuildStrips();
    }
    // Done while m_bReady is still 0, so a shift made to fit the screen isn't stored as the user's
    // own choice.
    ClampIntoWorkArea();
    m_bReady = 1;

    // The channel lock and the part names are shown only for a model with a score. The column
    // widths depend on the same flag, and the scroll geometry is updated after both.
    const bool bScore = m_pMidi->GetScore() != nullptr;
    if (pChannels != nullptr) {
        QToolButton* pLock = pChannels->GetLockButton();
        pLock->setVisible(bScore);
        if (QWidget* pFrame = pLock->parentWidget(); pFrame != nullptr && pFrame != pChannels)
            pFrame->setVisible(bScore);
        if (bScore && m_lockAll.m_hWnd != nullptr)
            m_lockAll.SetCheck(m_pMidi->HasFixedChannels() ? 1 : 0);
        pChannels->SetColumnWidths(bScore);
        pChannels->GetPartNameButton()->setVisible(bScore);
        pChannels->UpdateScrollGeometry();
    }
    // Posted, so the size limits are applied from the event loop after the rebuild has shown or
    // hidden its columns.
    PostDeferred([](CMidiConsole& console) { console.ApplySizeConstraints(); });
}

void CMidiConsole::ClampIntoWorkArea()
{
    if (m_hWnd == nullptr)
        return;
    CRect rect;
    GetWindowRect(&rect);
    CRect area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) || area.IsRectEmpty())
        return;
    // Moved, not squeezed: the window keeps its size, and one wider or
    // taller than the area meets its left or top edge.
    const int nWidth = rect.Width();
    const int nHeight = rect.Height();
    // With a work area from 0 to 1920 and a width of 990, a left edge of 1200 becomes min(1200,
    // 930) = 930. A window 2000 wide gives min(1200, -80) = -80, which max raises to 0. Taking max
    // last is what keeps the title's left end on the screen.
    const int nLeft = std::max(std::min(static_cast<int>(rect.left), static_cast<int>(area.right) - nWidth),
                               static_cast<int>(area.left));
    const int nTop = std::max(std::min(static_cast<int>(rect.top), static_cast<int>(area.bottom) - nHeight),
                              static_cast<int>(area.top));
    SetWindowPos(nullptr, nLeft, nTop, nWidth, nHeight, CONSOLE_QUIET_MOVE);
}

void CMidiConsole::ShowPosition(int nTick)
{
    if (m_pMidi == nullptr || m_positionLabel.m_hWnd == nullptr)
        return;
    int nMeasure = 0;
    int nBeat = 0;
    m_pMidi->TickToPosition(nTick, nMeasure, nBeat, nullptr);
    CString strText;
    // TickToPosition counts from 0 and the label from 1: measure 4, beat 2 is shown as "5:3".
    strText.Format("%d:%d", nMeasure + 1, nBeat + 1);
    m_positionLabel.SetWindowText(strText);
}

// Called for the engine's reports and from hint 13. While the thumb is dragged the reports are
// ignored, so they don't pull it out of the user's hand.
void CMidiConsole::UpdatePosition()
{
    if (m_hWnd == nullptr || m_pMidi == nullptr)
        return;
    if (m_bTracking) {
        // Each report during a drag sets the count to 2 again, so the two that follow the release
        // are skipped as well. They may still carry the place from before the move, and the thumb
        // would jump back for a moment.
        g_nConsolePositionSkipCount = 2;
        return;
    }
    if (g_nConsolePositionSkipCount > 0) {
        --g_nConsolePositionSkipCount;
        return;
    }
    const int nPosition =
        m_pMidi->HasPlayController() ? std::max(m_pMidi->GetPlayController(FALSE)->GetPosition(), 0) : 0;
    m_position.SetPos(nPosition);
    ShowPosition(nPosition);
}

// Takes the tempo from the play controller when there is one, as it can change during the piece,
// and otherwise from the model's first tempo. Microseconds per quarter become beats per minute:
// 60000000 / 500000 = 120. A value of 0 or less gives 0 and avoids the division.
void CMidiConsole::UpdateTempo()
{
    if (m_pMidi == nullptr)
        return;
    if (m_pMidi->HasPlayController()) {
        const int nMicroseconds = m_pMidi->GetPlayController(FALSE)->GetTempo();
        m_dTempo = nMicroseconds > 0 ? static_cast<int>(60000000.0 / nMicroseconds) : 0;
    } else {
        const int nMicroseconds = m_pMidi->GetFirstTempoMicroseconds();
        m_dTempo = nMicroseconds > 0 ? static_cast<int>(60000000.0 / nMicroseconds) : 0;
    }
    ShowTempo();
}

void CMidiConsole::ShowTempo()
{
    if (m_tempoLabel.m_hWnd == nullptr)
        return;
    CString strText;
    strText.Format("%3d", static_cast<int>(m_dTempo + 0.5));
    m_tempoLabel.SetWindowText(strText);
}

// Reads the state from the model afresh, so it can be called at any time after a command. The
// image set numbers are those laid down in SetTransportImages.
void CMidiConsole::UpdatePlayState()
{
    if (m_pMidi == nullptr)
        return;
    const BOOL bPlaying = m_pMidi->IsPlaying();
    const BOOL bPaused = m_pMidi->IsPaused();
    // No recording on this platform: never armed.
    const BOOL bArmed = m_pMidi->IsRecording();
    m_stopButton.SetImageSet(bPlaying || bPaused ? 1 : 0);
    m_playButton.SetImageSet(bPlaying ? 2 : (bPaused ? 1 : 0));
    // Transposition in the strips is locked only while playing and armed both hold.
    m_strips.SetTransposeLock(bPlaying && bArmed);
    m_bPlaying = bPlaying;
    m_bPaused = bPaused;
    m_bRecordArmed = bArmed;
}

// Returns the slot of the first enabled port, or -1 if none is found. With bOnlyOne set, -1 also
// stands for several enabled ports, so a caller can't tell the two cases apart by the result.
int CMidiConsole::GetSingleOutputPortSlot(BOOL bOnlyOne)
{
    const CMidiPortTable& table = CMidiPortTable::GetInstance();
    const DWORD dwMask = table.GetEnabledMask();
    // Taking 1 from the mask clears its lowest set bit in the AND: 6 & 5 = 4 means a second port
    // is enabled, while 4 & 3 = 0 means there is just one. An empty mask passes and is left to the
    // loop.
    if (bOnlyOne && (dwMask & (dwMask - 1)) != 0)
        return -1;
    for (int i = 0; i < table.GetPortCount(); ++i) {
        const CMidiOutPort* pPort = table.GetPort(i);
        if (pPort != nullptr && pPort->IsInMask(dwMask))
            return pPort->GetSlot();
    }
    return -1;
}

// Calls fn for the ports the master volume governs: the single enabled one, or else each enabled
// slot in turn. With none enabled fn is not called, and UpdateMasterVolume then shows 0.
void CMidiConsole::ForEachMasterPort(const std::function<void(int)>& fn)
{
    const CMidiPortTable& table = CMidiPortTable::GetInstance();
    const int nSlot = GetSingleOutputPortSlot(TRUE);
    if (nSlot != -1) {
        if (nSlot < table.GetPortCount())
            fn(nSlot);
        return;
    }
    for (int i = 0; i < table.GetPortCount(); ++i) {
        if (table.IsSlotEnabled(i))
            fn(i);
    }
}

// Reads the stored port volumes, hands them to the ports and shows the loudest side of the loudest
// port. Two ports at 32767 and 65535 thus read 100%. It sets controls only and doesn't write to
// the model.
void CMidiConsole::UpdateMasterVolume()
{
    if (m_pMidi == nullptr)
        return;
    CMidiPortTable& table = CMidiPortTable::GetInstance();
    int nMaximum = 0;
    const auto read = [&](int nPort) {
        const int nLeft = m_pMidi->GetPortVolumeLeft(nPort);
        const int nRight = m_pMidi->GetPortVolumeRight(nPort);
        if (CMidiOutPort* pPort = table.GetPort(nPort))
            pPort->SetVolumes(nLeft, nRight);
        nMaximum = std::max({nMaximum, nLeft, nRight});
    };
    ForEachMasterPort(read);
    m_dMasterVolume = nMaximum * 100.0 / CONSOLE_MAX_VOLUME;
    // Rounded to the nearest percent: 50 percent is stored as 32767, which reads back as 49.999
    // and would show as 49 if it were cut off.
    const int nShown = static_cast<int>(m_dMasterVolume + 0.5);
    m_volume.SetPos(nShown);
    if (m_volumeLabel.m_hWnd != nullptr) {
        CString strText;
        strText.Format("%d%%", nShown);
        m_volumeLabel.SetWindowText(strText);
    }
}

// Sets the governed ports to one level on both sides, so differences between ports or between left
// and right are lost. nPercent has to lie within 0 to 100; OnVolumeScroll clamps it first.
void CMidiConsole::SetMasterVolume(int nPercent)
{
    if (m_pMidi == nullptr)
        return;
    CMidiPortTable& table = CMidiPortTable::GetInstance();
    // The product is taken before the division, in whole numbers: 50 * 65535 / 100 = 32767.
    // Dividing first would turn values below 100 into 0.
    const int nValue = nPercent * CONSOLE_MAX_VOLUME / 100;
    bool bChanged = false;
    const auto apply = [&](int nPort) {
        CMidiOutPort* pPort = table.GetPort(nPort);
        if (pPort == nullptr)
            return;
        const MIDIOUTCAPSA& caps = pPort->GetCaps();
        const bool bHandlesVolume = caps.wTechnology >= 2 && (caps.dwSupport & 3) != 0;
        // Has to be worked out before the setters below, which would make old and new equal.
        // Setting the same level again leaves the document unmodified.
        bChanged = bChanged || m_pMidi->GetPortVolumeLeft(nPort) != nValue || m_pMidi->GetPortVolumeRight(nPort) != nValue;
        m_pMidi->SetPortVolumeLeft(nValue, nPort);
        m_pMidi->SetPortVolumeRight(nValue, nPort);
        pPort->SetVolumes(nValue, nValue);
        // Levels are sent only to ports whose capabilities report volume control. The others still
        // have their volumes recorded, and the engine's scale below is set for both kinds.
        if (bHandlesVolume)
            pPort->SendLevels();
        // The engine takes the plain percent here, not the value scaled to CONSOLE_MAX_VOLUME.
        MidiMessageLocked(MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, static_cast<DWORD>(nPort),
                                          static_cast<DWORD>(nPercent)),
                          0);
    };
    ForEachMasterPort(apply);
    // The port volumes are saved with the document but are no undo step.
    if (bChanged) {
        if (CDocument* pDocument = GetOwningDocument())
            pDocument->SetModifiedFlag(TRUE);
    }
    // Slider and label are set from what the model now holds, so they show the stored state and
    // not the request.
    UpdateMasterVolume();
}

void CMidiConsole::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar == nullptr) {
        // Scrolling the window itself moves its children but the strips.
        if (m_hWnd == nullptr)
            return;
        for (QWidget* pChild : m_hWnd->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (pChild != m_strips.m_hWnd)
                pChild->move(pChild->pos() + QPoint(static_cast<int>(nPos), 0));
        }
        m_hWnd->update();
        return;
    }
    if (m_pMidi == nullptr)
        return;
    // The sliders are told apart by the doubled ids they carry once their value controls are
    // attached, not by the ids they have in the form.
    if (pScrollBar->GetDlgCtrlID() == CONSOLE_VOLUME_SCROLL_ID)
        OnVolumeScroll(nSBCode, static_cast<int>(nPos));
    else if (pScrollBar->GetDlgCtrlID() == CONSOLE_POSITION_SCROLL_ID)
        OnPositionScroll(nSBCode, static_cast<int>(nPos));
}

// Steps start from the rounded master volume and not from the slider, whose thumb may already have
// moved. The result is clamped: a page down from 95 asks for 105 and sets 100. Dragging applies
// the volume at once.
void CMidiConsole::OnVolumeScroll(UINT nSBCode, int nPosition)
{
    const int nCurrent = static_cast<int>(m_dMasterVolume + 0.5);
    int nMin = 0;
    int nMax = 0;
    m_volume.GetRange(&nMin, &nMax);
    int nValue = 0;
    switch (nSBCode) {
    case SB_LINEUP:
        nValue = nCurrent - 1;
        break;
    case SB_LINEDOWN:
        nValue = nCurrent + 1;
        break;
    case SB_PAGEUP:
        nValue = nCurrent - CONSOLE_VOLUME_PAGE;
        break;
    case SB_PAGEDOWN:
        nValue = nCurrent + CONSOLE_VOLUME_PAGE;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        nValue = nPosition;
        break;
    case SB_TOP:
        nValue = nMin;
        break;
    case SB_BOTTOM:
        nValue = nMax;
        break;
    default:
        return;
    }
    SetMasterVolume(std::clamp(nValue, nMin, nMax));
}

// Turns a slider action into a position for the play controller. Dragging updates just the label
// and holds off the engine's reports; playback moves when the thumb is let go or an end is chosen.
// Other codes change nothing. m_pMidi must not be null, which OnHScroll has tested.
void CMidiConsole::OnPositionScroll(UINT nSBCode, int nPosition)
{
    const int nDivision = m_pMidi->GetDivision();
    // A division of 0 would divide by zero: the position stays unrounded.
    if (nDivision > 0)
        nPosition -= nPosition % nDivision;
    int nMin = 0;
    int nMax = 0;
    m_position.GetRange(&nMin, &nMax);
    int nTarget = 0;
    switch (nSBCode) {
    case SB_THUMBTRACK:
        m_bTracking = 1;
        ShowPosition(nPosition);
        return;
    case SB_THUMBPOSITION:
        // Rounding down can fall below the range: with a start at 600, tick 700 becomes 480 and is
        // raised to 600 again.
        nTarget = std::max(nPosition, nMin);
        break;
    case SB_TOP:
        nTarget = nMin;
        break;
    case SB_BOTTOM:
        nTarget = std::max(nMax, nMin);
        break;
    default:
        return;
    }
    nTarget = std::min(nTarget, nMax);
    m_position.SetPos(nTarget);
    ShowPosition(nTarget);
    m_pMidi->GetPlayController(FALSE)->MoveTo(nTarget);
    // Ends the drag only after the move has been made, so reports become welcome again once the
    // controller has its new position. The skip count left by UpdatePosition covers those still on
    // their way.
    if (nSBCode == SB_THUMBPOSITION)
        m_bTracking = 0;
}

// Runs from the event loop after the box has changed, so the selection is read now and not at the
// time of the signal. An empty selection is ignored.
void CMidiConsole::OnTransposeAll()
{
    if (m_pMidi == nullptr || m_transposition.m_hWnd == nullptr)
        return;
    const int nSelected = m_transposition.GetCurSel();
    if (nSelected < 0)
        return;
    const int nValue = static_cast<int>(static_cast<INT_PTR>(m_transposition.GetItemData(nSelected)));
    const int nBefore = m_pMidi->GetTranspose();
    m_pMidi->SetTranspose(nValue);
    // Read back from the model and compared with the earlier value, so choosing the entry already
    // in force doesn't mark the document as modified.
    m_nTranspose = static_cast<signed char>(m_pMidi->GetTranspose());
    MidiMessageLocked(MakeAddressCommand(ENGINE_CHANNEL_TRANSPOSE, 0xFFF, static_cast<DWORD>(nValue)), 0);
    // Saved with the document, though no undo step.
    if (m_nTranspose != nBefore) {
        if (CDocument* pDocument = GetOwningDocument())
            pDocument->SetModifiedFlag(TRUE);
    }
}

// Allocates the model to the ports afresh and refreshes the instruments and the window. Playback
// is paused around the allocation, so the engine isn't playing on ports that are being reassigned.
void CMidiConsole::OnRestoreDefaults()
{
    SavePosition();
    if (m_pMidi == nullptr)
        return;
    CMidiPlayController* pController = m_pMidi->GetPlayController(FALSE);
    // Asked before Pause, which would change the answer. A piece that was stopped or paused stays
    // so afterwards.
    const BOOL bPlaying = m_pMidi->IsPlaying();
    m_pMidi->Pause();
    CMidiPortTable::GetInstance().Allocate(*m_pMidi);
    pController->RefreshInstruments();
    UpdateTempo();
    if (bPlaying)
        m_pMidi->Play();
    // Hint 0 is sent to the console itself to bring the lock button and all strip fields in line
    // with the new allocation.
    OnMidiHint(nullptr, 0, nullptr);
}

void CMidiConsole::OnLockAll()
{
    if (m_pMidi != nullptr && m_lockAll.m_hWnd != nullptr) {
        const BOOL bLock = m_lockAll.IsChecked();
        // The model is changed and the document marked only when the button differs from the
        // model's state; the strips' lock fields are refreshed in either case.
        if (bLock != m_pMidi->HasFixedChannels()) {
            m_pMidi->SetFixedChannels(bLock);
            if (CDocument* pDocument = GetOwningDocument())
                pDocument->SetModifiedFlag(TRUE);
        }
    }
    RefreshAllStrips(CTrPlayCtrls::fieldLock, CTrPlayCtrls::fieldLock);
}

// Opens the console or reuses the one already there, which is rebuilt only for a different model.
// The caller doesn't own the result: the console deletes itself in OnClose. Null comes back for a
// null model or when the window can't be created.
CMidiConsole* OpenMidiConsole(CMidi* pMidi)
{
    if (pMidi == nullptr)
        return nullptr;
    CMidiConsole* pConsole = CMidiConsole::GetConsole();
    if (pConsole != nullptr) {
        if (pConsole->GetMidi() != pMidi)
            pConsole->SetMidi(pMidi);
    } else {
        pConsole = new CMidiConsole(pMidi, nullptr);
        if (!pConsole->Create(MAKEINTRESOURCE(CMidiConsole::IDD), nullptr)) {
            // The constructor has already installed the global and the handlers; the delete takes
            // them back, so the next call starts afresh.
            delete pConsole;
            return nullptr;
        }
    }
    pConsole->ShowWindow(SW_SHOW);
    return pConsole;
}

} // namespace tv
