#pragma once
// "Scan View Window": a floating tool window that shows, around a focus
// point, the scanned page a score was recognised from (Image View) or the
// score drawn at the scan's scale (Zuz View), at 100, 50 or 25 % of the
// scan's resolution. The score view it follows draws its content; the
// window keeps the page image, its scaled copy, the mode word and its
// placement, which each show restores from the profile and each hide
// stores.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/String.h"
#include "Recognition/ImageToolkit/Gear.h"
#include "Score/View/ScanViewWindow.h"

namespace tv {

class CZoomWnd : public CDialog, public IScanViewWindow {
public:
    // Profile descriptors of the mode word and the window rectangle.
    static constexpr UINT PROFILE_MODE = 296;
    static constexpr UINT PROFILE_RECT = 297;
    static constexpr DWORD MODE_AT_CONSTRUCTION = 0x10102;
    static constexpr DWORD MODE_PROFILE_DEFAULT = 65796;
    static constexpr DWORD MODE_VIEW_MASK = 0xFF00;
    // The placement without a stored rectangle: this square at the work
    // area's right edge, this far below its top.
    static constexpr int DEFAULT_SIDE = 256;
    static constexpr int DEFAULT_TOP = 100;
    // Paths of this length or longer name no image.
    static constexpr int MAX_IMAGE_PATH = 260;

    explicit CZoomWnd(CWnd* pParent = nullptr);
    ~CZoomWnd() override;

    // Creates the window hidden.
    BOOL CreateModeless();

    // Where a show places the window: the stored rectangle, or the default
    // one, moved back into the work area (left, up, right, down in that
    // order, so that a rectangle larger than the area meets its left and
    // top edges).
    static CRect PlaceInWorkArea(const CRect& workArea, const CRect* pStored);

    // The image: see IScanViewWindow::LoadPageImage.
    BOOL SetImage(const char* pszPath, int nPage);
    CGear* GetImageHolder();
    const CBitmap* GetZoomBitmap(int nPercent);
    int GetCachedZoom() const { return m_nCachedZoom; }
    const CString& GetImagePath() const { return m_strImagePath; }
    int GetImagePage() const { return m_nImagePage; }

    int GetZoomPercent() const;
    DWORD GetViewMode() const { return (m_dwMode >> 8) & 0xFF; }
    DWORD GetFollowFlags() const { return (m_dwMode >> 16) & 0xFF; }
    // The zoom table's row (0-3) AND the mode word; 0 for other rows.
    DWORD IsZoomChecked(int nIndex) const;
    static int ZoomIndexOfCommand(UINT nID);
    // -1 for a row outside 0-3; else the row's bits replace the zoom code
    // (row 3 changes nothing), the window is redrawn and the row is the
    // result. While hidden the mode is stored too, for the next show.
    int SetZoomByIndex(int nIndex);
    // Only the view bits (8-15) change.
    void SetViewMode(DWORD dwClear, DWORD dwSet);
    CPoint GetCentre() const { return m_ptCentre; }
    void SetCentre(const CPoint* pPoint);
    DWORD GetMode() const { return m_dwMode; }

    // IScanViewWindow
    bool IsVisible() const override;
    void Show(bool bShow) override;
    bool IsShownByUser() const override { return m_bShownByUser != 0; }
    void SetShownByUser(bool bShown) override { m_bShownByUser = bShown ? 1 : 0; }
    void SelectZoomEntry(int nEntry) override { SetZoomByIndex(nEntry); }
    bool IsZoomEntryCurrent(int nEntry) const override { return IsZoomChecked(nEntry) != 0; }
    DWORD GetContentWord() const override { return m_dwMode; }
    void SetContentWord(DWORD dwContent) override { m_dwMode = dwContent; }
    // Redraws now, unless the skip bit asks to pass this once.
    void Refresh() override;
    CTonvia4View* GetSourceView() const override { return m_pOwner; }
    void SetSourceView(CTonvia4View* pView) override { m_pOwner = pView; }
    BOOL LoadPageImage(const char* pszPath, int nPage) override { return SetImage(pszPath, nPage); }
    CSize GetImageSize() const override;
    double GetImageResolution() const override;
    const CBitmap* GetScaledBitmap(int nPercent) override { return GetZoomBitmap(nPercent); }
    CPoint GetFocusPoint() const override { return m_ptCentre; }
    void SetFocusPoint(const CPoint* pPoint) override { SetCentre(pPoint); }
    CRect GetDrawingRect() const override;

    // CWnd
    BOOL OnInitDialog() override;
    void AttachControls() override;
    // The paint of the drawing frame: the owner draws.
    void OnDraw(CDC* pDC) override;
    // Shown: placement and mode from the profile. Hidden: both stored.
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    // The same as the toggle command 288 of the owner; without one the
    // window hides and is no longer shown by the user.
    void OnClose() override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;

private:
    CTonvia4View* m_pOwner = nullptr;
    BYTE m_bShownByUser = 0;
    DWORD m_dwMode = MODE_AT_CONSTRUCTION;
    CString m_strImagePath;
    int m_nImagePage = 0;
    CGear m_image;
    int m_nCachedZoom = 0;
    CBitmap m_scaled;
    CPoint m_ptCentre;
};

} // namespace tv
