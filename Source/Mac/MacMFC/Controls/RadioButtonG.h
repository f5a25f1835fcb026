#pragma once
// The radio button that stands for its whole button group: the group's
// checked position is its value, and enabling it enables the group.

#include <QRadioButton>

namespace tv {

class TVQtRadioButtonG : public QRadioButton {
    Q_OBJECT

public:
    using QRadioButton::QRadioButton;

protected:
    // Every button of the group follows this button's enabled state.
    void changeEvent(QEvent* pEvent) override;
};

// The position of the first checked button of the button's group, in the
// order the buttons were added; -1 when none is checked or there is no group.
int GetCheckedInGroup(const QAbstractButton* pButton);
// Checks the button at that position of the button's group; a position
// outside the group changes nothing.
void CheckInGroup(const QAbstractButton* pButton, int nPosition);

} // namespace tv
