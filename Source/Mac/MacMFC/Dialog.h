#pragma once
// Dialogs. The window object (CDialog) holds the dialog's data, exchange
// and closing decisions; its Qt half, a TVQtDialog, is built for each run by
// the factory that the dialog object registers when it is constructed, and
// is destroyed again when the run ends.

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/Wnd.h"

#include <QObject>

#include <functional>

namespace tv {

class TVQtDialog;

class CDialog : public QObject, public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    // Builds the Qt half of one dialog object; null when it cannot.
    using DialogFactory = std::function<TVQtDialog*()>;

    // No template: DoModal shows nothing.
    CDialog();
    // A dialog made without a template id (template name 0xFFFF).
    explicit CDialog(CWnd* pParentWnd);
    // The parent window, or null for the main window.
    CDialog(UINT nIDTemplate, CWnd* pParentWnd);
    // Destroys the Qt half and drops the dialog's factory.
    ~CDialog() override;

    // Stores the factory under a key handed out once in the run and makes
    // that key the dialog's help id, so that every live dialog object has a
    // factory of its own. A dialog that registers again drops its earlier
    // factory. Every dialog class calls it in its constructor.
    static void RegisterDialogFactory(CDialog* pDialog, DialogFactory factory);

    // Runs the dialog modally on the GUI thread: builds the Qt half, calls
    // OnInitDialog, runs the event loop until the dialog is ended, destroys
    // the Qt half and returns the modal result. Without a registered
    // factory it shows "Not implemented yet. " and returns IDCANCEL; without
    // a template, or when the factory builds nothing, it returns IDCANCEL at
    // once.
    virtual int DoModal();
    // Lets the application run its idle step, gives the button box's
    // standard buttons their Win32 ids, connects the buttons of ids IDOK,
    // IDCANCEL and IDCLOSE to OnOK, OnCancel and OnClose, makes Escape close
    // the dialog, attaches the controls and writes the members into the
    // form. When that fails the run ends with -1 and the result is FALSE.
    virtual BOOL OnInitDialog();
    // Reads the form into the members and ends with IDOK; the dialog stays
    // open when the data do not validate.
    virtual void OnOK();
    // Ends with IDCANCEL, exchanging no data.
    virtual void OnCancel();
    // Hides the dialog and ends the run with the result.
    void EndDialog(int nResult);

    // Escape, the close box and the Close button cancel.
    void OnClose() override;
    BOOL DestroyWindow() override;

    CWnd* m_pParentWnd = nullptr;   // null: the main window
    UINT m_nIDHelp = 0;             // also the key of the dialog's factory
    // The template id (16 bits), 0xFFFF for a dialog without template id, 0
    // for none.
    UINT_PTR m_nIDTemplate = 0;

private:
    TVQtDialog* DialogWidget() const;
    void TagStandardButtons(TVQtDialog* pDialog);
    void ConnectButtons(TVQtDialog* pDialog);

    bool m_bRegistered = false;   // a factory is stored under m_nIDHelp
};

// The window, or the main window when it is null.
CWnd* GetOwnerOrMainWnd(CWnd* pWnd);

} // namespace tv
