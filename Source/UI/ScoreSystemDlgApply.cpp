// The System Manager writes its changes: names, templates and programs,
// voices, the staves shown, inserted and removed, and the copy "Apply to
// New" makes.

#include "UI/ScoreSystemDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApp.h"
#include "Resources/ResourceIds.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LineLayoutSnapshot.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/ScoreSettingsOperations.h"

#include <QComboBox>

namespace tv {

namespace {

// Standard spacing of a copy whose staves were thinned out.
constexpr int NEW_PART_SYSTEM_SPACING = 914;
// This one value serves as both the second and the third measure given to
// SetSystemGapAndMeasureLengths in ApplyToNewPart, so changing it moves both.
constexpr int NEW_PART_STAFF_DISTANCE = 2743;
// ApplyNamesAndVoices also uses this as the line spacing of a staff that stops being a tablature,
// so a change here reaches ordinary applies as well as new documents.
constexpr int NEW_PART_LINE_DISTANCE = 457;

// Sets the application flag for the scope.
class CApplyingFlag {
public:
    CApplyingFlag()
    {
        if (CWinApp* pApp = AfxGetApp())
            pApp->m_nAppFlags |= CScoreSystemDlg::APP_FLAG_APPLYING;
    }
    // The bit is cleared, not put back to an earlier state, so these scopes must not nest: the end
    // of an inner one would drop the flag for the outer one.
    ~CApplyingFlag()
    {
        if (CWinApp* pApp = AfxGetApp())
            pApp->m_nAppFlags &= ~CScoreSystemDlg::APP_FLAG_APPLYING;
    }
    // A copy would clear the flag at its own end while the first object is still in scope.
    CApplyingFlag(const CApplyingFlag&) = delete;
    CApplyingFlag& operator=(const CApplyingFlag&) = delete;
};

} // namespace

int CScoreSystemDlg::Run(CScoreContext& context, const std::function<CScore*()>& makeNewScore)
{
    // The dialog object outlives DoModal, because ApplyToNewPart still reads the entries,
    // visibility and options collected in it after the window has closed.
    CScoreSystemDlg dlg;
    dlg.m_pContext = &context;
    const int nResult = dlg.DoModal();
    if (nResult != RESULT_APPLY_TO_NEW || !makeNewScore)
        return nResult;
    CScore* pNew = makeNewScore();
    if (pNew == nullptr || pNew->GetPartCount() == 0)
        return nResult;
    // The manager counts on the new score's id counter, not on that of the score the dialog was
    // opened for.
    COperationManager manager(nullptr, nullptr, &pNew->GetObjectIdCounter());
    dlg.ApplyToNewPart(&manager, pNew->GetPart(0));
    return nResult;
}

// Applies without the data-loss question and drops the outcome, so a caller cannot tell a refused
// apply from a written one. With an editor open this only commits the cell.
void CScoreSystemDlg::ApplyChanges()
{
    ApplyOrCommit(FALSE, nullptr);
}

BOOL CScoreSystemDlg::HasCheckedRow() const
{
    for (const BYTE flags : m_rowFlags) {
        if ((flags & ROW_CHECKED) != 0 && (flags & ROW_OTHER_PART) == 0)
            return TRUE;
    }
    return FALSE;
}

// Works in a fixed order: commit an open editor, read the options, refuse or ask, then write names
// and programs, voices, and last the staves. The writing lies between one BeginOperation and one
// EndOperation. FALSE also comes back when there is no part or manager, and *pResult is IDOK in
// that case, so callers must test the return value first.
BOOL CScoreSystemDlg::ApplyOrCommit(BOOL bConfirm, int* pResult)
{
    // The committed value reaches the entries but not the score yet; it takes a second call, with
    // no editor open, to write it. *pResult is left untouched on this path.
    if (IsEditorOpen()) {
        CommitOpenEditor();
        return FALSE;
    }
    UpdateData(TRUE);
    ReadApplyOptions();
    // Rows of other parts count as checked in the list; only the current
    // part's own staves can carry the visibility.
    if (m_nApplyVisibility != 0 && !HasCheckedRow()) {
        AfxMessageBox(IDS_CHECK_ONE_STAFF, MB_ICONERROR);
        return FALSE;
    }
    int nResult = IDOK;
    IPropertiesOwner* pSettings = GetSettings();
    // The question needs all of these together: a caller that wants it, visibility being applied,
    // a known loss, and a setting that has not been turned off. Without a settings owner nothing
    // is asked and the apply goes ahead.
    if (bConfirm && m_nApplyVisibility != 0 && m_nDataLoss != 0 && pSettings != nullptr &&
        pSettings->GetVisibleBoolOr(PROPERTY_WARN_DATA_LOSS, true)) {
        int nCheck = 0;
        const int nAnswer = CCheckedMessageBox::ShowWithButtons(
            CCheckedMessageBox::CAPTION_PROGRAM_TITLE, IDS_NOTE_DATA_LOSS, IDS_DONT_DISPLAY_AGAIN, IDS_BUTTON_OK_NEW,
            IDS_BUTTON_OK, IDS_BUTTON_CANCEL, 0, &nCheck);
        // Stored whatever the answer was, Cancel included. A ticked box gives nCheck 1, which
        // stores false and silences later warnings.
        pSettings->SetVisibleBool(PROPERTY_WARN_DATA_LOSS, nCheck == 0);
        // The three buttons answer in order: IDYES is "OK-New", IDNO is the plain OK that carries
        // on below, and anything else counts as Cancel.
        if (nAnswer == IDYES) {
            if (pResult != nullptr)
                *pResult = RESULT_APPLY_TO_NEW;
            // Returning before BeginOperation leaves the score as it is; OnOK sees the result 6
            // and goes on to OnApplyToNew.
            return TRUE;
        }
        if (nAnswer != IDNO) {
            if (pResult != nullptr)
                *pResult = IDCANCEL;
            UpdateApplyButtons();
            return FALSE;
        }
    }
    if (pResult != nullptr)
        *pResult = nResult;
    CPart* pPart = m_pContext != nullptr ? m_pContext->GetCurrentPart() : nullptr;
    COperationManager* pManager = GetManager();
    if (pPart == nullptr || pManager == nullptr)
        return FALSE;
    const CApplyingFlag applying;
    pManager->BeginOperation(IDS_SYSTEM_MANAGER_CHANGES);
    const int nCode = ApplyCode();
    // Set for the codes 8 and 16, that is for the combo indexes 3 and 4.
    m_nApplyToAll = nCode == APPLY_SUPER_SYSTEM || nCode == APPLY_ALL ? 1 : 0;
    // Names and programs are matched to staves by position, so they are written before
    // ApplyPartVisibility can delete staves and shift those positions.
    ApplyNamesAndVoices(pManager, pPart);
    // Voices and staves change only with the visibility option.
    if (m_nApplyVisibility == 0 || nCode == APPLY_SUPER_SYSTEM) {
        pManager->EndOperation();
        m_nApplyVisibility = m_nApplyNames = m_nApplyVoices = 0;
        m_pContext->RefreshAfterEdit();
        RedrawViews();
        ReloadFromContext();
        m_nModified = 0;
        m_nDataLoss = 0;
        SyncApplyOptions();
        EnableStepButtons(TRUE);
        return TRUE;
    }
    std::array<std::array<int, VOICES>, MAX_STAVES> keep{};
    MakeKeepTable(pPart, keep);
    CLayoutLine* pLine = m_pContext->GetCurrentLine();
    // Both whole-part choices drop voices through the system manager; the other two work from the
    // current line, and only APPLY_FOLLOWING extends the change to the lines after it.
    if (nCode == APPLY_ALL || nCode == APPLY_PART_MEASURES) {
        if (CSystemManager* pSystems = pPart->GetSystemManager())
            pSystems->SetVoiceUse(pManager, keep);
    } else if (pLine != nullptr) {
        // The call takes a plain array, so the std::array table is copied cell by cell.
        int table[100][4] = {};
        for (int s = 0; s < MAX_STAVES; ++s)
            for (int v = 0; v < VOICES; ++v)
                table[s][v] = keep[static_cast<size_t>(s)][static_cast<size_t>(v)];
        pLine->DeleteUnusedVoices(pManager, table, nCode == APPLY_FOLLOWING);
    }
    // Dropping voices makes the layout stale, so it is invalidated and synced before staves are
    // shown or hidden. pLine is not used after this; ApplyLineVisibility asks the context for the
    // current line again.
    if (CScore* pScore = GetScore())
        pScore->InvalidateLayout(pPart);
    m_pContext->EnsureSynced();
    switch (nCode) {
    case APPLY_FOLLOWING:
        ApplyLineVisibility(pManager, TRUE);
        break;
    case APPLY_ALL:
        ApplyPartVisibility(pManager, pPart);
        break;
    case APPLY_PART_MEASURES:
        // Unlike APPLY_ALL, this choice keeps an unchecked staff in the part: it is emptied and
        // its measures are hidden, and the measures of its ossia staves are hidden with it. Row r
        // of the entries and of m_activeVisibility is the same regular staff.
        for (int r = 0; r < m_nEntryCount && r < MAX_STAVES; ++r) {
            CStaff* pStaff = m_partEntries[r].pStaff;
            if (m_activeVisibility[static_cast<size_t>(r)] != 0) {
                pStaff->ShowAllMeasures(pManager);
            } else {
                pStaff->DeleteContent(pManager);
                pStaff->HideAllMeasures(pManager);
                for (int i = 0; i < pStaff->CountOssiaAbove(); ++i)
                    pStaff->GetOssiaAbove(i)->HideAllMeasures(pManager);
                for (int i = 0; i < pStaff->CountOssiaBelow(); ++i)
                    pStaff->GetOssiaBelow(i)->HideAllMeasures(pManager);
            }
        }
        m_pContext->RefreshAfterEdit();
        break;
    // Only APPLY_SYSTEM arrives here, since ApplyCode clamps the combo index to the five known
    // codes and the super system has returned above.
    default:
        ApplyLineVisibility(pManager, FALSE);
        break;
    }
    pManager->EndOperation();
    m_pContext->RefreshAfterEdit();
    ReadApplyOptions();
    RedrawViews();
    ReloadFromContext();
    // The options are cleared once the changes are written, and SyncApplyOptions follows so that
    // the controls match the members.
    m_nApplyVisibility = m_nApplyNames = m_nApplyVoices = 0;
    SyncApplyOptions();
    EnableStepButtons(TRUE);
    return TRUE;
}

void CScoreSystemDlg::MakeKeepTable(CPart* pPart, std::array<std::array<int, VOICES>, MAX_STAVES>& table) const
{
    // Starting from 1 means that a staff the loop below skips, or a part without a system manager,
    // loses no voices.
    for (auto& row : table)
        row.fill(1);
    const CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pSystems == nullptr)
        return;
    for (int s = 0; s < std::min(pSystems->GetStaffCount(), MAX_STAVES); ++s) {
        // m_voiceKeep counts regular staves only, while the table counts ossia staves too. With an
        // ossia staff at index 0 and regular staves at 1 and 2, table[1] takes m_voiceKeep[0],
        // table[2] takes m_voiceKeep[1], and table[0] keeps its ones.
        const int r = pSystems->GetStaff(s)->GetRegularIndex();
        if (r >= 0 && r < MAX_STAVES)
            table[static_cast<size_t>(s)] = m_voiceKeep[static_cast<size_t>(r)];
    }
}

