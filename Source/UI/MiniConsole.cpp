/*
 * Lets the user steer and watch the playback of one MIDI model, from a tool window or from widgets
 * on pages that share one console object. Slider and measure box signals go to the console, which
 * moves the model's play controller or sends a tempo word, while the transport methods trigger the
 * active document's own commands. Notices from the play controller come back through a plain
 * listener function and are dropped unless they concern the followed model. Follow must come
 * first, since it sets the model and the ranges that later position updates rely on.
 */
#include "UI/MiniConsole.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/View.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "UI/MainFrame.h"
#include "UI/ToolBoxSlider.h"
#include "UI/ToolBtn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {
namespace {

constexpr QSize TRANSPORT_BUTTON_SIZE{29, 27};
constexpr int TEMPO_MINIMUM = 0;
constexpr int TEMPO_MAXIMUM = 100;
// An immediate engine word.
constexpr DWORD AT_ONCE = static_cast<DWORD>(-1);

// The form of a console widget; fixed at 240 x 45 once built.
struct tagMiniConsoleWidgetForm {
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* layoutConsole = nullptr;
    QHBoxLayout* layoutButtons = nullptr;
    CTVToolBtn* btnRewind = nullptr;
    CTVToolBtn* btnPlay = nullptr;
    CTVToolBtn* btnStop = nullptr;
    CTVMiniConsoleSlider* sliderTempo = nullptr;
    QHBoxLayout* layoutMeasure = nullptr;
    QVBoxLayout* sliderContainer = nullptr;
    CTVToolBoxSlider* sliderMeasure = nullptr;
    QSpinBox* spinBox = nullptr;

    // Widgets are children of the form from the start, while the inner layouts gain an owner when
    // they are added to an outer one. The order of the calls is the order on screen.
    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("CTVMiniConsoleWidget");
        pForm->resize(342, 60);
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setSpacing(5);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        layoutConsole = new QHBoxLayout();
        layoutConsole->setObjectName("layoutConsole");
        layoutConsole->setSpacing(10);
        layoutButtons = new QHBoxLayout();
        layoutButtons->setObjectName("layoutButtons");
        layoutButtons->setSpacing(2);
        // Each call also appends its button to the row, so the buttons stand from left to right in
        // the order of the calls below.
        const auto transportButton = [&](const char* pszName, int nCommand) {
            auto* pButton = new CTVToolBtn(TRANSPORT_BUTTON_SIZE, nCommand, pForm, 0, true);
            pButton->setObjectName(pszName);
            layoutButtons->addWidget(pButton);
            return pButton;
        };
        btnRewind = transportButton("btnRewind", ID_CONSOLE_REWIND);
        btnPlay = transportButton("btnPlay", ID_CONSOLE_PLAY_PAUSE);
        btnStop = transportButton("btnStop", ID_CONSOLE_STOP);
        layoutConsole->addLayout(layoutButtons);
        sliderTempo = new CTVMiniConsoleSlider(pForm);
        sliderTempo->setObjectName("sliderTempo");
        sliderTempo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        sliderTempo->Init(ID_CONSOLE_TEMPO, CSize(29, 20), CSize(120, 26));
        sliderTempo->m_nMinimum = TEMPO_MINIMUM;
        sliderTempo->m_nMaximum = TEMPO_MAXIMUM;
        // Starts at (0 + 100) / 2 = 50, the neutral value, for which MakeTempoScaleWord gives 100
        // over 100.
        sliderTempo->SetPos((TEMPO_MINIMUM + TEMPO_MAXIMUM) / 2, true);
        layoutConsole->addWidget(sliderTempo);
        verticalLayout->addLayout(layoutConsole);

        layoutMeasure = new QHBoxLayout();
        layoutMeasure->setObjectName("layoutMeasure");
        layoutMeasure->setSpacing(10);
        sliderContainer = new QVBoxLayout();
        sliderContainer->setObjectName("sliderContainer");
        sliderContainer->setContentsMargins(0, 5, 0, 0);
        sliderMeasure = new CTVToolBoxSlider(pForm);
        sliderMeasure->setObjectName("sliderMeasure");
        // No range is set here, because it depends on the model; Follow fills it in.
        sliderMeasure->Init(ID_CONSOLE_POSITION, CSize(14, 14), CSize(180, 14));
        sliderContainer->addWidget(sliderMeasure);
        layoutMeasure->addLayout(sliderContainer);
        layoutMeasure->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        spinBox = new QSpinBox(pForm);
        spinBox->setObjectName("spinBox");
        QFont font = spinBox->font();
        font.setPointSize(9);
        spinBox->setFont(font);
        spinBox->setAlignment(Qt::AlignCenter);
        spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spinBox->setStyleSheet("color: black; background: white");
        spinBox->setFixedSize(24, 18);
        layoutMeasure->addWidget(spinBox);
        verticalLayout->addLayout(layoutMeasure);
    }
};

