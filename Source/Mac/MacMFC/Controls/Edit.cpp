/*
 * Puts the Win32 edit control interface over a QLineEdit: creation turns the style bits into a Qt
 * alignment, and SetSel turns a start and end pair into Qt's start and length.
 */
#include "Mac/MacMFC/Controls/Edit.h"

#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QLineEdit>

namespace tv {

IMPLEMENT_DYNAMIC(CEdit, CWnd)

int AlignmentOfTextStyle(DWORD dwStyle)
{
    switch (dwStyle & 0xF) {
    case 0:
        return Qt::AlignLeft;
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return 0;
    }
}

CEdit::CEdit()
{
    m_nKindTag = CONTROL_KIND_EDIT;
}

CEdit::~CEdit()
{
    DestroyWindow();
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

bool CEdit::CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT)
{
    auto* pEdit = new QLineEdit(QString::fromUtf8(lpszWindowName != nullptr ? lpszWindowName : ""), pParent);
    // setAlignment replaces both directions at once, so the widget's vertical part is merged back
    // in.
    if (const int nAlign = AlignmentOfTextStyle(dwStyle))
        pEdit->setAlignment(Qt::Alignment(nAlign) | (pEdit->alignment() & Qt::AlignVertical_Mask));
    pEdit->setGeometry(CRect(rect));
    m_pOwnWidget = pEdit;
    m_nKindTag = CONTROL_KIND_EDIT;
    return true;
}

void CEdit::InitOnce()
{
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    auto* pEdit = qobject_cast<QLineEdit*>(m_hWnd);
    if (pEdit == nullptr || !tv::IsWindow(m_hWnd))
        return;
    const TVQtSignalBlocker blocker({pEdit});
    if (nStartChar == -1) {
        pEdit->deselect();
        return;
    }
    const int nLength = static_cast<int>(pEdit->text().size());
    const int nEnd = nEndChar < 0 || nEndChar > nLength ? nLength : nEndChar;
    // With 5 characters, (0, -1) selects from 0 with length 5 and (2, 9) from 2 with length 3. A
    // start beyond the end is pulled back to it, so (4, 2) becomes length 0 at 2.
    const int nStart = std::min(std::max(nStartChar, 0), nEnd);
    pEdit->setSelection(nStart, nEnd - nStart);
}

void CEdit::EmptyUndoBuffer()
{
    TV_NOT_IMPLEMENTED_WARN("Line edit undo");
}

} // namespace tv
