#pragma once
// A scrolling view with a zoom factor: zoom in and out by a fixed ratio,
// to a percentage, to the width or height of the area the view fits (its
// page), to a dragged rectangle or around a clicked point, and scrolling
// so that a point is centred. It carries the zoom commands of the context
// menu and their check marks.
//
// Document pixels are device pixels of the view's content; logical units
// are zoom-independent: logical = pixels * 100 / zoom and pixels =
// logical * zoom / 100, each truncated toward zero.

#include "Score/View/ScrView.h"

namespace tv {

class CCmdUI;
class CSelectionRect;
class TVQtActionManager;

class CScrollZoomView : public CScrView {
    DECLARE_DYNCREATE(CScrollZoomView)
public:
    // The zoom always lies within these once it is set.
    static constexpr double MIN_ZOOM = 6223.0 / 28800.0;
    static constexpr double MAX_ZOOM = 127.0 / 9.0;
    // One zoom step, 2^(1/4): four steps double the zoom.
    static constexpr double ZOOM_STEP = 1.189207115002721;
    // The zoom-rectangle tool zooms in by this around a click.
    static constexpr double CLICK_ZOOM_FACTOR = 1.4142135623730951;
    // The zoom commands: 14 percentages, then the two fits.
    static constexpr UINT ID_ZOOM_8 = 40270;
    static constexpr UINT ID_ZOOM_50 = 40278;
    static constexpr UINT ID_ZOOM_100 = 40279;
    static constexpr UINT ID_ZOOM_1600 = 40283;
    static constexpr UINT ID_ZOOM_FIT_WIDTH = 40284;
    static constexpr UINT ID_ZOOM_FIT_HEIGHT = 40285;
    // Application settings of the displayed percentage.
    static constexpr UINT PROPERTY_DISPLAY_UNIT = 48;        // 0 inches, 1 centimetres
    static constexpr UINT PROPERTY_ZOOM_CALIBRATION = 49;    // the measured calibration line
    static constexpr double DEFAULT_ZOOM_CALIBRATION = 4.3;

    // The zoom is 0.0, not yet chosen, until the derived view sets it.
    CScrollZoomView() = default;
    ~CScrollZoomView() override;

    double GetZoom() const { return m_dZoom; }
    // F, the percentage shown per zoom unit: calibration x 0.291 x 72 for
    // inches or x 72 / 2.54 for centimetres; 0 for another unit. Read
    // from the settings at each call.
    static double GetZoomDisplayFactor();
    // F x zoom.
    double GetZoomPercent() const;

    // The logical size and origin of the area the fit commands fit; none
    // here.
    virtual CSize GetZoomAreaSize();
    virtual CPoint GetZoomAreaOrigin(int nFlag);
    // Stores the zoom clamped to [MIN_ZOOM, MAX_ZOOM].
    virtual void SetZoom(double dZoom);
    // Applies the zoom, lets the view recompute its sizes (OnUpdate) and
    // scrolls the logical centre to the middle of the client area within
    // the margins (mode 0), or horizontally to the middle with the top at
    // the centre less half the area's height (mode 1). bSync is for views
    // with a twin pane.
    virtual void ZoomTo(double dZoom, CPoint ptCentre, int nMode, BOOL bSync);
    // Scrolls without zooming so that the document-pixel point is centred,
    // or, with mode 2, at the top left.
    virtual void ScrollToPoint(CPoint pt, int nMode, BOOL bSync);
    // Zooms so that the dragged rectangle fills the client area, or in by
    // CLICK_ZOOM_FACTOR around it when it was only a click.
    virtual void ZoomToRect(CSelectionRect* pRect, int nMode);
    // Multiplies the zoom while the logical point keeps its place on screen.
    virtual void ZoomAtPoint(CPoint pt, double dFactor);
    // The wheel's Ctrl hooks: one zoom step about the point under the
    // cursor (a screen point).
    void OnZoomIn(UINT nFlags, short zDelta, CPoint pt) override;
    void OnZoomOut(UINT nFlags, short zDelta, CPoint pt) override;
    virtual void OnZoomCommand(UINT nID);
    // Checks the percentage shown now and enables the percentages the zoom
    // limits allow, and the fits.
    virtual void OnUpdateZoomCommand(CCmdUI* pCmdUI);

    // The zoom commands as view commands of this class; start-up installs
    // it in the action manager's registration slot of this class.
    static void RegisterCommands(TVQtActionManager& manager);

    // Conversions at the current zoom.
    CPoint ToLogical(CPoint ptPixel) const;
    CPoint ToPixels(CPoint ptLogical) const;

protected:
    double m_dZoom = 0.0;

private:
    // The logical middle of what is visible: of the client area less the
    // margins. ZoomTo puts its centre there, so a zoom about it keeps it.
    CPoint GetVisibleCentre() const;
    // The logical point under the wheel's screen point; the visible centre
    // when the point lies outside the score, over a ruler.
    CPoint GetWheelZoomPoint(CPoint ptScreen) const;
    // Zooms to the fit rectangle, and once more when the zoom changed the
    // client area by bringing or taking away a bar.
    void ZoomToFit(CSelectionRect& rect, int nMode);
    void GetClientLessMargins(CRect& rect) const;
};

} // namespace tv
