/*
 * Runs the colour and font dialogs modally and checks what they show, return and write back, then
 * checks that the print dialogs keep their records without showing anything. DoModal blocks, so a
 * driver has to be in place before the call; its callback receives the running Qt dialog and
 * accepts, rejects or closes it. The fail-safe in these tests must not have fired by the end.
 */
#include "Mac/MacMFC/CommonDialog.h"

#include "Mac/MacMFC/ColorDialog.h"
#include "Mac/MacMFC/FontDialog.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/PrintDialog.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "ModalDriver.h"
#include "../../TestWinApp.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tv {
namespace {

TEST(ColorDialog, OpensAtTheColourAndGivesItBack)
{
    // A colour value holds red in its lowest byte, then green, then blue: 0x000080FF is red 0xFF =
    // 255, green 0x80 = 128 and blue 0.
    CColorDialog dialog(0x000080FF);
    ModalFailSafe failSafe;
    QColor shown;
    ModalDriverOf<QColorDialog> driver([&](QColorDialog* pDialog) {
        shown = pDialog->currentColor();
        pDialog->accept();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, QColor(255, 128, 0, 255));
    EXPECT_EQ(dialog.GetColor(), 0x000080FFu);

    ModalDriverOf<QColorDialog> cancel([&](QColorDialog* pDialog) {
        pDialog->reject();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(failSafe.Fired());
}

// Builds a record whose other fields are zero, so that records can be compared byte for byte. A
// negative height is the character height in pixels, without internal leading.
LOGFONT MakeLogFont(LONG lHeight, const char* lpszFace = "DejaVu Sans", LONG lWeight = FW_NORMAL, BYTE bItalic = 0)
{
    LOGFONT lf{};
    lf.lfHeight = lHeight;
    lf.lfWeight = lWeight;
    lf.lfItalic = bItalic;
    std::strcpy(lf.lfFaceName, lpszFace);
    return lf;
}

TEST(FontDialog, OpensAtTheFontsPointSizeAndWritesTheChoiceBack)
{
    // Accepted unchanged, every font comes back as it went in, also where
    // the family names its plain style "Book" or slants as "Oblique".
    const LOGFONT fonts[] = {
        MakeLogFont(-16),
        MakeLogFont(-16, "DejaVu Sans", 700, 1),
        MakeLogFont(-12, "Liberation Sans", FW_NORMAL, 1),
        MakeLogFont(-24, "DejaVu Serif", 700),
    };
    for (const LOGFONT& start : fonts) {
        SCOPED_TRACE(start.lfFaceName + std::to_string(start.lfWeight) + (start.lfItalic ? " italic" : ""));
        LOGFONT lf = start;
        CFontDialog dialog(&lf);
        ASSERT_EQ(dialog.logicalDpiY(), 96) << "the sizes below are those of a 96-dpi screen";
        // The dialog keeps the caller's pointer, not a copy, so the record must outlive it.
        EXPECT_EQ(dialog.m_cf.lpLogFont, &lf);
        EXPECT_EQ(dialog.m_cf.Flags, CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT);
        EXPECT_EQ(dialog.m_cf.lpszStyle, dialog.m_szStyleName);

        ModalFailSafe failSafe;
        double fShownPoints = 0;
        ModalDriverOf<QFontDialog> driver([&](QFontDialog* pDialog) {
            fShownPoints = pDialog->currentFont().pointSizeF();
            pDialog->accept();
            return true;
        });
        // The dialog must already have taken the start font when it was constructed: it still
        // opens at the right size below, and the cleared height is filled in again on OK.
        lf.lfHeight = 0;   // the choice, not the start, comes back
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Pixels become points at 72 to the inch: a height of -16 on a 96-dpi screen is 16 * 72 /
        // 96 = 12 points.
        EXPECT_DOUBLE_EQ(fShownPoints, -start.lfHeight * 72.0 / 96);
        EXPECT_EQ(lf.lfHeight, start.lfHeight);
        EXPECT_EQ(lf.lfWeight, start.lfWeight);
        EXPECT_EQ(lf.lfItalic, start.lfItalic);
        EXPECT_STREQ(lf.lfFaceName, start.lfFaceName);
        EXPECT_FALSE(failSafe.Fired());
    }
}

TEST(FontDialog, WithoutAFontTheChoiceGoesIntoItsOwnRecord)
{
    CFontDialog dialog(nullptr, 0x1);
    EXPECT_EQ(dialog.m_cf.lpLogFont, &dialog.m_lf);
    // Without a start font CF_INITTOLOGFONTSTRUCT is missing, while the hook flag is still added
    // to the caller's own flags.
    EXPECT_EQ(dialog.m_cf.Flags, 0x1 | CF_ENABLEHOOK);
    EXPECT_EQ(dialog.m_cf.lStructSize, sizeof(CHOOSEFONT));
    ModalFailSafe failSafe;
    ModalDriverOf<QFontDialog> driver([&](QFontDialog* pDialog) {
        QFont font("DejaVu Sans");
        font.setPointSize(9);
        pDialog->setCurrentFont(font);
        pDialog->accept();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The 9 points chosen above are 9 * 96 / 72 = 12 pixels, stored as a negative height.
    EXPECT_EQ(dialog.m_lf.lfHeight, -12);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(FontDialog, ACancelledOrClosedDialogLeavesTheFontAlone)
{
    const LOGFONT before = MakeLogFont(-16);
    LOGFONT lf = before;
    CFontDialog dialog(&lf);
    ModalFailSafe failSafe;
    ModalDriverOf<QFontDialog> cancel([&](QFontDialog* pDialog) {
        QFont font = pDialog->currentFont();
        // Changes the selection before rejecting, so that a wrong write-back would show up in the
        // record.
        font.setPointSize(20);
        pDialog->setCurrentFont(font);
        pDialog->reject();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(std::memcmp(&lf, &before, sizeof lf), 0);

    // The application closes the running one, through either entry.
    for (bool bThroughApplication : {false, true}) {
        BOOL bClosed = FALSE;
        ModalDriverOf<QFontDialog> close([&](QFontDialog*) {
            if (bThroughApplication) {
                CTestWinApp::Get()->CloseModalCommonDialog();
                // This entry reports no result, so the flag is set by hand; the IDCANCEL from
                // DoModal shows that the dialog did close.
                bClosed = TRUE;
            } else {
                bClosed = CloseRunningFontDialog();
            }
            return true;
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(bClosed);
        EXPECT_EQ(std::memcmp(&lf, &before, sizeof lf), 0);
    }
    EXPECT_FALSE(failSafe.Fired());

    // With none running there is nothing to close.
    EXPECT_TRUE(CloseRunningFontDialog());
    CTestWinApp::Get()->CloseModalCommonDialog();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PrintDialog, KeepsItsRecordAndNeverRuns)
{
    CWnd parent;
    CPrintDialog print(FALSE, PD_NOPAGENUMS | PD_RETURNIC, &parent);
    EXPECT_EQ(print.m_pd.lStructSize, sizeof(PRINTDLG));
    // PD_RETURNIC was passed but PD_RETURNDC is stored in its place, along with the two hook
    // flags.
    EXPECT_EQ(print.m_pd.Flags, PD_NOPAGENUMS | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_RETURNDC);
    EXPECT_EQ(print.m_nIDHelp, AFX_IDD_PRINT);
    EXPECT_NE(print.m_pd.lpfnPrintHook, nullptr);
    EXPECT_NE(print.m_pd.lpfnSetupHook, nullptr);
    EXPECT_EQ(print.m_pd.hDevMode, nullptr);
    // No driver is installed here, so a dialog that really opened would have nobody to close it.
    EXPECT_EQ(print.DoModal(), 0);
    EXPECT_EQ(print.m_hWnd, nullptr);

    const CPrintDialog setup(TRUE);
    // A set-up dialog gets PD_PRINTSETUP where the print dialog above got PD_RETURNDC; both get
    // the hook flags.
    EXPECT_EQ(setup.m_pd.Flags, 0x14000Cu | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_PRINTSETUP);
    EXPECT_EQ(setup.m_nIDHelp, AFX_IDD_PRINTSETUP);

    // The set-up dialog works on the print dialog's record.
    const std::unique_ptr<CPrintDialog> pAttached = print.AttachOnSetup();
    // Comparing addresses shows that the record is shared, not copied, so the print dialog must
    // outlive the attached one.
    EXPECT_EQ(&pAttached->m_pd, &print.m_pd);
    EXPECT_EQ(pAttached->m_pParentWnd, &parent);
    EXPECT_EQ(pAttached->m_nIDHelp, AFX_IDD_PRINTSETUP);
    EXPECT_EQ(pAttached->m_hWnd, nullptr);
    print.OnPrintSetup();
}

TEST(PrintDialog, TheApplicationsPrintSetUpShowsNothing)
{
    int nBoxes = 0;
    // Counts any message box and answers it, so an unexpected one fails the test instead of
    // waiting for a click.
    SetMessageBoxHook([&](QMessageBox&) {
        ++nBoxes;
        return QMessageBox::Ok;
    });
    const qsizetype nWindows = QApplication::topLevelWidgets().size();
    CTestWinApp::Get()->OnFilePrintSetup();
    // Lets queued events run before counting, so that a window opened with a delay is noticed as
    // well.
    QApplication::processEvents();
    // The hook refers to the local counter, so it must be removed before this function returns.
    SetMessageBoxHook({});
    EXPECT_EQ(nBoxes, 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), nWindows);
}

} // namespace
} // namespace tv