using MiniConsoleWidgetUI = TVQtDialogUIImpl<tagMiniConsoleWidgetForm>;

// The static cast relies on the widget's constructor, which hands its base a MiniConsoleWidgetUI.
// A change of form type there must be made here too.
const tagMiniConsoleWidgetForm& WidgetForm(const CTVMiniConsoleWidget& widget)
{
    return static_cast<const MiniConsoleWidgetUI*>(widget.ui())->form();
}

// The unique_ptr frees a half-built dialog if a step throws; at the end release passes the
// finished one to the caller.
TVQtDialog* BuildMiniConsoleWindow(CTVMiniConsole* pConsole)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pConsole->m_pParentWnd), pConsole);
    pDialog->setObjectName("CTVMiniConsole");
    pDialog->resize(411, 110);
    pDialog->setWindowTitle(QCoreApplication::translate("CTVMiniConsole", "Mini Console"));
    auto* pLayout = new QVBoxLayout(pDialog.get());
    pLayout->setObjectName("verticalLayout");
    pLayout->setContentsMargins(6, 6, 6, 6);
    auto* pWidget = new CTVMiniConsoleWidget(pDialog.get());
    // GetWindowWidget finds the widget by this name, so the two must stay the same.
    pWidget->setObjectName("widget");
    pWidget->setFocusPolicy(Qt::ClickFocus);
    pLayout->addWidget(pWidget);
    return pDialog.release();
}

// Null when there is no main window or it is of another class, so callers have to test the result.
CMainFrame* ConsoleMainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// The document of the active view when it is a score document, else null.
CDocument* ActiveScoreDocument()
{
    // Each step passes a null on, so a missing frame, child window, view or document ends in null
    // without a special case.
    auto* pFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* pChild = pFrame != nullptr ? pFrame->MDIGetActive() : nullptr;
    CView* pView = pChild != nullptr ? pChild->GetActiveView() : nullptr;
    CDocument* pDocument = pView != nullptr ? pView->GetDocument() : nullptr;
    return dynamic_cast<CScoreDocument*>(pDocument) != nullptr ? pDocument : nullptr;
}

void RunDocumentCommand(UINT nCommand)
{
    // Without an active score document the command is dropped, even if an action for it exists.
    if (ActiveScoreDocument() == nullptr)
        return;
    if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nCommand)))
        pAction->trigger();
}

// A plain function has no console of its own, so it asks the main frame for the current one at
// each notice. A transport notice is turned into a play state hint, which also refreshes the play
// button; other codes just move the position.
void OnControllerNotice(CMidi* pMidi, int nCode)
{
    CMainFrame* pFrame = ConsoleMainFrame();
    if (pFrame == nullptr || pFrame->GetMiniConsole() == nullptr)
        return;
    if (nCode == CMidiPlayController::NOTIFY_TRANSPORT)
        pFrame->GetMiniConsole()->OnDocumentHint(pMidi->GetDocument(), HINT_PLAY_STATE);
    else
        pFrame->GetMiniConsole()->OnPlayPosition(pMidi);
}

} // namespace

// The body reads the form's widgets, so the form has to be built by the base initializer. The
// connections drop the slider's first argument and pass on the new value as the widget's own
// signals.
CTVMiniConsoleWidget::CTVMiniConsoleWidget(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new MiniConsoleWidgetUI(), this)
{
    setFixedSize(240, 45);
    const tagMiniConsoleWidgetForm& form = WidgetForm(*this);
    connect(form.sliderTempo, &CTVToolBoxSlider::ValueChanged, this,
            [this](int, int nNew) { Q_EMIT tempoChanged(nNew); });
    connect(form.sliderMeasure, &CTVToolBoxSlider::ValueChanged, this,
            [this](int, int nNew) { Q_EMIT measureTimeChanged(nNew); });
    connect(form.spinBox, &QSpinBox::valueChanged, this, [this](int nValue) { Q_EMIT measureNumberChanged(nValue); });
}

CTVMiniConsoleSlider* CTVMiniConsoleWidget::GetTempoSlider() const
{
    return WidgetForm(*this).sliderTempo;
}

