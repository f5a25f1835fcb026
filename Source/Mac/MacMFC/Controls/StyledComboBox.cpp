#include "Mac/MacMFC/Controls/StyledComboBox.h"

#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <utility>

namespace tv {

namespace {

ComboBoxStyleFactory& StyleFactory()
{
    static ComboBoxStyleFactory factory;   // GUI thread only
    return factory;
}

} // namespace

TVQtComboBoxStyle::TVQtComboBoxStyle() = default;

void TVQtComboBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                                           QPainter* pPainter, const QWidget* pWidget) const
{
    QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
    const auto* pCombo = qstyleoption_cast<const QStyleOptionComboBox*>(pOption);
    if (control == CC_ComboBox && pCombo != nullptr && !pCombo->editable
        && (pCombo->subControls & SC_ComboBoxEditField))
        drawControl(CE_ComboBoxLabel, pCombo, pPainter, pWidget);
}

void SetComboBoxStyleFactory(ComboBoxStyleFactory factory)
{
    StyleFactory() = std::move(factory);
}

TVQtComboBoxStyle* NewComboBoxStyle()
{
    const ComboBoxStyleFactory& factory = StyleFactory();
    return factory ? factory() : new TVQtComboBoxStyle;
}

TVQtStyledComboBox::TVQtStyledComboBox(QWidget* pParent) : QComboBox(pParent)
{
    // A widget does not own its style: as a child the style goes with it.
    TVQtComboBoxStyle* pStyle = NewComboBoxStyle();
    pStyle->setParent(this);
    setStyle(pStyle);
}

void TVQtStyledComboBox::SetDrawArrow(bool bDrawArrow)
{
    m_bDrawArrow = bDrawArrow;
    update();
}

void TVQtStyledComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (!m_bDrawArrow)
        option.subControls &= ~QStyle::SC_ComboBoxArrow;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
}

void MakeEditTransparent(QComboBox* pCombo)
{
    if (pCombo != nullptr && pCombo->isEditable() && pCombo->lineEdit() != nullptr)
        pCombo->lineEdit()->setStyleSheet("QLineEdit { background: transparent; }");
}

} // namespace tv
