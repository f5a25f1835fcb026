#pragma once
// The open-clipboard state under the emulated Win32 clipboard, and the
// operations on the Qt system clipboard that it serves. GUI thread only.

#include "Mac/MacMFC/WinApi/WinDef.h"

class QPixmap;
class QString;

namespace tv {

// Which of the two served formats the clipboard holds, as last read.
struct ClipboardState {
    BYTE hasText = 0;
    BYTE hasImage = 0;
};

// Makes the process-wide state from the clipboard's current data when there
// is none yet; TRUE when it made it. The state then stays for the run.
BOOL OpenClipboardState();
// The process-wide state, or null before the first OpenClipboardState.
ClipboardState* GetClipboardState();

// Both refresh the two flags from the clipboard and answer one of them.
BOOL ClipboardHasText(ClipboardState& state);
BOOL ClipboardHasImage(ClipboardState& state);
// Refresh the flags; a new copy of the clipboard's text or picture, owned by
// the caller, or null when the clipboard holds none.
QString* GetClipboardText(ClipboardState& state);
QPixmap* GetClipboardImage(ClipboardState& state);
// Put a text or a picture on the clipboard and record it; a null text
// changes nothing and answers FALSE.
BOOL SetClipboardText(ClipboardState& state, const QString* pText);
BOOL SetClipboardImage(ClipboardState& state, const QPixmap& pixmap);
// Empties the clipboard; TRUE.
BOOL ClearClipboard();

} // namespace tv
