#pragma once
// The settings dialog: the page names of a property set beside a stack of
// its pages, each page laid out from the set's declarations. It edits the
// items' working values only; OK copies them into the current values and
// saves a persistent set, Cancel leaves everything as it was.

#include "Mac/MacMFC/Dialog.h"
#include "Settings/PropertySet.h"

namespace tv {

struct CPropertyControlDesc;

class CDialogPropertiesManager : public CDialog {
public:
    // Control ids of the frame.
    static constexpr int IDC_PAGE_LIST = 2039;
    static constexpr int IDC_PAGE_HEADER = 2040;

    // nMode: 0 the application's settings, 1 a document's; nInitialPage:
    // the page-name string id to show first, -1 (or any value up to 0) for
    // the first page.
    CDialogPropertiesManager(int nMode, int nInitialPage, CWnd* pParent);
    ~CDialogPropertiesManager() override;

    // Filled by the runner before the dialog runs.
    CPropertySet* m_pSet = nullptr;
    CWnd* m_pView = nullptr;   // null for the application
    const CPropertySet::ItemMap* m_pItems = nullptr;
    CString m_strTitle;

    int GetMode() const { return m_nMode; }
    int GetInitialPage() const { return m_nInitialPage; }

    // Binds every item's controls, shows the initial page, offers the
    // secondary controls and fills the controls from the working values.
    BOOL OnInitDialog() override;
    // The controls into the working values, then working into current for
    // every item and, for a persistent set, every item saved.
    void OnOK() override;
    // Unbinds the items' controls before the form goes.
    BOOL DestroyWindow() override;
    // A secondary control of an item: a label of a dword item shows the
    // working value as the colour of its swatch.
    void OnSecondaryControl(const CPropertyItem& item, const CPropertyControlDesc& desc);

protected:
    // Each item's working value with its main control, by the item's
    // primary control kind.
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ExchangeItem(CDataExchange* pDX, CPropertyItem& item);

    int m_nMode;
    int m_nInitialPage;
};

} // namespace tv
