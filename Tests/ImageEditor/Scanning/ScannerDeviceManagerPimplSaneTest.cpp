/*
 * Drives the SANE scanner back end against SANE's virtual devices, test and pnm, so that no
 * hardware is needed. The fixture builds a fresh back end for each test and turns its signals into
 * one ordered list of strings, with the status texts as they come and the other signals in angle
 * brackets. Device tests select a device, set options through the SANE handle, then call
 * PrepareScan and Scan and compare the page, the events and the cancel flag. The last test opens
 * no device: it feeds descriptors built in code to NearestLegalOptionValue.
 */
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"

#include "Mac/MacMFC/Paths.h"
#include "Recognition/ImageToolkit/DibImage.h"

#include "SaneTestConfiguration.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sane/saneopts.h>

#include <cstring>
#include <memory>

namespace tv {
namespace {

using SaneFreeImage = std::unique_ptr<DibImage, void (*)(DibImage*)>;

using test::UseSaneTestConfiguration;

class SaneScannerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the back end is built, so that whatever the back end opens already finds
        // the tests' configuration.
        UseSaneTestConfiguration();
        m_pBackEnd = std::make_unique<CScannerDeviceManagerPimplSane>();
        CScannerSignals* pSignals = m_pBackEnd->GetSignals();
        QObject::connect(pSignals, &CScannerSignals::status,
                         [this](const CString& text) { m_events.push_back(text.ToQString()); });
        QObject::connect(pSignals, &CScannerSignals::ready, [this] { m_events.push_back("<ready>"); });
        QObject::connect(pSignals, &CScannerSignals::unready, [this] { m_events.push_back("<unready>"); });
        // bCancelled refers to the emitter's own variable, so the handler has to run inside the
        // emit. A queued call would give its answer too late, hence the direct connection.
        QObject::connect(
            pSignals, &CScannerSignals::progress, pSignals,
            [this](bool bDone, float fPercent, bool& bCancelled) {
                // The closing report joins the event list, where its place after the status texts
                // is checked. Of the running reports just the latest percentage is kept, so their
                // number does not matter to the tests.
                if (bDone)
                    m_events.push_back(QString("<done %1>").arg(fPercent));
                else
                    m_fLastPercent = fPercent;
                if (m_bAnswerCancel)
                    bCancelled = true;
            },
            Qt::DirectConnection);
    }


    // Option 0 of a SANE device holds the number of options, itself included, so the search runs
    // from 1 to nCount - 1. An unknown name records a test failure and gives 0, the index of the
    // count itself. A device has to be selected first, since the handle is used.
    SANE_Int FindOption(const char* lpszName) const
    {
        SANE_Int nCount = 0;
        sane_control_option(m_pBackEnd->GetHandle(), 0, SANE_ACTION_GET_VALUE, &nCount, nullptr);
        for (SANE_Int i = 1; i < nCount; ++i) {
            const SANE_Option_Descriptor* pOption = sane_get_option_descriptor(m_pBackEnd->GetHandle(), i);
            // An option such as a group heading may have no name, and strcmp must not be given
            // null.
            if (pOption->name != nullptr && std::strcmp(pOption->name, lpszName) == 0)
                return i;
        }
        ADD_FAILURE() << "no option " << lpszName;
        return 0;
    }

    void SetStringOption(const char* lpszName, const char* lpszValue)
    {
        const SANE_Int nOption = FindOption(lpszName);
        // SANE takes a string value in a buffer of the descriptor's size, so the buffer is that
        // large however short the text is. Copying at most size - 1 characters keeps the last byte
        // zero, which cuts a long value short but leaves it terminated.
        std::vector<char> value(size_t(sane_get_option_descriptor(m_pBackEnd->GetHandle(), nOption)->size), '\0');
        std::strncpy(value.data(), lpszValue, value.size() - 1);
        ASSERT_EQ(sane_control_option(m_pBackEnd->GetHandle(), nOption, SANE_ACTION_SET_VALUE, value.data(), nullptr),
                  SANE_STATUS_GOOD)
            << lpszName;
    }

    void SetWordOption(const char* lpszName, SANE_Word value)
    {
        // Booleans, integers and fixed-point numbers all travel as a SANE_Word, so the caller
        // passes the value already encoded, such as SANE_TRUE.
        ASSERT_EQ(sane_control_option(m_pBackEnd->GetHandle(), FindOption(lpszName), SANE_ACTION_SET_VALUE, &value,
                                      nullptr),
                  SANE_STATUS_GOOD)
            << lpszName;
    }

