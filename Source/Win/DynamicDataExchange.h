#pragma once
// Services that talk to the operating system rather than to Qt: text values
// of the registry, the Caps Lock state and the atoms the main frame
// registers for the shell's DDE open.

#include "Mac/MacMFC/WinApi/GlobalAtoms.h"
#include "Mac/MacMFC/WinApi/RegistryFunctions.h"

namespace tv {

class CString;
class CWnd;

// ReadRegistryString under HKEY_LOCAL_MACHINE.
BOOL ReadLocalMachineString(LPCSTR lpszSubKey, LPCSTR lpszValueName, CString* pText);
// The REG_SZ value of the subkey in the 64-bit view. FALSE for a null
// text, a missing key or value, or a value of another type; the text is
// then left as it was.
BOOL ReadRegistryString(HKEY hRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName, CString* pText);

// Whether Caps Lock is toggled on; false where the platform cannot tell
// (no X display).
bool IsCapsLockOn();

// The main frame's DDE record: its window and the two atoms DDEEnable made.
// Destroying it deletes them.
class CDDEState {
public:
    CDDEState() = default;
    ~CDDEState();
    CDDEState(const CDDEState&) = delete;
    CDDEState& operator=(const CDDEState&) = delete;

    CWnd* GetMainWnd() const { return m_pMainWnd; }
    ATOM GetAppAtom() const { return m_nAppAtom; }
    ATOM GetSystemTopicAtom() const { return m_nSystemTopicAtom; }

private:
    friend void DDEEnable(CDDEState* pState, CWnd* pMainWnd);

    CWnd* m_pMainWnd = nullptr;
    ATOM m_nAppAtom = 0;
    ATOM m_nSystemTopicAtom = 0;
};

// Stores the main window and makes the application atom (the program's
// file name up to its first dot) and the "system" topic atom, each
// replacing and deleting the record's previous one; logs both.
void DDEEnable(CDDEState* pState, CWnd* pMainWnd);

} // namespace tv
