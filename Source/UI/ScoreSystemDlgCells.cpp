// The System Manager's in-place editors over the staff list's cells.

#include "UI/ScoreSystemDlg.h"

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Score.h"
#include "Score/Staff.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace tv {

namespace {

// Null stands for a missing control as well as for one that is not a combo box.
QComboBox* SystemDlgCombo(CWnd* pControl)
{
    return pControl != nullptr ? qobject_cast<QComboBox*>(pControl->m_hWnd) : nullptr;
}

// The name text trimmed at both ends.
CString TrimmedText(const CString& strText)
{
    CString strTrimmed = strText;
    strTrimmed.TrimLeft();
    strTrimmed.TrimRight();
    return strTrimmed;
}

} // namespace

void CScoreSystemDlg::BeginCellEditAtCursor()
{
    RECT rect{};
    HitTestCell(&m_list, &m_editedCell, &rect, TRUE);
    const int nRow = m_list.GetCurSel();
    if (nRow < 0 || !IsCurrentPartRow(nRow))
        return;
    // With the active system in control, a staff must be checked to be edited; with the super
    // system, unchecked staves can be edited too.
    if (m_nControllingSystem == SYSTEM_ACTIVE && (m_rowFlags[static_cast<size_t>(nRow)] & ROW_CHECKED) == 0)
        return;
    UpdateStaffButtons();
    const int nPos = nRow - m_nFirstRow;
    // From here on the cell's row is a position in m_partEntries, no longer a list row. The commit
    // methods index with it directly, and CloseCellEditor adds m_nFirstRow to get back to the
    // list.
    m_editedCell.nRow = nPos;
    int nEditor = 0;
    const int nColumn = m_editedCell.nColumn;
    if (nColumn == COLUMN_NAME && m_permissions[1] != 0) {
        // m_bReady stays 0 while the combo box is being refilled, and is set again before the
        // editor opens.
        m_bReady = 0;
        FillPartNameEditor();
        m_bReady = 1;
        m_strPartName = m_partEntries[nPos].strName;
        nEditor = IDC_PART_NAME;
    } else if (nColumn == COLUMN_ABBREVIATION && m_permissions[1] != 0) {
        m_strAbbreviation = m_partEntries[nPos].strAbbreviation;
        nEditor = IDC_ABBREVIATION;
    } else if (nColumn >= COLUMN_FIRST_VOICE && nColumn < COLUMN_FIRST_VOICE + VOICES && m_permissions[2] != 0) {
        // Columns 3 to 6 become voices 0 to 3.
        const int nVoice = nColumn - COLUMN_FIRST_VOICE;
        const auto& use = IsSuper() ? m_partVoiceUse : m_lineVoiceUse;
        const int r = m_partEntries[nPos].pStaff->GetRegularIndex();
        // A voice without notes opens no editor. What counts is the whole part for the super
        // system, but just the current line for the active one.
        if (r >= 0 && r < MAX_STAVES && use[static_cast<size_t>(r)][static_cast<size_t>(nVoice)] != 0) {
            if (QComboBox* pVoices = SystemDlgCombo(GetDlgItem(IDC_VOICE_EDITOR))) {
                pVoices->clear();
                // The names come from the upper half of the table, so the combo index is the
                // program number itself: index 5 shows m_instrumentNames[133].
                for (int i = 128; i < 256; ++i)
                    pVoices->addItem(m_instrumentNames[static_cast<size_t>(i)].ToQString());
                pVoices->setCurrentIndex(m_partEntries.GetVoiceProgram(nPos, nVoice));
            }
            nEditor = IDC_VOICE_EDITOR;
        }
    }
    if (nEditor != 0 && UpdateData(FALSE)) {
        // The list holds one spelling of names that differ only in case, so the entry's exact text
        // is set on its own.
        if (nEditor == IDC_PART_NAME) {
            if (QComboBox* pName = SystemDlgCombo(GetDlgItem(IDC_PART_NAME)))
                pName->setEditText(m_strPartName.ToQString());
        }
        BeginCellEdit(nullptr, nEditor, rect);
    }
}

