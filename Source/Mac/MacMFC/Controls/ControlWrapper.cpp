/*
 * Chooses the window class that matches a widget's control kind and returns a new object of it.
 * Related kinds share one class, and an unlisted kind gets a plain CWnd, so callers receive an
 * object for every value.
 */
#include "Mac/MacMFC/Controls/ControlWrapper.h"

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Controls/TabCtrl.h"
#include "Mac/MacMFC/Controls/TreeCtrl.h"
#include "Mac/MacMFC/WinApi/ControlID.h"

namespace tv {

// The caller owns the result and has to bind it to the widget itself.
std::unique_ptr<CWnd> MakeControlWrapper(uint32_t nKind)
{
    switch (nKind) {
    case CONTROL_KIND_BUTTON:
    case CONTROL_KIND_CHECK_BOX:
    case CONTROL_KIND_RADIO:
    case CONTROL_KIND_GROUP_BUTTON:
        return std::make_unique<CButton>();
    case CONTROL_KIND_GROUP_BOX:
    case CONTROL_KIND_STATIC:
        return std::make_unique<CStatic>();
    case CONTROL_KIND_COLOR:
        return std::make_unique<CStaticColor>();
    case CONTROL_KIND_EDIT:
        return std::make_unique<CEdit>();
    // The kind is not passed on: a new CComboBox is tagged CONTROL_KIND_COMBO in both cases, and
    // GetCurSel depends on that tag.
    case CONTROL_KIND_COMBO:
    case CONTROL_KIND_COMBO_EDIT:
        return std::make_unique<CComboBox>();
    case CONTROL_KIND_LIST_BOX:
        return std::make_unique<CListBox>();
    case CONTROL_KIND_TREE:
        return std::make_unique<CTreeCtrl>();
    case CONTROL_KIND_TABS:
        return std::make_unique<CTabCtrl>();
    case CONTROL_KIND_SCROLL_BAR:
        return std::make_unique<CScrollBar>();
    case CONTROL_KIND_SLIDER:
        return std::make_unique<CSliderCtrl>();
    case CONTROL_KIND_SPIN:
        return std::make_unique<CSpinButtonCtrl>();
    case CONTROL_KIND_SPIN_DOUBLE:
        return std::make_unique<CDoubleSpinButtonCtrl>();
    default:
        return std::make_unique<CWnd>();
    }
}

} // namespace tv
