/*
 * Checks the report shown after recognition: first its text, built from TRecogStatistics without
 * opening the form, then the form's buttons and check box. The expected lines come from the same
 * string table that the dialog uses, and one test also spells the text out, so that a wrong table
 * entry is noticed too. The dialog needs SetStatistics before BuildReport or a run.
 */
#include "Mac/MacMFC/QtDialog.h"
#include "Recognition/PageScoreBuilder.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "UI/SummaryAfterRecogDlg.h"

#include "../Mac/MacMFC/ModalDriver.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tv {
namespace {

// A line of the report, as the string table formats it.
CString ReportLine(UINT nID, int nFirst, int nSecond)
{
    // The meaning of nSecond depends on the line: pages for the systems found, the page number for
    // a ONE line, and the number of systems for a MANY line.
    CString strLine;
    strLine.Format(LoadFormatStringResource(nID).GetString(), nFirst, nSecond);
    return strLine;
}

// 12 systems on 3 pages; the largest (5 parts) once, on page 2; the
// smallest (2 parts) in 4 systems.
TRecogStatistics ReportExample()
{
    TRecogStatistics statistics;
    statistics.nLines = 12;
    statistics.nPages = 3;
    statistics.nMostStaves = 5;
    // A count of 1 selects the line that names the page; for a higher count the page is not
    // printed, so nLeastPage can stay 0.
    statistics.nMostCount = 1;
    statistics.nMostPage = 2;
    statistics.nLeastStaves = 2;
    statistics.nLeastCount = 4;
    statistics.nLeastPage = 0;
    return statistics;
}

// Finds a button of the box by its caption, which has to match exactly. As the result is returned,
// a miss is recorded as a failure and answered with null.
QPushButton* ReportButton(TVQtDialog* pDialog, const char* pszText)
{
    for (QAbstractButton* pButton : pDialog->findChild<QDialogButtonBox*>("buttonBox")->buttons()) {
        if (pButton->text() == pszText)
            return qobject_cast<QPushButton*>(pButton);
    }
    ADD_FAILURE() << pszText;
    return nullptr;
}

TEST(SummaryAfterRecogDlg, TheReportCountsSystemsAndNamesThePageOfAOneOffSystem)
{
    CSummaryAfterRecogDlg dlg;
    // The largest int, so that any real count is smaller than the start value.
    EXPECT_EQ(dlg.m_nSmallestParts, 2147483647) << "no smallest system before the counts";
    dlg.SetStatistics(ReportExample());
    const CString strExpected = ReportLine(IDS_REPORT_SYSTEMS_FOUND, 12, 3) + ReportLine(IDS_REPORT_LARGEST_ONE, 5, 2)
                              + ReportLine(IDS_REPORT_SMALLEST_MANY, 2, 4);
    EXPECT_EQ(dlg.BuildReport(), strExpected);
    // The framework's Format turns each "\r" into a line break.
    EXPECT_EQ(strExpected.ToQString().toStdString(), "Number of Systems Found = 12 system(s) found on 3 pages\n\n"
                                                     "Largest System Found = 5 part(s) found in 1 system on Page 2\n\n"
                                                     "Smallest System Found = 2 part(s) found in 4 systems\n\n");

    // A largest system found many times and a smallest found once.
    TRecogStatistics other = ReportExample();
    // nMostPage is still 2 from the example, but with a count of 3 the line has to print 3 systems
    // and no page.
    other.nMostCount = 3;
    other.nLeastCount = 1;
    other.nLeastPage = 3;
    dlg.SetStatistics(other);
    EXPECT_EQ(dlg.BuildReport(), ReportLine(IDS_REPORT_SYSTEMS_FOUND, 12, 3) + ReportLine(IDS_REPORT_LARGEST_MANY, 5, 3)
                                     + ReportLine(IDS_REPORT_SMALLEST_ONE, 2, 3));
}

TEST(SummaryAfterRecogDlg, EveryButtonReadsTheCheckBoxAndEndsWithItsResult)
{
    // Enter has to give the same result as "Open Tonvia file".
    const struct {
        const char* pszButton;   // null: Enter
        bool bTick;
        int nResult;
    } cases[] = {{"Open Image Editor", true, CSummaryAfterRecogDlg::RESULT_IMAGE_EDITOR},
                 {"Open Tonvia file", false, IDOK},
                 {"Open Super System", true, CSummaryAfterRecogDlg::RESULT_SUPER_SYSTEM},
                 {nullptr, true, IDOK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszButton != nullptr ? c.pszButton : "Enter");
        CSummaryAfterRecogDlg dlg;
        dlg.SetStatistics(ReportExample());
        // The label texts are copied out during the step, because the form is there to be read
        // only while the dialog runs.
        QString strShown;
        QString strAdvice;
        const int nResult = RunModalDialog(dlg, "CSummaryAfterRecogDlg", [&](TVQtDialog* pDialog) {
            strShown = pDialog->findChild<QLabel*>("summaryLabel")->text();
            strAdvice = pDialog->findChild<QLabel*>("infoLabel")->text();
            pDialog->findChild<QCheckBox*>("checkBox")->setChecked(c.bTick);
            // The key goes to the form and not to a button, so this also checks which button is
            // the default.
            if (c.pszButton != nullptr)
                ReportButton(pDialog, c.pszButton)->click();
            else
                QTest::keyClick(pDialog, Qt::Key_Return);
        });
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(dlg.m_nDoNotShowAgain, c.bTick ? 1 : 0);
        EXPECT_EQ(strShown, dlg.BuildReport().ToQString());
        EXPECT_EQ(strAdvice, LoadStringResource(IDS_RECOGNITION_REPORT_ADVICE).ToQString());
    }
}

} // namespace
} // namespace tv
