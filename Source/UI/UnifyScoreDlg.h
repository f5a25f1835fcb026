#pragma once
// "Zivez Iraze": what unifying a recognised score makes consistent (key and
// time signatures, clefs, spacing) and on what it is based, and whether the
// dialog opens by itself after every recognition.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

struct tagUnifyScoreOptions;

class CUnifyScoreDlg : public CDialog {
public:
    static constexpr UINT IDD = 157;
    static constexpr int IDC_UNIFY_KEYS = 1040;
    static constexpr int IDC_UNIFY_TIMES = 1041;
    static constexpr int IDC_UNIFY_CLEFS = 1042;
    static constexpr int IDC_UNIFY_SPACING = 1043;
    static constexpr int IDC_KEY_BASIS = 1056;
    static constexpr int IDC_SPACING_BASIS = 1058;
    static constexpr int IDC_PARSE_FOR_CHANGES = 1158;
    static constexpr int IDC_DO_NOT_LAUNCH = 1182;

    explicit CUnifyScoreDlg(CWnd* pParent = nullptr);
    ~CUnifyScoreDlg() override;

    // Runs the dialog over the options and the do-not-launch choice; on OK
    // the options hold the answer, and the choice in every case.
    static int Run(tagUnifyScoreOptions& options, BOOL& bDoNotLaunch);

    BOOL OnInitDialog() override;
    // 1040, 1042 or 1043 clicked: the controls are read and the dependent
    // choices follow their boxes.
    virtual void OnOptionsChanged();
    // The only reader of "Do not launch".
    virtual void OnDoNotLaunch();

    int m_bDoNotLaunch = 0;
    // The options record, in the order the unify operation reads it.
    int m_bUnifyKeys = 1;
    int m_bUnifyTimes = 0;
    int m_bUnifyClefs = 0;
    int m_bUnifySpacing = 0;
    int m_nKeyBasis = 1;
    int m_nSpacingBasis = 0;
    int m_bParseForChanges = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableDependents();
};

} // namespace tv
