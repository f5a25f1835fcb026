#include "Mac/MacMFC/Controls/Button.h"

#include "Mac/MacMFC/WinApi/ControlID.h"

namespace tv {

IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::CButton()
{
    m_nKindTag = CONTROL_KIND_BUTTON;
}

CButton::~CButton() = default;

} // namespace tv
