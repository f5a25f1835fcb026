/*
 * Ties a button to a command's action and pictures, and lets it take over another command from a
 * pop-up list. Each entry of the list is itself such a button with its own action; a click on it
 * runs that action and then hands its command to the owner through SetCommand. Holding the left
 * button starts a timer that opens the list, and letting go earlier cancels it; the right button
 * opens it on release. SetCommand may be called again and again, as it first undoes the binding of
 * the command before.
 */
#include "UI/ToolBtn.h"

#include "Mac/MacMFC/ActionManager.h"
#include "UI/ToolBtnStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace tv {

namespace {

// The expand arrows, read once per process.
const QPixmap& ExpandArrow(bool bDown)
{
    // Local statics load at the first call, when the application object that QPixmap needs exists.
    static const QPixmap up(QStringLiteral(":/icons/palettes/expandArrow_up.svg"));
    static const QPixmap down(QStringLiteral(":/icons/palettes/expandArrow_down.svg"));
    return bDown ? down : up;
}

// The arrow's distance from the right and bottom edges.
constexpr int EXPAND_ARROW_MARGIN = 2;

} // namespace

namespace detail {

TVQtToolBtnMenu::TVQtToolBtnMenu(CTVToolBtn* pOwner)
    : QWidget(pOwner, Qt::Popup)
    , m_pOwner(pOwner)
    , m_pLayout(new QVBoxLayout(this))
{
    m_pLayout->setContentsMargins(3, 3, 3, 3);
    m_pLayout->setSpacing(1);
}

std::vector<CTVToolBtn*> TVQtToolBtnMenu::GetItems() const
{
    std::vector<CTVToolBtn*> items;
    for (int i = 0; i < m_pLayout->count(); ++i) {
        // Layout entries without a widget, or with one of another class, are passed over.
        if (auto* pItem = dynamic_cast<CTVToolBtn*>(m_pLayout->itemAt(i)->widget()))
            items.push_back(pItem);
    }
    return items;
}

} // namespace detail

CTVToolBtn::CTVToolBtn(const QSize& size, int nID, QWidget* pParent, int nIconSet, bool bShowToolTip)
    : QToolButton(pParent)
    , m_nIconSet(nIconSet)
{
    Setup(size, nID, bShowToolTip);
}

CTVToolBtn::CTVToolBtn(QWidget* pParent) : QToolButton(pParent) {}

CTVToolBtn::~CTVToolBtn()
{
    // Cut first, so that a change of the action cannot reach a button that is being taken apart.
    disconnect(m_actionChanged);
    // The widget is this object: the window must not delete it.
    Detach();
}

void CTVToolBtn::Setup(const QSize& size, int nID, bool bShowToolTip)
{
    // The size and the tooltip flag must be in place before SetCommand, which reads both: the size
    // decides which form of the pictures it asks for.
    setFixedSize(size);
    m_bShowToolTip = bShowToolTip;
    SetCommand(nID);
    m_hWnd = this;
    m_pOwnWidget = this;
    AttachWidget();
    FilterQtEvents({QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
    // Needed here as well, because SetCommand returns early for a command without an action.
    if (!bShowToolTip)
        setToolTip(QString());
}

void CTVToolBtn::SetCommand(int nID)
{
    disconnect(m_actionChanged);
    // Removing the default action also makes Qt forget it, so if no new action is found below, a
    // click cannot run the old one.
    if (QAction* pOld = defaultAction())
        removeAction(pOld);
    m_nID = nID;
    ApplyToolButtonStyle(this, nID, size() == GetStandardSize(), m_nIconSet);
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(nID);
    if (pAction == nullptr)
        return;
    setDefaultAction(pAction);
    // The button shows pictures only, whatever the action's text becomes.
    setText(QString());
    // Qt copies the action's text into the button again whenever the action changes, so it has to
    // be cleared each time.
    m_actionChanged = connect(pAction, &QAction::changed, this, [this] { setText(QString()); });
    if (!m_bShowToolTip)
        setToolTip(QString());
}

void CTVToolBtn::CreateDropDownMenu(const std::vector<int>& commands)
{
    // Takes the old entries along, as they are children of the list.
    delete m_pMenu;
    m_pMenu = new TVQtToolBtnMenu(this);
    for (const int nID : commands) {
        auto* pItem = new CTVToolBtn(size(), nID, m_pMenu, m_nIconSet, true);
        m_pMenu->GetLayout()->addWidget(pItem);
        // The item's own action runs the command; the owner takes it over.
        connect(pItem, &QToolButton::clicked, this, [this, pItem] { OnMenuItemClicked(pItem); });
    }
    update();
}

void CTVToolBtn::OnMenuItemClicked(CTVToolBtn* pItem)
{
    // The list is just hidden, not deleted: this runs inside the clicked signal of one of its
    // entries, and the list serves again later.
    SetCommand(pItem->GetID());
    m_pMenu->hide();
}

void CTVToolBtn::ShowDropDownMenu()
{
    if (m_pMenu == nullptr || !isEnabled())
        return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // A button 30 wide at (100, 200) puts the list at (130, 197); the top margin of 3 brings the
    // first entry down to 200.
    m_pMenu->move(topLeft.x() + width(), topLeft.y() - m_pMenu->GetLayout()->contentsMargins().top());
    m_pMenu->show();
}

void CTVToolBtn::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pMenu != nullptr)
        SetTimer(TIMER_DROP_DOWN, DROP_DOWN_DELAY, nullptr);
    CWnd::OnLButtonDown(nFlags, point);
}

void CTVToolBtn::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Letting go within the 1000 ms of DROP_DOWN_DELAY stops the list from opening and leaves an
    // ordinary click.
    KillTimer(TIMER_DROP_DOWN);
    CWnd::OnLButtonUp(nFlags, point);
}

void CTVToolBtn::OnRButtonUp(UINT nFlags, CPoint point)
{
    ShowDropDownMenu();
    CWnd::OnRButtonUp(nFlags, point);
}

void CTVToolBtn::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_DROP_DOWN) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // The timer would otherwise fire again every second.
    KillTimer(TIMER_DROP_DOWN);
    // The held button would otherwise click when it is let go over the list.
    setDown(false);
    ShowDropDownMenu();
}

void CTVToolBtn::paintEvent(QPaintEvent* pEvent)
{
    QToolButton::paintEvent(pEvent);
    if (m_pMenu == nullptr)
        return;
    // The down arrow goes with the disabled, pressed and checked looks, the up arrow with the
    // rest.
    const QPixmap& arrow = ExpandArrow(!isEnabled() || isDown() || isChecked());
    QPainter painter(this);
    // Measured in logical pixels like width() and height(), so the place holds on high-density
    // screens. An arrow of 6 by 6 on a button of 30 by 30 starts at (22, 22).
    const QSize sizeArrow = arrow.deviceIndependentSize().toSize();
    painter.drawPixmap(width() - EXPAND_ARROW_MARGIN - sizeArrow.width(),
                       height() - EXPAND_ARROW_MARGIN - sizeArrow.height(), arrow);
}

} // namespace tv
