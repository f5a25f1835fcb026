/*
 * Shows a frameless start window with eight command buttons and a footer that describes the button
 * under the mouse. The constructor registers a factory, which composes the footer's resting text
 * and then builds the form; OnInitDialog centres the window and records it in g_pOpenTaskWindow. A
 * mouse click ends the window and posts the command to the event loop. Picking a button,
 * CloseTaskWindow and the destructor clear the recorded pointer, so that it does not outlive the
 * window.
 */
#include "UI/TaskDlg.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "UI/ToolBtn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitLogoQrc()
{
    Q_INIT_RESOURCE(Logo);
}

namespace tv {

namespace {

// Does not own the window. It is null until OnInitDialog has succeeded, and again as soon as the
// window is told to end.
CTaskDlg* g_pOpenTaskWindow = nullptr;

// The task window's icons, themed by command.
constexpr int TASK_ICON_SET = 2;

// pszButton and pszLabel become the object names of the button and its caption, while pszText is
// shown on both and is translated.
struct tagTaskButton {
    const char* pszButton;
    const char* pszLabel;
    const char* pszText;
    UINT nCommand;
    UINT nDescription;   // 0: "Open User Guide"
};

// The order decides the place in the grid: index i goes to row i / 4 and column i % 4. "New Score"
// has index 5, so it stands in the second row, second column.
constexpr tagTaskButton TASK_BUTTONS[] = {
    {"btnOpenRecent", "label_3", "Open recent", ID_OPEN_LAST_FILE, IDS_TASK_OPEN_RECENT},
    {"btnScanMusic", "label_4", "Scan Music", ID_SCAN, IDS_TASK_SCAN_SCORE},
    {"btnBrowseFiles", "label_10", "Browse Files", ID_OPEN_ANY_FILE, IDS_TASK_BROWSE},
    {"btnRecognition", "label_5", "Recognition", ID_RECOGNIZE, IDS_TASK_IMAGE_RECOGNITION},
    {"btnImageEditor", "label_6", "Image Editor", ID_OPEN_IMAGE_FILE, IDS_TASK_IMAGE_EDITOR},
    {"btnNewScore", "label_9", "New Score", ID_FILE_NEW, IDS_TASK_NEW_SCORE},
    {"btnViewMidi", "label_8", "Import MIDI File", ID_OPEN_MIDI_FILE, IDS_TASK_OPEN_MIDI},
    {"btnCustomEdition", "labelCustomEdition", "User Manual", ID_HELP_TABLE_OF_CONTENTS, 0},
};

QString TaskText(const char* pszText)
{
    return QCoreApplication::translate("CTaskDlg", pszText);
}

QString TaskDescription(const tagTaskButton& button)
{
    // An entry with 0 has no string resource, so its description is a translated literal instead.
    return button.nDescription != 0 ? LoadStringResource(button.nDescription).ToQString()
                                    : TaskText("Open User Guide");
}

constexpr const char* TASK_CLOSE_STYLE =
    "QToolButton { border: none; border-radius: 3px; background: #e3ebf7;"
    " image: url(:/icons/task_window/Task_CloseWindow_up.svg); }"
    "QToolButton:hover { image: url(:/icons/task_window/Task_CloseWindow_over.svg); }"
    "QToolButton:pressed { image: url(:/icons/task_window/Task_CloseWindow_down.svg); }";

// One cell of the button grid: the button over its caption.
QVBoxLayout* AddTaskCell(CTaskDlg* pDlg, QWidget* pParent, const tagTaskButton& task)
{
    auto* pCell = new QVBoxLayout;
    // This spacer and its twin at the end share the spare height, which keeps the button and
    // caption in the middle of the cell.
    pCell->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* pButton = new CTVToolBtn(QSize(70, 70), static_cast<int>(task.nCommand), pParent, TASK_ICON_SET, false);
    pButton->setObjectName(task.pszButton);
    pButton->setText(TaskText(task.pszText));
    // Hover events (types 127 and 128) swap the footer.
    pButton->setAttribute(Qt::WA_Hover);
    // The button is the filter's parent, so the filter and the lambdas it holds are destroyed with
    // it.
    auto* pFilter = new LambdaEventFilter(pButton);
    // The description is looked up once, while the form is built, and copied into the handler.
    const QString strDescription = TaskDescription(task);
    pFilter->AddHandler(QEvent::HoverEnter, [pDlg, strDescription](QObject*, QEvent*) {
        pDlg->ShowFooter(strDescription);
        return true;
    });
    pFilter->AddHandler(QEvent::HoverLeave, [pDlg](QObject*, QEvent*) {
        pDlg->ShowFooter(pDlg->GetRestingText());
        return false;
    });
    // A click ends the window first; its command then runs from the event
    // loop, so that the command's own windows do not open over this one.
    const int nCommand = static_cast<int>(task.nCommand);
    pFilter->AddHandler(QEvent::MouseButtonRelease, [pDlg, pButton, nCommand](QObject*, QEvent* pEvent) {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // Only a left release inside an enabled button counts. Pressing a button, dragging off it
        // and letting go therefore starts nothing.
        if (pMouse->button() != Qt::LeftButton || !pButton->isEnabled()
            || !pButton->rect().contains(pMouse->position().toPoint()))
            return false;
        // The release is handled here instead of by the button, so the button's pressed state has
        // to be cleared by hand.
        pButton->setDown(false);
        pDlg->OnTaskClicked();
        TVQtActionManager::Instance()->PostCommand(nCommand);
        return true;
    });
    pButton->installEventFilter(pFilter);
    // The keyboard's click runs the command at once, then ends the window.
    QObject::connect(pButton, &QToolButton::clicked, pParent, [pDlg] { pDlg->OnTaskClicked(); });
    pCell->addWidget(pButton, 0, Qt::AlignHCenter);
    auto* pCaption = new QLabel(TaskText(task.pszText), pParent);
    pCaption->setObjectName(task.pszLabel);
    QFont font = pCaption->font();
    font.setPointSize(9);
    pCaption->setFont(font);
    pCaption->setAlignment(Qt::AlignCenter);
    pCell->addWidget(pCaption);
    pCell->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return pCell;
}

TVQtDialog* BuildTaskForm(CTaskDlg* pDlg)
{
    // The icons must be registered before the style sheets below refer to their ":/icons" paths.
    InitStartWindowResources();
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    // The style sheet's "QDialog#CTaskDlg" selector matches this name; the white border is lost if
    // the two differ.
    pDialog->setObjectName("CTaskDlg");
    pDialog->setWindowTitle(TaskText("Tonvia Task Window"));
    pDialog->resize(658, 460);
    pDialog->setWindowFlag(Qt::FramelessWindowHint);
    // The 4 in the selector is the value of QFrame::HLine, the shape given to both frames below.
    pDialog->setStyleSheet("QDialog#CTaskDlg { border: 3px solid white; } QFrame[frameShape=\"4\"] { color: #dedede; }");
    auto* pLayout = new QVBoxLayout(pForm);
    pLayout->setObjectName("verticalLayout_9");
    pLayout->setSpacing(3);
    pLayout->setContentsMargins(3, 0, 3, 0);

    // The title bar's picture stretched behind it, through Qt's SVG image
    // reader.
    auto* pTitleBackground = new QWidget(pForm);
    pTitleBackground->setObjectName("titleBarBackgroundWidget");
    pTitleBackground->setAttribute(Qt::WA_StyledBackground);
    pTitleBackground->setStyleSheet(
        "QWidget#titleBarBackgroundWidget { border-image: url(:/icons/task_window/TaskWindowTitleBar.svg); }");
    pTitleBackground->setMinimumHeight(77);
    pTitleBackground->setMaximumHeight(110);
    auto* pTitleLayout = new QVBoxLayout(pTitleBackground);
    pTitleLayout->setContentsMargins(0, 0, 0, 0);
    auto* pTitleBar = new QWidget(pTitleBackground);
    pTitleBar->setObjectName("titleBarWidget");
    pTitleBar->setStyleSheet("QWidget#titleBarWidget { image: url(:/icons/task_window/TaskWindowLogo.svg);"
                             " image-position: right; border-top: 3px solid white; }");
    auto* pTitleRow = new QHBoxLayout(pTitleBar);
    auto* pTitle = new QLabel(TaskText("Task Window"), pTitleBar);
    pTitle->setObjectName("label");
    pTitle->setStyleSheet("color: #ececec;");
    pTitleRow->addWidget(pTitle, 0, Qt::AlignTop);
    pTitleRow->addStretch();
    auto* pClose = new QToolButton(pTitleBar);
    pClose->setObjectName("btnClose");
    pClose->setFixedSize(16, 16);
    pClose->setStyleSheet(TASK_CLOSE_STYLE);
    // This ends the window recorded in g_pOpenTaskWindow, not pDlg directly, so it has an effect
    // only after OnInitDialog has recorded one.
    QObject::connect(pClose, &QToolButton::clicked, pForm, [] { CTaskDlg::CloseTaskWindow(); });
    pTitleRow->addWidget(pClose, 0, Qt::AlignTop);
    pTitleLayout->addWidget(pTitleBar);
    pLayout->addWidget(pTitleBackground);
    pLayout->addItem(new QSpacerItem(20, 27, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* pFrame = new QFrame(pForm);
    pFrame->setObjectName("frame");
    pFrame->setFrameShape(QFrame::HLine);
    auto* pGrid = new QGridLayout(pFrame);
    pGrid->setObjectName("gridLayout");
    pGrid->setSpacing(48);
    pGrid->setContentsMargins(94, 28, 93, 26);
    // The bound must equal the number of entries in TASK_BUTTONS: a larger one would read past the
    // table, a smaller one would leave buttons out.
    for (int i = 0; i < 8; ++i)
        pGrid->addLayout(AddTaskCell(pDlg, pFrame, TASK_BUTTONS[i]), i / 4, i % 4);
    pLayout->addWidget(pFrame);
    auto* pLine = new QFrame(pForm);
    pLine->setObjectName("frame_2");
    pLine->setFrameShape(QFrame::HLine);
    pLayout->addWidget(pLine);
    auto* pInfoLayout = new QVBoxLayout;
    pInfoLayout->setObjectName("verticalLayout_10");
    pInfoLayout->setContentsMargins(6, 8, 40, 10);
    auto* pInfo = new QLabel(pDlg->GetRestingText(), pForm);
    // ShowFooter finds the label by this name, and would silently do nothing if it were changed on
    // one side only.
    pInfo->setObjectName("labelInfo");
    pInfo->setStyleSheet("color: #a6a6a6;");
    pInfoLayout->addWidget(pInfo);
    pLayout->addLayout(pInfoLayout);
    return pDialog.release();
}

} // namespace

void InitStartWindowResources()
{
    // The static local makes the registration run on the first call only; the lambda returns a
    // value just so that there is something to initialise.
    static const bool bDone = [] {
        InitLogoQrc();
        return true;
    }();
    (void)bDone;
}

void CentreStartWindow(QWidget* pWindow)
{
    // A window without a screen falls back to the primary one, and with no screen at all it stays
    // where it is.
    const QScreen* pScreen = pWindow->screen() != nullptr ? pWindow->screen() : QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return;
    const QRect screen = pScreen->geometry();
    // Half of the space left over goes before the window: 658 by 460 on a primary screen of 1920
    // by 1080 gives the position 631, 310.
    pWindow->move((screen.width() - pWindow->width()) / 2, (screen.height() - pWindow->height()) / 2);
}

CTaskDlg::CTaskDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] {
        QString strKeys;
        const TVQtActionManager* pCommands = TVQtActionManager::FindInstance();
        // Without an action manager or the command's action, strKeys stays empty and the footer
        // names no shortcut.
        if (const TVQtAction* pAction = pCommands != nullptr ? pCommands->FindAction(ID_TASK_WINDOW) : nullptr)
            strKeys = pAction->shortcut().toString(QKeySequence::PortableText);
        // This has to be set before BuildTaskForm, which reads it for the footer's first text.
        m_strRestingText = TaskText("Open at any time with ") + strKeys;
        return BuildTaskForm(this);
    });
}

