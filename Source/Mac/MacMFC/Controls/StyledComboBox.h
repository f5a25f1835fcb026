#pragma once
// The combo box painted through the theme's combo-box style. The framework
// makes the style through a factory that the themes install, so that it
// does not depend on them.

#include <QComboBox>
#include <QProxyStyle>

#include <array>
#include <functional>

class QStyleOptionComboBox;

namespace tv {

// Paints a combo box as its centred text and a small arrow picture, with no
// frame or background; wraps the application's style for the rest.
class TVQtComboBoxStyle : public QProxyStyle {
    Q_OBJECT

public:
    // The arrow pictures, indices of the icon ids.
    enum ArrowState { arrowNormal, arrowHover, arrowPressed, arrowDisabled };

    // Icon resource ids of the arrow in ArrowState order. An id without a
    // picture draws no arrow in that state.
    explicit TVQtComboBoxStyle(const std::array<int, 4>& arrowIcons = {});

    const std::array<int, 4>& GetArrowIcons() const { return m_arrowIcons; }

    // Only the arrow and the label; the label is drawn here since the box
    // paints no more than its complex control.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;
    // The label of a box that is not editable, centred.
    void drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                     const QWidget* pWidget = nullptr) const override;
    // Without an arrow the text and the popup take the whole box.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* pOption, SubControl subControl,
                         const QWidget* pWidget = nullptr) const override;

private:
    void DrawArrow(const QStyleOptionComboBox& option, QPainter* pPainter, const QWidget* pWidget) const;

    std::array<int, 4> m_arrowIcons;
};

// Makes a new combo-box style for each styled combo box. An empty factory
// brings back a style without arrow pictures.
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
