/*
 * Converts file times to seconds since 1970 and those seconds to local calendar fields. Only the
 * seconds are stored, so each getter breaks them down again.
 */
#include "Mac/MacMFC/Time.h"

#include "Mac/MacMFC/WinApi/CalendarTime.h"

#include <QDateTime>

#include <ctime>

namespace tv {

CTime::CTime(const QDateTime& fileTime, int nDST)
{
    QDateTime localTime;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&fileTime, &localTime) || !FileTimeToSystemTime(&localTime, &st)) {
        m_time = 0;
        AfxThrowInvalidArgument();
    }
    if (st.wYear < 1900) {
        m_time = 0;
        return;
    }

    tm broken{};
    // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    broken.tm_year = st.wYear - 1900;
    broken.tm_mon = st.wMonth - 1;
    broken.tm_mday = st.wDay;
    broken.tm_hour = st.wHour;
    broken.tm_min = st.wMinute;
    broken.tm_sec = st.wSecond;
    broken.tm_isdst = nDST;
    m_time = _mktime64(&broken);
    // -1 is the C library's failure value, so the second just before 1970 UTC is refused too.
    if (m_time == -1)
        AfxThrowInvalidArgument();
}

CTime CTime::GetCurrentTime()
{
    return CTime(_time64(nullptr));
}

int CTime::GetYear() const
{
    const tm* local = _localtime64(&m_time);
    return local ? local->tm_year + 1900 : 0;
}

int CTime::GetMonth() const
{
    const tm* local = _localtime64(&m_time);
    return local ? local->tm_mon + 1 : 0;
}

int CTime::GetDay() const
{
    const tm* local = _localtime64(&m_time);
    return local ? local->tm_mday : 0;
}

} // namespace tv