CTVToolBoxSlider* CTVMiniConsoleWidget::GetPositionSlider() const
{
    return WidgetForm(*this).sliderMeasure;
}

QSpinBox* CTVMiniConsoleWidget::GetMeasureBox() const
{
    return WidgetForm(*this).spinBox;
}

CTVMiniConsole::CTVMiniConsole(CWnd* pParent) : CDialog(pParent)
{
    // The factory is registered here because it must be known before CreateModeless asks for the
    // window.
    RegisterDialogFactory(this, [this] { return BuildMiniConsoleWindow(this); });
    CMidiPlayController::SetListener(&OnControllerNotice);
}

CTVMiniConsole::~CTVMiniConsole() = default;

BOOL CTVMiniConsole::CreateModeless()
{
    return Create(MAKEINTRESOURCE(static_cast<UINT>(m_nIDTemplate)), nullptr);
}

BOOL CTVMiniConsole::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set while the window is still hidden, because Qt hides a widget whose window flags change.
    m_hWnd->setWindowFlag(Qt::Tool, true);
    m_hWnd->setFixedSize(m_hWnd->size());
    FilterQtEvents({QEvent::Show, QEvent::Hide});
    // The window's widget is made by the dialog factory and not by AddWidget, so it is connected
    // here. It also takes over the enabled state, which may have been set before the window
    // existed.
    if (CTVMiniConsoleWidget* pWidget = GetWindowWidget()) {
        Connect(pWidget);
        pWidget->setEnabled(m_bEnabled);
    }
    return TRUE;
}

void CTVMiniConsole::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    IPropertiesOwner* pSettings = GetSettings();
    if (bShow) {
        const std::vector<BYTE> stored =
            pSettings != nullptr ? pSettings->GetBinary(PROPERTY_MINI_CONSOLE_GEOMETRY) : std::vector<BYTE>();
        // With nothing stored yet, the window keeps its default placement.
        if (!stored.empty())
            m_hWnd->restoreGeometry(
                QByteArray(reinterpret_cast<const char*>(stored.data()), static_cast<int>(stored.size())));
        return;
    }
    if (pSettings != nullptr) {
        const QByteArray geometry = m_hWnd->saveGeometry();
        pSettings->SetBinary(PROPERTY_MINI_CONSOLE_GEOMETRY, std::vector<BYTE>(geometry.begin(), geometry.end()));
    }
    // The user can close the window without going through SetVisible, so the flag and the page
    // widgets are put right here. After SetVisible(false) this repeats the same state and changes
    // nothing.
    m_bVisible = false;
    ShowPageWidgets(true);
}

// The parent owns the widget and the console keeps a QPointer, which turns null when the page
// deletes it. A new widget takes the enabled state at once, but its range and position come with
// the next Follow and UpdatePosition.
CTVMiniConsoleWidget* CTVMiniConsole::AddWidget(QWidget* pParent)
{
    auto* pWidget = new CTVMiniConsoleWidget(pParent);
    Connect(pWidget);
    pWidget->setEnabled(m_bEnabled);
    m_widgets.emplace_back(pWidget);
    return pWidget;
}

// The widget is the context object, so the connections end when it is deleted. The lambdas hold a
// bare console pointer, so the console must outlive the widgets it connects.
void CTVMiniConsole::Connect(CTVMiniConsoleWidget* pWidget)
{
    QObject::connect(pWidget, &CTVMiniConsoleWidget::tempoChanged, pWidget,
                     [this](int nValue) { OnTempoChanged(nValue); });
    QObject::connect(pWidget, &CTVMiniConsoleWidget::measureTimeChanged, pWidget,
                     [this](int nTick) { MoveToTick(nTick); });
    QObject::connect(pWidget, &CTVMiniConsoleWidget::measureNumberChanged, pWidget,
                     [this](int nMeasure) { OnMeasureNumberChanged(nMeasure); });
}

CTVMiniConsoleWidget* CTVMiniConsole::GetWindowWidget() const
{
    return m_hWnd != nullptr ? m_hWnd->findChild<CTVMiniConsoleWidget*>("widget") : nullptr;
}

std::vector<CTVMiniConsoleWidget*> CTVMiniConsole::GetPageWidgets() const
{
    std::vector<CTVMiniConsoleWidget*> widgets;
    for (const QPointer<CTVMiniConsoleWidget>& pWidget : m_widgets) {
        // Entries of deleted widgets stay in the list as null pointers and are skipped here.
        if (pWidget != nullptr)
            widgets.push_back(pWidget);
    }
    return widgets;
}

