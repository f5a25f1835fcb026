/*
 * Fills three tool bars with tool buttons and makes the custom value dialogs for a main window.
 * The factory docks the empty bars, fills the first two from the command lists and the third with
 * a spacer and blank slots, then wires the clicks. Callers see a bar as a row of indexed actions,
 * and GetPaletteBarButton turns an index into its button for reading, changing or wiring. Buttons
 * must be in place before a drop-down list or a click handler can be attached.
 */
#include "UI/PaletteBar.h"

#include "UI/PalCustomDlg.h"
#include "UI/Theme.h"
#include "UI/ToolBtn.h"

#include <QMainWindow>
#include <QWidgetAction>

namespace tv {

namespace {

// The palette pictures of the commands.
constexpr int PALETTE_ICON_SET = 1;

} // namespace

CPaletteBar::CPaletteBar(QWidget* pParent) : QToolBar(pParent)
{
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::LeftToolBarArea);
    setOrientation(Qt::Vertical);
    if (const CTheme* pTheme = GetCurrentTheme())
        setStyleSheet(pTheme->GetToolBarStyleSheet());
}

int CPaletteBar::GetItemCount() const
{
    return static_cast<int>(actions().size());
}

// Yields 0 both for an index outside the bar and for an item that is no tool button. In bar 2
// index 0 is the spacer and gives 0, index 1 is the button that shows the last used symbols, and
// the slots start at index 2.
int CPaletteBar::GetItemCommand(int nIndex) const
{
    const CTVToolBtn* pButton = GetPaletteBarButton(this, nIndex);
    return pButton != nullptr ? pButton->GetID() : 0;
}

void CPaletteBar::SetItemCommand(int nIndex, int nCommand)
{
    if (CTVToolBtn* pButton = GetPaletteBarButton(this, nIndex))
        pButton->SetCommand(nCommand);
}

const std::vector<int>& RestPaletteCommands()
{
    static const std::vector<int> ids = {TOOL_REST_BREVE,  TOOL_REST_WHOLE, TOOL_REST_HALF,  TOOL_REST_QUARTER,
                                         TOOL_REST_EIGHTH, TOOL_REST_16TH,  TOOL_REST_32ND,  TOOL_REST_64TH,
                                         TOOL_REST_128TH,  TOOL_MULTIPLE_MEASURE_REST,       ID_SYMBOL_SELECTION};
    return ids;
}

const std::vector<int>& NotePaletteCommands()
{
    static const std::vector<int> ids = {
        TOOL_NOTE_BREVE, TOOL_NOTE_WHOLE, TOOL_NOTE_HALF, TOOL_NOTE_QUARTER,   TOOL_NOTE_EIGHTH, TOOL_NOTE_16TH,
        TOOL_NOTE_32ND,  TOOL_NOTE_64TH,  TOOL_NOTE_128TH, TOOL_DOT,           TOOL_SHARP,       TOOL_FLAT,
        TOOL_NATURAL,    TOOL_CLUSTER,    TOOL_MULTIPLE_TIE, TOOL_RIGHT_BEAM,  TOOL_ACCIACCATURA, TOOL_TRIPLET,
        ID_SYMBOL_SELECTION};
    return ids;
}

CTVToolBtn* AddPaletteButton(QToolBar* pBar, int nID, const QSize& size)
{
    auto* pButton = new CTVToolBtn(size, nID, pBar, PALETTE_ICON_SET, true);
    pBar->addWidget(pButton);
    return pButton;
}

void AddPaletteButtons(QToolBar* pBar, const std::vector<int>& ids, const QSize& size)
{
    for (const int nID : ids)
        AddPaletteButton(pBar, nID, size);
}

// Relies on QToolBar making one action per added widget, so an index here counts spacers too. The
// dynamic_cast turns the spacer's plain QWidget into null, which is why callers test the result
// even for a valid index.
CTVToolBtn* GetPaletteBarButton(const QToolBar* pBar, int nIndex)
{
    const QList<QAction*> actions = pBar->actions();
    if (nIndex < 0 || nIndex >= actions.size())
        return nullptr;
    return dynamic_cast<CTVToolBtn*>(pBar->widgetForAction(actions[nIndex]));
}

// Only the first button with the command gets the list, and the bar stays as it was when no button
// matches.
void AttachPaletteDropDown(QToolBar* pBar, int nID, const std::vector<int>& ids)
{
    for (int i = 0; i < pBar->actions().size(); ++i) {
        CTVToolBtn* pButton = GetPaletteBarButton(pBar, i);
        if (pButton != nullptr && pButton->GetID() == nID) {
            pButton->CreateDropDownMenu(ids);
            return;
        }
    }
}

