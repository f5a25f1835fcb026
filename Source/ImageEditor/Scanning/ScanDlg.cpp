/*
 * Runs the scan dialog: it previews a page, measures its slope and line spacing, suggests a
 * resolution and collects the final pages. The device manager's signals switch the buttons on and
 * off, and a preview either scans at once or waits on a timer until the device is ready.
 * ProcessPreview leaves behind the deskew angle and the detected resolution, which the final scan
 * then uses. Pages gather in m_pages until the wanted number is reached or the user finishes, and
 * only then are the settings saved. Follow-up scans and cancelling are posted rather than called,
 * so that the current handler returns first. UpdateData copies between controls and members, so
 * its direction and its place in a sequence matter throughout.
 */
#include "ImageEditor/Scanning/ScanDlg.h"

#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/Gear.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageRotation.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertiesOwner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

constexpr int SKEW_STRIP_WIDTH = 16;
constexpr int SKEW_STRIP_STEP = 17;
// Nine of a strip's 16 pixels are a strict majority; an even split of eight does not count as ink.
constexpr int SKEW_MIN_DARK_PIXELS = 9;
constexpr int SKEW_MAX_LINES = 32;
constexpr int SKEW_MAX_POINTS = 20;
constexpr int SKEW_MAX_STRIPS = 20;
constexpr int SKEW_MAX_WINDOW_ROWS = 1024;
constexpr int SKEW_HISTOGRAM_SIZE = 150;
constexpr int SKEW_GAP_TOLERANCE = 3;
constexpr int SKEW_TRACK_REACH = 16;
constexpr int SKEW_MIN_TRACK_POINTS = 5;
constexpr double SKEW_DEGREES_PER_RADIAN = 57.29577950560105;
constexpr int SCAN_TARGET_SPACING = 23;
// The comparison is strict, so spacings from 19 to 27 pixels count as being on target.
constexpr int SCAN_SPACING_TOLERANCE = 5;

// One vertical strip of the page with the rows at which it saw evenly spaced lines. The rows
// ascend, because lines are found from top to bottom, and only the first nPoints entries are
// valid.
struct SkewStrip {
    int x = 0;   // the strip's first pixel
    int nPoints = 0;
    std::array<int, SKEW_MAX_POINTS> rows{};
};

// The strips that gave at least one point, from left to right. While strips are gathered, nCount
// is also the slot being filled: a strip without points leaves nCount alone and its slot is used
// again.
struct SkewStripList {
    int nCount = 0;
    std::array<SkewStrip, SKEW_MAX_STRIPS> strips;
};

// The rows of the window whose 16 strip pixels are mostly ink (bit 0),
// reduced to lines: runs of at most nMaxRun rows that end inside the window.
int FindStripLines(const DibImage* pImage, int x, int nStart, int nEnd, int nMaxRun,
                   std::array<int, SKEW_MAX_LINES>& lines)
{
    // The strip is read as two whole bytes, so x is rounded down to a byte boundary: x = 17 reads
    // bytes 2 and 3, which are pixels 16 to 31.
    const int nFirstByte = x >> 3;
    const int nSecondByte = (x + 8) >> 3;
    int nLines = 0;
    int nRunStart = -1;
    for (int y = nStart; y < nEnd && nLines < SKEW_MAX_LINES; ++y) {
        const BYTE* pRow = GetImageRow(pImage, y);
        // Ink is the clear bits, hence 16 minus the set bits of both bytes. Bytes 0x00 and 0x0F
        // hold 0 and 4 set bits, which leaves 12 ink pixels.
        const int nInk = SKEW_STRIP_WIDTH - std::popcount(static_cast<unsigned>(pRow[nFirstByte]))
                         - std::popcount(static_cast<unsigned>(pRow[nSecondByte]));
        if (nInk >= SKEW_MIN_DARK_PIXELS) {
            if (nRunStart < 0)
                nRunStart = y;
            continue;
        }
        // Here y is the first row after the run, so y - nRunStart is the run's length. Rows 100 to
        // 103 end at y = 104 and give the line (100 + 103) / 2 = 101. Taller runs are dropped, as
        // is a run still open at the window's end.
        if (nRunStart >= 0 && y - nRunStart <= nMaxRun)
            lines[nLines++] = (nRunStart + y - 1) / 2;
        nRunStart = -1;
    }
    return nLines;
}

// Lines k whose next two gaps match the gap before them, within 3 pixels.
void AddStaffEvidence(const std::array<int, SKEW_MAX_LINES>& lines, int nLines, SkewStrip& strip)
{
    for (int k = 1; k + 2 < nLines && strip.nPoints < SKEW_MAX_POINTS; ++k) {
        const int nGap = lines[k] - lines[k - 1];
        if (std::abs(lines[k + 1] - lines[k] - nGap) <= SKEW_GAP_TOLERANCE
            && std::abs(lines[k + 2] - lines[k + 1] - nGap) <= SKEW_GAP_TOLERANCE)
            strip.rows[strip.nPoints++] = lines[k];
    }
}

// The points of the track from one start point: leftwards from its strip
// to the first, then rightwards from the next strip to the last; each
// strip gives the point nearest the track's current row when it lies within
// reach. Calls take(x, row) for each point and returns their count.
template <typename Take>
int FollowSkewTrack(const SkewStripList& list, int nReference, int nStartRow, Take take)
{
    int nPoints = 0;
    // Moves the track into one strip. nRow is passed by reference and follows the accepted point,
    // so a sloping track may drift far beyond the reach in total as long as one step stays within
    // it.
    const auto visit = [&](int nStrip, int& nRow) {
        const SkewStrip& strip = list.strips[nStrip];
        int nBest = -1;
        for (int i = 0; i < strip.nPoints; ++i) {
            // The strict comparison lets the upper of two equally near points win.
            if (nBest < 0 || std::abs(strip.rows[i] - nRow) < std::abs(strip.rows[nBest] - nRow))
                nBest = i;
        }
        // A point 15 rows away is taken, one 16 rows away is not. A strip without a near point
        // leaves nRow as it is, so the track can bridge it.
        if (nBest >= 0 && std::abs(strip.rows[nBest] - nRow) < SKEW_TRACK_REACH) {
            nRow = strip.rows[nBest];
            take(strip.x, nRow);
            ++nPoints;
        }
    };
    int nRow = nStartRow;
    // The reference strip is visited in this pass only. The start row is one of its own points, so
    // it contributes that very point at distance 0.
    for (int s = nReference; s >= 0; --s)
        visit(s, nRow);
    // The leftward pass has moved the row to the left end of the track; the rightward pass must
    // begin at the start point again.
    nRow = nStartRow;
    for (int s = nReference + 1; s < list.nCount; ++s)
        visit(s, nRow);
    return nPoints;
}

// The first distance with the greatest count, each count smoothed with its
// two neighbours on either side.
int MostFrequentSpacing(const std::array<int, SKEW_HISTOGRAM_SIZE>& histogram)
{
    int nBest = 0;
    int nBestValue = -1;
    for (int d = 0; d < SKEW_HISTOGRAM_SIZE; ++d) {
        int nValue = histogram[d];
        // The range includes d itself for d of 1 and more, so the centre counts twice. If only
        // distance 23 occurs, 10 times, then 21, 22, 24 and 25 score 10 but 23 scores 20 and wins.
        for (int j = std::max(1, d - 2); j <= std::min(SKEW_HISTOGRAM_SIZE - 1, d + 2); ++j)
            nValue += histogram[j];
        // Starting from -1 lets distance 0 win when the histogram is empty, so the result is then
        // 0, meaning no spacing.
        if (nValue > nBestValue) {
            nBest = d;
            nBestValue = nValue;
        }
    }
    return nBest;
}

} // namespace

