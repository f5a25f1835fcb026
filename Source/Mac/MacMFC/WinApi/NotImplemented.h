#pragma once
// The report of a Win32 service that has no port: one line on standard
// error, silenced when TV_NOT_IMPLEMENTED is "ignore" or "ignore_assert".
// It never stops the program.

namespace tv {

// "NOT_IMPLEMENTED_WARN: <label> at <file>:<line>"
void ReportNotImplemented(const char* lpszLabel, const char* lpszFile, int nLine);
// "NOT_IMPLEMENTED_WARN: <file>:<line>"
void ReportNotImplemented(const char* lpszFile, int nLine);

} // namespace tv

#define TV_NOT_IMPLEMENTED_WARN(label) ::tv::ReportNotImplemented(label, __FILE__, __LINE__)
#define TV_NOT_IMPLEMENTED_WARN_SHORT() ::tv::ReportNotImplemented(__FILE__, __LINE__)
