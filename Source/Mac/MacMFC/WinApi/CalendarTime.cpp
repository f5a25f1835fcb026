/*
 * Wraps the C time functions and converts a QDateTime to local time or to a SYSTEMTIME. Every
 * function checks its pointers before using them, and the two conversions write their result only
 * after all checks have passed.
 */
#include "Mac/MacMFC/WinApi/CalendarTime.h"

#include <QDateTime>

#include <ctime>
#include <limits>

namespace tv {

static_assert(sizeof(std::time_t) == sizeof(int64_t), "64-bit time_t expected");

int64_t _time64(int64_t* timer)
{
    const int64_t now = std::time(nullptr);
    if (timer)
        *timer = now;
    return now;
}

char* _ctime64(const int64_t* timer)
{
    if (!timer)
        return nullptr;
    // int64_t and time_t may be different types of the same size, so the value is copied rather
    // than the pointer cast.
    const std::time_t copy = *timer;
    return std::ctime(&copy);
}

tm* _gmtime64(const int64_t* timer)
{
    if (!timer)
        return nullptr;
    const std::time_t copy = *timer;
    return std::gmtime(&copy);
}

tm* _localtime64(const int64_t* timer)
{
    if (!timer)
        return nullptr;
    const std::time_t copy = *timer;
    return std::localtime(&copy);
}

int64_t _mktime64(tm* timeptr)
{
    // mktime reads the fields as local time and also normalises them in the caller's record.
    return timeptr ? std::mktime(timeptr) : -1;
}

BOOL FileTimeToLocalFileTime(const QDateTime* fileTime, QDateTime* localFileTime)
{
    if (!fileTime || !localFileTime || !fileTime->isValid())
        return FALSE;
    *localFileTime = fileTime->toLocalTime();
    return TRUE;
}

BOOL FileTimeToSystemTime(const QDateTime* fileTime, SYSTEMTIME* systemTime)
{
    if (!fileTime || !systemTime || !fileTime->isValid())
        return FALSE;
    const QDate date = fileTime->date();
    // Checked before the cast, since a WORD would wrap a negative or too large year.
    if (date.year() < 1 || date.year() > std::numeric_limits<WORD>::max())
        return FALSE;
    const QTime time = fileTime->time();
    systemTime->wYear = static_cast<WORD>(date.year());
    systemTime->wMonth = static_cast<WORD>(date.month());
    // Qt counts Monday 1 to Sunday 7; the remainder turns 7 into 0 and leaves the others.
    systemTime->wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    systemTime->wDay = static_cast<WORD>(date.day());
    systemTime->wHour = static_cast<WORD>(time.hour());
    systemTime->wMinute = static_cast<WORD>(time.minute());
    systemTime->wSecond = static_cast<WORD>(time.second());
    systemTime->wMilliseconds = static_cast<WORD>(time.msec());
    return TRUE;
}

} // namespace tv