// Returns the slope in degrees of the lines on a page, read as one bit per pixel with ink as clear
// bits. Strips in the middle half of the page yield points on evenly spaced lines, the longest
// track through these strips is chosen, and a straight line is fitted to it. Lines that sink
// towards the right give a negative angle. Zero also means that too little was found, so a caller
// cannot tell that from a level page. The line spacing in pixels goes to pSpacing, which may be
// null.
double MeasureSkew(const DibImage* pImage, bool bWantSpacing, int* pSpacing)
{
    // This return leaves *pSpacing untouched, so a caller that may pass no image has to initialise
    // it.
    if (pImage == nullptr)
        return 0;
    int nUnused = 0;
    int& nSpacing = pSpacing != nullptr ? *pSpacing : nUnused;
    nSpacing = 0;
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    // Limits a line's thickness to about a fifth of an inch: at 150 dpi a run may have up to 31
    // rows.
    const int nMaxRun = GetYResolution(pImage) / 5 + 1;
    const int nWindow = std::min(nHeight / 2, SKEW_MAX_WINDOW_ROWS);
    // Strips cover the middle half of the width, starting on a byte boundary. A page 1000 pixels
    // wide starts at 250 & ~7 = 248 and ends at 750.
    const int nFirstStrip = (nWidth / 4) & ~7;
    const int nStripsEnd = nWidth - nWidth / 4;

    // The histogram lives outside the window loop, so gaps seen in windows that were given up
    // still count towards the spacing.
    std::array<int, SKEW_HISTOGRAM_SIZE> histogram{};
    std::array<int, SKEW_MAX_LINES> lines{};
    SkewStripList list;
    int nStart = nHeight / 8;
    int nEnd = nStart + nWindow;
    for (;;) {
        list.nCount = 0;
        for (int x = nFirstStrip; x + SKEW_STRIP_WIDTH < nStripsEnd && list.nCount < SKEW_MAX_STRIPS;
             x += SKEW_STRIP_STEP) {
            const int nLines = FindStripLines(pImage, x, nStart, nEnd, nMaxRun, lines);
            for (int k = 1; k < nLines; ++k) {
                const int d = lines[k] - lines[k - 1];
                // This bound keeps the index inside the histogram; gaps of 150 rows and more are
                // ignored.
                if (d >= 1 && d < SKEW_HISTOGRAM_SIZE)
                    ++histogram[d];
            }
            // A provisional spacing: the last gap of the latest strip with two lines. It stands
            // when the caller does not ask for the most frequent one, or when the search ends
            // without enough strips.
            if (nLines >= 2)
                nSpacing = lines[nLines - 1] - lines[nLines - 2];
            SkewStrip& strip = list.strips[list.nCount];
            strip.x = x;
            strip.nPoints = 0;
            AddStaffEvidence(lines, nLines, strip);
            if (strip.nPoints > 0)
                ++list.nCount;
        }
        // At least five strips are needed. A strip adds at most one point to a track, so fewer
        // could not reach SKEW_MIN_TRACK_POINTS.
        if (list.nCount > 4)
            break;
        // The next window starts halfway down the present one. With 4000 rows the first covers 500
        // to 1524 and the second 1012 to 2036; the search gives up once a window would reach row
        // 3500. With 1600 rows the second would end at 1400, which is already the limit, so only
        // one window is examined.
        nStart = (nStart + nEnd) / 2;
        nEnd = nStart + nWindow;
        if (nEnd >= nHeight - nHeight / 8)
            return 0;
    }

    // The strip with the most points offers the most starting rows; the leftmost wins a tie.
    int nReference = 0;
    for (int s = 1; s < list.nCount; ++s) {
        if (list.strips[s].nPoints > list.strips[nReference].nPoints)
            nReference = s;
    }
    int nWinningRow = 0;
    int nWinningPoints = -1;
    const SkewStrip& reference = list.strips[nReference];
    for (int i = 0; i < reference.nPoints; ++i) {
        // This round only counts points, so the callback does nothing. The topmost of equally long
        // tracks wins.
        const int nPoints = FollowSkewTrack(list, nReference, reference.rows[i], [](int, int) {});
        if (nPoints > nWinningPoints) {
            nWinningPoints = nPoints;
            nWinningRow = reference.rows[i];
        }
    }
    // Done before the test for too few points, so the caller gets the most frequent spacing even
    // when the angle comes back as 0.
    if (bWantSpacing)
        nSpacing = MostFrequentSpacing(histogram);
    if (nWinningPoints < SKEW_MIN_TRACK_POINTS)
        return 0;

    double dSumX = 0, dSumY = 0, dSumXY = 0, dSumXX = 0;
    // Follows the winning track a second time, now adding up the sums for the line fit.
    const int n = FollowSkewTrack(list, nReference, nWinningRow, [&](int x, int y) {
        dSumX += x;
        dSumY += y;
        dSumXY += double(x) * y;
        dSumXX += double(x) * x;
    });
    if (n < SKEW_MIN_TRACK_POINTS)
        return 0;
    // The least-squares slope in rows per pixel. The points come from at least five different x,
    // so the divisor is not 0. Points 17 pixels apart that sink one row each time give 1/17, and
    // the result is about -3.37 degrees.
    const double dSlope = (n * dSumXY - dSumX * dSumY) / (n * dSumXX - dSumX * dSumX);
    return -std::atan(dSlope) * SKEW_DEGREES_PER_RADIAN;
}

int EstimateScanResolution(const DibImage* pImage)
{
    if (pImage == nullptr)
        return 0;
    int nSpacing = 0;
    // The angle is not needed here. The most frequent spacing is asked for because the last gap
    // alone could come from any pair of lines.
    MeasureSkew(pImage, true, &nSpacing);
    return EstimateScanResolutionForSpacing(pImage, nSpacing);
}

// Gives the resolution at which lines nSpacing pixels apart would be about 23 pixels apart, in
// steps of 10 dpi and between 150 and 600.
int EstimateScanResolutionForSpacing(const DibImage* pImage, int nSpacing)
{
    if (pImage == nullptr)
        return 0;
    // Without a spacing, or with one already near the target, the page's own horizontal resolution
    // is returned, unrounded and without the 150 to 600 limits.
    if (nSpacing <= 0 || std::abs(nSpacing - SCAN_TARGET_SPACING) < SCAN_SPACING_TOLERANCE)
        return GetXResolution(pImage);
    // The result counts tens of dpi, rounded down. At 150 dpi and spacing 12, 3450 / 12 = 287
    // gives 28, hence 280 dpi. At 300 dpi, spacing 60 gives 11 and is raised to 150, while spacing
    // 10 gives 69 and is cut to 600. Multiplying first keeps the precision that dividing first
    // would lose.
    const int r = GetYResolution(pImage) * SCAN_TARGET_SPACING / nSpacing / 10;
    return r < 15 ? 150 : std::min(r * 10, 600);
}

namespace {

// The toolkit image a page holds, or null; the page keeps it.
DibImage* ScanImageOf(CImage& image)
{
    // The pointer is taken out and put straight back, so ownership ends where it began. Callers
    // must not free the result and must keep the CImage for as long as they use it.
    DibImage* pImage = image.Detach();
    image.Reset(pImage);
    return pImage;
}

// A 1-bit preview keeps its ink in the clear bits, and the toolkit turns
// 1-bit pages by placing their set bits on clear paper: turned as it is,
// the preview's paper would come out speckled with ink and its corners
// black. The negative is turned instead.
void RotatePreviewLevel(DibImage* pPreview, double dAngle)
{
    const bool bBilevel = GetImageBitCount(pPreview) == 1;
    if (bBilevel)
        InvertImage(pPreview);
    RotateInPlace(pPreview, dAngle);
    // Inverting back makes the ink clear bits again, as the preview keeps it.
    if (bBilevel)
        InvertImage(pPreview);
}

QString ScanDlgText(const char* pszText)
{
    return QCoreApplication::translate("CScanDlg", pszText);
}

// Names a new widget and registers it for lookup by control id. Id 0 means no registration: such a
// widget can be found by its object name only.
template <typename Widget>
Widget* ScanDlgWidget(Widget* pWidget, const char* pszName, int nId, uint32_t nKind)
{
    pWidget->setObjectName(pszName);
    if (nId != 0)
        RegisterDialogItem(pWidget, nId, nKind);
    return pWidget;
}

QScrollBar* ScanDlgScrollBar(QWidget* pParent, const char* pszName, int nId)
{
    auto* pBar = ScanDlgWidget(new QScrollBar(Qt::Horizontal, pParent), pszName, nId, CONTROL_KIND_SCROLL_BAR);
    pBar->setMinimumWidth(90);
    return pBar;
}

QCheckBox* ScanDlgCheckBox(QWidget* pParent, const char* pszName, const char* pszText, int nId)
{
    return ScanDlgWidget(new QCheckBox(ScanDlgText(pszText), pParent), pszName, nId, CONTROL_KIND_CHECK_BOX);
}

QPushButton* ScanDlgButton(QWidget* pParent, const char* pszName, const char* pszText, int nId)
{
    return ScanDlgWidget(new QPushButton(ScanDlgText(pszText), pParent), pszName, nId, CONTROL_KIND_BUTTON);
}

// The scanner box: the resolution row, and the brightness row that the
// dialog keeps hidden.
QGroupBox* BuildScanDlgScannerBox(QWidget* pForm)
{
    auto* pBox = ScanDlgWidget(new QGroupBox(ScanDlgText("Scanner"), pForm), "label9", CScanDlg::IDC_SCANNER_GROUP,
                               CONTROL_KIND_GROUP_BOX);
    auto* pGrid = new QGridLayout(pBox);
    pGrid->setHorizontalSpacing(12);
    // The resolution row uses columns 0, 2 and 4; columns 1 and 3 are left for the two icons of
    // the brightness row, so the bars of both rows line up.
    pGrid->addWidget(ScanDlgWidget(new QLabel(ScanDlgText("Resolution"), pBox), "static0", 0, 0), 0, 0);
    pGrid->addWidget(ScanDlgScrollBar(pBox, "scrollBar2", CScanDlg::IDC_RESOLUTION_BAR), 0, 2);
    pGrid->addWidget(ScanDlgWidget(new QLabel(pBox), "label2", CScanDlg::IDC_RESOLUTION_VALUE, CONTROL_KIND_STATIC),
                     0, 4);
    auto* pBrightnessText = ScanDlgWidget(new QLabel(ScanDlgText("Brightness"), pBox), "staticBrightness", 0, 0);
    auto* pDarkness =
        ScanDlgWidget(new QLabel(pBox), "labelDarkness", CScanDlg::IDC_DARKNESS_ICON, CONTROL_KIND_STATIC);
    pDarkness->setPixmap(QPixmap(":/icons/other/DARKNESS.PNG"));
    auto* pBrightnessBar = ScanDlgScrollBar(pBox, "scrollBarBrightness", CScanDlg::IDC_BRIGHTNESS_BAR);
    auto* pBrightness =
        ScanDlgWidget(new QLabel(pBox), "labelBrightness", CScanDlg::IDC_BRIGHTNESS_ICON, CONTROL_KIND_STATIC);
    pBrightness->setPixmap(QPixmap(":/icons/other/BRIGHTNS.PNG"));
    auto* pBrightnessValue =
        ScanDlgWidget(new QLabel(pBox), "labelBrightnessValue", CScanDlg::IDC_BRIGHTNESS_VALUE, CONTROL_KIND_STATIC);
    // The order of this array is the order of the columns.
    const QWidget* brightnessRow[] = {pBrightnessText, pDarkness, pBrightnessBar, pBrightness, pBrightnessValue};
    for (int nColumn = 0; nColumn < 5; ++nColumn)
        pGrid->addWidget(const_cast<QWidget*>(brightnessRow[nColumn]), 1, nColumn);
    return pBox;
}

} // namespace

