#pragma once
// The report of a Win32 service that has no port: one line on standard
// error, silenced when TV_NOT_IMPLEMENTED is "ignore" or "ignore_assert".
// It never stops the program.

namespace tv {

// "NOT_IMPLEMENTED_WARN: <label> at <file>:<line>"
void ReportNotImplemented(const char* lpszLabel, const char* lpszFile, int nLine);
// "NOT_IMPLEMENTED_WARN: <file>:<line>"
void ReportNotImplemented(const char* lpszFile, int nLine);

// The user's notice of an unported operation: a modal warning box "Not
// implemented yet. ", silenced as the report is, so that a run without a
// user never waits on it.
void ShowNotImplementedBox();

// The system's script runner, which has no port: making, running and
// destroying it each show the notice.
class NotImplementedScript {
public:
    NotImplementedScript();
    ~NotImplementedScript();
    NotImplementedScript(const NotImplementedScript&) = delete;
    NotImplementedScript& operator=(const NotImplementedScript&) = delete;

    // Runs nothing: false.
    bool Run();
};

} // namespace tv

#define TV_NOT_IMPLEMENTED_WARN(label) ::tv::ReportNotImplemented(label, __FILE__, __LINE__)
#define TV_NOT_IMPLEMENTED_WARN_SHORT() ::tv::ReportNotImplemented(__FILE__, __LINE__)
