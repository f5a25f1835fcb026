/*
 * Tests CScannerDeviceManager on a fake back end, covering list refreshes, shutdown, selection,
 * scanning and cancelling. Each test gives the manager a FakeScannerBackEnd that shares a
 * FakeScannerRecord with the test, which scripts the answers there and reads the counts, even
 * after the back end is deleted. A refreshed list is announced through the GUI thread's event
 * queue, so the tests pump events until the signal comes. The fake scan runs on a thread of its
 * own, and a directly connected progress handler runs there too.
 */
#include "ImageEditor/Scanning/ScannerDeviceManager.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/ImageToolkit/DibImage.h"

#include "../../Mac/MacMFC/ModalDriver.h"
#include "../../TestWait.h"
#include "FakeScannerBackEnd.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tv {
namespace {

using test::FakeScannerBackEnd;
using test::FakeScannerRecord;

std::shared_ptr<FakeScannerRecord> ManagerTestRecord()
{
    auto pRecord = std::make_shared<FakeScannerRecord>();
    pRecord->devices = {{"fake:0", "Maker Flatbed", "flatbed scanner"}, {"fake:1", "Maker Sheetfed", "sheetfed"}};
    return pRecord;
}

// Runs the GUI thread's events until the condition holds or 3 s pass.
bool ManagerTestProcessUntil(const std::function<bool()>& condition)
{
    // Events are pumped before each check, because the condition can depend on a signal that waits
    // in this thread's queue.
    return WaitFor([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

TEST(ScannerDeviceManager, ARefreshEnumeratesOnceHalfASecondLaterAndRefusesASecondMeanwhile)
{
    auto pRecord = ManagerTestRecord();
    CScannerDeviceManager manager(std::make_unique<FakeScannerBackEnd>(pRecord));
    int nRefreshed = 0;
    QObject::connect(manager.GetSignals(), &CScannerSignals::deviceListRefreshed, [&] { ++nRefreshed; });
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    // The second call falls within the half second that the first one waits, so it has to be
    // refused with a log line and not queued.
    manager.RefreshDevices();
    manager.RefreshDevices();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Refreshing device list still in progress"), std::string::npos);
    ASSERT_TRUE(ManagerTestProcessUntil([&] { return nRefreshed > 0; }));
    // The time was taken before the first call, so a slow machine can lengthen the measured wait
    // but not shorten it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Let a second enumeration show if one was queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    QCoreApplication::processEvents();
    EXPECT_EQ(pRecord->nEnumerations, 1);
    EXPECT_EQ(nRefreshed, 1);
    ASSERT_EQ(manager.GetDevices().size(), 2u);
    EXPECT_EQ(manager.GetDevices()[1].id, "fake:1");
    EXPECT_EQ(manager.GetDevices()[1].description, "sheetfed");

    // Once the first event was posted a new refresh runs; an empty answer
    // still replaces the list and is announced.
    pRecord->devices.clear();
    manager.RefreshDevices();
    ASSERT_TRUE(ManagerTestProcessUntil([&] { return nRefreshed == 2; }));
    EXPECT_EQ(pRecord->nEnumerations, 2);
    EXPECT_TRUE(manager.GetDevices().empty());
}

TEST(ScannerDeviceManager, TheListIsStaleWhenEmptyOrRefreshedMoreThan120SecondsAgo)
{
    auto pRecord = ManagerTestRecord();
    CScannerDeviceManager manager(std::make_unique<FakeScannerBackEnd>(pRecord));
    int64_t nNow = 1'000'000'000'000;
    // The clock holds nNow by reference, so assigning to nNow moves the manager's time. It counts
    // nanoseconds, which is why the rows below multiply their seconds by 1,000,000,000.
    manager.SetClock([&nNow] { return nNow; });
    EXPECT_TRUE(manager.NeedsRefresh());
    int nRefreshed = 0;
    QObject::connect(manager.GetSignals(), &CScannerSignals::deviceListRefreshed, [&] { ++nRefreshed; });
    manager.RefreshDevices();
    ASSERT_TRUE(ManagerTestProcessUntil([&] { return nRefreshed > 0; }));
    // nNow has not moved since the refresh, so this is also the time at which the list was
    // renewed.
    const int64_t nStart = nNow;
    // The limit itself still counts as fresh: 120 s later the list is good, at 121 s it is stale.
    const struct {
        int nSecondsLater;
        bool bStale;
    } cases[] = {{0, false}, {10, false}, {120, false}, {121, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nSecondsLater);
        nNow = nStart + int64_t(c.nSecondsLater) * 1'000'000'000;
        EXPECT_EQ(manager.NeedsRefresh(), c.bStale);
    }
}

TEST(ScannerDeviceManager, AfterShutdownEveryOperationAnswersNeutrallyAndAQueuedRefreshDoesNothing)
{
    auto pRecord = ManagerTestRecord();
    CScannerDeviceManager manager(std::make_unique<FakeScannerBackEnd>(pRecord));
    int nRefreshed = 0;
    QObject::connect(manager.GetSignals(), &CScannerSignals::deviceListRefreshed, [&] { ++nRefreshed; });
    manager.RefreshDevices();
    ASSERT_TRUE(ManagerTestProcessUntil([&] { return nRefreshed > 0; }));
    // A second refresh is posted while Shutdown waits for it.
    manager.RefreshDevices();
    manager.Shutdown();
    EXPECT_TRUE(pRecord->bDeleted);
    // Delivers whatever the second refresh left in the queue. The count has to stay at 1, which
    // shows that the refresh did not go on to enumerate.
    QCoreApplication::processEvents();
    EXPECT_EQ(pRecord->nEnumerations, 1);
    // The list stays readable.
    EXPECT_EQ(manager.GetDevices().size(), 2u);

    // After a shutdown there is no signal object left to connect to, so a caller has to expect
    // null here.
    EXPECT_EQ(manager.GetSignals(), nullptr);
    EXPECT_FALSE(manager.IsAvailable());
    EXPECT_FALSE(manager.IsReady());
    EXPECT_FALSE(manager.IsDeviceSelected());
    EXPECT_FALSE(manager.SelectDevice("fake:0"));
    EXPECT_TRUE(manager.GetSelectedDeviceId().IsEmpty());
    EXPECT_FALSE(manager.WasCancelled());
    // Without a back end the manager falls back to 100, the same value the fake gives before
    // parameters are applied.
    EXPECT_FLOAT_EQ(manager.GetResolution(), 100.0f);
    // These three return nothing. What is tested is that they come back without needing the
    // deleted back end.
    manager.ApplyScanParameters();
    manager.ReleaseDevice();
    manager.RefreshDevices();
    // Scan answers at once: no progress dialog runs (the fail-safe would
    // have to end it) and no scan is tried.
    ModalFailSafe failSafe(2000);
    EXPECT_EQ(manager.Scan().Detach(), nullptr);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_EQ(pRecord->nScans, 0);
}

TEST(ScannerDeviceManager, SelectingAnnouncesTheNewDeviceOnlyOnSuccess)
{
    auto pRecord = ManagerTestRecord();
    CScannerDeviceManager manager(std::make_unique<FakeScannerBackEnd>(pRecord));
    std::vector<CString> changes;
    QObject::connect(manager.GetSignals(), &CScannerSignals::deviceChanged,
                     [&](const CString& id) { changes.push_back(id); });
    // "fake:9" is not among the record's devices, so that selection has to fail and leave "fake:1"
    // selected.
    const struct {
        const char* lpszId;
        bool bSelected;
        const char* lpszSelectedAfter;
    } cases[] = {{"fake:1", true, "fake:1"}, {"fake:9", false, "fake:1"}, {"fake:0", true, "fake:0"}};
    // Counts the successful rows so far. A signal after a failed selection, or two after a good
    // one, makes the sizes differ in that very row.
    size_t nChanges = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszId);
        EXPECT_EQ(manager.SelectDevice(c.lpszId), c.bSelected);
        EXPECT_EQ(manager.GetSelectedDeviceId(), c.lpszSelectedAfter);
        nChanges += c.bSelected ? 1 : 0;
        // An assertion rather than an expectation, because back() below needs a vector that is not
        // empty.
        ASSERT_EQ(changes.size(), nChanges);
        if (c.bSelected) {
            EXPECT_EQ(changes.back(), c.lpszId);
        }
    }
    // The resolution is the back end's, 100 until parameters are applied.
    EXPECT_FLOAT_EQ(manager.GetResolution(), 100.0f);
    TScanParameters parameters;
    parameters.fXResolution = 300;
    manager.SetScanParameters(parameters);
    // Takes no argument: it passes on what SetScanParameters stored, so the two calls have to come
    // in this order.
    manager.ApplyScanParameters();
    EXPECT_FLOAT_EQ(manager.GetResolution(), 300.0f);
}

TEST(ScannerDeviceManager, AScanReportsProgressAndHandsOverThePage)
{
    auto pRecord = ManagerTestRecord();
    std::vector<double> positions;
    pRecord->scan = [&positions](CScannerDeviceManagerPimpl& backEnd) -> DibImage* {
        for (float fPercent : {25.0f, 50.0f}) {
            bool bCancelled = false;
            Q_EMIT backEnd.GetSignals()->progress(false, fPercent, bCancelled);
        }
        // The height comes first, so this page is 40 wide and 30 high, as checked below.
        return NewBilevelImage(30, 40);
    };
    CScannerDeviceManager manager(std::make_unique<FakeScannerBackEnd>(pRecord));
    // The handler moves the bar on the scanning thread.
    QObject::connect(
        manager.GetSignals(), &CScannerSignals::progress, manager.GetSignals(),
        [&positions](bool, float fPercent, bool&) { positions.push_back(fPercent); }, Qt::DirectConnection);
    // The flag is static and would outlast this test. It is reset right after the scan, because
    // the cancel test below needs the progress dialog.
    CProgressInterface::s_bNoProgressDialog = true;
    const CImage page = manager.Scan();
    CProgressInterface::s_bNoProgressDialog = false;
    EXPECT_EQ(page.GetWidth(), 40);
    EXPECT_EQ(page.GetHeight(), 30);
    // Read after Scan has returned the page. 25 and 50 are exact as floats, so they can be
    // compared as doubles without a tolerance.
    EXPECT_EQ(positions, std::vector<double>({25.0, 50.0}));
    EXPECT_FALSE(manager.WasCancelled());
}

TEST(ScannerDeviceManager, CancelInTheProgressDialogStopsTheScanAndIsRemembered)
{
    auto pRecord = ManagerTestRecord();
    // Set on the scanning thread and read on the test's thread, hence atomic.
    std::atomic<bool> bAnsweredCancel{false};
    // The page goes on until the answer says cancel; the back end itself
    // never reports a cancellation.
    pRecord->scan = [&bAnsweredCancel](CScannerDeviceManagerPimpl& backEnd) -> DibImage* {
        // Bounded, so that the thread ends even if no cancel comes: 2000 rounds of at least 2 ms
        // take 4 s or more, and then a page is returned and the null check below fails.
        for (int i = 0; i < 2000; ++i) {
            bool bCancelled = false;
            Q_EMIT backEnd.GetSignals()->progress(false, float(i % 100), bCancelled);
            if (bCancelled) {
                bAnsweredCancel = true;
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return NewBilevelImage(10, 10);
    };
    CScannerDeviceManager manager(std::make_unique<FakeScannerBackEnd>(pRecord));
    // This guard and the driver have to exist before Scan is called, since Scan does not return
    // while its modal dialog runs.
    ModalFailSafe failSafe(8000);
    // The driver looks for the progress dialog by its owner's type and presses cancel while the
    // fake scan loops on its own thread. A later progress report then carries the answer back
    // through bCancelled.
    ModalDriver cancel([](TVQtDialog* pDialog) {
        auto* pProgress = dynamic_cast<CProgressInterface*>(pDialog->GetOwner());
        if (pProgress == nullptr)
            return false;
        pProgress->OnCancel();
        return true;
    });
    EXPECT_EQ(manager.Scan().Detach(), nullptr);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(bAnsweredCancel);
    // The fake does not report the cancellation itself, so the manager has to remember the
    // dialog's answer on its own.
    EXPECT_TRUE(manager.WasCancelled());
}

} // namespace
} // namespace tv
