#include "MIDI/Editor/MidiDialogForm.h"

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/QtDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include <memory>

namespace tv {

TVQtDialog* BuildMidiDialogForm(CDialog* pDlg, const char* pszName, const char* pszTitle, int cx, int cy)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName(pszName);
    pDialog->setWindowTitle(QCoreApplication::translate(pszName, pszTitle));
    pDialog->resize(cx, cy);
    auto* pGrid = new QGridLayout(pDialog.get());
    pGrid->setObjectName("gridLayout");
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 1, 0);
    return pDialog.release();
}

QGridLayout* GetMidiDialogGrid(TVQtDialog* pForm)
{
    return qobject_cast<QGridLayout*>(pForm->layout());
}

QLabel* AddMidiDialogLabel(QWidget* pParent, const char* pszContext, const char* pszName, const char* pszText)
{
    auto* pLabel = new QLabel(QCoreApplication::translate(pszContext, pszText), pParent);
    pLabel->setObjectName(pszName);
    return pLabel;
}

} // namespace tv
