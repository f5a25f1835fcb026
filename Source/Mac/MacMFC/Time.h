#pragma once
// Calendar time as seconds since 1970-01-01 00:00 UTC.

#include <cstdint>

class QDateTime;

namespace tv {

class CTime {
public:
    CTime() noexcept = default;
    constexpr explicit CTime(int64_t time) noexcept : m_time(time) {}
    // From a file time, taken in local time; nDST -1 lets the C library
    // decide on daylight saving. A local year before 1900 gives 0. Throws the
    // invalid-argument integer for a file time that cannot be broken down or
    // turned into seconds.
    explicit CTime(const QDateTime& fileTime, int nDST = -1);

    static CTime GetCurrentTime();

    constexpr int64_t GetTime() const noexcept { return m_time; }
    // Local calendar fields; 0 when the value has no local-time form.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;

private:
    int64_t m_time = 0;
};

} // namespace tv
