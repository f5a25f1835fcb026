#pragma once
// What the tests of the symbol property dialogs share: running a dialog
// with a step on its shown form, its buttons and widgets by object name,
// a user's typing, and settings of their own holding the playback defaults.

#include "Mac/MacMFC/QtDialog.h"
#include "Settings/PropertiesOwner.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QAbstractSpinBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace tv::symboltest {

inline void ClickFormButton(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// Selects the spin box's text and types over it, as a user does; the box's
// range refuses what it cannot hold.
inline void TypeIntoSpinBox(QAbstractSpinBox* pSpin, const char* pszText)
{
    pSpin->selectAll();
    QTest::keyClicks(pSpin, pszText);
}

// Runs the dialog with the prepared application; the step ends it.
inline int RunSymbolDialog(CDialog& dlg, const char* pszObjectName, const std::function<void(TVQtDialog*)>& step)
{
    apptest::PreparedApp();
    return RunModalDialog(dlg, pszObjectName, step);
}

// Calls the opener while the framework dialog of that object name runs:
// the step works on its shown form and ends it. Expects the step to have
// run and no fail-safe to have ended the dialog; answers the opener's
// result.
inline int DriveSymbolDialog(const char* pszObjectName, const std::function<int()>& open,
                             const std::function<void(TVQtDialog*)>& step)
{
    apptest::PreparedApp();
    return DriveModalDialog(pszObjectName, open, step);
}

// Settings of their own for the scope, holding the given int settings (none
// given: none held, as where they are missing).
class SymbolDialogSettings {
public:
    explicit SymbolDialogSettings(const std::vector<std::pair<UINT, int>>& values)
        : m_pPrevious((apptest::PreparedApp(), GetSettings()))
    {
        m_owner.CreateInternalSet(false);
        for (const auto& [nId, nValue] : values)
            m_owner.DeclareInt(nId, false, nValue);
        SetSettings(&m_owner);
    }
    ~SymbolDialogSettings() { SetSettings(m_pPrevious); }
    SymbolDialogSettings(const SymbolDialogSettings&) = delete;
    SymbolDialogSettings& operator=(const SymbolDialogSettings&) = delete;

    // The stored value; -1 when the setting is missing.
    int Value(UINT nId) const { return m_owner.GetInt(nId); }

private:
    IPropertiesOwner m_owner;
    IPropertiesOwner* m_pPrevious;
};

} // namespace tv::symboltest
