// Editing context: the keys and typed characters, fret entry on a blinking
// tablature note, lyric entry syllable by syllable and verse by verse, and
// moving the selected notes.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// Seconds of the fret number's blink without settings.
constexpr int DEFAULT_TAB_NUMBER_SECONDS = 4;

// GetKeyState sets the high bit of its signed result while a key is held, so a held key reads as
// negative.
bool IsShiftDown()
{
    return GetKeyState(VK_SHIFT) < 0;
}

// The characters that end a syllable and become its separator.
bool EndsSyllable(UINT nChar)
{
    return nChar == '\t' || nChar == ' ' || nChar == '-' || nChar == '_';
}

// One undo step around a key's edits; nothing without a manager.
class KeyEditStep {
public:
    // Opening in the constructor and closing in the destructor pairs the two calls on every return
    // path. The object must be a named local: an unnamed temporary would close the step at once.
    KeyEditStep(COperationManager* pManager, UINT nNameId) : m_pManager(pManager)
    {
        if (m_pManager != nullptr)
            m_pManager->BeginOperation(nNameId);
    }
    ~KeyEditStep()
    {
        if (m_pManager != nullptr)
            m_pManager->EndOperation();
    }
    // A copy would call EndOperation a second time for a single BeginOperation.
    KeyEditStep(const KeyEditStep&) = delete;
    KeyEditStep& operator=(const KeyEditStep&) = delete;

private:
    // Borrowed from the context and possibly null; never deleted here.
    COperationManager* m_pManager;
};

} // namespace

// ---- Blinking fret number ----

CTabulatureNoteChunk* CScoreContext::GetBlinkingNote() const
{
    const CDisplayItem* pItem = m_blinkingObject.Get();
    // Null both when nothing blinks and when the item's chunk is of another kind, so callers need
    // one test only.
    return pItem != nullptr ? TagCast<CTabulatureNoteChunk>(pItem->GetChunk()) : nullptr;
}

// Gives the blink to pItem's note. The fret handlers call it again with the same item and bFresh
// FALSE after each digit typed or erased, which sets the continuing state, asks for the timer anew
// and repaints.
void CScoreContext::StartBlinking(CDisplayItem* pItem, BOOL bFresh)
{
    CTabulatureNoteChunk* pNote = pItem != nullptr ? TagCast<CTabulatureNoteChunk>(pItem->GetChunk()) : nullptr;
    // The previous note is found through m_blinkingObject, so its state must be cleared before the
    // next statement replaces the reference. A note that simply goes on blinking is left alone.
    if (CTabulatureNoteChunk* pOld = GetBlinkingNote(); pOld != nullptr && pOld != pNote)
        pOld->SetEntryState(CTabulatureNoteChunk::entryNone);
    // An item that holds no tablature note empties the reference instead of being stored.
    m_blinkingObject = CLayoutRef<CDisplayItem>(pNote != nullptr ? pItem : nullptr);
    if (pNote == nullptr)
        return;
    pNote->SetEntryState(bFresh ? CTabulatureNoteChunk::entryStart : CTabulatureNoteChunk::entryContinue);
    const IPropertiesOwner* pSettings = GetSettings();
    const int nSeconds = pSettings != nullptr
        ? pSettings->GetVisibleIntOr(PROPERTY_TAB_NUMBER_TIMER, DEFAULT_TAB_NUMBER_SECONDS)
        : DEFAULT_TAB_NUMBER_SECONDS;
    if (m_pView != nullptr) {
        // The timer takes milliseconds, so 4 seconds become 4000. A setting of zero or less
        // removes the timer.
        if (nSeconds > 0)
            m_pView->SetEditingTimer(TIMER_FRET_BLINK, static_cast<UINT>(nSeconds) * 1000);
        else
            m_pView->KillEditingTimer(TIMER_FRET_BLINK);
        m_pView->RepaintView();
    }
}