void CScoreSystemDlg::BeginCellEdit(CWnd* pParent, int nID, const RECT& rect)
{
    // Set before the base class opens the editor, so the ID is already known when RefreshRowStates
    // runs and when CloseCellEditor later hides it.
    m_nEditorID = nID;
    CScorePrevNextDialog::BeginCellEdit(pParent, nID, rect);
    EnableControl(IDC_APPLY, FALSE);
    EnableControl(IDC_APPLY_TO_NEW, FALSE);
    // OK and Cancel stay usable because both act on the open editor first: OK commits it, Cancel
    // drops it.
    EnableControl(IDOK, TRUE);
    EnableControl(IDCANCEL, TRUE);
    RefreshRowStates();
}

void CScoreSystemDlg::FillPartNameEditor()
{
    QComboBox* pName = SystemDlgCombo(GetDlgItem(IDC_PART_NAME));
    if (pName == nullptr)
        return;
    pName->clear();
    QStringList names;
    for (int i = 0; i < m_partEntries.GetCount(); ++i) {
        const QString strName = m_partEntries[i].strName.ToQString();
        // Only repeats among the entries are left out; a template with the same name as an entry
        // is still added.
        if (!names.contains(strName, Qt::CaseInsensitive))
            names.append(strName);
    }
    if (const CScore* pScore = GetScore()) {
        const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
        for (int t = 0; t < templates.count; ++t)
            names.append(QString::fromUtf8(templates.templates[t].name));
    }
    pName->addItems(names);
}

void CScoreSystemDlg::ApplyNameChoice(const CString& strName)
{
    const int nPos = m_editedCell.nRow;
    // Entries are searched before templates, so a name found in both copies the staff already set
    // up in this part. Choosing the cell's own name, if it matches first, changes nothing. The
    // caller has checked that nPos is in range.
    for (int i = 0; i < m_partEntries.GetCount(); ++i) {
        if (m_partEntries[i].strName.CompareNoCase(strName) != 0)
            continue;
        if (i != nPos)
            m_partEntries.CopyEntry(nPos, m_partEntries[i]);
        return;
    }
    const CScore* pScore = GetScore();
    if (pScore == nullptr)
        return;
    const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    for (int t = 0; t < templates.count; ++t) {
        if (strName.CompareNoCase(CString(templates.templates[t].name)) == 0) {
            m_partEntries.SetFromTemplate(nPos, t, templates);
            return;
        }
    }
}

void CScoreSystemDlg::CommitPartNameEdit()
{
    const int nPos = m_editedCell.nRow;
    if (nPos < 0 || nPos >= m_partEntries.GetCount())
        return;
    const CString strName = TrimmedText(m_strPartName);
    CString strAbbreviation = strName;
    // A name of 15 characters is kept whole; one of 20 becomes its first 14 and ".", which is 15
    // again.
    if (strName.GetLength() > ABBREVIATION_LENGTH)
        strAbbreviation = strName.Left(ABBREVIATION_LENGTH - 1) + ".";
    const QComboBox* pName = SystemDlgCombo(GetDlgItem(IDC_PART_NAME));
    // A listed name, matched without regard to case, brings the chosen entry or template with it.
    // A free name sets just the name and abbreviation, and only then is the shortened text used.
    if (pName != nullptr && pName->findText(strName.ToQString(), Qt::MatchFixedString) >= 0)
        ApplyNameChoice(strName);
    else
        m_partEntries.SetNameAndAbbreviation(nPos, strName, strAbbreviation);
    m_strPartName = strName;
}

