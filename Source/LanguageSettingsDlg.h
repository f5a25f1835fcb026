#pragma once
// "Language Settings": chooses the language the program's texts are shown
// in from the next start. Start-up runs it while no language is chosen.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CLanguageManager;

class CLanguageSettingsDlg : public CDialog {
public:
    explicit CLanguageSettingsDlg(CLanguageManager* pManager, CWnd* pParent = nullptr);
    ~CLanguageSettingsDlg() override;

    CLanguageManager* GetLanguageManager() const { return m_pManager; }

protected:
    // Stores the chosen entry's name as the language, then closes.
    void OnOK() override;
    // The close button keeps the choice too, then cancels.
    void OnClose() override;

private:
    void ApplySelectedName();

    CLanguageManager* m_pManager;
};

} // namespace tv
