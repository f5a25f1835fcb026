#pragma once
// A tool button of fixed size bound to a command: its action, icon and
// enabled state follow the command.

#include <QToolButton>

namespace tv {

class CTVToolBtn : public QToolButton {
public:
    CTVToolBtn(const QSize& size, int nID, QWidget* pParent);

    int GetID() const { return m_nID; }

private:
    int m_nID;
};

} // namespace tv
