/*
 * Checks the report that follows a recognition: when it shows, what its check box changes, and
 * that a document brings it up once. A document subclass marks itself as recognised with known
 * statistics, and OnShownAfterOpening then starts the tasks under test. The report is modal, so
 * the object that answers it must exist before that call, which returns after the report has
 * closed. The tests work on a shared application object, so the fixture saves the settings it
 * touches and puts them back.
 */
#include "Mac/MacMFC/QtDialog.h"
#include "Recognition/PageScoreBuilder.h"
#include "Score/Pagging/ScoreContext.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"
#include "UI/SummaryAfterRecogDlg.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using apptest::PreparedApp;

// A document just recognised, owned by the test.
class AfterRecognitionDoc : public CTonvia4Doc {
public:
    AfterRecognitionDoc()
    {
        // The tests hold these documents as locals, so the framework must not delete them when
        // they close.
        m_bAutoDelete = FALSE;
        SetFromRecognition(true);
        TRecogStatistics statistics;
        statistics.nLines = 4;
        statistics.nPages = 1;
        SetRecognitionStatistics(statistics);
    }
};

// Answers the System Report with a button, the check box ticked or not,
// and counts the reports shown.
class SystemReportAnswer {
public:
    SystemReportAnswer(const char* pszButton, bool bTick)
        : m_driver([this, pszButton, bTick](TVQtDialog* pDialog) {
              if (pDialog->objectName() != "CSummaryAfterRecogDlg")
                  return false;
              ++m_nShown;
              m_strReport = pDialog->findChild<QLabel*>("summaryLabel")->text();
              pDialog->findChild<QCheckBox*>("checkBox")->setChecked(bTick);
              for (QAbstractButton* pButton : pDialog->findChild<QDialogButtonBox*>("buttonBox")->buttons()) {
                  if (pButton->text() == pszButton)
                      pButton->click();
              }
              return true;
          })
    {
    }
    int Shown() const { return m_nShown; }
    const QString& Report() const { return m_strReport; }

private:
    int m_nShown = 0;
    QString m_strReport;
    // Declared last on purpose: members are built in order of declaration and destroyed in
    // reverse, so the count and the text exist for as long as the driver can call the lambda that
    // writes them.
    ModalDriver m_driver;
};

// The report's setting comes back at the end; the unification and Save As
// that follow it are off.
class AfterRecognitionTest : public testing::Test {
protected:
    AfterRecognitionTest() : m_app(PreparedApp())
    {
        for (const UINT nProperty : AFTER_RECOGNITION_SETTINGS)
            m_kept.push_back(m_app.GetVisibleBool(nProperty));
        m_app.SetVisibleBool(CScoreContext::PROPERTY_UNIFY_AFTER_RECOGNITION, false);
        m_app.SetVisibleBool(PROPERTY_SAVE_AS_AFTER_RECOGNITION, false);
    }
    ~AfterRecognitionTest() override
    {
        for (size_t i = 0; i < m_kept.size(); ++i)
            m_app.SetVisibleBool(AFTER_RECOGNITION_SETTINGS[i], m_kept[i]);
    }

    // The constructor fills m_kept in this order and the destructor reads it back by the same
    // index, so a setting added here is saved and restored without further code.
    static constexpr UINT AFTER_RECOGNITION_SETTINGS[] = {PROPERTY_SHOW_RECOGNITION_REPORT,
                                                          CScoreContext::PROPERTY_UNIFY_AFTER_RECOGNITION,
                                                          PROPERTY_SAVE_AS_AFTER_RECOGNITION};
    CTonvia4App& m_app;
    std::vector<bool> m_kept;
};

TEST_F(AfterRecognitionTest, TheReportShowsOnceAndItsCheckBoxSwitchesItOff)
{
    m_app.SetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT, true);
    AfterRecognitionDoc document;
    SystemReportAnswer answer("Open Image Editor", true);
    ModalFailSafe failSafe;
    // Runs the report to its end before returning. Its text must carry the constructor's
    // statistics: nLines 4 and nPages 1 give "4 system(s) found on 1 pages".
    document.OnShownAfterOpening();
    EXPECT_EQ(answer.Shown(), 1);
    EXPECT_TRUE(answer.Report().startsWith("Number of Systems Found = 4 system(s) found on 1 pages"));
    EXPECT_TRUE(document.AreAfterRecognitionTasksDone());
    EXPECT_FALSE(m_app.GetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT));
    // Done once: showing the document again runs nothing.
    m_app.SetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT, true);
    document.OnShownAfterOpening();
    EXPECT_EQ(answer.Shown(), 1);
    EXPECT_FALSE(failSafe.Fired());
}

TEST_F(AfterRecognitionTest, ASecondPaneShownWhileTheReportIsOpenShowsNoSecondReport)
{
    m_app.SetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT, true);
    AfterRecognitionDoc document;
    int nShown = 0;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CSummaryAfterRecogDlg")
            return false;
        ++nShown;
        // The other pane's first task, while this report is open.
        document.OnShownAfterOpening();
        // Ends the report without touching its check box or buttons. The nested call above has
        // returned by now, so a second report would already have raised nShown to 2.
        pDialog->GetOwner()->EndDialog(IDOK);
        return true;
    });
    ModalFailSafe failSafe;
    document.OnShownAfterOpening();
    EXPECT_EQ(nShown, 1);
    EXPECT_FALSE(failSafe.Fired());
}

TEST_F(AfterRecognitionTest, WithoutTheSettingOrARecognitionNoReportShows)
{
    SystemReportAnswer answer("Open Tonvia file", false);
    {
        m_app.SetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT, false);
        AfterRecognitionDoc document;
        document.OnShownAfterOpening();
        // The tasks count as done even though the setting suppressed the report; for a document
        // that was not recognised, below, they stay undone.
        EXPECT_TRUE(document.AreAfterRecognitionTasksDone());
    }
    {
        m_app.SetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT, true);
        AfterRecognitionDoc document;
        document.SetFromRecognition(false);
        document.OnShownAfterOpening();
        EXPECT_FALSE(document.AreAfterRecognitionTasksDone());
    }
    {
        // Unticked, the setting stays on.
        AfterRecognitionDoc document;
        document.OnShownAfterOpening();
        EXPECT_TRUE(m_app.GetVisibleBool(PROPERTY_SHOW_RECOGNITION_REPORT));
    }
    // One answer object spans the three blocks: the first two add nothing and the third adds the
    // single report, since the setting was switched on in the second block.
    EXPECT_EQ(answer.Shown(), 1);
}

} // namespace
} // namespace tv
