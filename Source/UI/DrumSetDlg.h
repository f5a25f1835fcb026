#pragma once
// "Percussion map": which General MIDI drum each line and space position of
// a percussion staff of 1 to 5 lines stands for, one tab per line count,
// with templates to load, store and reset the map.

#include "Mac/MacMFC/Controls/TabCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Score/PercussionMap.h"
#include "Score/PercussionTemplates.h"
#include "UI/DrumStatic.h"

namespace tv {

class CDrumSetDlg : public CDialog {
public:
    static constexpr UINT IDD = 102;
    static constexpr int IDC_MAP = 1088;
    static constexpr int IDC_HINT = 1090;
    static constexpr int IDC_DEFAULT = 1024;
    static constexpr int IDC_LOAD_TEMPLATE = 1025;
    static constexpr int IDC_SAVE_TEMPLATE = 1026;
    static constexpr int IDC_TABS = 2015;
    static constexpr int IDC_TEMPLATE_NAME = 2189;

    // The default map, one line.
    CDrumSetDlg();
    ~CDrumSetDlg() override;

    // The editing context's runner: the map and line count in, the map
    // out on OK.
    static int Run(tagDrumSetDialog& drums);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The map control's notification 1 goes to OnMapChanged.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The paint frame draws through the map control.
    void AttachControls() override;

    // The control moves into the page shown and takes its line count; the
    // rows on both sides are kept.
    void OnTabChanged();
    // The user linked or unlinked a position: the name follows.
    void OnMapChanged();
    void OnDefault();
    void OnLoadTemplate();
    void OnSaveTemplate();

    // The caller's map, in and out.
    PercussionMap m_resultMap;
    // The map templates are matched against and stored from.
    PercussionMap m_templateMap;
    DrumSetTemplateList m_templates;
    CString m_strTemplateName;
    // In: the staff's number of lines.
    int m_nLines = 1;
    CDrumStatic m_drumStatic;
    CTabCtrl m_tabs;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The control's working row into the map's row of the control's lines.
    void TakeWorkingRow(PercussionMap& map) const;
};

} // namespace tv
