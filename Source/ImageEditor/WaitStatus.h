#pragma once
// The scope of a long image-editor step: the wait cursor, and "Please
// Wait..." in the message pane of the main window's active frame (or the
// given text in pane 3) until the scope ends.

namespace tv {

class CWaitStatus {
public:
    explicit CWaitStatus(const char* pszText = nullptr);
    ~CWaitStatus();
    CWaitStatus(const CWaitStatus&) = delete;
    CWaitStatus& operator=(const CWaitStatus&) = delete;

private:
    int m_nPane;
};

} // namespace tv
