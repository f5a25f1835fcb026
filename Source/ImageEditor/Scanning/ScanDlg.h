#pragma once
// The scan dialogs: CScanDlg takes a preview of the scanner bed, lets the
// user frame the printed area and scans the final pages into a page list;
// CPostScanDlg asks what to do with the pages; CScanSelectSourceDlg chooses
// the scanner. Beside them, the dialog's measurements of a scanned page.
//
// Everything runs on the GUI thread. Work the dialog defers (automatic
// previews, the follow-ups of its questions) goes through PostGuardedCall,
// which skips the call once the dialog is gone.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/Rect.h"
#include "ImageEditor/PreviewWnd.h"
#include "Recognition/ImageToolkit/Image.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace tv {

class CCursor;
class CScannerSignals;
struct DibImage;

// The skew of a 1-bit page (ink = bit 0) in degrees, from staff lines found
// in 16-pixel strips; 0 when no reliable staff shows. Lines sloping down to
// the right give a negative angle. Unless the image is null, *pSpacing is
// set to the most frequent distance between neighbouring lines (with
// bWantSpacing), else to the last distance seen, or 0. The image is read
// only.
double MeasureSkew(const DibImage* pImage, bool bWantSpacing, int* pSpacing);

// The resolution at which the page's staff lines would lie about 23 pixels
// apart: a multiple of 10 from 150 to 600, or the page's own horizontal
// resolution when its spacing is within 4 pixels of 23 or unknown; 0 for a
// null image.
int EstimateScanResolution(const DibImage* pImage);
// The same rule for a spacing already measured on the page.
int EstimateScanResolutionForSpacing(const DibImage* pImage, int nSpacing);

// The text with its dots taken out and 1 to n - 1 dots put at its end, one
// more than it had (counting on from 1 after n - 1); a text that does not
// end with a dot comes back as it is.
CString CycleProgressDots(const CString& text, int n);

