#include "Mac/MacMFC/ColorDialog.h"

#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"

namespace tv {

CColorDialog::CColorDialog(COLORREF clrInit)
{
    // The widget dialog, whose run the program (and a test) can see and end.
    setOption(QColorDialog::DontUseNativeDialog);
    setCurrentColor(ColorFromColorRef(clrInit));
}

int CColorDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

COLORREF CColorDialog::GetColor() const
{
    return ColorRefFromColor(currentColor());
}

} // namespace tv