// The dialog's Qt half: a resize takes the preview's place again and shows
// the preview at the new size.
class CScanDlg::TVQtScanDlg : public TVQtDialog {
public:
    TVQtScanDlg(QWidget* pParent, CScanDlg* pOwner) : TVQtDialog(pParent, pOwner), m_pScanDlg(pOwner) {}

    // The dialog object outlives its Qt half; the form is gone first.
    void ReleaseScanDlg() { m_pScanDlg = nullptr; }

protected:
    // The base class handles the resize first, so that the preview's place is computed from the
    // new layout. Without an owner or a window there is nothing to refresh.
    void resizeEvent(QResizeEvent* pEvent) override
    {
        TVQtDialog::resizeEvent(pEvent);
        if (m_pScanDlg == nullptr || m_pScanDlg->m_hWnd == nullptr)
            return;
        m_pScanDlg->RefreshPreviewRect();
        // Picks the same version as OnDeskewChanged. Both pointers are empty until a preview
        // exists, in which case nothing is shown.
        const std::shared_ptr<CImage>& pShown =
            m_pScanDlg->m_nDeskew != 0 ? m_pScanDlg->m_pDeskewedPreview : m_pScanDlg->m_pUnrotatedPreview;
        if (pShown && m_pScanDlg->m_preview.m_hWnd != nullptr)
            m_pScanDlg->m_preview.ShowImage(ScanImageOf(*pShown), true);
    }

private:
    CScanDlg* m_pScanDlg;
};

namespace {

// Builds the widgets and connects them. The widget connections use the form as context and end
// with it, while those to the scanner's signals do not; pConnectedSignals refers to the dialog's
// member, through which the destructor finds them again.
TVQtDialog* BuildScanForm(CScanDlg* pDlg, QPointer<CScannerSignals>& pConnectedSignals)
{
    auto pDialog = std::make_unique<CScanDlg::TVQtScanDlg>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CScanDlg");
    pDialog->setWindowTitle(ScanDlgText("Scan"));
    pDialog->resize(661, 445);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");

    auto* pPreview = ScanDlgWidget(new TVQtPaintFrame(pForm), "previewFrame", CScanDlg::IDC_PREVIEW_FRAME,
                                   CONTROL_KIND_STATIC);
    pPreview->setMinimumSize(300, 370);
    pPreview->setFrameShape(QFrame::StyledPanel);
    pPreview->setFrameShadow(QFrame::Sunken);
    pPreview->setProperty("text", QString());
    pGrid->addWidget(pPreview, 0, 0, 11, 1);
    pGrid->addWidget(BuildScanDlgScannerBox(pForm), 0, 1, 1, 2);

    auto* pAutomatic = ScanDlgWidget(new QGroupBox(ScanDlgText("Automatic"), pForm), "static2", 0, 0);
    auto* pAutomaticColumn = new QVBoxLayout(pAutomatic);
    QCheckBox* pAutoResolution =
        ScanDlgCheckBox(pAutomatic, "checkBox6", "Resolution", CScanDlg::IDC_AUTO_RESOLUTION);
    QCheckBox* pAutoCrop = ScanDlgCheckBox(pAutomatic, "checkBox3", "Cropping", CScanDlg::IDC_AUTO_CROP);
    pAutomaticColumn->addWidget(pAutoResolution);
    pAutomaticColumn->addWidget(pAutoCrop);
    pAutomaticColumn->addWidget(ScanDlgCheckBox(pAutomatic, "checkBox2", "Preview", CScanDlg::IDC_AUTO_PREVIEW));
    pGrid->addWidget(pAutomatic, 1, 1, 5, 1);

    auto* pDevice = ScanDlgWidget(new QGroupBox(ScanDlgText("Device"), pForm), "groupBox", 0, 0);
    auto* pDeviceColumn = new QVBoxLayout(pDevice);
    auto* pDeviceName = ScanDlgWidget(new QLabel(pDevice), "labelDevice", 0, 0);
    pDeviceName->setMinimumSize(160, 20);
    pDeviceName->setWordWrap(false);
    pDeviceColumn->addWidget(pDeviceName);
    pGrid->addWidget(pDevice, 1, 2);
    QPushButton* pSelectScanner =
        ScanDlgButton(pForm, "selectScanner", "Select Scanner", CScanDlg::IDC_SELECT_SCANNER);
    pGrid->addWidget(pSelectScanner, 3, 2);
    QPushButton* pReset = ScanDlgButton(pForm, "pushButton3", "Reset to Default", CScanDlg::IDC_RESET_TO_DEFAULT);
    pGrid->addWidget(pReset, 4, 2);

    auto* pProcessing = ScanDlgWidget(new QGroupBox(ScanDlgText("Image processing"), pForm), "static3", 0, 0);
    auto* pProcessingColumn = new QVBoxLayout(pProcessing);
    QCheckBox* pDeskew = ScanDlgCheckBox(pProcessing, "checkBox1", "Deskew", CScanDlg::IDC_DESKEW);
    QCheckBox* pInvert = ScanDlgCheckBox(pProcessing, "checkBox4", "Invert", CScanDlg::IDC_INVERT);
    pProcessingColumn->addWidget(pDeskew);
    pProcessingColumn->addWidget(pInvert);
    pGrid->addWidget(pProcessing, 6, 1, 5, 1);

    QPushButton* pPreviewButton = ScanDlgButton(pForm, "pushButton2", "Preview", CScanDlg::IDC_PREVIEW);
    pGrid->addWidget(pPreviewButton, 7, 2);
    QPushButton* pFinalScan = ScanDlgButton(pForm, "pushButton1", "Final Scan", CScanDlg::IDC_FINAL_SCAN);
    pGrid->addWidget(pFinalScan, 8, 2);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Vertical, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 9, 2);
    pGrid->addWidget(ScanDlgWidget(new QLabel(pForm), "labelStatus", CScanDlg::IDC_STATUS, CONTROL_KIND_STATIC), 15,
                     0, 1, 3);

