#pragma once
// The application's main frame: what it does for the document frames.

namespace tv {

class CStatusBarMac;
class CWnd;

// Makes a document frame's status bar the main window's: the bar shown
// before leaves the main window's status area (its search text going over to
// the new bar) and stays a hidden child of the main window, and the new bar
// fills the area. Nothing when the bar is already shown or the main window
// has no status area.
void ShowFrameStatusBar(CWnd* pMainWnd, CStatusBarMac* pStatusBar);

} // namespace tv
