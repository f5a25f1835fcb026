#include "UI/MainFrame.h"

#include "Mac/MacMFC/Controls/StatusBar.h"

#include <QMainWindow>
#include <QStatusBar>

namespace tv {

void ShowFrameStatusBar(CWnd* pMainWnd, CStatusBarMac* pStatusBar)
{
    auto* pMainWindow = qobject_cast<QMainWindow*>(pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr);
    if (pMainWindow == nullptr || pStatusBar == nullptr)
        return;
    QStatusBar* pArea = pMainWindow->statusBar();
    if (pStatusBar->parentWidget() == pArea)
        return;
    // The bar has no meta-object of its own: it is found by its name.
    const auto shown = pArea->findChildren<QWidget*>(QStringLiteral("CStatusBarMac"), Qt::FindDirectChildrenOnly);
    for (QWidget* pWidget : shown) {
        auto* pOld = dynamic_cast<CStatusBarMac*>(pWidget);
        if (pOld == nullptr)
            continue;
        pStatusBar->SetSearchText(pOld->GetSearchText());
        pArea->removeWidget(pOld);
        pOld->setParent(pMainWindow);
        pOld->hide();
    }
    pArea->addWidget(pStatusBar, 1);
    pStatusBar->show();
}

} // namespace tv
