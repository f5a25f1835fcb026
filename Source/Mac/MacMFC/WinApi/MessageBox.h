#pragma once
// The Win32 message box over QMessageBox.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>

class QMessageBox;

namespace tv {

// Button sets (type & 0xF).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
// Icons (type & 0xF0).
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;

// The pressed button.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;

// Shows text and caption (UTF-8) modally, window-modal to the parent when
// there is one, with the icon and buttons of the type's low byte (the
// default-button and modality bits are not used). Answers the pressed
// button's id, 0 for any other outcome. Called off the GUI thread, the box
// runs on the GUI thread while the caller waits; 0 when no event loop can
// take it.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// A worker's OK/Cancel question without icon, shown on the GUI thread over
// the active modal widget; IDOK or IDCANCEL (also when no event loop can
// take it, so the worker stops rather than goes on unasked).
int MessageBoxFromWorker(LPCSTR lpText, LPCSTR lpCaption);

// For tests and scripted runs, where a modal box would wait for a user:
// while a hook is set, MessageBoxA hands it the fully built box instead of
// running it, and takes the QMessageBox::StandardButton it answers as the
// pressed button. An empty function removes the hook.
using MessageBoxHook = std::function<int(QMessageBox&)>;
void SetMessageBoxHook(MessageBoxHook hook);
// The hook in place (empty without one), to put back after a scoped one.
MessageBoxHook GetMessageBoxHook();

} // namespace tv
