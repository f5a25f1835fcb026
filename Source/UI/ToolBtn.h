#pragma once
// A tool button of fixed size bound to a command: its pictures come from
// the theme by command id, its clicks, enabled and checked states from the
// command's action. It may carry a drop-down list of further commands,
// opened by holding the left button or releasing the right one; the
// command picked there becomes the button's own.

#include "Mac/MacMFC/Wnd.h"

#include <QMetaObject>
#include <QToolButton>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace tv {

class CTVToolBtn;
class TVQtToolBtnStyle;

namespace detail {

// The drop-down list of a tool button: a pop-up of item buttons in a
// column.
class TVQtToolBtnMenu : public QWidget {
public:
    explicit TVQtToolBtnMenu(CTVToolBtn* pOwner);

    CTVToolBtn* GetOwner() const { return m_pOwner; }
    QVBoxLayout* GetLayout() const { return m_pLayout; }
    // The item buttons in list order.
    std::vector<CTVToolBtn*> GetItems() const;

private:
    CTVToolBtn* m_pOwner;
    QVBoxLayout* m_pLayout;
};

} // namespace detail

using detail::TVQtToolBtnMenu;

class CTVToolBtn : public QToolButton, public CWnd {
public:
    // Timer of the held left button that opens the drop-down list.
    static constexpr UINT_PTR TIMER_DROP_DOWN = 12;
    static constexpr UINT DROP_DOWN_DELAY = 1000;

    // The process-wide size of palette buttons; a button of this size shows
    // the square pictures.
    static QSize GetStandardSize() { return QSize(30, 30); }

    CTVToolBtn(const QSize& size, int nID, QWidget* pParent, int nIconSet = 0, bool bShowToolTip = true);
    // An empty button, set up later with Setup.
    explicit CTVToolBtn(QWidget* pParent);
    ~CTVToolBtn() override;

    // The constructor's steps on an existing button.
    void Setup(const QSize& size, int nID, bool bShowToolTip);
    // The button stands for the command from now on: its pictures and its
    // action; a command without an action shows its pictures and does
    // nothing.
    void SetCommand(int nID);
    int GetID() const { return m_nID; }
    // Takes effect at the next SetCommand.
    void SetIconSet(int nIconSet) { m_nIconSet = nIconSet; }
    int GetIconSet() const { return m_nIconSet; }

    // Replaces the drop-down list by one of these commands.
    void CreateDropDownMenu(const std::vector<int>& commands);
    TVQtToolBtnMenu* GetDropDownMenu() const { return m_pMenu; }
    // Just right of the button, its first item level with it; nothing
    // without a list or while the button is disabled.
    void ShowDropDownMenu();

    // CWnd
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;

protected:
    // The arrow of a button with a drop-down list over Qt's painting.
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // The item's command becomes the owner's.
    void OnMenuItemClicked(CTVToolBtn* pItem);

    int m_nID = 0;
    bool m_bShowToolTip = true;
    TVQtToolBtnMenu* m_pMenu = nullptr;
    int m_nIconSet = 0;
    QMetaObject::Connection m_actionChanged;
};

} // namespace tv
