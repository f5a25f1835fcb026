/*
 * Checks registry functions that behave as if the registry were empty: opening, creating,
 * deleting, enumerating and setting fail with ERROR_OPEN_FAILED, and a query finds no value. Rows
 * hold the call, its result, the key afterwards and the expected report. A key handle stands for a
 * CMacPreferences object, which RegCloseKey takes over.
 */
#include "Mac/MacMFC/WinApi/RegistryFunctions.h"

#include "Mac/MacMFC/MacPreferences.h"
#include "Mac/MacMFC/WinApi/WinError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace tv {
namespace {

// Leaves TV_NOT_IMPLEMENTED unset for the scope, so reports are printed.
class ReportsPrinted {
public:
    ReportsPrinted()
    {
        // The value is copied before unsetenv can invalidate the pointer. The flag keeps a
        // variable that was set to an empty text apart from one that was not set.
        if (const char* value = std::getenv("TV_NOT_IMPLEMENTED"))
            m_saved = value, m_wasSet = true;
        unsetenv("TV_NOT_IMPLEMENTED");
    }
    ~ReportsPrinted()
    {
        if (m_wasSet)
            setenv("TV_NOT_IMPLEMENTED", m_saved.c_str(), 1);
    }

private:
    std::string m_saved;
    bool m_wasSet = false;
};

TEST(Registry, EveryKeyAndValueIsMissing)
{
    const ReportsPrinted printed;
    // A value other than null shows both that a failed open writes null and that the other calls
    // leave the key alone.
    const HKEY untouched = reinterpret_cast<HKEY>(0x1234);
    HKEY key = untouched;
    BYTE data[4] = {9, 9, 9, 9};
    DWORD type = 77;
    DWORD size = sizeof data;
    struct Case {
        const char* call;
        std::function<LONG()> run;
        LONG result;
        HKEY keyAfter;        // a failed open hands back a key that is safe to close
        const char* report;   // the start of what goes to standard error
    };
    const Case cases[] = {
        {"open", [&] { return RegOpenKeyExA(nullptr, "Software\\Halvorn", 0, 0, &key); }, ERROR_OPEN_FAILED,
         nullptr, "NOT_IMPLEMENTED_WARN: TODO: implement at "},
        {"create", [&] { return RegCreateKeyExA(nullptr, "Software", 0, nullptr, 0, 0, nullptr, &key, nullptr); },
         ERROR_OPEN_FAILED, nullptr, ""},
        {"delete", [] { return RegDeleteKeyA(nullptr, "Software"); }, ERROR_OPEN_FAILED, untouched, ""},
        {"enumerate", [] { return RegEnumKeyExA(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
         ERROR_OPEN_FAILED, untouched, ""},
        {"set", [&] { return RegSetValueExA(nullptr, "Value", 0, 1, data, sizeof data); }, ERROR_OPEN_FAILED,
         untouched, ""},
        {"query", [&] { return RegQueryValueExA(nullptr, "Value", nullptr, &type, data, &size); },
         ERROR_FILE_NOT_FOUND, untouched, ""},
    };
    for (const Case& c : cases) {
        // Without this reset the null written by one row would still be there in the next.
        key = untouched;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.run(), c.result) << c.call;
        const std::string report = testing::internal::GetCapturedStderr();
        if (*c.report == '\0') {
            EXPECT_EQ(report, "") << c.call;
        } else {
            // rfind with position 0 tests for a prefix; the file and line that follow are left
            // open.
            EXPECT_EQ(report.rfind(c.report, 0), 0u) << c.call << ": " << report;
        }
        EXPECT_EQ(key, c.keyAfter) << c.call;
    }
    // Nothing was read into the query's outputs.
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(size, sizeof data);
    EXPECT_EQ(data[0], 9);
}

TEST(Registry, ClosingAKeyDestroysItsStoreObject)
{
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // The object is created with new and not deleted here, as closing the key ends its life.
    EXPECT_EQ(RegCloseKey(new CMacPreferences("Halvorn", "Tonvia 64", 0)), ERROR_SUCCESS);
}

} // namespace
} // namespace tv