    // Qt emits toggled for changes made by code as well, so these handlers may also run when a box
    // is set by the program, not only when it is clicked.
    QObject::connect(pAutoResolution, &QCheckBox::toggled, pForm, [pDlg] { pDlg->OnAutoResolutionChanged(); });
    QObject::connect(pAutoCrop, &QCheckBox::toggled, pForm, [pDlg] { pDlg->OnAutoCropChanged(); });
    QObject::connect(pDeskew, &QCheckBox::toggled, pForm, [pDlg] { pDlg->OnDeskewChanged(); });
    QObject::connect(pInvert, &QCheckBox::toggled, pForm, [pDlg] { pDlg->OnInvertChanged(); });
    QObject::connect(pSelectScanner, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnSelectScanner(); });
    QObject::connect(pReset, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnResetToDefault(); });
    QObject::connect(pPreviewButton, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnPreview(); });
    QObject::connect(pFinalScan, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnFinalScan(); });

    // The signals object is the context: these connections outlive the form
    // and the dialog disconnects them when it goes.
    CScannerSignals* pSignals = CScannerDeviceManager::Instance().GetSignals();
    pConnectedSignals = pSignals;
    if (pSignals != nullptr) {
        // The connection can outlast the window, so m_hWnd is checked before the label is written.
        QObject::connect(pSignals, &CScannerSignals::status, pSignals, [pDlg](const CString& text) {
            VLOG(2) << "Status: " << text.GetString();
            if (pDlg->m_hWnd != nullptr)
                pDlg->SetDlgItemText(CScanDlg::IDC_STATUS, text);
        });
        QObject::connect(pSignals, &CScannerSignals::ready, pSignals, [pDlg] {
            if (pDlg->m_hWnd == nullptr)
                return;
            pDlg->EnableScanButtons(true);
            // Posted, so that the scan starts after the signal's handler has returned and not in
            // the middle of it.
            if (pDlg->IsDlgButtonChecked(CScanDlg::IDC_AUTO_PREVIEW))
                pDlg->PostGuardedCall([](CScanDlg& dlg) { dlg.OnPreview(); });
        });
        QObject::connect(pSignals, &CScannerSignals::unready, pSignals, [pDlg] { pDlg->EnableScanButtons(false); });
        QObject::connect(pSignals, &CScannerSignals::deviceChanged, pSignals,
                         [pDlg](const CString& id) { pDlg->OnDeviceChanged(id); });
        // The scanner choice is locked from a request until its answer, so that the device is not
        // switched in between.
        QObject::connect(pSignals, &CScannerSignals::deviceRequested, pSignals,
                         [pDlg](CScannerSignals::Request request) {
                             VLOG(3) << "Device requested [" << static_cast<int>(request) << "]";
                             pDlg->EnableControl(CScanDlg::IDC_SELECT_SCANNER, false);
                         });
        QObject::connect(pSignals, &CScannerSignals::deviceAnswered, pSignals,
                         [pDlg](CScannerSignals::Request request) {
                             VLOG(3) << "Device answered [" << static_cast<int>(request) << "]";
                             pDlg->EnableControl(CScanDlg::IDC_SELECT_SCANNER, true);
                         });
    }

    // The row is hidden but still exists under its control ids, so the data exchange keeps working
    // on it. The names must match those given in BuildScanDlgScannerBox: a null result would be
    // dereferenced here.
    for (QWidget* pHidden : std::initializer_list<QWidget*>{
             pForm->findChild<QWidget*>("labelBrightness"), pForm->findChild<QWidget*>("labelBrightnessValue"),
             pForm->findChild<QWidget*>("labelDarkness"), pForm->findChild<QWidget*>("staticBrightness"),
             pForm->findChild<QWidget*>("scrollBarBrightness")})
        pHidden->hide();
    return pDialog.release();
}

// The five frame cursors: cross, west-east, north-south,
// north-west/south-east, north-east/south-west.
constexpr WORD SCAN_CURSOR_CROSS = 32515;
constexpr WORD SCAN_CURSOR_WEST_EAST = 32644;
constexpr WORD SCAN_CURSOR_NORTH_SOUTH = 32645;
constexpr WORD SCAN_CURSOR_NWSE = 32642;
constexpr WORD SCAN_CURSOR_NESW = 32643;
constexpr double SCAN_METRES_PER_INCH = 0.0254;

// May return null; callers then fall back to fixed values or skip saving.
IPropertiesOwner* ScanSettings()
{
    return GetSettings();
}

} // namespace

BEGIN_MESSAGE_MAP(CScanDlg, CDialog)
    ON_COMMAND(CScanDlg::IDC_FINAL_SCAN, OnFinalScan)
    ON_COMMAND(CScanDlg::IDC_PREVIEW, OnPreview)
    ON_COMMAND(CScanDlg::IDC_RESET_TO_DEFAULT, OnResetToDefault)
    ON_COMMAND(CScanDlg::IDC_DESKEW, OnDeskewChanged)
    ON_COMMAND(CScanDlg::IDC_AUTO_CROP, OnAutoCropChanged)
    ON_COMMAND(CScanDlg::IDC_INVERT, OnInvertChanged)
    ON_COMMAND(CScanDlg::IDC_AUTO_RESOLUTION, OnAutoResolutionChanged)
    ON_COMMAND(CScanDlg::IDC_SELECT_SCANNER, OnSelectScanner)
END_MESSAGE_MAP()

CScanDlg::CScanDlg(CWnd* pParent)
    : CDialog(pParent), m_pPreviewRect(std::make_unique<CRect>()), m_pCropRect(std::make_unique<CRect>()),
      m_pSelf(this, [](CScanDlg*) {})
{
    // The deleter of m_pSelf does nothing, so the shared pointer does not own the dialog. It
    // exists so that weak copies expire when the dialog goes, which PostGuardedCall relies on.
    m_pWeakSelf = m_pSelf;
    m_deskewBox.m_nKindTag = CONTROL_KIND_CHECK_BOX;
    RegisterDialogFactory(this, [this] { return BuildScanForm(this, m_pConnectedSignals); });
    // Both bars report to OnHScroll, which tells them apart by their address.
    for (CScrollBar* pBar : {&m_resolutionBar, &m_brightnessBar})
        QObject::connect(pBar, &CScrollBar::scrollActionTriggered, pBar,
                         [this](UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
                             OnHScroll(nSBCode, nPos, pScrollBar);
                         });
}

CScanDlg::~CScanDlg()
{
    // Must come first: from here on, posted calls that have not yet run find their weak pointer
    // expired and do nothing.
    m_pSelf.reset();
    // The lambdas hold a plain pointer to this dialog and would be called after its end if they
    // stayed connected. The call drops the connections of the whole signals object, whoever made
    // them. The QPointer is null if that object has already gone.
    if (m_pConnectedSignals)
        QObject::disconnect(m_pConnectedSignals.data(), nullptr, nullptr, nullptr);
    CScannerDeviceManager::Instance().ReleaseDevice();
}

bool CScanDlg::IsScannerAvailable()
{
    return CScannerDeviceManager::Instance().IsAvailable();
}

// Runs the call later from the task queue, and only if the dialog still exists by then. The locked
// pointer merely tests this; with its empty deleter it does not keep the dialog alive.
void CScanDlg::PostGuardedCall(std::function<void(CScanDlg&)> call)
{
    PostTask([pWeak = m_pWeakSelf, call = std::move(call)] {
        if (const std::shared_ptr<CScanDlg> pDlg = pWeak.lock())
            call(*pDlg);
    });
}

void CScanDlg::AttachControls()
{
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_PREVIEW_FRAME)))
        pFrame->SetOwner(&m_preview);
    CDialog::AttachControls();
}

void CScanDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BRIGHTNESS_VALUE, m_brightnessLabel);
    DDX_Control(pDX, IDC_BRIGHTNESS_BAR, m_brightnessBar);
    DDX_Control(pDX, IDC_RESET_TO_DEFAULT, m_resetButton);
    DDX_Control(pDX, IDC_DESKEW, m_deskewBox);
    DDX_Control(pDX, IDCANCEL, m_cancelButton);
    DDX_Control(pDX, IDC_SELECT_SCANNER, m_selectScannerButton);
    DDX_Control(pDX, IDC_FINAL_SCAN, m_finalScanButton);
    DDX_Control(pDX, IDC_PREVIEW, m_previewButton);
    DDX_Control(pDX, IDC_STATUS, m_statusLabel);
    DDX_Control(pDX, IDC_PREVIEW_FRAME, m_preview);
    DDX_Control(pDX, IDC_RESOLUTION_VALUE, m_resolutionLabel);
    DDX_Control(pDX, IDC_RESOLUTION_BAR, m_resolutionBar);
    // The bar is exchanged with m_nResolution, whereas scrolling updates m_nResolutionInUse. A
    // scrolled value therefore reaches m_nResolution only with the next UpdateData(TRUE).
    DDX_Scroll(pDX, IDC_RESOLUTION_BAR, m_nResolution);
    DDX_Scroll(pDX, IDC_BRIGHTNESS_BAR, m_nBrightness);
    // Only these two boxes are exchanged. Preview, cropping and invert have no member here and are
    // read from the window with IsChecked.
    DDX_Check(pDX, IDC_DESKEW, m_nDeskew);
    DDX_Check(pDX, IDC_AUTO_RESOLUTION, m_nAutoResolution);
}