    // Returns the raw word. A caller has to decode a fixed-point option with SANE_UNFIX, as the
    // checks of the scan corners do.
    SANE_Word GetWordOption(const char* lpszName) const
    {
        SANE_Word value = 0;
        sane_control_option(m_pBackEnd->GetHandle(), FindOption(lpszName), SANE_ACTION_GET_VALUE, &value, nullptr);
        return value;
    }

    // Connects test:0 showing the grid, asks for 2 x 3 inches at 100 dpi.
    void PrepareGrid(int nDepth)
    {
        ASSERT_TRUE(m_pBackEnd->SelectDevice("test:0"));
        SetStringOption("test-picture", "Grid");
        TScanParameters parameters;
        parameters.nColourMode = 1;
        parameters.nBitDepth = nDepth;
        parameters.fXResolution = 100;
        parameters.fYResolution = 100;
        parameters.dRight = 2;
        parameters.dBottom = 3;
        m_pBackEnd->ApplyScanParameters(parameters);
        // Drops the events of the selection, so that a test's list begins with the scan's first
        // status text.
        m_events.clear();
    }

    // PrepareScan allows one Scan, so the two are paired here. The returned pointer owns the page
    // and frees it with FreeImage; after a failed or cancelled scan it is null and the deleter is
    // not called.
    SaneFreeImage ScanPage()
    {
        m_pBackEnd->PrepareScan();
        return SaneFreeImage(m_pBackEnd->Scan(), FreeImage);
    }

    std::unique_ptr<CScannerDeviceManagerPimplSane> m_pBackEnd;
    std::vector<QString> m_events;
    // Keeps -1 until the first running report, and is not reset between two scans of one test.
    float m_fLastPercent = -1;
    // While true, the progress handler answers each report with a cancel.
    bool m_bAnswerCancel = false;
};

TEST_F(SaneScannerTest, TheConfiguredLocalDevicesAreListedInOrder)
{
    ASSERT_TRUE(m_pBackEnd->IsAvailable());
    const std::vector<TScannerDeviceInfo> devices = m_pBackEnd->EnumerateDevices();
    std::vector<QString> ids;
    for (const TScannerDeviceInfo& device : devices)
        ids.push_back(device.id.ToQString());
    // Comparing whole vectors checks the order and also that no further device is listed.
    EXPECT_EQ(ids, std::vector<QString>({"test:0", "test:1", "pnm:0", "pnm:1"}));
    ASSERT_FALSE(devices.empty());
    // Vendor and model, and the kind of device.
    EXPECT_EQ(devices[0].name, "Noname frontend-tester");
    EXPECT_EQ(devices[0].description, "virtual device");
}

TEST_F(SaneScannerTest, SelectingOpensTheExactIdAndReportsInOrder)
{
    // The rows run on one back end, and each starts from the device the earlier rows left
    // connected. "test:" is just the beginning of real ids and must not match one of them.
    const struct {
        const char* lpszId;
        bool bSelected;
        std::vector<QString> events;
    } cases[] = {
        {"test:1", true, {"Device is ready", "<ready>"}},
        {"test:", false, {"<unready>", "Device not found"}},
        {"test:0", true, {"Device is ready", "<ready>"}},
        {"scanner:7", false, {"<unready>", "Device not found"}},
    };
    CString selected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszId);
        m_events.clear();
        EXPECT_EQ(m_pBackEnd->SelectDevice(c.lpszId), c.bSelected);
        EXPECT_EQ(m_events, c.events);
        if (c.bSelected)
            selected = c.lpszId;
        // A failed selection leaves the connected device as it was.
        EXPECT_EQ(m_pBackEnd->GetSelectedDeviceId(), selected);
        // Holds after the failed rows too: although "<unready>" was signalled, the device
        // connected earlier is still usable.
        EXPECT_TRUE(m_pBackEnd->IsReady());
        EXPECT_TRUE(m_pBackEnd->IsDeviceSelected());
    }
    m_pBackEnd->ReleaseDevice();
    EXPECT_FALSE(m_pBackEnd->IsReady());
    EXPECT_TRUE(m_pBackEnd->GetSelectedDeviceId().IsEmpty());
}

