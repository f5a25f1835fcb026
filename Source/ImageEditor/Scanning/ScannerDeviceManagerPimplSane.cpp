/*
 * Drives a scanner through SANE: it lists local devices, opens one, writes the scan settings to
 * its options and reads a single frame into an image. The expected order is SelectDevice, which
 * opens the handle, then ApplyScanParameters, which fits the wanted values to what the device
 * allows, then PrepareScan, which arms, and Scan, which uses up the arming and converts what
 * ReadFrame delivers. The open handle is the state these steps share, and ReleaseDevice clears it
 * together with the id and the arming. Outcomes of connecting and scanning are announced through
 * signals besides the return values.
 */
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"

#include "ImageEditor/Scanning/DibFromImage.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tv {

namespace {

constexpr double SANE_MM_PER_INCH = 25.4;
// Bytes asked of the device per read; each read reports progress once.
constexpr SANE_Int SANE_READ_CHUNK = 32 * 1024;
// A frame beyond this is refused before anything is allocated.
constexpr int64_t SANE_MAX_FRAME_BYTES = int64_t(1) << 30;

// A fixed-point word carries 16 fraction bits, so 19660800 in a SANE_TYPE_FIXED option means
// 300.0, while in an integer option the word is the number itself.
double SaneWordValue(const SANE_Option_Descriptor& option, SANE_Word word)
{
    return option.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

// The device's mode strings that stand for each colour mode.
bool SaneModeMatches(const char* lpszMode, int nColourMode)
{
    // Indexed directly by the colour mode, so the caller must keep it within 0 to 2; WriteScanMode
    // does so before calling.
    static const std::vector<std::vector<QString>> MODE_WORDS = {
        {"lineart", "binary", "black"}, {"gray", "grey"}, {"color", "colour"}};
    // Lower case plus a substring test lets longer names match: "24bit Color" contains "color" and
    // so fits mode 2.
    const QString mode = QString::fromUtf8(lpszMode).toLower();
    return std::any_of(MODE_WORDS[nColourMode].begin(), MODE_WORDS[nColourMode].end(),
                       [&mode](const QString& word) { return mode.contains(word); });
}

} // namespace

// Works in plain doubles whatever the option's word type, so callers convert back only when
// writing. An empty result means that the value must not be written, and ApplyScanParameters and
// WriteScanArea both act on that.
std::optional<double> NearestLegalOptionValue(const SANE_Option_Descriptor& option, double dWanted)
{
    if (!SANE_OPTION_IS_ACTIVE(option.cap) || !SANE_OPTION_IS_SETTABLE(option.cap))
        return std::nullopt;
    if (option.type != SANE_TYPE_INT && option.type != SANE_TYPE_FIXED)
        return std::nullopt;
    if (option.constraint_type == SANE_CONSTRAINT_RANGE && option.constraint.range != nullptr) {
        const SANE_Range& range = *option.constraint.range;
        // std::clamp needs a lower bound that is not above the upper one; the max keeps that true
        // even if a device reports its range reversed, in which case the result is the reported
        // minimum.
        return std::clamp(dWanted, SaneWordValue(option, range.min),
                          std::max(SaneWordValue(option, range.min), SaneWordValue(option, range.max)));
    }
    if (option.constraint_type == SANE_CONSTRAINT_WORD_LIST && option.constraint.word_list != nullptr) {
        const SANE_Word* pList = option.constraint.word_list;
        // Element 0 of a SANE word list is the number of values that follow, so the values
        // themselves sit at 1 to pList[0].
        if (pList[0] < 1)
            return std::nullopt;
        std::vector<double> values;
        for (SANE_Word i = 1; i <= pList[0]; ++i)
            values.push_back(SaneWordValue(option, pList[i]));
        // The binary search below needs ascending order, which a device's list need not have.
        std::sort(values.begin(), values.end());
        const auto it = std::lower_bound(values.begin(), values.end(), dWanted);
        if (it == values.end())
            return values.back();
        if (it == values.begin())
            return *it;
        const double dBelow = *(it - 1);
        // With 75, 150, 300 and 600 on offer, a wanted 200 finds 300 with 150 below it; 50 is less
        // than 100, so 150 wins. A wanted 225 is 75 from both, the strict comparison fails and 300
        // is taken.
        return dWanted - dBelow < *it - dWanted ? dBelow : *it;
    }
    return std::nullopt;
}

// A failed sane_init leaves the object usable but empty: EnumerateDevices then lists nothing, so
// SelectDevice finds no device and the handle stays null.
CScannerDeviceManagerPimplSane::CScannerDeviceManagerPimplSane()
{
    SANE_Int nVersion = 0;
    const SANE_Status status = sane_init(&nVersion, nullptr);
    m_bAvailable = status == SANE_STATUS_GOOD;
    if (!m_bAvailable)
        LOG(WARNING) << "sane_init() failed: " << sane_strstatus(status);
}

CScannerDeviceManagerPimplSane::~CScannerDeviceManagerPimplSane()
{
    // The device has to be closed while SANE is still running, hence before sane_exit, which in
    // turn is called only if sane_init succeeded.
    ReleaseDevice();
    if (m_bAvailable)
        sane_exit();
}

std::vector<TScannerDeviceInfo> CScannerDeviceManagerPimplSane::EnumerateDevices()
{
    std::vector<TScannerDeviceInfo> devices;
    const SANE_Device** ppList = nullptr;
    // Local devices only: no network probing.
    if (!m_bAvailable || sane_get_devices(&ppList, SANE_TRUE) != SANE_STATUS_GOOD || ppList == nullptr)
        return devices;
    // The list has no count; a null pointer marks its end.
    for (const SANE_Device** pp = ppList; *pp != nullptr; ++pp) {
        const SANE_Device& device = **pp;
        devices.push_back({CString(device.name ? device.name : ""),
                           CString(QString("%1 %2").arg(device.vendor, device.model)),
                           CString(device.type ? device.type : "")});
    }
    return devices;
}

// Looks the id up in a fresh device list rather than opening it blindly, so only a device SANE
// lists at this moment can be selected.
bool CScannerDeviceManagerPimplSane::SelectDevice(const CString& id)
{
    CScannerSignals* pSignals = GetSignals();
    for (const TScannerDeviceInfo& device : EnumerateDevices()) {
        if (std::strcmp(device.id.GetString(), id.GetString()) != 0)
            continue;
        // Closing first means that selecting the device already open does not open it twice. It
        // also means that after a failed sane_open no device is selected.
        ReleaseDevice();
        SANE_Handle hDevice = nullptr;
        const SANE_Status status = sane_open(id.GetString(), &hDevice);
        if (status != SANE_STATUS_GOOD) {
            LOG(WARNING) << "sane_open(" << id.GetString() << ") failed: " << sane_strstatus(status);
            Q_EMIT pSignals->status(ScannerStatusText("Failed to connect to device"));
            Q_EMIT pSignals->unready();
            return false;
        }
        m_hDevice = hDevice;
        m_strDeviceId = id;
        Q_EMIT pSignals->status(ScannerStatusText("Device is ready"));
        Q_EMIT pSignals->ready();
        return true;
    }
    Q_EMIT pSignals->unready();
    Q_EMIT pSignals->status(ScannerStatusText("Device not found"));
    return false;
}

// May be called with nothing open. Disarming here keeps a PrepareScan made for one device from
// starting a scan on the next.
void CScannerDeviceManagerPimplSane::ReleaseDevice()
{
    if (m_hDevice != nullptr)
        sane_close(m_hDevice);
    m_hDevice = nullptr;
    m_strDeviceId = CString();
    m_bArmed = false;
}

CString CScannerDeviceManagerPimplSane::GetSelectedDeviceId()
{
    return m_hDevice != nullptr ? m_strDeviceId : CString();
}

// Runs one scan per PrepareScan. Null stands for a scan that was not armed, had no device, failed
// or was cancelled; WasCancelled tells the last case apart.
DibImage* CScannerDeviceManagerPimplSane::Scan()
{
    // The exchange tests and clears the arming in one step, so two calls cannot both use it. It
    // comes first in the condition, so the arming is spent even when no device is open.
    if (!m_bArmed.exchange(false) || m_hDevice == nullptr)
        return nullptr;
    m_bCancelled = false;
    CScannerSignals* pSignals = GetSignals();
    Q_EMIT pSignals->status(ScannerStatusText("Scanning..."));
    bool bStarted = false;
    const QImage image = ReadFrame(bStarted);
    DibImage* pImage = nullptr;
    if (!image.isNull()) {
        const QString path = PathInAppDataDir("ScanImage.tif").ToQString();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Failing to write the file is only logged; the image in memory is still handed back.
        if (!image.save(path, "TIFF"))
            LOG(WARNING) << "Scanning: cannot write " << path.toStdString();
        LOG(INFO) << "Scanning: Image(" << image.width() << "x" << image.height() << ")";
        pImage = CreateDibFromImage(image);
        Q_EMIT pSignals->status(ScannerStatusText(pImage != nullptr ? "Scanning completed" : "Scanning failed"));
    }
    // ReadFrame sets bStarted before it calls sane_start, so the closing progress signal also
    // follows a failed or cancelled frame and listeners see an end in each case. Its cancel answer
    // is dropped since nothing is left to stop.
    if (bStarted) {
        bool bIgnored = false;
        Q_EMIT pSignals->progress(true, 100, bIgnored);
    }
    return pImage;
}

void CScannerDeviceManagerPimplSane::CancelStartedFrame()
{
    // A back end's reader thread may be cancelled asynchronously; cancelled
    // while it still sets itself up (inside the allocator) it would leave
    // the allocator locked. Its first bytes show it has got past that.
    SANE_Byte first[16];
    SANE_Int nLength = 0;
    // Status and bytes are ignored: the read serves only to wait for the device's first data, and
    // the cancel follows whatever it returns.
    sane_read(m_hDevice, first, sizeof(first), &nLength);
    sane_cancel(m_hDevice);
}

// Once sane_start has been called, each way out passes through sane_cancel, be it directly, in
// ReportFailure or in CancelStartedFrame. Keep that when adding a return, because SANE needs the
// cancel to end the frame before options are set or another scan is started.
QImage CScannerDeviceManagerPimplSane::ReadFrame(bool& bStarted)
{
    bStarted = true;
    SANE_Status status = sane_start(m_hDevice);
    if (status != SANE_STATUS_GOOD) {
        ReportFailure("sane_start", status);
        return QImage();
    }
    SANE_Parameters params{};
    // Asked after sane_start because SANE only estimates these values before a scan has begun.
    status = sane_get_parameters(m_hDevice, &params);
    if (status != SANE_STATUS_GOOD) {
        ReportFailure("sane_get_parameters", status);
        return QImage();
    }
    // One-pass grey at 1 or 8 bits or colour at 8 bits, of a known size.
    const int nChannels = params.format == SANE_FRAME_RGB ? 3 : 1;
    const bool bGrey = params.format == SANE_FRAME_GRAY && (params.depth == 1 || params.depth == 8);
    const bool bColour = params.format == SANE_FRAME_RGB && params.depth == 8;
    // Bytes that hold pixels in one row, rounded up: 2481 pixels at 1 bit give (2481 + 7) / 8 =
    // 311. The device's bytes_per_line may be larger through padding but not smaller. The 64-bit
    // arithmetic keeps this product and the total below from overflowing before the limit is
    // checked.
    const int64_t nRowBytes = (int64_t(params.pixels_per_line) * params.depth * nChannels + 7) / 8;
    const int64_t nTotal = int64_t(params.bytes_per_line) * params.lines;
    // A device that cannot tell the height in advance reports -1 lines and is refused here. Past
    // this check nTotal and bytes_per_line are both above zero, which the divisions further down
    // rely on.
    if (!(bGrey || bColour) || !params.last_frame || params.pixels_per_line <= 0 || params.lines <= 0
        || params.bytes_per_line < nRowBytes || nTotal > SANE_MAX_FRAME_BYTES) {
        LOG(ERROR) << "Scanning: cannot take a frame of format " << params.format << ", depth " << params.depth
                   << ", " << params.pixels_per_line << " pixels, " << params.bytes_per_line << " bytes x "
                   << params.lines << " lines";
        CancelStartedFrame();
        Q_EMIT GetSignals()->status(ScannerStatusText("Scanning failed"));
        return QImage();
    }
    const QImage::Format format =
        bColour ? QImage::Format_RGB888 : params.depth == 1 ? QImage::Format_Mono : QImage::Format_Grayscale8;
    QImage image(params.pixels_per_line, params.lines, format);
    if (image.isNull()) {
        LOG(ERROR) << "Scanning: no memory for " << params.pixels_per_line << " x " << params.lines;
        CancelStartedFrame();
        Q_EMIT GetSignals()->status(ScannerStatusText("Scanning failed"));
        return QImage();
    }
    std::vector<SANE_Byte> buffer(static_cast<size_t>(nTotal));
    int64_t nRead = 0;
    for (;;) {
        SANE_Byte extra[16];
        // After the announced bytes have arrived the loop still reads, now into a small scratch
        // array, because only SANE_STATUS_EOF ends a frame properly. Data arriving at that point
        // would not fit the buffer and is turned into an error.
        const bool bFull = nRead == nTotal;
        SANE_Int nLength = 0;
        // The request is capped at what is still missing, so the buffer cannot be overrun: of
        // 100000 bytes, three reads of 32768 leave at most 1696 for the fourth.
        status = bFull ? sane_read(m_hDevice, extra, sizeof(extra), &nLength)
                       : sane_read(m_hDevice, buffer.data() + nRead,
                                   static_cast<SANE_Int>(std::min<int64_t>(SANE_READ_CHUNK, nTotal - nRead)),
                                   &nLength);
        if (status == SANE_STATUS_EOF)
            break;
        if (status == SANE_STATUS_GOOD && bFull && nLength > 0) {
            LOG(ERROR) << "Scanning: the device sends more than the " << nTotal << " bytes it announced";
            status = SANE_STATUS_IO_ERROR;
        }
        if (status != SANE_STATUS_GOOD) {
            // A cancelled status counts as the user's wish only if it was asked for here; a cancel
            // that comes from the device itself is reported as a failure.
            if (status == SANE_STATUS_CANCELLED && m_bCancelled) {
                sane_cancel(m_hDevice);
                Q_EMIT GetSignals()->status(ScannerStatusText("Scanning cancelled"));
            } else {
                ReportFailure("sane_read", status);
            }
            return QImage();
        }
        nRead += nLength;
        bool bCancel = false;
        // bCancel is looked at as soon as the emit returns, so a slot must have written its answer
        // by then for it to count.
        Q_EMIT GetSignals()->progress(false, static_cast<float>(double(nRead) / double(nTotal) * 100.0), bCancel);
        // The loop is not left here: after sane_cancel the next sane_read returns the cancelled
        // status, and the branch above cleans up and announces it. The flag keeps a repeated
        // cancel answer from calling sane_cancel again.
        if (bCancel && !m_bCancelled) {
            m_bCancelled = true;
            sane_cancel(m_hDevice);
        }
    }
    // Needed after a complete frame too, since SANE regards the scan as running until it is
    // cancelled.
    sane_cancel(m_hDevice);
    LOG(INFO) << "Scanning: " << nRead << " bytes read";
    // A frame that ends early keeps its whole lines.
    const int nLines = static_cast<int>(nRead / params.bytes_per_line);
    if (nLines == 0) {
        LOG(ERROR) << "Scanning: the device sent no whole line";
        Q_EMIT GetSignals()->status(ScannerStatusText("Scanning failed"));
        return QImage();
    }
    // Cropping to the received lines leaves no row that the copy below does not fill.
    if (nLines < params.lines)
        image = image.copy(0, 0, params.pixels_per_line, nLines);
    // Rows are copied one by one because the two strides differ: QImage aligns each row to 4
    // bytes, so the 311 bytes of the example above sit in 312, while the device has its own
    // bytes_per_line.
    for (int y = 0; y < nLines; ++y)
        std::memcpy(image.scanLine(y), buffer.data() + int64_t(y) * params.bytes_per_line, size_t(nRowBytes));
    // A set bit is black.
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Dots per inch to dots per metre: 300 / 0.0254 rounds to 11811.
    const int nDotsPerMeter = static_cast<int>(std::lround(FrameResolution() / 0.0254));
    image.setDotsPerMeterX(nDotsPerMeter);
    image.setDotsPerMeterY(nDotsPerMeter);
    return image;
}

// Also cancels the frame, so callers only have to return. It needs an open device.
void CScannerDeviceManagerPimplSane::ReportFailure(const char* lpszCall, SANE_Status status)
{
    LOG(ERROR) << lpszCall << "() failed. [" << status << "] - " << sane_strstatus(status);
    sane_cancel(m_hDevice);
    Q_EMIT GetSignals()->status(ScannerStatusText("Scanning failed"));
}

bool CScannerDeviceManagerPimplSane::IsAvailable()
{
    return m_bAvailable;
}

bool CScannerDeviceManagerPimplSane::IsReady()
{
    return m_hDevice != nullptr;
}

bool CScannerDeviceManagerPimplSane::IsDeviceSelected()
{
    return m_hDevice != nullptr;
}

// Keeps the answer of the last scan until the next armed Scan clears it.
bool CScannerDeviceManagerPimplSane::WasCancelled()
{
    return m_bCancelled;
}

void CScannerDeviceManagerPimplSane::PrepareScan()
{
    if (m_hDevice != nullptr)
        m_bArmed = true;
}

// The resolution goes first because pixel-based corners are computed from it. It is written only
// if both axes have a legal value; otherwise resolution and scan area both stay as the device has
// them, while mode, depth and the remaining values are still written.
void CScannerDeviceManagerPimplSane::ApplyScanParameters(const TScanParameters& parameters)
{
    if (m_hDevice == nullptr)
        return;
    const SANE_Int nResolution = FindOption(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Int nYResolution = FindOption(SANE_NAME_SCAN_Y_RESOLUTION);
    // Index 0 means that FindOption found nothing, and yields no value.
    const auto legal = [this](SANE_Int nOption, double dWanted) -> std::optional<double> {
        const SANE_Option_Descriptor* pOption =
            nOption > 0 ? sane_get_option_descriptor(m_hDevice, nOption) : nullptr;
        return pOption != nullptr ? NearestLegalOptionValue(*pOption, dWanted) : std::nullopt;
    };
    const auto x = legal(nResolution, std::trunc(parameters.fXResolution));
    // A device without a separate vertical resolution has the vertical value checked against its
    // single resolution option.
    const auto y = legal(nYResolution > 0 ? nYResolution : nResolution, std::trunc(parameters.fYResolution));
    if (x && y) {
        WriteNumberOption(nResolution, *x);
        if (nYResolution > 0)
            WriteNumberOption(nYResolution, *y);
        // Remembered as the fallback for FrameResolution when the device does not report its own.
        SetResolution(static_cast<float>(*x));
        WriteScanArea(parameters, static_cast<int>(*x), static_cast<int>(*y));
    } else {
        if (!x)
            LOG(WARNING) << "X resolution not set to " << parameters.fXResolution;
        if (!y)
            LOG(WARNING) << "Y resolution not set to " << parameters.fYResolution;
    }
    // Comes before depth and threshold because a back end may switch such options on or off with
    // the mode, and WriteNumberOption skips those that are inactive at the time.
    WriteScanMode(parameters.nColourMode);
    WriteNumberOption(SANE_NAME_BIT_DEPTH, parameters.nBitDepth);
    WriteNumberOption(SANE_NAME_THRESHOLD, std::trunc(parameters.fThreshold));
    WriteNumberOption(SANE_NAME_BRIGHTNESS, std::trunc(parameters.fBrightness));
    WriteNumberOption(SANE_NAME_CONTRAST, std::trunc(parameters.fContrast));
}

// Works in two passes, first fitting all four corners and then writing them, so that one unusable
// corner leaves the device's area untouched.
void CScannerDeviceManagerPimplSane::WriteScanArea(const TScanParameters& parameters, int x, int y)
{
    struct Corner {
        const char* lpszName;
        double dInches;   // from the bed's edge: the bottom right is origin + extent
        int nDpi;
        SANE_Int nOption = 0;
        std::optional<double> value;
    };
    Corner corners[] = {
        {SANE_NAME_SCAN_TL_X, parameters.dLeft, x, 0, std::nullopt},
        {SANE_NAME_SCAN_TL_Y, parameters.dTop, y, 0, std::nullopt},
        {SANE_NAME_SCAN_BR_X, parameters.dRight, x, 0, std::nullopt},
        {SANE_NAME_SCAN_BR_Y, parameters.dBottom, y, 0, std::nullopt},
    };
    for (Corner& corner : corners) {
        corner.nOption = FindOption(corner.lpszName);
        const SANE_Option_Descriptor* pOption =
            corner.nOption > 0 ? sane_get_option_descriptor(m_hDevice, corner.nOption) : nullptr;
        // An option in any other unit keeps its empty value and so counts as not legal.
        if (pOption == nullptr || (pOption->unit != SANE_UNIT_MM && pOption->unit != SANE_UNIT_PIXEL))
            continue;
        // A right edge at 8.5 inches becomes 215.9 in a millimetre option, or 2550 in a pixel
        // option at 300 dpi.
        const double dPerInch = pOption->unit == SANE_UNIT_MM ? SANE_MM_PER_INCH : corner.nDpi;
        corner.value = NearestLegalOptionValue(*pOption, corner.dInches * dPerInch);
    }
    const bool bOriginLegal = corners[0].value && corners[1].value;
    const bool bExtentLegal = corners[2].value && corners[3].value;
    if (!bOriginLegal)
        LOG(WARNING) << "XPOS or YPOS value is not legal.";
    if (!bExtentLegal)
        LOG(WARNING) << "XEXTENT or YEXTENT value is not legal.";
    if (!bOriginLegal || !bExtentLegal)
        return;
    for (const Corner& corner : corners)
        WriteNumberOption(corner.nOption, *corner.value);
}

void CScannerDeviceManagerPimplSane::WriteScanMode(int nColourMode)
{
    // An unknown mode falls back to 0, black and white, which also keeps the index into the word
    // lists in range.
    if (nColourMode < 0 || nColourMode > 2)
        nColourMode = 0;
    const SANE_Int nOption = FindOption(SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* pOption = nOption > 0 ? sane_get_option_descriptor(m_hDevice, nOption) : nullptr;
    if (pOption == nullptr || pOption->type != SANE_TYPE_STRING
        || pOption->constraint_type != SANE_CONSTRAINT_STRING_LIST || pOption->size <= 0)
        return;
    // The first name that matches is written and the search ends; if none does, the mode stays as
    // it is.
    for (const SANE_String_Const* pp = pOption->constraint.string_list; *pp != nullptr; ++pp) {
        if (!SaneModeMatches(*pp, nColourMode))
            continue;
        // SANE expects a string value in a buffer of the option's full size. Copying at most size
        // - 1 characters into a zeroed buffer leaves a terminator even if the name is cut.
        std::vector<char> value(static_cast<size_t>(pOption->size), '\0');
        std::strncpy(value.data(), *pp, value.size() - 1);
        SANE_Int nInfo = 0;
        sane_control_option(m_hDevice, nOption, SANE_ACTION_SET_VALUE, value.data(), &nInfo);
        return;
    }
}

// Needs an open device. Option 0 holds the number of options, itself included, so real ones run
// from 1 to nCount - 1 and 0 is free to mean not found.
SANE_Int CScannerDeviceManagerPimplSane::FindOption(const char* lpszName) const
{
    const SANE_Option_Descriptor* pCount = sane_get_option_descriptor(m_hDevice, 0);
    SANE_Int nCount = 0;
    if (pCount == nullptr
        || sane_control_option(m_hDevice, 0, SANE_ACTION_GET_VALUE, &nCount, nullptr) != SANE_STATUS_GOOD)
        return 0;
    for (SANE_Int i = 1; i < nCount; ++i) {
        const SANE_Option_Descriptor* pOption = sane_get_option_descriptor(m_hDevice, i);
        if (pOption != nullptr && pOption->name != nullptr && std::strcmp(pOption->name, lpszName) == 0)
            return i;
    }
    return 0;
}

// Does not fit the value to the option's constraint: resolution and corners arrive already fitted,
// the other settings go to the device as given. Index 0 and inactive, read-only or non-numeric
// options are skipped.
void CScannerDeviceManagerPimplSane::WriteNumberOption(SANE_Int nOption, double dValue)
{
    const SANE_Option_Descriptor* pOption = nOption > 0 ? sane_get_option_descriptor(m_hDevice, nOption) : nullptr;
    if (pOption == nullptr || !SANE_OPTION_IS_ACTIVE(pOption->cap) || !SANE_OPTION_IS_SETTABLE(pOption->cap)
        || (pOption->type != SANE_TYPE_INT && pOption->type != SANE_TYPE_FIXED) || pOption->size <= 0)
        return;
    // For 215.9 a fixed-point option gets 14149222 (215.9 x 65536, fraction dropped) and an
    // integer option gets 215.
    const SANE_Word word =
        pOption->type == SANE_TYPE_FIXED ? SANE_FIX(dValue) : static_cast<SANE_Word>(std::trunc(dValue));
    // Array options take the value in every element.
    std::vector<SANE_Word> words(static_cast<size_t>(pOption->size) / sizeof(SANE_Word), word);
    SANE_Int nInfo = 0;
    sane_control_option(m_hDevice, nOption, SANE_ACTION_SET_VALUE, words.data(), &nInfo);
}

void CScannerDeviceManagerPimplSane::WriteNumberOption(const char* lpszName, double dValue)
{
    WriteNumberOption(FindOption(lpszName), dValue);
}

// Prefers the device's current value because it may have settled on another resolution than the
// one written.
double CScannerDeviceManagerPimplSane::FrameResolution() const
{
    const SANE_Int nOption = FindOption(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Option_Descriptor* pOption = nOption > 0 ? sane_get_option_descriptor(m_hDevice, nOption) : nullptr;
    // Only a single-word option is read, as the value is stored into one word and a longer array
    // would write past it.
    if (pOption != nullptr && SANE_OPTION_IS_ACTIVE(pOption->cap) && pOption->size == sizeof(SANE_Word)
        && (pOption->type == SANE_TYPE_INT || pOption->type == SANE_TYPE_FIXED)) {
        SANE_Word word = 0;
        if (sane_control_option(m_hDevice, nOption, SANE_ACTION_GET_VALUE, &word, nullptr) == SANE_STATUS_GOOD
            && SaneWordValue(*pOption, word) > 0)
            return SaneWordValue(*pOption, word);
    }
    return GetResolution();
}

} // namespace tv
