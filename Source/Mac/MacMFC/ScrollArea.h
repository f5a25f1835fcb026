#pragma once
// The scrolling widget of a view: its viewport paints the owner view.

#include <QAbstractScrollArea>

namespace tv {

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

} // namespace tv
