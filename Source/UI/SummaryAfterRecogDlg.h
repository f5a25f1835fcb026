#pragma once
// "System Report": what a recognition run found, counted by systems and
// their parts, with three ways on. Wrongly joined or split systems show up
// as a largest or smallest system that the music does not have.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

struct TRecogStatistics;

class CSummaryAfterRecogDlg : public CDialog {
public:
    static constexpr UINT IDD = 281;
    static constexpr int IDC_DO_NOT_SHOW = 1187;
    static constexpr int IDC_REPORT = 1190;
    static constexpr int IDC_ADVICE = 1191;
    // The results besides IDOK ("Open Tonvia file") and IDCANCEL.
    static constexpr int RESULT_IMAGE_EDITOR = 3;
    static constexpr int RESULT_SUPER_SYSTEM = 4;

    explicit CSummaryAfterRecogDlg(CWnd* pParent = nullptr);

    // The counts of a run, in the order the report uses them.
    void SetStatistics(const TRecogStatistics& statistics);
    // The three report lines of the counts.
    CString BuildReport() const;

    BOOL OnInitDialog() override;
    // A button reads the check box, then ends the dialog with its result.
    void OnResultButton(int nResult);

    int m_nSystems = 0;
    int m_nPages = 0;
    int m_nLargestParts = 0;
    int m_nLargestCount = 0;
    int m_nLargestPage = 0;
    int m_nSmallestParts = 2147483647;
    int m_nSmallestCount = 0;
    int m_nSmallestPage = 0;
    int m_nDoNotShowAgain = 0;
    CString m_strReport;
    CString m_strAdvice;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
