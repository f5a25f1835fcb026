#pragma once
// The process-wide entry to page scanners. The scan dialogs talk only to
// CScannerDeviceManager; it forwards every device operation to a back end
// behind CScannerDeviceManagerPimpl and adds the cached device list
// (refreshed in the background, stale after 120 s), the scan of one page
// under a progress dialog with Cancel, the current scan parameters and the
// remembered scanner (three settings).
//
// Without a back end (after Shutdown) every operation answers its neutral
// value and does nothing else; the cached list stays readable.
//
// Threads: everything runs on the GUI thread except the back end's Scan,
// which runs on the progress worker and emits progress and status there.

#include "Mac/MacMFC/String.h"
#include "Recognition/ImageToolkit/Image.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace tv {

struct DibImage;

// The record the scan dialog fills and the back end writes into the device.
// The unnamed fields are kept for the record's layout; nothing reads them.
struct TScanParameters {
    int32_t nReserved1 = 1;
    int32_t nColourMode = 1;   // 0 black and white, 1 grey, 2 colour; others as 0
    int32_t nBitDepth = 0;
    int32_t nReserved2 = 0;
    float fThreshold = 200;
    int32_t nReserved3 = 0;
    float fBrightness = 0;   // -100 to 100
    float fContrast = 0;
    float fReserved4 = 1.0f;
    int32_t nReserved5 = 0;
    float fXResolution = 100;   // dots per inch asked for
    float fYResolution = 100;
    float fReserved6 = 0;
    float fReserved7 = 0;
    // The scan area in inches from the bed's top left corner; a right or
    // bottom of WHOLE_BED stands for the whole bed.
    double dLeft = 0;
    double dTop = 0;
    double dRight = 0;
    double dBottom = 0;

    static constexpr double WHOLE_BED = 32767;
};

// One scanner of the device list.
struct TScannerDeviceInfo {
    CString id;            // the key for SelectDevice and the remembered scanner
    CString name;          // shown in lists
    CString description;   // shown as a tool tip
};

// The signals through which the back end and the manager report. progress
// is emitted on the scanning thread: a receiver that must set cancelled is
// connected directly.
class CScannerSignals : public QObject {
    Q_OBJECT
public:
    enum Request : int32_t { requestNone, requestSelect, requestScan };
    Q_ENUM(Request)

    using QObject::QObject;

Q_SIGNALS:
    void status(const tv::CString& statusMessage);
    void progress(bool done, float percentProgress, bool& cancelled);
    void ready();
    void unready();
    void deviceChanged(const tv::CString& id);
    void deviceRequested(tv::CScannerSignals::Request request);
    void deviceAnswered(tv::CScannerSignals::Request request);
    void deviceListRefreshed();
};

// A status line in the signals' translation context.
CString ScannerStatusText(const char* lpszText);

// The device back end. The base holds the signals object and the
// horizontal resolution last set on the device (100 until one is set).
class CScannerDeviceManagerPimpl {
public:
    CScannerDeviceManagerPimpl();
    virtual ~CScannerDeviceManagerPimpl();
    CScannerDeviceManagerPimpl(const CScannerDeviceManagerPimpl&) = delete;
    CScannerDeviceManagerPimpl& operator=(const CScannerDeviceManagerPimpl&) = delete;

    // All scanners present, in the service's order; empty when none.
    virtual std::vector<TScannerDeviceInfo> EnumerateDevices() = 0;
    // Connects the scanner with that id, replacing any connected one; emits
    // status with ready or unready.
    virtual bool SelectDevice(const CString& id) = 0;
    virtual void ReleaseDevice() = 0;
    // Empty when none is connected.
    virtual CString GetSelectedDeviceId() = 0;
    // One page on the calling thread (the progress worker), or null; the
    // caller frees it with FreeImage.
    virtual DibImage* Scan() = 0;
    // The acquisition service was reached at construction.
    virtual bool IsAvailable() = 0;
    virtual bool IsReady() = 0;
    virtual bool IsDeviceSelected() = 0;
    // The last transfer ended because cancelled was answered true.
    virtual bool WasCancelled() = 0;
    // On the GUI thread before each Scan: arms exactly one scan.
    virtual void PrepareScan() = 0;
    virtual void ApplyScanParameters(const TScanParameters& parameters) = 0;

