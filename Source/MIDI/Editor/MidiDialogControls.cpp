/*
 * Reads, checks and rewrites the number edits of the MIDI dialogs and keeps a scroll bar in step
 * with them. A dialog hooks its focus handlers in, tests typed text, and takes bad text back
 * through RefuseEditText. ShowScrollEditValue writes a value to bar and edit together. Writes to
 * an edit are made with its signals blocked, so they do not come back as typing.
 */
#include "MIDI/Editor/MidiDialogControls.h"

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace tv {

void InstallEditFocusHandlers(QLineEdit* pEdit, std::function<void()> onFocusIn, std::function<void()> onFocusOut)
{
    if (pEdit == nullptr)
        return;
    // The edit owns the filter, so both go together. Either handler may be empty and is then left
    // out.
    auto* pFilter = new LambdaEventFilter(pEdit);
    if (onFocusIn) {
        pFilter->AddHandler(QEvent::FocusIn, [onFocusIn = std::move(onFocusIn)](QObject*, QEvent*) {
            onFocusIn();
            return false;
        });
    }
    if (onFocusOut) {
        pFilter->AddHandler(QEvent::FocusOut, [onFocusOut = std::move(onFocusOut)](QObject*, QEvent*) {
            onFocusOut();
            return false;
        });
    }
    pEdit->installEventFilter(pFilter);
}

CString GetEditText(const CEdit& edit)
{
    CString strText;
    edit.GetWindowText(strText);
    return strText;
}

void SelectAllLater(CEdit& edit)
{
    // The line edit's own focus handling would undo a selection made now.
    const QPointer<QLineEdit> pEdit = qobject_cast<QLineEdit*>(edit.m_hWnd);
    if (pEdit.isNull())
        return;
    PostTask([pEdit] {
        if (!pEdit.isNull())
            pEdit->selectAll();
    });
}

// "007" passes; "000", "-5" and an empty text do not.
bool IsPositiveDigitText(const QString& text)
{
    bool bNonZero = false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        bNonZero = bNonZero || c != u'0';
    }
    return bNonZero;
}

void RefuseEditText(CEdit& edit)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(edit.m_hWnd); pEdit != nullptr && pEdit->isUndoAvailable()) {
        // Without the blocker the undo would report a text change and start the check again.
        const TVQtSignalBlocker blocker({pEdit});
        pEdit->undo();
    }
    MessageBeep(MB_ICONHAND);
    SelectAllLater(edit);
}

std::optional<int> LeadingNumberOf(const CEdit& edit)
{
    const CString strText = GetEditText(edit);
    // The first character is tested because strtoll would also accept leading blanks and a sign.
    // "12ab" reads as 12, and 99999999999 is cut to 2147483647.
    if (strText.IsEmpty() || strText[0] < '0' || strText[0] > '9')
        return std::nullopt;
    return static_cast<int>(std::min(std::strtoll(strText.GetString(), nullptr, 10), 0x7FFFFFFFLL));
}

std::optional<int> ScrolledValue(const CScrollBar& bar, UINT nSBCode, UINT nPos, int nValue)
{
    int nMin = 0;
    int nMax = 0;
    bar.GetScrollRange(&nMin, &nMax);
    int nNew = nValue;
    switch (nSBCode) {
    case SB_LINEUP:
        nNew = nValue - 1;
        break;
    case SB_LINEDOWN:
        nNew = nValue + 1;
        break;
    case SB_PAGEUP:
        nNew = nValue - 10;
        break;
    case SB_PAGEDOWN:
        nNew = nValue + 10;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        nNew = static_cast<int>(nPos);
        break;
    case SB_TOP:
        nNew = nMin;
        break;
    case SB_BOTTOM:
        nNew = nMax;
        break;
    default:
        return std::nullopt;
    }
    // std::clamp needs its upper bound no lower than the lower one; the max ensures that for a
    // reversed range.
    return std::clamp(nNew, nMin, std::max(nMin, nMax));
}

int ShowScrollEditValue(CScrollBar& bar, CEdit& edit, int nValue)
{
    nValue = std::max(nValue, 1);
    int nMin = 0;
    int nMax = 0;
    bar.GetScrollRange(&nMin, &nMax);
    // The range grows before the position is set, since a bar limits its position to its range. A
    // range of 1 to 100 becomes 1 to 250 for 250, and it is not narrowed again here.
    if (nValue < nMin || nValue > nMax)
        bar.SetScrollRange(std::min(nMin, nValue), std::max(nMax, nValue));
    bar.SetScrollPos(nValue);
    if (auto* pEdit = qobject_cast<QLineEdit*>(edit.m_hWnd)) {
        const TVQtSignalBlocker blocker({pEdit});
        pEdit->setText(QString::number(nValue));
    }
    // With the undo history empty, RefuseEditText cannot go back beyond the value just shown.
    edit.EmptyUndoBuffer();
    return nValue;
}

int ScrollBarId(const CWnd* pScrollBar)
{
    return pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
}

} // namespace tv
