// The score view's note editor commands: the palette tools, the letter keys,
// the hidden-symbols entry mode, the voices and their colouring, and the
// graphical controllers.

#include "Score/View/Tonvia4View.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApp.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Score.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/ScoreViewHost.h"
#include "Settings/PropertiesOwner.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tv {
namespace {

constexpr UINT PROPERTY_HIDDEN_SYMBOLS_HINT = 1061;
constexpr UINT PROPERTY_FIRST_VOICE_COLOUR = 1554;
constexpr UINT PROPERTY_LYRICS_HIDDEN = 8247;
constexpr int IDM_SET_VOICE = 64754;
constexpr UINT KEY_SHIFT = 16;

void EnableNoteEditorCommand(CTonvia4View*, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

// A Win32 colour value (0x00BBGGRR) as a Qt colour.
QColor NoteEditorColourOf(DWORD dwColour)
{
    // The lowest byte is red, so 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(dwColour & 0xFF), static_cast<int>((dwColour >> 8) & 0xFF),
                  static_cast<int>((dwColour >> 16) & 0xFF));
}

} // namespace

// Binds each command to a handler and to an update function that sets its enabled and checked
// state. Loop variables are captured by value, since both are called after this method has
// returned. Several loops walk ID ranges, so the IDs between the two ends must stay contiguous.
void CTonvia4View::RegisterNoteEditorCommands(TVQtActionManager& manager)
{
    for (int nID = CToolPaletteState::FIRST_TOOL; nID <= ID_PALETTE_LAST; ++nID) {
        const UINT nTool = static_cast<UINT>(nID);
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, nID, [nTool](CTonvia4View* pView) { pView->OnSelectPaletteTool(nTool); },
            [nTool](CTonvia4View* pView, CCmdUI* pCmdUI) { pView->OnUpdateSelectPaletteTool(nTool, pCmdUI); });
    }
    // This command's ID differs from its tool number, so both the handler and the update function
    // pass TOOL_PROGRAM_CHANGE and not the command ID.
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_PROGRAM_CHANGE),
        [](CTonvia4View* pView) { pView->OnSelectPaletteTool(TOOL_PROGRAM_CHANGE); },
        [](CTonvia4View* pView, CCmdUI* pCmdUI) { pView->OnUpdateSelectPaletteTool(TOOL_PROGRAM_CHANGE, pCmdUI); });

    // These handlers take no arguments and their commands are enabled at all times, so a table of
    // member pointers with one shared update function is enough.
    const std::pair<UINT, void (CTonvia4View::*)()> keys[] = {
        {ID_KEY_INSERT, &CTonvia4View::OnInsertKey},
        {ID_KEY_DELETE_BY_GROUP, &CTonvia4View::OnDeleteByGroupKey},
        {ID_KEY_BEAM, &CTonvia4View::OnBeamKey},
        {ID_KEY_DOT, &CTonvia4View::OnDotKey},
        {ID_KEY_MULTIPLE_TIE, &CTonvia4View::OnMultipleTieKey},
        {ID_KEY_CLUSTER, &CTonvia4View::OnClusterKey},
        {static_cast<UINT>(IDCANCEL), &CTonvia4View::OnCancelTools},
        {ID_VOICE_VISIBILITY, &CTonvia4View::OnVoiceVisibility},
    };
    for (const auto& [nID, pfnHandler] : keys) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [pfnHandler](CTonvia4View* pView) { (pView->*pfnHandler)(); },
            &EnableNoteEditorCommand);
    }
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_HIDDEN_SYMBOLS), [](CTonvia4View* pView) { pView->OnHiddenSymbolsMode(); },
        [](CTonvia4View*, CCmdUI* pCmdUI) {
            pCmdUI->Enable(TRUE);
            pCmdUI->SetRadio(GetToolPaletteState().HasMode(CToolPaletteState::MODE_SHOW_HIDDEN));
        });

    for (UINT nID = ID_BLACK_VOICES; nID <= ID_COLOR_BY_PART; ++nID) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [nID](CTonvia4View* pView) { pView->OnVoiceColouring(nID); },
            [nID](CTonvia4View*, CCmdUI* pCmdUI) {
                pCmdUI->Enable(TRUE);
                // The stored colouring is the distance of the command from ID_BLACK_VOICES, which
                // ties the order of these IDs to the saved setting.
                pCmdUI->SetRadio(GetVoiceColouring() == nID - ID_BLACK_VOICES);
            });
    }
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_VOICE_COLOR), [](CTonvia4View* pView) { pView->OnVoiceColorMenu(); },
        [](CTonvia4View*, CCmdUI* pCmdUI) {
            // The colour menu is offered only while the colouring value is 1. In the other
            // colourings the command is disabled.
            pCmdUI->Enable(GetVoiceColouring() == 1);
            pCmdUI->SetCheck(GetToolPaletteState().HasMode(CToolPaletteState::MODE_PLAIN_ARROW));
        });
    for (UINT nID = ID_SET_VOICE_FIRST; nID <= ID_SET_VOICE_LAST; ++nID) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [nID](CTonvia4View* pView) { pView->OnSetVoice(nID); },
            // The fifth voice has no button or menu entry: it stays off.
            [nID](CTonvia4View*, CCmdUI* pCmdUI) { pCmdUI->Enable(nID != ID_SET_VOICE_LAST); });
    }

    // The display mode is the ID's distance from ID_CONTROLLERS_INVISIBLE, so reordering these IDs
    // would change which mode each command selects. Without a context the commands are disabled
    // and none is marked.
    for (UINT nID = ID_CONTROLLERS_INVISIBLE; nID <= ID_CONTROLLERS_LINE_VIEW; ++nID) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [nID](CTonvia4View* pView) { pView->OnControllerDisplay(nID); },
            [nID](CTonvia4View* pView, CCmdUI* pCmdUI) {
                const CScoreContext* pContext = pView->GetContext();
                pCmdUI->Enable(pContext != nullptr);
                pCmdUI->SetRadio(pContext != nullptr &&
                                 pContext->GetControllerDisplay() == static_cast<int>(nID - ID_CONTROLLERS_INVISIBLE));
            });
    }
    for (const UINT nID : {ID_CONTROLLERS_VELOCITY, ID_CONTROLLERS_TEMPO}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [nID](CTonvia4View* pView) { pView->OnControllerKind(nID); },
            [nID](CTonvia4View* pView, CCmdUI* pCmdUI) {
                const CScoreContext* pContext = pView->GetContext();
                pCmdUI->Enable(pContext != nullptr);
                // Tempo is marked only when controllers are shown and the velocity overlay is not,
                // so the two buttons are never lit together.
                pCmdUI->SetRadio(pContext != nullptr && (nID == ID_CONTROLLERS_VELOCITY ? pContext->ShowsVelocityOverlay()
                                                                                         : (pContext->IsControllerShown() && !pContext->ShowsVelocityOverlay())));
            });
    }
}