class CScanDlg : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    class TVQtScanDlg;

    // Controls.
    static constexpr int IDC_FINAL_SCAN = 1024;
    static constexpr int IDC_PREVIEW = 1025;
    static constexpr int IDC_RESET_TO_DEFAULT = 1026;
    static constexpr int IDC_DESKEW = 1040;
    static constexpr int IDC_AUTO_PREVIEW = 1041;
    static constexpr int IDC_AUTO_CROP = 1042;
    static constexpr int IDC_INVERT = 1043;
    static constexpr int IDC_AUTO_RESOLUTION = 1045;
    static constexpr int IDC_PREVIEW_FRAME = 1088;
    static constexpr int IDC_RESOLUTION_VALUE = 1089;
    static constexpr int IDC_STATUS = 1094;
    static constexpr int IDC_SCANNER_GROUP = 1096;
    static constexpr int IDC_BRIGHTNESS_VALUE = 1097;
    static constexpr int IDC_BRIGHTNESS_ICON = 100;
    static constexpr int IDC_DARKNESS_ICON = 101;
    static constexpr int IDC_RESOLUTION_BAR = 1169;
    static constexpr int IDC_BRIGHTNESS_BAR = 1170;
    static constexpr int IDC_SELECT_SCANNER = 2122;

    // Settings: the option bits, the manual resolution, the brightness and
    // the bit depth asked of the scanner. Bit 0x8 of the options is the
    // application's and stays as it is.
    static constexpr UINT PROPERTY_SCAN_OPTIONS = 208;
    static constexpr UINT PROPERTY_SCAN_RESOLUTION = 209;
    static constexpr UINT PROPERTY_SCAN_BRIGHTNESS = 210;
    static constexpr UINT PROPERTY_SCAN_BIT_DEPTH = 216;
    static constexpr DWORD OPTION_DESKEW = 0x2;
    static constexpr DWORD OPTION_AUTO_PREVIEW = 0x4;
    static constexpr DWORD OPTION_AUTO_CROP = 0x10;
    static constexpr DWORD OPTION_INVERT = 0x20;
    static constexpr DWORD OPTION_AUTO_RESOLUTION = 0x80;
    static constexpr DWORD OPTION_ASK_NEXT_PAGE = 0x100;   // read, never written
    static constexpr int GREY_BIT_DEPTH = 8;

    static constexpr UINT_PTR TIMER_DOTS = 8;
    static constexpr UINT_PTR TIMER_PREVIEW_RETRY = 21;

    static constexpr int PREVIEW_RESOLUTION = 100;
    static constexpr int MIN_RESOLUTION = 150;
    static constexpr int MAX_RESOLUTION = 600;
    static constexpr int DEFAULT_RESOLUTION = 300;
    static constexpr int DEFAULT_BRIGHTNESS = -25;
    static constexpr int MAX_PAGES = 128;
    // A measured resolution this far from the page's asks the question.
    static constexpr int RESOLUTION_TOLERANCE = 10;
    static constexpr int MAX_RESOLUTION_PROMPTS = 2;

    // The crop frame's edges.
    static constexpr BYTE EDGE_LEFT = 1;
    static constexpr BYTE EDGE_TOP = 2;
    static constexpr BYTE EDGE_RIGHT = 4;
    static constexpr BYTE EDGE_BOTTOM = 8;
    static constexpr int GRIP_MARGIN = 8;
    static constexpr int GRIP_SMALL_FRAME = 32;
    // The scan area's right and bottom for the whole bed.
    static constexpr double WHOLE_BED = 32767;

    explicit CScanDlg(CWnd* pParent = nullptr);
    ~CScanDlg() override;

    // Whether the scanner service answers.
    static bool IsScannerAvailable();

    BOOL OnInitDialog() override;
    // Drops the preview and the pages, then ends with IDCANCEL.
    void OnCancel() override;

    virtual void OnFinalScan();
    virtual void OnPreview();
    virtual void OnResetToDefault();
    virtual void OnDeskewChanged();
    virtual void OnAutoCropChanged();
    virtual void OnInvertChanged();
    virtual void OnAutoResolutionChanged();
    virtual void OnSelectScanner();

    void AttachControls() override;
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnTimer(UINT_PTR nIDEvent) override;

    // The crop area in inches from the bed's top left corner; false, with
    // 0, 0, WHOLE_BED, WHOLE_BED, when the whole bed is meant.
    bool ComputeScanArea(double* pLeft, double* pTop, double* pRight, double* pBottom) const;
    // The same from a crop rectangle on a w x h thumbnail reduced by f from
    // a preview scanned at dResolution dpi.
    static bool ComputeScanArea(const CRect& crop, int w, int h, int f, double dResolution, double* pLeft,
                                double* pTop, double* pRight, double* pBottom);
    // A dialog point made relative to the thumbnail, clamped to the preview
    // rectangle first.
    void ClampToPreviewImage(POINT& point) const;
    // The frame edges within the grip margin of the thumbnail point.
    BYTE HitTestCrop(POINT point) const;
    // The grip margin of a frame: GRIP_MARGIN, or a quarter of the smaller
    // side when that is below GRIP_SMALL_FRAME.
    static int GripMarginOf(const CRect& crop);
    // The cursor that shows which edges a drag would move.
    CCursor* CursorForHit(BYTE flags) const;
    void ShowCropFrame(const CRect& rect);

    // The remembered scanner connected; false, with the device label
    // cleared, when none is.
    bool SelectSavedDevice();
    void OnDeviceChanged(const CString& id);
    // Runs the call on the GUI thread later, while the dialog still exists.
    void PostGuardedCall(std::function<void(CScanDlg&)> call);
    void EnableScanButtons(bool bOn);
    // Nothing before the form exists.
    void EnableControl(int nId, bool bOn);
    void ReleasePreview();
    void SaveScanSettings();
    void ShowBrightnessValue();

    // The resolution and brightness after a scroll code; not yet clamped.
    static int ResolutionAfterScroll(UINT nSBCode, UINT nPos, int nResolution);
    static int BrightnessAfterScroll(UINT nSBCode, UINT nPos, int nBrightness);
    // "%+d %%", or "0" for zero.
    static CString BrightnessText(int nBrightness);

    // The final pages of the batch in scanning order; the caller takes them
    // after IDOK.
    std::vector<CImage> m_pages;
    UINT m_nResolutionInUse = DEFAULT_RESOLUTION;
    std::shared_ptr<CImage> m_pUnrotatedPreview;
    std::shared_ptr<CImage> m_pDeskewedPreview;
    std::shared_ptr<CImage> m_pShownPreview;
    double m_dDeskewAngle = 0;
    std::unique_ptr<CRect> m_pPreviewRect;
    int m_nPointerInPreview = 0;
    int m_nHasPreview = 0;
    std::unique_ptr<CRect> m_pCropRect;
    int m_nDragging = 0;
    BYTE m_grabbedEdges = 0;
    int m_nFirstShowPending = 0;
    int m_nBatchActive = 0;
    int m_nBatchTarget = 0;
    int m_nDetectedResolution = -1;
    int m_nManualResolution = DEFAULT_RESOLUTION;
    int m_nResolutionPrompts = 0;
    CCursor* m_pCrossCursor = nullptr;
    CCursor* m_pWestEastCursor = nullptr;
    CCursor* m_pNorthSouthCursor = nullptr;
    CCursor* m_pNorthWestSouthEastCursor = nullptr;
    CCursor* m_pNorthEastSouthWestCursor = nullptr;
    CStatic m_brightnessLabel;
    CScrollBar m_brightnessBar;
    CButton m_resetButton;
    CButton m_deskewBox;
    CButton m_cancelButton;
    CButton m_finalScanButton;
    CButton m_selectScannerButton;
    CButton m_previewButton;
    CStatic m_statusLabel;
    CPreviewWnd m_preview;
    CStatic m_resolutionLabel;
    CScrollBar m_resolutionBar;
    int m_nPagesToScan = 1;
    int m_nResolution = DEFAULT_RESOLUTION;
    int m_nDeskew = 1;
    int m_nAutoResolution = 0;
    int m_nBrightness = DEFAULT_BRIGHTNESS;
    int m_nAskNextPage = 1;
    CCursor* m_pCurrentCursor = nullptr;
    // The resolution the shown preview was scanned at.
    double m_dPreviewResolution = PREVIEW_RESOLUTION;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The scan parameters of a preview (100 dpi, whole bed) or of a final
    // page, stored in the manager and applied.
    void SendScanParameters(bool bPreview);
    // Measures and deskews the scanned preview and shows it.
    void ProcessPreview();
    // Scans one final page, prepares it and asks for the next one.
    void AcquirePage();
    // Pages discarded, buttons enabled, a cancel posted: the not-ready and
    // cancelled paths.
    void DiscardAndCancel();
    // Settings saved, the dialog ended with IDOK.
    void FinishScanning();
    void ShowStatus(UINT nStringId);
    void ShowStatusText(const CString& text);
    void ShowResolutionValue(int nResolution);
    bool IsChecked(int nId);
    // The crop frame: grabbed edges moved to p, or the new frame's corner.
    CRect DraggedCrop(const POINT& p) const;
    bool IsInPreviewRect(const POINT& point) const;
    void RefreshPreviewRect();

    // The scanner's progress dialog runs the event loop while a page is
    // scanned; a preview or scan posted meanwhile must not start a second
    // transfer inside the first.
    CImage ScanOnce();
    bool m_bScanRunning = false;

    std::shared_ptr<CScanDlg> m_pSelf;
    std::weak_ptr<CScanDlg> m_pWeakSelf;
    // The signals object the form connected to, disconnected on destruction.
    QPointer<CScannerSignals> m_pConnectedSignals;
};

// After a finished scan: save and recognise (IDOK), open the pages in the
// image editor (ID_OPEN_PAGES) or drop them (IDCANCEL).
class CPostScanDlg : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int ID_OPEN_PAGES = 1024;

    explicit CPostScanDlg(CWnd* pParent = nullptr);
    ~CPostScanDlg() override;

    virtual void OnOpenPages();
};

// "Select Source": the scanner chosen from the manager's cached list, which
// is refreshed in the background when stale or asked for.
class CScanSelectSourceDlg : public CDialog {
public:
    static constexpr UINT_PTR TIMER_DOTS = 8;

    explicit CScanSelectSourceDlg(CWnd* pParent = nullptr);
    ~CScanSelectSourceDlg() override;

    BOOL OnInitDialog() override;
    // The selected scanner, else the first listed, becomes the remembered
    // one; then IDOK.
    void OnOK() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

    void RefreshDeviceList();
    void FillDeviceList();
};

// Sets the bit depth asked of the scanner to 8 and runs the source dialog
// without a parent: whether it ended with IDOK.
bool SelectScannerSource();

} // namespace tv
