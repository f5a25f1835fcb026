/*
 * Gives a test its own property store in place of the global settings, and a blocking way to
 * refill the scanner list. Building ScanDlgSettings makes its owner the current one and destroying
 * it puts the previous one back, so code that runs in between reads the values declared here.
 */
#pragma once
// The scan dialogs' settings as the application declares them, for one
// test: the option bits, resolution, brightness, bit depth and the
// remembered scanner.

#include "ImageEditor/Scanning/ScanDlg.h"
#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace tv::test {

class ScanDlgSettings {
public:
    // The current owner is saved before SetSettings replaces it, so nested objects have to end in
    // the reverse order of their construction.
    explicit ScanDlgSettings(DWORD dwOptions = 0x196, const char* lpszScannerId = "") : m_pPrevious(GetSettings())
    {
        m_owner.CreateInternalSet(false);
        CPropertySet& set = *m_owner.GetInternalSet();
        DeclareProperty<CPropertyItem_dword>(set, CScanDlg::PROPERTY_SCAN_OPTIONS, dwOptions);
        DeclareProperty<CPropertyItem_int>(set, CScanDlg::PROPERTY_SCAN_RESOLUTION, 300);
        DeclareProperty<CPropertyItem_int>(set, CScanDlg::PROPERTY_SCAN_BRIGHTNESS, -25);
        DeclareProperty<CPropertyItem_int>(set, CScanDlg::PROPERTY_SCAN_BIT_DEPTH, 8);
        DeclareProperty<CPropertyItem_string>(set, CScannerDeviceManager::PROPERTY_SCANNER_ID, CString(lpszScannerId));
        DeclareProperty<CPropertyItem_string>(set, CScannerDeviceManager::PROPERTY_SCANNER_NAME, CString(lpszScannerId));
        DeclareProperty<CPropertyItem_string>(set, CScannerDeviceManager::PROPERTY_SCANNER_DESCRIPTION, CString());
        // Comes last, so that the set is complete before other code can reach it.
        SetSettings(&m_owner);
    }
    ~ScanDlgSettings() { SetSettings(m_pPrevious); }
    ScanDlgSettings(const ScanDlgSettings&) = delete;
    ScanDlgSettings& operator=(const ScanDlgSettings&) = delete;

    IPropertiesOwner m_owner;

private:
    // Not owned. It has to outlive this object, because the destructor installs it again.
    IPropertiesOwner* m_pPrevious;
};

// Refreshes the manager's scanner list and waits for the refreshed list.
inline void RefreshScannerListNow()
{
    bool bRefreshed = false;
    CScannerSignals* pSignals = CScannerDeviceManager::Instance().GetSignals();
    const QMetaObject::Connection connection =
        QObject::connect(pSignals, &CScannerSignals::deviceListRefreshed, [&bRefreshed] { bRefreshed = true; });
    CScannerDeviceManager::Instance().RefreshDevices();
    // The signal may depend on this thread's event queue, so the loop pumps it. 400 rounds with a
    // 5 ms sleep wait at least 2 s before giving up.
    for (int i = 0; i < 400 && !bRefreshed; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // The lambda refers to the local flag, so the connection must end before this call does, and
    // before the assertion can return early.
    QObject::disconnect(connection);
    ASSERT_TRUE(bRefreshed);
}

} // namespace tv::test