void CScoreContext::StopBlinking()
{
    // The note is reached through the reference, so its state is reset before the reference is
    // emptied.
    if (CTabulatureNoteChunk* pNote = GetBlinkingNote())
        pNote->SetEntryState(CTabulatureNoteChunk::entryNone);
    m_blinkingObject = CLayoutRef<CDisplayItem>();
    if (m_pView != nullptr) {
        m_pView->KillEditingTimer(TIMER_FRET_BLINK);
        m_pView->RepaintView();
    }
}

// FALSE means the character was not for the fret number, and OnChar then offers it to the text
// editor.
BOOL CScoreContext::OnFretChar(UINT nChar)
{
    CTabulatureNoteChunk* pNote = GetBlinkingNote();
    if (pNote == nullptr || nChar < '0' || nChar > '9')
        return FALSE;
    // The digit's value is its distance from '0': the character '7' passes 7.
    pNote->TypeDigit(m_pManager, static_cast<int>(nChar - '0'));
    pNote->PlayPreview();
    StartBlinking(m_blinkingObject.Get(), FALSE);
    return TRUE;
}

// The return value tells whether a blinking note had charge of the key. bUsed separately carries
// the answer OnKeyDown gives its own caller, so while a note blinks no key press gets as far as
// the text editor.
BOOL CScoreContext::OnFretKeyDown(UINT nKey, BOOL& bUsed)
{
    CTabulatureNoteChunk* pNote = GetBlinkingNote();
    if (pNote == nullptr)
        return FALSE;
    switch (nKey) {
    case VK_DELETE:
    case VK_BACK:
        pNote->EraseDigit(m_pManager);
        pNote->PlayPreview();
        StartBlinking(m_blinkingObject.Get(), FALSE);
        bUsed = TRUE;
        return TRUE;
    // These keys end the blink but fall through to the digit test below, which leaves bUsed FALSE:
    // the key press is reported as unused.
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
        StopBlinking();
        break;
    default:
        break;
    }
    // Digit key codes equal their characters. They are claimed here although nothing is typed yet,
    // since the digit itself is entered by OnFretChar when the character arrives.
    bUsed = nKey >= '0' && nKey <= '9';
    return TRUE;
}

// ---- Keys and characters ----

BOOL CScoreContext::OnChar(UINT nChar, UINT)
{
    // The blinking note has first call on digits, even while a text editor is open.
    if (OnFretChar(nChar))
        return TRUE;
    if (m_pTextEditor == nullptr)
        return FALSE;
    // Only lyric editors treat these characters as separators; in other editors a space or hyphen
    // is ordinary text.
    if (IsLyricKind(m_nTextEditorKind) && EndsSyllable(nChar))
        return EndSyllable(nChar);
    const BOOL bTaken = m_pTextEditor->InsertChar(nChar, FALSE);
    RepaintTextEditor();
    return bTaken;
}

BOOL CScoreContext::OnKeyDown(UINT nChar, UINT)
{
    BOOL bUsed = FALSE;
    if (OnFretKeyDown(nChar, bUsed))
        return bUsed;
    if (m_pTextEditor == nullptr)
        return FALSE;
    if (nChar == static_cast<UINT>(VK_ESCAPE)) {
        CloseTextEditor(TRUE);
        return TRUE;
    }
    if (IsLyricKind(m_nTextEditorKind)) {
        // Lyric editor kinds run consecutively, one per verse, so kind EDITOR_LYRIC_FIRST + 2
        // edits verse 2, counting from 0.
        const int nVerse = m_nTextEditorKind - EDITOR_LYRIC_FIRST;
        // Enter, Up and Down leave the syllable wherever the caret stands. Backspace, Left and
        // Right leave it only from the edge of the text; elsewhere they break out of the switch
        // and reach the editor below.
        switch (nChar) {
        case VK_BACK:
            if (m_pTextEditor->IsCaretAtStart())
                return LyricBackspace(nVerse);
            break;
        case VK_RETURN:
            return LyricEnter(nVerse, IsShiftDown());
        case VK_UP:
            return LyricChangeVerse(nVerse, -1);
        case VK_DOWN:
            return LyricChangeVerse(nVerse, 1);
        case VK_LEFT:
            if (m_pTextEditor->IsCaretAtStart())
                return LyricLeaveSideways(nChar);
            break;
        case VK_RIGHT:
            if (m_pTextEditor->IsCaretAtEnd())
                return LyricLeaveSideways(nChar);
            break;
        default:
            break;
        }
    }
    const BOOL bUsedByEditor = m_pTextEditor->OnKeyDown(nChar, IsShiftDown());
    RepaintTextEditor();
    return bUsedByEditor;
}

