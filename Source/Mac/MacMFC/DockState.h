#pragma once
// The saved docking layout of control bars, kept for the frames' sake;
// nothing here docks bars, so it stays empty.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/Rect.h"

#include <memory>
#include <vector>

namespace tv {

// One bar's saved state; owns the bar's own record.
struct CControlBarInfo {
    std::unique_ptr<CObject> m_pBarObject;
};

class CDockState : public CObject {
    DECLARE_SERIAL(CDockState)
public:
    CDockState();
    ~CDockState() override;

    std::vector<CControlBarInfo> m_arrBarInfo;
    // From the screen metrics, which this platform reports as 0.
    CRect m_rectDevice;
    CRect m_rectClip;
    DWORD m_dwVersion = 2;
};

} // namespace tv