void CTonvia4View::ConnectModeTabHook(TVQtActionManager& manager)
{
    // The single-letter keys of the note editor bring its page to the front;
    // Unify Signatures is connected twice.
    const UINT letterKeys[] = {ID_KEY_BEAM,       ID_BEAM_NOTES,          ID_KEY_INSERT,     ID_KEY_DOT,
                               ID_HALF_BEAM_DIRECTION, ID_DELETE_ARTICULATIONS, ID_SPLIT_VOICES, static_cast<UINT>(TOOL_BARLINE),
                               ID_SWAP_STEMS,     ID_MODE_SELECT,         ID_FLIP_STEM,      ID_UNIFY_SIGNATURES,
                               ID_UNIFY_SIGNATURES, ID_KEY_MULTIPLE_TIE,  ID_KEY_DELETE_BY_GROUP, ID_VERTICAL_ALIGNMENT,
                               ID_KEY_CLUSTER};
    for (const UINT nID : letterKeys) {
        // IDs without an action are passed over, so the actions must exist before this method
        // runs. The action is also the context object of the connection, which therefore ends with
        // it.
        if (TVQtAction* pAction = manager.FindAction(static_cast<int>(nID))) {
            QObject::connect(pAction, &QAction::triggered, pAction, []() {
                // The host is looked up on each trigger rather than captured, so a host that
                // appears or goes away later is handled.
                if (IScoreViewHost* pHost = GetScoreViewHost())
                    pHost->ShowNoteEditorPage();
            });
        }
    }
}

