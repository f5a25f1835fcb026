#pragma once
// The new-score dialog: title, composer, part name, a system type from the
// built-in system templates or a custom one, the page layouts and the
// tempo of a new score, or (run for a new part) the line-up of a part to
// insert. It only collects values; the caller builds from its results.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/NewRirSettings.h"
#include "Score/ScorePageList.h"
#include "Score/SystemTemplateList.h"

#include <array>

namespace tv {

class CScore;

class CNewRirDlg : public CDialog {
public:
    static constexpr UINT IDD = 153;
    static constexpr int IDC_CLEFS = 1040;
    static constexpr int IDC_SHOW_TITLE = 1050;
    static constexpr int IDC_SHOW_COMPOSER = 1051;
    static constexpr int IDC_TYPE_LABEL = 1088;
    static constexpr int IDC_SYSTEM_TYPE = 1136;
    static constexpr int IDC_STAVES = 1152;
    static constexpr int IDC_SYSTEMS = 1153;
    static constexpr int IDC_STAFF_SPACING = 1154;
    static constexpr int IDC_SYSTEM_SPACING = 1155;
    static constexpr int IDC_LINE_SPACING = 1156;
    static constexpr int IDC_MEASURES = 1157;
    static constexpr int IDC_TITLE = 1162;
    static constexpr int IDC_COMPOSER = 1163;
    static constexpr int IDC_PART_NAME = 1164;
    // Each spin is 16 above its edit: 1168 staves ... 1173 measures.
    static constexpr int SPIN_OFFSET = 16;
    static constexpr int IDC_PAGE_SETUP = 1024;
    static constexpr int IDC_TEMPO = 1025;
    static constexpr int TYPE_COUNT = 18;
    static constexpr int MODE_NEW_PART = 0;
    static constexpr int MODE_NEW_SCORE = 1;

    // Reads the system templates; the settings take the dialog's starting
    // values and the page list the application's paper and orientation.
    explicit CNewRirDlg(CWnd* pParent = nullptr);
    ~CNewRirDlg() override;

    // File New: every system type, title and composer editable.
    int DoModal() override;
    // Insert part: the types offered for parts; title, composer and tempo
    // disabled, showing the score's when one is given.
    int RunForNewPart(const CScore* pScore);
    // The insert-part commands' run: no score given; on OK the results go
    // into the three records.
    static int RunNewPart(CNewRirSettings& settings, CSystemTemplate& lineUp, CScorePageList& pageList);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSystemTypeChanged();
    // Fills the numeric fields, the clefs and keys from template t for the
    // page list's paper (unless t is the custom type and not refilling) and
    // enables the fields for the custom type only.
    void ApplyPreset(int t, BOOL bRefill);
    void OnPageSetup();
    void OnTempo();

    // Results, read after IDOK.
    CSystemTemplateList m_templates;
    CNewRirSettings m_settings;
    CSystemTemplate m_description;
    CScorePageList m_pageList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The template of the selected list item: in new-part mode the n-th
    // type offered for parts; nFallback when none is.
    int TemplateOfSelection(int nSelection, int nFallback) const;
    void LoadCustomFields();
    void EnableCustomFields(bool bEnable);
    // Writes the members into the form without the list's change handling.
    void ShowFields();
    // For the custom type: the staff data of the template its staff count
    // names, for as many staves as asked.
    void FillCustomDescription();

    std::array<CSpinButtonCtrl, 6> m_spins;
    int m_nMode = MODE_NEW_SCORE;
    std::array<int, TYPE_COUNT> m_partFlags{};
    bool m_bShowing = false;
};

} // namespace tv