// Staves come from pPart and values from m_partEntries, matched by regular position. That lets
// ApplyToNewPart use the same code on a copy of the part.
void CScoreSystemDlg::ApplyNamesAndVoices(COperationManager* pManager, CPart* pPart)
{
    const CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pSystems == nullptr)
        return;
    // The smaller count keeps both lookups in range when the part and the entries differ in
    // length.
    const int nCount = std::min(pSystems->CountRegularStaves(), m_partEntries.GetCount());
    if (m_nApplyNames != 0) {
        for (int i = 0; i < nCount; ++i) {
            CStaff* pStaff = pSystems->GetRegularStaff(i);
            const tagStaffEntry& entry = m_partEntries[i];
            pStaff->SetTemplate(pManager, entry.nTemplate);
            // The entry's name alone decides the kind of staff: "Drum" makes it percussion, and
            // any other name turns a tablature or percussion staff back into a normal one.
            if (entry.strName == "Drum") {
                pStaff->ConvertToPercussion(pManager, nullptr);
            } else if (pStaff->IsTablature() || pStaff->IsPercussion()) {
                // Must be read before ConvertToNormal, after which the staff is no longer a
                // tablature and the line spacing below would be skipped.
                const BOOL bTablature = pStaff->IsTablature();
                pStaff->ConvertToNormal(pManager, nullptr);
                if (bTablature)
                    pStaff->SetLineSpacingRange(pManager, NEW_PART_LINE_DISTANCE, 0, INT_MAX);
            }
            pStaff->SetNameAndAbbreviation(pManager, entry.strName, entry.strAbbreviation);
        }
    }
    if (m_nApplyVoices != 0) {
        for (int i = 0; i < nCount; ++i) {
            CStaff* pStaff = pSystems->GetRegularStaff(i);
            // All four programs are written for each staff, whether or not the user changed them.
            for (int v = 0; v < VOICES; ++v)
                pStaff->SetVoiceParam(pManager, v, m_partEntries.GetVoiceProgram(i, v));
        }
    }
}

