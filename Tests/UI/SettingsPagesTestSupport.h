#pragma once
// The settings dialog over the program's own declarations and the page
// forms start-up registers: a fixture that keeps the stored settings and
// the interface language as they were, and what a page's control shows.

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "LanguageManager.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/StaticColor.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Settings/DialogPropertiesManager.h"
#include "Settings/PropertyPageFactory.h"
#include "Settings/PropertySet.h"
#include "Tonvia4Doc.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace tv {

inline constexpr const char* SETTINGS_PAGES_ORGANISATION = "Halvorn";
inline constexpr const char* SETTINGS_PAGES_APPLICATION = "Tonvia 64";

// The stored text of a setting; empty when nothing is stored.
inline QString SettingsPagesStored(UINT nId)
{
    return QSettings(SETTINGS_PAGES_ORGANISATION, SETTINGS_PAGES_APPLICATION)
        .value("Settings/" + QString::number(nId, 16))
        .toString();
}

class SettingsPagesTestDoc : public CTonvia4Doc {
public:
    SettingsPagesTestDoc() { m_bAutoDelete = FALSE; }
};

inline void SettingsPagesPress(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    pDialog->buttonBox()->button(button)->click();
}

inline QWidget* SettingsPagesControl(QWidget* pDialog, UINT nId)
{
    return tv::GetDlgItem(pDialog, static_cast<int>(nId));
}

// What a control shows, as text: a choice's entry, a field's text, a box's
// or slider's value, "1"/"0" for a check, a swatch's colour, a label's text,
// a button's caption.
inline QString SettingsPagesShown(QWidget* pWidget)
{
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget))
        return pCombo->currentText();
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        return pEdit->text();
    if (auto* pSpin = qobject_cast<QSpinBox*>(pWidget))
        return QString::number(pSpin->value());
    if (auto* pDouble = qobject_cast<QDoubleSpinBox*>(pWidget))
        return pDouble->text();
    if (auto* pSlider = qobject_cast<QSlider*>(pWidget))
        return QString::number(pSlider->value());
    if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        return pLabel->text();
    if (auto* pCheck = qobject_cast<QCheckBox*>(pWidget))
        return pCheck->isChecked() ? "1" : "0";
    if (auto* pRadio = qobject_cast<QRadioButton*>(pWidget))
        return pRadio->isChecked() ? "1" : "0";
    if (auto* pSwatch = qobject_cast<TVQtStaticColor*>(pWidget))
        return pSwatch->palette().color(QPalette::Window).name();
    if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
        return pButton->text();
    return "?";
}

// The program's real declarations and the page forms start-up registers;
// the stored settings, and so the program's values, are as before
// afterwards.
class SettingsPages : public ::testing::Test {
protected:
    SettingsPages() : app(apptest::PreparedApp()), m_nLanguage(CLanguageManager::GetLanguage())
    {
        QSettings store(SETTINGS_PAGES_ORGANISATION, SETTINGS_PAGES_APPLICATION);
        store.beginGroup("Settings");
        for (const QString& strKey : store.childKeys())
            m_stored.insert(strKey, store.value(strKey));
        RegisterSettingsPages(CLanguageManager::GetSupportedLanguageNames());
        // A language chosen: a commit that keeps it asks nothing.
        CLanguageManager::SetLanguage(LANGUAGE_ENGLISH);
    }
    ~SettingsPages() override
    {
        CPropertyPageFactory::Clear();
        {
            QSettings store(SETTINGS_PAGES_ORGANISATION, SETTINGS_PAGES_APPLICATION);
            store.remove("Settings");
            store.beginGroup("Settings");
            for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
                store.setValue(it.key(), it.value());
            store.endGroup();
            store.sync();
        }
        app.GetVisibleSet()->LoadAll(false);
        CLanguageManager::SetLanguage(m_nLanguage);
    }

    // Nothing stored under "Settings": the program's values are the
    // declared defaults.
    void ForgetStoredSettings()
    {
        QSettings(SETTINGS_PAGES_ORGANISATION, SETTINGS_PAGES_APPLICATION).remove("Settings");
        app.GetVisibleSet()->LoadAll(false);
    }


