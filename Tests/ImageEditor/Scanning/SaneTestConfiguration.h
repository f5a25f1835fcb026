#pragma once
// The SANE configuration of the tests: only the test and pnm back ends, the
// system's configuration unread. SANE reads the folder's name once a
// process, so every test of the program shares one folder.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tv::test {

// The SANE test back end as the tests know it: two devices, grey 8 bits,
// a bed of 200 x 200 mm at any fraction of a mm, resolutions 1 to 1200 dpi.
inline constexpr const char* SANE_TEST_CONF = R"(number_of_devices 2
mode Gray
depth 8
hand-scanner false
three-pass false
three-pass-order RGB
resolution_min 1.0
resolution_max 1200.0
resolution_quant 1.0
resolution 50.0
test-picture "Solid black"
invert-endianess false
read-limit false
read-limit-size 1
read-delay false
read-delay-duration 1000
read-status-code "Default"
fuzzy-parameters false
ppl-loss 0
non-blocking false
select-fd false
enable-test-options false
geometry_min 0.0
geometry_max 200.0
geometry_quant 0.0
tl_x 0.0
tl_y 0.0
br_x 80.0
br_y 100.0
)";

inline void WriteSaneTestFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A SANE configuration of the tests' own: only the test and pnm back ends,
// the system's configuration unread (no trailing ':'). SANE reads the
// folder's name once a process, so one folder serves every test.
inline void UseSaneTestConfiguration()
{
    static QTemporaryDir dir;
    static bool bWritten = false;
    if (bWritten)
        return;
    ASSERT_TRUE(dir.isValid());
    // The dll back end lists the back ends last line first.
    WriteSaneTestFile(dir.filePath("dll.conf"), "pnm\ntest\n");
    WriteSaneTestFile(dir.filePath("test.conf"), SANE_TEST_CONF);
    setenv("SANE_CONFIG_DIR", dir.path().toUtf8().constData(), 1);
    bWritten = true;
}

} // namespace tv::test
