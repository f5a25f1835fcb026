/*
 * Makes one radio button speak for its QButtonGroup: its enabled state spreads to the other
 * buttons, and two functions translate between the checked button and its position.
 */
#include "Mac/MacMFC/Controls/RadioButtonG.h"

#include <QButtonGroup>
#include <QEvent>

namespace tv {

void TVQtRadioButtonG::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::EnabledChange && group() != nullptr) {
        // The new state already holds here, also when a parent widget caused the change.
        const bool bEnabled = isEnabled();
        for (QAbstractButton* pButton : group()->buttons())
            if (pButton != this)
                pButton->setEnabled(bEnabled);
    }
    QRadioButton::changeEvent(pEvent);
}

int GetCheckedInGroup(const QAbstractButton* pButton)
{
    if (pButton == nullptr || pButton->group() == nullptr)
        return -1;
    const QList<QAbstractButton*> buttons = pButton->group()->buttons();
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

void CheckInGroup(const QAbstractButton* pButton, int nPosition)
{
    if (pButton == nullptr || pButton->group() == nullptr)
        return;
    const QList<QAbstractButton*> buttons = pButton->group()->buttons();
    // Position -1, which GetCheckedInGroup returns for none, leaves the checked button as it is.
    if (nPosition >= 0 && nPosition < buttons.size())
        buttons[nPosition]->setChecked(true);
}

} // namespace tv
