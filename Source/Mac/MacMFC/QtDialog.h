#pragma once
// The Qt half of a dialog: a QDialog that shows a generated form and
// leaves every way of closing to its window object (CDialog), so that OnOK
// and OnCancel decide.

#include "Mac/MacMFC/QtUI.h"

#include <QDialog>

class QDialogButtonBox;

namespace tv {

class CDialog;

class TVQtDialog : public QDialog, public TVQtFormWidgetBase {
public:
    // A dialog whose form the caller builds; no context-help button.
    TVQtDialog(QWidget* pParent, CDialog* pOwner);
    // Builds the form of the set-up object (owned from here on) on the
    // dialog and takes the form's button box.
    TVQtDialog(TVQtDialogUI* pUI, QWidget* pParent, CDialog* pOwner);

    CDialog* GetOwner() const { return m_pOwner; }
    // The window object lets the widget go; later close events are Qt's.
    void ReleaseOwner() { m_pOwner = nullptr; }

    // The form's button box, whose standard buttons get their Win32 ids when
    // the dialog starts; null for a form without one.
    QDialogButtonBox* buttonBox() const { return m_pButtonBox; }
    void setButtonBox(QDialogButtonBox* pButtonBox) { m_pButtonBox = pButtonBox; }

    // Whether the dialog was ended since it was built.
    bool HasEnded() const { return m_bEnded; }

    // Neither Qt's Escape handling nor a button box ends the dialog behind
    // its window object's back.
    void accept() override;
    void reject() override;
    void done(int nResult) override;

protected:
    // The close box reaches the window object's OnClose and closes nothing
    // by itself.
    void closeEvent(QCloseEvent* pEvent) override;

private:
    CDialog* m_pOwner;
    QDialogButtonBox* m_pButtonBox = nullptr;
    bool m_bEnded = false;
};

} // namespace tv