CTaskDlg::~CTaskDlg()
{
    // The comparison keeps a window that is destroyed late from clearing the entry of a newer one.
    if (g_pOpenTaskWindow == this)
        g_pOpenTaskWindow = nullptr;
}

void CTaskDlg::CloseTaskWindow()
{
    // The pointer is emptied before the window is ended, so a second call finds null and does
    // nothing.
    if (CTaskDlg* pOpen = std::exchange(g_pOpenTaskWindow, nullptr))
        pOpen->EndDialog(IDCANCEL);
}

CTaskDlg* CTaskDlg::GetOpenTaskWindow()
{
    return g_pOpenTaskWindow;
}

BOOL CTaskDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    CentreStartWindow(m_hWnd);
    // Recorded only after the base class has succeeded, so a dialog that fails to open is never
    // taken for the open one.
    g_pOpenTaskWindow = this;
    return TRUE;
}

void CTaskDlg::ShowFooter(const QString& strText)
{
    // Before the form exists there is no label to change, and the call is ignored.
    if (auto* pInfo = m_hWnd != nullptr ? m_hWnd->findChild<QLabel*>("labelInfo") : nullptr)
        pInfo->setText(strText);
}

void CTaskDlg::OnTaskClicked()
{
    g_pOpenTaskWindow = nullptr;
    // The result 0 differs from the IDCANCEL of CloseTaskWindow, so a picked task can be told from
    // a closed window.
    EndDialog(0);
}

} // namespace tv