std::vector<CTVMiniConsoleWidget*> CTVMiniConsole::AllWidgets() const
{
    std::vector<CTVMiniConsoleWidget*> widgets = GetPageWidgets();
    if (CTVMiniConsoleWidget* pWindowWidget = GetWindowWidget())
        widgets.push_back(pWindowWidget);
    return widgets;
}

void CTVMiniConsole::ShowPageWidgets(bool bShow)
{
    for (CTVMiniConsoleWidget* pWidget : GetPageWidgets())
        pWidget->setVisible(bShow);
}

void CTVMiniConsole::SetEnabled(bool bEnabled)
{
    // The flag is kept as well as applied, since OnUpdateCommand reads it and widgets made later
    // start from it.
    m_bEnabled = bEnabled;
    for (CTVMiniConsoleWidget* pWidget : AllWidgets())
        pWidget->setEnabled(bEnabled);
}

void CTVMiniConsole::SetVisible(bool bVisible)
{
    // Set before the window changes, as ShowWindow can call OnShowWindow, which writes the flag
    // too. Before the window exists, just the flag and the page widgets change.
    m_bVisible = bVisible;
    if (m_hWnd != nullptr)
        ShowWindow(bVisible ? SW_SHOW : SW_HIDE);
    ShowPageWidgets(!bVisible);
}

void CTVMiniConsole::OnRewind()
{
    RunDocumentCommand(ID_DOCUMENT_REWIND);
}

void CTVMiniConsole::OnStop()
{
    RunDocumentCommand(ID_DOCUMENT_STOP);
}

void CTVMiniConsole::OnPlayPause()
{
    RunDocumentCommand(ID_DOCUMENT_PLAY_PAUSE);
}

void CTVMiniConsole::OnUpdateCommand(CCmdUI* pCmdUI)
{
    const bool bScore = ActiveScoreDocument() != nullptr;
    // Three conditions must hold together: a score document is active, the command is not Record,
    // and the console is enabled.
    pCmdUI->Enable(bScore && pCmdUI->m_nID != ID_CONSOLE_RECORD && m_bEnabled);
}

void CTVMiniConsole::Follow(CMidi* pMidi)
{
    // Stored before the measures are worked out, because MeasureOfTick reads this member. With
    // null the widgets keep their last ranges, but later hints and moves are ignored.
    m_pMidi = pMidi;
    if (pMidi == nullptr)
        return;
    const int nStart = pMidi->GetPlayRangeStartTick();
    const int nEnd = pMidi->GetPlayRangeEndTick();
    const int nFirstMeasure = MeasureOfTick(nStart);
    const int nLastMeasure = MeasureOfTick(nEnd);
    for (CTVMiniConsoleWidget* pWidget : AllWidgets()) {
        CTVToolBoxSlider* pSlider = pWidget->GetPositionSlider();
        pSlider->m_nMinimum = nStart;
        pSlider->m_nMaximum = nEnd;
        // A new range can clamp the box's value and emit valueChanged, which would move the
        // playback position through MoveToTick. The blocker prevents that.
        const QSignalBlocker blocker(pWidget->GetMeasureBox());
        // Model measures count from 0 and the box from 1, so a play range over measures 0 to 7
        // gives a box from 1 to 8.
        pWidget->GetMeasureBox()->setRange(nFirstMeasure + 1, nLastMeasure + 1);
    }
}

void CTVMiniConsole::OnDocumentHint(CScoreDocument* pDocument, int nHint)
{
    CMidi* pMidi = pDocument != nullptr ? pDocument->GetLinkedMidi() : nullptr;
    // Hints of other documents arrive here too; just those whose linked model is the followed one
    // pass.
    if (nHint != HINT_PLAY_STATE || pMidi == nullptr || pMidi != m_pMidi)
        return;
    // Without a play controller there is no position to read, so the widgets keep what they show.
    // A negative position is shown as tick 0.
    if (pMidi->HasPlayController())
        UpdatePosition(std::max(pMidi->GetPlayController(FALSE)->GetPosition(), 0));
    if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(ID_CONSOLE_PLAY_PAUSE)) {
        pAction->setCheckable(true);
        // Paused playback shows the button unchecked, just like stopped playback.
        pAction->setChecked(pMidi->IsPlaying() && !pMidi->IsPaused());
    }
}

void CTVMiniConsole::OnPlayPosition(CMidi* pMidi)
{
    // Notices from a model that is not followed are dropped, so a second document cannot move the
    // sliders.
    if (pMidi != nullptr && pMidi == m_pMidi && pMidi->HasPlayController())
        UpdatePosition(std::max(pMidi->GetPlayController(FALSE)->GetPosition(), 0));
}

