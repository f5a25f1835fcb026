#include "Mac/MacMFC/QtDialog.h"

#include "Mac/MacMFC/Dialog.h"

#include <QCloseEvent>

namespace tv {

TVQtDialog::TVQtDialog(QWidget* pParent, CDialog* pOwner)
    : QDialog(pParent)
    , m_pOwner(pOwner)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TVQtDialog::accept()
{
}

void TVQtDialog::reject()
{
}

void TVQtDialog::done(int nResult)
{
    m_bEnded = true;
    QDialog::done(nResult);
}

void TVQtDialog::closeEvent(QCloseEvent* pEvent)
{
    if (m_pOwner == nullptr) {
        QDialog::closeEvent(pEvent);
        return;
    }
    pEvent->ignore();
    m_pOwner->OnClose();
}

} // namespace tv
