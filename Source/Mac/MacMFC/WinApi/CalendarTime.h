#pragma once
// Calendar-time services: the C runtime's 64-bit time functions and the
// file-time conversions, whose file time is a QDateTime.

#include "Mac/MacMFC/WinApi/WinDef.h"

struct tm;
class QDateTime;

namespace tv {

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;   // Sunday 0
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The current time in seconds since 1970-01-01 00:00 UTC, also stored in
// *timer when it is given.
int64_t _time64(int64_t* timer);
// These three answer null for a null pointer. The broken-down and text
// results live in the C library's shared buffers.
char* _ctime64(const int64_t* timer);
tm* _gmtime64(const int64_t* timer);
tm* _localtime64(const int64_t* timer);
// -1 when the broken-down time cannot be represented (or is null).
int64_t _mktime64(tm* timeptr);

// Both fail (0) for a null pointer and for a date-time that is not valid.
BOOL FileTimeToLocalFileTime(const QDateTime* fileTime, QDateTime* localFileTime);
// Takes the date and time fields as the value holds them; also fails for a
// year that the record cannot hold.
BOOL FileTimeToSystemTime(const QDateTime* fileTime, SYSTEMTIME* systemTime);

} // namespace tv
