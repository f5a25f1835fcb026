/*
 * Edits the jukebox's file list in place and then hands over to the floating player. The button
 * handlers change the vector that GetFiles returns and call FillPlaylist, which rebuilds the list
 * box from it, so a row number is also an index into the vector. DoDataExchange carries the pause
 * between slider and jukebox. From OnInitDialog until StopListening the dialog listens to the
 * playback, which keeps the play button's state current. RunJukebox ties dialog and player
 * together.
 */
#include "MIDI/Editor/JukeboxDialog.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/QtDialog.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "MIDI/Editor/JukeboxFloating.h"
#include "MIDI/Jukebox.h"
#include "UI/DialogItem.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>

#include <memory>
#include <utility>

namespace tv {

namespace {

using Playlist = CJukeboxDialog;

QString JukeboxDialogText(const char* pszText)
{
    return QCoreApplication::translate("CJukeboxDialog", pszText);
}

QPushButton* AddJukeboxListButton(CJukeboxDialog* pDlg, QWidget* pForm, const char* pszName, int nID,
                                  const char* pszText, void (CJukeboxDialog::*pfnHandler)())
{
    auto* pButton = NamedDialogItem(new QPushButton(JukeboxDialogText(pszText), pForm), pszName, nID,
                                    CONTROL_KIND_BUTTON);
    // Qt makes push buttons in a dialog auto-default, so Enter could press this one; switching
    // that off leaves Enter to the button box.
    pButton->setAutoDefault(false);
    // The form is the connection's context, so the connection ends with the form. The handlers are
    // virtual, so an override in a derived class is the one called.
    QObject::connect(pButton, &QPushButton::clicked, pForm, [pDlg, pfnHandler] { (pDlg->*pfnHandler)(); });
    return pButton;
}

TVQtDialog* BuildJukeboxDialogForm(CJukeboxDialog* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CJukeboxDialog");
    pDialog->setWindowTitle(JukeboxDialogText("Jukebox"));
    pDialog->resize(642, 350);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    pGrid->addWidget(AddJukeboxListButton(pDlg, pForm, "add", Playlist::IDC_ADD, "Add a file", &Playlist::OnAddFile),
                     0, 0);
    pGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName("horizontalLayout");
    pRow->addWidget(AddJukeboxListButton(pDlg, pForm, "moveup", Playlist::IDC_MOVE_UP, "Move up", &Playlist::OnMoveUp));
    pRow->addWidget(
        AddJukeboxListButton(pDlg, pForm, "movedown", Playlist::IDC_MOVE_DOWN, "Move down", &Playlist::OnMoveDown));
    pRow->addWidget(AddJukeboxListButton(pDlg, pForm, "remove", Playlist::IDC_REMOVE, "Remove", &Playlist::OnRemove));
    pGrid->addLayout(pRow, 0, 2);
    // Seven columns wide, to cover columns 0 to 6 that the pause row below uses.
    pGrid->addWidget(
        NamedDialogItem(new QListWidget(pForm), "listWidget", Playlist::IDC_PLAYLIST, CONTROL_KIND_LIST_BOX), 1, 0, 1, 7);
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CJukeboxDialog", "static0", "Playlist"), 2, 0);
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CJukeboxDialog", "static1", "Pause between files:"), 2, 2);
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CJukeboxDialog", "static2", "0"), 2, 3);
    auto* pSlider = NamedDialogItem(new QSlider(Qt::Horizontal, pForm), "pauseSlider", Playlist::IDC_PAUSE,
                                    CONTROL_KIND_SLIDER);
    pSlider->setRange(0, Playlist::MAX_PAUSE_SECONDS);
    pGrid->addWidget(pSlider, 2, 4);
    // The label is fixed text: it has to change together with MAX_PAUSE_SECONDS.
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CJukeboxDialog", "static3", "5"), 2, 5);
    pGrid->addWidget(AddMidiDialogLabel(pForm, "CJukeboxDialog", "static4", "seconds"), 2, 6);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    // Only the captions change; the buttons keep their Ok and Cancel roles, and RunJukebox tests
    // for IDOK.
    pButtons->button(QDialogButtonBox::Ok)->setText(JukeboxDialogText("Play this list"));
    pButtons->button(QDialogButtonBox::Cancel)->setText(JukeboxDialogText("Close Jukebox"));
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 3, 4, 1, 3);
    return pDialog.release();
}

} // namespace

CJukeboxDialog::CJukeboxDialog(CWnd* pParent) : CDialog(IDD, pParent)
{
    CJukebox* pJukebox = GetJukebox(true);
    // Read before the form exists, so that the first data exchange can put it on the slider.
    m_nPause = pJukebox != nullptr ? pJukebox->GetPauseSeconds() : CJukebox::DEFAULT_PAUSE_SECONDS;
    RegisterDialogFactory(this, [this] { return BuildJukeboxDialogForm(this); });
}

CJukeboxDialog::~CJukeboxDialog()
{
    // Covers a dialog that goes without OnOK or OnCancel; the playback must not keep a pointer to
    // a destroyed listener.
    StopListening();
}

void CJukeboxDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        // The list box has to be attached first, since FillPlaylist returns at once while
        // m_playlist has no window.
        DDX_Control(pDX, IDC_PLAYLIST, m_playlist);
        FillPlaylist(-1);
        DDX_Control(pDX, IDOK, m_playButton);
        DDX_Slider(pDX, IDC_PAUSE, m_nPause);
        return;
    }
    DDX_Slider(pDX, IDC_PAUSE, m_nPause);
    DDV_MinMaxInt(pDX, m_nPause, 0, MAX_PAUSE_SECONDS);
    // Only the saving direction gets here, so moving the slider alone does not change the
    // jukebox's pause.
    if (CJukebox* pJukebox = GetJukebox(false))
        pJukebox->SetPauseSeconds(m_nPause);
}

