/*
 * Closing runs through the owner: accept and reject are empty, only done ends the dialog, and a
 * close event becomes a call of the owner's OnClose while there is one.
 */
#include "Mac/MacMFC/QtDialog.h"

#include "Mac/MacMFC/Dialog.h"

#include <QCloseEvent>

namespace tv {

TVQtDialog::TVQtDialog(QWidget* pParent, CDialog* pOwner)
    : TVQtDialog(nullptr, pParent, pOwner)
{
}

TVQtDialog::TVQtDialog(TVQtDialogUI* pUI, QWidget* pParent, CDialog* pOwner)
    : QDialog(pParent)
    , TVQtFormWidgetBase(pUI, this)
    , m_pOwner(pOwner)
    , m_pButtonBox(pUI != nullptr ? pUI->buttonBox() : nullptr)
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
    // Set before the base call, whose finished signal may run slots that ask HasEnded.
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