BOOL CScanDlg::OnInitDialog()
{
    // The members are filled before the base class call, so that the controls start from the saved
    // values. Without settings a fixed option word is used and resolution and brightness keep
    // their present values.
    const IPropertiesOwner* pSettings = ScanSettings();
    const DWORD dwOptions = pSettings != nullptr ? pSettings->GetDword(PROPERTY_SCAN_OPTIONS) : 0x196;
    if (pSettings != nullptr) {
        m_nResolution = pSettings->GetInt(PROPERTY_SCAN_RESOLUTION);
        m_nBrightness = pSettings->GetInt(PROPERTY_SCAN_BRIGHTNESS);
    }
    // A stored resolution may lie outside the bar's range. The manual value is kept apart because
    // automatic resolution overwrites m_nResolution.
    m_nResolution = std::clamp(m_nResolution, MIN_RESOLUTION, MAX_RESOLUTION);
    m_nManualResolution = m_nResolution;
    m_nDeskew = (dwOptions & OPTION_DESKEW) != 0 ? 1 : 0;
    m_nAutoResolution = (dwOptions & OPTION_AUTO_RESOLUTION) != 0 ? 1 : 0;
    m_nAskNextPage = (dwOptions & OPTION_ASK_NEXT_PAGE) != 0 ? 1 : 0;

    // Clears what an earlier run of the same dialog object may have left behind, so that no old
    // page or angle gets into this one.
    m_nPagesToScan = 1;
    m_nResolutionInUse = static_cast<UINT>(m_nResolution);
    m_pUnrotatedPreview.reset();
    m_pDeskewedPreview.reset();
    m_pShownPreview.reset();
    m_dDeskewAngle = 0;
    m_pages.clear();

    if (!CDialog::OnInitDialog())
        return FALSE;
    // These boxes are not part of the data exchange, so they are set by hand once the controls
    // exist.
    CheckDlgButton(IDC_AUTO_PREVIEW, (dwOptions & OPTION_AUTO_PREVIEW) != 0 ? 1 : 0);
    CheckDlgButton(IDC_AUTO_CROP, (dwOptions & OPTION_AUTO_CROP) != 0 ? 1 : 0);
    CheckDlgButton(IDC_INVERT, (dwOptions & OPTION_INVERT) != 0 ? 1 : 0);

    m_hWnd->setMouseTracking(true);
    if (QWidget* pFrame = tv::GetDlgItem(m_hWnd, IDC_PREVIEW_FRAME))
        pFrame->setMouseTracking(true);
    FilterQtEvents({QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                    TVQtSetCursorEvent::kType, QEvent::Show});
    SetTimer(TIMER_DOTS, 500, nullptr);

    ShowResolutionValue(static_cast<int>(m_nResolutionInUse));
    ShowBrightnessValue();
    m_brightnessBar.SetScrollRange(-100, 100);
    m_brightnessBar.SetScrollPos(m_nBrightness);
    m_deskewBox.SetCheck(m_nDeskew);

    // The preview's place needs the laid-out form.
    if (m_hWnd->layout() != nullptr)
        m_hWnd->layout()->activate();
    RefreshPreviewRect();
    m_nHasPreview = 0;
    *m_pCropRect = CRect(0, 0, 0, 0);
    m_nPointerInPreview = 0;
    m_grabbedEdges = 0;
    m_pCrossCursor = tv::LoadCursorA(nullptr, SCAN_CURSOR_CROSS);
    m_pWestEastCursor = tv::LoadCursorA(nullptr, SCAN_CURSOR_WEST_EAST);
    m_pNorthSouthCursor = tv::LoadCursorA(nullptr, SCAN_CURSOR_NORTH_SOUTH);
    m_pNorthWestSouthEastCursor = tv::LoadCursorA(nullptr, SCAN_CURSOR_NWSE);
    m_pNorthEastSouthWestCursor = tv::LoadCursorA(nullptr, SCAN_CURSOR_NESW);

    // Takes the deskew state back from the box; with no preview yet, it otherwise only repaints.
    OnDeskewChanged();
    EnableControl(IDC_AUTO_CROP, m_nHasPreview != 0);
    m_nFirstShowPending = 1;
    m_nBatchActive = 0;

    // The range goes before the position, since a QScrollBar confines its value to its range.
    m_resolutionBar.SetScrollRange(MIN_RESOLUTION, MAX_RESOLUTION);
    m_resolutionBar.SetScrollPos(static_cast<int>(m_nResolutionInUse));
    OnAutoResolutionChanged();
    // The scan buttons stay off until the device reports that it is ready.
    EnableScanButtons(false);
    // Asks for a scanner only if the saved one could not be selected.
    if (!SelectSavedDevice())
        OnSelectScanner();
    return TRUE;
}

void CScanDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // The flag is cleared only when a preview is posted, so showing the window again does not
    // start a second one.
    if (bShow && m_nFirstShowPending != 0 && IsDlgButtonChecked(IDC_AUTO_PREVIEW)) {
        PostGuardedCall([](CScanDlg& dlg) { dlg.OnPreview(); });
        m_nFirstShowPending = 0;
    }
}

void CScanDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(TIMER_DOTS);
    KillTimer(TIMER_PREVIEW_RETRY);
}

// Shows the device's name, shortened with dots to fit the label. An id that is not in the device
// list gives an empty name.
void CScanDlg::OnDeviceChanged(const CString& id)
{
    CString strName;
    for (const TScannerDeviceInfo& device : CScannerDeviceManager::Instance().GetDevices()) {
        if (device.id == id)
            strName = device.name;
    }
    VLOG(3) << "Device is changed. New device: [" << id.GetString() << "][" << strName.GetString() << "]";
    if (auto* pLabel = m_hWnd != nullptr ? m_hWnd->findChild<QLabel*>("labelDevice") : nullptr)
        pLabel->setText(pLabel->fontMetrics().elidedText(strName.ToQString(), Qt::ElideRight, pLabel->width()));
}

bool CScanDlg::SelectSavedDevice()
{
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    if (CScannerSignals* pSignals = manager.GetSignals())
        Q_EMIT pSignals->status(ScannerStatusText("Selecting device..."));
    const TScannerDeviceInfo saved = CScannerDeviceManager::LoadSavedDevice();
    auto* pLabel = m_hWnd != nullptr ? m_hWnd->findChild<QLabel*>("labelDevice") : nullptr;
    // The saved name is shown right after the attempt; if the device did not get selected, the
    // label is cleared again below. The return value follows the manager's state, so a device
    // selected earlier counts even without a saved id.
    if (!saved.id.IsEmpty()) {
        manager.SelectDevice(saved.id);
        if (pLabel != nullptr)
            pLabel->setText(saved.name.ToQString());
    }
    if (!manager.IsDeviceSelected()) {
        if (pLabel != nullptr)
            pLabel->clear();
        return false;
    }
    return true;
}

void CScanDlg::OnSelectScanner()
{
    if (!SelectScannerSource())
        return;
    // The choice is not passed on here but picked up again through the saved device.
    SelectSavedDevice();
}

// Cancel is switched together with the scan buttons, so a path that turns them off must lead to
// one that turns them on again.
void CScanDlg::EnableScanButtons(bool bOn)
{
    for (const int nId : {IDC_PREVIEW, IDC_FINAL_SCAN, IDC_RESET_TO_DEFAULT, IDCANCEL})
        EnableControl(nId, bOn);
}

// A missing window or control is ignored, so signal handlers may call this without checking.
void CScanDlg::EnableControl(int nId, bool bOn)
{
    if (CWnd* pControl = m_hWnd != nullptr ? GetDlgItem(nId) : nullptr)
        pControl->EnableWindow(bOn ? TRUE : FALSE);
}

bool CScanDlg::IsChecked(int nId)
{
    return m_hWnd != nullptr && IsDlgButtonChecked(nId) != 0;
}

void CScanDlg::ShowStatusText(const CString& text)
{
    VLOG(4) << text.GetString();
    SetDlgItemText(IDC_STATUS, text);
}

