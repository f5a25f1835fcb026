/*
 * Runs page scans and keeps the scanner list on top of a replaceable back end, which is tested for
 * null before use because Shutdown removes it. A scan is armed on the calling thread and carried
 * out inside a progress task, while the back end's progress signal carries the percentage out and
 * the cancel answer back. A list refresh waits on a worker thread, then posts the enumeration as a
 * task, which stores the list before it signals its arrival. The manager's destructor and a change
 * of back end both go through Shutdown, which first waits for that worker.
 */
#include "ImageEditor/Scanning/ScannerDeviceManager.h"

#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Settings/PropertiesOwner.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace tv {

namespace {

// A steady clock isn't moved by changes of the system time, so the age of the list can't jump.
int64_t ScannerSteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CString ScannerStatusText(const char* lpszText)
{
    return CString(QCoreApplication::translate("tv::CScannerSignals", lpszText));
}

CScannerDeviceManagerPimpl::CScannerDeviceManagerPimpl() : m_pSignals(std::make_unique<CScannerSignals>()) {}

CScannerDeviceManagerPimpl::~CScannerDeviceManagerPimpl() = default;

void CScannerDeviceManagerPimpl::SetResolution(float fResolution)
{
    // A zero or negative value leaves the last resolution in place, so GetResolution stays above
    // 0.
    if (fResolution > 0)
        m_fResolution = fResolution;
}

CScannerDeviceManager& CScannerDeviceManager::Instance()
{
    static CScannerDeviceManager manager(std::make_unique<CScannerDeviceManagerPimplSane>());
    return manager;
}

// m_pSelf holds a pointer to this manager that expires with it. Posted refreshes keep only a weak
// reference and so can tell whether the manager still exists.
CScannerDeviceManager::CScannerDeviceManager(std::unique_ptr<CScannerDeviceManagerPimpl> pBackEnd)
    : m_pBackEnd(std::move(pBackEnd)), m_clock(ScannerSteadyNow), m_pSelf(std::make_shared<CScannerDeviceManager*>(this))
{
}

CScannerDeviceManager::~CScannerDeviceManager()
{
    Shutdown();
}

CImage CScannerDeviceManager::Scan()
{
    if (!m_pBackEnd)
        return CImage();
    CScannerDeviceManagerPimpl* pBackEnd = m_pBackEnd.get();
    // Frees the page on every path that doesn't hand it on, for instance when the task reports
    // failure.
    std::unique_ptr<DibImage, void (*)(DibImage*)> pScanned(nullptr, FreeImage);
    // The task uses the raw back end pointer, so the back end must not be shut down or replaced
    // until RunTask returns.
    CProgressInterface progress([pBackEnd, &pScanned](CProgressInterface* pProgress) {
        pProgress->BeginSubRange(100);
        pScanned.reset(pBackEnd->Scan());
        pProgress->EndSubRange();
        return pScanned != nullptr;
    });
    // Direct: the handler answers on the scanning thread, inside the back
    // end's call.
    const QMetaObject::Connection connection = QObject::connect(
        pBackEnd->GetSignals(), &CScannerSignals::progress, pBackEnd->GetSignals(),
        [&progress](bool, float fPercent, bool& bCancelled) {
            // The fraction is cut off, so 99.7 percent shows as 99.
            progress.SetStep(static_cast<int>(fPercent));
            bCancelled = progress.IsCancelled();
        },
        Qt::DirectConnection);
    pBackEnd->PrepareScan();
    const bool bScanned = progress.RunTask();
    // Stored before the failure return, since WasCancelled is asked just when no image came back.
    // Each scan overwrites it, so an old cancellation doesn't linger.
    m_bCancelledByUser = progress.IsCancelled();
    // The handler refers to the local progress object, while the signals object lives on. Left
    // connected, a later signal would reach a destroyed object.
    QObject::disconnect(connection);
    if (!bScanned)
        return CImage();
    return CImage(pScanned.release());
}

bool CScannerDeviceManager::WasCancelled()
{
    if (!m_pBackEnd)
        return false;
    return m_bCancelledByUser || m_pBackEnd->WasCancelled();
}

void CScannerDeviceManager::RefreshDevices()
{
    if (!m_pBackEnd)
        return;
    // A wait of zero seconds only polls. Once the old task is ready, replacing its future below
    // doesn't block, which it would while the delay still ran.
    if (m_refreshTask.valid() && m_refreshTask.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        LOG(INFO) << "Refreshing device list still in progress";
        return;
    }
    // The age counts from the request, not from the arrival of the list.
    m_nRefreshStart = m_clock();
    std::weak_ptr<CScannerDeviceManager*> pSelf = m_pSelf;
    // The worker only sleeps and posts; it touches no member of the manager and no back end.
    m_refreshTask = std::async(std::launch::async, [pSelf] {
        std::this_thread::sleep_for(std::chrono::milliseconds(REFRESH_DELAY_MS));
        PostTask([pSelf] {
            if (const auto pManager = pSelf.lock())
                (*pManager)->TakeEnumeratedDevices();
        });
    });
}

void CScannerDeviceManager::TakeEnumeratedDevices()
{
    // A refresh queued before Shutdown finds no back end.
    if (!m_pBackEnd)
        return;
    // The list is replaced before the signal, so receivers that call GetDevices see the new one.
    m_devices = m_pBackEnd->EnumerateDevices();
    Q_EMIT m_pBackEnd->GetSignals()->deviceListRefreshed();
}

// An empty list always asks for a refresh, so finding no scanner isn't cached. Otherwise the
// nanoseconds are turned into seconds: exactly 120 is still fresh, 120.5 is stale.
bool CScannerDeviceManager::NeedsRefresh() const
{
    if (m_devices.empty())
        return true;
    return static_cast<double>(m_clock() - m_nRefreshStart) / 1e9 > REFRESH_AGE_SECONDS;
}

bool CScannerDeviceManager::SelectDevice(const CString& id)
{
    if (!m_pBackEnd || !m_pBackEnd->SelectDevice(id))
        return false;
    Q_EMIT m_pBackEnd->GetSignals()->deviceChanged(id);
    return true;
}

void CScannerDeviceManager::ReleaseDevice()
{
    if (m_pBackEnd)
        m_pBackEnd->ReleaseDevice();
}

CString CScannerDeviceManager::GetSelectedDeviceId()
{
    return m_pBackEnd ? m_pBackEnd->GetSelectedDeviceId() : CString();
}

CScannerSignals* CScannerDeviceManager::GetSignals() const
{
    return m_pBackEnd ? m_pBackEnd->GetSignals() : nullptr;
}

bool CScannerDeviceManager::IsAvailable()
{
    return m_pBackEnd && m_pBackEnd->IsAvailable();
}

bool CScannerDeviceManager::IsReady()
{
    return m_pBackEnd && m_pBackEnd->IsReady();
}

bool CScannerDeviceManager::IsDeviceSelected()
{
    return m_pBackEnd && m_pBackEnd->IsDeviceSelected();
}

float CScannerDeviceManager::GetResolution() const
{
    return m_pBackEnd ? m_pBackEnd->GetResolution() : 100.0f;
}

// SetScanParameters only stores the record; this call passes it to the back end.
void CScannerDeviceManager::ApplyScanParameters()
{
    if (m_pBackEnd)
        m_pBackEnd->ApplyScanParameters(m_parameters);
}

// Blocks for the rest of the delay at most. It may be called twice: the second wait returns at
// once and there is nothing left to delete.
void CScannerDeviceManager::Shutdown()
{
    if (m_refreshTask.valid())
        m_refreshTask.wait();
    m_pBackEnd.reset();
}

// The old back end is gone before the new one is installed, and its signals object with it, so
// receivers have to connect again. The cached list isn't cleared.
void CScannerDeviceManager::ReplaceBackEnd(std::unique_ptr<CScannerDeviceManagerPimpl> pBackEnd)
{
    Shutdown();
    m_pBackEnd = std::move(pBackEnd);
}

TScannerDeviceInfo CScannerDeviceManager::LoadSavedDevice()
{
    const IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr)
        return {};
    // The order must follow the fields of TScannerDeviceInfo: id, name, description.
    return {pSettings->GetString(PROPERTY_SCANNER_ID), pSettings->GetString(PROPERTY_SCANNER_NAME),
            pSettings->GetString(PROPERTY_SCANNER_DESCRIPTION)};
}

void CScannerDeviceManager::SaveDevice(const TScannerDeviceInfo& device)
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr)
        return;
    pSettings->SetString(PROPERTY_SCANNER_ID, device.id);
    pSettings->SetString(PROPERTY_SCANNER_NAME, device.name);
    pSettings->SetString(PROPERTY_SCANNER_DESCRIPTION, device.description);
}

} // namespace tv
