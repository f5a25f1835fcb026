#pragma once
// The scanner back end over SANE. sane_init at construction tells whether
// scanning is available at all; devices are the local ones SANE lists
// (id = SANE name, name = vendor + " " + model, description = type). A scan
// reads one frame into memory on the progress worker, keeps a copy as
// "ScanImage.tif" in the per-user data folder and hands back a toolkit
// image; the cancel answer of the progress signal stops the transfer.
//
// SANE keeps process-wide state: one back end at a time; the destructor
// closes the device and ends SANE.

#include "ImageEditor/Scanning/ScannerDeviceManager.h"

#include <sane/sane.h>

#include <atomic>
#include <optional>

class QImage;

namespace tv {

// The legal value nearest to the wanted one under an option's constraint:
// a list gives the first value not below the wanted one, or its predecessor
// when that lies nearer (the larger on a tie); a range clamps, ignoring the
// quantisation. No value for an option without such a constraint, or one
// that is inactive or cannot be set.
std::optional<double> NearestLegalOptionValue(const SANE_Option_Descriptor& option, double dWanted);

class CScannerDeviceManagerPimplSane : public CScannerDeviceManagerPimpl {
public:
    CScannerDeviceManagerPimplSane();
    ~CScannerDeviceManagerPimplSane() override;

    std::vector<TScannerDeviceInfo> EnumerateDevices() override;
    bool SelectDevice(const CString& id) override;
    void ReleaseDevice() override;
    CString GetSelectedDeviceId() override;
    DibImage* Scan() override;
    bool IsAvailable() override;
    bool IsReady() override;
    bool IsDeviceSelected() override;
    bool WasCancelled() override;
    void PrepareScan() override;
    void ApplyScanParameters(const TScanParameters& parameters) override;

    // The open device, for the options this class does not write; null
    // when none is connected.
    SANE_Handle GetHandle() const { return m_hDevice; }

private:
    // The frame read into an image, or a null image after an error (logged
    // and announced); bStarted tells whether sane_start was reached.
    QImage ReadFrame(bool& bStarted);
    // Ends a frame refused right after its start.
    void CancelStartedFrame();
    // Announces and logs a failed call.
    void ReportFailure(const char* lpszCall, SANE_Status status);
    // The option's index by name, 0 when the device has none.
    SANE_Int FindOption(const char* lpszName) const;
    // Writes the value as the option's type needs; failures are ignored.
    void WriteNumberOption(SANE_Int nOption, double dValue);
    void WriteNumberOption(const char* lpszName, double dValue);
    // Writes the scan area in the options' unit, all four corners or none
    // when one is not legal.
    void WriteScanArea(const TScanParameters& parameters, int x, int y);
    void WriteScanMode(int nColourMode);
    // The resolution the device reports, else the one last asked for.
    double FrameResolution() const;

    bool m_bAvailable = false;
    SANE_Handle m_hDevice = nullptr;
    CString m_strDeviceId;
    // Set by PrepareScan, taken by the next Scan.
    std::atomic<bool> m_bArmed{false};
    // Answered on the scanning thread, read on the GUI thread.
    std::atomic<bool> m_bCancelled{false};
};

} // namespace tv