TEST_F(SaneScannerTest, AGridScanAt100DpiHasTheAskedSizeAtBothDepths)
{
    const struct {
        int nDepth;
    } cases[] = {{8}, {1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nDepth);
        PrepareGrid(c.nDepth);
        // 2 x 3 inches, less what the fixed-point millimetres lose.
        SANE_Parameters expected{};
        // The size SANE reports after the parameters were applied is the yardstick for the page.
        // It may miss 200 x 300 by one pixel, but the page has to match it exactly.
        ASSERT_EQ(sane_get_parameters(m_pBackEnd->GetHandle(), &expected), SANE_STATUS_GOOD);
        EXPECT_NEAR(expected.pixels_per_line, 200, 1);
        EXPECT_NEAR(expected.lines, 300, 1);
        const SaneFreeImage pImage = ScanPage();
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(GetImageWidth(pImage.get()), expected.pixels_per_line);
        EXPECT_EQ(GetImageHeight(pImage.get()), expected.lines);
        EXPECT_EQ(GetImageBitCount(pImage.get()), c.nDepth);
        EXPECT_EQ(GetXResolution(pImage.get()), 100);
        EXPECT_EQ(GetYResolution(pImage.get()), 100);
        EXPECT_FLOAT_EQ(m_pBackEnd->GetResolution(), 100.0f);
        EXPECT_EQ(m_events, std::vector<QString>({"Scanning...", "Scanning completed", "<done 100>"}));
        EXPECT_FLOAT_EQ(m_fLastPercent, 100.0f);
        EXPECT_FALSE(m_pBackEnd->WasCancelled());
        // The grid's squares: both black and white show; in the bilevel
        // page a set bit is black.
        const QImage copy(PathInAppDataDir("ScanImage.tif").ToQString());
        // The scan also leaves a copy of its page in the application data directory. A file that
        // could not be loaded gives an empty size and stops the test here.
        ASSERT_EQ(copy.size(), QSize(expected.pixels_per_line, expected.lines));
        // Every fifth pixel both ways is sampled, about 40 x 60 = 2400 in all. Between 201 and
        // 2199 of them have to be black, so a page of one colour fails while the exact layout of
        // the grid stays open.
        int nBlack = 0;
        for (int y = 0; y < copy.height(); y += 5) {
            for (int x = 0; x < copy.width(); x += 5)
                nBlack += qGray(copy.pixel(x, y)) < 128 ? 1 : 0;
        }
        EXPECT_GT(nBlack, 200);
        EXPECT_LT(nBlack, 40 * 60 - 200);
        if (c.nDepth == 1) {
            // The leftmost pixel is the high bit of the row's first byte. Comparing it with the
            // file copy shows an inverted page, which the count of black samples could miss.
            const BYTE* pRow = GetImageRow(pImage.get(), 0);
            EXPECT_EQ((pRow[0] & 0x80) != 0, qGray(copy.pixel(0, 0)) < 128);
        }
        // One scan for each PrepareScan.
        EXPECT_EQ(m_pBackEnd->Scan(), nullptr);
    }
}

TEST_F(SaneScannerTest, ACancelAnswerStopsTheTransfer)
{
    PrepareGrid(8);
    // The delay slows the device's reads, so that the cancel answer arrives while the page is
    // still incomplete and the last percentage is below 100.
    SetWordOption("read-delay", SANE_TRUE);
    SetWordOption("read-delay-duration", 20000);
    m_bAnswerCancel = true;
    EXPECT_EQ(ScanPage(), nullptr);
    // A cancelled scan also closes with "<done 100>": that report says that the transfer is over,
    // not that the page is whole.
    EXPECT_EQ(m_events, std::vector<QString>({"Scanning...", "Scanning cancelled", "<done 100>"}));
    EXPECT_LT(m_fLastPercent, 100.0f);
    EXPECT_TRUE(m_pBackEnd->WasCancelled());
    // The next scan starts afresh.
    m_bAnswerCancel = false;
    // The device stays open between the two scans and keeps its options, so the delay has to be
    // switched off by hand.
    SetWordOption("read-delay", SANE_FALSE);
    EXPECT_NE(ScanPage(), nullptr);
    EXPECT_FALSE(m_pBackEnd->WasCancelled());
}

