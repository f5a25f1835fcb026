/*
 * Makes a QComboBox whose field the user can type in.
 */
#include "Mac/MacMFC/Controls/EditComboBox.h"

namespace tv {

TVQtEditComboBox::TVQtEditComboBox(QWidget* pParent) : QComboBox(pParent)
{
    setEditable(true);
}

} // namespace tv