BOOL CJukeboxDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Registered after the base class has set up the dialog, so that notifications find the
    // controls in place.
    if (CMidiPlayback* pPlayback = CMidiPlayback::GetInstance())
        pPlayback->AddListener(this);
    // Playback may already be running, and no start notification would come for it.
    UpdatePlayButton();
    return TRUE;
}

void CJukeboxDialog::StopListening()
{
    if (CMidiPlayback* pPlayback = CMidiPlayback::GetInstance())
        pPlayback->RemoveListener(this);
}

void CJukeboxDialog::UpdatePlayButton()
{
    const CMidiPlayback* pPlayback = CMidiPlayback::GetInstance();
    // Without a playback object nothing can be playing, so the button is enabled.
    if (m_playButton.m_hWnd != nullptr)
        m_playButton.EnableWindow(pPlayback == nullptr || !pPlayback->IsPlaying());
}

void CJukeboxDialog::OnPlaybackStarted(bool)
{
    // The argument is not used: the button follows what IsPlaying says at this moment.
    UpdatePlayButton();
}

void CJukeboxDialog::OnPlaybackStopped()
{
    UpdatePlayButton();
}

void CJukeboxDialog::FillPlaylist(int nSelection)
{
    CJukebox* pJukebox = GetJukebox(false);
    if (m_playlist.m_hWnd == nullptr || pJukebox == nullptr)
        return;
    // Clearing the list also loses the selection, which is why callers pass in the row to select.
    m_playlist.ResetContent();
    for (UINT i = 0; i < pJukebox->GetFiles().size(); ++i)
        m_playlist.AddString(pJukebox->GetFileName(i));
    if (nSelection != -1)
        m_playlist.SetCurSel(nSelection);
}

void CJukeboxDialog::OnAddFile()
{
    CJukebox* pJukebox = GetJukebox(false);
    if (pJukebox == nullptr)
        return;
    // New files go to the end, so the old index still names the same file after the refill.
    const int nSelection = m_playlist.GetCurSel();
    const QStringList paths = TVQtFileDialog::GetOpenFileNames(
        FILE_TYPE_ALL | FILE_TYPE_ZUZ | FILE_TYPE_MIDI | FILE_TYPE_MUSICXML, FILE_TYPE_ZUZ, QString());
    // A cancelled file dialog gives no paths, and the list is only rebuilt. Paths are stored as
    // UTF-8.
    for (const QString& strPath : paths)
        pJukebox->GetFiles().emplace_back(strPath.toUtf8().constData());
    FillPlaylist(nSelection);
}

void CJukeboxDialog::OnMoveUp()
{
    CJukebox* pJukebox = GetJukebox(false);
    const int nSelection = m_playlist.GetCurSel();
    // The test for 0 or less covers both no selection (-1) and the first row, which has nothing
    // above it.
    if (pJukebox == nullptr || nSelection <= 0 || nSelection >= static_cast<int>(pJukebox->GetFiles().size()))
        return;
    std::swap(pJukebox->GetFiles()[static_cast<size_t>(nSelection)],
              pJukebox->GetFiles()[static_cast<size_t>(nSelection - 1)]);
    // The selection follows the file: row 2 changes places with row 1, and row 1 is then selected.
    // Repeated clicks keep moving the same file.
    FillPlaylist(nSelection - 1);
}

void CJukeboxDialog::OnMoveDown()
{
    CJukebox* pJukebox = GetJukebox(false);
    const int nSelection = m_playlist.GetCurSel();
    // With three files, row 2 gives 2 + 1 = 3 and stops here, as there is no row below it.
    if (pJukebox == nullptr || nSelection < 0 || nSelection + 1 >= static_cast<int>(pJukebox->GetFiles().size()))
        return;
    std::swap(pJukebox->GetFiles()[static_cast<size_t>(nSelection)],
              pJukebox->GetFiles()[static_cast<size_t>(nSelection + 1)]);
    FillPlaylist(nSelection + 1);
}

void CJukeboxDialog::OnRemove()
{
    CJukebox* pJukebox = GetJukebox(false);
    const int nSelection = m_playlist.GetCurSel();
    if (pJukebox == nullptr || nSelection < 0 || nSelection >= static_cast<int>(pJukebox->GetFiles().size()))
        return;
    // The files behind it move up by one index, so the list is rebuilt and no row is selected.
    pJukebox->GetFiles().erase(pJukebox->GetFiles().begin() + nSelection);
    FillPlaylist(-1);
}

void CJukeboxDialog::OnOK()
{
    // Done before the base class ends the dialog, so that no playback notification reaches it
    // while it closes.
    StopListening();
    CDialog::OnOK();
}

void CJukeboxDialog::OnCancel()
{
    StopListening();
    CDialog::OnCancel();
}

void RunJukebox()
{
    // With false this only asks for an open player and never makes one.
    if (CJukeboxFloating* pFloating = GetJukeboxFloating(false, nullptr)) {
        pFloating->BringWindowToTop();
        return;
    }
    CJukeboxDialog dialog(nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    // The player is made only now, after the modal dialog has ended; its first show is what starts
    // the list.
    if (CJukeboxFloating* pFloating = GetJukeboxFloating(true, AfxGetMainWnd()))
        pFloating->ShowWindow(SW_SHOW);
}

} // namespace tv