void CScoreSystemDlg::ApplyLineVisibility(COperationManager* pManager, BOOL bFromHere)
{
    CLayoutLine* pLine = m_pContext != nullptr ? m_pContext->GetCurrentLine() : nullptr;
    CPart* pPart = m_pContext != nullptr ? m_pContext->GetCurrentPart() : nullptr;
    const CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pLine == nullptr || pSystems == nullptr)
        return;
    for (int i = 0; i < m_partEntries.GetCount() && i < MAX_STAVES; ++i) {
        // The line counts ossia staves as well, so the entry's position cannot be used directly:
        // with one ossia staff on top, entry 0 is staff 1. An entry whose staff is not in the part
        // is skipped.
        const int s = pSystems->IndexOfStaff(m_partEntries[i].pStaff);
        if (s < 0 || s >= pSystems->GetStaffCount())
            continue;
        if (m_activeVisibility[static_cast<size_t>(i)] != 0)
            pLine->ShowStaff(pManager, s, bFromHere);
        else
            pLine->ClearOssiaGroup(pManager, s, bFromHere);
    }
    m_pContext->RefreshAfterEdit();
}

// Here an unchecked staff is deleted from the part, not just hidden as in ApplyLineVisibility.
void CScoreSystemDlg::ApplyPartVisibility(COperationManager* pManager, CPart* pPart)
{
    std::vector<CStaff*> staves;
    for (int i = 0; i < m_partEntries.GetCount(); ++i)
        staves.push_back(m_partEntries[i].pStaff);
    // The staves are known before any goes, so that positions stay those
    // the user saw.
    const CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    // Entries loaded from another part would hand that part's staves to Delete, so the list is
    // built again from pPart.
    if (pSystems != nullptr && m_partEntries.GetPart() != pPart) {
        staves.clear();
        for (int i = 0; i < pSystems->CountRegularStaves(); ++i)
            staves.push_back(pSystems->GetRegularStaff(i));
    }
    // With visibility 1, 0, 1 the second staff is deleted, yet staves[2] is still the third staff
    // and still meets its own flag. Asking the part by index inside the loop would miss it.
    for (size_t i = 0; i < staves.size() && i < static_cast<size_t>(MAX_STAVES); ++i) {
        CStaff* pStaff = staves[i];
        if (m_activeVisibility[i] != 0) {
            // Has to run before ShowAllMeasures, while a hidden first measure is still hidden.
            pStaff->PullStartSymbolsIntoHiddenFirstMeasure(pManager);
            pStaff->ShowAllMeasures(pManager);
        } else {
            pStaff->Delete(pManager);
        }
    }
    // A new document's part is not the one the context shows, so there is no view to refresh for
    // it.
    if (m_pContext != nullptr && m_pContext->GetCurrentPart() == pPart)
        m_pContext->RefreshAfterEdit();
}

