#pragma once
// The checked number edits of the MIDI editor's dialogs. Focus-in selects
// the whole text; every typed change is checked at once and a text that
// does not read is taken back with a beep and selected for retyping;
// focus-out reads, limits and rewrites the value. A value edit with a
// horizontal scroll bar beside it shows the value in both, widening the
// bar's range to take in any value typed.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>
#include <optional>

class QLineEdit;
class QString;

namespace tv {

class CEdit;
class CString;
class CScrollBar;
class CWnd;

// Runs the handlers on the edit's focus-in and focus-out; the events go on
// to the edit.
void InstallEditFocusHandlers(QLineEdit* pEdit, std::function<void()> onFocusIn, std::function<void()> onFocusOut);
// The edit's text.
CString GetEditText(const CEdit& edit);
// Selects the edit's whole text from a posted task, once the focus event
// that asked for it is handled; nothing when the edit is gone by then.
void SelectAllLater(CEdit& edit);
// A text of decimal digits with at least one that is not '0'.
bool IsPositiveDigitText(const QString& text);
// Takes a refused typing back: the edit's last change undone when it has
// one, the error beep, the whole text selected.
void RefuseEditText(CEdit& edit);
// The leading number of a text that starts with a digit, as atoi reads it
// (a longer one cut to the largest int); none for any other text.
std::optional<int> LeadingNumberOf(const CEdit& edit);
// The value a horizontal scroll code gives from the current one (line
// 1, page 10, thumb, either end), clamped to the bar's range; none for the
// codes that change nothing.
std::optional<int> ScrolledValue(const CScrollBar& bar, UINT nSBCode, UINT nPos, int nValue);
// Shows the value, raised to at least 1, in the scroll bar (its range
// widened to take the value in) and as "%d" in the edit; answers it.
int ShowScrollEditValue(CScrollBar& bar, CEdit& edit, int nValue);
// The id of the scroll bar control, 0 for none.
int ScrollBarId(const CWnd* pScrollBar);

} // namespace tv