void CScoreSystemDlg::CommitOpenEditor()
{
    const int nPos = m_editedCell.nRow;
    const bool bEntry = nPos >= 0 && nPos < m_partEntries.GetCount();
    bool bCommitted = false;
    CWnd* pVoices = GetDlgItem(IDC_VOICE_EDITOR);
    CWnd* pAbbreviation = GetDlgItem(IDC_ABBREVIATION);
    CWnd* pName = GetDlgItem(IDC_PART_NAME);
    // The visible control tells which cell is being edited, so this must run before
    // CloseCellEditor hides the editors.
    if (pVoices != nullptr && pVoices->m_hWnd->isVisible()) {
        const int nVoice = m_editedCell.nColumn - COLUMN_FIRST_VOICE;
        const int nProgram = SystemDlgCombo(pVoices)->currentIndex();
        // currentIndex is -1 when nothing is selected, and no program is written then.
        if (bEntry && nVoice >= 0 && nVoice < VOICES && nProgram >= 0 &&
            nProgram != m_partEntries.GetVoiceProgram(nPos, nVoice))
            m_partEntries.SetVoiceProgram(nPos, nVoice, nProgram);
        m_nApplyVoices = 1;
        bCommitted = true;
    } else if (pAbbreviation != nullptr && pAbbreviation->m_hWnd->isVisible()) {
        UpdateData(TRUE);
        if (bEntry && m_editedCell.nColumn == COLUMN_ABBREVIATION)
            m_partEntries.SetAbbreviation(nPos, TrimmedText(m_strAbbreviation));
        m_nApplyNames = 1;
        bCommitted = true;
    } else if (pName != nullptr && pName->m_hWnd->isVisible()) {
        m_strPartName = CString(SystemDlgCombo(pName)->currentText());
        if (m_editedCell.nColumn == COLUMN_NAME)
            CommitPartNameEdit();
        // A chosen name can bring voice programs along, so the voices option is switched on
        // together with the names.
        m_nApplyNames = m_nApplyVoices = 1;
        bCommitted = true;
    } else if (IsEditorOpen()) {
        bCommitted = true;
    }
    if (!bCommitted)
        return;
    m_nModified = 1;
    // Closing rewrites the row from the entries, so the new value has to be stored in them by now.
    CloseCellEditor();
    SyncApplyOptions();
    UpdateStaffButtons();
    UpdateApplyButtons();
}

void CScoreSystemDlg::CloseCellEditor()
{
    m_list.SetExcludedRect(RECT{0, 0, 0, 0});
    const int nEditor = m_nEditorID;
    // Cleared before the buttons and row states are updated below; the local copy still lets the
    // loop hide the editor.
    m_nEditorID = 0;
    const int nRow = m_nFirstRow + m_editedCell.nRow;
    RewriteRow(nRow);
    for (const int nID : {IDC_DUMMY_EDIT, IDC_ABBREVIATION, IDC_DUMMY_COMBO, IDC_VOICE_EDITOR, IDC_PART_NAME, nEditor}) {
        if (CWnd* pEditor = GetDlgItem(nID))
            pEditor->ShowWindow(SW_HIDE);
    }
    // Rewriting the row can disturb the selection and scroll position, so they are restored before
    // the list is enabled again.
    RestoreListPosition(nRow);
    m_list.EnableWindow(TRUE);
    UpdateStaffButtons();
    UpdateApplyButtons();
    RefreshRowStates();
}

void CScoreSystemDlg::OnOK()
{
    int nResult = IDOK;
    // FALSE keeps the dialog open. That covers a cell that was only committed, so OK has to be
    // pressed again to apply and close.
    if (!ApplyOrCommit(TRUE, &nResult))
        return;
    if (nResult == RESULT_APPLY_TO_NEW) {
        OnApplyToNew();
        return;
    }
    EndDialog(IDOK);
}

void CScoreSystemDlg::OnCancel()
{
    // The first Cancel only closes the editor and loses the typed value; the dialog itself needs
    // another one.
    if (IsEditorOpen()) {
        CloseCellEditor();
        return;
    }
    CScorePrevNextDialog::OnCancel();
}

} // namespace tv
