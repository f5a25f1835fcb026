/*
 * Checks the exception classes of the recogniser in two table-driven tests, one for the text each
 * object builds and one for the handler that stops it. The first calls the description on
 * temporaries and throws nothing. The second throws each row's object through two nested try
 * blocks: the inner one copies and rethrows, the outer one records which handler ran and what text
 * it saw. The expected strings are compared exactly, so a change of wording or number format in a
 * class must be matched here.
 */
#include "Recognition/LocExc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

// Every class describes itself with its numbers in decimal, in field order.
TEST(LocExc, EachClassDescribesItselfWithItsNumbers)
{
    struct Case {
        // Returns the string by value, so the text outlives the temporary exception that the
        // lambda creates.
        std::function<CString()> describe;
        const char* text;
    };
    const std::vector<Case> cases = {
        {[] { return CLocExc().GetDescription(); }, "CLocExc - unknown"},
        {[] { return CLocExc_BadNum(5).GetDescription(); }, "CLocExc_BadNum(5)"},
        {[] { return CLocExc_BadStaveParams().GetDescription(); }, "CLocExc_BadStaveParams"},
        {[] { return CLocExc_BadStaveParamsCut().GetDescription(); }, "CLocExc_BadStaveParamsCut"},
        {[] { return CLocExc_BadStaveParamsTrBuf().GetDescription(); }, "CLocExc_BadStaveParamsTrBuf"},
        {[] { return CLocExc_BadStaveParamsTrBufNum(11).GetDescription(); }, "CLocExc_BadStaveParamsTrBufNum(11)"},
        {[] { return CLocExc_BadNumStem(-1).GetDescription(); }, "CLocExc_BadNumStem(-1)"},
        {[] { return CLocExc_NoStemsInBeam().GetDescription(); }, "CLocExc_NoStemsInBeam"},
        {[] { return CLocExc_BadNumStave(64).GetDescription(); }, "CLocExc_BadNumStave(64)"},
        {[] { return CLocExc_NoMemory().GetDescription(); }, "CLocExc_NoMemory"},
        {[] { return CLocExc_NoEmptyStem().GetDescription(); }, "CLocExc_NoEmptyStem"},
        {[] { return CLocExc_BadNumNote(16).GetDescription(); }, "CLocExc_BadNumNote(16)"},
        {[] { return CLocExc_BadRect(CRect(5, 7, 5, 20)).GetDescription(); }, "CLocExc_BadRect(5,7,5,20)"},
        {[] { return CLocExc_NoEmptyNote().GetDescription(); }, "CLocExc_NoEmptyNote"},
        {[] { return CLocExc_NoEmptyNoteTry().GetDescription(); }, "CLocExc_NoEmptyNoteTry"},
        {[] { return CLocExc_NoTakenNote().GetDescription(); }, "CLocExc_NoTakenNote"},
        {[] { return CLocExc_NotRecognizedBeam().GetDescription(); }, "CLocExc_NotRecognizedBeam"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.describe().GetString(), c.text);
}

// Which handler takes which class: a CLocExc handler takes its subclasses
// and never the index family, whose own root handler takes all of it; a
// handler copy describes the thrown class.
TEST(LocExc, AGeneralHandlerNeverTakesTheIndexFamily)
{
    enum Taken { takenByLocExc, takenByBadNum, takenByNone };
    struct Case {
        std::function<void()> raise;
        Taken taken;
        const char* text;
    };
    // The first four rows pass through the inner handler and are rethrown; the other five match
    // nothing there and go straight to the outer block. Similar names do not mean one family:
    // CLocExc_BadStaveParamsCut is a CLocExc, CLocExc_BadStaveParamsTrBufNum is not.
    const std::vector<Case> cases = {
        {[] { throw CLocExc_NoEmptyNote(); }, takenByLocExc, "CLocExc_NoEmptyNote"},
        {[] { throw CLocExc_NoStemsInBeam(); }, takenByLocExc, "CLocExc_NoStemsInBeam"},
        {[] { throw CLocExc_BadStaveParamsCut(); }, takenByLocExc, "CLocExc_BadStaveParamsCut"},
        {[] { throw CLocExc_BadRect(CRect(10, 20, 10, 40)); }, takenByLocExc, "CLocExc_BadRect(10,20,10,40)"},
        {[] { throw CLocExc_BadNumNote(3); }, takenByBadNum, "CLocExc_BadNumNote(3)"},
        {[] { throw CLocExc_BadNumStem(256); }, takenByBadNum, "CLocExc_BadNumStem(256)"},
        {[] { throw CLocExc_BadNumStave(64); }, takenByBadNum, "CLocExc_BadNumStave(64)"},
        {[] { throw CLocExc_BadStaveParamsTrBufNum(-1); }, takenByBadNum, "CLocExc_BadStaveParamsTrBufNum(-1)"},
        {[] { throw CLocExc_BadNum(7); }, takenByBadNum, "CLocExc_BadNum(7)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Stays takenByNone only if raise returns without throwing, and the comparison after the
        // handlers then fails.
        Taken taken = takenByNone;
        std::string text;
        try {
            try {
                c.raise();
            } catch (const CLocExc& caught) {
                // The item loops keep a copy, which is a plain CLocExc.
                const CLocExc copy = caught;
                EXPECT_STREQ(copy.GetDescription().GetString(), "CLocExc - unknown");
                // A bare throw passes on the original object, so CLocExc_BadRect(10,20,10,40)
                // keeps its class and numbers. Throwing the copy instead would give the outer
                // handler the text "CLocExc - unknown".
                throw;
            }
        } catch (const CLocExc& exception) {
            taken = takenByLocExc;
            // Copied into a std::string because the exception is gone once its handler ends, while
            // the text is compared after it.
            text = exception.GetDescription().GetString();
        } catch (const CLocExc_BadNum& exception) {
            taken = takenByBadNum;
            text = exception.GetDescription().GetString();
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
} // namespace tv
