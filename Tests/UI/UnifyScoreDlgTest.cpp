// "Zivez Iraze": the options it hands back, the choices that follow their
// boxes, and "Do not launch", which only its own handler reads.

#include "Score/Part.h"
#include "UI/UnifyScoreDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace symboltest;

// Each row starts from one common record with its own key basis and clef choice, clicks at most
// one box, and checks which dependent controls are enabled before closing the dialog.
TEST(UnifyScoreDialog, DependentChoicesFollowTheirBoxesAndOkHandsBackTheRecord)
{
    struct Case {
        const char* pszName;
        // 0 selects the topmost staff line button, 1 the first measure button.
        int nKeyBasis;
        bool bClefs;
        const char* pszClick;   // a check box clicked, or none
        bool bOk;
        // The enabled states expected after the click, while the dialog is still open.
        bool bTopmostEnabled, bParseEnabled, bActiveEnabled;
        tagUnifyScoreOptions answer;
    };
    // Key signatures are on and parse for changes is set; clefs and spacing are off, so the
    // choices that depend on them start disabled.
    const tagUnifyScoreOptions given{TRUE, FALSE, FALSE, FALSE, 0, 0, TRUE};
    const Case cases[] = {
        {"at most 5 staves a part", 0, false, nullptr, true, true, false, false, {TRUE, FALSE, FALSE, FALSE, 0, 0, TRUE}},
        {"a part of 6 staves", 1, false, nullptr, true, true, false, false, {TRUE, FALSE, FALSE, FALSE, 1, 0, TRUE}},
        {"keys unchecked", 0, false, "unifyKeySignaturesCheckBox", true, false, false, false,
         {FALSE, FALSE, FALSE, FALSE, 0, 0, TRUE}},
        {"clefs checked", 0, false, "unifyClefSignsCheckBox", true, true, true, false,
         {TRUE, FALSE, TRUE, FALSE, 0, 0, TRUE}},
        // Parse for changes keeps its value while its box is off.
        {"clefs unchecked", 0, true, "unifyClefSignsCheckBox", true, true, false, false,
         {TRUE, FALSE, FALSE, FALSE, 0, 0, TRUE}},
        {"spacing checked", 0, false, "unifySystemCheckBox", true, true, false, true,
         {TRUE, FALSE, FALSE, TRUE, 0, 0, TRUE}},
        {"cancel", 0, false, "unifySystemCheckBox", false, true, false, true, given},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tagUnifyScoreOptions options = given;
        // The row's starting values replace those of the common record before the dialog sees it.
        options.nKeyBasis = c.nKeyBasis;
        options.bClefs = c.bClefs ? TRUE : FALSE;
        BOOL bDoNotLaunch = FALSE;
        const int nResult = DriveSymbolDialog(
            "CUnifyScoreDlg", [&] { return CUnifyScoreDlg::Run(options, bDoNotLaunch); }, [&](TVQtDialog* pDialog) {
                EXPECT_EQ(pDialog->windowTitle(), "Zivez Iraze");
                EXPECT_EQ(FormWidget<QRadioButton>(pDialog, "topMostStaffLineRadioButton")->isChecked(),
                          c.nKeyBasis == 0);
                EXPECT_EQ(FormWidget<QRadioButton>(pDialog, "firstMeasureRadioButton")->isChecked(),
                          c.nKeyBasis == 1);
                // The click comes before the enabled checks, since it is the click that must
                // update the dependent controls.
                if (c.pszClick != nullptr)
                    FormWidget<QCheckBox>(pDialog, c.pszClick)->click();
                EXPECT_EQ(FormWidget<QRadioButton>(pDialog, "topMostStaffLineRadioButton")->isEnabled(),
                          c.bTopmostEnabled);
                EXPECT_EQ(FormWidget<QCheckBox>(pDialog, "parseForChangesCheckBox")->isEnabled(), c.bParseEnabled);
                EXPECT_EQ(FormWidget<QRadioButton>(pDialog, "activeSystemRadioButton")->isEnabled(),
                          c.bActiveEnabled);
                // The second radio button of each pair has no id and stays usable.
                EXPECT_TRUE(FormWidget<QRadioButton>(pDialog, "firstSystemRadioButton")->isEnabled());
                ClickFormButton(pDialog, c.bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            });
        EXPECT_EQ(nResult, c.bOk ? IDOK : IDCANCEL);
        // Flattens the options into a list of ints so that one comparison covers all the listed
        // fields and a failure prints both lists.
        const auto record = [](const tagUnifyScoreOptions& o) {
            return std::vector<int>{o.bKeySignatures, o.bTimeSignatures, o.bClefs,         o.bSpacing,
                                    o.nKeyBasis,      o.nSpacingBasis,   o.bParseForChanges};
        };
        tagUnifyScoreOptions expected = c.answer;
        // A cancelled run must leave the record as it went in. The table gives only the common
        // record for it, so the row's own starting values are laid over that.
        if (!c.bOk) {
            expected.nKeyBasis = c.nKeyBasis;
            expected.bClefs = c.bClefs ? TRUE : FALSE;
        }
        EXPECT_EQ(record(options), record(expected));
        // No row clicks this box, so the flag must keep its FALSE with OK as well as with Cancel.
        EXPECT_FALSE(bDoNotLaunch);
    }
}

// The dialog is always cancelled here, yet the flag must change: the box takes effect when clicked
// and does not wait for OK as the options do.
TEST(UnifyScoreDialog, DoNotLaunchHoldsWhateverTheDialogEndsWith)
{
    // Starting from both values shows that the box is loaded from the flag and that a click can
    // clear it as well as set it.
    for (const BOOL bGiven : {FALSE, TRUE}) {
        SCOPED_TRACE(bGiven ? "box ticked on opening" : "box clear on opening");
        tagUnifyScoreOptions options;
        BOOL bDoNotLaunch = bGiven;
        const int nResult = DriveSymbolDialog(
            "CUnifyScoreDlg", [&] { return CUnifyScoreDlg::Run(options, bDoNotLaunch); }, [&](TVQtDialog* pDialog) {
                auto* pBox = FormWidget<QCheckBox>(pDialog, "doNotLaunchCheckBox");
                // The comparison turns the BOOL into a bool, the type isChecked returns.
                EXPECT_EQ(pBox->isChecked(), bGiven != FALSE);
                pBox->click();
                ClickFormButton(pDialog, QDialogButtonBox::Cancel);
            });
        EXPECT_EQ(nResult, IDCANCEL);
        // FALSE has to become 1 and TRUE 0: the value is compared with a negation, so another
        // nonzero number would fail.
        EXPECT_EQ(bDoNotLaunch, !bGiven);
    }
}

} // namespace
} // namespace tv
