#pragma once
// "Rotate": asks for the angle to turn a page by and whether the turned
// page keeps its size or grows to hold the whole turned page.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CRotateDlg : public CDialog {
public:
    static constexpr UINT IDD = 11006;
    static constexpr int IDC_ANGLE = 1152;
    static constexpr int IDC_EXPAND = 1056;
    static constexpr int MODE_CLIP = 0;
    static constexpr int MODE_EXPAND = 1;

    explicit CRotateDlg(CWnd* pParent = nullptr);
    ~CRotateDlg() override;

    double m_fAngle = 45.0;        // degrees, counter-clockwise
    int m_nMode = MODE_EXPAND;

protected:
    // The angle is read as a C number: it ends at a ','.
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