// ---- Lyric entry ----

CDisplayItem* CScoreContext::FindLaidOutItem(CVerticalEventChunk* pColumn)
{
    if (pColumn == nullptr)
        return nullptr;
    // With no row given, this finds an item that has already been built, and the search through
    // the rows is spared.
    if (CDisplayItem* pItem = pColumn->FindDisplayItem(nullptr))
        return pItem;
    // Rows build their items when first drawn: the column's row builds them
    // now.
    const CMeasure* pMeasure = pColumn->GetMeasure();
    const CPart* pPart = GetCurrentPart();
    const CLayoutLine* pLine =
        pMeasure != nullptr && pPart != nullptr ? pPart->FindLineOfSystem(pMeasure->GetSystem()) : nullptr;
    if (pLine == nullptr)
        return nullptr;
    for (const auto& pRow : pLine->GetRows()) {
        const auto& measures = pRow->GetMeasures();
        // The measure is matched by address, and the first row that holds it is built and
        // searched. If no row holds it, the result is null.
        if (std::find(measures.begin(), measures.end(), pMeasure) != measures.end()) {
            pRow->EnsureItemsBuilt();
            return pColumn->FindDisplayItem(pRow.get());
        }
    }
    return nullptr;
}

BOOL CScoreContext::MoveLyricEditorTo(CVerticalEventChunk* pColumn, int nKind)
{
    // The answer is FALSE when the column has no item to edit. Callers test it before they send
    // keys to the new editor.
    CDisplayItem* pItem = FindLaidOutItem(pColumn);
    if (pItem == nullptr)
        return FALSE;
    MakeObjectCurrent(pItem);
    GoToObject(pItem, TRUE, FALSE);
    // The scroll synchronises, which drops the current object.
    pItem = FindLaidOutItem(pColumn);
    // The item is looked up by its column a second time because the pointer from before the scroll
    // may no longer be valid.
    if (pItem == nullptr)
        return FALSE;
    MakeObjectCurrent(pItem);
    OpenLyricEditor(pItem, nKind);
    return TRUE;
}

// The editor closes before the synchronisation, so that the layout is brought up to date with
// whatever the close stored, and the line's rows are prepared last, from that layout. Callers read
// the current column and editor kind before calling this.
void CScoreContext::CloseLyricEditor()
{
    CloseTextEditor(FALSE);
    EnsureSynced();
    if (CLayoutLine* pLine = GetCurrentLine())
        pLine->PrepareRows(FALSE);
}

