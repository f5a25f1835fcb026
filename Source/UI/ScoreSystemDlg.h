#pragma once
// "System Manager": the staff line-up of the current part seen from the
// current system. Which staves show here, from here on or in the whole
// part, which voices stay, the staves' names, abbreviations, templates and
// voice programs are collected and written as one "System manager changes"
// step; inserting and removing a staff are steps of their own at once.
// "Apply to New" leaves the score alone: the opener makes a document from a
// copy of the part and applies the changes there (ApplyToNewPart).

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "UI/ScorePrevNextDialog.h"
#include "UI/ScrollListBox.h"
#include "UI/StaffEntryList.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tv {

class COperationManager;
class CPart;
class CScore;

class CScoreSystemDlg : public CScorePrevNextDialog {
public:
    static constexpr UINT IDD = 141;
    static constexpr int IDC_INSERT_ABOVE = 1024;
    static constexpr int IDC_INSERT_BELOW = 1025;
    static constexpr int IDC_REMOVE = 1026;
    static constexpr int IDC_APPLY_TO_NEW = 1027;
    static constexpr int IDC_APPLY = 1028;
    static constexpr int IDC_ROW_CHECK = 1040;   // + row: a row's check box changed
    static constexpr int IDC_VOICE_CHECK = 1048;   // + voice 0 .. 3
    static constexpr int IDC_APPLY_VISIBILITY = 1052;
    static constexpr int IDC_APPLY_NAMES = 1053;
    static constexpr int IDC_APPLY_VOICES = 1054;
    static constexpr int IDC_STAFF_LIST = 1120;
    static constexpr int IDC_CONTROLLING_SYSTEM = 1136;
    static constexpr int IDC_DUMMY_COMBO = 1137;
    static constexpr int IDC_APPLY_TO = 1138;
    static constexpr int IDC_PART_NAME = 1139;
    static constexpr int IDC_VOICE_EDITOR = 1140;
    static constexpr int IDC_DUMMY_EDIT = 1152;
    static constexpr int IDC_ABBREVIATION = 1153;
    static constexpr int IDC_LIST_SCROLL = 1168;
    static constexpr int IDC_INSTRUMENT_TEMPLATES = 2012;
    static constexpr int IDC_FORMAT_SCORE = 2187;
    static constexpr int IDC_ADD_PART = 2188;
    // The dialog's end that asks the opener for a new document.
    static constexpr int RESULT_APPLY_TO_NEW = 6;
    // Application properties: the data-loss warning shows; the add-part
    // notice shows.
    static constexpr UINT PROPERTY_WARN_DATA_LOSS = 770;
    static constexpr UINT PROPERTY_ADD_PART_NOTICE = 539;
    // The application flag set while changes are written.
    static constexpr UINT APP_FLAG_APPLYING = 0x10;
    // Controlling systems (combo index) and their codes.
    static constexpr int SYSTEM_ACTIVE = 0;
    static constexpr int SYSTEM_SUPER = 1;
    static constexpr int CODE_ACTIVE = 128;
    static constexpr int CODE_SUPER = 8;
    // Apply-to codes by combo index 0 .. 4.
    static constexpr int APPLY_SYSTEM = 128;
    static constexpr int APPLY_FOLLOWING = 4;
    static constexpr int APPLY_PART_MEASURES = 32;
    static constexpr int APPLY_SUPER_SYSTEM = 8;
    static constexpr int APPLY_ALL = 16;
    static constexpr std::array<int, 5> APPLY_CODES = {APPLY_SYSTEM, APPLY_FOLLOWING, APPLY_PART_MEASURES,
                                                       APPLY_SUPER_SYSTEM, APPLY_ALL};
    // Row flags.
    static constexpr BYTE ROW_CHECKED = 0x01;
    static constexpr BYTE ROW_OTHER_PART = 0x10;
    static constexpr BYTE ROW_LOCKED = 0x20;
    // List columns: before the name, name, abbreviation, voices 1 to 4.
    static constexpr int COLUMN_NAME = 1;
    static constexpr int COLUMN_ABBREVIATION = 2;
    static constexpr int COLUMN_FIRST_VOICE = 3;
    // Names longer than this are abbreviated to one less and ".".
    static constexpr int ABBREVIATION_LENGTH = 15;
    static constexpr int VOICES = 4;
    static constexpr int MAX_STAVES = CStaffEntryList::MAX_STAVES;

    // Takes the one-shot "Add Part" request (SetSystemManagerAddPartRequest).
    explicit CScoreSystemDlg(CWnd* pParent = nullptr);
    ~CScoreSystemDlg() override;

    // The score view's runner: the dialog on the context; with the end
    // "Apply to New" the changes go to the first part of the score the
    // maker answers (no history), none when it answers null.
    static int Run(CScoreContext& context, const std::function<CScore*()>& makeNewScore);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // CScorePrevNextDialog.
    void BeginCellEdit(CWnd* pParent, int nID, const RECT& rect) override;
    BOOL PrepareStep() override;
    void ReloadFromContext() override;
    void ApplyChanges() override;

