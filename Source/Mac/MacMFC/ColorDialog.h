#pragma once
// The colour choice: Qt's colour dialog with the Win32 calling pattern
// (construct with the colour, DoModal, read the colour back).

#include "Mac/MacMFC/WinApi/WinUser.h"

#include <QColorDialog>

namespace tv {

class CColorDialog : public QColorDialog {
public:
    // A dialog without parent that opens at the colour.
    explicit CColorDialog(COLORREF clrInit = 0);

    // IDOK when the user accepts the colour, else IDCANCEL.
    int DoModal();
    // The dialog's colour.
    COLORREF GetColor() const;
};

} // namespace tv