// The dialog list is kept by reference, so it must still exist when MakeCustomDialogs runs.
CPaletteWidgetFactory::CPaletteWidgetFactory(QMainWindow* pMainWindow, CWnd* pMainWnd,
                                             std::vector<std::unique_ptr<CPalCustomDlg>>& dialogs,
                                             std::function<void()> onToolClicked)
    : m_pMainWindow(pMainWindow)
    , m_pMainWnd(pMainWnd)
    , m_dialogs(dialogs)
    , m_onToolClicked(std::move(onToolClicked))
{
}

std::vector<IPaletteBar*> CPaletteWidgetFactory::MakePaletteBars()
{
    CPaletteBar* bars[3] = {new CPaletteBar(m_pMainWindow), new CPaletteBar(m_pMainWindow),
                            new CPaletteBar(m_pMainWindow)};
    // Bars 0 and 2 share the first column, bar 1 stands in the second.
    m_pMainWindow->addToolBar(Qt::LeftToolBarArea, bars[0]);
    m_pMainWindow->addToolBar(Qt::LeftToolBarArea, bars[2]);
    // The break has to come after bars 0 and 2, since a bar added after it opens the next column.
    // This is why bar 1 is docked last although it is returned second.
    m_pMainWindow->addToolBarBreak(Qt::LeftToolBarArea);
    m_pMainWindow->addToolBar(Qt::LeftToolBarArea, bars[1]);

    const QSize size = CTVToolBtn::GetStandardSize();
    AddPaletteButtons(bars[0], RestPaletteCommands(), size);
    AddPaletteButtons(bars[1], NotePaletteCommands(), size);
    AttachPaletteDropDown(bars[1], TOOL_RIGHT_BEAM, {TOOL_RIGHT_BEAM, TOOL_MIDDLE_BEAM, TOOL_LEFT_BEAM});
    AttachPaletteDropDown(bars[1], TOOL_ACCIACCATURA, {TOOL_ACCIACCATURA, TOOL_APPOGGIATURA});

    auto* pSpacer = new QWidget(bars[2]);
    pSpacer->setFixedHeight(RECENT_BAR_SPACER_HEIGHT);
    bars[2]->addWidget(pSpacer);
    AddPaletteButton(bars[2], ID_SHOW_LAST_USED_SYMBOLS, size);
    // The slots start with -1 in place of a command; SetItemCommand can give them one later
    // without making a new button.
    for (size_t i = 0; i < CRecentToolList::CAPACITY; ++i)
        AddPaletteButton(bars[2], -1, size);

    for (CPaletteBar* pBar : {bars[1], bars[0], bars[2]}) {
        for (int i = 0; i < pBar->GetItemCount(); ++i) {
            CTVToolBtn* pButton = GetPaletteBarButton(pBar, i);
            if (pButton == nullptr || pButton->GetID() == ID_SYMBOL_SELECTION
                || pButton->GetID() == ID_SHOW_LAST_USED_SYMBOLS)
                continue;
            // The handler doesn't look at the command, so a slot wired while still blank keeps
            // working after its command changes. It holds its own copy of the callback, so it
            // doesn't need the factory to stay alive.
            QObject::connect(pButton, &QToolButton::clicked, pBar, [onToolClicked = m_onToolClicked] {
                if (onToolClicked)
                    onToolClicked();
            });
        }
    }
    return {bars[0], bars[1], bars[2]};
}

std::vector<IPaletteCustomDialog*> CPaletteWidgetFactory::MakeCustomDialogs()
{
    // Clearing destroys the dialogs of an earlier call, and pointers handed out then become
    // invalid. The returned pointers own nothing and last only as long as the entries of the list.
    m_dialogs.clear();
    m_dialogs.push_back(std::make_unique<CPalCustomRestDlg>(m_pMainWnd));
    m_dialogs.push_back(std::make_unique<CPalCustomTimeSignatureDlg>(m_pMainWnd));
    m_dialogs.push_back(std::make_unique<CPalCustomRhytmicGroupDlg>(m_pMainWnd));
    std::vector<IPaletteCustomDialog*> dialogs;
    for (const std::unique_ptr<CPalCustomDlg>& pDialog : m_dialogs)
        dialogs.push_back(pDialog.get());
    return dialogs;
}

} // namespace tv
