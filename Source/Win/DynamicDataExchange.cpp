/*
 * Reads text values from the registry, asks X11 for the Caps Lock state and keeps the two global
 * atoms used for DDE. The services are independent of each other. DDEEnable fills a CDDEState and
 * may be called again on the same record, since each old atom is deleted when its successor is
 * stored; the record's destructor deletes the last pair.
 */
#include "Win/DynamicDataExchange.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinError.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <vector>

// After Qt: the X headers define macros (Bool, Status, None) that Qt's
// headers use as names.
#include <X11/XKBlib.h>

namespace tv {

namespace {

// Replaces the atom in the cell by a new one of the name, deleting the old.
void ReplaceAtom(ATOM& nAtom, const QByteArray& name)
{
    // Added before the old one is deleted: global atoms are counted by name, so with an unchanged
    // name the count goes from 1 to 2 and back to 1 and the atom never disappears.
    const ATOM nNew = GlobalAddAtomA(name.constData());
    if (nAtom != 0)
        GlobalDeleteAtom(nAtom);
    nAtom = nNew;
}

} // namespace

BOOL ReadLocalMachineString(LPCSTR lpszSubKey, LPCSTR lpszValueName, CString* pText)
{
    return ReadRegistryString(HKEY_LOCAL_MACHINE, lpszSubKey, lpszValueName, pText);
}

BOOL ReadRegistryString(HKEY hRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName, CString* pText)
{
    if (pText == nullptr)
        return FALSE;
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(hRoot, lpszSubKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &hKey) != ERROR_SUCCESS)
        return FALSE;
    BOOL bResult = FALSE;
    DWORD nType = 0;
    DWORD nSize = 0;
    // The first query passes no buffer and asks only for type and size.
    if (RegQueryValueExA(hKey, lpszValueName, nullptr, &nType, nullptr, &nSize) == ERROR_SUCCESS && nType == REG_SZ) {
        // One byte more than asked: a value stored without its NUL still
        // ends where the query says it does.
        std::vector<BYTE> buffer(static_cast<size_t>(nSize) + 1, 0);
        DWORD nRead = nSize;
        // The type is checked again because the value may change between the two queries. The
        // limit on nRead keeps the terminator inside the buffer: "abc" stored without a NUL gives
        // nSize 3, four bytes and a terminator at index 3.
        if (RegQueryValueExA(hKey, lpszValueName, nullptr, &nType, buffer.data(), &nRead) == ERROR_SUCCESS
            && nType == REG_SZ && nRead <= nSize) {
            buffer[nRead] = 0;
            *pText = CString(reinterpret_cast<const char*>(buffer.data()));
            bResult = TRUE;
        }
    }
    RegCloseKey(hKey);
    return bResult;
}

bool IsCapsLockOn()
{
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Null when Qt does not run on X11, as under Wayland, and the answer is then false.
    auto* pX11 = pApp != nullptr ? pApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* pDisplay = pX11 != nullptr ? pX11->display() : nullptr;
    if (pDisplay == nullptr)
        return false;
    XkbStateRec state{};
    if (XkbGetState(pDisplay, XkbUseCoreKbd, &state) != Success)
        return false;
    // Only the locked modifiers count, so the state is the toggle and not whether the key is held
    // down.
    return (state.locked_mods & LockMask) != 0;
}

CDDEState::~CDDEState()
{
    if (m_nAppAtom != 0)
        GlobalDeleteAtom(m_nAppAtom);
    if (m_nSystemTopicAtom != 0)
        GlobalDeleteAtom(m_nSystemTopicAtom);
}

void DDEEnable(CDDEState* pState, CWnd* pMainWnd)
{
    if (pState == nullptr)
        return;
    pState->m_pMainWnd = pMainWnd;
    const QString strFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // A file name such as "score.app.bin" gives "score".
    const QByteArray appName = strFileName.section(QLatin1Char('.'), 0, 0).toUtf8();
    ReplaceAtom(pState->m_nAppAtom, appName);
    ReplaceAtom(pState->m_nSystemTopicAtom, QByteArrayLiteral("system"));
    LOG(INFO) << "DDEEnable atom app: " << pState->m_nAppAtom << " (" << appName.constData() << ")"
              << ", atom system topic: " << pState->m_nSystemTopicAtom << " (system)";
}

} // namespace tv
