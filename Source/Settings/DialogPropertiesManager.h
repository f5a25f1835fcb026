#pragma once
// The settings dialog: the page names of a property set beside a stack of
// its pages. The pages are forms from the page factory whose widgets carry
// control ids derived from property ids; a listed page the factory has no
// form for is laid out from the set's declarations. The dialog edits the
// items' working values only; OK and Apply commit them (current := working,
// a persistent set saved, the commit hook run), Cancel drops them.

#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Settings/PropertySet.h"

#include <map>
#include <memory>

class QWidget;

namespace tv {

class CDialogPropertiesManager;
class CListBox;
struct CPropertyControlDesc;

// The page header: the list's current page name, white on dark blue.
class CPropertiesManagerCtrl : public CStatic {
    DECLARE_DYNAMIC(CPropertiesManagerCtrl)
public:
    CPropertiesManagerCtrl();
    ~CPropertiesManagerCtrl() override;

    CListBox* m_pPageList = nullptr;

    void OnDraw(CDC* pDC) override;
};

// The rules between controls: a new unit converts the calibration length,
// the autosave mode enables its number fields.
class CDPMExceptionalBehavior {
public:
    explicit CDPMExceptionalBehavior(CDialogPropertiesManager* pDialog);
    virtual ~CDPMExceptionalBehavior();

    // bInitial: the dialog starts, so nothing is converted and the enabling
    // is set whatever was remembered.
    void Update(bool bInitial);
    // The units index and autosave mode the controls show now.
    void Remember();

private:
    // The mode of the checked autosave radio button (the last one checked
    // of 112 to 115), -1 when none is.
    int CheckedAutosaveMode() const;

    CDialogPropertiesManager* m_pDialog;
    int m_nUnits = 0;
    int m_nAutosaveMode = 0;
};

class CDialogPropertiesManager : public CDialog {
public:
    // Control ids of the frame.
    static constexpr int IDC_PAGE_LIST = 2039;
    static constexpr int IDC_PAGE_HEADER = 2040;

    // Control ids the behaviour rules read: the page unit and the
    // calibration length, the autosave mode's radio buttons and number
    // fields.
    static constexpr int IDC_PAGE_UNITS = 48;
    static constexpr int IDC_ZOOM_CALIBRATION = 49;
    static constexpr int IDC_AUTOSAVE_FIRST_MODE = 112;
    static constexpr int AUTOSAVE_MODES = 4;
    static constexpr int IDC_AUTOSAVE_MINUTES = 116;
    static constexpr int IDC_AUTOSAVE_ACTIONS = 118;

    // nMode: 0 the application's settings, 1 a document's; nInitialPage:
    // the page-name string id to show first, -1 (or any value up to 0) for
    // the first page. Builds every page the factory makes.
    CDialogPropertiesManager(int nMode, int nInitialPage, CWnd* pParent);
    // Forgets the bound controls, then deletes the pages.
    ~CDialogPropertiesManager() override;

    // Filled by the runner before the dialog runs.
    CPropertySet* m_pSet = nullptr;
    CWnd* m_pView = nullptr;   // null for the application
    const CPropertySet::ItemMap* m_pItems = nullptr;
    CString m_strTitle;

    int GetMode() const { return m_nMode; }
    int GetInitialPage() const { return m_nInitialPage; }
    // The factory's page of that title id, listed or not; null when none.
    QWidget* GetPage(UINT nTitleId) const;

    // Binds every item's controls, lists the pages, shows the initial page,
    // fills the controls from the working values and runs the rules.
    BOOL OnInitDialog() override;
    // The controls into the working values; when that fails the dialog
    // stays open, else the values are committed and the dialog ends.
    void OnOK() override;
    // Unbinds the items' controls and takes the factory's pages out of the
    // form before the form goes.
    BOOL DestroyWindow() override;
    // A slider's value label follows the slider.
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

    // The pages' signal handlers.
    // The list's current row changed: its page shows under its name.
    virtual void OnPageSelected();
    // The button of property nId (or the browse button one above a file
    // path's edit) was used: a font or colour dialog, a command, the file
    // chooser. FALSE when no property has the id.
    virtual BOOL OnControlCommand(UINT nId);
    // A spin control steps: position + delta, held in its range, into its
    // buddy's text.
    virtual void OnSpinDelta(UINT nId, int nPos, int nDelta);
    // The units choice changed.
    virtual void OnBehaviourControlChanged();
    // An autosave radio button toggled.
    virtual void OnControlClicked(UINT nId);
    // The controls into the working values and, when they all read, a
    // commit; the dialog stays open.
    void OnApply();
    // Every working value from its default (a document's from the program's
    // stored values where there are any) into the controls; nothing is
    // committed.
    void OnRestoreDefaults();

    // Every colour swatch shows its item's working colour.
    void UpdateColourSwatches();
    // A secondary control of an item: a label of a dword item shows the
    // working value as the colour of its swatch.
    void OnSecondaryControl(const CPropertyItem& item, const CPropertyControlDesc& desc);

protected:
    // The header, then each item's working value with its main control,
    // by the item's main control kind and value type.
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ExchangeItem(CDataExchange* pDX, CPropertyItem& item);
    // The language step, current := working, the store, the hook, a
    // repainted main window.
    void ApplyChanges();
    // The slider's value label shows its position in the declared format;
    // false when the slider has no such label.
    bool UpdateSliderLabel(UINT nId);
    // The sliders with a value label report their moves to OnHScroll.
    void ConnectSliderLabels();
    // Whether the set lists the page.
    bool ListsPage(UINT nTitleId) const;

    int m_nMode;
    int m_nInitialPage;
    CDPMExceptionalBehavior m_behavior;
    CFont m_headerFont;
    CPropertiesManagerCtrl m_header;
    CListBox* m_pPageList = nullptr;
    std::map<UINT, std::unique_ptr<QWidget>> m_pages;
};

} // namespace tv
