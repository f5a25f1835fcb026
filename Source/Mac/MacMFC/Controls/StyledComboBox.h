#pragma once
// The combo box painted through the theme's combo-box style. The framework
// makes the style through a factory that the themes replace, so that it
// does not depend on them.

#include <QComboBox>
#include <QProxyStyle>

#include <functional>

namespace tv {

// The plain combo-box style, wrapping the application's style; the themes
// derive their own from it.
class TVQtComboBoxStyle : public QProxyStyle {
    Q_OBJECT

public:
    TVQtComboBoxStyle();

    // The combo box paints only its complex control, so the label is drawn
    // here along with it.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;
};

// Makes a new combo-box style for each styled combo box. An empty factory
// brings back the plain style.
using ComboBoxStyleFactory = std::function<TVQtComboBoxStyle*()>;
void SetComboBoxStyleFactory(ComboBoxStyleFactory factory);
TVQtComboBoxStyle* NewComboBoxStyle();

class TVQtStyledComboBox : public QComboBox {
    Q_OBJECT

public:
    // Installs a style of its own from the factory.
    explicit TVQtStyledComboBox(QWidget* pParent = nullptr);

    // Without the arrow the text takes the whole box.
    void SetDrawArrow(bool bDrawArrow);
    bool GetDrawArrow() const { return m_bDrawArrow; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    bool m_bDrawArrow = true;
};

// An editable combo box's line edit lets the box's own painting show.
void MakeEditTransparent(QComboBox* pCombo);

} // namespace tv
