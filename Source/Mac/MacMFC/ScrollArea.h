#pragma once
// The scrolling widget of a view: its viewport paints the owner view.

#include <QAbstractScrollArea>

namespace tv {

class CObject;
class CView;

class TVQtScrollArea : public QAbstractScrollArea {
public:
    // Input-method text and mouse moves reach the view's event bridge.
    TVQtScrollArea(QWidget* pParent, CView* pOwner);

    // The view clears it when it goes.
    void SetOwner(CView* pOwner) { m_pOwner = pOwner; }
    CView* GetOwner() const { return m_pOwner; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CView* m_pOwner;
};

// Makes the owner view's horizontal and vertical scroll-bar controls the
// area's bars and routes their scroll actions to the target's OnHScroll and
// OnVScroll: the owner view's when the target is null; a target that is no
// window gets none.
void AttachViewScrollBars(TVQtScrollArea* pArea, CObject* pTarget = nullptr);

} // namespace tv
