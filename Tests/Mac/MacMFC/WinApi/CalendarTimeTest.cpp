/*
 * Checks the 64-bit time functions and the FILETIME conversions, where a file time is a QDateTime.
 * Each group pairs a known instant with the null and invalid inputs that must be refused by a null
 * pointer, -1 or FALSE.
 */
#include "Mac/MacMFC/WinApi/CalendarTime.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

namespace tv {
namespace {

TEST(CalendarTime, TimeFunctionsWorkOnACopyAndRejectNull)
{
    // Starts at a value the clock cannot return, so the comparison below shows that the argument
    // was really written.
    int64_t stored = -1;
    const int64_t now = _time64(&stored);
    EXPECT_EQ(stored, now);
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(std::time(nullptr)), 2.0);

    EXPECT_EQ(_ctime64(nullptr), nullptr);
    EXPECT_EQ(_gmtime64(nullptr), nullptr);
    EXPECT_EQ(_localtime64(nullptr), nullptr);
    EXPECT_EQ(_mktime64(nullptr), -1);

    const int64_t leapDay = 951782400;   // 2000-02-29 00:00:00 UTC
    const tm* utc = _gmtime64(&leapDay);
    ASSERT_NE(utc, nullptr);
    // tm counts years from 1900 and months from 0, so 2000 is 100 and February is 1.
    EXPECT_EQ(utc->tm_year, 100);
    EXPECT_EQ(utc->tm_mon, 1);
    EXPECT_EQ(utc->tm_mday, 29);
    // Only the year is compared, since the day and hour in this text depend on the local zone.
    EXPECT_NE(std::strstr(_ctime64(&leapDay), "2000"), nullptr);

    // A copy, because _mktime64 takes a tm it may modify. Both calls use the same local zone, so
    // the round trip returns the starting value in any zone.
    tm broken = *_localtime64(&leapDay);
    EXPECT_EQ(_mktime64(&broken), leapDay);
}

TEST(CalendarTime, FileTimeToSystemTime)
{
    // A Sunday.
    const QDateTime fileTime(QDate(2023, 3, 5), QTime(13, 4, 5, 678), QTimeZone::utc());
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &st));
    EXPECT_EQ(st.wYear, 2023);
    EXPECT_EQ(st.wMonth, 3);
    // Sunday is 0 here, whereas Qt numbers it 7. Saturday is 6 in both and is checked below.
    EXPECT_EQ(st.wDayOfWeek, 0);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 4);
    EXPECT_EQ(st.wSecond, 5);
    EXPECT_EQ(st.wMilliseconds, 678);

    const QDateTime saturday(QDate(2023, 3, 11), QTime(0, 0), QTimeZone::utc());
    ASSERT_TRUE(FileTimeToSystemTime(&saturday, &st));
    EXPECT_EQ(st.wDayOfWeek, 6);

    const QDateTime invalid;
    // 65536 is the first year that no longer fits the 16 bits of wYear.
    const QDateTime tooLate(QDate(65536, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_FALSE(FileTimeToSystemTime(&invalid, &st));
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
    EXPECT_FALSE(FileTimeToSystemTime(&fileTime, nullptr));
}

TEST(CalendarTime, FileTimeToLocalFileTimeKeepsTheInstant)
{
    const QDateTime fileTime(QDate(2023, 3, 5), QTime(13, 4, 5), QTimeZone::utc());
    QDateTime local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&fileTime, &local));
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    // Only the time specification changes to local time; the seconds since the epoch stay equal.
    EXPECT_EQ(local.toSecsSinceEpoch(), fileTime.toSecsSinceEpoch());

    const QDateTime invalid;
    EXPECT_FALSE(FileTimeToLocalFileTime(&invalid, &local));
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &local));
    EXPECT_FALSE(FileTimeToLocalFileTime(&fileTime, nullptr));
}

} // namespace
} // namespace tv