// Closes the syllable with the typed separator and opens the next column in the same verse. It
// repeats the steps of CloseLyricEditor by hand because the extender has to be written between the
// close and the synchronisation.
BOOL CScoreContext::EndSyllable(UINT nChar)
{
    const int nKind = m_nTextEditorKind;
    const int nVerse = nKind - EDITOR_LYRIC_FIRST;
    CTextEditor& editor = *m_pTextEditor;
    editor.SetHyphen(static_cast<BYTE>(nChar));
    // Read before the character is inserted, because the extender test further down asks whether
    // the user had typed a syllable.
    const BOOL bEmpty = CChunkTextList::IsEmpty(editor.GetLines());
    // On an empty syllable the hyphen or underscore becomes the text itself.
    if (bEmpty && (nChar == '-' || nChar == '_'))
        editor.InsertChar(nChar, TRUE);
    // A tab walks over a syllable without storing it again.
    if (nChar != '\t')
        editor.SetModified(TRUE);
    CVerticalEventChunk* pColumn = GetCurrentColumn();
    // Opened before the close, so whatever the close stores and the extender written after it fall
    // into one undo step.
    const KeyEditStep step(m_pManager, IDS_SET_LYRIC);
    CloseTextEditor(FALSE);
    CVerticalEventChunk* pTarget = pColumn != nullptr ? pColumn->GetNextEvent(FALSE, FALSE) : nullptr;
    // An underscore after a syllable fills the following column with an extender and moves on one
    // more. After "la" in column 1, column 2 gets "_" and the editor opens on column 3. With no
    // column left, the editor stays closed.
    if (nChar == '_' && !bEmpty && pTarget != nullptr) {
        pTarget->SetLyricText(m_pManager, nVerse, CString("_"), '_');
        pTarget = pTarget->GetNextEvent(FALSE, FALSE);
    }
    EnsureSynced();
    if (CLayoutLine* pLine = GetCurrentLine())
        pLine->PrepareRows(FALSE);
    if (pTarget != nullptr)
        MoveLyricEditorTo(pTarget, nKind);
    return TRUE;
}

// Runs when Backspace is pressed with the caret at the start: the syllable is joined to the one
// before it and the editor moves back there.
BOOL CScoreContext::LyricBackspace(int nVerse)
{
    const int nKind = m_nTextEditorKind;
    CVerticalEventChunk* pColumn = GetCurrentColumn();
    const CLayoutStaffRow* pRow = GetCurrentRow();
    const KeyEditStep step(m_pManager, IDS_SET_LYRIC);
    CloseLyricEditor();
    CVerticalEventChunk* pPrevious = pColumn != nullptr ? pColumn->GetPreviousEvent(FALSE, FALSE) : nullptr;
    CDisplayItem* pPreviousItem = nullptr;
    if (pPrevious != nullptr) {
        // The hyphen or extender toward the syllable left goes.
        const tagLyric lyric = pPrevious->GetLyric(nVerse);
        // The text is written back with a blank separator, so "hal" followed by '-' becomes "hal"
        // followed by ' '. An empty syllable is not written.
        if (!lyric.empty)
            pPrevious->SetLyricText(m_pManager, nVerse, lyric.text, ' ');
        pPreviousItem = FindLaidOutItem(pPrevious);
    }
    // Leaving the row's first column: an empty verse goes from the row.
    CLayoutStaffRow* pCurrentRow = GetCurrentRow();
    const bool bLeavesRow = pPrevious == nullptr || pPreviousItem == nullptr || pPreviousItem->GetRow() != pRow;
    if (bLeavesRow && pCurrentRow != nullptr && pCurrentRow->IsLyricLineEmpty(nVerse))
        pCurrentRow->DeleteLyricLine(m_pManager, nVerse);
    // The End key puts the caret behind the previous syllable's text, where the typing goes on.
    if (pPrevious != nullptr && MoveLyricEditorTo(pPrevious, nKind) && m_pTextEditor != nullptr)
        m_pTextEditor->OnKeyDown(VK_END, FALSE);
    return TRUE;
}

