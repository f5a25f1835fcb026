/*
 * Reports calls to unported services on standard error or in a message box, with one environment
 * check that silences both.
 */
#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tv {

namespace {

bool IsReportSilenced()
{
    // Read afresh for every report, so a change applies from the next one; unset or any other
    // value keeps reports on.
    const char* value = std::getenv("TV_NOT_IMPLEMENTED");
    return value != nullptr && (std::strcmp(value, "ignore") == 0 || std::strcmp(value, "ignore_assert") == 0);
}

} // namespace

void ReportNotImplemented(const char* lpszLabel, const char* lpszFile, int nLine)
{
    if (!IsReportSilenced())
        std::fprintf(stderr, "NOT_IMPLEMENTED_WARN: %s at %s:%d\n", lpszLabel, lpszFile, nLine);
}

void ReportNotImplemented(const char* lpszFile, int nLine)
{
    if (!IsReportSilenced())
        std::fprintf(stderr, "NOT_IMPLEMENTED_WARN: %s:%d\n", lpszFile, nLine);
}

void ShowNotImplementedBox()
{
    if (!IsReportSilenced())
        MessageBoxA(nullptr, "Not implemented yet. ", nullptr, MB_OK | MB_ICONWARNING);
}

NotImplementedScript::NotImplementedScript()
{
    ShowNotImplementedBox();
}

NotImplementedScript::~NotImplementedScript()
{
    // With the constructor's notice and one Run, a script object shows three boxes in its life.
    ShowNotImplementedBox();
}

bool NotImplementedScript::Run()
{
    ShowNotImplementedBox();
    return false;
}

} // namespace tv
