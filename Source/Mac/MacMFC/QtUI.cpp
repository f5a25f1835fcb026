/*
 * Takes ownership of the set-up object, then has it build its form.
 */
#include "Mac/MacMFC/QtUI.h"

namespace tv {

TVQtFormWidgetBase::TVQtFormWidgetBase(TVQtUI* pUI, QWidget* pWidget)
    : m_pUI(pUI)
{
    if (m_pUI != nullptr)
        m_pUI->setupUi(pWidget);
}

TVQtFormWidgetBase::~TVQtFormWidgetBase() = default;

} // namespace tv