void CScanDlg::ShowStatus(UINT nStringId)
{
    ShowStatusText(LoadStringResource(nStringId));
}

void CScanDlg::ShowResolutionValue(int nResolution)
{
    SetDlgItemText(IDC_RESOLUTION_VALUE, QString::asprintf("%u dpi", static_cast<unsigned>(nResolution)).toUtf8().constData());
}

// Gives "+5 %" for 5 and "-20 %" for -20, but a plain "0" for 0.
CString CScanDlg::BrightnessText(int nBrightness)
{
    return nBrightness == 0 ? CString("0") : CString(QString::asprintf("%+d %%", nBrightness).toUtf8().constData());
}

void CScanDlg::ShowBrightnessValue()
{
    SetDlgItemText(IDC_BRIGHTNESS_VALUE, BrightnessText(m_nBrightness));
}

void CScanDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_PREVIEW_RETRY) {
        if (CScannerDeviceManager::Instance().IsReady()) {
            // The timer is stopped before the preview starts, so that it does not ask for another
            // one while the scan runs.
            KillTimer(TIMER_PREVIEW_RETRY);
            OnPreview();
        }
        return;
    }
    if (nIDEvent == TIMER_DOTS && m_hWnd != nullptr) {
        CString text;
        m_statusLabel.GetWindowText(text);
        const CString cycled = CycleProgressDots(text, 6);
        // The label is written only if the text has changed, so a status without moving dots is
        // left alone.
        if (cycled != text)
            SetDlgItemText(IDC_STATUS, cycled);
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CScanDlg::SendScanParameters(bool bPreview)
{
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    // Starts from the manager's present parameters, so fields not set below keep their values;
    // this includes the colour mode when the bit depth is 1 or less.
    TScanParameters parameters = manager.GetScanParameters();
    const IPropertiesOwner* pSettings = ScanSettings();
    const int nBitDepth = pSettings != nullptr ? pSettings->GetInt(PROPERTY_SCAN_BIT_DEPTH) : GREY_BIT_DEPTH;
    if (nBitDepth > 1)
        parameters.nColourMode = 1;
    parameters.nBitDepth = nBitDepth;
    parameters.fBrightness = static_cast<float>(std::clamp(m_nBrightness, -100, 100));
    parameters.fContrast = 0;
    // A preview covers the whole bed at a fixed resolution. A final scan uses m_nResolution, so
    // the caller has to read the form first for a moved bar to count.
    const float fResolution = bPreview ? static_cast<float>(PREVIEW_RESOLUTION) : static_cast<float>(m_nResolution);
    parameters.fXResolution = fResolution;
    parameters.fYResolution = fResolution;
    parameters.fReserved6 = -100;
    parameters.fReserved7 = 100;
    if (bPreview) {
        parameters.dLeft = 0;
        parameters.dTop = 0;
        parameters.dRight = WHOLE_BED;
        parameters.dBottom = WHOLE_BED;
    } else {
        ComputeScanArea(&parameters.dLeft, &parameters.dTop, &parameters.dRight, &parameters.dBottom);
    }
    // The parameters are stored first and then applied.
    manager.SetScanParameters(parameters);
    manager.ApplyScanParameters();
}

// The flag covers the time of the scan: a preview or final scan requested meanwhile sees it and
// returns at once.
CImage CScanDlg::ScanOnce()
{
    m_bScanRunning = true;
    CImage page = CScannerDeviceManager::Instance().Scan();
    m_bScanRunning = false;
    return page;
}

// Scans at once if the device is ready. Otherwise it drops the old preview and lets a timer call
// this method again as soon as the device is ready.
void CScanDlg::OnPreview()
{
    if (m_bScanRunning) {
        VLOG(6) << "A scan is running: no preview";
        return;
    }
    VLOG(6) << "Starting scan preview";
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    if (manager.IsReady()) {
        SendScanParameters(true);
        VLOG(6) << "Acquire image";
        const double dResolution = manager.GetResolution();
        auto pScanned = std::make_shared<CImage>(ScanOnce());
        DibImage* pImage = ScanImageOf(*pScanned);
        // On failure the method returns before any member is replaced, so the earlier preview
        // remains.
        if (pImage == nullptr) {
            VLOG(6) << "Image acquisition failed";
            EnableScanButtons(true);
            return;
        }
        m_pShownPreview = pScanned;
        m_dPreviewResolution = dResolution;
        ConvertToGrey(pImage);
        VLOG(6) << "Image acquisition successfull";
        const IPropertiesOwner* pSettings = ScanSettings();
        if (pSettings == nullptr || pSettings->GetInt(PROPERTY_SCAN_BIT_DEPTH) == GREY_BIT_DEPTH) {
            BeginWaitCursor();
            // Reduces the page to one bit per pixel and inverts it, which leaves the ink in the
            // clear bits that FindStripLines counts. This happens only when the bit depth setting
            // is GREY_BIT_DEPTH or there are no settings.
            ReduceToBilevel(pImage, FindGreyThreshold(pImage));
            InvertImage(pImage);
            EndWaitCursor();
        }
        EnableScanButtons(true);
        ProcessPreview();
        return;
    }

    VLOG(6) << "Transfer is not ready";
    UpdateData(TRUE);
    // The angle goes with the previews it was measured on; a final scan would otherwise turn its
    // page by the slope of an earlier sheet.
    m_pUnrotatedPreview.reset();
    m_pDeskewedPreview.reset();
    m_dDeskewAngle = 0;
    if (m_pShownPreview) {
        m_pShownPreview.reset();
        m_preview.ShowImage(nullptr, false);
    }
    ShowStatus(IDS_SCAN_INITIALIZING);
    ShowStatus(IDS_SCAN_PRESCANNING);
    EnableScanButtons(false);
    SendScanParameters(true);
    if (manager.IsDeviceSelected()) {
        // The buttons stay off while the timer checks the device every 250 ms.
        SetTimer(TIMER_PREVIEW_RETRY, 250, nullptr);
        return;
    }
    m_pShownPreview.reset();
    VLOG(6) << "Device is not selected";
    // After a cancelled transfer no message appears, since the user ended it.
    if (manager.WasCancelled()) {
        VLOG(6) << "Transfer was cancelled";
    } else {
        AfxMessageBox(LoadStringResource(IDS_SCANNER_NOT_READY), MB_ICONINFORMATION | MB_OK);
        VLOG(6) << "Transfer was not cancelled";
    }
    EnableScanButtons(true);
}

void CScanDlg::ProcessPreview()
{
    DibImage* pShown = m_pShownPreview ? ScanImageOf(*m_pShownPreview) : nullptr;
    if (pShown == nullptr)
        return;
    // Both versions start as the same scan. If the copy below cannot be made, switching deskew on
    // simply shows the page unturned.
    m_pDeskewedPreview = m_pShownPreview;
    m_pUnrotatedPreview = m_pShownPreview;
    DibImage* pCopy = GetImageHeader(pShown) != nullptr ? NewImage() : nullptr;
    if (pCopy != nullptr && CopyImage(pCopy, pShown) != 0) {
        FreeImage(pCopy);
        pCopy = nullptr;
    }
    if (pCopy != nullptr) {
        // The fallback if the estimate matches the preview's resolution.
        m_nDetectedResolution = m_nResolution;
        int nSpacing = 0;
        m_dDeskewAngle = MeasureSkew(pCopy, true, &nSpacing);
        // Reuses the spacing just measured; EstimateScanResolution would measure the page a second
        // time.
        const int e = EstimateScanResolutionForSpacing(pCopy, nSpacing);
        // A differing estimate makes automatic resolution available. Otherwise there is nothing to
        // suggest, and the option is switched off and locked.
        if (e != GetYResolution(pCopy)) {
            m_nDetectedResolution = e;
            EnableControl(IDC_AUTO_RESOLUTION, true);
        } else {
            EnableControl(IDC_AUTO_RESOLUTION, false);
            m_nAutoResolution = 0;
        }
        // Must come before OnAutoResolutionChanged, which begins by reading the form: the old
        // check mark would otherwise overwrite the m_nAutoResolution just cleared.
        UpdateData(FALSE);
        // Also when automatic resolution was just switched off: the bar
        // comes back to the manual resolution and can be moved again.
        OnAutoResolutionChanged();
        // The page comes out level turned against its measured slope.
        if (m_dDeskewAngle != 0)
            RotatePreviewLevel(pCopy, -m_dDeskewAngle);
        // From here the turned copy belongs to m_pDeskewedPreview, and m_pUnrotatedPreview still
        // holds the scan itself.
        m_pDeskewedPreview = std::make_shared<CImage>(pCopy);
    }
    m_pShownPreview = m_nDeskew != 0 ? m_pDeskewedPreview : m_pUnrotatedPreview;
    m_preview.ShowImage(ScanImageOf(*m_pShownPreview), true);
    m_nHasPreview = 1;
    // The pointer may already rest over the preview without moving, so its place is checked here
    // instead of waiting for a mouse event.
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_nPointerInPreview = IsInPreviewRect(cursor) ? 1 : 0;
    if (m_nPointerInPreview != 0)
        tv::SetCursor(m_pCrossCursor, m_hWnd);
    *m_pCropRect = CRect(0, 0, 0, 0);
    EnableControl(IDC_AUTO_CROP, true);
    OnAutoCropChanged();
}

void CScanDlg::OnFinalScan()
{
    if (m_bScanRunning) {
        VLOG(6) << "A scan is running: no final scan";
        return;
    }
    // Reads the bar into m_nResolution, which SendScanParameters uses for final scans.
    UpdateData(TRUE);
    VLOG(6) << "Starting scan...";
    if (m_nPagesToScan < 1 || m_nPagesToScan > MAX_PAGES) {
        VLOG(6) << "Invalid page number";
        return;
    }
    ShowStatus(IDS_SCAN_INITIALIZING);
    SendScanParameters(false);
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    if (manager.IsReady()) {
        // Without a batch the pages held and those still wanted are the
        // target that finishing by count compares with.
        if (m_nBatchActive == 0)
            m_nBatchTarget = std::min(static_cast<int>(m_pages.size()) + m_nPagesToScan, MAX_PAGES);
        AcquirePage();
        return;
    }
    EnableScanButtons(false);
    // A batch that starts here begins with an empty page list. A retry finds the batch active and
    // keeps its pages.
    if (m_nBatchActive == 0) {
        m_pages.clear();
        m_nBatchTarget = m_nPagesToScan;
        m_nBatchActive = 1;
    }
    const int n = static_cast<int>(m_pages.size());
    // The target is held plus wanted pages, capped at MAX_PAGES; the wanted number is then cut to
    // what still fits.
    m_nBatchTarget = std::min(n + m_nPagesToScan, MAX_PAGES);
    m_nPagesToScan = m_nBatchTarget - n;
    if (m_nBatchTarget < 2) {
        ShowStatus(IDS_SCAN_SCANNING);
    } else {
        // The text resource must take two unsigned numbers: the page about to be scanned and the
        // target.
        ShowStatusText(QString::asprintf(LoadStringResource(IDS_SCAN_PAGE_OF).GetString(), static_cast<unsigned>(n + 1),
                                         static_cast<unsigned>(m_nBatchTarget))
                           .toUtf8()
                           .constData());
    }
    SendScanParameters(false);
    EnableControl(IDC_AUTO_CROP, m_nHasPreview != 0);
    if (AfxMessageBox(LoadStringResource(IDS_SCANNER_NOT_READY), MB_ICONINFORMATION | MB_RETRYCANCEL) == IDRETRY) {
        EnableScanButtons(true);
        PostGuardedCall([](CScanDlg& dlg) { dlg.OnFinalScan(); });
        return;
    }
    DiscardAndCancel();
}

// Gives up the batch and its pages. Closing is posted, so the calling handler finishes before
// OnCancel runs.
void CScanDlg::DiscardAndCancel()
{
    m_nBatchActive = 0;
    m_pages.clear();
    EnableScanButtons(true);
    PostGuardedCall([](CScanDlg& dlg) { dlg.OnCancel(); });
}

// Scans one page, offers a repeat at a better resolution, applies deskew and inversion, and stores
// the page. It then finishes, or asks for the next sheet.
void CScanDlg::AcquirePage()
{
    VLOG(6) << "Acquire Image";
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    // The page joins the list only once it is scanned and kept: a failed
    // scan leaves nothing behind, and a page to scan again is dropped.
    CImage page = ScanOnce();
    DibImage* pPage = ScanImageOf(page);
    if (pPage != nullptr) {
        ConvertToGrey(pPage);
        CGear gear;
        if (gear.SetImage(pPage) == 0) {
            BeginWaitCursor();
            const IPropertiesOwner* pSettings = ScanSettings();
            if (pSettings == nullptr || pSettings->GetInt(PROPERTY_SCAN_BIT_DEPTH) == GREY_BIT_DEPTH)
                ConvertToBilevel(gear.m_ppSlot, FindGreyThreshold(gear.m_pImage));
            // Remembers only a resolution the user chose; a detected one would otherwise be saved
            // as the manual setting.
            if (m_nAutoResolution == 0)
                m_nManualResolution = m_nResolution;
            EndWaitCursor();
            const int e = EstimateScanResolution(gear.m_pImage);
            // The number of repeats in a row is limited, as the estimate might differ again after
            // a rescan. A page that raises no question sets the count back to 0.
            const bool bAsk = std::abs(e - GetYResolution(gear.m_pImage)) > RESOLUTION_TOLERANCE &&
                              m_nResolutionPrompts < MAX_RESOLUTION_PROMPTS;
            gear.FreeImage();
            if (!bAsk) {
                m_nResolutionPrompts = 0;
            } else {
                CCheckedMessageBox box(this);
                CString strQuestion;
                strQuestion.Format(IDS_SCAN_RESOLUTION_QUESTION, e);
                if (box.AskWithButtons(IDS_SCAN_CAPTION, strQuestion, IDS_BUTTON_RESET, IDS_BUTTON_IGNORE) == IDYES) {
                    m_nResolution = e;
                    ++m_nResolutionPrompts;
                    // The new resolution must be written to the bar, because the posted
                    // OnFinalScan reads the bar back into m_nResolution.
                    UpdateData(FALSE);
                    ShowResolutionValue(e);
                    PostGuardedCall([](CScanDlg& dlg) { dlg.OnFinalScan(); });
                    return;
                }
            }
        }
    }
    EnableControl(IDC_AUTO_CROP, m_nHasPreview != 0);
    if (pPage == nullptr) {
        // The retry question is skipped when the user cancelled the scan; then the pages are
        // discarded at once.
        if (!manager.WasCancelled()
            && AfxMessageBox(LoadStringResource(IDS_SCANNER_NOT_READY), MB_ICONINFORMATION | MB_RETRYCANCEL)
                   == IDRETRY) {
            EnableScanButtons(true);
            PostGuardedCall([](CScanDlg& dlg) { dlg.OnFinalScan(); });
            return;
        }
        DiscardAndCancel();
        return;
    }
    m_preview.ShowImage(nullptr, false);
    m_nHasPreview = 0;
    if (m_nDeskew != 0) {
        ShowStatus(IDS_SCAN_DESKEWING);
        // The angle was measured on the preview, not on this page. It stays in place for later
        // pages until another preview replaces it, and it is 0 if there was none.
        if (m_dDeskewAngle != 0)
            RotateInPlace(pPage, -m_dDeskewAngle);
    }
    if (IsChecked(IDC_INVERT))
        InvertImage(pPage);
    // Converts dots per inch to dots per metre, cutting the fraction: 300 / 0.0254 = 11811.02
    // gives 11811.
    pPage->pInfo->bmiHeader.biXPelsPerMeter =
        static_cast<LONG>(std::trunc(GetXResolution(pPage) / SCAN_METRES_PER_INCH));
    pPage->pInfo->bmiHeader.biYPelsPerMeter =
        static_cast<LONG>(std::trunc(GetYResolution(pPage) / SCAN_METRES_PER_INCH));
    m_pages.push_back(std::move(page));
    // When the user is asked after each page, the count does not decide the end and is left alone.
    if (m_nAskNextPage == 0)
        --m_nPagesToScan;
    UpdateData(FALSE);
    if (static_cast<int>(m_pages.size()) >= m_nBatchTarget && m_nAskNextPage == 0) {
        FinishScanning();
        return;
    }

    QMessageBox box(QMessageBox::Warning, ScanDlgText("Scan"),
                    ScanDlgText("Place next page into scanner.\nNumber of pages scanned: %1").arg(m_pages.size()),
                    QMessageBox::NoButton, GetDialogParentWidget(nullptr));
    QPushButton* pNext = box.addButton(ScanDlgText("Next Page"), QMessageBox::AcceptRole);
    box.addButton(ScanDlgText("Finish"), QMessageBox::ActionRole);
    QPushButton* pCancel = box.addButton(ScanDlgText("Cancel"), QMessageBox::RejectRole);
    // A hook, if set, takes the place of exec() and handles the box itself.
    const MessageBoxHook hook = GetMessageBoxHook();
    if (hook)
        hook(box);
    else
        box.exec();
    const QAbstractButton* pClicked = box.clickedButton();
    // The batch stays active for the next sheet. The next final scan is started by the user, with
    // or without a preview before it.
    if (pClicked == pNext) {
        if (IsChecked(IDC_AUTO_PREVIEW))
            OnPreview();
        else
            EnableScanButtons(true);
        return;
    }
    m_nBatchActive = 0;
    EnableScanButtons(true);
    SetDlgItemText(IDC_STATUS, "");
    // Cancel drops the pages but leaves the dialog open. An answer other than Next Page or Cancel
    // finishes with the pages held.
    if (pClicked == pCancel) {
        m_pages.clear();
        return;
    }
    FinishScanning();
}

void CScanDlg::FinishScanning()
{
    // Saving comes before closing, because the check boxes are read from the window: without one,
    // IsChecked returns false.
    SaveScanSettings();
    EndDialog(IDOK);
}

void CScanDlg::SaveScanSettings()
{
    IPropertiesOwner* pSettings = ScanSettings();
    if (pSettings == nullptr)
        return;
    // Stores the manual resolution, so that one detected for a single page does not become the
    // setting.
    pSettings->SetInt(PROPERTY_SCAN_RESOLUTION, m_nManualResolution);
    pSettings->SetInt(PROPERTY_SCAN_BRIGHTNESS, m_nBrightness);
    // Starts from the stored options, so bits not set below, such as OPTION_ASK_NEXT_PAGE,
    // survive.
    DWORD dwOptions = pSettings->GetDword(PROPERTY_SCAN_OPTIONS);
    const auto setBit = [&dwOptions](DWORD dwBit, bool bOn) { dwOptions = bOn ? dwOptions | dwBit : dwOptions & ~dwBit; };
    setBit(OPTION_DESKEW, m_nDeskew != 0);
    setBit(OPTION_AUTO_PREVIEW, IsChecked(IDC_AUTO_PREVIEW));
    setBit(OPTION_AUTO_CROP, IsChecked(IDC_AUTO_CROP));
    setBit(OPTION_INVERT, IsChecked(IDC_INVERT));
    setBit(OPTION_AUTO_RESOLUTION, m_nAutoResolution != 0);
    pSettings->SetDword(PROPERTY_SCAN_OPTIONS, dwOptions);
}

// Only computes the new value and may leave the allowed range; OnHScroll clamps it.
int CScanDlg::ResolutionAfterScroll(UINT nSBCode, UINT nPos, int nResolution)
{
    switch (nSBCode) {
    case SB_LINEUP:
    case SB_TOP: return nResolution - 1;
    case SB_LINEDOWN:
    case SB_BOTTOM: return nResolution + 1;
    // Pages move to multiples of 25. Up from 310 gives 334 / 25 * 25 - 25 = 300, and from 300 it
    // gives 275. Down from either 300 or 310 gives 325.
    case SB_PAGEUP: return (nResolution + 24) / 25 * 25 - 25;
    case SB_PAGEDOWN: return nResolution / 25 * 25 + 25;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return static_cast<int>(nPos);
    default: return nResolution;
    }
}

int CScanDlg::BrightnessAfterScroll(UINT nSBCode, UINT nPos, int nBrightness)
{
    switch (nSBCode) {
    case SB_LINEUP:
    case SB_TOP: return nBrightness - 1;
    case SB_LINEDOWN:
    case SB_BOTTOM: return nBrightness + 1;
    case SB_PAGEUP: return nBrightness - 10;
    case SB_PAGEDOWN: return nBrightness + 10;
    case SB_THUMBPOSITION:
    // The position arrives unsigned, so the cast restores the sign: 4294967276 becomes -20.
    case SB_THUMBTRACK: return static_cast<int>(static_cast<int32_t>(nPos));
    default: return nBrightness;
    }
}

void CScanDlg::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar == &m_resolutionBar) {
        // Steps start from the resolution in use, which is the one the bar and the label show.
        const int nResolution = std::clamp(
            ResolutionAfterScroll(nSBCode, nPos, static_cast<int>(m_nResolutionInUse)), MIN_RESOLUTION, MAX_RESOLUTION);
        m_nResolutionInUse = static_cast<UINT>(nResolution);
        m_resolutionBar.SetScrollPos(nResolution);
        ShowResolutionValue(nResolution);
    } else if (pScrollBar == &m_brightnessBar) {
        m_nBrightness = std::clamp(BrightnessAfterScroll(nSBCode, nPos, m_nBrightness), -100, 100);
        m_brightnessBar.SetScrollPos(m_nBrightness);
        ShowBrightnessValue();
    }
}

