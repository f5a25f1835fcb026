#include "UI/ThemeComboBoxStyle.h"

#include "Mac/MacMFC/Controls/StyledComboBox.h"
#include "UI/ToolBtnStyle.h"

namespace tv {

namespace {

// The command whose icon row holds the combo-box arrow.
constexpr int ID_COMBO_ARROW = 647967;

} // namespace

TVQtComboBoxStyle* NewThemeComboBoxStyle()
{
    return new TVQtComboBoxStyle(GetCommandStateIcons(ID_COMBO_ARROW, false));
}

} // namespace tv
