/*
 * Checks how CTime turns a QDateTime into seconds since the epoch and how it reports local
 * calendar fields. Tests that depend on the zone use a fixture that swaps the TZ variable and puts
 * it back; the others hold in any zone.
 */
#include "Mac/MacMFC/Time.h"

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace tv {
namespace {

// Central European time with summer time, as a POSIX rule so that no zone
// database is needed; the previous zone comes back afterwards.
class CTimeInZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("TZ"))
            m_oldZone = old;
        // POSIX counts the offset westwards, so CET-1 lies one hour ahead of UTC. The C library
        // takes up the change through tzset.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_oldZone)
            setenv("TZ", m_oldZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static QDateTime Utc(int year, int month, int day, int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    }

private:
    // Empty when TZ was not set at all, in which case TearDown removes the variable instead of
    // setting it to an empty text.
    std::optional<std::string> m_oldZone;
};

TEST_F(CTimeInZone, FromFileTimeIsTheSameInstant)
{
    // 22:30 UTC in July is already the next day in summer time (UTC+2).
    const QDateTime summer = Utc(2021, 7, 15, 22, 30, 15);
    const CTime t(summer, -1);
    EXPECT_EQ(t.GetTime(), summer.toSecsSinceEpoch());
    EXPECT_EQ(t.GetYear(), 2021);
    EXPECT_EQ(t.GetMonth(), 7);
    EXPECT_EQ(t.GetDay(), 16);

    // 23:00 UTC plus one hour of winter time is midnight, so day, month and year all roll over.
    const QDateTime winter = Utc(2020, 12, 31, 23, 0);
    const CTime w(winter);
    EXPECT_EQ(w.GetTime(), winter.toSecsSinceEpoch());
    EXPECT_EQ(w.GetYear(), 2021);
    EXPECT_EQ(w.GetMonth(), 1);
    EXPECT_EQ(w.GetDay(), 1);
}

TEST_F(CTimeInZone, LocalYearBefore1900GivesZero)
{
    EXPECT_EQ(CTime(Utc(1899, 6, 1, 12, 0)).GetTime(), 0);
    EXPECT_EQ(CTime(Utc(1601, 1, 1, 0, 0)).GetTime(), 0);
    // Still 1899 in UTC, but 1900 in local time.
    const QDateTime lateUtc = Utc(1899, 12, 31, 23, 30);
    // 23:30 plus one hour is 00:30 on 1 January 1900. The result is a negative number of seconds,
    // not the zero of a refused year.
    EXPECT_EQ(CTime(lateUtc).GetTime(), lateUtc.toSecsSinceEpoch());
}

TEST(CTime, InvalidFileTimeThrowsTheInvalidArgumentCode)
{
    // An empty value, a day that does not exist, and a year beyond the accepted range.
    const QDateTime cases[] = {
        QDateTime(),
        QDateTime(QDate(2020, 2, 30), QTime(0, 0), QTimeZone::utc()),
        QDateTime(QDate(70000, 1, 1), QTime(0, 0), QTimeZone::utc()),
    };
    for (const QDateTime& fileTime : cases) {
        try {
            const CTime t(fileTime);
            ADD_FAILURE() << "no exception, value " << t.GetTime();
        } catch (HRESULT code) {
            EXPECT_EQ(static_cast<uint32_t>(code), 0x80000003u);
        }
    }
}

TEST(CTime, FieldsAreZeroWithoutALocalTime)
{
    // So many seconds lead to a year that does not fit the int field of a tm, so no local time
    // exists.
    const CTime huge(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(huge.GetYear(), 0);
    EXPECT_EQ(huge.GetMonth(), 0);
    EXPECT_EQ(huge.GetDay(), 0);
    EXPECT_EQ(CTime().GetTime(), 0);
}

TEST(CTime, CurrentTime)
{
    const int64_t before = std::time(nullptr);
    const CTime now = CTime::GetCurrentTime();
    const int64_t after = std::time(nullptr);
    // Bracketing the call with two readings allows for a second that ticks over in between.
    EXPECT_GE(now.GetTime(), before);
    EXPECT_LE(now.GetTime(), after);
    EXPECT_GE(now.GetYear(), 2024);
}

} // namespace
} // namespace tv
