/*
 * Supplies run-time creation for the image editor's child frame, which adds no behaviour.
 */
#include "ImageEditor/ImageFrame.h"

namespace tv {

IMPLEMENT_DYNCREATE(CImageFrame, CMDIChildWnd)

CImageFrame::CImageFrame() = default;

CImageFrame::~CImageFrame() = default;

} // namespace tv