void CScanDlg::OnDeskewChanged()
{
    if (m_hWnd == nullptr)
        return;
    m_nDeskew = IsChecked(IDC_DESKEW) ? 1 : 0;
    if (m_nHasPreview != 0) {
        m_pShownPreview = m_nDeskew != 0 ? m_pDeskewedPreview : m_pUnrotatedPreview;
        // With no image to show, the preview is cleared and the crop frame left alone.
        if (!m_pShownPreview || ScanImageOf(*m_pShownPreview) == nullptr) {
            m_preview.ShowImage(nullptr, false);
            return;
        }
        m_preview.ShowImage(ScanImageOf(*m_pShownPreview), true);
        // Sets the crop frame again after the image has been exchanged; an empty rectangle stands
        // for no frame.
        if (!m_pCropRect->IsRectNull())
            ShowCropFrame(*m_pCropRect);
        else
            ShowCropFrame(CRect(0, 0, 0, 0));
    }
    Invalidate();
}

void CScanDlg::OnInvertChanged()
{
    if (m_nHasPreview == 0)
        return;
    // Only the way the preview is drawn changes, not its pixels. The final page is inverted in
    // AcquirePage, according to the check box.
    m_preview.m_bInverted = !m_preview.m_bInverted;
    Invalidate();
    m_preview.Invalidate();
}

