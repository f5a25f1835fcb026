#pragma once
// What the settings dialog takes from the layers above it: the page forms,
// one maker per page title id, and the hook that carries a commit on to
// the language manager and the open score. Start-up installs both; a page
// is added by registering its maker, without touching the dialog.

#include "Mac/MacMFC/String.h"

#include <functional>
#include <map>

class QWidget;

namespace tv {

class CDialogPropertiesManager;
class CWnd;

// Makes one page for the dialog, which its signal handlers may call.
using PropertyPageMaker = std::function<QWidget*(CDialogPropertiesManager*)>;

class CPropertyPageFactory {
public:
    // The makers by page title id; a second maker for an id replaces the
    // first.
    static void Register(UINT nTitleId, PropertyPageMaker maker);
    static void Clear();
    static const std::map<UINT, PropertyPageMaker>& GetMakers();
};

// The page that chooses the user-interface language exchanges the choice by
// its display name ("English", "Deutsch"; empty for none).
class IPropertiesLanguagePage {
public:
    virtual ~IPropertiesLanguagePage() = default;
    virtual CString GetSelectedLanguageName() const = 0;
    virtual void SelectLanguageName(const CString& strName) = 0;
};

// What a commit does beyond the property set.
class IPropertiesCommitHook {
public:
    virtual ~IPropertiesCommitHook() = default;
    // The display name of the chosen user-interface language, and storing a
    // new choice by its name.
    virtual CString GetLanguageName() const = 0;
    virtual void SetLanguageByName(const CString& strName) = 0;
    // After the current values changed: the open score takes them up and
    // the program's own files follow.
    virtual void OnPropertiesCommitted() = 0;
};

// Not owned; null removes the hook.
void SetPropertiesCommitHook(IPropertiesCommitHook* pHook);
IPropertiesCommitHook* GetPropertiesCommitHook();

} // namespace tv