int CTVMiniConsole::MeasureOfTick(int nTick) const
{
    // Stays 0, the first measure, when no model is followed. The beat is needed for the call and
    // then discarded.
    int nMeasure = 0;
    int nBeat = 0;
    if (m_pMidi != nullptr)
        m_pMidi->TickToPosition(nTick, nMeasure, nBeat, nullptr);
    return nMeasure;
}

void CTVMiniConsole::UpdatePosition(int nTick)
{
    const int nMeasure = MeasureOfTick(nTick);
    for (CTVMiniConsoleWidget* pWidget : AllWidgets()) {
        pWidget->GetPositionSlider()->SetPos(nTick, true);
        // Without the blocker, setValue would come back through OnMeasureNumberChanged and
        // MoveToTick, and the exact tick would be replaced by the start of its measure.
        const QSignalBlocker blocker(pWidget->GetMeasureBox());
        pWidget->GetMeasureBox()->setValue(nMeasure + 1);
    }
    m_nCurrentMeasure = nMeasure;
}

void CTVMiniConsole::MoveToTick(int nTick)
{
    // While the model plays, a drag is ignored and the next position notice sets the widgets
    // again.
    if (m_pMidi == nullptr || m_pMidi->IsPlaying())
        return;
    UpdatePosition(nTick);
    // UpdatePosition has just set m_nCurrentMeasure, so it must run first. With even measures of
    // 1920 ticks, tick 2500 lies in measure 1: the box shows 2 and playback moves to tick 1920.
    m_pMidi->GetPlayController(FALSE)->MoveTo(m_pMidi->PositionToTick(m_nCurrentMeasure, 0, 0));
}

void CTVMiniConsole::OnMeasureNumberChanged(int nMeasure)
{
    // The box counts from 1, so a 3 typed there leads to the first tick of measure 2 of the model.
    if (m_pMidi != nullptr)
        MoveToTick(m_pMidi->PositionToTick(nMeasure - 1, 0, 0));
}

void CTVMiniConsole::OnTempoChanged(int nValue)
{
    // The word goes out whether or not a model is followed, since the scale is not tied to one.
    MidiMessageLocked(MakeTempoScaleWord(nValue, TEMPO_MINIMUM, TEMPO_MAXIMUM), AT_ONCE);
}

DWORD MakeTempoScaleWord(int nValue, int nMinimum, int nMaximum)
{
    // Below the middle the numerator grows, above it the denominator, each from 100 to 300. Over 0
    // to 100, value 0 gives 300 over 100, 25 gives 200 over 100, 50 gives 100 over 100 and 75
    // gives 100 over 200.
    const int nMiddle = (nMinimum + nMaximum) / 2;
    int nNumerator = 100;
    int nDenominator = 100;
    if (nValue < nMiddle)
        nNumerator = 100 + 200 * (nMiddle - nValue + nMinimum) / (nMiddle - nMinimum);
    else if (nValue > nMiddle)
        nDenominator = 100 + 200 * (nValue - nMiddle) / (nMaximum - nMiddle);
    // The denominator takes bits 12 to 23 and the numerator bits 0 to 11; 300 fits easily in 12
    // bits. Value 0 in a range of 0 to 100 gives 0x9D06412C, and value 100 gives 0x9D12C064.
    return 0x9D000000u | (static_cast<DWORD>(nDenominator) & 0xFFF) << 12 | (static_cast<DWORD>(nNumerator) & 0xFFF);
}

// Without a console the call has no effect and the model is not remembered, so it must be repeated
// once a console exists.
void SetMiniConsoleMidi(CMidi* pMidi)
{
    if (CMainFrame* pFrame = ConsoleMainFrame(); pFrame != nullptr && pFrame->GetMiniConsole() != nullptr)
        pFrame->GetMiniConsole()->Follow(pMidi);
}

CMidi* GetMiniConsoleMidi()
{
    CMainFrame* pFrame = ConsoleMainFrame();
    // Null means either that there is no console or that it follows no model; the caller cannot
    // tell which.
    return pFrame != nullptr && pFrame->GetMiniConsole() != nullptr ? pFrame->GetMiniConsole()->GetMidi() : nullptr;
}

void OnMiniConsoleDocumentHint(CTVMiniConsole* pConsole, CScoreDocument* pDocument, int nHint)
{
    // Accepts a null console, so callers can pass on their pointer untested.
    if (pConsole != nullptr)
        pConsole->OnDocumentHint(pDocument, nHint);
}

} // namespace tv