void CScanDlg::OnAutoResolutionChanged()
{
    if (m_hWnd == nullptr)
        return;
    // Reads the check box, but also overwrites m_nResolution from the bar; the next step therefore
    // sets it anew. With 280 detected and 300 manual, checking the box gives 280 and clearing it
    // gives 300. If nothing was detected, the manual value is used either way.
    UpdateData(TRUE);
    m_nResolution = m_nAutoResolution != 0 && m_nDetectedResolution > 0 ? m_nDetectedResolution : m_nManualResolution;
    m_nResolutionInUse = static_cast<UINT>(m_nResolution);
    ShowResolutionValue(m_nResolution);
    UpdateData(FALSE);
    // The bar is locked while the resolution is chosen automatically.
    EnableControl(IDC_RESOLUTION_BAR, m_nAutoResolution == 0);
    EnableControl(IDC_RESOLUTION_VALUE, m_nAutoResolution == 0);
}

void CScanDlg::OnResetToDefault()
{
    m_nResolution = DEFAULT_RESOLUTION;
    m_nResolutionInUse = DEFAULT_RESOLUTION;
    m_nManualResolution = DEFAULT_RESOLUTION;
    m_resolutionBar.SetScrollPos(DEFAULT_RESOLUTION);
    ShowResolutionValue(DEFAULT_RESOLUTION);
    m_nBrightness = DEFAULT_BRIGHTNESS;
    m_brightnessBar.SetScrollPos(DEFAULT_BRIGHTNESS);
    ShowBrightnessValue();
    m_nDeskew = 1;
    // The box must be set before OnDeskewChanged, which takes m_nDeskew from it.
    CheckDlgButton(IDC_DESKEW, 1);
    OnDeskewChanged();
    CheckDlgButton(IDC_AUTO_CROP, 1);
    OnAutoCropChanged();
    m_nAskNextPage = 1;
    // The members go to the form first, since OnAutoResolutionChanged reads the form back. With
    // automatic resolution on, a detected value then replaces the default just set.
    UpdateData(FALSE);
    OnAutoResolutionChanged();
}

void CScanDlg::ReleasePreview()
{
    if (m_nHasPreview == 0)
        return;
    // The control lets go of the image before the pointers that keep it are reset.
    m_preview.ShowImage(nullptr, false);
    m_pUnrotatedPreview.reset();
    m_pDeskewedPreview.reset();
}

void CScanDlg::OnCancel()
{
    ReleasePreview();
    // Clearing the pages leaves a cancelled dialog with none to hand over.
    m_pages.clear();
    CDialog::OnCancel();
}

} // namespace tv