// Returns to the row's first column, one verse further down. Shift first makes room there: from
// verse 0 a line is inserted at 1 and then edited.
BOOL CScoreContext::LyricEnter(int nVerse, BOOL bShift)
{
    const int nKind = m_nTextEditorKind;
    const KeyEditStep step(m_pManager, IDS_SET_LYRIC);
    CloseLyricEditor();
    CLayoutStaffRow* pRow = GetCurrentRow();
    CVerticalEventChunk* pFirst = pRow != nullptr ? pRow->FirstVerticalEvent() : nullptr;
    // The first column must have an item before a verse is inserted; otherwise the score would
    // gain a line that the editor could not enter.
    if (pFirst != nullptr && FindLaidOutItem(pFirst) != nullptr) {
        // The new verse goes below the one just typed, and is the next one
        // typed.
        if (bShift && pRow->GetMaxLyricLines() < MAX_LYRIC_VERSES)
            pRow->InsertLyricLine(m_pManager, nVerse + 1);
        MoveLyricEditorTo(pFirst, nKind + 1);
    }
    return TRUE;
}

BOOL CScoreContext::LyricChangeVerse(int nVerse, int nDelta)
{
    const int nKind = m_nTextEditorKind;
    const int nNewKind = nKind + nDelta;
    // Beyond the first or last verse the key still counts as used, and the open editor stays as it
    // is.
    if (nNewKind < EDITOR_LYRIC_FIRST || nNewKind > EDITOR_LYRIC_LAST || nVerse < 0)
        return TRUE;
    CVerticalEventChunk* pColumn = GetCurrentColumn();
    CloseLyricEditor();
    if (pColumn != nullptr)
        MoveLyricEditorTo(pColumn, nNewKind);
    return TRUE;
}

BOOL CScoreContext::LyricLeaveSideways(UINT nKey)
{
    const int nKind = m_nTextEditorKind;
    const BOOL bLeft = nKey == static_cast<UINT>(VK_LEFT);
    CVerticalEventChunk* pColumn = GetCurrentColumn();
    const KeyEditStep step(m_pManager, IDS_SET_LYRIC);
    CloseLyricEditor();
    CVerticalEventChunk* pTarget = nullptr;
    if (pColumn != nullptr)
        pTarget = bLeft ? pColumn->GetPreviousEvent(FALSE, FALSE) : pColumn->GetNextEvent(FALSE, FALSE);
    // Going left continues from the end of the previous syllable, so repeated Left presses walk
    // back through its text. Without a neighbouring column the editor has simply closed.
    if (pTarget != nullptr && MoveLyricEditorTo(pTarget, nKind) && bLeft && m_pTextEditor != nullptr)
        m_pTextEditor->OnKeyDown(VK_END, FALSE);
    return TRUE;
}

// ---- Moving the selected notes ----

void CScoreContext::ShiftSelectedNotes(int nSteps)
{
    EnsureSynced();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr || pPart->GetSystemManager() == nullptr)
        return;
    {
        // The inner block ends the undo step before the layout is invalidated and rebuilt.
        const KeyEditStep step(m_pManager, IDS_EDIT_SHAPE_AND_POSITION);
        for (CStaff* pStaff : pPart->GetSystemManager()->GetStaves()) {
            for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
                const CMeasure* pMeasure = pStaff->GetMeasure(i);
                if (pMeasure == nullptr)
                    continue;
                // Every column of every staff is asked; the selection is not tested here but left
                // to MoveSelectedBy.
                for (const auto& pChunk : pMeasure->GetChunks())
                    if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk.get()))
                        pColumn->MoveSelectedBy(m_pManager, nSteps, 0);
            }
        }
    }
    pPart->InvalidateLayout();
    EnsureSynced();
}

// ---- Current object and scrolling to it ----

void CScoreContext::MakeObjectCurrent(CDisplayItem* pItem)
{
    CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    CLayoutLine* pLine = pRow != nullptr ? pRow->GetLine() : nullptr;
    CLayoutPage* pPage = pLine != nullptr ? pLine->GetPage() : nullptr;
    // A gap anywhere on the way from item to page leaves the current position unchanged, as does a
    // page the score does not list.
    if (pPage == nullptr)
        return;
    const int nPage = m_pScore->IndexOfLayoutPage(pPage);
    if (nPage < 0)
        return;
    m_nCurrentPage = nPage;
    m_pCurrentPage = pPage;
    SetCurrentLineAndRow(pLine, pRow);
    SetCurrentObject(pItem);
}

