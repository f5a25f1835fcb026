/*
 * Captures stderr around toolkit message calls and searches it for the level tag and for the
 * formatted text after the log prefix's closing bracket.
 */
#include "Recognition/ImageToolkit/ToolkitMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

TEST(ToolkitMessagesTest, LevelsGoToTheLogAsErrorsWarningsAndVerboseRecords)
{
    const struct {
        int level;
        const char* record;   // empty: nothing at the default verbose level
    } cases[] = {
        {TOOLKIT_MESSAGE_ERROR, ":ERROR:"},
        {TOOLKIT_MESSAGE_WARNING, ":WARNING:"},
        {TOOLKIT_MESSAGE_TRACE, ""},
    };
    for (const auto& c : cases) {
        // gtest allows one stderr capture at a time, so each pass ends its own before checking,
        // and the log holds this level's output alone.
        testing::internal::CaptureStderr();
        ToolkitMessage("LoadTiff", c.level, "Orientation non geree: %d", 5);
        const std::string log = testing::internal::GetCapturedStderr();
        if (*c.record == '\0') {
            EXPECT_EQ(log, "") << c.level;
            continue;
        }
        EXPECT_NE(log.find(c.record), std::string::npos) << log;
        EXPECT_NE(log.find("] LoadTiff: Orientation non geree: 5"), std::string::npos) << log;
    }
}

TEST(ToolkitMessagesTest, ErrorsAreLoggedAndTheProcessGoesOn)
{
    testing::internal::CaptureStderr();
    ToolkitError("PutInShell", "Out of %s", "memory");
    // With a null name the text directly follows the prefix, with no name or colon before it.
    ToolkitError(nullptr, "no name");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(":ERROR:"), std::string::npos) << log;
    // The full stop is added by the call: "Out of %s" with "memory" has none.
    EXPECT_NE(log.find("] PutInShell: Out of memory."), std::string::npos) << log;
    EXPECT_NE(log.find("] no name."), std::string::npos) << log;
}

} // namespace
} // namespace tv