// Picking a tool also switches to insert mode and closes an open text editor. The recent list is
// pushed only after the tool and mode are set, and its bar is refreshed after the push, so each
// step works on the result of the one before.
void CTonvia4View::OnSelectPaletteTool(UINT nID)
{
    CToolPaletteState& tools = GetToolPaletteState();
    tools.SelectTool(static_cast<int>(nID));
    tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
    if (m_pContext && m_pContext->HasTextEditor())
        m_pContext->CloseTextEditor(TRUE);
    tools.PushRecent();
    tools.RefreshRecentToolsBar(FALSE);
    if (IScoreViewHost* pHost = GetScoreViewHost())
        pHost->OnPaletteToolSelected(static_cast<int>(nID));
    UpdateToolCursor(FALSE);
}

void CTonvia4View::OnUpdateSelectPaletteTool(UINT nID, CCmdUI* pCmdUI) const
{
    const CToolPaletteState& tools = GetToolPaletteState();
    const int nTool = static_cast<int>(nID);
    // Numbers outside the palette have no flags to look up, so they are turned off before
    // GetToolFlags is reached.
    if (!CToolPaletteState::IsPaletteTool(nTool)) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    const BYTE bFlags = tools.GetToolFlags(nTool);
    const bool bAvailable = (bFlags & CToolPaletteState::TOOL_ENABLED) != 0;
    // A tool that is selected but not enabled shows no check mark. Print preview, in contrast,
    // disables the button and leaves its check mark alone.
    pCmdUI->SetCheck(bAvailable && (bFlags & CToolPaletteState::TOOL_SELECTED) != 0 ? 1 : 0);
    bool bEnabled = bAvailable && !IsInPrintPreview();
    if (nTool == TOOL_LYRIC) {
        const CScore* pScore = GetScore();
        const IPropertiesOwner* pDocument = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
        // Only the value 1 turns the lyric tool off. A missing score, document or property leaves
        // the result from the tool flags as it is.
        if (pDocument != nullptr && pDocument->GetVisibleIntOr(PROPERTY_LYRICS_HIDDEN, 0) == 1)
            bEnabled = false;
    }
    pCmdUI->Enable(bEnabled);
}

void CTonvia4View::OnInsertKey()
{
    OnSetEditingMode(CToolPaletteState::MODE_INSERT);
}

// Cancelling leaves the view in properties mode with no tool selected, not in the mode that was
// active before the tool was picked.
void CTonvia4View::OnCancelTools()
{
    CToolPaletteState& tools = GetToolPaletteState();
    tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_PROPERTIES);
    tools.ClearToolSelection(TRUE);
    UpdateToolCursor(FALSE);
}

void CTonvia4View::OnBeamKey()
{
    CToolPaletteState& tools = GetToolPaletteState();
    // Beams apply only to notes from an eighth to a 128th. A result of 0 means no tool in that
    // range is selected, and the key then does nothing.
    if (tools.GetSelectedToolInRange(TOOL_NOTE_EIGHTH, TOOL_NOTE_128TH) == 0)
        return;
    // Each press moves on by one: right leads to middle, middle to left, and left or no beam at
    // all to right.
    int nBeam = TOOL_RIGHT_BEAM;
    if (tools.IsToolActive(TOOL_RIGHT_BEAM))
        nBeam = TOOL_MIDDLE_BEAM;
    else if (tools.IsToolActive(TOOL_MIDDLE_BEAM))
        nBeam = TOOL_LEFT_BEAM;
    tools.SelectTool(nBeam);
    UpdateToolCursor(FALSE);
}

