// The checked edits' shared parts: the edit's undo buffer, which has no
// port and says so, and the scroll codes' values.

#include "../../ScopedEnv.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "MIDI/Editor/MidiDialogControls.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

TEST(MidiCheckedEdit, EmptyingTheUndoBufferReportsItHasNoPortUnlessSilenced)
{
    struct Case {
        const char* pszSetting;   // null: unset
        bool bReported;
    };
    // An empty value counts as unset, so the report still comes; both ignore values silence it.
    const Case cases[] = {{nullptr, true}, {"", true}, {"ignore", false}, {"ignore_assert", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSetting != nullptr ? c.pszSetting : "(unset)");
        const ScopedEnv setting("TV_NOT_IMPLEMENTED", c.pszSetting);
        CEdit edit;
        testing::internal::CaptureStderr();
        edit.EmptyUndoBuffer();
        const std::string strErr = testing::internal::GetCapturedStderr();
        if (c.bReported) {
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means that the text begins with the marker.
            EXPECT_EQ(strErr.rfind("NOT_IMPLEMENTED_WARN: Line edit undo at ", 0), 0u) << strErr;
            EXPECT_NE(strErr.find("Controls/Edit.cpp:"), std::string::npos) << strErr;
            EXPECT_EQ(strErr.back(), '\n');
        } else {
            EXPECT_EQ(strErr, "");
        }
    }
}

TEST(MidiCheckedEdit, OnlyTextsOfDigitsWithOneNotZeroRead)
{
    // Leading zeros are allowed as long as some digit is not zero, as in "007". The last text is
    // the largest unsigned 32-bit number.
    for (const char* pszText : {"1", "007", "120", "4294967295"})
        EXPECT_TRUE(IsPositiveDigitText(QString::fromLatin1(pszText))) << pszText;
    // The empty text has no digit and "0" and "000" have none above zero; each of the others holds
    // one character that is no digit: a sign, a letter, a space or a point.
    for (const char* pszText : {"", "0", "000", "-5", "12a", " 3", "1.5"})
        EXPECT_FALSE(IsPositiveDigitText(QString::fromLatin1(pszText))) << pszText;
}

} // namespace
} // namespace tv
