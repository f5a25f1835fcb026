#include "Score/View/Tonvia4View.h"

#include <QWidget>

namespace tv {

IMPLEMENT_DYNCREATE(CTonvia4View, CView)

CTonvia4View::~CTonvia4View() = default;

int CTonvia4View::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    auto* pWidget = new QWidget(lpCreateStruct->hwndParent);
    pWidget->setAutoFillBackground(true);
    pWidget->setBackgroundRole(QPalette::Base);
    m_hWnd = pWidget;
    m_bOwnsWidget = true;
    AttachWidget();
    return CView::OnCreate(lpCreateStruct);
}

} // namespace tv