// Shared by the dot and multiple tie keys. The first press selects the tool in insert mode, and
// later presses act on the mode while the tool stays selected.
void CTonvia4View::OnToolKeyWithInsert(int nTool)
{
    CToolPaletteState& tools = GetToolPaletteState();
    // Dot is a modifier: it is the selected tool while it is active.
    if (!tools.IsToolActive(nTool)) {
        // The old selection is cleared first, so that no tool chosen earlier stays combined with
        // this one.
        tools.ClearToolSelection(TRUE);
        tools.SelectTool(nTool);
        OnInsertKey();
        return;
    }
    const DWORD dwSwap = CToolPaletteState::MODE_INSERT | CToolPaletteState::MODE_DELETE;
    if (tools.HasMode(dwSwap)) {
        // Flipping both bits turns insert alone into delete alone and back again. Only the two
        // bits in dwSwap are written, so the other flags are kept.
        tools.SetModeFlags(dwSwap, (tools.GetModeFlags() & dwSwap) ^ dwSwap);
        UpdateToolCursor(FALSE);
        return;
    }
    OnInsertKey();
}

void CTonvia4View::OnDotKey()
{
    OnToolKeyWithInsert(TOOL_DOT);
}

void CTonvia4View::OnMultipleTieKey()
{
    OnToolKeyWithInsert(TOOL_MULTIPLE_TIE);
}

// The key works as a switch: with the cluster tool active it goes back to the last duration tool,
// otherwise it selects the cluster. The editing mode is not touched.
void CTonvia4View::OnClusterKey()
{
    CToolPaletteState& tools = GetToolPaletteState();
    if (tools.GetSelectedToolInRange(TOOL_NOTE_BREVE, TOOL_CLUSTER) != 0 && tools.IsToolActive(TOOL_CLUSTER))
        tools.ReselectLastDurationTool();
    else
        tools.SelectTool(TOOL_CLUSTER);
    UpdateToolCursor(FALSE);
    UpdateAllViews();
}

// The first press only enters delete mode. Further presses in that mode alternate between dropping
// the selected tool and bringing the recent one back.
void CTonvia4View::OnDeleteByGroupKey()
{
    CToolPaletteState& tools = GetToolPaletteState();
    if (!tools.HasMode(CToolPaletteState::MODE_DELETE)) {
        OnSetEditingMode(CToolPaletteState::MODE_DELETE);
        return;
    }
    if (tools.GetSelectedToolInRange(CToolPaletteState::FIRST_TOOL, CToolPaletteState::LAST_TOOL) != 0) {
        // The push must come before the clearing, or the later restore would not find the tool
        // that is being dropped here.
        tools.PushRecent();
        tools.ClearToolSelection(TRUE);
    } else {
        tools.RestoreFromRecent();
    }
    UpdateToolCursor(FALSE);
    UpdateAllViews();
}

void CTonvia4View::OnHiddenSymbolsMode()
{
    CToolPaletteState& tools = GetToolPaletteState();
    const DWORD dwBit = CToolPaletteState::MODE_SHOW_HIDDEN;
    // Masking first keeps just this bit, so the XOR yields either 0 or the bit itself: the flag is
    // flipped and all others are left alone.
    tools.SetModeFlags(dwBit, (tools.GetModeFlags() & dwBit) ^ dwBit);
    const bool bOn = tools.HasMode(dwBit);
    if (IScoreViewHost* pHost = GetScoreViewHost())
        pHost->SetHiddenSymbolsButton(bOn);
    IPropertiesOwner* pSettings = GetSettings();
    // The hint appears only when the mode is switched on, and the default of true shows it until a
    // value has been stored.
    if (bOn && pSettings != nullptr && pSettings->GetVisibleBoolOr(PROPERTY_HIDDEN_SYMBOLS_HINT, true)) {
        int nCheck = 0;
        CCheckedMessageBox::Show(CCheckedMessageBox::CAPTION_PROGRAM_TITLE, IDS_HIDDEN_SYMBOLS_HINT,
                                 IDS_DONT_DISPLAY_AGAIN, MB_ICONINFORMATION, &nCheck);
        // The setting means "show the hint" while the box means "don't", hence the inversion: a
        // ticked box stores false.
        pSettings->SetVisibleBool(PROPERTY_HIDDEN_SYMBOLS_HINT, nCheck == 0);
    }
    UpdateToolCursor(FALSE);
    // Showing or hiding symbols can change the space the music needs, so the layout is invalidated
    // before the views are updated.
    if (CScore* pScore = GetScore())
        pScore->InvalidateLayout(nullptr);
    InvalidateView();
    UpdateAllViews();
}

