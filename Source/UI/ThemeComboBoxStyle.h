#pragma once
// The framework's combo-box style with the current theme's arrow pictures;
// main installs the maker as the framework's combo-box style factory.

namespace tv {

class TVQtComboBoxStyle;

// A new style with the theme's pictures of the combo-box arrow command in its
// four button states; without a theme the arrow shows no picture.
TVQtComboBoxStyle* NewThemeComboBoxStyle();

} // namespace tv