TEST_F(SaneScannerTest, ADeviceErrorFailsTheScanWithAnErrorLine)
{
    PrepareGrid(8);
    // The test device now answers reads with this status, so the error comes up during the
    // transfer, after "Scanning..." was reported.
    SetStringOption("read-return-value", "SANE_STATUS_IO_ERROR");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScanPage(), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_events, std::vector<QString>({"Scanning...", "Scanning failed", "<done 100>"}));
    EXPECT_NE(log.find(":ERROR:"), std::string::npos) << log;
    // The log has to carry SANE's own text for the status. Asking sane_strstatus for it keeps the
    // wording out of the test.
    EXPECT_NE(log.find(sane_strstatus(SANE_STATUS_IO_ERROR)), std::string::npos) << log;
    EXPECT_FALSE(m_pBackEnd->WasCancelled());
}

TEST_F(SaneScannerTest, FramesTheProgramCannotTakeFailWithoutACrash)
{
    // Neither kind of transfer fits one page buffer of known size: three-pass sends a separate
    // frame for each colour, and SANE reports a line count it does not know in advance as -1.
    const struct {
        const char* lpszWhat;
        const char* lpszMode;
        const char* lpszOption;
    } cases[] = {
        {"three separate colour passes", "Color", "three-pass"},
        {"a line count that never ends", "Gray", "hand-scanner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        PrepareGrid(8);
        // The mode is set before the option, because three-pass applies to colour only, and after
        // PrepareGrid, whose parameters bring a colour mode of their own.
        SetStringOption("mode", c.lpszMode);
        SetWordOption(c.lpszOption, SANE_TRUE);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ScanPage(), nullptr);
        // Ends the capture, as GoogleTest allows one at a time and the next row starts another.
        // The text is not checked.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_events, std::vector<QString>({"Scanning...", "Scanning failed", "<done 100>"}));
        // Switched off again so that it cannot carry over into the next row, which uses the same
        // device.
        SetWordOption(c.lpszOption, SANE_FALSE);
    }
}