void CScoreContext::GoToObject(CDisplayItem* pItem, BOOL bSamePartOnly, BOOL bVertical)
{
    CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    CLayoutLine* pLine = pRow != nullptr ? pRow->GetLine() : nullptr;
    CLayoutPage* pPage = pLine != nullptr ? pLine->GetPage() : nullptr;
    if (pPage == nullptr || m_pView == nullptr)
        return;
    EnsureSynced();
    // The test follows the synchronisation, so it compares with the part that is current
    // afterwards.
    if (bSamePartOnly && pPage->GetPart() != GetCurrentPart())
        return;
    CRect rectWindow = m_pView->GetEditingClientRect();
    // Moves the client rectangle into scrolled coordinates, the same ones used for the targets
    // below.
    rectWindow.OffsetRect(m_pView->GetEditingScrollPosition());
    // Taken now because the synchronisation below may drop the item; pItem is not read after it is
    // made current.
    const int xItem = pRow->GetLeft() + pItem->GetLeft();
    MakeObjectCurrent(pItem);
    // Zero can never equal the nonzero revision tested next, so the context counts as out of date
    // when it synchronises.
    m_nRevision = 0;
    if (m_pScore->GetLayoutRevision() != 0)
        SyncWithScore();
    // front() and back() below need at least one row.
    if (pLine->GetRows().empty())
        return;

    const CLayoutStaffRow* pFirst = pLine->GetRows().front().get();
    const CLayoutStaffRow* pLast = pLine->GetRows().back().get();
    const CPoint ptOrigin = m_pPaint->GetPageOriginDevice(pPage->GetPageIndex());
    const int nLineTop = ptOrigin.y + m_pPaint->ToDevice(pLine->GetRowTop(pFirst));
    const int nLineBottom =
        ptOrigin.y + m_pPaint->ToDevice(pLine->GetRowTop(pLast) + 3 * pLast->GetStaffHeight());
    CPoint ptAnchor(ptOrigin.x + m_pPaint->ToDevice(pFirst->GetLeft()), nLineTop);
    // A line taller than the window cannot be shown whole, so the anchor becomes the item's own
    // row instead of the line's top.
    if (!bVertical && nLineBottom - nLineTop > rectWindow.Height())
        ptAnchor = CPoint(ptOrigin.x + m_pPaint->ToDevice(pRow->GetLeft()),
                          ptOrigin.y + m_pPaint->ToDevice(pLine->GetRowTop(pRow)));

    // Starts from the present scroll position, so an axis that needs no move keeps its value.
    CPoint ptTarget = rectWindow.TopLeft();
    // Leaves a tenth of the window to the left of the item. With a window from 0 to 1000 and the
    // item at 1500, the target is 1400, which lies outside and causes a scroll.
    const int xTarget = ptOrigin.x + m_pPaint->ToDevice(xItem) - rectWindow.Width() / 10;
    if (xTarget <= rectWindow.left || xTarget >= rectWindow.right)
        ptTarget.x = xTarget;
    if (ptAnchor.y < rectWindow.top || nLineBottom > rectWindow.bottom) {
        // A sixth of the spare height stays above the anchor. With height 600, anchor 900 and
        // bottom 1200, 300 are spare and the target is 850. Without spare height the anchor goes
        // to the window's top.
        const int nBelow = nLineBottom - ptAnchor.y;
        ptTarget.y = ptAnchor.y - std::max(0, rectWindow.Height() - nBelow) / 6;
    }
    if (ptTarget == rectWindow.TopLeft())
        return;
    m_pView->ScrollToPoint(ptTarget, 2, TRUE);
    m_pView->RepaintView();
}

} // namespace tv
