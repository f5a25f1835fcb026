/*
 * Paints combo boxes as centred text and an arrow picture, using a separate style object for each
 * box. The box's paintEvent hands its option to drawComplexControl, which draws the arrow through
 * DrawArrow and the text through drawControl. Both take their rectangles from subControlRect, so
 * hiding the arrow there also widens the text. The styles come from an installable factory, with a
 * plain TVQtComboBoxStyle when none is set.
 */
#include "Mac/MacMFC/Controls/StyledComboBox.h"

#include "Mac/MacMFC/GDI/Bitmap.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <map>
#include <utility>

namespace tv {

namespace {

constexpr int COMBO_ARROW_WIDTH = 8;
constexpr int COMBO_ARROW_HEIGHT = 6;

ComboBoxStyleFactory& StyleFactory()
{
    // Being local, the factory is constructed on first use, so it can be installed from another
    // file's static initialisation whatever the order.
    static ComboBoxStyleFactory factory;   // GUI thread only
    return factory;
}

// Each arrow picture is loaded once per process, so that a missing one is
// reported once and not at every paint.
const QPixmap& ComboArrowPixmap(int nIconId)
{
    // Map entries do not move when others are added, so a returned reference stays valid after
    // later lookups.
    static std::map<int, QPixmap> pixmaps;
    auto it = pixmaps.find(nIconId);
    if (it == pixmaps.end()) {
        const CBitmap bitmap(nIconId, BITMAP_KIND_IMAGE);
        // The pixmap is copied into the map because the bitmap ends with this block. A failed load
        // is stored as a null pixmap, which DrawArrow skips.
        it = pixmaps.emplace(nIconId, bitmap.GetQPixmap() != nullptr ? *bitmap.GetQPixmap() : QPixmap()).first;
    }
    return it->second;
}

// The arrow picture of a state: disabled whatever the mouse does, hover only
// while not pressed.
int ComboArrowState(QStyle::State state)
{
    // The result indexes the icon array, so it must follow the enum's order. An enabled arrow that
    // is both hovered and pressed fails the hover test below and shows as pressed.
    if (!(state & QStyle::State_Enabled))
        return TVQtComboBoxStyle::arrowDisabled;
    if ((state & QStyle::State_MouseOver) && !(state & QStyle::State_Sunken))
        return TVQtComboBoxStyle::arrowHover;
    return (state & QStyle::State_Sunken) ? TVQtComboBoxStyle::arrowPressed : TVQtComboBoxStyle::arrowNormal;
}

} // namespace

TVQtComboBoxStyle::TVQtComboBoxStyle(const std::array<int, 4>& arrowIcons)
    : QProxyStyle(nullptr)
    , m_arrowIcons(arrowIcons)
{
}

void TVQtComboBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                                           QPainter* pPainter, const QWidget* pWidget) const
{
    const auto* pCombo = qstyleoption_cast<const QStyleOptionComboBox*>(pOption);
    if (control != CC_ComboBox || pCombo == nullptr) {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    if (pCombo->subControls & SC_ComboBoxArrow)
        DrawArrow(*pCombo, pPainter, pWidget);
    if (pCombo->subControls & SC_ComboBoxEditField)
        drawControl(CE_ComboBoxLabel, pCombo, pPainter, pWidget);
}

void TVQtComboBoxStyle::DrawArrow(const QStyleOptionComboBox& option, QPainter* pPainter, const QWidget* pWidget) const
{
    const QRect arrow = subControlRect(CC_ComboBox, &option, SC_ComboBoxArrow, pWidget);
    // The empty rectangle that subControlRect gives for a hidden arrow is invalid, so drawing
    // stops here.
    if (!arrow.isValid())
        return;
    // Centres the 8 by 6 picture: an arrow area of 20 by 22 at (80, 0) puts it at (86, 8).
    const QRect image(arrow.left() + (arrow.width() - COMBO_ARROW_WIDTH) / 2,
                      arrow.top() + (arrow.height() - COMBO_ARROW_HEIGHT) / 2, COMBO_ARROW_WIDTH, COMBO_ARROW_HEIGHT);
    if (!image.isValid())
        return;
    const QPixmap& pixmap = ComboArrowPixmap(m_arrowIcons[ComboArrowState(option.state)]);
    if (!pixmap.isNull())
        pPainter->drawPixmap(image, pixmap);
}

void TVQtComboBoxStyle::drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                                    const QWidget* pWidget) const
{
    const auto* pCombo = qstyleoption_cast<const QStyleOptionComboBox*>(pOption);
    // An editable box shows its text in its own line edit, so drawing the label here as well would
    // double it.
    if (element != CE_ComboBoxLabel || pCombo == nullptr || pCombo->editable) {
        QProxyStyle::drawControl(element, pOption, pPainter, pWidget);
        return;
    }
    const QRect field = subControlRect(CC_ComboBox, pCombo, SC_ComboBoxEditField, pWidget).adjusted(1, 0, -1, 0);
    drawItemText(pPainter, field, Qt::AlignHCenter | Qt::AlignVCenter, pCombo->palette,
                 (pCombo->state & State_Enabled) != 0, pCombo->currentText, QPalette::ButtonText);
}

QRect TVQtComboBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* pOption,
                                        SubControl subControl, const QWidget* pWidget) const
{
    const auto* pBox = qobject_cast<const TVQtStyledComboBox*>(pWidget);
    // The option's flag alone is not enough: Qt also asks for rectangles with options it fills
    // itself, for example to place the popup, and those still include the arrow. For a widget of
    // another class just the flag counts.
    const bool bNoArrow = pOption != nullptr
        && (!(pOption->subControls & SC_ComboBoxArrow) || (pBox != nullptr && !pBox->GetDrawArrow()));
    if (control == CC_ComboBox && bNoArrow) {
        switch (subControl) {
        case SC_ComboBoxEditField:
        case SC_ComboBoxListBoxPopup:
            return pOption->rect;
        case SC_ComboBoxArrow:
            return QRect(0, 0, 0, 0);
        default:
            // Other parts, such as the frame, keep the rectangle of the wrapped style.
            break;
        }
    }
    return QProxyStyle::subControlRect(control, pOption, subControl, pWidget);
}

void SetComboBoxStyleFactory(ComboBoxStyleFactory factory)
{
    // Boxes that already exist keep the style they were built with; the new factory serves later
    // ones.
    StyleFactory() = std::move(factory);
}

TVQtComboBoxStyle* NewComboBoxStyle()
{
    const ComboBoxStyleFactory& factory = StyleFactory();
    // Calling an empty std::function would throw, hence the test.
    return factory ? factory() : new TVQtComboBoxStyle;
}

TVQtStyledComboBox::TVQtStyledComboBox(QWidget* pParent) : QComboBox(pParent)
{
    // A widget does not own its style: as a child the style goes with it.
    TVQtComboBoxStyle* pStyle = NewComboBoxStyle();
    // The factory must return a new object per call, because a shared style would be deleted along
    // with one of its boxes.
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
    // initStyleOption knows nothing of m_bDrawArrow, so the flag is cleared after it; the other
    // way round it would be set again.
    if (!m_bDrawArrow)
        option.subControls &= ~QStyle::SC_ComboBoxArrow;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
}

void MakeEditTransparent(QComboBox* pCombo)
{
    // Qt creates the line edit when the box becomes editable, so a call before that has no effect.
    if (pCombo != nullptr && pCombo->isEditable() && pCombo->lineEdit() != nullptr)
        pCombo->lineEdit()->setStyleSheet("QLineEdit { background: transparent; }");
}

} // namespace tv