    CScannerSignals* GetSignals() const { return m_pSignals.get(); }
    float GetResolution() const { return m_fResolution; }
    // Only a value above 0 is stored.
    void SetResolution(float fResolution);

private:
    std::unique_ptr<CScannerSignals> m_pSignals;
    float m_fResolution = 100;
};

class CScannerDeviceManager {
public:
    // The remembered scanner's id, name and description.
    static constexpr UINT PROPERTY_SCANNER_ID = 8344;
    static constexpr UINT PROPERTY_SCANNER_NAME = 8389;
    static constexpr UINT PROPERTY_SCANNER_DESCRIPTION = 8390;
    // A refresh older than this makes the list stale.
    static constexpr double REFRESH_AGE_SECONDS = 120.0;
    static constexpr int REFRESH_DELAY_MS = 500;

    // Nanoseconds of a steady clock.
    using Clock = std::function<int64_t()>;

    // The manager over the SANE back end, made on first use.
    static CScannerDeviceManager& Instance();

    explicit CScannerDeviceManager(std::unique_ptr<CScannerDeviceManagerPimpl> pBackEnd);
    // Does what Shutdown does.
    ~CScannerDeviceManager();
    CScannerDeviceManager(const CScannerDeviceManager&) = delete;
    CScannerDeviceManager& operator=(const CScannerDeviceManager&) = delete;

    // One page under the modal progress dialog; empty on failure, after
    // which WasCancelled tells a cancellation from an error.
    CImage Scan();
    // The progress dialog's Cancel during the last Scan, else the back end's.
    bool WasCancelled();
    // Enumerates on the GUI thread REFRESH_DELAY_MS later and then emits
    // deviceListRefreshed; refused while the previous delay runs.
    void RefreshDevices();
    bool NeedsRefresh() const;
    std::vector<TScannerDeviceInfo> GetDevices() const { return m_devices; }
    // Emits deviceChanged on success.
    bool SelectDevice(const CString& id);
    void ReleaseDevice();
    CString GetSelectedDeviceId();
    CScannerSignals* GetSignals() const;
    bool IsAvailable();
    bool IsReady();
    bool IsDeviceSelected();
    float GetResolution() const;
    void SetScanParameters(const TScanParameters& parameters) { m_parameters = parameters; }
    const TScanParameters& GetScanParameters() const { return m_parameters; }
    void ApplyScanParameters();
    // Waits for the refresh delay, then deletes the back end (the device
    // service shuts down with it).
    void Shutdown();
    // Shutdown, then the new back end; tests run the manager over their own.
    void ReplaceBackEnd(std::unique_ptr<CScannerDeviceManagerPimpl> pBackEnd);
    // The clock of the refresh age; tests set their own.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // Empty strings without settings.
    static TScannerDeviceInfo LoadSavedDevice();
    static void SaveDevice(const TScannerDeviceInfo& device);

private:
    // The posted half of a refresh, on the GUI thread.
    void TakeEnumeratedDevices();

    std::unique_ptr<CScannerDeviceManagerPimpl> m_pBackEnd;
    TScanParameters m_parameters;
    bool m_bCancelledByUser = false;
    int64_t m_nRefreshStart = 0;
    std::future<void> m_refreshTask;
    std::vector<TScannerDeviceInfo> m_devices;
    Clock m_clock;
    // Posted refreshes reach the manager only while it lives.
    std::shared_ptr<CScannerDeviceManager*> m_pSelf;
};

} // namespace tv
