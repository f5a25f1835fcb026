#pragma once
// The style of the program's image tool buttons: one picture per button
// state, on a rounded highlight when the button is hovered or pressed, and no
// label, arrow or frame.

#include <QProxyStyle>

#include <array>

class QToolButton;

namespace tv {

class TVQtToolBtnStyle : public QProxyStyle {
public:
    // Icon resource ids for normal, hover, pressed (also checked), disabled.
    explicit TVQtToolBtnStyle(const std::array<int, 4>& icons);

    const std::array<int, 4>& GetIcons() const { return m_icons; }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;

private:
    void DrawIcon(int nIconId, const QRect& rect, QPainter* pPainter) const;

    std::array<int, 4> m_icons;
};

// The current theme's pictures of a command in the button states 0-3 (of
// the icon set nVariant, the square pictures of standard-size buttons when
// bWide); zeros without a theme.
std::array<int, 4> GetCommandStateIcons(int nCommand, bool bWide, int nVariant = 0);

// Gives the button a new style of the current theme's pictures of the command
// (states 0-3, icon set nVariant, square pictures when bWide) and deletes the
// style it had from here before. The button owns the style; its command and
// action stay. Nothing without a theme.
void ApplyToolButtonStyle(QToolButton* pButton, int nCommand, bool bWide, int nVariant = 0);

} // namespace tv