DWORD CTonvia4View::GetVoiceColouring()
{
    const IPropertiesOwner* pSettings = GetSettings();
    // The colouring takes up the two lowest bits, giving 0 to 3: a stored 0x16 yields 2. Without
    // settings the result is 0, the value of the black voices command.
    return pSettings != nullptr ? pSettings->GetDword(PROPERTY_VOICE_COLOURING) & 3 : 0;
}

void CTonvia4View::OnVoiceColouring(UINT nID)
{
    if (IPropertiesOwner* pSettings = GetSettings()) {
        const DWORD dwValue = pSettings->GetDword(PROPERTY_VOICE_COLOURING);
        // The upper bits of the property belong to something else and must survive. With 0x0D
        // stored and the command at distance 2, the result is 0x0C | 2 = 0x0E. The distance must
        // not exceed 3, or it would spill into those bits.
        pSettings->SetDword(PROPERTY_VOICE_COLOURING, (dwValue & ~DWORD{3}) | (nID - ID_BLACK_VOICES));
    }
    ShowVoiceState();
    UpdateAllViews();
}

void CTonvia4View::OnVoiceVisibility()
{
    // Any colouring goes to black, and black goes to colouring by voice. The colouring in use
    // before is not remembered, so after colouring by part two presses end at colouring by voice.
    OnVoiceColouring(GetVoiceColouring() != 0 ? ID_BLACK_VOICES : ID_COLOR_BY_VOICE);
}

void CTonvia4View::OnSetVoice(UINT nID)
{
    if (!m_pContext)
        return;
    // Voices are numbered from 1, so ID_SET_VOICE_FIRST stands for voice 1 and not 0.
    m_pContext->SetDefaultVoice(static_cast<int>(nID - ID_SET_VOICE_FIRST) + 1);
    ShowVoiceState();
}

// Enters the plain arrow mode and then opens the voice menu beside its button. The mode stays set
// even if the menu cannot be shown or is closed without a choice.
void CTonvia4View::OnVoiceColorMenu()
{
    CToolPaletteState& tools = GetToolPaletteState();
    if (!tools.HasMode(CToolPaletteState::MODE_PLAIN_ARROW)) {
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_PLAIN_ARROW);
        UpdateToolCursor(FALSE);
    }
    // The actions are refreshed by hand at this point so that the buttons already show the new
    // mode when the popup opens.
    if (TVQtActionManager* pManager = TVQtActionManager::FindInstance())
        pManager->UpdateAllActions();
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnIdle(0);
    const IScoreViewHost* pHost = GetScoreViewHost();
    int x = 0;
    int y = 0;
    if (pHost == nullptr || !pHost->GetVoiceButtonCorner(x, y))
        return;
    auto pMenu = std::make_unique<CMenu>();
    if (!pMenu->LoadMenu(IDM_SET_VOICE))
        return;
    const IPropertiesOwner* pSettings = GetSettings();
    // The first four menu entries are matched by position to four consecutive colour properties,
    // 1554 to 1557, so the menu order must follow the voice order.
    for (int nItem = 0; nItem < 4; ++nItem) {
        QAction* pAction = CMenu::FindMenuAction(pMenu.get(), nItem, MF_BYPOSITION);
        if (pAction == nullptr)
            continue;
        QPixmap pixmap(16, 16);
        // Without settings the colour value is 0, which paints the icon black.
        const DWORD dwColour =
            pSettings != nullptr ? pSettings->GetVisibleDword(PROPERTY_FIRST_VOICE_COLOUR + static_cast<UINT>(nItem)) : 0;
        pixmap.fill(NoteEditorColourOf(dwColour));
        pAction->setIcon(QIcon(pixmap));
    }
    pMenu->TrackPopupMenu(0, x, y);
    pMenu.release()->DestroyMenu();
}

