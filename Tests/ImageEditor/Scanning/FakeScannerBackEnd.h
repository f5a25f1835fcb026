#pragma once
// A scanner back end of the tests' own: a fixed device list, counted
// enumerations and a scripted scan. Its counters live in a shared record,
// so that a test still reads them after the manager deleted the back end.

#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "Recognition/ImageToolkit/DibImage.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tv::test {

struct FakeScannerRecord {
    std::vector<TScannerDeviceInfo> devices;
    bool bAvailable = true;
    int nEnumerations = 0;
    std::atomic<int> nScans{0};
    bool bDeleted = false;
    // Runs on the scanning thread with the back end; null when unset.
    std::function<DibImage*(CScannerDeviceManagerPimpl&)> scan;
};

class FakeScannerBackEnd : public CScannerDeviceManagerPimpl {
public:
    explicit FakeScannerBackEnd(std::shared_ptr<FakeScannerRecord> pRecord) : m_pRecord(std::move(pRecord)) {}
    ~FakeScannerBackEnd() override { m_pRecord->bDeleted = true; }

    std::vector<TScannerDeviceInfo> EnumerateDevices() override
    {
        ++m_pRecord->nEnumerations;
        return m_pRecord->devices;
    }
    bool SelectDevice(const CString& id) override
    {
        for (const TScannerDeviceInfo& device : m_pRecord->devices) {
            if (device.id == id) {
                m_selected = id;
                return true;
            }
        }
        return false;
    }
    void ReleaseDevice() override { m_selected = CString(); }
    CString GetSelectedDeviceId() override { return m_selected; }
    DibImage* Scan() override
    {
        ++m_pRecord->nScans;
        return m_pRecord->scan ? m_pRecord->scan(*this) : nullptr;
    }
    bool IsAvailable() override { return m_pRecord->bAvailable; }
    bool IsReady() override { return !m_selected.IsEmpty(); }
    bool IsDeviceSelected() override { return !m_selected.IsEmpty(); }
    bool WasCancelled() override { return false; }
    void PrepareScan() override {}
    void ApplyScanParameters(const TScanParameters& parameters) override
    {
        SetResolution(parameters.fXResolution);
    }

private:
    std::shared_ptr<FakeScannerRecord> m_pRecord;
    CString m_selected;
};

} // namespace tv::test