TEST_F(SaneScannerTest, AFileDeviceGivesBackThePagePixelForPixel)
{
    // Odd width, so that rows are padded in the toolkit's page.
    QImage page(37, 23, QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y) {
        // Neighbours differ in both directions: (1, 0) is 7, (0, 1) is 13, and (36, 1) wraps from
        // 265 to 9. A flipped page, swapped axes or a shifted row therefore shows.
        for (int x = 0; x < page.width(); ++x)
            page.scanLine(y)[x] = uchar((x * 7 + y * 13) % 256);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("page.pgm");
    ASSERT_TRUE(page.save(path, "PGM"));
    ASSERT_TRUE(m_pBackEnd->SelectDevice("pnm:0"));
    // The pnm device reads its page from the file named by this option, which can be set once the
    // device is open.
    SetStringOption("filename", path.toUtf8().constData());
    const SaneFreeImage pImage = ScanPage();
    ASSERT_NE(pImage, nullptr);
    ASSERT_EQ(GetImageWidth(pImage.get()), 37);
    ASSERT_EQ(GetImageHeight(pImage.get()), 23);
    ASSERT_EQ(GetImageBitCount(pImage.get()), 8);
    for (int y = 0; y < 23; ++y) {
        const BYTE* pRow = GetImageRow(pImage.get(), y);
        // The assertion ends the test at the first wrong pixel and names it, instead of reporting
        // up to 37 x 23 = 851 failures.
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(pRow[x], page.scanLine(y)[x]) << x << "," << y;
    }
}

TEST_F(SaneScannerTest, ParametersTakeTheNearestLegalValuesAndTheWholeBed)
{
    ASSERT_TRUE(m_pBackEnd->SelectDevice("test:0"));
    const SANE_Option_Descriptor* pResolution =
        sane_get_option_descriptor(m_pBackEnd->GetHandle(), FindOption(SANE_NAME_SCAN_RESOLUTION));
    ASSERT_NE(pResolution, nullptr);
    // The device's own range, 1 to 1200 dpi.
    EXPECT_EQ(NearestLegalOptionValue(*pResolution, 5000), 1200.0);
    EXPECT_EQ(NearestLegalOptionValue(*pResolution, 0), 1.0);
    EXPECT_EQ(NearestLegalOptionValue(*pResolution, 300), 300.0);

    TScanParameters parameters;
    // The fraction has to be dropped, not rounded up: the back end's resolution and the device's
    // option both read 300 afterwards.
    parameters.fXResolution = 300.7f;
    parameters.fYResolution = 300;
    parameters.dLeft = 0.5;
    parameters.dTop = 1;
    // The extent reaches far beyond the bed, so both lower corners have to end at the device's own
    // limit of 200 mm.
    parameters.dRight = TScanParameters::WHOLE_BED;
    parameters.dBottom = TScanParameters::WHOLE_BED;
    m_pBackEnd->ApplyScanParameters(parameters);
    EXPECT_FLOAT_EQ(m_pBackEnd->GetResolution(), 300.0f);
    EXPECT_DOUBLE_EQ(SANE_UNFIX(GetWordOption(SANE_NAME_SCAN_RESOLUTION)), 300.0);
    // The area is given in inches and the device's corners are in millimetres: 0.5 x 25.4 = 12.7
    // and 1 x 25.4 = 25.4. The tolerance covers the rounding to SANE's fixed-point steps of
    // 1/65536.
    EXPECT_NEAR(SANE_UNFIX(GetWordOption(SANE_NAME_SCAN_TL_X)), 12.7, 0.01);
    EXPECT_NEAR(SANE_UNFIX(GetWordOption(SANE_NAME_SCAN_TL_Y)), 25.4, 0.01);
    EXPECT_NEAR(SANE_UNFIX(GetWordOption(SANE_NAME_SCAN_BR_X)), 200.0, 0.01);
    EXPECT_NEAR(SANE_UNFIX(GetWordOption(SANE_NAME_SCAN_BR_Y)), 200.0, 0.01);
}

// Descriptors built in code: a list and ranges of both number types.
TEST(SaneNearestLegalValue, ListsTakeTheNearerNeighbourAndRangesClamp)
{
    // A SANE word list begins with its length, so 4 is not one of the values. The others are out
    // of order, so the nearest cannot be found by position alone.
    static const SANE_Word LIST[] = {4, 600, 75, 300, 150};
    static const SANE_Range INT_RANGE = {0, 8500, 1};
    // 215.9 has no exact fixed-point form, so the table expects the value after the round trip
    // through SANE_FIX and SANE_UNFIX.
    static const SANE_Range MM_RANGE = {SANE_FIX(0), SANE_FIX(215.9), 0};
    SANE_Option_Descriptor list{};
    list.type = SANE_TYPE_INT;
    list.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
    list.constraint_type = SANE_CONSTRAINT_WORD_LIST;
    list.constraint.word_list = LIST;
    // Each further descriptor is copied from an earlier one and changed just in what its rows are
    // about.
    SANE_Option_Descriptor range = list;
    range.constraint_type = SANE_CONSTRAINT_RANGE;
    range.constraint.range = &INT_RANGE;
    SANE_Option_Descriptor mm = range;
    mm.type = SANE_TYPE_FIXED;
    mm.constraint.range = &MM_RANGE;
    SANE_Option_Descriptor inactive = list;
    inactive.cap |= SANE_CAP_INACTIVE;
    SANE_Option_Descriptor free = list;
    free.constraint_type = SANE_CONSTRAINT_NONE;
    SANE_Option_Descriptor text = list;
    text.type = SANE_TYPE_STRING;

    // An empty expected value means that no legal number can be named, because the option is
    // inactive, unconstrained or text. In the tie, 225 lies 75 from both 150 and 300 and has to
    // give 300. The whole-bed extent of 32767 x 300 = 9830100 pixels has to come down to 8500.
    const struct {
        const char* lpszWhat;
        const SANE_Option_Descriptor* pOption;
        double dWanted;
        std::optional<double> expected;
    } cases[] = {
        {"nearer below", &list, 200, 150},
        {"a tie takes the larger", &list, 225, 300},
        {"above the largest", &list, 700, 600},
        {"below the smallest", &list, 50, 75},
        {"on a value", &list, 300, 300},
        {"a whole-bed extent in pixels", &range, 32767.0 * 300, 8500},
        {"inside the range", &range, 4200, 4200},
        {"below the range", &range, -3, 0},
        {"a whole-bed extent in mm", &mm, 32767 * 25.4, SANE_UNFIX(SANE_FIX(215.9))},
        {"inactive", &inactive, 300, std::nullopt},
        {"unconstrained", &free, 300, std::nullopt},
        {"not a number", &text, 300, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        EXPECT_EQ(NearestLegalOptionValue(*c.pOption, c.dWanted), c.expected);
    }
}

} // namespace
} // namespace tv