void CTonvia4View::OnControllerDisplay(UINT nID)
{
    if (!m_pContext)
        return;
    const int nMode = static_cast<int>(nID - ID_CONTROLLERS_INVISIBLE);
    // Choosing the current mode again changes nothing, which spares the context and the cursor an
    // update.
    if (nMode == m_pContext->GetControllerDisplay())
        return;
    m_pContext->SetControllerDisplay(nMode, GetToolPaletteState());
    UpdateToolCursor(FALSE);
}

// Choosing the other kind switches to it, and choosing the current kind again shows or hides the
// controllers. The hidden symbols flag is then brought into line with the result.
void CTonvia4View::OnControllerKind(UINT nID)
{
    // The command may arrive in a pane other than the one being edited, so it is passed on and
    // only the editing pane's context changes.
    if (CTonvia4View* pEditing = GetEditingPane(); pEditing != this) {
        pEditing->OnControllerKind(nID);
        return;
    }
    if (!m_pContext)
        return;
    if (nID == ID_CONTROLLERS_TEMPO)
        OnKeyUp(KEY_SHIFT, 0, 0);
    const int nKind =
        nID == ID_CONTROLLERS_VELOCITY ? CScoreContext::CONTROLLER_VELOCITY : CScoreContext::CONTROLLER_TEMPO;
    if (m_pContext->GetControllerKind() != nKind) {
        if (nKind == CScoreContext::CONTROLLER_VELOCITY)
            m_pContext->ShowVelocityControllers();
        else
            m_pContext->ShowTempoControllers();
        // A newly chosen kind would stay unseen while the display is 0, so the line view is
        // opened. A display that is already visible keeps its form.
        if (m_pContext->GetControllerDisplay() == 0)
            OnControllerDisplay(ID_CONTROLLERS_LINE_VIEW);
    } else {
        // Only display 3 is switched off by repeating the command. From 0, 1 or 2 it goes to the
        // line view first, so hiding from 1 or 2 takes two presses.
        OnControllerDisplay(m_pContext->GetControllerDisplay() == 3 ? ID_CONTROLLERS_INVISIBLE
                                                                    : ID_CONTROLLERS_LINE_VIEW);
    }
    // The display and kind are read again here because the branches above may have changed them.
    // At most one of the two flags is true, and both are false when the controllers are invisible.
    const bool bShown = m_pContext->GetControllerDisplay() != 0;
    const bool bVelocity = bShown && m_pContext->GetControllerKind() == CScoreContext::CONTROLLER_VELOCITY;
    const bool bTempo = bShown && m_pContext->GetControllerKind() == CScoreContext::CONTROLLER_TEMPO;
    m_pContext->SetControllersShown(bVelocity, bTempo);
    CToolPaletteState& tools = GetToolPaletteState();
    const DWORD dwBit = CToolPaletteState::MODE_SHOW_HIDDEN;
    // The hidden symbols flag has to equal bVelocity. If it is set and tempo is chosen, the two
    // differ and the flip clears it. If they already agree, the costly new layout is avoided.
    if (tools.HasMode(dwBit) != bVelocity) {
        tools.SetModeFlags(dwBit, (tools.GetModeFlags() & dwBit) ^ dwBit);
        if (CScore* pScore = GetScore())
            pScore->InvalidateLayout(nullptr);
        InvalidateView();
    }
    UpdateAllViews();
    UpdateToolCursor(FALSE);
}

// Finds the pane that edits act on: this one if it is a score pane, otherwise its partner. With no
// partner it falls back to this pane, so callers need no null check.
CTonvia4View* CTonvia4View::GetEditingPane()
{
    if (IsScorePane())
        return this;
    CTonvia4View* pPartner = GetPartnerScoreView();
    return pPartner != nullptr ? pPartner : this;
}

} // namespace tv
