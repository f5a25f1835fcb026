#pragma once
// A frame whose paint events draw its owner window through a paint-time
// device context.

#include <QFrame>

namespace tv {

class CWnd;

class TVQtPaintFrame : public QFrame {
public:
    explicit TVQtPaintFrame(QWidget* pParent = nullptr, CWnd* pOwner = nullptr);

    // Not owned; null paints nothing.
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    CWnd* GetOwner() const { return m_pOwner; }

protected:
    // The owner draws first; the frame is painted over it.
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CWnd* m_pOwner;
};

} // namespace tv
