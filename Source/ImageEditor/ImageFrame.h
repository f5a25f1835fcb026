#pragma once
// The MDI child frame of an image document and its view.

#include "Mac/MacMFC/MDIChildWnd.h"

namespace tv {

class CImageFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CImageFrame)
public:
    CImageFrame();
    ~CImageFrame() override;
};

} // namespace tv
