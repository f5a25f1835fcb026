/*
 * Puts a Qt spin box behind the CWnd interface and can tie its value to the text of a buddy
 * window. The methods cast m_hWnd to the spin box class they need and do nothing, or return zero,
 * when the cast fails. With a buddy set, GetPos pulls the buddy's text into the spin box and
 * SetPos pushes the number to both. Programmatic value and range changes run under a signal
 * blocker, while the step commands go through StepBy with signals live.
 */
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace tv {

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BEGIN_MESSAGE_MAP(CSpinButtonCtrl, CWnd)
    ON_COMMAND(ID_SPIN_STEP_UP, OnStepUp)
    ON_COMMAND(ID_SPIN_STEP_DOWN, OnStepDown)
END_MESSAGE_MAP()

CSpinButtonCtrl::CSpinButtonCtrl()
{
    m_nKindTag = CONTROL_KIND_SPIN;
}

CSpinButtonCtrl::~CSpinButtonCtrl()
{
    m_pBuddy = nullptr;
    DestroyWindow();
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

bool CSpinButtonCtrl::CreateWidget(QWidget* pParent, const RECT& rect, DWORD, LPCSTR, UINT)
{
    auto* pSpin = new QSpinBox(pParent);
    pSpin->setRange(0, 100);
    pSpin->setSingleStep(1);
    pSpin->setValue(0);
    pSpin->setGeometry(CRect(rect));
    m_pOwnWidget = pSpin;
    m_nKindTag = CONTROL_KIND_SPIN;
    return true;
}

int CSpinButtonCtrl::GetPos()
{
    auto* pSpin = qobject_cast<QSpinBox*>(m_hWnd);
    if (pSpin == nullptr)
        return 0;
    if (m_pBuddy == nullptr)
        return pSpin->value();
    CString text;
    m_pBuddy->GetWindowText(text);
    // Text without a leading number reads as 0, and "12abc" reads as 12. The result is returned as
    // read, while setValue clamps: with the range 0 to 100, "250" returns 250 and leaves the box
    // at 100.
    const int nValue = std::atoi(text.GetString());
    const TVQtSignalBlocker blocker({pSpin});
    pSpin->setValue(nValue);
    return nValue;
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    auto* pSpin = qobject_cast<QSpinBox*>(m_hWnd);
    if (pSpin == nullptr)
        return 0;
    const int nPrevious = pSpin->value();
    if (m_pBuddy == nullptr) {
        const TVQtSignalBlocker blocker({pSpin});
        pSpin->setValue(nPos);
        return nPrevious;
    }
    const std::string text = std::to_string(nPos);
    CString shown;
    m_pBuddy->GetWindowText(shown);
    // Both are compared because the buddy's text may have been edited since the last call. With
    // value 5 and text "05", SetPos(5) still rewrites the text to "5".
    if (nPos == nPrevious && text == shown.GetString())
        return nPrevious;
    {
        // The inner scope ends the blocking before the buddy's text changes, so code that reacts
        // to the text finds the new value in place and the spin box able to signal.
        const TVQtSignalBlocker blocker({pSpin});
        pSpin->setValue(nPos);
    }
    m_pBuddy->SetWindowText(text.c_str());
    return nPrevious;
}

void CSpinButtonCtrl::GetRange(int* pLower, int* pUpper) const
{
    auto* pSpin = qobject_cast<QSpinBox*>(m_hWnd);
    if (pSpin == nullptr)
        return;
    if (pLower != nullptr)
        *pLower = pSpin->minimum();
    if (pUpper != nullptr)
        *pUpper = pSpin->maximum();
}

void CSpinButtonCtrl::SetRange(int nLower, int nUpper)
{
    // The casts wrap larger numbers: an upper bound of 40000 becomes -25536, so SetRange(0, 40000)
    // takes the reversed path of SetRange32.
    SetRange32(static_cast<int16_t>(nLower), static_cast<int16_t>(nUpper));
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    auto* pSpin = qobject_cast<QSpinBox*>(m_hWnd);
    if (pSpin == nullptr)
        return;
    const TVQtSignalBlocker blocker({pSpin});
    if (nUpper < nLower) {
        // Qt would collapse a range whose maximum is below its minimum to a single value, so the
        // bounds are swapped: (100, 0) gives 0 to 100 with inverted arrows.
        pSpin->setRange(nUpper, nLower);
        if (auto* pInvertible = qobject_cast<TVQtSpinBox*>(pSpin))
            pInvertible->SetInverted(true);
        return;
    }
    pSpin->setRange(nLower, nUpper);
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    // Just the pointer changes here. Text and value stay as they are until the next GetPos, where
    // the new buddy's text wins, or the next SetPos.
    return std::exchange(m_pBuddy, pWndBuddy);
}

void CSpinButtonCtrl::OnStepUp()
{
    StepBy(1);
}

void CSpinButtonCtrl::OnStepDown()
{
    StepBy(-1);
}

void CSpinButtonCtrl::StepBy(int nSteps)
{
    if (GetParent() == nullptr)
        return;
    // The cast to the common base class lets this serve the fractional control too, and the
    // virtual stepBy lets a TVQtSpinBox apply its inversion.
    if (auto* pSpin = qobject_cast<QAbstractSpinBox*>(m_hWnd))
        pSpin->stepBy(nSteps);
}

IMPLEMENT_DYNAMIC(CDoubleSpinButtonCtrl, CSpinButtonCtrl)

CDoubleSpinButtonCtrl::CDoubleSpinButtonCtrl()
{
    m_nKindTag = CONTROL_KIND_SPIN_DOUBLE;
}

CDoubleSpinButtonCtrl::~CDoubleSpinButtonCtrl() = default;

bool CDoubleSpinButtonCtrl::CreateWidget(QWidget* pParent, const RECT& rect, DWORD, LPCSTR, UINT)
{
    auto* pSpin = new QDoubleSpinBox(pParent);
    pSpin->setRange(0, 100);
    pSpin->setSingleStep(1);
    pSpin->setValue(0);
    pSpin->setGeometry(CRect(rect));
    m_pOwnWidget = pSpin;
    m_nKindTag = CONTROL_KIND_SPIN_DOUBLE;
    return true;
}

// Not virtual: a call through a CSpinButtonCtrl pointer runs the base version, whose cast to
// QSpinBox fails on a QDoubleSpinBox and gives 0.
double CDoubleSpinButtonCtrl::GetPos() const
{
    auto* pSpin = qobject_cast<QDoubleSpinBox*>(m_hWnd);
    return pSpin != nullptr ? pSpin->value() : 0.0;
}

double CDoubleSpinButtonCtrl::SetPos(double dValue)
{
    auto* pSpin = qobject_cast<QDoubleSpinBox*>(m_hWnd);
    if (pSpin == nullptr)
        return 0.0;
    // Truncation goes toward zero, so 2.7 is returned as 2 and -2.7 as -2. It has to be read
    // before setValue replaces it.
    const double dPrevious = std::trunc(pSpin->value());
    const TVQtSignalBlocker blocker({pSpin});
    pSpin->setValue(dValue);
    return dPrevious;
}

void CDoubleSpinButtonCtrl::SetRange(double dMinimum, double dMaximum)
{
    auto* pSpin = qobject_cast<QDoubleSpinBox*>(m_hWnd);
    if (pSpin == nullptr)
        return;
    const TVQtSignalBlocker blocker({pSpin});
    pSpin->setRange(dMinimum, dMaximum);
}

} // namespace tv
