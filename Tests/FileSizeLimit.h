#pragma once
// For tests of failing writes: while it lives, the process may write no
// file beyond the given size; a longer write fails with EFBIG instead of
// raising SIGXFSZ. The limit holds for the whole process, so keep the
// scope around the one write it is for.

#include <csignal>
#include <sys/resource.h>

namespace tv {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        m_bActive = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        limited.rlim_cur = nBytes;
        m_bActive = m_bActive && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_bActive)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit could be set.
    bool IsActive() const { return m_bActive; }

private:
    rlimit m_old{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_bActive = false;
};

} // namespace tv
