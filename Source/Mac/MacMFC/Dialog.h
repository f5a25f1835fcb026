#pragma once
// Dialogs. The window object (CDialog) holds the dialog's data, exchange
// and closing decisions; its Qt half, a TVQtDialog, is built for each run by
// the factory that the dialog object registers when it is constructed, and
// is destroyed again when the run ends.

#include "Mac/MacMFC/WinApi/GlobalMemory.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/Wnd.h"

#include <QObject>

#include <functional>

namespace tv {

class CFont;
class TVQtDialog;

// A dialog template named by a 16-bit id in place of a text.
inline LPCSTR MAKEINTRESOURCE(UINT nID)
{
    return reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(static_cast<WORD>(nID)));
}
inline bool IS_INTRESOURCE(LPCSTR lpszName)
{
    return reinterpret_cast<UINT_PTR>(lpszName) >> 16 == 0;
}

// The key message that dialogs look at before it is dispatched.
constexpr UINT WM_KEYDOWN = 0x0100;

// An in-memory dialog template; this system has none.
struct DLGTEMPLATE;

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

    // Modeless creation: builds the Qt half from the registered factory,
    // calls OnInitDialog and applies the size constraints; the caller shows
    // the dialog. An integer template name (below 0x10000) becomes the help
    // id of a dialog that has none. FALSE, with nothing built, when no
    // factory is registered or it builds nothing.
    virtual BOOL CreateFromId(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    // Dialogs come from their factories only: FALSE, nothing done.
    virtual BOOL CreateIndirect(const DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);
    // Runs the dialog modally on the GUI thread: builds the Qt half, calls
    // OnInitDialog, applies the size constraints, runs the event loop until
    // the dialog is ended, destroys the Qt half and returns the modal
    // result. Without a registered factory it shows "Not implemented yet. "
    // and returns IDCANCEL; without a template, or when the factory builds
    // nothing, it returns IDCANCEL at once.
    virtual int DoModal();
    // Lets the application run its idle step, gives the dialog widget the
    // template id as control id and the button box's standard buttons their
    // Win32 ids, connects the buttons of ids IDOK, IDCANCEL and IDCLOSE to
    // OnOK, OnCancel and OnClose, makes Escape close the dialog, attaches
    // the controls and writes the members into the form. When that fails
    // the run ends with -1 and the result is FALSE.
    virtual BOOL OnInitDialog();
    // The font the dialog was given. Does nothing here.
    virtual void OnSetFont(CFont* pFont);
    // Reads the form into the members and ends with IDOK; the dialog stays
    // open when the data do not validate.
    virtual void OnOK();
    // Ends with IDCANCEL, exchanging no data.
    virtual void OnCancel();
    // Called before the dialog's initialisation message is processed.
    // Does nothing here.
    virtual void PreInitDialog();
    // Context help for lParam, or for the dialog's own context when lParam
    // is 0; FALSE when the dialog has no help id.
    virtual BOOL OnCommandHelp(WPARAM wParam, LPARAM lParam);
    // The dialog's help context, 0 without a help id.
    virtual LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    // PreInitDialog, then default processing.
    virtual LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    // OnSetFont with the font whose handle is wParam, then default
    // processing.
    virtual LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);

    // Hides the dialog and ends the run with the result.
    void EndDialog(int nResult);

    // How the dialog's width or height is held after its layout: free,
    // fixed, at least or at most the laid-out size.
    enum SizeConstraint { constraintFree = 0, constraintFixed = 1, constraintMinimum = 2, constraintMaximum = 3 };
    void SetSizeConstraints(int nWidthConstraint, int nHeightConstraint);
    void SetWidthConstraint(int nConstraint);
    void SetHeightConstraint(int nConstraint);
    // Lays the widget out at its preferred size and holds each extent as
    // its constraint says.
    void ApplySizeConstraints();

    // Dialog units are pixels: the rectangle stays as it is.
    void MapDialogRect(RECT* lpRect) const;

    // The dialog's own maps; then a command or update request of an id
    // with bit 15 set and below 0xF000 goes on to the parent window (the
    // main window when none was given) and then to the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Swallows Escape in a multi-line edit (unless the Cancel button is
    // disabled), so that typing there does not cancel the dialog.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Escape, the close box and the Close button cancel.
    void OnClose() override;
    BOOL DestroyWindow() override;

    CWnd* m_pParentWnd = nullptr;   // null: the main window
    UINT m_nIDHelp = 0;             // also the key of the dialog's factory
    // The template id (16 bits), 0xFFFF for a dialog without template id, 0
    // for none.
    UINT_PTR m_nIDTemplate = 0;
    int m_nWidthConstraint = constraintFree;
    int m_nHeightConstraint = constraintFree;

private:
    TVQtDialog* DialogWidget() const;
    // Makes the registered factory's widget the dialog's own; FALSE when it
    // builds none.
    BOOL CreateDialogWidget(const DialogFactory& factory);
    void TagStandardButtons(TVQtDialog* pDialog);
    void ConnectButtons(TVQtDialog* pDialog);

    bool m_bRegistered = false;   // a factory is stored under m_nIDHelp
};

// The window, or the main window when it is null.
CWnd* GetOwnerOrMainWnd(CWnd* pWnd);
// The widget a dialog's window is made under: that of the dialog's parent
// or of the main window; none when there is neither or it is a special
// handle.
QWidget* GetDialogParentWidget(CWnd* pParentWnd);

} // namespace tv
