#pragma once
// The program's own manual: HTML pages compiled in (Resources/help) that
// are written into a folder, where the desktop's browser opens them. The
// keyboard-shortcuts page lists the default keys that the action manager
// installs, as they are when the pages are written.

#include "Mac/MacMFC/String.h"

namespace tv {

// The file a Help command (648007 to 648011) shows; empty for any other id.
CString GetHelpPageName(UINT nCommand);
// The folder the pages are written to: in the per-user data folder, by
// interface language. Every language reads the English pages.
CString GetHelpFolder();
// Writes every page into the folder, which is made when missing; FALSE,
// with the reason in strError, when a page could not be written.
BOOL WriteHelpPages(const CString& strFolder, CString& strError);

// The maker's help is the program's own manual. The address of a Help
// command's page (a file URL in the help folder) for the interface
// language; empty while no language is chosen, and for other ids. The pages
// are there once WriteHelpPages has written them.
CString HelpPageAddress(UINT nCommand);
CString HelpContentsAddress();
CString HelpSearchAddress();
CString HelpIndexAddress();
CString HelpShortcutsAddress();
CString HelpStartAddress();
// The maker's updates page for the interface language (strings 63075 and
// 63076); empty while none is chosen or the build names none.
CString UpdatesAddress();

} // namespace tv