    // Runs the owner's dialog; the step acts on the shown dialog and ends it.
    static int Run(IPropertiesOwner& owner, int nMode, const std::function<void(TVQtDialog*)>& step)
    {
        ModalFailSafe failSafe;
        bool bRan = false;
        ModalDriver driver([&](TVQtDialog* pDialog) {
            bRan = true;
            step(pDialog);
            return true;
        });
        const int nResult = owner.RunPropertiesDialog(nullptr, nMode, -1);
        EXPECT_TRUE(bRan);
        EXPECT_FALSE(failSafe.Fired());
        return nResult;
    }

    CTonvia4App& app;

private:
    QVariantMap m_stored;
    quint16 m_nLanguage;
};

inline QStringList SettingsPagesListed(TVQtDialog* pDialog)
{
    QStringList names;
    auto* pList = qobject_cast<QListWidget*>(SettingsPagesControl(pDialog, CDialogPropertiesManager::IDC_PAGE_LIST));
    for (int i = 0; pList != nullptr && i < pList->count(); ++i)
        names << pList->item(i)->text();
    return names;
}


// While it lives, the command's action runs the step in place of the
// program's own handler (an action is made for a command that has none).
// The step's entry is the main window's, ahead of the application's, so
// the program's own entries stay as they are.
class SettingsPagesTestCommand {
public:
    SettingsPagesTestCommand(int nID, std::function<void()> step) : m_nID(nID)
    {
        apptest::MainWindow();
        TVQtActionManager* pManager = TVQtActionManager::Instance();
        if (pManager->FindAction(nID) == nullptr)
            pManager->RegisterCommand<CObject>(kTargetApplication, nID, [](CObject*) {});
        TVQtAction* pAction = pManager->FindAction(nID);
        if (Installed().insert(nID).second) {
            // It takes the command only while a test's step is set.
            TVQtCommandEntry entry;
            entry.nKind = kTargetMainFrame;
            entry.isTarget = [nID](CObject*) { return Steps().count(nID) != 0; };
            entry.handler = [nID](CObject*) { Steps()[nID](); };
            entry.updateHandler = &TVQtActionManager::CommandUpdateFallback;
            pAction->InsertEntry(std::move(entry));
        }
        Steps()[nID] = std::move(step);
        pAction->UpdateCommandUI();
    }
    ~SettingsPagesTestCommand()
    {
        Steps().erase(m_nID);
        if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(m_nID))
            pAction->UpdateCommandUI();
    }
    SettingsPagesTestCommand(const SettingsPagesTestCommand&) = delete;
    SettingsPagesTestCommand& operator=(const SettingsPagesTestCommand&) = delete;

private:
    static std::map<int, std::function<void()>>& Steps()
    {
        static std::map<int, std::function<void()>> steps;
        return steps;
    }
    static std::set<int>& Installed()
    {
        static std::set<int> installed;
        return installed;
    }

    int m_nID;
};

// One control of a page form: its id, object name (null: an inner edit
// without one), what it shows with the defaults, whether it is hidden, and
// the stored text of its property after OK (null: not checked).
struct tagSettingsPagesControl {
    UINT nId;
    const char* pszName;
    const char* pszShown;
    bool bHidden;
    const char* pszStored = nullptr;
};

inline void CheckSettingsPagesControls(TVQtDialog* pDialog, const std::vector<tagSettingsPagesControl>& controls)
{
    for (const tagSettingsPagesControl& control : controls) {
        SCOPED_TRACE(control.nId);
        QWidget* pWidget = SettingsPagesControl(pDialog, control.nId);
        ASSERT_NE(pWidget, nullptr);
        if (control.pszName != nullptr) {
            EXPECT_EQ(pWidget->objectName(), control.pszName);
        }
        EXPECT_EQ(SettingsPagesShown(pWidget), control.pszShown);
        EXPECT_EQ(pWidget->isHidden(), control.bHidden);
    }
}

inline void CheckSettingsPagesStored(const std::vector<tagSettingsPagesControl>& controls)
{
    for (const tagSettingsPagesControl& control : controls) {
        if (control.pszStored != nullptr) {
            EXPECT_EQ(SettingsPagesStored(control.nId), control.pszStored) << control.nId;
        }
    }
}

} // namespace tv