void CScoreSystemDlg::OnApplyToNew()
{
    UpdateData(TRUE);
    ReadApplyOptions();
    if (!IsSuper()) {
        for (int i = 0; i < m_nEntryCount && i < MAX_STAVES; ++i)
            m_superVisibility[static_cast<size_t>(i)] = m_activeVisibility[static_cast<size_t>(i)];
    }
    // The copy gets names and templates whatever the check box says; the visibility and voice
    // options stay as the user left them.
    m_nApplyNames = 1;
    m_nApplyToAll = ApplyCode() == APPLY_ALL ? 1 : 0;
    // Nothing is written here. Run sees this result after DoModal and passes the collected state
    // to ApplyToNewPart.
    EndDialog(RESULT_APPLY_TO_NEW);
}

void CScoreSystemDlg::ApplyToNewPart(COperationManager* pManager, CPart* pPart)
{
    CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return;
    pScore->InvalidateLayout(nullptr);
    pManager->BeginOperation(IDS_SYSTEM_MANAGER_CHANGES);
    // The widths are taken before the first change and restored as the last step inside the same
    // operation, after staves and spacing have changed.
    CLineLayoutSnapshot widths(nullptr, pPart);
    widths.Capture(true);
    // The copy's staves stand where the entries stood in the source part.
    CStaffEntryList source = m_partEntries;
    // ApplyPartVisibility takes its staves from these entries when they belong to pPart, so they
    // are loaded from the copy before the user's values are laid over them by position.
    m_partEntries.LoadFromPart(pPart);
    for (int i = 0; i < std::min(source.GetCount(), m_partEntries.GetCount()); ++i)
        m_partEntries.CopyEntry(i, source[i]);
    if (m_nApplyVisibility != 0) {
        // The keep table goes by staff index, so voices are dropped before ApplyPartVisibility
        // deletes staves and moves those indexes.
        std::array<std::array<int, VOICES>, MAX_STAVES> keep{};
        MakeKeepTable(pPart, keep);
        pPart->GetSystemManager()->SetVoiceUse(pManager, keep);
        pScore->InvalidateLayout(nullptr);
    }
    ApplyNamesAndVoices(pManager, pPart);
    if (m_nApplyVisibility != 0) {
        ApplyPartVisibility(pManager, pPart);
        pPart->SetSystemGapAndMeasureLengths(pManager, NEW_PART_SYSTEM_SPACING, NEW_PART_STAFF_DISTANCE,
                                             NEW_PART_STAFF_DISTANCE);
        pPart->SetMeasureLength2(pManager, NEW_PART_LINE_DISTANCE);
    }
    widths.Restore(pManager);
    pManager->EndOperation();
    // Puts the source part's entries back, so the dialog is not left holding entries of the new
    // document.
    m_partEntries = source;
    pScore->InvalidateLayout(nullptr);
}

