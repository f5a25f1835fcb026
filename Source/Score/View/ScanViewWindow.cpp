/*
 * Converts zoom command ids to entries, codes and percentages, and keeps the pointer to the
 * installed scan view window.
 */
#include "Score/View/ScanViewWindow.h"

#include "Resources/ResourceIds.h"

namespace tv {
namespace {

IScanViewWindow* g_pScanViewWindow = nullptr;

} // namespace

int IScanViewWindow::FindZoomEntry(UINT nID)
{
    if (nID < ID_SCAN_ZOOM_100 || nID > ID_SCAN_ZOOM_25)
        return -1;
    return static_cast<int>(nID - ID_SCAN_ZOOM_100);
}

DWORD IScanViewWindow::ZoomCodeOfEntry(int nEntry)
{
    // Entry 2 gives 1 << 2 = 4; the -1 from FindZoomEntry falls back to 1.
    return nEntry >= 0 && nEntry <= 2 ? DWORD{1} << nEntry : 1;
}

int IScanViewWindow::ZoomPercentOfCode(DWORD dwCode)
{
    // Masking drops the content flags: 0x102 becomes 2, hence 50.
    switch (dwCode & CONTENT_ZOOM_MASK) {
    case 2:
        return 50;
    case 4:
        return 25;
    default:
        return 100;
    }
}

IScanViewWindow* GetScanViewWindow()
{
    return g_pScanViewWindow;
}

void SetScanViewWindow(IScanViewWindow* pWindow)
{
    g_pScanViewWindow = pWindow;
}

} // namespace tv