    virtual void OnInsertAbove();
    virtual void OnInsertBelow();
    virtual void OnRemove();
    virtual void OnApplyToNew();
    virtual void OnControllingSystemChanged();
    virtual void OnApplyToChanged();
    // Either combo box takes the focus: an open editor is committed.
    virtual void OnApplyToFocus();
    virtual void OnControllingSystemFocus();
    virtual void ShowAddPartNotice();
    virtual void OnRowCheckToggled(int nRow);
    virtual void OnVoiceCheckClicked(int nVoice);
    virtual void OnApplyOptionClicked(int nID);
    virtual void OnAddPart();
    virtual void OnFormatScore();

    // The list's columns follow the header labels.
    void UpdateTabStops();
    // Writes the pending changes: an open editor is only committed (FALSE).
    // A visibility apply without a checked staff is refused (message 167).
    // With bConfirm a possible loss of notes asks first: "OK-New" answers
    // TRUE with *pResult 6 and the score unchanged, Cancel FALSE.
    BOOL ApplyOrCommit(BOOL bConfirm, int* pResult);
    // The changes applied to a part of a new document through a manager
    // without history; with visibility on, the part's staves get the
    // standard spacing and every line keeps its width.
    void ApplyToNewPart(COperationManager* pManager, CPart* pPart);

    // Working state, read by tests as well.
    int m_nApplyVisibility = 0;
    int m_nApplyNames = 0;
    int m_nApplyVoices = 0;
    int m_nControllingSystem = SYSTEM_ACTIVE;
    int m_nApplyTo = 4;
    CString m_strPartName;
    CString m_strAbbreviation;
    std::array<int, VOICES> m_voiceChecks{};
    int m_nEditorID = 0;
    CStaffEntryList m_lineEntries;
    CStaffEntryList m_activeEntries;
    CStaffEntryList m_partEntries;
    int m_nApplyToAll = 0;
    int m_nEntryCount = 0;
    std::array<int, MAX_STAVES> m_superVisibility{};
    std::array<int, MAX_STAVES> m_activeVisibility{};
    std::array<std::array<int, VOICES>, MAX_STAVES> m_voiceKeep{};
    int m_nSuperMode = 0;
    // Voices with notes by regular staff: in the current line, in the part.
    std::array<std::array<int, VOICES>, MAX_STAVES> m_lineVoiceUse{};
    std::array<std::array<int, VOICES>, MAX_STAVES> m_partVoiceUse{};
    int m_nDataLoss = 0;
    int m_nPartIndex = 0;
    // Visibility, names, voices editable; Insert Above, Insert Below,
    // Remove allowed.
    std::array<int, 6> m_permissions{};
    std::array<int, MAX_STAVES> m_startPositions{};
    tagListCell m_editedCell;
    std::vector<BYTE> m_rowFlags;
    int m_nFirstRow = 0;
    int m_nRowCount = 0;
    std::array<CString, 256> m_instrumentNames;
    int m_bReady = 0;

    CCheckScrollListBox m_list;
    CScrollBar m_scrollBar;
    std::array<CButton, VOICES> m_voiceButtons;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    int ApplyCode() const { return APPLY_CODES[static_cast<size_t>(std::clamp(m_nApplyTo, 0, 4))]; }
    bool IsSuper() const { return m_nControllingSystem == SYSTEM_SUPER; }
    std::array<int, MAX_STAVES>& CurrentVisibility() { return IsSuper() ? m_superVisibility : m_activeVisibility; }
    CStaffEntryList& CurrentEntries() { return IsSuper() ? m_partEntries : m_activeEntries; }
    bool IsEditorOpen() const;
    bool IsCurrentPartRow(int nRow) const;
    // Working state: loading, list rows, rules and buttons.
    void LoadEntries(BOOL bReload);
    void FillInstrumentNames();
    int CountListRows() const;
    void InitRowFlags();
    void FillList();
    CString FormatRowText(int nPos, BOOL bWithVoices) const;
    void RewriteRow(int nRow);
    void ApplyControllingSystem();
    void UpdateEditRules();
    void RefreshRowStates();
    void UpdateApplyButtons();
    void UpdateStaffButtons();
    void UpdateVoiceChecks();
    void SyncApplyOptions();
    void ReadApplyOptions();
    int ComboIndex(int nID);
    void EnableControl(int nID, BOOL bEnable);
    void RestoreListPosition(int nSelected);
    // Cell editing.
    void BeginCellEditAtCursor();
    void CommitPartNameEdit();
    void ApplyNameChoice(const CString& strName);
    void FillPartNameEditor();
    // Hides the open editor; its value is taken only by CommitOpenEditor.
    void CloseCellEditor();
    // Apply (ScoreSystemDlgApply.cpp).
    void CommitOpenEditor();
    BOOL HasCheckedRow() const;
    void ApplyNamesAndVoices(COperationManager* pManager, CPart* pPart);
    void ApplyLineVisibility(COperationManager* pManager, BOOL bFromHere);
    void ApplyPartVisibility(COperationManager* pManager, CPart* pPart);
    // The voice keep flags of the entries as the model's table of staff
    // indexes; an ossia staff keeps its voices.
    void MakeKeepTable(CPart* pPart, std::array<std::array<int, VOICES>, MAX_STAVES>& table) const;
    void InsertStaff(int nRegular);
    void RemoveSelectedStaff();
    void FinishStaffChange();
    COperationManager* GetManager() const;
    CScore* GetScore() const;

    int m_nScrollPos = 0;
    std::shared_ptr<CScoreSystemDlg*> m_pSelf;
};

} // namespace tv