void CScoreSystemDlg::OnInsertAbove()
{
    const int nRow = m_list.GetCurSel();
    if (nRow < 0)
        return;
    // Pending changes are written first, because the reload after the insertion replaces the
    // working state. The apply can reload the list too, which is why the row is remembered before
    // and selected again after.
    ApplyOrCommit(FALSE, nullptr);
    m_list.SetCurSel(nRow);
    // Tested after the apply, on the state it leaves. Subtracting m_nFirstRow turns a list row
    // into a regular position: with first row 3, row 4 is position 1.
    if (m_partEntries.CanAddStaff() && IsCurrentPartRow(nRow))
        InsertStaff(nRow - m_nFirstRow);
}

void CScoreSystemDlg::OnInsertBelow()
{
    const int nRow = m_list.GetCurSel();
    if (nRow < 0)
        return;
    ApplyOrCommit(FALSE, nullptr);
    m_list.SetCurSel(nRow);
    // One position further than above. On the last of four staves this passes 4, for which
    // InsertStaff finds no staff and appends at the end.
    if (m_partEntries.CanAddStaff() && IsCurrentPartRow(nRow))
        InsertStaff(nRow - m_nFirstRow + 1);
}

void CScoreSystemDlg::InsertStaff(int nRegular)
{
    CPart* pPart = m_pContext != nullptr ? m_pContext->GetCurrentPart() : nullptr;
    CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pSystems == nullptr || !pSystems->CanAddStaff())
        return;
    // The new staff goes above the regular staff at that position with its
    // ossia staves, or below the last one and its ossia staves.
    CStaff* pReference = nRegular > 0 ? pSystems->GetRegularStaff(nRegular - 1) : nullptr;
    int nIndex = pSystems->GetStaffCount();
    // A staff with index 5 and two ossia staves above it gives 3, so the new staff does not come
    // between them. The max ignores a negative count.
    if (CStaff* pAt = pSystems->GetRegularStaff(nRegular))
        nIndex = pAt->GetIndex() - std::max(0, pAt->CountOssiaAbove());
    if (pPart->InsertStaff(GetManager(), nIndex, CStaff::kindNormal, pReference) == nullptr)
        return;
    // Reloads the entries and rows, so the row arithmetic below works on the list that already
    // holds the new staff.
    FinishStaffChange();
    if (auto* pCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_CONTROLLING_SYSTEM)->m_hWnd))
        pCombo->setCurrentIndex(SYSTEM_ACTIVE);
    OnControllingSystemChanged();
    const int nRow = m_nFirstRow + nRegular;
    m_list.SetCheck(nRow, TRUE);
    m_activeVisibility[static_cast<size_t>(nRegular)] = 0;
    OnRowCheckToggled(nRow);
    // The staff itself is already inserted; turning the option on makes its visibility part of the
    // next apply.
    CheckDlgButton(IDC_APPLY_VISIBILITY, 1);
    OnApplyOptionClicked(IDC_APPLY_VISIBILITY);
}

void CScoreSystemDlg::OnRemove()
{
    const int nRow = m_list.GetCurSel();
    if (nRow < 0)
        return;
    ApplyOrCommit(FALSE, nullptr);
    m_list.SetCurSel(nRow);
    // Checked after the apply, which may have reloaded the entries that nPos indexes.
    if (!IsCurrentPartRow(nRow) || !m_partEntries.CanRemoveStaff())
        return;
    const int nPos = nRow - m_nFirstRow;
    if (nPos < 0 || nPos >= m_partEntries.GetCount())
        return;
    // Delete takes the staff's ossia staves with it, in step "Delete staff".
    m_partEntries[nPos].pStaff->Delete(GetManager());
    FinishStaffChange();
    EnableControl(IDOK, TRUE);
}

// The context is brought up to date before the views and the working state that are read from it.
// Entry positions and staff pointers taken before this call must not be used after it.
void CScoreSystemDlg::FinishStaffChange()
{
    m_pContext->RefreshAfterEdit();
    RedrawViews();
    ReloadFromContext();
}

} // namespace tv
