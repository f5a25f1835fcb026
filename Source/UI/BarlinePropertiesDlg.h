#pragma once
// "Measure Properties" of a barline: how the bar to its right plays, the
// page layout at it, its visibility, how often the section it opens is
// played, and a split of the line of music there. The opener fills the
// members, including which parts are offered, and records the answer.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

struct tagBarlineDialog;

class CBarlinePropertiesDlg : public CDialog {
public:
    static constexpr UINT IDD = 342;
    static constexpr int IDC_PLAYBACK = 2036;
    static constexpr int IDC_PLAYBACK_LABEL = 2092;
    static constexpr int IDC_PLAYBACK_NOTE = 2093;
    static constexpr int IDC_PAGE_LAYOUT = 2037;
    static constexpr int IDC_INVISIBLE = 1158;
    static constexpr int IDC_REPEAT_LABEL = 2091;
    static constexpr int IDC_REPEAT = 2047;
    static constexpr int IDC_SPLIT = 1182;
    // "2 (Default)" to "8".
    static constexpr int REPEAT_ITEM_COUNT = 7;

    explicit CBarlinePropertiesDlg(CWnd* pParent = nullptr);
    ~CBarlinePropertiesDlg() override;

    // Runs the dialog over the editing context's record; on OK it holds the
    // answer.
    static int Run(tagBarlineDialog& barline);

    BOOL OnInitDialog() override;

    // 0 "Current Time Signature", 1 "As written".
    int m_nPlayback = 0;
    // 0 default, 1 page break here, 2 never break the line here.
    int m_nPageLayout = 0;
    int m_nInvisible = 0;
    int m_nSplit = 0;
    int m_nSplitAllowed = 1;
    int m_nRepeatAllowed = 0;
    int m_nPlaybackAllowed = 1;
    // 0 to 6 for 2 to 8 plays. A count the list lacks shows no item and
    // comes back as it was given.
    int m_nRepeatIndex = 0;

    CButton m_checkSplit;
    CComboBox m_comboRepeat;
    CComboBox m_comboPlayback;
    CStatic m_staticRepeat;
    CStatic m_staticPlayback;
    CStatic m_staticPlaybackNote;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
