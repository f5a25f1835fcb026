/*
 * Checks which values of TV_NOT_IMPLEMENTED silence ReportNotImplemented, and the exact lines that
 * its forms with and without a label print to standard error.
 */
#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tv {
namespace {

TEST(NotImplementedReport, PrintsUnlessSilenced)
{
    struct Case {
        const char* env;   // null: unset
        bool printed;
    };
    const Case cases[] = {
        {nullptr, true}, {"", true}, {"warn", true}, {"ignore", false}, {"ignore_assert", false},
    };
    // The text is copied because setenv may invalidate the pointer; afterwards old only tells
    // whether the variable was set.
    const char* old = std::getenv("TV_NOT_IMPLEMENTED");
    const std::string saved = old ? old : "";
    // The variable changes between rows within one process, so the function must not keep the
    // value of its first call.
    for (const Case& c : cases) {
        if (c.env)
            setenv("TV_NOT_IMPLEMENTED", c.env, 1);
        else
            unsetenv("TV_NOT_IMPLEMENTED");
        testing::internal::CaptureStderr();
        ReportNotImplemented("HiView API", "Wnd.cpp", 12);
        ReportNotImplemented("Wnd.cpp", 13);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, c.printed ? "NOT_IMPLEMENTED_WARN: HiView API at Wnd.cpp:12\n"
                                   "NOT_IMPLEMENTED_WARN: Wnd.cpp:13\n"
                                 : "")
            << (c.env ? c.env : "(unset)");
    }
    if (old)
        setenv("TV_NOT_IMPLEMENTED", saved.c_str(), 1);
    else
        unsetenv("TV_NOT_IMPLEMENTED");
}

} // namespace
} // namespace tv
