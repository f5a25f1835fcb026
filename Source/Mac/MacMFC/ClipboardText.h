#pragma once
// The clipboard's plain text, over the emulated Win32 clipboard. GUI thread
// only.

#include "Mac/MacMFC/String.h"

namespace tv {

// The clipboard's text; empty when the clipboard cannot be opened or holds
// no text.
CString GetClipboardText();
// Replaces the clipboard's contents by the text; whether the text was set.
BOOL SetClipboardText(const CString& text);

} // namespace tv
