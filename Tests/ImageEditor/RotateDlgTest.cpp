/*
 * Runs the rotation dialog modally and checks what it shows on opening and what its members hold
 * after closing. A callback given to RunModalDialog works the widgets and ends the dialog through
 * its button box. What the callback sees goes into captured locals, which are compared once the
 * modal call has returned.
 */
#include "ImageEditor/RotateDlg.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "../Recognition/CapturedMessageBoxes.h"
#include "ImageEditorShots.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(RotateDlg, OpensAt45DegreesExpandingAndClipGivesModeZero)
{
    CRotateDlg dlg;
    QString shownAngle;
    bool bExpandChecked = false;
    const int nResult = RunModalDialog(dlg, "CRotateDlg", [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Rotate");
        SaveShotIfAsked(pDialog, "rotate-dialog");
        shownAngle = qobject_cast<QLineEdit*>(tv::GetDlgItem(pDialog, CRotateDlg::IDC_ANGLE))->text();
        bExpandChecked = qobject_cast<QRadioButton*>(tv::GetDlgItem(pDialog, CRotateDlg::IDC_EXPAND))->isChecked();
        pDialog->findChild<QRadioButton*>("radioButtonClip")->setChecked(true);
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(shownAngle, "45.00");
    EXPECT_TRUE(bExpandChecked);
    EXPECT_EQ(dlg.m_nMode, CRotateDlg::MODE_CLIP);
}

TEST(RotateDlg, ReadsTheAngleAsACNumberAndRefusesOtherCharacters)
{
    // Reading stops at the first character that cannot continue the number, so "1,5" gives 1.0,
    // and empty text gives 0.0. An angle of 300 comes back as 300, not wrapped to -60.
    const struct {
        const char* pszTyped;
        double fAngle;
    } cases[] = {{"-12.5", -12.5}, {"1,5", 1.0}, {"0.9", 0.9}, {"", 0.0}, {"300", 300.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        CRotateDlg dlg;
        // Clip is not the opening default, so a checked clip button shows that the dialog takes
        // its mode from the member.
        dlg.m_nMode = CRotateDlg::MODE_CLIP;
        bool bClipShown = false;
        const int nResult = RunModalDialog(dlg, "CRotateDlg", [&](TVQtDialog* pDialog) {
            bClipShown = pDialog->findChild<QRadioButton*>("radioButtonClip")->isChecked();
            qobject_cast<QLineEdit*>(tv::GetDlgItem(pDialog, CRotateDlg::IDC_ANGLE))->setText(c.pszTyped);
            pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_TRUE(bClipShown);
        EXPECT_DOUBLE_EQ(dlg.m_fAngle, c.fAngle);
        EXPECT_EQ(dlg.m_nMode, CRotateDlg::MODE_CLIP);
    }

    // Has to exist before the dialog runs, so that the refusal's message is collected here.
    test::CapturedMessageBoxes messages;
    CRotateDlg dlg;
    bool bStayedOpen = false;
    const int nResult = RunModalDialog(dlg, "CRotateDlg", [&](TVQtDialog* pDialog) {
        qobject_cast<QLineEdit*>(tv::GetDlgItem(pDialog, CRotateDlg::IDC_ANGLE))->setText("12a");
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        // The refused OK leaves the dialog running, so the callback must still press Cancel to end
        // the modal loop.
        bStayedOpen = pDialog->isVisible();
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(nResult, IDCANCEL);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Please enter an real value");
    // The refused text leaves no partial value behind: the angle is still the initial 45, not 12.
    EXPECT_DOUBLE_EQ(dlg.m_fAngle, 45.0);
}

} // namespace
} // namespace tv
